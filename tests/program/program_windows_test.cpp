// The Windows installer run as a user would: with letters outside the ANSI code page in its
// command line (in the folder it is told to write to, and in its own path); started with the
// build flag, finding its game through the real registry or the state file under the roaming
// application data; and the executable's own version block and manifest.
#include <gtest/gtest.h>
// clang-format off
#include <winsock2.h>  // before windows.h, as the loopback server's header needs it
#include <windows.h>
#include <shlobj.h>
// clang-format on

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "port/build_place.h"
#include "port/cache_folder.h"
#include "port/diag_log.h"
#include "port/json_text.h"
#include "support/http_server.h"
#include "support/temp_dir.h"
#include "support/zip_builder.h"
#include "sys/os/handle_windows.h"
#include "sys/os/known_folder_windows.h"
#include "sys/os/utf16.h"
#include "sys/process.h"

namespace recomp::app {
namespace {

namespace fs = std::filesystem;

// "日本 é": letters outside code page 1252 and one inside it.
const std::string foreignName = "\xE6\x97\xA5\xE6\x9C\xAC \xC3\xA9";

fs::path native(const std::string& utf8) {
  return fs::path{sys::widen(utf8)};
}

// Runs `exe` with `args` and returns its exit status (-1 when it did not start).
std::int64_t run(const std::string& exe, const std::vector<std::string>& args) {
  auto done = sys::runProcess(exe, args);
  EXPECT_TRUE(done) << (done ? "" : done.error().message());
  return done ? done->code : -1;
}

bool isPng(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::string head(8, '\0');
  in.read(head.data(), 8);
  return in && head == "\x89PNG\r\n\x1A\n";
}

// Invalid bytes would come back as U+FFFD.
bool validUtf8(const std::string& text) {
  return sys::narrow(sys::widen(text)) == text;
}

TEST(Program, ScreenshotsGoToAFolderNamedInAnyLetters) {
  test::TempDir tmp;
  const std::string shots = tmp.path() + "\\" + foreignName + "\\shots";
  ASSERT_EQ(run(INSTALLER_EXE, {"-shots", shots}), 0);
  for (int n = 0; n < 6; ++n) {
    const fs::path image = native(shots) / ("screen-" + std::to_string(n) + ".png");
    EXPECT_TRUE(isPng(image)) << n;
  }
}

TEST(Program, TheStartEntryNamesTheProgramInAnyLetters) {
  test::TempDir tmp;
  const std::string exe = tmp.path() + "\\" + foreignName + "\\recomp-installer.exe";
  fs::create_directories(native(exe).parent_path());
  fs::copy_file(fs::path{INSTALLER_EXE}, native(exe));
  // Other tests may add to the user's log meanwhile: only the entry that names this copy counts.
  const std::string log = port::logPath();
  const std::size_t before = test::readAll(log).size();
  // Wine 8 now and then refuses to start an executable written a moment before ("Internal
  // error"); a second start works. A start that fails twice still fails the test.
  const std::vector<std::string> args{"-shots", tmp.path("shots")};
  auto done = sys::runProcess(exe, args);
  if (!done) done = sys::runProcess(exe, args);
  ASSERT_TRUE(done) << done.error().message();
  ASSERT_EQ(done->code, 0);
  const std::string added = test::readAll(log).substr(before);
  EXPECT_TRUE(validUtf8(added)) << added;
  const std::string entry = " start " + exe + " " + VERSION + " (" + COMMIT + ")\n";
  EXPECT_NE(added.find(entry), std::string::npos) << added;
}

// `text` as a quoted JSON string, as the state file holds it.
std::string quoted(const std::string& text) {
  std::string out;
  port::appendJsonString(out, text);
  return out;
}

// The version block: the file and product versions as numbers, and one of its texts.
struct VersionBlock {
  std::string fileVersion, productVersion, description, company, copyright, productVersionText;
};

std::optional<VersionBlock> versionBlock(const std::wstring& exe) {
  const DWORD size = GetFileVersionInfoSizeW(exe.c_str(), nullptr);
  if (size == 0) return std::nullopt;
  std::vector<char> block(size);
  if (!GetFileVersionInfoW(exe.c_str(), 0, size, block.data())) return std::nullopt;
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  if (!VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length)) {
    return std::nullopt;
  }
  const auto dotted = [](DWORD high, DWORD low) {
    return std::to_string(HIWORD(high)) + "." + std::to_string(LOWORD(high)) + "." +
           std::to_string(HIWORD(low)) + "." + std::to_string(LOWORD(low));
  };
  const auto text = [&](const wchar_t* name) {
    wchar_t* value = nullptr;
    UINT chars = 0;
    const std::wstring key = std::wstring{L"\\StringFileInfo\\040904b0\\"} + name;
    if (!VerQueryValueW(block.data(), key.c_str(), reinterpret_cast<void**>(&value), &chars)) {
      return std::string{"(none)"};
    }
    return sys::narrow(value);
  };
  return VersionBlock{dotted(fixed->dwFileVersionMS, fixed->dwFileVersionLS),
                      dotted(fixed->dwProductVersionMS, fixed->dwProductVersionLS),
                      text(L"FileDescription"),
                      text(L"CompanyName"),
                      text(L"LegalCopyright"),
                      text(L"ProductVersion")};
}

// The application manifest embedded in `exe` (resource 1 of type RT_MANIFEST).
std::string embeddedManifest(const std::wstring& exe) {
  struct FreeModule {
    void operator()(HMODULE m) const { FreeLibrary(m); }
  };
  const std::unique_ptr<std::remove_pointer_t<HMODULE>, FreeModule> module{LoadLibraryExW(
      exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE)};
  if (!module) return "";
  HRSRC found =
      FindResourceW(module.get(), MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));  // RT_MANIFEST
  HGLOBAL loaded = found ? LoadResource(module.get(), found) : nullptr;
  const void* bytes = loaded ? LockResource(loaded) : nullptr;
  if (!bytes) return "";
  return {static_cast<const char*>(bytes), SizeofResource(module.get(), found)};
}

