// The shared log rule as a table: which lines it keeps, and where it writes the home folder as
// "~" and the user's name as a stand-in, on both systems' path rules.
#include "port/shared_log.h"

#include <gtest/gtest.h>

#include <string>

namespace recomp::port {
namespace {

// Gives the lines from and to inclusive; finalFeed decides only whether the last one is closed.
std::string numbered(int from, int to, bool finalFeed) {
  std::string s;
  for (int i = from; i <= to; ++i)
    s += "line " + std::to_string(i) + (i < to || finalFeed ? "\n" : "");
  return s;
}

TEST(SharedLog, KeepsTheLastLines) {
  struct Case {
    const char* what;
    std::string log;
    std::size_t lines;
    std::string want;
  };
  // A line ends with its feed, and text after the last feed is a line too. So "a\n\n\nb\n" has
  // four lines, and the last two are an empty one and b.
  const Case cases[] = {
      {"empty", "", 200, ""},
      {"fewer", numbered(1, 3, true), 200, numbered(1, 3, true)},
      {"exactly as many", numbered(1, 200, true), 200, numbered(1, 200, true)},
      {"one more", numbered(1, 201, true), 200, numbered(2, 201, true)},
      {"an open last line counts", numbered(1, 201, false), 200, numbered(2, 201, false)},
      {"empty lines count", "a\n\n\nb\n", 2, "\nb\n"},
      {"only line feeds", "\n\n\n", 2, "\n\n"},
      {"none wanted", "a\nb\n", 0, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(sharedLog(c.log, {}, PathStyle::posix, c.lines), c.want) << c.what;
  }
  // Without a count 200 lines are kept: of 500, those from 301 on.
  EXPECT_EQ(sharedLog(numbered(1, 500, true), {}, PathStyle::posix), numbered(301, 500, true));
}

TEST(SharedLog, WritesTheHomeFolderAsATildeAndTakesTheUserNameOutOfPaths) {
  // The home folder and the names are separate, as a name may also turn up in paths outside the
  // home. The Windows owner has two names, and one of them is the start of the other.
  const LogOwner al{"/home/al", {"al"}};
  const LogOwner alWin{"C:\\Users\\Al", {"Al", "al.smith"}};
  struct Case {
    const char* what;
    LogOwner owner;
    PathStyle style;
    std::string log, want;
  };
  // The home folder is replaced where it stands as a whole path, then the names where they fill a
  // whole element. In /mnt/home/al/x the home is not at the start of the path, so just the name
  // goes. The name al does not match in al-build, in pal or as a bare word without a separator
  // before it. A root as home is skipped, or /usr/bin would lose its first slash to a tilde. An
  // empty name is skipped too, as it would match between the slashes of /a//b. Windows rules
  // ignore case beyond ASCII as well.
  const Case cases[] = {
      {"a path inside", al, PathStyle::posix, "cd /home/al/recomp/port\n", "cd ~/recomp/port\n"},
      {"the folder itself", al, PathStyle::posix, "HOME=/home/al\n", "HOME=~\n"},
      {"in quotes and twice", al, PathStyle::posix, "'/home/al/a' \"/home/al\"", "'~/a' \"~\""},
      {"another user's folder", al, PathStyle::posix, "/home/alice/x /home/al.old",
       "/home/alice/x /home/al.old"},
      {"inside a longer path", al, PathStyle::posix, "/mnt/home/al/x", "/mnt/home/<user>/x"},
      {"a trailing slash in the home", {"/home/al/", {}}, PathStyle::posix, "/home/al/x", "~/x"},
      {"the name as an element", al, PathStyle::posix, "/var/tmp/al/x /srv/al",
       "/var/tmp/<user>/x /srv/<user>"},
      {"the name inside an element stays", al, PathStyle::posix, "/tmp/al-build /tmp/pal al",
       "/tmp/al-build /tmp/pal al"},
      {"posix names keep their case", al, PathStyle::posix, "/HOME/AL /x/AL", "/HOME/AL /x/AL"},
      {"a root as home is left alone", {"/", {}}, PathStyle::posix, "/usr/bin", "/usr/bin"},
      {"no owner", {}, PathStyle::posix, "/home/al/x", "/home/al/x"},
      {"an empty name", {"", {""}}, PathStyle::posix, "/a//b", "/a//b"},
      {"windows: case and either slash", alWin, PathStyle::windows,
       "c:\\users\\al\\AppData C:/Users/AL/x", "~\\AppData ~/x"},
      {"windows: names as elements", alWin, PathStyle::windows,
       "D:\\data\\AL\\x \\\\server\\al.smith\\y", "D:\\data\\<user>\\x \\\\server\\<user>\\y"},
      {"windows: a drive as home", {"C:\\", {}}, PathStyle::windows, "C:\\x", "C:\\x"},
      {"windows: backslash is no separator on posix", al, PathStyle::posix, "C:\\al\\x",
       "C:\\al\\x"},
      {"non-ASCII names",
       {"/home/jos\u00e9", {"jos\u00e9"}},
       PathStyle::windows,
       "/HOME/JOS\u00c9/x /y/Jos\u00e9",
       "~/x /y/<user>"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(sharedLog(c.log, c.owner, c.style), c.want) << c.what;
  }
}

TEST(SharedLog, GivesClipboardText) {
  // The length is given because the text holds a nul, which would end a plain literal. The nul is
  // dropped, as clipboard text commonly ends at one, and the invalid byte becomes U+FFFD.
  EXPECT_EQ(sharedLog(std::string{"a\0b\xff\n", 5}, {}, PathStyle::posix), "ab\uFFFD\n");
  // A name next to invalid bytes: the bytes count as name characters, as any non-ASCII does.
  EXPECT_EQ(sharedLog("/x/al\xff /x/al", {"", {"al"}}, PathStyle::posix), "/x/al\uFFFD /x/<user>");
}

}  // namespace
}  // namespace recomp::port
