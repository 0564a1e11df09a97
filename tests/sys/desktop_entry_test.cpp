/*
 * Pins down the exact text of a desktop entry and the names that go with it. desktopEntry composes
 * a whole entry from strings, escaping each value for the place it lands in, while slug, iconName
 * and iconThemeFile derive plain names and paths. Only returned strings are compared, so no case
 * touches the disk or depends on another.
 */
#include "sys/desktop_entry.h"

#include <gtest/gtest.h>

#include <string>

namespace recomp::sys {
namespace {

// A run of other characters becomes one dash, and none stays at either end: "  a  b  " gives
// "a-b". A name without a usable character gives "", which callers have to expect.
TEST(Slug, DashedLowerCase) {
  struct Case {
    std::string in, want;
  } const cases[] = {
      {"Night Run (recomp)", "night-run-recomp"},
      {"play", "play"},
      {"Play-2 Final", "play-2-final"},
      {"--edge--", "edge"},
      {"  a  b  ", "a-b"},
      {"(()) !!", ""},
      {"", ""},
      {"ÜBER Straße", "ber-stra-e"},  // lower-cased first, but ü and ß are not a to z
      {"ΑΒΓ x", "x"},
      {"a\nb\tc", "a-b-c"},
      {"ABC123xyz", "abc123xyz"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(slug(c.in), c.want) << c.in;
}

TEST(DesktopEntry, PlainValues) {
  EXPECT_EQ(desktopEntry("Night Run (recomp)", "/home/u/recomp/port/Night Run (recomp).sh",
                         "/home/u/recomp/port"),
            "[Desktop Entry]\n"
            "Type=Application\n"
            "Name=Night Run (recomp)\n"
            "Exec=\"/home/u/recomp/port/Night Run (recomp).sh\"\n"
            "Path=/home/u/recomp/port\n"
            "Terminal=false\n");
}

TEST(DesktopEntry, EscapesWhatWouldChangeTheEntry) {
  // Inside Exec's quotes ", `, $ and \ get a backslash, which the string escape then doubles;
  // % is doubled; a line break never appears raw.
  const std::string entry =
      desktopEntry("a\nExec=evil\\", "/p/$HOME `x` \"q\" 100%\\a\nb.sh", " lead\ttab");
  // The backslash in the script's path becomes two inside the quotes and four by the string
  // escape, hence eight in this literal. Name has no quotes, so its backslash is doubled just
  // once.
  EXPECT_EQ(entry,
            "[Desktop Entry]\n"
            "Type=Application\n"
            "Name=a\\nExec=evil\\\\\n"
            "Exec=\"/p/\\\\$HOME \\\\`x\\\\` \\\\\"q\\\\\" 100%%\\\\\\\\a\\nb.sh\"\n"
            "Path=\\slead\\ttab\n"
            "Terminal=false\n");
}

TEST(DesktopEntry, AnIconGetsItsLineEscapedLikeTheOtherValues) {
  const std::string entry = desktopEntry("n", "/p/n.sh", "/p", "forgeway-port");
  EXPECT_TRUE(entry.ends_with("Terminal=false\nIcon=forgeway-port\n")) << entry;
  // A raw line break here would start a second Exec line.
  EXPECT_TRUE(desktopEntry("n", "/p/n.sh", "/p", " /p/x\nExec=y.png")
                  .ends_with("\nIcon=\\s/p/x\\nExec=y.png\n"));
}

TEST(IconTheme, TheInstallersIconIsNamedAfterThePortInTheUsersHicolorTheme) {
  // An owner before the slash is dropped, so both forms give one name.
  EXPECT_EQ(iconName("owner/night-run"), "forgeway-night-run");
  EXPECT_EQ(iconName("night-run"), "forgeway-night-run");
  EXPECT_EQ(iconThemeFile("/home/u/.local/share", "48x48", "forgeway-x", ".png"),
            "/home/u/.local/share/icons/hicolor/48x48/apps/forgeway-x.png");
  EXPECT_EQ(iconThemeFile("/d", "scalable", "forgeway-x", ".svg"),
            "/d/icons/hicolor/scalable/apps/forgeway-x.svg");
}

}  // namespace
}  // namespace recomp::sys
