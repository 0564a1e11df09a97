// fetch: a source's archive, kept from an earlier download or downloaded now, unpacked.
#include <fmt/format.h>

#include <initializer_list>
#include <optional>
#include <utility>

#include "net/archive.h"
#include "net/http.h"
#include "net/kept_archive.h"
#include "sys/file.h"
#include "sys/fs.h"
#include "sys/paths.h"

namespace recomp::net {
namespace {

using Clock = std::chrono::steady_clock;

bool stopped(const std::atomic<bool>* cancel) {
  return cancel != nullptr && cancel->load();
}

// The file a download goes to, made at the first byte: closed and removed on every path out,
// unless it was given the kept archive's name.
class DownloadFile {
 public:
  DownloadFile() = default;
  DownloadFile(const DownloadFile&) = delete;
  DownloadFile& operator=(const DownloadFile&) = delete;
  ~DownloadFile() {
    if (file_) (void)file_->close();
    if (!path_.empty()) (void)sys::removeFile(path_);
  }

  bool isOpen() const { return file_.has_value(); }
  const std::string& path() const { return path_; }

  // Makes the file in the first of `places` (folder, name suffix) where that works and says
  // which one that was; the error is the last place's.
  Result<std::size_t> open(
      std::initializer_list<std::pair<std::string_view, std::string_view>> places,
      std::string_view prefix) {
    Error last{"no place for the download"};
    std::size_t index = 0;
    for (const auto& [dir, suffix] : places) {
      auto f = sys::File::createTemp(dir, prefix, suffix);
      if (f) {
        path_ = f->path();
        file_.emplace(std::move(*f));
        return index;
      }
      last = f.error();
      ++index;
    }
    return std::unexpected(last);
  }

  Status write(std::string_view bytes) {
    if (!file_) return fail("the download's file is not open");
    size_ += bytes.size();
    return file_->write(bytes);
  }
  std::uint64_t size() const { return size_; }

  Status close() {
    if (!file_) return fail("the download's file is not open");
    Status closed = file_->close();
    file_.reset();
    return closed;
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
  std::uint64_t size_ = 0;
};

// Unpacks the kept archive at `path`; unzip checks that it is the commit's source archive.
Status unpackKept(const std::string& path, const FetchRequest& r) {
  return unzip(path, r.dest, r.ref, r.repo, r.cancel, r.onUnpack);
}

// Downloads the archive and unpacks it; `keptPath` is where a commit's archive is kept, or "".
Result<Fetched> download(const FetchRequest& r, const std::string& keptPath) {
  const std::string url = r.archiveBase + "/" + r.repo + "/archive/" + r.ref + ".zip";
  // A commit's download is made in the keep folder, so that the rename into place stays on one
  // file system; where that folder cannot be had, it is made as any other download and not kept.
  const bool keepable = !keptPath.empty() && sys::makeDirs(r.keepDir, 0755);
  DownloadFile file;
  bool inKeepFolder = false;
  std::optional<Error> fileError;
  const auto openFile = [&]() -> Status {
    if (file.isOpen()) return {};
    const auto made = keepable ? file.open({{r.keepDir, ".part"}, {r.tempDir, ".zip"}}, "recomp-")
                               : file.open({{r.tempDir, ".zip"}}, "recomp-");
    if (!made) {
      fileError = made.error();
      return std::unexpected(made.error());
    }
    inKeepFolder = keepable && *made == 0;
    return {};
  };

  GetOptions options;
  options.cancel = r.cancel;
  options.onProgress = r.onDownload;
  const auto started = Clock::now();
  auto response = get(url, options, [&](std::string_view bytes) -> Status {
    if (auto s = openFile(); !s) return s;
    if (auto w = file.write(bytes); !w)
      return std::unexpected(wrap("downloading " + r.repo, w.error()));
    return {};
  });
  if (!response) {
    if (fileError) return std::unexpected(*fileError);  // the temporary file: unchanged
    return std::unexpected(response.error());
  }
  if (response->status != 200) {
    return fail(fmt::format("downloading {}: {}", r.repo, response->statusText));
  }
  if (auto s = openFile(); !s) return std::unexpected(s.error());  // an empty body too
  if (auto c = file.close(); !c) return std::unexpected(wrap("downloading " + r.repo, c.error()));

  Fetched done{.size = file.size(), .downloading = Clock::now() - started};
  std::string archive = file.path();
  const bool kept = inKeepFolder && file.keepAs(keptPath);
  if (kept) {
    archive = keptPath;
    removeOtherKeptArchives(r.keepDir, r.repo, sys::fileName(keptPath));
  }
  const auto unpacking = Clock::now();
  if (auto s = unzip(archive, r.dest, r.ref, r.repo, r.cancel, r.onUnpack); !s) {
    // An archive that failed to unpack is not offered to the next build; a cancelled one is.
    if (kept && !stopped(r.cancel)) (void)sys::removeFile(keptPath);
    return std::unexpected(s.error());
  }
  done.unpacking = Clock::now() - unpacking;
  return done;
}

}  // namespace

Result<Fetched> fetch(const FetchRequest& r) {
  if (sys::isDir(sys::joinPath({r.dest, ".git"}))) return Fetched{.leftAlone = true};

  const auto keptName = r.keepDir.empty() ? std::nullopt : keptArchiveName(r.repo, r.ref);
  const std::string keptPath = keptName ? sys::joinPath({r.keepDir, *keptName}) : std::string{};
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
    if (stopped(r.cancel)) return std::unexpected(unpacked.error());
    (void)sys::removeFile(keptPath);
    origin.dropped = unpacked.error();
  }
  if (r.onOrigin) r.onOrigin(origin);
  return download(r, keptPath);
}

}  // namespace recomp::net
