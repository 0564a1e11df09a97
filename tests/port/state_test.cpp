/*
 * Checks how the saved state is read from and written to JSON, and which folder a repository gets
 * under the root. Decoding lays the text over a state that already has values, so a field it
 * cannot use keeps what it had. Encoding is pinned byte for byte and then fed back through
 * decoding.
 */
#include "port/state.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "core/paths.h"
#include "port/json_text.h"

namespace recomp::port {
namespace {

TEST(State, DecodesOverTheDefaults) {
  struct Case {
    const char* bytes;
    state want;
  };
  const state def{"/home/u/recomp", "", ""};
  // Valid JSON that is not an object, such as [1, 2] or null, changes nothing, just like text that
  // does not parse.
  const Case cases[] = {
      {"not json", def},
      {"[1, 2]", def},
      {"\"x\"", def},
      {"", def},
      {"null", def},
      {R"({"root": "/r", "game": "/g", "built": "c"})", {"/r", "/g", "c"}},
      {R"({"game": 5, "root": "/r", "extra": "x"})", {"/r", "", ""}},  // wrong type loses itself
      {R"({"root": null, "game": ["x"], "built": {"a": 1}})", def},
      {R"({"root": ""})", {"", "", ""}},  // an empty string still replaces
      {R"({"root": "/a", "root": "/b"})", {"/b", "", ""}},
      {R"({"root": "/r"} junk)", def},  // not valid JSON as a whole
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    state st = def;
    decodeStateOver(st, c.bytes);
    EXPECT_EQ(st, c.want);
  }
}

TEST(State, EncodesTheExactBytes) {
  const state st{"C:\\Users\\ann\\recomp", "/g <&> \"q\"", "0123"};
  EXPECT_EQ(encodeState(st),
            "{\n"
            "  \"root\": \"C:\\\\Users\\\\ann\\\\recomp\",\n"
            "  \"game\": \"/g \\u003c\\u0026\\u003e \\\"q\\\"\",\n"
            "  \"built\": \"0123\"\n"
            "}");
}

TEST(State, EncodingRoundTrips) {
  const state st{"/ü/ℝ/\x7f", "tab\tnl\ncr\r", "\x01\x1f"};
  state back;
  decodeStateOver(back, encodeState(st));
  EXPECT_EQ(back, st);
}

TEST(State, RepoDirUsesTheLastElementOfTheRepository) {
  struct Case {
    const char* root;
    const char* repo;
    const char* want;
  };
  const Case cases[] = {
      {"/home/u/recomp", "owner/name", "/home/u/recomp/name"},
      {"/home/u/recomp", "owner/name/", "/home/u/recomp/name"},
      {"/home/u/recomp/", "owner/name//", "/home/u/recomp/name"},
      {"", "owner/name", "name"},
      {"/r", "", "/r"},  // "." for an empty repository, cleaned away
      {"/r", "name", "/r/name"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string{c.root} + " + " + c.repo);
    std::string want = c.want;
    // Slashes inside the root are converted too, because the result is expected in the system's
    // separators throughout.
    std::ranges::replace(want, '/', pathSeparator());  // the system's own separator
    EXPECT_EQ(repoDir(c.root, c.repo), want);
  }
}

}  // namespace
}  // namespace recomp::port
