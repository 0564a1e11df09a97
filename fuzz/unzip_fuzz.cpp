// Arbitrary bytes unpacked as a zip into a folder that already holds links to the user's files
// and folders outside it (and, for every other input, is itself such a link): whatever the
// archive says, nothing outside the folder changes or appears, no new link appears inside it,
// and an archive refused for what it is or for a path outside the folder writes nothing.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <string_view>

#include "check.h"
#include "net/archive.h"

namespace {

namespace fs = std::filesystem;

// Each path below `root` with its kind, permissions and bytes (or a link's target), links not
// followed.
std::map<std::string, std::string> snapshot(const fs::path& root) {
  std::map<std::string, std::string> out;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
       ++it) {
    const auto st = it->symlink_status();
    std::string what = std::to_string(static_cast<int>(st.type())) + " " +
                       std::to_string(static_cast<unsigned>(st.permissions()));
    if (fs::is_symlink(st)) {
      what += " -> " + fs::read_symlink(it->path()).string();
    } else if (fs::is_regular_file(st)) {
      std::ifstream in{it->path(), std::ios::binary};
      what += " " + std::string{std::istreambuf_iterator<char>(in), {}};
    }
    out[it->path().string()] = what;
  }
  return out;
}

// <base>/l1/l2/work holds the archive and the destination; <base>/outside the user's files
// that the links lead to. A path that climbs out of the destination by a few levels lands in
// the checked tree and is found there.
class Work {
 public:
  Work() {
    std::string name = (fs::temp_directory_path() / "recomp-unzip-XXXXXX").string();
    if (::mkdtemp(name.data()) == nullptr) recomp::fuzz::fail("no temporary folder");
    base_ = name;
    work_ = base_ / "l1" / "l2" / "work";
    fs::create_directories(work_);
    zip_ = work_ / "in.zip";
    dest_ = work_ / "dest";
    const fs::path outside = base_ / "outside";
    fs::create_directories(outside / "game");
    std::ofstream{outside / "game" / "AUD.EXE"} << "the user's game";
    std::ofstream{outside / "game" / "save.dat"} << "the user's save";
    std::ofstream{outside / "secret.txt"} << "the user's secret";
    fs::permissions(outside / "secret.txt", fs::perms::owner_read | fs::perms::owner_write);
    fs::permissions(outside / "game" / "AUD.EXE", fs::perms::owner_read | fs::perms::owner_write);
  }
  ~Work() {
    std::error_code ec;
    fs::remove_all(base_, ec);
  }

  const fs::path& zip() const { return zip_; }
  const fs::path& dest() const { return dest_; }

  // The folder as an earlier build's setup may have left it: links to the game folder, to a
  // private file, upwards and to nothing, and a hard link of a game file; or the folder itself
  // a link to the game folder.
  void place(bool destIsALink) const {
    const fs::path outside = base_ / "outside";
    if (destIsALink) {
      fs::create_directory_symlink(outside / "game", dest_);
    } else {
      fs::create_directories(dest_);
      fs::create_directory_symlink(outside / "game", dest_ / "gamedata");
      fs::create_symlink(outside / "secret.txt", dest_ / "readme.txt");
      fs::create_directory_symlink("../../..", dest_ / "up");
      fs::create_symlink(outside / "missing", dest_ / "dangling");
      fs::create_hard_link(outside / "game" / "AUD.EXE", dest_ / "AUD.EXE");
    }
    placed_ = snapshot(dest_.parent_path());
    outside_ = snapshot(base_ / "outside");
  }

  // Outside: only the fixed folders, the archive and the destination; the user's files as
  // they were. Inside: no link but those placed, unchanged.
  void checkNothingOutside() const {
    if (snapshot(base_ / "outside") != outside_) {
      recomp::fuzz::fail("a file outside the destination changed");
    }
    for (auto it = fs::recursive_directory_iterator(base_);
         it != fs::recursive_directory_iterator(); ++it) {
      const fs::path& p = it->path();
      if (p == base_ / "l1" || p == base_ / "l1" / "l2" || p == work_ || p == zip_ || p == dest_ ||
          p == base_ / "outside") {
        continue;
      }
      const std::string text = p.string();
      if (text.starts_with((base_ / "outside").string() + "/")) continue;  // compared above
      if (text.starts_with(dest_.string() + "/")) {
        if (it->is_symlink()) {
          const auto was = placed_.find(text);
          if (was == placed_.end() || linkSnapshot(*it) != was->second) {
            recomp::fuzz::printEscaped("link", text);
            recomp::fuzz::fail("a symbolic link was unpacked");
          }
          it.disable_recursion_pending();
        }
        continue;
      }
      recomp::fuzz::printEscaped("outside", text);
      recomp::fuzz::fail("unpacking wrote outside the destination");
    }
  }

  // Nothing written: the folder as it was placed.
  bool destUnchanged() const { return snapshot(dest_.parent_path()) == placed_; }

  void clearDest() const {
    std::error_code ec;
    fs::remove_all(dest_, ec);
    if (fs::exists(fs::symlink_status(dest_))) recomp::fuzz::fail("cannot clear the destination");
  }

 private:
  static std::string linkSnapshot(const fs::directory_entry& e) {
    return std::to_string(static_cast<int>(e.symlink_status().type())) + " " +
           std::to_string(static_cast<unsigned>(e.symlink_status().permissions())) + " -> " +
           fs::read_symlink(e.path()).string();
  }

  fs::path base_, work_, zip_, dest_;
  mutable std::map<std::string, std::string> placed_, outside_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const Work work;
  {
    std::ofstream out{work.zip(), std::ios::binary | std::ios::trunc};
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out) recomp::fuzz::fail("cannot write the archive");
  }
  work.place(size % 2 == 1);
  const auto status = recomp::net::unzip(work.zip().string(), work.dest().string());
  work.checkNothingOutside();
  if (!status) {
    const std::string& m = status.error().message();
    const bool refusedWhole = m.find("a path outside the folder") != std::string::npos ||
                              m.starts_with("not the source archive");
    if (refusedWhole && !work.destUnchanged()) {
      recomp::fuzz::fail("an archive refused as a whole wrote something");
    }
  }
  work.clearDest();
  return 0;
}