TEST(Executable, CarriesItsVersionBlockAndAPerMonitorAwareManifest) {
  const std::wstring exe = sys::widen(INSTALLER_EXE);
  const auto version = versionBlock(exe);
  ASSERT_TRUE(version);
  EXPECT_EQ(version->fileVersion, FILE_VERSION);
  EXPECT_EQ(version->productVersion, FILE_VERSION);
  EXPECT_EQ(version->productVersionText, VERSION);
  EXPECT_TRUE(version->description.ends_with(" installer")) << version->description;
  EXPECT_EQ(version->company, COMPANY);
  EXPECT_EQ(version->copyright, COPYRIGHT);
  // The numbers are the release name's.
  const auto release = versionBlock(sys::widen(LOOPBACK_INSTALLER_EXE));
  ASSERT_TRUE(release);
  EXPECT_EQ(release->fileVersion, "0.0.1.0");
  EXPECT_EQ(release->productVersionText, "v0.0.1-test");

  const std::string manifest = embeddedManifest(exe);
  EXPECT_NE(manifest.find(">permonitorv2,system</dpiAwareness>"), std::string::npos) << manifest;
  EXPECT_NE(manifest.find(">true</dpiAware>"), std::string::npos) << manifest;
  EXPECT_NE(manifest.find(">true</longPathAware>"), std::string::npos) << manifest;
  EXPECT_NE(manifest.find("level=\"asInvoker\" uiAccess=\"false\""), std::string::npos) << manifest;
}

// The icon group that the shell shows for the executable (the first, 1): its images' sizes
// (a width of 0 stands for 256), read from the group's directory of entries.
std::vector<int> iconSizes(const std::wstring& exe) {
  struct FreeModule {
    void operator()(HMODULE m) const { FreeLibrary(m); }
  };
  const std::unique_ptr<std::remove_pointer_t<HMODULE>, FreeModule> module{LoadLibraryExW(
      exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE)};
  if (!module) return {};
  HRSRC found =
      FindResourceW(module.get(), MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(14));  // RT_GROUP_ICON
  HGLOBAL loaded = found ? LoadResource(module.get(), found) : nullptr;
  const auto* bytes = static_cast<const unsigned char*>(loaded ? LockResource(loaded) : nullptr);
  const DWORD size = found ? SizeofResource(module.get(), found) : 0;
  if (!bytes || size < 6) return {};
  // 6 bytes of header (reserved, type 1, count), then 14 bytes per image, its width first.
  const int count = bytes[4] | (bytes[5] << 8);
  std::vector<int> sizes;
  for (int i = 0; i < count && 6 + 14 * (i + 1) <= static_cast<int>(size); ++i) {
    const int width = bytes[6 + 14 * i];
    sizes.push_back(width == 0 ? 256 : width);
  }
  return sizes;
}

TEST(Executable, CarriesItsIconInFiveSizes) {
  std::vector<int> sizes = iconSizes(sys::widen(INSTALLER_EXE));
  std::ranges::sort(sizes);
  EXPECT_EQ(sizes, (std::vector<int>{16, 24, 32, 48, 256}));
}

