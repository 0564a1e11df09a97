// fetch: a source's archive, kept from an earlier download or downloaded now, unpacked.
#include <fmt/format.h>

#include <initializer_list>
#include <optional>
#include <thread>
#include <utility>

#include "core/paths.h"
#include "net/archive.h"
#include "net/archive_size.h"
#include "net/http.h"
#include "net/kept_archive.h"
#include "sys/file.h"
#include "sys/fs.h"

namespace recomp::net {
namespace {

using Clock = std::chrono::steady_clock;

bool stopped(const std::atomic<bool>* cancel) {
  return cancel != nullptr && cancel->load();
}

// unzip's failures that do not say whose fault they are yet, told apart by their form: the zip
// reader's ("zip: ..."), a name outside the folder and a commit that does not match are the
// archive's, a cancel is the user's, and the rest comes from writing the destination.
Error unzipFault(const Error& e) {
  if (e.fault() != Fault::unknown) return e;
  const std::string& m = e.message();
  if (m.ends_with(": cancelled")) return e.as(Fault::cancelled);
  if (m.starts_with("zip: ") || m.ends_with(": a path outside the folder") ||
      m.find(": the archive is not of commit ") != std::string::npos) {
    return e.as(Fault::source);
  }
  return e.as(Fault::destination);
}

// The download's folder and `dest` are asked for room before they are written.
Status roomFor(const FetchRequest& r, const std::string& folder, std::uint64_t bytes) {
  if (!r.checkSpace) return {};
  return r.checkSpace(folder, bytes);
}

void writingTo(const FetchRequest& r, const std::string& folder) {
  if (r.onWritingTo) r.onWritingTo(folder);
}

// The file a download goes to, made at the first byte: closed and removed on every path out,
// unless it was given the kept archive's name or is kept for the next build to resume.
class DownloadFile {
 public:
  DownloadFile() = default;
  DownloadFile(const DownloadFile&) = delete;
  DownloadFile& operator=(const DownloadFile&) = delete;
  ~DownloadFile() {
    if (file_) (void)file_->close();
    if (!path_.empty() && !keep_) (void)sys::removeFile(path_);
  }

  // Opens the resumable partial download at `path` (made when missing), with the bytes an
  // earlier build left there; an error when another installer holds it.
  Status openAt(const std::string& path, const std::string& folder) {
    auto f = sys::File::openHeld(path);
    if (!f) return std::unexpected(f.error().as(Fault::destination));
    path_ = path;
    folder_ = folder;
    size_ = sys::fileSize(path).value_or(0);
    resumable_ = true;
    file_.emplace(std::move(*f));
    return {};
  }
  // Leaves the file where it is when this goes.
  void keepForLater() { keep_ = true; }

  bool isOpen() const { return file_.has_value(); }
  const std::string& path() const { return path_; }

  // Makes the file in the first of `places` where that works and says which one that was; the
  // error is the last place's. A ".part" file is held while it is open, so that another
  // installer's cleanup leaves it alone.
  struct Place {
    std::string_view dir, suffix;
  };
  Result<std::size_t> open(std::initializer_list<Place> places, const FetchRequest& r) {
    Error last{"no place for the download", Fault::destination};
    std::size_t index = 0;
    for (const auto& [dir, suffix] : places) {
      writingTo(r, std::string{dir});
      auto f = suffix == partSuffix ? sys::File::createHeldTemp(dir, downloadPrefix, suffix)
                                    : sys::File::createTemp(dir, downloadPrefix, suffix);
      if (f) {
        path_ = f->path();
        folder_ = std::string{dir};
        file_.emplace(std::move(*f));
        return index;
      }
      last = f.error().as(Fault::destination);
      ++index;
    }
    return std::unexpected(last);
  }
  const std::string& folder() const { return folder_; }

  Status write(std::string_view bytes) {
    if (!file_) return fail("the download's file is not open");
    size_ += bytes.size();
    if (auto w = file_->write(bytes); !w) return std::unexpected(w.error().as(Fault::destination));
    return {};
  }
  std::uint64_t size() const { return size_; }

  Status close() {
    if (!file_) return fail("the download's file is not open");
    Status closed = file_->close();
    file_.reset();
    if (!closed) return std::unexpected(closed.error().as(Fault::destination));
    return {};
  }

