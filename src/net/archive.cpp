#include "net/archive.h"

#include <fmt/format.h>
#include <zip.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include "net/kept_archive.h"
#include "sys/crash_stack.h"
#include "sys/file.h"
#include "sys/fs.h"
#include "sys/paths.h"

namespace recomp::net {
namespace {

// Zip creator systems whose attributes carry a mode.
constexpr int creatorUnix = 3;
constexpr int creatorMac = 19;
constexpr int creatorFat = 0;
constexpr int creatorNtfs = 11;
constexpr int creatorVfat = 14;

struct EntryKind {
  bool folder = false;
  bool link = false;
  unsigned perm = 0;  // the nine permission bits
};

EntryKind kindOf(zip_t* za, zip_uint64_t index, std::string_view name) {
  EntryKind kind;
  zip_uint8_t opsys = 0;
  zip_uint32_t attributes = 0;
  if (zip_file_get_external_attributes(za, index, 0, &opsys, &attributes) == 0) {
    if (opsys == creatorUnix || opsys == creatorMac) {
      const unsigned mode = attributes >> 16;
      kind.perm = mode & 0777;
      kind.folder = (mode & 0170000) == 0040000;
      kind.link = (mode & 0170000) == 0120000;
    } else if (opsys == creatorFat || opsys == creatorNtfs || opsys == creatorVfat) {
      kind.folder = (attributes & 0x10) != 0;
      kind.perm = kind.folder ? 0777 : ((attributes & 0x01) ? 0444 : 0666);
    }
  }
  if (name.ends_with('/')) kind.folder = true;
  return kind;
}

std::string zipError(zip_error_t* e) {
  return zip_error_strerror(e);
}

struct ArchiveCloser {
  void operator()(zip_t* za) const { zip_discard(za); }
};
using Archive = std::unique_ptr<zip_t, ArchiveCloser>;

Result<Archive> openArchive(std::string_view path) {
  int code = 0;
  zip_t* za = zip_open(std::string{path}.c_str(), ZIP_RDONLY, &code);
  if (za == nullptr) {
    zip_error_t e;
    zip_error_init_with_code(&e, code);
    std::string message = "zip: " + zipError(&e);
    zip_error_fini(&e);
    return fail(std::move(message));
  }
  return Archive{za};
}

bool sameCommit(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) { return (x | 0x20) == (y | 0x20); });
}

// Each writer copies every entry through one buffer of its own, left unfilled: a buffer per
// entry cost more than the copying for archives of many small files.
constexpr std::size_t copyBufferSize = 1 << 16;
using CopyBuffer = std::unique_ptr<char[]>;
CopyBuffer copyBuffer() {
  return std::make_unique_for_overwrite<char[]>(copyBufferSize);
}

// Copies one entry's data into the file `path` and gives it `mode`.
Status extract(zip_t* za, zip_uint64_t index, const std::string& path, unsigned mode,
               char* buffer) {
  std::unique_ptr<zip_file_t, decltype(&zip_fclose)> in{zip_fopen_index(za, index, 0), &zip_fclose};
  if (!in) return fail(fmt::format("zip: {}", zipError(zip_get_error(za))));
  auto out = sys::File::create(path, mode);
  if (!out) return std::unexpected(out.error());
  for (;;) {
    const zip_int64_t n = zip_fread(in.get(), buffer, copyBufferSize);
    if (n < 0) return fail(fmt::format("zip: {}", zipError(zip_file_get_error(in.get()))));
    if (n == 0) break;
    if (auto w = out->write({buffer, static_cast<std::size_t>(n)}); !w) return w;
  }
  if (auto c = out->close(); !c) return c;
  return sys::setMode(path, mode);
}

struct Planned {
  zip_uint64_t index;
  std::string path;
  EntryKind kind;
  std::size_t worker;
};

// Entries are independent, so two workers write them, each through a handle of its own on the
// archive (a zip_t is not shared between threads). The files of one folder go to one worker, so
// the two do not contend for a folder, and a name that appears twice is written by one worker
// in archive order: it ends as its later entry says. Folders are told apart as the file system
// does, so on Windows "A" and "a" are one folder, and "A/x" and "a/x" one name.
constexpr std::size_t workerCount = 2;
// Below this many entries a second handle and thread cost more than they save.
constexpr std::size_t entriesForTwoWorkers = 64;

// The failure of the earliest entry in archive order. A worker stops before an entry that comes
// after a recorded failure, so every entry before the first failure is written, as when one
// worker writes them all, and the error is the one that worker would report.
class FirstFailure {
 public:
  bool before(std::size_t position) const { return position_.load() < position; }

  void record(std::size_t position, Error error) {
    std::lock_guard lock{mu_};
    if (position < position_.load()) {
      error_ = std::move(error);
      position_ = position;
    }
  }

  Status status() {
    std::lock_guard lock{mu_};
    if (error_) return std::unexpected(*error_);
    return {};
  }

 private:
  std::atomic<std::size_t> position_{std::numeric_limits<std::size_t>::max()};
  std::mutex mu_;
  std::optional<Error> error_;
};

// Counts the files written for the caller's progress; the lock keeps calls apart and in order.
class FileCounter {
 public:
  FileCounter(const UnpackProgress& progress, std::size_t files)
      : progress_(progress), files_(files) {
    if (progress_) progress_(0, files_);
  }

