/*
 * Makes a log name from the repository's last path element and the zero-padded start time, then
 * numbers it past names in use.
 */
#include "port/build_log_name.h"

#include <fmt/format.h>

#include "core/paths.h"

namespace recomp::port {
namespace {

constexpr int lastSuffix = 99;

}  // namespace

std::string buildLogName(std::string_view repo, const sys::LocalTime& start,
                         const std::function<bool(const std::string&)>& taken) {
  const std::string stem =
      fmt::format("{}-{:04d}{:02d}{:02d}-{:02d}{:02d}{:02d}", lastSlashElement(repo), start.year,
                  start.month, start.day, start.hour, start.minute, start.second);
  std::string name = stem + ".log";
  // The bound is tested before `taken`, so "-99" is returned without being asked about.
  for (int n = 2; n <= lastSuffix && taken(name); ++n)
    name = fmt::format("{}-{}.log", stem, n);
  return name;
}

}  // namespace recomp::port
