/*
 * Checks the wildcard matcher in three ways: tables of hand-picked cases, a comparison with a slow
 * recursive matcher on random input, and long names that would stall a backtracking one. Most
 * calls pass the separators explicitly, so those results do not depend on the system running the
 * tests. A pattern has to cover the whole name, and a malformed one matches nothing, not even
 * itself.
 */
#include "core/wildcard.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace recomp {
namespace {

constexpr std::u32string_view posixSeparators = U"/";
constexpr std::u32string_view windowsSeparators = U"/\\";

struct Case {
  std::string pattern;
  std::string name;
  bool want;
};

// Patterns and names go through PrintToString because some hold invalid UTF-8, which would be
// unreadable in a failure message.
void expectCases(const std::vector<Case>& cases, std::u32string_view separators) {
  for (const Case& c : cases) {
    EXPECT_EQ(wildcardMatch(c.pattern, c.name, separators), c.want)
        << "pattern " << testing::PrintToString(c.pattern) << " name "
        << testing::PrintToString(c.name);
  }
}

// The order of the stars matters as well as the text: "*x*x*x*" needs three separate x's, so "xxx"
// passes and "xx" fails. In "[a]]" the set is just "[a]" and the last bracket is an ordinary
// character, which is why the name is "a]".
TEST(Wildcard, Matches) {
  expectCases(
      {
          {"", "", true},
          {"", "a", false},
          {"abc", "abc", true},
          {"abc", "ABC", false},  // case is the caller's business
          {"abc", "abcd", false},
          {"abc", "ab", false},
          {"*", "", true},
          {"*", "anything.exe", true},
          {"**", "x", true},
          {"a*", "a", true},
          {"*c", "abc", true},
          {"*c", "abd", false},
          {"a*b*c", "aXbYbZc", true},
          {"a*b*c", "aXbYbZ", false},
          {"*x*x*x*", "xxx", true},
          {"*x*x*x*", "xx", false},
          {"*.pak", "data1.pak", true},
          {"*.pak", "data1.pak.bak", false},
          {"?", "a", true},
          {"?", "", false},
          {"?", "ab", false},
          {"data?.pak", "data7.pak", true},
          {"data?.pak", "data.pak", false},
          {"data?.pak", "data10.pak", false},
          {"[abc]", "b", true},
          {"[abc]", "d", false},
          {"[a-c]x", "bx", true},
          {"[a-cx-z]", "y", true},
          {"[a-cx-z]", "m", false},
          {"[^a-c]", "d", true},
          {"[^a-c]", "b", false},
          {"[^a-c]", "", false},
          {"[z-a]", "m", false},  // a reversed range holds nothing
          {"[z-a]", "z", false},
          {"[a^]", "^", true},   // a caret later in the set is a character
          {"[a]]", "a]", true},  // the first "]" after a range closes the set
          {"]", "]", true},
          {"-", "-", true},
          {"^x", "^x", true},
          {"a[*?]b", "a*b", true},  // wildcards inside a set are characters
          {"a[*?]b", "axb", false},
          {"\\*", "\\anything", true},  // no escape character: a backslash is itself
          {"\\*", "*", false},
          {"[\\]", "\\", true},
          {"a\\?", "a\\b", true},
      },
      posixSeparators);
}

TEST(Wildcard, CodePoints) {
  expectCases(
      {
          {"?", "é", true},
          {"??", "é", false},
          {"d?ta", "dåta", true},
          {"[é]", "é", true},
          {"[à-ÿ]", "ö", true},
          {"[à-ÿ]", "o", false},
          {"[^é]", "é", false},
          {"*é", "abé", true},
          {"?", "😀", true},
          {"?", "\xFF", true},       // an invalid byte is one character
          {"??", "\xE2\x82", true},  // so is each byte of a truncated sequence
          {"?", "\xE2\x82", false},
          {"\xFF", "\xFE", true},          // both are U+FFFD
          {"\xEF\xBF\xBD", "\x80", true},  // the written U+FFFD too
          {"[\xFF]", "\xC0", true},
      },
      posixSeparators);
}

TEST(Wildcard, SeparatorsAreOnlyMatchedByThemselves) {
  const std::vector<Case> both = {
      {"a*", "a/b", false},   {"*", "/", false},    {"?", "/", false},    {"[^a]", "/", false},
      {"[!-~]", "/", false},  {"a/b", "a/b", true}, {"*/*", "x/y", true}, {"*/*", "x/y/z", false},
      {"a*/b", "ax/b", true}, {"*x", "a/x", false},
  };
  expectCases(both, posixSeparators);
  expectCases(both, windowsSeparators);

  // The same backslash names give opposite results under the two separator sets: an ordinary
  // character in the first, a boundary in the second.
  expectCases({{"a*", "a\\b", true}, {"?", "\\", true}, {"[^a]", "\\", true}}, posixSeparators);
  expectCases({{"a*", "a\\b", false},
               {"?", "\\", false},
               {"[^a]", "\\", false},
               {"a\\b", "a\\b", true},
               {"*\\*", "x\\y", true}},
              windowsSeparators);
}

// A set must be closed and not empty, and a hyphen may stand only between the two ends of a range,
// so "[-a]", "[a-]" and "[a-b-c]" are all refused. The name list includes the pattern itself,
// which would match if a bad bracket were read literally.
TEST(Wildcard, MalformedPatternsMatchNothing) {
  const std::string malformed[] = {
      "[",    "[a",    "[^",      "[a-",   "[a-z", "[]", "[^]",  "[]a]",  "[-a]",
      "[a-]", "[a--]", "[a-b-c]", "[--b]", "x[",   "*[", "[^-]", "[a-]]",
  };
  for (const std::string& p : malformed) {
    EXPECT_FALSE(WildcardPattern::parse(p, posixSeparators)) << p;
    // Also where a match would have failed or succeeded before the bad part is reached.
    for (const std::string& name : {std::string{}, std::string{"x"}, std::string{"a"}, p}) {
      EXPECT_FALSE(wildcardMatch(p, name, posixSeparators)) << p << " vs " << name;
    }
  }
  EXPECT_FALSE(wildcardMatch("a[", "a[", posixSeparators));
  EXPECT_FALSE(wildcardMatch("b*[", "a", posixSeparators));
  // The name runs out before the set is reached, yet the answer must still be false.
  EXPECT_FALSE(wildcardMatch("*x[a-]", "zzzx", posixSeparators));
}

// Without a separator argument the native set applies. A slash is a separator in both sets above,
// so these expectations hold on either system.
TEST(Wildcard, NativeSeparators) {
  EXPECT_TRUE(wildcardMatch("*.EXE", "GAME.EXE"));
  EXPECT_FALSE(wildcardMatch("*", "a/b"));
}

// Only "*", "?" and "[" count, since "]", "-" and "^" mean nothing special outside a set. A true
// result does not promise a valid pattern: "x[y" is never closed.
TEST(Wildcard, HasWildcard) {
  EXPECT_FALSE(hasWildcard(""));
  EXPECT_FALSE(hasWildcard("GAME.EXE"));
  EXPECT_FALSE(hasWildcard("a]b-c^\\"));
  EXPECT_TRUE(hasWildcard("*"));
  EXPECT_TRUE(hasWildcard("DATA?.PAK"));
  EXPECT_TRUE(hasWildcard("x[y"));
}

// A slow reference: every way the pattern can split the name, tried by recursion.
bool referenceMatch(std::string_view p, std::string_view n) {
  // An exhausted pattern matches only an exhausted name, which makes the match cover the whole
  // name.
  if (p.empty()) return n.empty();
  const auto notSep = [](char c) { return c != '/'; };
  switch (p[0]) {
    case '*':
      // The bound is inclusive so that the star can also take the whole rest of the name.
      for (std::size_t k = 0; k <= n.size(); ++k) {
        if (referenceMatch(p.substr(1), n.substr(k))) return true;
        if (k < n.size() && !notSep(n[k])) break;
      }
      return false;
    case '?':
      return !n.empty() && notSep(n[0]) && referenceMatch(p.substr(1), n.substr(1));
    case '[': {  // the generator writes only "[ab]", "[^a]" and "[a-b]"
      const std::size_t close = p.find(']');
      std::string_view set = p.substr(1, close - 1);
      const bool negated = set.starts_with('^');
      if (negated) set.remove_prefix(1);
      // The separator is refused before negation is applied; otherwise "[^a]" would accept "/",
      // which is not in its set.
      if (n.empty() || !notSep(n[0])) return false;
      // Three characters with a hyphen in the middle are a range, as in "a-b"; "ab" and the "a"
      // left from "^a" are searched as plain lists.
      bool in = set.size() == 3 && set[1] == '-' ? set[0] <= n[0] && n[0] <= set[2]
                                                 : set.find(n[0]) != std::string_view::npos;
      return in != negated && referenceMatch(p.substr(close + 1), n.substr(1));
    }
    default:
      return !n.empty() && p[0] == n[0] && referenceMatch(p.substr(1), n.substr(1));
  }
}

// Up to six pieces against up to eight characters keeps the recursion cheap, and both can be
// empty. The raw generator output is reduced with %, because the standard fixes the sequence of
// mt19937 but not the results of its distributions. The divisors 10 and 4 must equal the lengths
// of the two arrays.
TEST(Wildcard, AgreesWithReferenceOnRandomCases) {
  std::mt19937 rng(20240229);  // fixed: the same cases on every run
  const char* pieces[] = {"a", "b", "/", "*", "*", "?", "[ab]", "[^a]", "[a-b]", "ab"};
  const char names[] = {'a', 'b', 'c', '/'};
  for (int i = 0; i < 20000; ++i) {
    std::string pattern, name;
    for (int k = static_cast<int>(rng() % 7); k > 0; --k)
      pattern += pieces[rng() % 10];
    for (int k = static_cast<int>(rng() % 9); k > 0; --k)
      name += names[rng() % 4];
    ASSERT_EQ(wildcardMatch(pattern, name, posixSeparators), referenceMatch(pattern, name))
        << "pattern " << pattern << " name " << name;
  }
}

// The name has no b, so the first pattern fails however its eight a's are placed, and trying each
// placement would not finish in reasonable time. No time is measured: a blow-up shows as a test
// that hangs.
TEST(Wildcard, LongNamesStayCheap) {
  // A classic backtracking blow-up: many stars against a long near-miss.
  const std::string name(10000, 'a');
  EXPECT_FALSE(wildcardMatch("*a*a*a*a*a*a*a*a*b", name, posixSeparators));
  EXPECT_TRUE(wildcardMatch("*a*a*a*a*a*a*a*a*", name, posixSeparators));
}

}  // namespace
}  // namespace recomp