  // Drops what was written: a resumable partial is emptied where it is, any other file closed
  // and removed, so that the next write makes a new one.
  Status discard() {
    size_ = 0;
    if (file_ && resumable_) return file_->truncate();
    if (file_) (void)file_->close();
    file_.reset();
    if (!path_.empty()) (void)sys::removeFile(path_);
    path_.clear();
    return {};
  }

  // Renames the complete file to `to`, which then stays; false when it cannot be renamed.
  bool keepAs(const std::string& to) {
    if (!sys::renameFile(path_, to)) return false;
    path_.clear();
    return true;
  }

 private:
  std::optional<sys::File> file_;
  std::string path_;
  std::string folder_;
  std::uint64_t size_ = 0;
  bool resumable_ = false;  // opened by openAt
  bool keep_ = false;
};

// Unpacks the archive at `path` into dest once dest's drive has room for it.
Status unpackInto(const std::string& path, const FetchRequest& r) {
  const auto size = unpackedSize(path);
  if (!size) return std::unexpected(size.error());
  if (auto s = roomFor(r, r.dest, *size > ~r.roomAfter ? ~std::uint64_t{0} : *size + r.roomAfter);
      !s) {
    return s;
  }
  writingTo(r, r.dest);
  if (auto s = unzip(path, r.dest, r.ref, r.repo, r.cancel, r.onUnpack); !s) {
    return std::unexpected(unzipFault(s.error()));
  }
  return {};
}

// Unpacks the kept archive at `path`; unzip checks that it is the commit's source archive.
Status unpackKept(const std::string& path, const FetchRequest& r) {
  return unpackInto(path, r);
}

// One attempt's outcome, and whether another one may go better: after how long, when the
// server said.
struct Attempt {
  Result<Fetched> result;
  bool worthAnother = false;
  std::optional<std::chrono::seconds> retryAfter{};
};

bool statusWorthAnother(long status) {
  return status == 429 || (status >= 500 && status <= 599);
}

// What the attempts so far have of the archive: the file with the bytes that came, and what
// the server said about resuming it.
struct Partial {
  DownloadFile file;
  // A commit's download in the keep folder, which an earlier build may have begun; "" for
  // others (and where another installer holds it).
  std::string resumePath;
  bool keepable = false;  // the keep folder is there: a commit's download is made in it
  bool inKeepFolder = false;
  std::string validator;  // "" when the next attempt must start from the first byte
  bool ranges = false;
  Clock::time_point started = Clock::now();

  std::string validatorPath() const {
    return resumePath.substr(0, resumePath.size() - resumeSuffix.size()) +
           std::string{validatorSuffix};
  }

