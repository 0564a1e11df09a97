// Writing folders and files below one folder without ever going through what already stands
// there. A link (on Windows any reparse point: a symbolic link, a junction) where a folder or
// file is to go is removed, never followed; a file is always created anew, so another name of
// the same file (a hard link) keeps its bytes and mode. Folders are walked one element at a
// time from the folder above, each held open while it is used, so nothing swapped in meanwhile
// can redirect a write. Errors read "<operation> <path>: <the system's text>".
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/error.h"

namespace recomp::sys {

// A file that TreeWriter made: new, written through its own handle, closed with its owner.
class NewFile {
 public:
  NewFile(NewFile&& other) noexcept;
  NewFile& operator=(NewFile&& other) noexcept;
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;
  ~NewFile();

  const std::string& path() const { return path_; }

  Status write(std::string_view bytes);
  // Gives the file the permission bits `mode` through its handle (on Windows only the owner's
  // write bit counts: without it the file is read-only). Nothing to do when it was made so.
  Status setMode(unsigned mode);
  // Gives the file the modification time `seconds` (since 1970, UTC) through its handle.
  Status setTime(std::int64_t seconds);
  // Closes the file, reporting what the system says about it.
  Status close();

 private:
  friend class TreeWriter;
  NewFile(std::intptr_t handle, std::string path, int madeWith = -1)
      : handle_(handle), path_(std::move(path)), madeWith_(madeWith) {}

  std::intptr_t handle_ = -1;  // the descriptor, or on Windows the HANDLE
  std::string path_;
  int madeWith_ = -1;  // the permission bits it surely has, or -1
};

// One thread's writer below a folder. Relative names are elements joined by the system's
// separator, none of them empty, "." or "..".
class TreeWriter {
 public:
  // Opens the folder `root`, made with its missing parents when it does not exist. Its parents
  // are followed as they stand (the user's own setup); a link at `root` itself is replaced by a
  // new, empty folder.
  static Result<TreeWriter> open(std::string_view root);

  // Makes the folders of `relative` below `base` as open() and makeFolder() make them: `base`
  // is taken as it stands (the user's own), a link at any folder below it is replaced.
  static Status makeBelow(std::string_view base, std::string_view relative);

  TreeWriter(TreeWriter&& other) noexcept;
  TreeWriter& operator=(TreeWriter&& other) noexcept;
  TreeWriter(const TreeWriter&) = delete;
  TreeWriter& operator=(const TreeWriter&) = delete;
  ~TreeWriter();

  // Another writer below the same folder, for another thread.
  TreeWriter share() const;

  // The full path of `relative`, as the system is given it.
  std::string pathOf(std::string_view relative) const;

  // Makes the folder `relative` and every missing folder above it (0755 before the umask). An
  // existing folder is kept; a file in the way is an error.
  Status makeFolder(std::string_view relative);

  // Creates the file `relative` anew (its folder must exist: see makeFolder) with permission
  // bits `mode` before the umask, removing whatever file or link had that name; a folder of
  // that name is an error.
  Result<NewFile> createFile(std::string_view relative, unsigned mode);

  // Gives the folder `relative` the modification time `seconds` (since 1970, UTC). Done once
  // everything inside it is written, since a new name in a folder changes its time.
  Status setFolderTime(std::string_view relative, std::int64_t seconds);

 private:
  friend class NewFile;
  // An open folder: its descriptor, or on Windows its HANDLE, closed with it.
  struct Folder {
    explicit Folder(std::intptr_t h, int mask = -1) : handle(h), createMask(mask) {}
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    ~Folder();
    std::intptr_t handle;
    // The permission bits that a file made here loses, the umask where no inherited access
    // list decides instead; -1 when not known.
    int createMask;
  };
  using FolderPtr = std::unique_ptr<Folder>;

  TreeWriter(std::shared_ptr<const Folder> root, std::string rootPath);

  // Each system's way: the folder `name` in `parent` opened without following it, made when
  // missing, a link there replaced; and the file `name` in `parent` created anew. `path` is
  // the full path, for messages and for a system that opens by path.
  static Result<FolderPtr> openChild(const Folder& parent, std::string_view name,
                                     const std::string& path);
  static Result<NewFile> createIn(const Folder& parent, std::string_view name,
                                  const std::string& path, unsigned mode);
  static Status setTimeOf(std::intptr_t handle, std::int64_t seconds, const std::string& path);
  // The time of the folder `name` in `parent`, never through a link there.
  static Status setTimeIn(const Folder& parent, std::string_view name, std::int64_t seconds,
                          const std::string& path);

  // The open folder `relative` ("" for the root), made where missing. The last one asked for
  // stays open with the folders above it, since files of one folder come together and the
  // next folder is often beside it: each open costs the system more than the file it holds.
  Result<const Folder*> folder(std::string_view relative);

  // Where `relative` goes: the open folder that holds it, its last element (a plain name, else
  // "<op> <path>: not a plain name") and its full path.
  struct Place {
    const Folder* folder = nullptr;
    std::string_view name;
    std::string path;
  };
  Result<Place> place(std::string_view relative, std::string_view op);

  // A folder held open: the one `heldPath_` names up to `end`.
  struct Held {
    std::size_t end;
    FolderPtr folder;
  };
  // So deep a path holds no more descriptors than this.
  static constexpr std::size_t maxHeld = 16;

  std::shared_ptr<const Folder> root_;
  std::string rootPath_;
  std::string heldPath_;
  std::vector<Held> held_;  // shallowest first
};

}  // namespace recomp::sys
