// Archives of pinned commits kept in the user's cache folder, so that a later build of the same
// commit unpacks them again instead of downloading them: at most one per repository.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace recomp::net {

// A commit's download is written to "recomp-<random>.part" in the keep folder, held by its
// process (sys::File::createHeldTemp) until it is renamed into place.
inline constexpr std::string_view downloadPrefix = "recomp-";
inline constexpr std::string_view partSuffix = ".part";

// A commit's download that did not complete, kept for the next build to resume: the kept
// archive's name followed by ".part", and beside it, followed by ".validator", what the server
// called its copy (for If-Range).
inline constexpr std::string_view resumeSuffix = ".part";
inline constexpr std::string_view validatorSuffix = ".validator";

// 40 hexadecimal digits, as a commit id is written.
bool isCommitId(std::string_view s);

// The kept archive's file name for `repo` at `commit`: the repository with every byte other
// than an ASCII letter, digit, '.', '_' or '-' written as "%XX", then "-", the commit in lower
// case and ".zip". So no separator, drive or ".." can come from the repository, and two
// repositories never share a name. Nothing when `commit` is not a commit id.
std::optional<std::string> keptArchiveName(std::string_view repo, std::string_view commit);

// Removes from `dir` every kept archive of `repo` other than the file `keep`, with the partial
// downloads of those other commits.
void removeOtherKeptArchives(std::string_view dir, std::string_view repo, std::string_view keep);

// Removes from `dir` the downloads' ".part" files that no live process holds: those of
// installers that were killed or crashed. Another installer's download stays.
void removeAbandonedDownloads(std::string_view dir);

}  // namespace recomp::net