  // Whether the next attempt asks for the rest only.
  bool resumable() const {
    return file.isOpen() && file.size() > 0 && ranges && !validator.empty();
  }
};

// One attempt at the archive, from where the last one stopped when the server allows it, and
// then, once it is whole, its unpacking; `keptPath` is where a commit's archive is kept, or "".
Attempt downloadOnce(const FetchRequest& r, const std::string& keptPath, Partial& partial) {
  const std::string url = r.archiveBase + "/" + r.repo + "/archive/" + r.ref + ".zip";
  const bool keepable = partial.keepable;
  DownloadFile& file = partial.file;
  std::optional<Error> fileError;
  const auto openFile = [&]() -> Status {
    if (file.isOpen()) return {};
    if (!partial.resumePath.empty()) {
      writingTo(r, r.keepDir);
      if (file.openAt(partial.resumePath, r.keepDir)) {
        partial.inKeepFolder = true;
        return {};
      }
      partial.resumePath.clear();  // another installer's now: a file of this build's own
    }
    const auto made = keepable ? file.open({{r.keepDir, partSuffix}, {r.tempDir, ".zip"}}, r)
                               : file.open({{r.tempDir, ".zip"}}, r);
    if (!made) {
      fileError = made.error();
      return std::unexpected(made.error());
    }
    partial.inKeepFolder = keepable && *made == 0;
    return {};
  };

  const std::uint64_t from = partial.resumable() ? file.size() : 0;
  GetOptions options;
  options.cancel = r.cancel;
  options.stallAfter = r.retry.stallAfter;
  options.from = from;
  options.ifRange = from > 0 ? partial.validator : std::string{};
  if (r.onDownload) {
    options.onProgress = [&](std::uint64_t received, std::uint64_t total) {
      r.onDownload(from + received, total > 0 ? from + total : 0);
    };
  }
  // The file is made before the first byte, so that its drive is asked for the announced size.
  // A whole body (200) replaces what earlier attempts left; a range must go on where they
  // stopped.
  options.onBodyStart = [&](const BodyStart& body) -> Status {
    // A 206 shows that ranges work, and the If-Range that it answered named its copy.
    if (body.status != 206 || !body.validator.empty()) partial.validator = body.validator;
    partial.ranges = body.ranges || body.status == 206;
    if (body.status == 206 && body.rangeStart != from) {
      partial.validator.clear();
      return fail(fmt::format("downloading {}: the server resumed at byte {}, not {}", r.repo,
                              body.rangeStart, from),
                  Fault::network);
    }
    if (body.status != 206 && file.isOpen()) {
      if (auto d = file.discard(); !d) return d;
    }
    if (auto s = openFile(); !s) return s;
    if (!partial.resumePath.empty()) {
      // Written before the bytes, so that the next build can resume whatever happens to this
      // one; without a validator it would have to start again anyway.
      if (partial.ranges && !partial.validator.empty()) {
        (void)sys::writeFileAtomic(partial.validatorPath(), partial.validator, 0600);
      } else {
        (void)sys::removeFile(partial.validatorPath());
      }
    }
    if (body.announced == 0) return {};
    return roomFor(r, file.folder(), body.announced);
  };
  auto response = get(url, options, [&](std::string_view bytes) -> Status {
    if (auto s = openFile(); !s) return s;
    if (auto w = file.write(bytes); !w)
      return std::unexpected(wrap("downloading " + r.repo, w.error()));
    return {};
  });
  if (!response) {
    if (fileError) return {std::unexpected(*fileError)};  // the temporary file: unchanged
    const bool again = response.error().fault() == Fault::network;
    return {std::unexpected(response.error()), again};
  }
  if (response->status == 416 && from > 0) {
    // The range no longer fits the server's copy: the next attempt takes it whole.
    partial.validator.clear();
    return {fail(fmt::format("downloading {}: {}", r.repo, response->statusText), Fault::network),
            true};
  }
  if (response->status != 200 && response->status != 206) {
    return {fail(fmt::format("downloading {}: {}", r.repo, response->statusText), Fault::network),
            statusWorthAnother(response->status), response->retryAfter};
  }
  if (auto s = openFile(); !s) return {std::unexpected(s.error())};  // an empty body too
  if (auto c = file.close(); !c) {
    return {std::unexpected(wrap("downloading " + r.repo, c.error()))};
  }

  Fetched done{.size = file.size(), .downloading = Clock::now() - partial.started};
  std::string archive = file.path();
  const bool kept = partial.inKeepFolder && file.keepAs(keptPath);
  if (!partial.resumePath.empty()) (void)sys::removeFile(partial.validatorPath());
  if (kept) {
    archive = keptPath;
    removeOtherKeptArchives(r.keepDir, r.repo, fileName(keptPath));
  }
  const auto unpacking = Clock::now();
  if (auto s = unpackInto(archive, r); !s) {
    // An archive that failed a check is not offered to the next build; one that met a full
    // disk or a cancel is.
    if (kept && s.error().fault() == Fault::source) (void)sys::removeFile(keptPath);
    return {std::unexpected(s.error())};
  }
  done.unpacking = Clock::now() - unpacking;
  return {done};
}

// Waits `wait` before attempt `next` of `attempts`, telling onRetry as each second passes;
// false when a cancel ended the wait.
bool waitBeforeAttempt(const FetchRequest& r, std::chrono::milliseconds wait, std::size_t next,
                       std::size_t attempts, const Error& cause) {
  constexpr auto step = std::chrono::milliseconds{20};
  const auto deadline = Clock::now() + wait;
  std::optional<std::chrono::seconds> told;
  for (;;) {
    if (stopped(r.cancel)) return false;
    const auto now = Clock::now();
    if (now >= deadline && told) return true;
    const auto left =
        std::chrono::ceil<std::chrono::seconds>(std::max(deadline - now, Clock::duration{}));
    if (r.onRetry && left != told) {
      r.onRetry(RetryWait{
          .attempt = next, .attempts = attempts, .wait = wait, .left = left, .cause = &cause});
    }
    told = left;
    if (now >= deadline) return true;
    std::this_thread::sleep_for(std::min<Clock::duration>(step, deadline - now));
  }
}

Result<Fetched> download(const FetchRequest& r, const std::string& keptPath) {
  const std::size_t attempts = r.retry.waits.size() + 1;
  Partial partial;
  // A commit's download is made in the keep folder, so that the rename into place stays on one
  // file system; where that folder cannot be had, it is made as any other download and not kept.
  partial.keepable = !keptPath.empty() && sys::makeDirs(r.keepDir, 0755);
  if (partial.keepable) {
    partial.resumePath = keptPath + std::string{resumeSuffix};
    // What an earlier build left is resumed when the server's copy is still the one it named;
    // without one, the file is made at the first byte as any download.
    if (sys::fileExists(partial.resumePath)) {
      writingTo(r, r.keepDir);
      if (partial.file.openAt(partial.resumePath, r.keepDir)) {
        partial.inKeepFolder = true;
        auto validator = sys::readFile(partial.validatorPath());
        if (validator && partial.file.size() > 0) {
          partial.validator = std::move(*validator);
          partial.ranges = true;
        }
      } else {
        partial.resumePath.clear();  // another installer's
      }
    }
  }
  // A download that did not complete stays for the next build, unless the user cancelled it.
  const auto leave = [&](Result<Fetched> result) {
    const bool cancelled = stopped(r.cancel) && !stopped(r.closing);
    if (!result && !partial.resumePath.empty() && !cancelled && partial.resumable() &&
        result.error().fault() != Fault::source) {
      partial.file.keepForLater();
    } else if (!partial.resumePath.empty() && !result) {
      (void)sys::removeFile(partial.validatorPath());
    }
    return result;
  };
  for (std::size_t attempt = 1;; ++attempt) {
    Attempt tried = downloadOnce(r, keptPath, partial);
    if (tried.result || !tried.worthAnother || attempt == attempts || stopped(r.cancel)) {
      return leave(std::move(tried.result));
    }
    auto wait = r.retry.waits[attempt - 1];
    if (tried.retryAfter)
      wait = std::min<std::chrono::milliseconds>(*tried.retryAfter, r.retry.retryAfterCap);
    if (!waitBeforeAttempt(r, wait, attempt + 1, attempts, tried.result.error())) {
      return leave(fail(fmt::format("downloading {}: cancelled", r.repo), Fault::cancelled));
    }
  }
}

}  // namespace

Result<Fetched> fetch(const FetchRequest& r) {
  if (sys::isDir(joinPath({r.dest, ".git"}))) return Fetched{.leftAlone = true};

  const auto keptName = r.keepDir.empty() ? std::nullopt : keptArchiveName(r.repo, r.ref);
  const std::string keptPath = keptName ? joinPath({r.keepDir, *keptName}) : std::string{};
  if (keptName) removeAbandonedDownloads(r.keepDir);
  ArchiveOrigin origin;
  if (keptName && sys::fileExists(keptPath)) {
    if (r.onOrigin) r.onOrigin(ArchiveOrigin{.kept = true});
    const auto started = Clock::now();
    auto unpacked = unpackKept(keptPath, r);
    if (unpacked) {
      return Fetched{.kept = true,
                     .size = sys::fileSize(keptPath).value_or(0),
                     .unpacking = Clock::now() - started};
    }
    // Only the archive's own fault makes it worth downloading again.
    if (stopped(r.cancel) || unpacked.error().fault() != Fault::source) {
      return std::unexpected(unpacked.error());
    }
    (void)sys::removeFile(keptPath);
    origin.dropped = unpacked.error();
  }
  if (r.onOrigin) r.onOrigin(origin);
  return download(r, keptPath);
}

}  // namespace recomp::net
