// The walk below the root that both systems share: one element at a time, from the deepest
// folder already open.
#include "sys/tree_writer.h"

#include <fmt/format.h>

#include <utility>

#include "core/paths.h"

namespace recomp::sys {
namespace {

// An empty name comes from a leading, doubled or trailing separator; "." and ".." would not lead
// one step down.
bool plainName(std::string_view name) {
  return !name.empty() && name != "." && name != "..";
}

}  // namespace

TreeWriter::TreeWriter(std::shared_ptr<const Folder> root, std::string rootPath)
    : root_(std::move(root)), rootPath_(std::move(rootPath)) {}

TreeWriter::TreeWriter(TreeWriter&& other) noexcept = default;
TreeWriter& TreeWriter::operator=(TreeWriter&& other) noexcept = default;
TreeWriter::~TreeWriter() = default;

// The open root is shared by reference count, but the new writer starts with no held folders, so
// two threads never change the same held_.
TreeWriter TreeWriter::share() const {
  return TreeWriter{root_, rootPath_};
}

std::string TreeWriter::pathOf(std::string_view relative) const {
  if (relative.empty()) return rootPath_;
  std::string path = rootPath_;
  if (!path.ends_with(pathSeparator())) path += pathSeparator();
  path += relative;
  return path;
}

// Drops the held folders that do not lead to `relative`, then opens the rest one element at a
// time. With "a/b/c" held at ends 1, 3 and 5, asking for "a/b/d" drops only the last and opens "d"
// from "a/b". The pointer returned belongs to root_ or held_, so a later call may end its life.
Result<const TreeWriter::Folder*> TreeWriter::folder(std::string_view relative) {
  if (relative.empty()) return root_.get();
  const char sep = pathSeparator();
  // The deepest held folder that `relative` lies in, or is; the ones below it go.
  const auto within = [&](const Held& held) {
    // The separator test keeps "ab" from counting as lying in a held "a".
    return held.end <= relative.size() &&
           relative.compare(0, held.end, heldPath_, 0, held.end) == 0 &&
           (held.end == relative.size() || relative[held.end] == sep);
  };
  while (!held_.empty() && !within(held_.back()))
    held_.pop_back();
  if (!held_.empty() && held_.back().end == relative.size()) return held_.back().folder.get();
  // The ends still held stay right for the new text, since the folders left are all prefixes of
  // `relative`.
  heldPath_.assign(relative);

  const Folder* at = held_.empty() ? root_.get() : held_.back().folder.get();
  std::size_t done = held_.empty() ? 0 : held_.back().end + 1;
  FolderPtr passing;  // a folder on the way that is not held, open until the next one is
  while (done <= relative.size()) {
    const std::size_t end = std::min(relative.find(sep, done), relative.size());
    const std::string_view name = relative.substr(done, end - done);
    const std::string path = pathOf(relative.substr(0, end));
    if (!plainName(name)) return fail(fmt::format("mkdir {}: not a plain name", path));
    auto next = openChild(*at, name, path);
    if (!next) return std::unexpected(next.error());
    // The pointer survives the moves below, as only the owner of the heap object changes. The
    // parent in `passing` is closed only after its child has been opened from it.
    at = next->get();
    // The folder asked for is always held; the ones above it while there is room.
    if (end == relative.size() || held_.size() + 1 < maxHeld) {
      // Walking 20 elements from the root holds the first 15 and the last; the four between only
      // pass.
      held_.push_back({end, std::move(*next)});
      passing.reset();
    } else {
      passing = std::move(*next);
    }
    // After the last element this is one past the length, which ends the loop.
    done = end + 1;
  }
  return at;
}

Status TreeWriter::makeFolder(std::string_view relative) {
  if (auto f = folder(relative); !f) return std::unexpected(f.error());
  return {};
}

Result<TreeWriter::Place> TreeWriter::place(std::string_view relative, std::string_view op) {
  const std::size_t cut = relative.rfind(pathSeparator());
  // `name` points into the caller's `relative`, which must outlive the Place.
  Place at{.name = cut == std::string_view::npos ? relative : relative.substr(cut + 1),
           .path = pathOf(relative)};
  // Checked before folder() runs, so a bad last element fails without any folder being made.
  if (!plainName(at.name)) return fail(fmt::format("{} {}: not a plain name", op, at.path));
  auto in = folder(cut == std::string_view::npos ? std::string_view{} : relative.substr(0, cut));
  if (!in) return std::unexpected(in.error());
  at.folder = *in;
  return at;
}

Status TreeWriter::setFolderTime(std::string_view relative, std::int64_t seconds) {
  // The root has no parent open here, so its time is set through its own handle; other folders are
  // reached by name from theirs.
  if (relative.empty()) return setTimeOf(root_->handle, seconds, rootPath_);
  auto at = place(relative, "utime");
  if (!at) return std::unexpected(at.error());
  return setTimeIn(*at->folder, at->name, seconds, at->path);
}

// For "a/b/c" the folder "a" below `base` becomes the root of a short-lived writer, which then
// makes "b/c". That way a link at "a" is replaced too, while `base` is followed.
Status TreeWriter::makeBelow(std::string_view base, std::string_view relative) {
  const auto cut = relative.find(pathSeparator());
  auto tree = open(joinPath({base, relative.substr(0, cut)}));
  if (!tree) return std::unexpected(tree.error());
  if (cut == std::string_view::npos) return {};
  return tree->makeFolder(relative.substr(cut + 1));
}

NewFile::NewFile(NewFile&& other) noexcept
    : handle_(std::exchange(other.handle_, -1)),
      path_(std::move(other.path_)),
      madeWith_(other.madeWith_) {}

NewFile& NewFile::operator=(NewFile&& other) noexcept {
  if (this != &other) {
    (void)close();
    // The file held before is closed first and its result dropped; the self check stops a file
    // from closing the handle it is to keep.
    handle_ = std::exchange(other.handle_, -1);
    path_ = std::move(other.path_);
    madeWith_ = other.madeWith_;
  }
  return *this;
}

// A failure to close is lost here; call close() first to learn of it.
NewFile::~NewFile() {
  (void)close();
}

Status NewFile::setTime(std::int64_t seconds) {
  return TreeWriter::setTimeOf(handle_, seconds, path_);
}

Result<NewFile> TreeWriter::createFile(std::string_view relative, unsigned mode) {
  // Files made one after another in the same folder reuse its open handle, as folder() finds it
  // held.
  auto at = place(relative, "open");
  if (!at) return std::unexpected(at.error());
  return createIn(*at->folder, at->name, at->path, mode);
}

}  // namespace recomp::sys
