/*
 * Checks how an installed game is looked for, from the text of a Steam library list up to the
 * search itself. The text tests hand strings straight to vdfLibraryPaths; the folder tests lay out
 * roots in a TempDir, so that steamLibrariesIn meets real folders and list files and its result
 * shows the roots together with what their lists name.
 */
#include "port/game_search.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/paths.h"
#include "port/manifest.h"
#include "support/temp_dir.h"

namespace recomp::port {
namespace {

using test::TempDir;
using Paths = std::vector<std::string>;

TEST(VdfLibraryPaths, FindsEveryPathValue) {
  struct Case {
    std::string text;
    Paths want;
  };
  // After a failed try the scan goes on inside the failed text, but after a match it goes on
  // behind the value. So "path"path" "/x" still gives /x, while in "path" "path" "/x" the second
  // word is used up as a value and /x has no key left.
  const Case cases[] = {
      {"", {}},
      {R"("path" "/games")", {"/games"}},
      {"\"path\"\t\t\"D:\\\\SteamLibrary\"", {"D:\\SteamLibrary"}},
      {"\"path\" \"a\\\\\\b\"", {"a\\\\b"}},  // three backslashes: one pair, then one alone
      {"\"path\" \"\\\\\\\\srv\\\\share\"", {"\\\\srv\\share"}},
      {"\"path\"\r\n\f \"/x\"", {"/x"}},
      {"\"path\"\v\"/x\"", {}},  // a vertical tab is not white space here
      {R"("path""/x")", {}},     // white space is required
      {R"("path" "")", {}},      // so is a value
      {R"("path" "/unclosed)", {}},
      {R"("Path" "/x")", {}},
      {R"("paths" "/x")", {}},
      {R"(path "/x")", {}},
      {R"("path" "path" "/x")", {"path"}},  // matches do not overlap
      {R"("path" "" "path" "/x")", {"/x"}},
      {R"("path" "/a""path" "/b")", {"/a", "/b"}},
      {R"("path"path" "/x")", {"/x"}},  // a match may start inside a failed one
      {"\"path\" \"line\nbreak\"", {"line\nbreak"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(vdfLibraryPaths(c.text), c.want) << testing::PrintToString(c.text);
  }
}

TEST(VdfLibraryPaths, ReadsAListFileAsSteamWritesIt) {
  const std::string text = R"("libraryfolders"
{
	"0"
	{
		"path"		"C:\\Program Files (x86)\\Steam"
		"label"		""
		"contentid"		"5413254376434723408"
		"apps"
		{
			"228980"		"412341234"
		}
	}
	"1"
	{
		"path"		"E:\\Games\\SteamLibrary"
		"label"		"Big disk"
		"nested"
		{
			"path"		"/deep"
		}
	}
}
)";
  // Nesting plays no part: the value one level further down is taken like the others, in text
  // order.
  EXPECT_EQ(vdfLibraryPaths(text),
            (Paths{"C:\\Program Files (x86)\\Steam", "E:\\Games\\SteamLibrary", "/deep"}));
}

TEST(SteamLibraries, RootsThenTheirListsInOrderWithRepeats) {
  TempDir tmp;
  const std::string a = tmp.mkdir("a");
  const std::string b = tmp.mkdir("b");
  tmp.write("a/steamapps/libraryfolders.vdf",
            "\"path\" \"" + a + "\"\n\"path\" \"/not/checked\"\n");
  tmp.write("b/steamapps/libraryfolders.vdf", "not a list file");
  const std::string file = tmp.write("plain-file");

  // The empty root, the missing one and the plain file give nothing. Root a gives itself and then
  // its list, which names a again, hence a twice; /not/checked comes through although no such
  // folder was made here.
  EXPECT_EQ(steamLibrariesIn({"", a, tmp.path("missing"), file, b, a}),
            (Paths{a, a, "/not/checked", b, a, a, "/not/checked"}));
  EXPECT_EQ(steamLibrariesIn({tmp.mkdir("c")}), Paths{tmp.path("c")}) << "no list file";
}

TEST(SteamLibraries, RootsStartWithTheRegistryAndTheUsualFolder) {
  const Paths roots = steamRoots();
  // Ends the test before roots[2] could read past the end.
  ASSERT_GE(roots.size(), 3u);
  EXPECT_EQ(roots[2], "C:\\Program Files (x86)\\Steam");
}

TEST(FindGame, NothingToSearch) {
  manifest m;
  m.Game.Files = {"GAME.EXE"};
  EXPECT_EQ(m.findGame(), (std::pair<std::string, std::string>{}));
}

}  // namespace
}  // namespace recomp::port
