#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "sys/os/utf16.h"

namespace recomp::sys {
namespace {

TEST(Utf16, WidenAndNarrowValidText) {
  const std::string texts[] = {
      "",
      "plain ASCII C:\\Games\\x.exe",
      "\xC3\xA9t\xC3\xA9 \xCE\xB1\xCE\xB2 \xD0\xB6",         // two-byte sequences
      "\xE2\x80\x94 \xE6\x97\xA5\xE6\x9C\xAC \xEF\xBF\xBD",  // three-byte sequences
      "\xF0\x9F\x8E\xAE \xF4\x8F\xBF\xBF",                   // outside the BMP: surrogate pairs
      std::string("nul\0inside", 10),
  };
  for (const std::string& text : texts) {
    // The system's own converter agrees on valid text.
    const int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(),
                                      static_cast<int>(text.size()), nullptr, 0);
    std::wstring expected(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()),
                        expected.data(), n);
    EXPECT_EQ(widen(text), expected) << text;
    EXPECT_EQ(narrow(expected), text) << text;
  }
  EXPECT_EQ(widen("\xF0\x9F\x8E\xAE"), (std::wstring{wchar_t(0xD83C), wchar_t(0xDFAE)}));
}

TEST(Utf16, InvalidUtf8BecomesReplacementCharacters) {
  struct Case {
    std::string in;
    std::wstring out;
  };
  const Case cases[] = {
      {"a\xFF"
       "b",
       L"a\xFFFD"
       L"b"},
      {"\x80", L"\xFFFD"},                                // a continuation byte alone
      {"\xE2\x82", L"\xFFFD\xFFFD"},                      // cut short at the end
      {"\xE2\x82x", L"\xFFFD\xFFFDx"},                    // cut short before another character
      {"\xC0\xAF", L"\xFFFD\xFFFD"},                      // overlong
      {"\xED\xA0\x80", L"\xFFFD\xFFFD\xFFFD"},            // an encoded surrogate
      {"\xF4\x90\x80\x80", L"\xFFFD\xFFFD\xFFFD\xFFFD"},  // above U+10FFFF
  };
  for (const Case& c : cases)
    EXPECT_EQ(widen(c.in), c.out) << c.in;
}

TEST(Utf16, UnpairedSurrogatesBecomeReplacementCharacters) {
  struct Case {
    std::wstring in;
    std::string out;
  };
  const std::string fffd = "\xEF\xBF\xBD";
  const Case cases[] = {
      {{wchar_t(0xD83C)}, fffd},                          // high at the end
      {{wchar_t(0xDFAE), L'x'}, fffd + "x"},              // low alone
      {{wchar_t(0xDFAE), wchar_t(0xD83C)}, fffd + fffd},  // the pair reversed
      {{wchar_t(0xD83C), L'x', wchar_t(0xDFAE)}, fffd + "x" + fffd},
      {{wchar_t(0xD83C), wchar_t(0xD83C), wchar_t(0xDFAE)}, fffd + "\xF0\x9F\x8E\xAE"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(narrow(c.in), c.out);
}

}  // namespace
}  // namespace recomp::sys
