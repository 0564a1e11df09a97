// One source of a build put in place: announced, fetched with its progress on screen, and its
// size and times written to the log; a failure turned into the build's reason.
#include <fmt/format.h>

#include <mutex>
#include <optional>

#include "app/app.h"
#include "app/build_fetch_progress.h"
#include "core/paths.h"
#include "net/archive.h"
#include "port/fetch_reason.h"
#include "port/log_text.h"
#include "port/transfer_text.h"
#include "sys/user_folders.h"

namespace recomp::app {

Status App::fetchSource(BuildJob& job, const std::string& repo, const std::string& ref,
                        const std::string& dir, std::uint64_t room) {
  // Every line here is the installer's own: what it names is escaped, so it stays one line.
  const auto sayLine = [&](std::string_view s) { say(job, port::logLine(s)); };
  const std::string announcement = fmt::format("Downloading {} ({})", repo, ref);
  bool announced = false;
  FetchProgress progress{*this, job.generation, repo};
  std::string writingTo = dir;
  std::optional<std::string> tooLittleRoom;  // the sentence of a failed space check
  std::size_t attempts = 1;                  // of the download so far

  const auto fetched = net::fetch(
      {.archiveBase = archiveBase,
       .repo = repo,
       .ref = ref,
       .dest = dir,
       .tempDir = sys::tempDir(),
       .keepDir = keepDir,
       .cancel = &job.cancelled,
       .closing = &job.closing,
       .onOrigin =
           [&](const net::ArchiveOrigin& origin) {
             if (origin.dropped) {
               sayLine(fmt::format("The kept archive failed a check and was removed: {}\n",
                                   origin.dropped->message()));
             }
             sayLine(announcement + (origin.kept ? " (kept from an earlier download)\n" : "\n"));
             announced = true;
             progress.origin(origin.kept);
           },
       .onDownload = [&](std::uint64_t received,
                         std::uint64_t total) { progress.downloaded(received, total); },
       .onUnpack = [&](std::size_t written,
                       std::size_t files) { progress.unpacked(written, files); },
       .roomAfter = room,
       .checkSpace = [&](const std::string& folder, std::uint64_t bytes) -> Status {
         // A drive that cannot tell its free space is let be: writing it says what is wrong.
         const auto space = diskSpace(folder);
         if (!space || space->free >= bytes) return {};
         tooLittleRoom = port::spaceReason(repo, space->drive, bytes, space->free);
         return fail(*tooLittleRoom, Fault::destination);
       },
       .onWritingTo = [&](const std::string& folder) { writingTo = folder; },
       .retry = fetchRetry,
       .onRetry =
           [&](const net::RetryWait& wait) {
             if (wait.attempt != attempts) {
               attempts = wait.attempt;
               sayLine(wait.cause->message() + "\n");
             }
             std::lock_guard lock{mu};
             if (generation == job.generation) {
               transcript.stepText = port::retryText(wait.left, wait.attempt, wait.attempts);
             }
           }});
  if (!announced) sayLine(announcement + "\n");  // a working copy: nothing was read

  if (!fetched) {
    sayLine(fetched.error().message() + "\n");
    const Fault fault = job.cancelled ? Fault::cancelled : fetched.error().fault();
    if (tooLittleRoom) return fail(*tooLittleRoom, fault);
    return fail(port::fetchReason(repo, ref, fetched.error().as(fault), writingTo, attempts),
                fault);
  }
  if (fetched->leftAlone) {
    sayLine(fmt::format("{}: a working copy is there, left as it is\n", repo));
  } else {
    const auto downloading = fetched->kept ? std::nullopt : std::optional{fetched->downloading};
    sayLine(port::sourceLogLine(repo, fetched->size, downloading, fetched->unpacking) + "\n");
  }
  return {};
}

}  // namespace recomp::app
