// Start-up on Windows with the real registry and the real user folders of the Wine prefix:
// the registry branch of the installed-copy search and the state file under the roaming
// application data. Every key, value and file is this test's own and goes with it.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <optional>
#include <string>

#include "app/startup.h"
#include "support/temp_dir.h"
#include "sys/os/known_folder_windows.h"
#include "sys/os/utf16.h"
#include "test_embedded.h"

namespace recomp::app {
namespace {

namespace fs = std::filesystem;

// A string value under HKCU that is set for the owner's lifetime; an earlier value comes back
// afterwards, and a key made for it goes.
class RegistryValue {
 public:
  RegistryValue(std::string key, std::string name, const std::string& value)
      : key_(sys::widen(key)), name_(sys::widen(name)) {
    HKEY k = nullptr;
    DWORD made = 0;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, key_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k,
                        &made) != ERROR_SUCCESS) {
      ADD_FAILURE() << "cannot make HKCU\\" << key;
      return;
    }
    madeKey_ = made == REG_CREATED_NEW_KEY;
    std::wstring old(MAX_PATH, L'\0');
    DWORD size = static_cast<DWORD>(old.size() * sizeof(wchar_t));
    if (RegQueryValueExW(k, name_.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(old.data()),
                         &size) == ERROR_SUCCESS) {
      old.resize(wcsnlen(old.c_str(), size / sizeof(wchar_t)));
      old_ = old;
    }
    const std::wstring wide = sys::widen(value);
    RegSetValueExW(k, name_.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(wide.c_str()),
                   static_cast<DWORD>((wide.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(k);
  }
  ~RegistryValue() {
    if (madeKey_) {
      RegDeleteTreeW(HKEY_CURRENT_USER, key_.c_str());
    } else if (old_) {
      RegSetKeyValueW(HKEY_CURRENT_USER, key_.c_str(), name_.c_str(), REG_SZ, old_->c_str(),
                      static_cast<DWORD>((old_->size() + 1) * sizeof(wchar_t)));
    } else {
      RegDeleteKeyValueW(HKEY_CURRENT_USER, key_.c_str(), name_.c_str());
    }
  }
  RegistryValue(const RegistryValue&) = delete;
  RegistryValue& operator=(const RegistryValue&) = delete;

 private:
  std::wstring key_, name_;
  std::optional<std::wstring> old_;
  bool madeKey_ = false;
};

class WindowsStartup : public ::testing::Test {
 protected:
  void TearDown() override {
    std::error_code ec;
    fs::remove(sys::widen(statePath()), ec);
  }

  // The fixture port under a repository name of this test's own, with `registry` values.
  std::string manifest(const std::string& registry) const {
    std::string text{testdata::fixtureManifest()};
    text.replace(text.find("owner/port"), 10, "owner/" + unique);
    text.replace(text.find("\"steam\""), 0, "\"registry\": [" + registry + "], ");
    return text;
  }

  std::unique_ptr<App> start(const std::string& manifestText) {
    const BuiltIn builtIn{
        .readFile = [&manifestText](std::string_view) -> Result<std::string_view> {
          return std::string_view{manifestText};
        },
        .faces = {testdata::fontRegular(), testdata::fontBold(), testdata::fontMono()}};
    auto a = newApp(builtIn);
    EXPECT_TRUE(a) << (a ? "" : a.error().message());
    return a ? std::move(*a) : nullptr;
  }

  // A folder that holds the fixture game.
  std::string makeGame(const std::string& where) const {
    tmp.write(where + "\\game.exe");
    tmp.write(where + "\\DATA.pak");
    return tmp.path(where);
  }

  std::string statePath() const {
    return *sys::knownFolder(FOLDERID_RoamingAppData) + "\\forgeway\\" + unique + ".json";
  }

  test::TempDir tmp;
  const std::string unique = fs::path{tmp.path()}.filename().string();
  const std::string key = "Software\\" + unique;
};

TEST_F(WindowsStartup, TheRegistryIsAskedInOrderBeforeSteam) {
  // The game in a Steam library too, which comes second.
  const std::string steam = tmp.mkdir("Steam");
  makeGame("Steam\\steamapps\\common\\Fixture\\Game");
  const RegistryValue steamPath{"Software\\Valve\\Steam", "SteamPath", steam};

  const std::string second = makeGame("second");
  const std::string third = makeGame("third");
  const RegistryValue wrong{key, "Wrong", tmp.mkdir("not the game")};
  const RegistryValue withBackslashes{key, "Second", second + "\\\\"};
  const RegistryValue alsoGood{key, "Third", third};
  // In the manifest's JSON text, each backslash is doubled.
  const std::string hkcu = "\"HKCU\\\\Software\\\\" + unique + "\\\\";
  auto a = start(
      manifest(hkcu + "Missing\", " + hkcu + "Wrong\", " + hkcu + "Second\", " + hkcu + "Third\""));
  ASSERT_TRUE(a);
  EXPECT_EQ(a->st.Game, second);
  EXPECT_EQ(a->found, "Found on this computer");

  // Without a registry value that holds the game, Steam's library does.
  a = start(manifest(hkcu + "Wrong\""));
  ASSERT_TRUE(a);
  EXPECT_EQ(a->st.Game, tmp.path("Steam\\steamapps\\common\\Fixture\\Game"));
  EXPECT_EQ(a->found, "Found in your Steam library");
}

TEST_F(WindowsStartup, TheStateFileUnderTheRoamingApplicationDataKeepsTheChosenFolder) {
  const std::string game = makeGame("chosen");
  const std::string text = manifest("");
  auto a = start(text);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->stPath, statePath());
  a->st.Game = game;
  a->st.Root = tmp.path("root");
  a->save();

  a = start(text);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->st.Game, game);
  EXPECT_EQ(a->st.Root, tmp.path("root"));
  EXPECT_EQ(a->found, "The folder you chose before");
}

TEST_F(WindowsStartup, ARootThatDependsOnTheCurrentFolderGivesWayToTheDefault) {
  const std::string text = manifest("");
  auto a = start(text);
  ASSERT_TRUE(a);
  const std::string byDefault = a->st.Root;
  // A drive's own current folder, the current drive's root, and plain relative paths.
  for (const std::string root : {"C:recomp", "\\recomp", "recomp", ""}) {
    SCOPED_TRACE(root);
    a->st.Root = root;
    a->save();
    a = start(text);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->st.Root, byDefault);
  }
  a->st.Root = "D:\\builds";
  a->save();
  a = start(text);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->st.Root, "D:\\builds");
}

}  // namespace
}  // namespace recomp::app
