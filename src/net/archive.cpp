// unzip: the plan checked whole, then its entries written below the folder by a few workers,
// never through anything that stood there before.
#include "net/archive.h"

#include <fmt/format.h>

#include <atomic>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include "net/archive_plan.h"
#include "net/archive_reader.h"
#include "sys/crash_stack.h"
#include "sys/paths.h"
#include "sys/tree_writer.h"

namespace recomp::net {
namespace {

// Each writer copies every entry through one buffer of its own, left unfilled: a buffer per
// entry cost more than the copying for archives of many small files.
constexpr std::size_t copyBufferSize = 1 << 16;
using CopyBuffer = std::unique_ptr<char[]>;
CopyBuffer copyBuffer() {
  return std::make_unique_for_overwrite<char[]>(copyBufferSize);
}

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

  void wrote(const PlannedEntry& entry) {
    if (!progress_ || !entry.isFile()) return;
    std::lock_guard lock{mu_};
    progress_(++written_, files_);
  }

 private:
  const UnpackProgress& progress_;
  std::mutex mu_;
  std::size_t written_ = 0;
  const std::size_t files_;
};

// A failure of writing the folder: the destination's, whatever the system said.
std::unexpected<Error> atDestination(const Error& e) {
  return std::unexpected(e.as(Fault::destination));
}

// Copies one file entry into a new file and gives it its mode.
Status extract(zip_t* za, const PlannedEntry& entry, std::string_view relative,
               sys::TreeWriter& tree, char* buffer) {
  const unsigned mode = (entry.perm & 0111u) | 0644u;
  auto out = tree.createFile(relative, mode);
  if (!out) return atDestination(out.error());
  const char* name = zip_get_name(za, entry.index, ZIP_FL_ENC_RAW);
  auto copied = readEntry(za, entry.index, name != nullptr ? name : "", {buffer, copyBufferSize},
                          [&](std::string_view bytes) -> Status {
                            if (auto w = out->write(bytes); !w) return atDestination(w.error());
                            return {};
                          });
  if (!copied) return copied;
  if (auto m = out->setMode(mode); !m) return atDestination(m.error());
  if (auto c = out->close(); !c) return atDestination(c.error());
  return {};
}

Status write(zip_t* za, const Plan& plan, const PlannedEntry& entry, sys::TreeWriter& tree,
             char* buffer) {
  if (entry.link) return {};
  if (entry.folder) {
    if (auto s = tree.makeFolder(plan.relative(entry)); !s) return atDestination(s.error());
    return {};
  }
  return extract(za, entry, plan.relative(entry), tree, buffer);
}

bool stopped(const std::atomic<bool>* cancel) {
  return cancel != nullptr && cancel->load();
}

Error cancelledError() {
  return Error{"unpacking: cancelled", Fault::cancelled};
}

void writeShare(zip_t* za, const Plan& plan, std::size_t worker, sys::TreeWriter tree,
                FirstFailure& failure, const std::atomic<bool>* cancel, FileCounter& counter) {
  const CopyBuffer buffer = copyBuffer();
  for (std::size_t i = 0; i < plan.entries.size(); ++i) {
    const PlannedEntry& entry = plan.entries[i];
    if (entry.worker != worker) continue;
    if (failure.before(i)) return;
    if (stopped(cancel)) {
      failure.record(i, cancelledError());
      return;
    }
    if (auto s = write(za, plan, entry, tree, buffer.get()); !s) {
      failure.record(i, s.error());
      return;
    }
    counter.wrote(entry);
  }
}

Status unpack(zip_t* za, std::string_view zipPath, const Plan& plan, sys::TreeWriter& tree,
              const std::atomic<bool>* cancel, const UnpackProgress& progress) {
  FileCounter counter{progress, plan.files};
  const auto oneByOne = [&]() -> Status {
    const CopyBuffer buffer = copyBuffer();
    for (const auto& entry : plan.entries) {
      if (stopped(cancel)) return std::unexpected(cancelledError());
      if (auto s = write(za, plan, entry, tree, buffer.get()); !s) return s;
      counter.wrote(entry);
    }
    return {};
  };
  if (plan.entries.size() < entriesForTwoWorkers) return oneByOne();
  auto second = openArchive(zipPath);
  if (!second) return oneByOne();
  FirstFailure failure;
  std::thread helper;
  try {
    helper = std::thread([&, helperTree = tree.share()]() mutable {
      const sys::CrashStack crashStack;
      writeShare(second->get(), plan, 1, std::move(helperTree), failure, cancel, counter);
    });
  } catch (const std::system_error&) {
    return oneByOne();  // no thread to be had; nothing is written yet
  }
  writeShare(za, plan, 0, tree.share(), failure, cancel, counter);
  helper.join();
  return failure.status();
}

}  // namespace

Status unzip(std::string_view zipPath, std::string_view dest, std::string_view commit,
             std::string_view what, const std::atomic<bool>* cancel,
             const UnpackProgress& progress) {
  auto archive = openArchive(zipPath);
  if (!archive) return std::unexpected(archive.error());
  auto plan = planUnpacking(archive->get(), dest, {.repo = what, .ref = commit}, workerCount);
  if (!plan) return std::unexpected(plan.error());
  auto tree = sys::TreeWriter::open(sys::cleanPath(dest));
  if (!tree) return atDestination(tree.error());
  return unpack(archive->get(), zipPath, *plan, *tree, cancel, progress);
}

}  // namespace recomp::net