  void wrote(const Planned& entry) {
    if (!progress_ || entry.kind.folder || entry.kind.link) return;
    std::lock_guard lock{mu_};
    progress_(++written_, files_);
  }

 private:
  const UnpackProgress& progress_;
  std::mutex mu_;
  std::size_t written_ = 0;
  const std::size_t files_;
};

Status write(zip_t* za, const Planned& entry, char* buffer) {
  if (entry.kind.folder) return sys::makeDirs(entry.path, 0755);
  if (entry.kind.link) return {};
  const auto cut = entry.path.find_last_of(sys::pathSeparator());
  if (auto s = sys::makeDirs(entry.path.substr(0, cut), 0755); !s) return s;
  return extract(za, entry.index, entry.path, (entry.kind.perm & 0111) | 0644, buffer);
}

bool stopped(const std::atomic<bool>* cancel) {
  return cancel != nullptr && cancel->load();
}

Error cancelledError() {
  return Error{"unpacking: cancelled"};
}

void writeShare(zip_t* za, const std::vector<Planned>& plan, std::size_t worker,
                FirstFailure& failure, const std::atomic<bool>* cancel, FileCounter& counter) {
  const CopyBuffer buffer = copyBuffer();
  for (std::size_t i = 0; i < plan.size(); ++i) {
    if (plan[i].worker != worker) continue;
    if (failure.before(i)) return;
    if (stopped(cancel)) {
      failure.record(i, cancelledError());
      return;
    }
    if (auto s = write(za, plan[i], buffer.get()); !s) {
      failure.record(i, s.error());
      return;
    }
    counter.wrote(plan[i]);
  }
}

Status unpack(zip_t* za, std::string_view zipPath, std::string_view destination,
              const std::atomic<bool>* cancel, const UnpackProgress& progress) {
  const std::string dest = sys::cleanPath(destination);
  const std::string prefix = dest + sys::pathSeparator();
  const zip_int64_t count = zip_get_num_entries(za, 0);

  // Every name is checked before anything is written.
  std::vector<Planned> plan;
  for (zip_int64_t i = 0; i < count; ++i) {
    const auto index = static_cast<zip_uint64_t>(i);
    const char* raw = zip_get_name(za, index, ZIP_FL_ENC_RAW);
    if (raw == nullptr) return fail(fmt::format("zip: {}", zipError(zip_get_error(za))));
    const std::string_view name{raw};
    const auto slash = name.find('/');
    if (slash == std::string_view::npos || slash + 1 == name.size()) continue;
    std::string rest{name.substr(slash + 1)};
    std::ranges::replace(rest, '/', sys::pathSeparator());
    std::string path = sys::joinPath({dest, rest});
    if (!path.starts_with(prefix)) return fail(fmt::format("{}: a path outside the folder", name));
    const std::string_view folder = std::string_view{path}.substr(
        0, std::max(path.find_last_of(sys::pathSeparator()), prefix.size()));
    const std::size_t worker = std::hash<std::string>{}(sys::pathKey(folder)) % workerCount;
    plan.push_back({index, std::move(path), kindOf(za, index, name), worker});
  }

  const auto files = static_cast<std::size_t>(
      std::ranges::count_if(plan, [](const Planned& p) { return !p.kind.folder && !p.kind.link; }));
  FileCounter counter{progress, files};
  const auto oneByOne = [&]() -> Status {
    const CopyBuffer buffer = copyBuffer();
    for (const auto& entry : plan) {
      if (stopped(cancel)) return std::unexpected(cancelledError());
      if (auto s = write(za, entry, buffer.get()); !s) return s;
      counter.wrote(entry);
    }
    return {};
  };
  if (plan.size() < entriesForTwoWorkers) return oneByOne();
  auto second = openArchive(zipPath);
  if (!second) return oneByOne();
  FirstFailure failure;
  std::thread helper;
  try {
    helper = std::thread([&] {
      const sys::CrashStack crashStack;
      writeShare(second->get(), plan, 1, failure, cancel, counter);
    });
  } catch (const std::system_error&) {
    return oneByOne();  // no thread to be had; nothing is written yet
  }
  writeShare(za, plan, 0, failure, cancel, counter);
  helper.join();
  return failure.status();
}

}  // namespace

Status unzip(std::string_view zipPath, std::string_view dest, std::string_view commit,
             std::string_view what, const std::atomic<bool>* cancel,
             const UnpackProgress& progress) {
  auto archive = openArchive(zipPath);
  if (!archive) return std::unexpected(archive.error());
  if (isCommitId(commit)) {
    int length = 0;
    const char* comment = zip_get_archive_comment(archive->get(), &length, ZIP_FL_ENC_RAW);
    const std::string_view text =
        comment != nullptr ? std::string_view{comment, static_cast<std::size_t>(length)} : "";
    if (isCommitId(text) && !sameCommit(text, commit)) {
      return fail(fmt::format("{}: the archive is not of commit {}", what, commit));
    }
  }
  return unpack(archive->get(), zipPath, dest, cancel, progress);
}

Result<std::string> archiveComment(std::string_view zipPath) {
  auto archive = openArchive(zipPath);
  if (!archive) return std::unexpected(archive.error());
  int length = 0;
  const char* comment = zip_get_archive_comment(archive->get(), &length, ZIP_FL_ENC_RAW);
  if (comment == nullptr) return std::string{};
  return std::string{comment, static_cast<std::size_t>(length)};
}

}  // namespace recomp::net
