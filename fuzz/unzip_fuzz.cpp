// Arbitrary bytes unpacked as a zip into a folder: whatever the archive says, nothing appears
// outside that folder, nothing inside it is a symbolic link, and an archive refused for a path
// outside the folder leaves the folder empty.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "check.h"
#include "net/archive.h"

namespace {

namespace fs = std::filesystem;

// <base>/l1/l2/work holds the archive and the destination; a path that climbs out of the
// destination by a few levels lands in the checked tree and is found there.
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
  }
  ~Work() {
    std::error_code ec;
    fs::remove_all(base_, ec);
  }

  const fs::path& zip() const { return zip_; }
  const fs::path& dest() const { return dest_; }

  // Everything under the base that is neither the fixed folders, the archive nor inside dest.
  void checkNothingOutside() const {
    for (auto it = fs::recursive_directory_iterator(base_);
         it != fs::recursive_directory_iterator(); ++it) {
      const fs::path& p = it->path();
      if (p == base_ / "l1" || p == base_ / "l1" / "l2" || p == work_ || p == zip_ || p == dest_) {
        continue;
      }
      const std::string text = p.string();
      if (text.starts_with(dest_.string() + "/")) {
        if (it->is_symlink()) {
          recomp::fuzz::printEscaped("link", text);
          recomp::fuzz::fail("a symbolic link was unpacked");
        }
        continue;
      }
      recomp::fuzz::printEscaped("outside", text);
      recomp::fuzz::fail("unpacking wrote outside the destination");
    }
  }

  bool destEmpty() const {
    std::error_code ec;
    return !fs::exists(dest_, ec) || fs::is_empty(dest_, ec);
  }

  void clearDest() const {
    std::error_code ec;
    fs::remove_all(dest_, ec);
    if (fs::exists(dest_)) recomp::fuzz::fail("cannot clear the destination");
  }

 private:
  fs::path base_, work_, zip_, dest_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const Work work;
  {
    std::ofstream out{work.zip(), std::ios::binary | std::ios::trunc};
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out) recomp::fuzz::fail("cannot write the archive");
  }
  const auto status = recomp::net::unzip(work.zip().string(), work.dest().string());
  work.checkNothingOutside();
  if (!status && status.error().message().find("a path outside the folder") != std::string::npos &&
      !work.destEmpty()) {
    recomp::fuzz::fail("an archive refused for its paths wrote something");
  }
  work.clearDest();
  return 0;
}
