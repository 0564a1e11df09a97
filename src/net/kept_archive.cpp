/*
 * Builds the file names under which downloaded archives are kept and deletes the files in a folder
 * that such names no longer need. Building and clean-up share namePrefix and the two constants, so
 * a change to the name's form has to reach both, or older archives stop being recognised. Deleting
 * is best effort: the result of each removal is dropped and the loop goes on.
 */
#include "net/kept_archive.h"

#include <fmt/format.h>

#include <algorithm>

#include "core/paths.h"
#include "sys/file.h"
#include "sys/fs.h"

namespace recomp::net {
namespace {

constexpr std::size_t commitLength = 40;
constexpr std::string_view extension = ".zip";

bool keptAsItIs(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
         c == '_' || c == '-';
}

// The name's first part, the same for every commit of `repo`.
std::string namePrefix(std::string_view repo) {
  std::string out;
  out.reserve(repo.size() + 1);
  for (const char c : repo) {
    // '%' is not among the kept characters, so an escape cannot be confused with the repository's
    // own text: "a/b" gives "a%2Fb", while "a%2Fb" gives "a%252Fb".
    if (keptAsItIs(c)) {
      out += c;
    } else {
      out += fmt::format("%{:02X}", static_cast<unsigned char>(c));
    }
  }
  out += '-';
  return out;
}

}  // namespace

bool isCommitId(std::string_view s) {
  return s.size() == commitLength && std::ranges::all_of(s, [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
         });
}

std::optional<std::string> keptArchiveName(std::string_view repo, std::string_view commit) {
  if (!isCommitId(commit)) return std::nullopt;
  std::string name = namePrefix(repo);
  // One commit written in either letter case has to lead to one file.
  for (const char c : commit)
    name += static_cast<char>(c >= 'A' && c <= 'F' ? c - 'A' + 'a' : c);
  name += extension;
  return name;
}

void removeOtherKeptArchives(std::string_view dir, std::string_view repo, std::string_view keep) {
  const std::string prefix = namePrefix(repo);
  for (const sys::DirEntry& entry : sys::listDir(dir)) {
    std::string_view name = entry.name;
    // The ending goes first, so a partial download is judged by its archive's name: those of
    // `keep` stay with it.
    for (const std::string_view partial : {resumeSuffix, validatorSuffix}) {
      if (name.ends_with(partial)) name.remove_suffix(partial.size());
    }
    // Exactly <prefix><commit>.zip: another repository whose name merely begins the same
    // has a longer name.
    if (entry.isDir || name == keep ||
        name.size() != prefix.size() + commitLength + extension.size() ||
        !name.starts_with(prefix) || !name.ends_with(extension) ||
        !isCommitId(name.substr(prefix.size(), commitLength))) {
      continue;
    }
    (void)sys::removeFile(joinPath({dir, entry.name}));
  }
}

void removeAbandonedDownloads(std::string_view dir) {
  for (const sys::DirEntry& entry : sys::listDir(dir)) {
    if (entry.isDir || !entry.name.starts_with(downloadPrefix) ||
        !entry.name.ends_with(partSuffix)) {
      continue;
    }
    (void)sys::removeIfUnheld(joinPath({dir, entry.name}));
  }
}

}  // namespace recomp::net
