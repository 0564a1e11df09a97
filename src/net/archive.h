// Source archives: a repository at a ref, downloaded as a zip and unpacked into a folder.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.h"

namespace recomp::net {

// Told how many of the archive's files are written so far, once with 0 before the first and
// then after each one. Calls may come from the unpacking workers but never overlap, and the
// count only grows.
using UnpackProgress = std::function<void(std::size_t written, std::size_t files)>;

// Where fetch takes a source's archive from, told before it reads it.
struct ArchiveOrigin {
  bool kept = false;               // the archive that an earlier download left in the keep folder
  std::optional<Error> dropped{};  // before a download: why the kept archive was removed
};

// How a download meets a bad connection: attempts after the first wait `waits` in turn (so
// there are waits.size() + 1 in all), or what the server's Retry-After asks for a 429 or 503, at
// most `retryAfterCap`; a transfer that receives nothing for `stallAfter` is dropped (zero:
// never). Tests make them short.
struct RetryPlan {
  std::vector<std::chrono::milliseconds> waits{std::chrono::seconds{2}, std::chrono::seconds{4},
                                               std::chrono::seconds{8}};
  std::chrono::milliseconds retryAfterCap{std::chrono::seconds{60}};
  std::chrono::milliseconds stallAfter{std::chrono::seconds{30}};
};

// A wait before the next attempt, told when it begins and as each second of it passes.
struct RetryWait {
  std::size_t attempt = 0;            // the attempt that follows the wait, from 2
  std::size_t attempts = 0;           // in all
  std::chrono::milliseconds wait{0};  // the whole wait
  std::chrono::seconds left{0};
  const Error* cause = nullptr;  // why the last attempt failed
};

struct FetchRequest {
  std::string archiveBase;  // the code host's web address; the archive is
                            // <base>/<repo>/archive/<ref>.zip
  std::string repo;         // owner/name
  std::string ref;          // a commit id, tag or branch
  std::string dest;         // the folder to fill
  std::string tempDir;      // where the download is kept until it is unpacked
  // Where the archive of a commit is kept for the next build (see kept_archive.h); "" keeps
  // none. Refs that can move are never kept.
  std::string keepDir{};
  const std::atomic<bool>* cancel = nullptr;  // aborts the download or unpacking when set
  // Set before `cancel` when the program is closing: a commit's partial download then stays for
  // the next build to resume, as after a failure (a cancel of the user's removes it).
  const std::atomic<bool>* closing = nullptr;
  // Told, each when set: where the archive comes from; the download's bytes so far and its
  // announced size (0 when none, see GetOptions::onProgress); the files unpacked so far.
  std::function<void(const ArchiveOrigin&)> onOrigin{};
  std::function<void(std::uint64_t received, std::uint64_t total)> onDownload{};
  UnpackProgress onUnpack{};
  // What `dest` needs beyond the archive's own files: the room the setup takes there.
  std::uint64_t roomAfter = 0;
  // Asked before anything is written whether `folder` has room for `bytes`: for the download's
  // file when the server announces its size, and for `dest` before unpacking (the archive's
  // unpacked size and `roomAfter`). An error (Fault::destination) stops the fetch there.
  std::function<Status(const std::string& folder, std::uint64_t bytes)> checkSpace{};
  // Told each folder that fetch is about to write into: the download's folder, then `dest`.
  std::function<void(const std::string& folder)> onWritingTo{};
  // A failure that trying again may mend (a connection refused, dropped or stalled, a 5xx or
  // 429 status) is tried again after a wait, which a cancel ends at once; each attempt starts
  // from the first byte.
  RetryPlan retry{};
  std::function<void(const RetryWait&)> onRetry{};
};

// What one fetch did.
struct Fetched {
  bool leftAlone = false;  // the folder holds a working copy: nothing was read
  bool kept = false;       // unpacked from the kept archive, without a download
  std::uint64_t size = 0;  // the archive's bytes
  std::chrono::nanoseconds downloading{0}, unpacking{0};
};

// Leaves a folder that holds a ".git" folder alone. Otherwise unpacks the kept archive of a
// commit when there is one that opens, carries the commit as its comment and unpacks whole; a
// kept archive that fails a check of its own (Fault::source) is removed and the source
// downloaded, one that meets a fault elsewhere (the destination, a cancel) stays and the fetch
// ends with that fault. A download goes to an exclusive temporary file, "recomp-*.zip" in
// `tempDir`, or for a commit a held "recomp-*.part" in `keepDir` that is renamed to the kept
// archive's name once complete (and the repository's other kept archives removed, and the
// ".part" files that no live process holds any more); a temporary file is removed on every path,
// and a kept archive that then fails a check is removed too.
// Every error says whose fault it is: the network (a transport error, a status other than
// 200), the archive (Fault::source), the download's file or `dest` (Fault::destination), or a
// cancel.
Result<Fetched> fetch(const FetchRequest& request);

// How many workers unpack an archive of `entries` entries: one for a small archive, else as
// many as the machine has cores, up to 16.
std::size_t unpackWorkers(std::size_t entries);

// Unpacks the source archive at `zipPath`, the repository `what` at `commit` (a commit id, tag
// or branch), into `dest` with its top folder dropped: folders 0755, files (mode & 0111) | 0644,
// symbolic links skipped, every entry's data checked against its CRC and declared size. Nothing
// in `dest` is followed: a link or another name of a file where an entry goes is replaced, and
// so is a link at `dest` itself. Before anything is written, the archive must be the source
// archive (one top folder, a commit id as its comment, equal to `commit` when that is one:
// otherwise "not the source archive of <what> at <commit>") and no name may land outside
// `dest`. Setting `cancel` stops it before the next entry. A failure says whose fault it is:
// the archive's (Fault::source), the folder's being written (Fault::destination, the path and
// the system's words in the message), or the cancel's (Fault::cancelled).
Status unzip(std::string_view zipPath, std::string_view dest, std::string_view commit = {},
             std::string_view what = {}, const std::atomic<bool>* cancel = nullptr,
             const UnpackProgress& progress = {});

// The archive's comment (the code host writes the commit there); the reader's error when the
// file does not open as an archive. unzip checks it itself.
Result<std::string> archiveComment(std::string_view zipPath);

}  // namespace recomp::net
