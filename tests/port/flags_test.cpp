/*
 * Checks how command line arguments become settings: parseFlags returns a variant that holds
 * either the flags, an error message or a request for help, and the tables fix which one comes
 * out. Arguments are read from left to right, so a later value replaces an earlier one, and the
 * first bad flag or help request decides the result. One dash and two mean the same.
 */
#include "port/flags.h"

#include <gtest/gtest.h>

namespace recomp::port {
namespace {

TEST(Flags, ParsesBothFormsAndStopsWhereFlagsEnd) {
  struct Case {
    std::vector<std::string_view> args;
    std::string shots;
    bool build;
  };
  const Case cases[] = {
      {{}, "", false},
      {{"-build"}, "", true},
      {{"--build"}, "", true},
      {{"-build=false"}, "", false},
      {{"--build=1"}, "", true},
      {{"-build=T"}, "", true},
      {{"-build", "-build=0"}, "", false},  // the last one wins
      {{"-shots", "out"}, "out", false},
      {{"--shots=out"}, "out", false},
      {{"-shots="}, "", false},
      {{"-shots", "-build"}, "-build", false},  // a text flag takes the next argument as it is
      {{"-shots", "a", "-shots", "b"}, "b", false},
      {{"extra", "-build"}, "", false},  // stops at the first non-flag
      {{"-", "-build"}, "", false},      // "-" alone is not a flag
      {{"--", "-build"}, "", false},     // "--" ends the flags
      {{"-build", "--", "-shots", "x"}, "", true},
      {{"-build", "false"}, "", true},  // a boolean does not take the next argument
  };
  for (const auto& c : cases) {
    std::string trace;
    for (auto a : c.args)
      trace += std::string{a} + " ";
    // The joined arguments name the failing case; for the empty list the trace is empty too.
    SCOPED_TRACE(trace);
    const auto r = parseFlags(c.args);
    const auto* f = std::get_if<Flags>(&r);
    // get_if gives null when the variant holds an error or a help request, so the test must stop
    // here before it reads through the pointer.
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->shots, c.shots);
    EXPECT_EQ(f->build, c.build);
  }
}

TEST(Flags, ReportsBadFlagsAndHelp) {
  struct Case {
    std::vector<std::string_view> args;
    const char* message;  // "" for a help request
  };
  // Messages about a known or unknown flag name it with one dash, so "--Build" is reported as
  // -Build, while bad syntax is quoted as it was typed. The last two cases show the order: -help
  // before -x gives help, -x before -help gives the error.
  const Case cases[] = {
      {{"-x"}, "flag provided but not defined: -x"},
      {{"--Build"}, "flag provided but not defined: -Build"},
      {{"-shots"}, "flag needs an argument: -shots"},
      {{"-build=yes"}, "invalid boolean value \"yes\" for -build: parse error"},
      {{"---build"}, "bad flag syntax: ---build"},
      {{"-=x"}, "bad flag syntax: -=x"},
      {{"-h"}, ""},
      {{"--help"}, ""},
      {{"-build", "-help", "-x"}, ""},
      {{"-x", "-help"}, "flag provided but not defined: -x"},
  };
  for (const auto& c : cases) {
    // front() needs at least one argument, so an empty list must not be added to this table.
    SCOPED_TRACE(c.args.front());
    const auto r = parseFlags(c.args);
    if (*c.message == '\0') {
      EXPECT_TRUE(std::holds_alternative<HelpRequested>(r));
    } else {
      const auto* bad = std::get_if<BadFlags>(&r);
      ASSERT_NE(bad, nullptr);
      EXPECT_EQ(bad->message, c.message);
    }
  }
}

TEST(Flags, UsageNamesBothFlagsWithTheirHelp) {
  const std::string text = usage("prog");
  EXPECT_NE(text.find("-shots"), std::string::npos);
  EXPECT_NE(text.find("render each screen into this folder as a PNG, then quit"),
            std::string::npos);
  EXPECT_NE(text.find("-build"), std::string::npos);
  EXPECT_NE(text.find("start building at once (the game found or chosen before)"),
            std::string::npos);
}

}  // namespace
}  // namespace recomp::port
