// One source of a build put in place: announced, fetched with its progress on screen, and its
// size and times written to the log.
#include <fmt/format.h>

#include <optional>

#include "app/app.h"
#include "app/build_fetch_progress.h"
#include "net/archive.h"
#include "port/log_text.h"
#include "port/transfer_text.h"
#include "sys/paths.h"

namespace recomp::app {

bool App::fetchSource(BuildJob& job, const std::string& repo, const std::string& ref,
                      const std::string& dir) {
  sys::File* logf = job.log.isOpen() ? &job.log : nullptr;
  // Every line here is the installer's own: what it names is escaped, so it stays one line.
  const auto say = [&](std::string_view s) { out(port::logLine(s), logf, job.generation); };
  const std::string announcement = fmt::format("Downloading {} ({})", repo, ref);
  bool announced = false;
  FetchProgress progress{*this, job.generation, repo};

  const auto fetched = net::fetch(
      {.archiveBase = archiveBase,
       .repo = repo,
       .ref = ref,
       .dest = dir,
       .tempDir = sys::tempDir(),
       .keepDir = keepDir,
       .cancel = &job.cancelled,
       .onOrigin =
           [&](const net::ArchiveOrigin& origin) {
             if (origin.dropped) {
               say(fmt::format("The kept archive failed a check and was removed: {}\n",
                               origin.dropped->message()));
             }
             say(announcement + (origin.kept ? " (kept from an earlier download)\n" : "\n"));
             announced = true;
             progress.origin(origin.kept);
           },
       .onDownload = [&](std::uint64_t received,
                         std::uint64_t total) { progress.downloaded(received, total); },
       .onUnpack = [&](std::size_t written,
                       std::size_t files) { progress.unpacked(written, files); }});
  if (!announced) say(announcement + "\n");  // a working copy: nothing was read

  if (!fetched) {
    say(fetched.error().message() + "\n");
    return false;
  }
  if (fetched->leftAlone) {
    say(fmt::format("{}: a working copy is there, left as it is\n", repo));
  } else {
    const auto downloading = fetched->kept ? std::nullopt : std::optional{fetched->downloading};
    say(port::sourceLogLine(repo, fetched->size, downloading, fetched->unpacking) + "\n");
  }
  return true;
}

}  // namespace recomp::app
