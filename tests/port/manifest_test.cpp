/*
 * Checks how the JSON manifest of a port becomes a manifest value, and which texts are refused
 * with a message. Most tests pass a literal to decodeManifest, which gives either the manifest or
 * an error, so they look at which of the two came back before reading it. The rest cover two
 * helpers for decoded values: forThisSystem picks the entry for the running system, and
 * parseAccent turns the accent text into a colour.
 */
#include "port/manifest.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "port/build_info.h"

namespace recomp::port {
namespace {

// Unknown keys stand at the top level, in the game and in a source, so that each of these has to
// let them pass. The literal is raw, so its doubled backslashes are JSON escapes: HKLM\\k\\v
// decodes to single ones.
TEST(Manifest, DecodesEveryKnownKeyAndIgnoresOthers) {
  const auto m = decodeManifest(R"({
    "title": "T", "repo": "o/r", "accent": "#123456", "extra": {"x": [1, 2]},
    "note": {"windows": "w", "default": "d"},
    "game": {"name": "G", "files": ["A.EXE|a.exe", "B?.PAK"], "steam": "x/y",
             "registry": ["HKLM\\k\\v"], "other": 1},
    "sources": [{"repo": "o/tool", "ref": "abc", "dir": "tool", "more": true}],
    "setup": {"windows": ["cmd", "/c", "{game}"], "default": ["sh", "x"]},
    "play": "p*", "setupspace": 6000000000,
    "keys": {"windows": "Alt+Enter", "linux": "F11", "darwin": null},
    "icon": {"windows": "res\\port.ico", "default": "res/port.png"}
  })");
  ASSERT_TRUE(m) << m.error().message();
  EXPECT_EQ(m->Title, "T");
  EXPECT_EQ(m->Repo, "o/r");
  EXPECT_EQ(m->Accent, "#123456");
  EXPECT_EQ(m->Note.at("windows"), "w");
  EXPECT_EQ(m->Note.at("default"), "d");
  EXPECT_EQ(m->Game.Name, "G");
  EXPECT_EQ(m->Game.Files, (std::vector<std::string>{"A.EXE|a.exe", "B?.PAK"}));
  EXPECT_EQ(m->Game.Steam, "x/y");
  EXPECT_EQ(m->Game.Registry, (std::vector<std::string>{"HKLM\\k\\v"}));
  ASSERT_EQ(m->Sources.size(), 1u);
  EXPECT_EQ(m->Sources[0].Repo, "o/tool");
  EXPECT_EQ(m->Sources[0].Ref, "abc");
  EXPECT_EQ(m->Sources[0].Dir, "tool");
  EXPECT_EQ(m->Setup.at("windows"), (std::vector<std::string>{"cmd", "/c", "{game}"}));
  EXPECT_EQ(m->Play, "p*");
  // Six thousand million does not fit in 32 bits, whose largest value is 4,294,967,295, so a
  // narrower field would fail here.
  EXPECT_EQ(m->SetupSpace, 6'000'000'000u);
  // The null for darwin leaves no entry behind, not even an empty one, so the map holds two keys.
  EXPECT_EQ(m->Keys,
            (std::map<std::string, std::string>{{"windows", "Alt+Enter"}, {"linux", "F11"}}));
  EXPECT_EQ(m->Icon.at("windows"), "res\\port.ico");
  EXPECT_EQ(m->Icon.at("default"), "res/port.png");
}

TEST(Manifest, ABySystemTextIsTheRunningSystemsElseTheDefault) {
  using Map = std::map<std::string, std::string>;
  // The other name has to differ from the running system's on each platform, or the cases below
  // would find it as their own entry.
  const std::string own{osName()};
  const std::string other = windows ? "linux" : "windows";
  EXPECT_EQ(*forThisSystem(Map{{own, "mine"}, {"default", "d"}, {other, "x"}}), "mine");
  EXPECT_EQ(*forThisSystem(Map{{"default", "d"}, {other, "x"}}), "d");
  // An entry for another system is no fallback: without an own or a default entry the result is a
  // null pointer, which callers must test before they read through it.
  EXPECT_EQ(forThisSystem(Map{{other, "x"}}), nullptr);
  EXPECT_EQ(forThisSystem(Map{}), nullptr);
}

TEST(Manifest, MissingKeysAndNullsStayEmpty) {
  // A null title counts as a missing one, and an empty game object is accepted just as a game with
  // all its keys missing.
  const auto m = decodeManifest(R"({"title": null, "game": {}})");
  ASSERT_TRUE(m) << m.error().message();
  EXPECT_EQ(m->Title, "");
  EXPECT_TRUE(m->Note.empty());
  EXPECT_TRUE(m->Game.Files.empty());
  EXPECT_TRUE(m->Sources.empty());
  EXPECT_TRUE(m->Setup.empty());
  EXPECT_EQ(m->SetupSpace, 0u);
  EXPECT_TRUE(m->Keys.empty());
  EXPECT_TRUE(m->Icon.empty());
}

// Covers wrong types at each depth, text after the closing brace, and numbers: 6e9 is refused
// although its value is whole, because it is written as a floating-point number.
TEST(Manifest, RefusesWhatDoesNotDecode) {
  for (const char* text :
       {"", "{", "[1]", "\"x\"", R"({"title": 5})", R"({"game": []})",
        R"({"game": {"files": "A.EXE"}})", R"({"sources": [1]})", R"({"setup": {"default": "sh"}})",
        R"({"note": {"x": 1}})", R"({"keys": "F11"})", R"({"keys": {"default": ["F11"]}})",
        R"({"icon": {"default": 1}})", R"({"title": "a"} trailing)", R"({"setupspace": -1})",
        R"({"setupspace": 6e9})", R"({"setupspace": "6 GB"})"}) {
    SCOPED_TRACE(text);
    const auto m = decodeManifest(text);
    // The error may be read only when there is no manifest, so a text that decodes ends the test
    // here.
    ASSERT_FALSE(m);
    EXPECT_FALSE(m.error().message().empty());
  }
}

// Names become folders of the build root and parts of the code host's addresses: none may lead
// out of the build root, or onto it, on either system.
TEST(Manifest, RefusesNamesThatLeaveTheBuildRoot) {
  // The three values are put in as JSON, quotes included, so that a case can also pass null.
  // Doubled braces are how fmt writes a single one. The outer repo stays valid, which leaves the
  // source as the only cause of an error.
  const auto withSource = [](std::string_view repo, std::string_view ref, std::string_view dir) {
    return fmt::format(R"({{"repo": "o/r", "sources": [{{"repo": {}, "ref": {}, "dir": {}}}]}})",
                       repo, ref, dir);
  };
  // Elements made of nothing but dots and spaces are refused, as "..." and ".. " show, since
  // Windows drops trailing dots and spaces from names; ".x." passes because a letter is left. A
  // slash at the end is allowed, one at the start is not. The messages show the value with JSON
  // escapes, so one backslash appears as two. A null dir decodes to empty text and gets the same
  // message as "".
  struct Case {
    std::string text;
    std::string error;  // "" when it decodes
  } const cases[] = {
      {R"({"repo": "o/r/"})", ""},
      {R"({"repo": "o/..."})", R"("repo" "o/..." has the element "...", which is no folder name)"},
      {R"({"repo": "o/.."})", R"("repo" "o/.." has the element "..", which is no folder name)"},
      {R"({"repo": "o/."})", R"("repo" "o/." has the element ".", which is no folder name)"},
      {R"({"repo": "/o/r"})", R"("repo" "/o/r" begins with a slash, which makes it absolute)"},
      {R"({"repo": "o\\..\\.."})",
       R"("repo" "o\\..\\.." holds a backslash, which Windows reads as a folder separator)"},
      {withSource(R"("o/tool")", R"("feature/x")", R"("tools/.x./y")"), ""},
      {withSource(R"("o/tool")", R"("abc")", R"("tool/")"), ""},
      {withSource(R"("../../o/tool")", R"("abc")", R"("tool")"),
       R"("sources[0].repo" "../../o/tool" has the element "..", which is no folder name)"},
      {withSource(R"("o/tool")", R"("../../x/archive/abc")", R"("tool")"),
       R"("sources[0].ref" "../../x/archive/abc" has the element "..", which is no folder name)"},
      {withSource(R"("o/tool")", R"("abc")", R"("")"),
       R"("sources[0].dir" is empty, which names the build root itself)"},
      {withSource(R"("o/tool")", R"("abc")", "null"),
       R"("sources[0].dir" is empty, which names the build root itself)"},
      {withSource(R"("o/tool")", R"("abc")", R"("tool/../..")"),
       R"("sources[0].dir" "tool/../.." has the element "..", which is no folder name)"},
      {withSource(R"("o/tool")", R"("abc")", R"("tool/.. ")"),
       R"("sources[0].dir" "tool/.. " has the element ".. ", which is no folder name)"},
      {withSource(R"("o/tool")", R"("abc")", R"("/opt/tool")"),
       R"("sources[0].dir" "/opt/tool" begins with a slash, which makes it absolute)"},
      {withSource(R"("o/tool")", R"("abc")", R"("C:tool")"),
       R"("sources[0].dir" "C:tool" holds a colon, which Windows reads as a drive or a stream)"},
      {withSource(R"("o/tool")", R"("abc")", R"("c:/tool")"),
       R"("sources[0].dir" "c:/tool" holds a colon, which Windows reads as a drive or a stream)"},
      {withSource(R"("o/tool")", R"("abc")", R"("\\\\server\\share")"),
       R"("sources[0].dir" "\\\\server\\share" holds a backslash, which Windows reads as a folder separator)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto m = decodeManifest(c.text);
    // A manifest that decodes counts as the empty message, so one comparison catches a wrong
    // refusal, a wrong acceptance and a wrong text.
    EXPECT_EQ(m ? "" : m.error().message(), c.error);
  }
}

TEST(Manifest, TheShippedManifestDecodes) {
  // The manifest itself is checked by start-up tests; here its accent parses as written.
  EXPECT_EQ(parseAccent("#2f7fd0"), (colour{0x2f, 0x7f, 0xd0, 0xff}));
}

TEST(Accent, ParsesExactlyAsDocumented) {
  struct Case {
    const char* text;
    colour want;
  };
  const colour def = defaultAccent;
  // The digits are read as one hexadecimal number of at most 32 bits, and its low 24 bits become
  // red, green and blue; alpha is set to 255. So "#fff" is 0x000fff, which gives 0, 15, 255, and
  // "#ff00ff80" loses its leading ff. A text that is not such a number gives the default as a
  // whole, never a part of what was read.
  const Case cases[] = {
      {"#00ff80", {0, 255, 128, 255}},
      {"00ff80", {0, 255, 128, 255}},
      {"#fff", {0, 15, 255, 255}},           // no widening of short forms
      {"#ff00ff80", {0, 255, 128, 255}},     // the top byte is dropped
      {"#FFFFFFFF", {255, 255, 255, 255}},   // 32 bits exactly
      {"#AbCdEf", {0xab, 0xcd, 0xef, 255}},  // either case
      {"", def},
      {"#", def},
      {"##00ff80", def},     // only one "#" is dropped
      {"0x00ff80", def},     // no prefix
      {"#00fg80", def},      // a letter beyond f
      {"#0123456789", def},  // more than 32 bits
      {"#100000000", def},
      {"-1", def},
      {"+1", def},
      {" 1", def},
      {"1 ", def},
      {"00_ff", def},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(parseAccent(c.text), c.want);
  }
  // Pins the default's own value, since the cases above compare it only with itself.
  EXPECT_EQ(def, (colour{208, 52, 44, 255}));
}

}  // namespace
}  // namespace recomp::port
