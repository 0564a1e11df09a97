// A real CMake and Ninja build of unpacked sources, the archive unpacked again over the tree,
// and the build run again: the sources keep their entries' times, so nothing is compiled again.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "net/archive.h"
#include "support/child_process_posix.h"
#include "support/temp_dir.h"
#include "support/zip_builder.h"

namespace recomp::net {
namespace {

using test::ChildProcess;
using test::TempDir;
using test::ZipEntry;

// Runs `exe` with `args` to its end; its exit status, or -1 when it did not end in time.
int run(const std::string& exe, std::vector<std::string> args, const std::string& home) {
  const char* path = std::getenv("PATH");
  ChildProcess child{
      exe,
      std::move(args),
      {"PATH=" + std::string{path != nullptr ? path : "/usr/bin:/bin"}, "HOME=" + home}};
  if (!child.started()) return -1;
  return child.waitUntil(ChildProcess::Clock::now() + std::chrono::minutes(2)).value_or(-1);
}

// The modification time of `path` in nanoseconds; 0 when it does not exist.
long long modifiedNanoseconds(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return 0;
  return st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec;
}

TEST(UnzipRebuild, AnUnchangedTreeUnpackedAgainBuildsNothing) {
  constexpr std::int64_t released = 1704110400;  // 2024-01-01 12:00:00, long before the build
  const std::vector<ZipEntry> entries = {
      {"port-1/", "", 040755, released},
      {"port-1/CMakeLists.txt",
       "cmake_minimum_required(VERSION 3.16)\nproject(port C)\nadd_executable(port main.c "
       "util.c)\n",
       0100644, released},
      {"port-1/main.c", "#include \"util.h\"\nint main(void) { return twice(0); }\n", 0100644,
       released},
      {"port-1/util.c", "#include \"util.h\"\nint twice(int x) { return 2 * x; }\n", 0100644,
       released},
      {"port-1/util.h", "int twice(int x);\n", 0100644, released},
  };
  TempDir tmp;
  const std::string zip = tmp.path("port.zip");
  const std::string dest = tmp.path("port");
  const std::string build = dest + "/build";
  ASSERT_TRUE(test::writeZip(zip, entries));
  ASSERT_TRUE(unzip(zip, dest));
  ASSERT_EQ(run("cmake", {"-S", dest, "-B", build, "-G", "Ninja"}, tmp.path()), 0);
  ASSERT_EQ(run("ninja", {"-C", build}, tmp.path()), 0);
  const std::vector<std::string> outputs = {build + "/CMakeFiles/port.dir/main.c.o",
                                            build + "/CMakeFiles/port.dir/util.c.o",
                                            build + "/port"};
  std::vector<long long> built;
  for (const auto& o : outputs) {
    built.push_back(modifiedNanoseconds(o));
    ASSERT_NE(built.back(), 0) << "not built: " << o;
  }

  ASSERT_TRUE(unzip(zip, dest));
  ASSERT_EQ(run("ninja", {"-C", build}, tmp.path()), 0);
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    EXPECT_EQ(modifiedNanoseconds(outputs[i]), built[i]) << "made again: " << outputs[i];
  }
}

}  // namespace
}  // namespace recomp::net
