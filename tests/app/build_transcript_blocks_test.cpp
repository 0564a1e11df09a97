// Console output read in blocks of any size, cleaned through a stream, gives the transcript and
// the log that the same output gives in one piece.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "app/app.h"
#include "support/random_cuts.h"
#include "support/temp_dir.h"
#include "term/clean.h"
#include "term/clean_stream.h"

namespace recomp::app {
namespace {

// Output as a setup prints it through a console: coloured step lines, redrawn progress, titles,
// cursor moves, tabs, characters of every UTF-8 length and now and then a very long line.
std::string setupOutput(std::mt19937& random, int lines) {
  static const char* const words[] = {
      "building",  "src/main.c",
      "wärning",   "€",
      "😀",         "ok",
      "\t",        "\x1b[1;31m",
      "\x1b[0m",   "\x1b[38;5;214m",
      "\x1b[m",    "\x1b[5C",
      "\x1b[0C",   "\x1b]0;setup\x07",
      "\x1b[?25l", "\x1b[K",
      "\r",        "  ",
  };
  std::uniform_int_distribution<std::size_t> pick{0, std::size(words) - 1};
  std::string s;
  for (int line = 1; line <= lines; ++line) {
    switch (random() % 8) {
      case 0:
        s += "\x1b[32m[" + std::to_string(line) + "/" + std::to_string(lines) + "]\x1b[0m Step " +
             std::to_string(line);
        break;
      case 1:
        s += "10%\r\x1b[K50%\r\x1b[K100%";
        break;
      case 2:
        s += "\x1b[12;1H";
        break;
      default:
        for (int n = 1 + static_cast<int>(random() % 10); n > 0; --n)
          s += std::string{words[pick(random)]} + " ";
        break;
    }
    if (line % 500 == 0) {
      for (int n = 0; n < 2000; ++n)
        s += "é😀€x\x1b[33mabcdef";  // 20000 characters once the colours go
    }
    s += random() % 4 == 0 ? "\n" : "\r\n";
  }
  return s;
}

using test::cutRandomly;

TEST(TranscriptBlocks, OutputInBlocksGivesTheTranscriptAndLogOfOnePiece) {
  std::mt19937 random{31};
  for (int run = 0; run < 6; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    const std::string output = setupOutput(random, 1500);
    test::TempDir tmp;

    auto wholeLog = sys::File::create(tmp.path("whole.log"), 0666);
    ASSERT_TRUE(wholeLog) << wholeLog.error().message();
    App whole;
    whole.out(term::Clean(output), &*wholeLog);
    ASSERT_TRUE(wholeLog->close());

    auto blockLog = sys::File::create(tmp.path("blocks.log"), 0666);
    ASSERT_TRUE(blockLog) << blockLog.error().message();
    App blocks;
    term::CleanStream stream;
    for (const auto& block : cutRandomly(random, output))
      blocks.out(stream.feed(block), &*blockLog);
    blocks.out(stream.finish(), &*blockLog);
    ASSERT_TRUE(blockLog->close());

    EXPECT_EQ(blocks.transcript.lines, whole.transcript.lines);
    EXPECT_EQ(blocks.transcript.step, whole.transcript.step);
    EXPECT_EQ(blocks.transcript.steps, whole.transcript.steps);
    EXPECT_EQ(blocks.transcript.stepText, whole.transcript.stepText);
    EXPECT_EQ(test::readAll(tmp.path("blocks.log")), test::readAll(tmp.path("whole.log")));
    EXPECT_GT(whole.transcript.step, 0);
  }
}

}  // namespace
}  // namespace recomp::app
