// An open file owned by one object: closed when it goes, whatever the path.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/error.h"

namespace recomp::sys {

class File {
 public:
  File() = default;
  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  ~File();

  // Opens `path` for reading and writing, created with permission bits `mode` (before the
  // umask) when missing, truncated when it exists.
  static Result<File> create(std::string_view path, unsigned mode) {
    return open(path, mode, false);
  }
  // The same, but only a file that does not exist yet: never one that someone else writes.
  static Result<File> createNew(std::string_view path, unsigned mode) {
    return open(path, mode, true);
  }

  // Creates a new file in `dir` named prefix + a random part + suffix, exclusively, readable and
  // writable by the user only.
  static Result<File> createTemp(std::string_view dir, std::string_view prefix,
                                 std::string_view suffix);
  // The same, held for as long as it is open, so that other processes can tell that it is
  // being written: on POSIX an exclusive lock of the open file, on Windows no sharing of its
  // deletion.
  static Result<File> createHeldTemp(std::string_view dir, std::string_view prefix,
                                     std::string_view suffix);
  // Opens the file at `path` to write at its end, made (readable and writable by the user only)
  // when missing, and held as createHeldTemp's files are; an error when another process holds
  // it. A link at `path` is not followed.
  static Result<File> openHeld(std::string_view path);

  // Opens the file at `path` for reading alone; others may still write, rename or remove it.
  static Result<File> openRead(std::string_view path);

  bool isOpen() const;
  const std::string& path() const { return path_; }

  // Writes all of `bytes` (one write call where the system allows it).
  Status write(std::string_view bytes);
  // Reads into `out` from byte `offset` on, in one call where the system allows it; fewer bytes
  // only where the file ends. Where the next write goes is not this read's concern.
  Result<std::size_t> readAt(std::uint64_t offset, std::span<char> out);
  // Empties the file: what is written next starts at its first byte.
  Status truncate();
  // Closes the file, reporting what the system says about it.
  Status close();

 private:
  // create and createNew: `fresh` allows only a file that does not exist yet.
  static Result<File> open(std::string_view path, unsigned mode, bool fresh);
  // createTemp's file at `path`, held when `held`; nothing when a file of that name exists
  // already (or, held, was taken away before it could be held).
  static Result<std::optional<File>> openTemp(std::string path, bool held);
  static Result<File> makeTemp(std::string_view dir, std::string_view prefix,
                               std::string_view suffix, bool held);

#if defined(_WIN32)
  void* handle_ = reinterpret_cast<void*>(-1);  // INVALID_HANDLE_VALUE
#else
  int fd_ = -1;
#endif
  std::string path_;
};

// Removes the file at `path` unless a live process holds it (File::createHeldTemp); false when
// it stays. A process that has ended holds nothing.
bool removeIfUnheld(std::string_view path);

}  // namespace recomp::sys
