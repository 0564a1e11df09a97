// unzip: the plan checked whole, then its entries written below the folder by a few workers,
// never through anything that stood there before.
#include "net/archive.h"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <barrier>
#include <cstdint>
#include <latch>
#include <limits>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include "core/paths.h"
#include "net/archive_plan.h"
#include "net/zip_directory.h"
#include "sys/crash_stack.h"
#include "sys/tree_writer.h"

namespace recomp::net {
namespace {

// Entries are independent, so several workers write them, each with a reader of its own on the
// archive and as many as the machine has cores, up to `maxWorkers`. The entries are cut into
// shares, a folder's files into one (a large folder's into several, by their names), so
// workers seldom contend for a folder, and a name that appears twice is written by one worker
// in archive order: it ends as its later entry says.
// Folders are told apart as the file system does, so on Windows "A" and "a" are one folder,
// and "A/x" and "a/x" one name. There are several shares per worker, and a worker that is
// done takes the next: folders differ in size, and a fixed share per worker left the others
// waiting for the one that got the large folders.
constexpr std::size_t maxWorkers = 16;
constexpr std::size_t sharesPerWorker = 8;
// Below this many entries more readers and threads cost more than they save.
constexpr std::size_t entriesForWorkers = 64;

// Hands out the plan's shares, each once, in the plan's order.
class ShareQueue {
 public:
  explicit ShareQueue(const std::vector<std::uint8_t>& shares) : shares_(shares) {}

  std::optional<std::uint8_t> take() {
    const std::size_t at = next_.fetch_add(1);
    if (at >= shares_.size()) return std::nullopt;
    return shares_[at];
  }

 private:
  const std::vector<std::uint8_t>& shares_;
  std::atomic<std::size_t> next_{0};
};

// The failure of the earliest entry in archive order. A worker stops before an entry that comes
// after a recorded failure, so every entry before the first failure is written, as when one
// worker writes them all, and the error is the one that worker would report.
class FirstFailure {
 public:
  bool before(std::size_t position) const { return position_.load() < position; }
  bool any() const { return position_.load() != std::numeric_limits<std::size_t>::max(); }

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

bool stopped(const std::atomic<bool>* cancel) {
  return cancel != nullptr && cancel->load();
}

Error cancelledError() {
  return Error{"unpacking: cancelled", Fault::cancelled};
}

// What one worker needs: the archive's directory and plan, a reader and a writer of its own.
struct Worker {
  const ZipDirectory& dir;
  const Plan& plan;
  ZipReader reader;
  sys::TreeWriter tree;

  Status write(const PlannedEntry& entry) {
    if (entry.link) return {};
    const ZipRecord& record = dir.entries[entry.record];
    const std::string_view name = dir.name(record);
    const std::string relative = plan.relative(name).value_or(std::string{});
    if (entry.folder) {
      if (auto s = tree.makeFolder(relative); !s) return atDestination(s.error());
      return {};
    }
    const unsigned mode = (entry.perm & 0111u) | 0644u;
    auto out = tree.createFile(relative, mode);
    if (!out) return atDestination(out.error());
    auto copied = reader.read(record, name, [&](std::string_view bytes) -> Status {
      if (auto w = out->write(bytes); !w) return atDestination(w.error());
      return {};
    });
    if (!copied) return copied;
    if (auto m = out->setMode(mode); !m) return atDestination(m.error());
    if (const auto time = modifiedTime(record)) {
      if (auto t = out->setTime(*time); !t) return atDestination(t.error());
    }
    if (auto c = out->close(); !c) return atDestination(c.error());
    return {};
  }
};

// Writes shares until none is left. Within a share nothing after a failure is written, but
// the entries of other shares that come before it still are.
void writeShares(Worker& worker, ShareQueue& queue, FirstFailure& failure,
                 const std::atomic<bool>* cancel, FileCounter& counter) {
  const auto& entries = worker.plan.entries;
  for (;;) {
    const std::optional<std::uint8_t> share = queue.take();
    if (!share.has_value()) return;
    for (std::size_t i = 0; i < entries.size(); ++i) {
      if (entries[i].share != share.value()) continue;
      if (failure.before(i)) break;
      if (stopped(cancel)) {
        failure.record(i, cancelledError());
        return;
      }
      if (auto s = worker.write(entries[i]); !s) {
        failure.record(i, s.error());
        break;
      }
      counter.wrote(entries[i]);
    }
  }
}

// Folders get their entries' times once every worker has written everything, as a new name in
// a folder changes its time; the workers then share the folders out in runs of entries.
class FolderTimes {
 public:
  explicit FolderTimes(const Plan& plan) : entries_(plan.entries) {}

  void set(Worker& worker, FirstFailure& failure) {
    for (;;) {
      const std::size_t from = next_.fetch_add(run);
      if (from >= entries_.size()) return;
      const std::size_t to = std::min(from + run, entries_.size());
      for (std::size_t i = from; i < to; ++i) {
        if (!entries_[i].folder) continue;
        if (auto s = setTime(worker, entries_[i]); !s) {
          failure.record(i, s.error());
          return;
        }
      }
    }
  }

