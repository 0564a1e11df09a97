/*
 * Runs the path functions over tables of input and expected text, passing a PathStyle where the
 * function takes one, so that POSIX and Windows rules are both checked whatever system runs the
 * tests. Joined paths are expected in cleaned form, so the joining tests rely on the same rules as
 * the cleaning tests before them. The absolute-path and key tests include text on which the two
 * styles must disagree. Paths are handled as text alone, and no test creates a file or folder.
 */
#include "core/paths.h"

#include <gtest/gtest.h>

#include <string>

namespace recomp {
namespace {

// Shared by the cleaning tests and LastSlashElement, where want is the expected last element.
struct CleanCase {
  const char* in;
  const char* want;
};

// A ".." removes the name before it, stays when a relative path has none left, and vanishes at the
// root. In "abc/def/../../../ghi/jkl/../../../mno" the first three leave "..", the next three
// remove jkl and ghi and add a second "..", giving "../../mno".
TEST(CleanPath, Posix) {
  const CleanCase cases[] = {
      {"", "."},
      {".", "."},
      {"..", ".."},
      {"abc", "abc"},
      {"abc/def", "abc/def"},
      {"/", "/"},
      {"//", "/"},
      {"///abc//def///", "/abc/def"},
      {"abc/", "abc"},
      {"./", "."},
      {"../", ".."},
      {"abc/./def/.", "abc/def"},
      {"/./abc", "/abc"},
      {"abc/def/../ghi", "abc/ghi"},
      {"abc/def/../ghi/../jkl", "abc/jkl"},
      {"abc/def/../..", "."},
      {"abc/def/../../..", ".."},
      {"abc/../../././../def", "../../def"},
      {"abc/def/../../../ghi/jkl/../../../mno", "../../mno"},
      {"/abc/def/../../..", "/"},
      {"/..", "/"},
      {"/../abc", "/abc"},
      {"../../abc", "../../abc"},
      {"abc//./../def", "def"},
      {"...", "..."},
      {".abc/..def/abc.", ".abc/..def/abc."},
      {"a\\b\\..", "a\\b\\.."},  // a backslash is an ordinary character here
      {"C:/x", "C:/x"},
  };
  for (const CleanCase& c : cases) {
    EXPECT_EQ(cleanPath(c.in, PathStyle::posix), c.want) << "in: " << c.in;
  }
}

// The volume takes no part in the cleaning: in "c:abc\..\..\.\.\..\def" the first ".." removes abc
// and the other two stay, giving "c:..\..\def". A drive without a root stays relative to that
// drive, hence "c:." for "c:". Removing "a/.." from "a/../c:" would leave a drive name, so the
// result starts with ".\".
TEST(CleanPath, Windows) {
  const CleanCase cases[] = {
      {"", "."},
      {"abc/def", "abc\\def"},
      {"abc\\def\\", "abc\\def"},
      {"a/b\\../c", "a\\c"},
      {"\\", "\\"},
      {"/", "\\"},
      {"\\..\\x", "\\x"},
      {"..\\..", "..\\.."},
      // drives
      {"c:", "c:."},
      {"c:\\", "c:\\"},
      {"c:/", "c:\\"},
      {"C:\\Windows\\..\\..\\x", "C:\\x"},
      {"c:\\abc\\def\\..\\..", "c:\\"},
      {"c:abc\\..\\..\\.\\.\\..\\def", "c:..\\..\\def"},
      {"c:..\\abc", "c:..\\abc"},
      {"c:/a//b/./c", "c:\\a\\b\\c"},
      // UNC and device volumes stay in front; ".." never climbs into them
      {"\\\\host\\share", "\\\\host\\share"},
      {"//host/share", "\\\\host\\share"},
      {"\\\\host\\share\\", "\\\\host\\share\\"},
      {"\\\\host\\share\\foo\\..\\bar", "\\\\host\\share\\bar"},
      {"//host/share/foo/../../../baz", "\\\\host\\share\\baz"},
      {"\\\\i\\..\\c$", "\\\\i\\..\\c$"},
      {"//abc", "\\\\abc"},
      {"///abc", "\\\\\\abc"},
      {"//abc//", "\\\\abc\\\\"},
      {"\\\\?\\C:\\", "\\\\?\\C:\\"},
      {"\\\\?\\C:\\a\\..\\..", "\\\\?\\C:\\"},
      {"\\\\.\\C:\\\\\\\\a", "\\\\.\\C:\\a"},
      {"\\\\.\\UNC\\host\\share\\a\\..\\..", "\\\\.\\UNC\\host\\share\\"},
      // cleaning never makes a volume out of a relative path
      {"a/../c:", ".\\c:"},
      {"a\\..\\c:\\x", ".\\c:\\x"},
      {"a/../../c:", "..\\c:"},
      {".\\c:", ".\\c:"},
      {".\\c:foo", ".\\c:foo"},
      {"foo:bar", "foo:bar"},
      {"/a/../?\?/a", "\\.\\??\\a"},
  };
  for (const CleanCase& c : cases) {
    EXPECT_EQ(cleanPath(c.in, PathStyle::windows), c.want) << "in: " << c.in;
  }
}

// Cleaning twice must equal cleaning once. The hard case is "a/../c:" in Windows style: the first
// pass gives ".\c:", and a second pass that dropped the "." would turn a relative name into a
// drive.
TEST(CleanPath, CleanResultIsStable) {
  const char* inputs[] = {"",           "a/../../b", "/x/./y/", "c:a/../..",
                          "//h/s/../t", "\\\\?\\x",  "a/../c:", "..//./.."};
  for (PathStyle style : {PathStyle::posix, PathStyle::windows}) {
    for (const char* in : inputs) {
      const std::string once = cleanPath(in, style);
      EXPECT_EQ(cleanPath(once, style), once) << "in: " << in;
    }
  }
}

// Empty elements are skipped and add no separator, and a list with nothing else gives empty text,
// not the "." that cleaning empty text gives. The rest is cleaned as a whole, so a ".." in one
// element can remove a name from an earlier one.
TEST(JoinPath, Posix) {
  const auto join = [](std::initializer_list<std::string_view> e) {
    return joinPath(e, PathStyle::posix);
  };
  EXPECT_EQ(join({}), "");
  EXPECT_EQ(join({"", ""}), "");
  EXPECT_EQ(join({"a", "b", "c"}), "a/b/c");
  EXPECT_EQ(join({"a", ""}), "a");
  EXPECT_EQ(join({"", "b"}), "b");
  EXPECT_EQ(join({"a", "", "b"}), "a/b");
  EXPECT_EQ(join({"/", "a"}), "/a");
  EXPECT_EQ(join({"a/", "/b/"}), "a/b");
  EXPECT_EQ(join({"a", "../b"}), "b");
  EXPECT_EQ(join({"/root", "steamapps", "common", "Ashen Tide/Game"}),
            "/root/steamapps/common/Ashen Tide/Game");
}

// A bare drive gets no separator after it, because "C:\a" would name the drive's root while "C:a"
// is relative to its current folder. An empty element after the drive still leaves "C:.", the
// cleaned form of the drive alone.
TEST(JoinPath, Windows) {
  const auto join = [](std::initializer_list<std::string_view> e) {
    return joinPath(e, PathStyle::windows);
  };
  EXPECT_EQ(join({}), "");
  EXPECT_EQ(join({"directory", "file"}), "directory\\file");
  EXPECT_EQ(join({"C:\\Windows\\", "System32"}), "C:\\Windows\\System32");
  EXPECT_EQ(join({"C:\\Windows\\", ""}), "C:\\Windows");
  EXPECT_EQ(join({"C:\\", "Windows"}), "C:\\Windows");
  EXPECT_EQ(join({"C:", "a"}), "C:a");
  EXPECT_EQ(join({"C:", "", "b"}), "C:b");
  EXPECT_EQ(join({"C:", ""}), "C:.");
  EXPECT_EQ(join({"C:", "\\a"}), "C:\\a");
  EXPECT_EQ(join({"C.", "a"}), "C.\\a");
  EXPECT_EQ(join({"\\\\host\\share", "foo"}), "\\\\host\\share\\foo");
  EXPECT_EQ(join({"//host/share", "foo/bar"}), "\\\\host\\share\\foo\\bar");
  EXPECT_EQ(join({"\\", ""}), "\\");
  EXPECT_EQ(join({"\\", "a", "b"}), "\\a\\b");
  EXPECT_EQ(join({"\\", "\\\\a\\b", "c"}), "\\a\\b\\c");  // no UNC name out of two parts
  EXPECT_EQ(join({"\\\\", "a", "b"}), "\\\\a\\b");
  // Here "y:" is an ordinary name, not a drive: x is removed by the first "..", y: and c by the
  // next two, and z lands beside them under b.
  EXPECT_EQ(join({"a:\\b\\c", "x\\..\\y:\\..\\..\\z"}), "a:\\b\\z");
  EXPECT_EQ(join({"\\", "??\\a"}), "\\.\\??\\a");
  EXPECT_EQ(join({"D:\\Games", "steamapps", "common", "Ashen Tide/Game"}),
            "D:\\Games\\steamapps\\common\\Ashen Tide\\Game");
}

// Trailing slashes are ignored, so "owner/name//" gives "name". Slashes alone give "/", and empty
// text gives ".".
TEST(LastSlashElement, Cases) {
  const CleanCase cases[] = {
      {"", "."},
      {"/", "/"},
      {"///", "/"},
      {"name", "name"},
      {"owner/name", "name"},
      {"owner/name/", "name"},
      {"owner/name//", "name"},
      {"/name", "name"},
      {"owner\\name", "owner\\name"},  // slashes only, on every system
      {".", "."},
  };
  for (const CleanCase& c : cases)
    EXPECT_EQ(lastSlashElement(c.in), c.want) << "in: " << c.in;
}

TEST(IsAbsolutePath, Cases) {
  for (const char* p : {"/", "/usr/games", "//host/share"})
    EXPECT_TRUE(isAbsolutePath(p, PathStyle::posix)) << p;
  for (const char* p : {"", "games/x", R"(C:\Games)"})
    EXPECT_FALSE(isAbsolutePath(p, PathStyle::posix)) << p;
  for (const char* p :
       {R"(C:\Games)", "c:/Games", R"(\\server\share\x)", "//host/share", R"(\\?\C:\x)"})
    EXPECT_TRUE(isAbsolutePath(p, PathStyle::windows)) << p;
  // A drive's current folder, or the current drive's root, depends on the current folder.
  for (const char* p : {"", "games/x", "C:", "C:Games", R"(\games)", "/usr/games"})
    EXPECT_FALSE(isAbsolutePath(p, PathStyle::windows)) << p;
}

// Keys are compared with each other, so the test does not fix how a Windows key is spelled.
// Separators must fold as well as case, as in the second pair. Lower-casing with toLower would not
// do for the Kelvin sign, which it maps to k.
TEST(PathKey, WindowsNamesAlikeButForCaseShareAKey) {
  struct Case {
    const char* a;
    const char* b;
  } const alike[] = {
      {R"(C:\dest\Folder)", R"(c:\DEST\folder)"},
      {R"(C:\dest/a)", R"(C:\dest\A)"},
      {"\xC3\xA9t\xC3\xA9", "\xC3\x89T\xC3\x89"},  // été, ÉTÉ
      {"\xD1\x8F", "\xD0\xAF"},                    // я, Я
  };
  for (const Case& c : alike) {
    EXPECT_EQ(pathKey(c.a, PathStyle::windows), pathKey(c.b, PathStyle::windows)) << c.a;
    EXPECT_NE(pathKey(c.a, PathStyle::posix), pathKey(c.b, PathStyle::posix)) << c.a;
  }
  // The Kelvin sign is a name of its own on Windows, not another k.
  EXPECT_NE(pathKey("\xE2\x84\xAA", PathStyle::windows), pathKey("k", PathStyle::windows));
  EXPECT_EQ(pathKey("/Dir/a", PathStyle::posix), "/Dir/a");
}

}  // namespace
}  // namespace recomp
