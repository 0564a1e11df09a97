/*
 * Checks regValue, which takes one text path made of root, key and value name and returns the
 * value as UTF-8, or empty text when there is nothing to give. The fixture writes values through
 * the Windows API in a key of its own, so malformed data can be stored as well. Tests then read
 * them back by the path that the fixture builds. Empty text is the only sign of failure, so a
 * missing value and an empty one look alike.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "sys/os/utf16.h"
#include "sys/registry.h"

namespace recomp::sys {
namespace {

// A key of its own under HKCU\Software, made for one test and deleted with all it holds.
class RegistryTest : public ::testing::Test {
 protected:
  // Process id, tick count and test name together keep parallel or repeated runs from sharing a
  // key.
  void SetUp() override {
    name_ = "recomp-test-" + std::to_string(GetCurrentProcessId()) + "-" +
            std::to_string(GetTickCount64()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name();
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, widen("Software\\" + name_).c_str(), 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &key_, nullptr),
              ERROR_SUCCESS);
  }
  // Runs even after a fatal failure in SetUp, when key_ may still be null. The handle is closed
  // first, then the key is deleted with its values.
  void TearDown() override {
    if (key_) RegCloseKey(key_);
    RegDeleteTreeW(HKEY_CURRENT_USER, widen("Software\\" + name_).c_str());
  }

  // The value path of `value` in this test's key.
  std::string path(std::string_view value) const {
    // An empty value name leaves a path ending in a backslash, which addresses the default value
    // of the key.
    return "HKCU\\Software\\" + name_ + "\\" + std::string{value};
  }

  // Stores raw bytes under `value` with `type`.
  void set(std::string_view value, DWORD type, const void* data, std::size_t size) {
    ASSERT_EQ(RegSetValueExW(key_, widen(value).c_str(), 0, type, static_cast<const BYTE*>(data),
                             static_cast<DWORD>(size)),
              ERROR_SUCCESS);
  }
  // The registry stores exactly the bytes it is given, so the terminator has to be counted in: L""
  // takes one wide character with it and none without.
  void setText(std::string_view value, DWORD type, const std::wstring& text, bool withNul = true) {
    set(value, type, text.c_str(), (text.size() + (withNul ? 1 : 0)) * sizeof(wchar_t));
  }

  std::string name_;
  HKEY key_ = nullptr;
};

TEST_F(RegistryTest, ReadsStringValues) {
  setText("plain", REG_SZ, L"C:\\Games\\Ashen\\");
  // One variable that normally exists and one that should not: neither may be expanded or dropped.
  setText("expand", REG_EXPAND_SZ, L"%ProgramFiles%\\Steam;%NO_SUCH_VARIABLE%");
  setText("unicode", REG_SZ, widen("D:\\Spi\xC3\xA9le \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x8E\xAE"));
  setText("", REG_SZ, L"the default value");
  setText("empty", REG_SZ, L"");
  setText("back\\slash", REG_SZ, L"not reachable");

  EXPECT_EQ(regValue(path("plain")), "C:\\Games\\Ashen\\");
  EXPECT_EQ(regValue(path("expand")), "%ProgramFiles%\\Steam;%NO_SUCH_VARIABLE%")
      << "an expandable string comes back as stored";
  EXPECT_EQ(regValue(path("unicode")),
            "D:\\Spi\xC3\xA9le \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x8E\xAE");
  EXPECT_EQ(regValue(path("")), "the default value") << "a path ending in a backslash";
  EXPECT_EQ(regValue(path("empty")), "");
  // The value name is what follows the last backslash, so this asks for key "back", value
  // "slash".
  EXPECT_EQ(regValue(path("back\\slash")), "");
}

TEST_F(RegistryTest, StopsAtTheFirstNulAndNeedsNone) {
  // The 12 characters are "first", a NUL and "second". All are stored, but the result ends at the
  // NUL.
  setText("inner-nul", REG_SZ, std::wstring(L"first\0second", 12));
  setText("unterminated", REG_SZ, L"no terminator", false);
  setText("expand-unterminated", REG_EXPAND_SZ, L"%TEMP%", false);
  // Five bytes are two whole UTF-16 units, "a" and "b", and one byte left over.
  const char odd[] = {'a', 0, 'b', 0, 'c'};  // an odd size: the half character is dropped
  set("odd", REG_SZ, odd, sizeof odd);

  EXPECT_EQ(regValue(path("inner-nul")), "first");
  EXPECT_EQ(regValue(path("unterminated")), "no terminator");
  EXPECT_EQ(regValue(path("expand-unterminated")), "%TEMP%");
  EXPECT_EQ(regValue(path("odd")), "ab");
}

TEST_F(RegistryTest, OtherTypesAndMissingValuesGiveEmptyText) {
  // The type decides, not the content: the binary value below holds the 10 bytes of L"text" with
  // its terminator, which would read well as a string.
  const DWORD number = 42;
  set("dword", REG_DWORD, &number, sizeof number);
  set("binary", REG_BINARY, L"text", 10);
  // The length of 9 covers both words, their NULs and the literal's own terminator, which ends the
  // list.
  setText("multi", REG_MULTI_SZ, std::wstring(L"one\0two\0", 9));
  // Present so that the last check below fails for its missing key and not for the value name.
  setText("plain", REG_SZ, L"value");

  EXPECT_EQ(regValue(path("dword")), "");
  EXPECT_EQ(regValue(path("binary")), "");
  EXPECT_EQ(regValue(path("multi")), "");
  EXPECT_EQ(regValue(path("missing")), "");
  EXPECT_EQ(regValue(path("")), "") << "no default value set";
  EXPECT_EQ(regValue("HKCU\\Software\\" + name_ + "\\no-such-key\\plain"), "");
}

TEST_F(RegistryTest, RootNamesAreExact) {
  setText("plain", REG_SZ, L"value");
  // Starts with the backslash, so each root below is the complete text before it. Other case, the
  // long form HKEY_CURRENT_USER and a leading space are all refused.
  const std::string rest = "\\Software\\" + name_ + "\\plain";
  EXPECT_EQ(regValue("HKCU" + rest), "value");
  for (const char* root : {"hkcu", "Hkcu", "HKEY_CURRENT_USER", "HKCR", "HKU", "", " HKCU"})
    EXPECT_EQ(regValue(root + rest), "") << root;
  EXPECT_EQ(regValue("HKCU"), "") << "no backslash at all";
  EXPECT_EQ(regValue("plain"), "");
  EXPECT_EQ(regValue(""), "");
}

// Needs no fixture, because it only reads values and creates none.
TEST(Registry, ReadsTheMachineHive) {
  // Every Windows (and Wine) names its product here; the value itself differs between them.
  EXPECT_NE(regValue("HKLM\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\ProductName"), "");
  EXPECT_EQ(regValue("HKLM\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\NoSuchValue"), "");
}

}  // namespace
}  // namespace recomp::sys
