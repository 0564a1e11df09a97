#include <gtest/gtest.h>
#include <windows.h>

#include <optional>
#include <string>

#include "core/paths.h"
#include "support/temp_dir.h"
#include "sys/fs.h"
#include "sys/os/utf16.h"
#include "sys/user_folders.h"

namespace recomp::sys {
namespace {

// Sets a variable of the Windows environment block (wide, so any text fits) until the end of
// the scope.
class WideEnv {
 public:
  WideEnv(std::wstring name, const std::wstring& value) : name_(std::move(name)) {
    const DWORD n = GetEnvironmentVariableW(name_.c_str(), nullptr, 0);
    if (n > 0) {
      std::wstring old(n, L'\0');
      old.resize(GetEnvironmentVariableW(name_.c_str(), old.data(), n));
      old_ = old;
    }
    SetEnvironmentVariableW(name_.c_str(), value.c_str());
  }
  ~WideEnv() { SetEnvironmentVariableW(name_.c_str(), old_ ? old_->c_str() : nullptr); }
  WideEnv(const WideEnv&) = delete;
  WideEnv& operator=(const WideEnv&) = delete;

 private:
  std::wstring name_;
  std::optional<std::wstring> old_;
};

std::string envText(const wchar_t* name) {
  std::wstring value(32768, L'\0');
  value.resize(GetEnvironmentVariableW(name, value.data(), static_cast<DWORD>(value.size())));
  return narrow(value);
}

bool isAbsoluteOnDrive(const std::string& path) {
  return path.size() >= 3 && path[1] == ':' && path[2] == '\\';
}

TEST(WindowsPaths, UserFoldersAreTheShellsKnownFolders) {
  // The environment the system made for this user names the same folders.
  const auto config = userConfigDir();
  ASSERT_TRUE(config);
  EXPECT_TRUE(isAbsoluteOnDrive(*config)) << *config;
  EXPECT_TRUE(isDir(*config)) << *config;
  EXPECT_EQ(*config, envText(L"APPDATA"));

  const auto home = userHomeDir();
  ASSERT_TRUE(home);
  EXPECT_TRUE(isDir(*home)) << *home;
  EXPECT_EQ(*home, envText(L"USERPROFILE"));
  EXPECT_EQ(config->rfind(*home + "\\", 0), 0u) << "the roaming folder lies in the profile";

  const auto cache = userCacheDir();
  ASSERT_TRUE(cache);
  EXPECT_TRUE(isDir(*cache)) << *cache;
  EXPECT_EQ(*cache, envText(L"LOCALAPPDATA"));
}

TEST(WindowsPaths, TempDirHasNoTrailingSeparator) {
  const std::string system = tempDir();
  EXPECT_TRUE(isAbsoluteOnDrive(system)) << system;
  EXPECT_TRUE(isDir(system)) << system;
  EXPECT_NE(system.back(), '\\');

  // GetTempPathW takes TMP first; a name outside the ANSI code page must survive.
  test::TempDir tmp;
  const std::string folder = tmp.path() + "\\T\xC3\xA9mp \xE6\x97\xA5";
  ASSERT_TRUE(makeDirs(folder));
  {
    const WideEnv env{L"TMP", widen(folder) + L"\\"};
    EXPECT_EQ(tempDir(), folder);
  }
  {
    const WideEnv env{L"TMP", L"C:\\"};
    EXPECT_EQ(tempDir(), "C:\\") << "a drive's root keeps its separator";
  }
}

}  // namespace
}  // namespace recomp::sys