// The fixture port's installer, which looks for its game in HKCU\Software\recomp-fixture (the
// values Missing, Wrong and Game, in that order) and downloads from a loopback server.
class BuildFlag : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(appData) << "no roaming application-data folder";
    // The state file is the user's: whatever was there comes back afterwards.
    savedState = test::readAll(statePath);
    forgetKeptArchive();
    const std::string archive =
        test::zipBytes(tmp.path("port.zip"),
                       {{"port-main/setup.cmd",
                         "@echo off\r\necho [1/1] Making the scripts\r\n>game.txt echo %~1\r\n"
                         ">play-fixture.cmd echo @exit /b 0\r\n",
                         0100644}},
                       COMMIT);
    server.routes().Get("/owner/port/archive/" COMMIT ".zip",
                        [this, archive](const httplib::Request&, httplib::Response& res) {
                          std::unique_lock lock{downloadMu};
                          ++downloads;
                          downloadChanged.notify_all();
                          if (holdingDownload) {
                            downloadChanged.wait(lock, [this] { return !holdingDownload; });
                            res.status = 503;
                            return;
                          }
                          res.set_content(archive, "application/zip");
                        });
    server.recordRequests();
    ASSERT_TRUE(server.start(LOOPBACK_PORT)) << "port " << LOOPBACK_PORT << " is taken";
  }

  void TearDown() override {
    letDownloadGo();
    forgetKeptArchive();
    RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\recomp-fixture");
    std::error_code ec;
    if (savedState.empty()) {
      std::filesystem::remove(native(statePath), ec);
    } else {
      std::ofstream(native(statePath), std::ios::binary) << savedState;
    }
  }

  // A build keeps the fixture's archive in the user's cache; each test starts without it.
  static void forgetKeptArchive() {
    std::error_code ec;
    for (const auto& entry :
         std::filesystem::directory_iterator(native(port::archiveKeepDir()), ec)) {
      if (entry.path().filename().string().starts_with("owner%2Fport-"))
        std::filesystem::remove(entry.path(), ec);
    }
  }

  static void setRegistry(const wchar_t* name, const std::string& value) {
    const std::wstring wide = sys::widen(value);
    ASSERT_EQ(
        RegSetKeyValueW(HKEY_CURRENT_USER, L"Software\\recomp-fixture", name, REG_SZ, wide.c_str(),
                        static_cast<DWORD>((wide.size() + 1) * sizeof(wchar_t))),
        ERROR_SUCCESS);
  }

  void writeState(const std::string& text) const {
    std::filesystem::create_directories(native(*appData + "\\forgeway"));
    std::ofstream(native(statePath), std::ios::binary) << text;
  }

  // A folder that holds the fixture game.
  std::string makeGame(const std::string& where) const {
    tmp.write(where + "\\game.exe");
    tmp.write(where + "\\DATA.PAK");
    return tmp.path(where);
  }

  void letDownloadGo() {
    std::lock_guard lock{downloadMu};
    holdingDownload = false;
    downloadChanged.notify_all();
  }

  // Starts the installer with -build, waits (bounded) until the state file records the built
  // commit, then closes its window as the user would; its exit status. The look every 100 ms
  // waits on the installer itself, so its end is seen at once and the looks leave the processor
  // to the build (a build under load has been seen to take a minute).
  std::optional<std::int64_t> buildAndClose() {
    const std::vector<std::string> args{"-build"};
    auto installer = sys::Process::start(LOOPBACK_INSTALLER_EXE, args);
    EXPECT_TRUE(installer) << installer.error().message();
    if (!installer) return std::nullopt;
    const sys::Handle process{
        OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, static_cast<DWORD>(installer->pid()))};
    const std::string built = std::string{"\"built\": \""} + COMMIT + "\"";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(150);
    HWND window = nullptr;
    while (std::chrono::steady_clock::now() < deadline) {
      window = FindWindowW(nullptr, L"Fixture Port \u2014 recomp installer v0.0.1-test");
      if (window && test::readAll(statePath).find(built) != std::string::npos) break;
      if (WaitForSingleObject(process.get(), 100) != WAIT_TIMEOUT) break;
    }
    EXPECT_TRUE(window) << "no installer window";
    if (window) PostMessageW(window, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(process.get(), 60'000) != WAIT_OBJECT_0) {
      ADD_FAILURE() << "the installer did not end";
      TerminateProcess(process.get(), 99);
    }
    auto done = installer->wait();
    if (!done) return std::nullopt;
    return done->code;
  }

  // The build's log (the only one in the build root).
  std::string buildLog() const {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(tmp.path("root\\logs"), ec))
      return test::readAll(entry.path().string());
    return "";
  }

  test::TempDir tmp;
  const std::optional<std::string> appData = sys::knownFolder(FOLDERID_RoamingAppData);
  const std::string statePath = appData.value_or("") + "\\forgeway\\port.json";
  std::string savedState;
  // While set, a download is held (and then refused): its installer is in the middle of its
  // build meanwhile.
  std::mutex downloadMu;
  std::condition_variable downloadChanged;
  int downloads = 0;
  bool holdingDownload = false;
  test::LoopbackServer server;  // last: it ends, waiting for its handlers, before the above
};