 private:
  static constexpr std::size_t run = 64;

  static Status setTime(Worker& worker, const PlannedEntry& entry) {
    const ZipRecord& record = worker.dir.entries[entry.record];
    const auto time = modifiedTime(record);
    if (!time) return {};
    const std::string relative =
        worker.plan.relative(worker.dir.name(record)).value_or(std::string{});
    if (auto s = worker.tree.setFolderTime(relative, *time); !s) return atDestination(s.error());
    return {};
  }

  const std::vector<PlannedEntry>& entries_;
  std::atomic<std::size_t> next_{0};
};

// What every worker does: its shares of the entries, then, once all have written theirs and
// nothing failed, its share of the folders' times.
struct Work {
  ShareQueue shares;
  FirstFailure failure;
  FileCounter counter;
  FolderTimes folderTimes;
  std::barrier<> written;
  const std::atomic<bool>* cancel;

  void run(Worker& worker) {
    writeShares(worker, shares, failure, cancel, counter);
    written.arrive_and_wait();
    if (!failure.any()) folderTimes.set(worker, failure);
  }
};

// The workers beside the calling thread. They start while the calling thread plans, each
// opening its own reader, and wait until they are given the work, or told there is none.
class Helpers {
 public:
  Helpers(std::size_t count, std::string_view zipPath, const ZipDirectory& dir)
      : zipPath_(zipPath), dir_(dir) {
    threads_.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
      try {
        threads_.emplace_back([this] { help(); });
      } catch (const std::system_error&) {
        break;  // no more threads to be had: the workers there are take the rest
      }
    }
  }
  Helpers(const Helpers&) = delete;
  Helpers& operator=(const Helpers&) = delete;
  ~Helpers() { join(); }

  std::size_t started() const { return threads_.size(); }

  // Sets them to `work`, each with a writer of its own below `tree`.
  void start(Work& work, const Plan& plan, const sys::TreeWriter& tree) {
    work_ = &work;
    plan_ = &plan;
    tree_ = &tree;
    release();
  }

  // Waits for them to finish; with no work given, they finish at once.
  void join() {
    release();
    threads_.clear();
  }

 private:
  void release() {
    if (released_) return;
    released_ = true;
    ready_.count_down();
  }

  void help() {
    const sys::CrashStack crashStack;
    auto reader = ZipReader::open(zipPath_);
    ready_.wait();
    if (work_ == nullptr) return;
    if (!reader) {
      work_->written.arrive_and_drop();  // the others take its part
      return;
    }
    Worker worker{dir_, *plan_, std::move(*reader), tree_->share()};
    work_->run(worker);
  }

  const std::string_view zipPath_;
  const ZipDirectory& dir_;
  std::latch ready_{1};
  bool released_ = false;
  Work* work_ = nullptr;
  const Plan* plan_ = nullptr;
  const sys::TreeWriter* tree_ = nullptr;
  std::vector<std::jthread> threads_;
};

}  // namespace

std::size_t unpackWorkers(std::size_t entries) {
  if (entries < entriesForWorkers) return 1;
  return std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, maxWorkers);
}

Status unzip(std::string_view zipPath, std::string_view dest, std::string_view commit,
             std::string_view what, const std::atomic<bool>* cancel,
             const UnpackProgress& progress) {
  auto dir = readZipDirectory(zipPath);
  if (!dir) return std::unexpected(dir.error());
  const std::size_t count = unpackWorkers(dir->entries.size());
  Helpers helpers{count - 1, zipPath, *dir};
  const std::size_t shares = count == 1 ? 1 : count * sharesPerWorker;
  auto plan = planUnpacking(*dir, dest, {.repo = what, .ref = commit}, shares);
  if (!plan) return std::unexpected(plan.error());
  auto tree = sys::TreeWriter::open(cleanPath(dest));
  if (!tree) return atDestination(tree.error());
  auto reader = ZipReader::open(zipPath);
  if (!reader) return std::unexpected(reader.error());

  Worker worker{*dir, *plan, std::move(*reader), tree->share()};
  Work work{.shares = ShareQueue{plan->shares},
            .failure = {},
            .counter = {progress, plan->files},
            .folderTimes = FolderTimes{*plan},
            .written = std::barrier<>{static_cast<std::ptrdiff_t>(1 + helpers.started())},
            .cancel = cancel};
  helpers.start(work, *plan, *tree);
  work.run(worker);
  helpers.join();
  return work.failure.status();
}

Result<std::string> archiveComment(std::string_view zipPath) {
  auto dir = readZipDirectory(zipPath);
  if (!dir) return std::unexpected(dir.error());
  return std::move(dir->comment);
}

}  // namespace recomp::net