TEST_F(BuildFlag, TheRegistryNamesTheGameAndTheBuildRunsToTheReadyScreen) {
  // Asked in order: Missing has no value, Wrong names a folder without the game, and Game one
  // with it, its trailing backslashes removed.
  setRegistry(L"Wrong", tmp.mkdir("not the game"));
  const std::string game = tmp.path() + "\\Spiele\\" + foreignName;
  std::filesystem::create_directories(native(game));
  for (const char* file : {"\\game.exe", "\\DATA.PAK"})
    std::ofstream(native(game + file)) << "";
  setRegistry(L"Game", game + "\\\\");
  writeState("{\"root\": " + quoted(tmp.path("root")) + "}");

  EXPECT_EQ(buildAndClose(), 0);
  // The release check may ask the same server too, or not, before the window closes.
  std::vector<std::string> downloads;
  for (const auto& request : server.requests())
    if (request.starts_with("/owner/")) downloads.push_back(request);
  EXPECT_EQ(downloads, std::vector<std::string>{"/owner/port/archive/" COMMIT ".zip"});
  const std::string state = test::readAll(statePath);
  EXPECT_NE(state.find("\"game\": " + quoted(game)), std::string::npos) << state;
  EXPECT_NE(state.find("\"built\": \"" COMMIT "\""), std::string::npos) << state;
  EXPECT_NE(buildLog().find("\ngame: " + game + "\n"), std::string::npos) << buildLog();
}

TEST_F(BuildFlag, ASavedGameFolderComesBeforeTheRegistry) {
  const std::string saved = makeGame("saved");
  setRegistry(L"Game", makeGame("registered"));
  writeState("{\"root\": " + quoted(tmp.path("root")) + ", \"game\": " + quoted(saved) + "}");

  EXPECT_EQ(buildAndClose(), 0);
  EXPECT_NE(buildLog().find("\ngame: " + saved + "\n"), std::string::npos) << buildLog();
  EXPECT_EQ(test::readAll(tmp.path("root\\port\\game.txt")), saved + "\r\n");  // the setup's
  EXPECT_NE(test::readAll(statePath).find("\"game\": " + quoted(saved)), std::string::npos);
  // Started without a console, as from the desktop: under Wine the setup's output reaches the
  // installer only through a console that it makes itself.
  EXPECT_NE(buildLog().find("\n[1/1] Making the scripts\n"), std::string::npos) << buildLog();
}

// Two installers of one port building in one root: the second says that a build runs in
// another window and asks for nothing; once the first is killed, a third builds.
TEST_F(BuildFlag, ASecondInstallerDoesNotBuildWhileTheFirstDoesAndAKilledOneBlocksNothing) {
  const std::string game = makeGame("game");
  writeState("{\"root\": " + quoted(tmp.path("root")) + ", \"game\": " + quoted(game) + "}");
  holdingDownload = true;
  const std::vector<std::string> args{"-build"};
  auto first = sys::Process::start(LOOPBACK_INSTALLER_EXE, args);
  ASSERT_TRUE(first) << first.error().message();
  const sys::Handle firstProcess{
      OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, static_cast<DWORD>(first->pid()))};
  {
    std::unique_lock lock{downloadMu};
    ASSERT_TRUE(downloadChanged.wait_for(lock, std::chrono::seconds(150),
                                         [this] { return downloads > 0; }));
  }

  const std::string log = port::logPath();
  const std::size_t before = test::readAll(log).size();
  auto second = sys::Process::start(LOOPBACK_INSTALLER_EXE, args);
  ASSERT_TRUE(second) << second.error().message();
  const sys::Handle secondProcess{
      OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, static_cast<DWORD>(second->pid()))};
  const std::string refused =
      " build not started: " + std::string{port::buildRunningElsewhere} + "\n";
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(150);
  while (test::readAll(log).substr(before).find(refused) == std::string::npos &&
         std::chrono::steady_clock::now() < deadline) {
    if (WaitForSingleObject(secondProcess.get(), 100) != WAIT_TIMEOUT) break;
  }
  EXPECT_NE(test::readAll(log).substr(before).find(refused), std::string::npos);
  TerminateProcess(secondProcess.get(), 0);
  (void)second->wait();
  {
    std::lock_guard lock{downloadMu};
    EXPECT_EQ(downloads, 1);  // the second one asked for nothing
  }

  TerminateProcess(firstProcess.get(), 9);  // in the middle of its download
  (void)first->wait();
  letDownloadGo();
  EXPECT_EQ(buildAndClose(), 0);
  EXPECT_NE(test::readAll(statePath).find("\"built\": \"" COMMIT "\""), std::string::npos);
}

}  // namespace
}  // namespace recomp::app
