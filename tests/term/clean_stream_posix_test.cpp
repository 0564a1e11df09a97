// Output of a real pseudo terminal, read in small pieces and cleaned through a stream.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "core/unicode.h"
#include "support/temp_dir.h"
#include "term/clean_stream.h"
#include "term/runner.h"

namespace recomp::term {
namespace {

constexpr int lineCount = 3000;

// Coloured lines with characters of two, three and four bytes; every seventh line is drawn
// over a progress text first. The terminal turns each LF into CR LF.
constexpr const char* linesScript =
    "i=1\n"
    "while [ $i -le 3000 ]; do\n"
    "  if [ $((i % 7)) -eq 0 ]; then printf 'progress %d%%\\r\\033[K' $i; fi\n"
    "  printf '\\033[38;5;%dm[%d/3000]\\033[0m \\033[1mé€😀\\033[m line %d\\n' $((i % 256)) $i $i\n"
    "  i=$((i + 1))\n"
    "done\n";

TEST(CleanStreamConsole, NoLineIsLostAndNoSequenceIsLeft) {
  test::TempDir tmp;
  const std::string script = tmp.write("lines.sh", linesScript);
  const std::vector<std::string> args{script};
  auto proc = Start(tmp.path(), "/bin/sh", args);
  ASSERT_TRUE(proc) << proc.error().message();

  // An odd, small buffer, so reads cut sequences, CR LF pairs and characters everywhere.
  std::array<char, 61> buffer{};
  CleanStream stream;
  std::vector<std::string> pieces;
  for (;;) {
    const auto n = proc->Read(buffer);
    ASSERT_TRUE(n) << n.error().message();
    if (*n == 0) break;
    pieces.push_back(stream.feed({buffer.data(), *n}));
  }
  pieces.push_back(stream.finish());
  EXPECT_EQ(proc->Wait(), 0);

  std::string text;
  for (const auto& piece : pieces) {
    for (std::size_t pos = 0; pos < piece.size();)
      ASSERT_NE(nextCodePoint(piece, pos), replacementChar) << piece;
    text += piece;
  }
  ASSERT_EQ(text.find('\x1b'), std::string::npos) << text;

  // What each line shows once its CRs have started it afresh.
  std::vector<std::string> lines;
  for (std::size_t from = 0, end; (end = text.find('\n', from)) != std::string::npos;
       from = end + 1) {
    const std::string_view line{text.data() + from, end - from};
    const std::size_t cr = line.rfind('\r');
    lines.emplace_back(cr == std::string_view::npos ? line : line.substr(cr + 1));
  }
  ASSERT_EQ(lines.size(), std::size_t{lineCount});
  for (int i = 1; i <= lineCount; ++i)
    ASSERT_EQ(lines[i - 1], fmt::format("[{0}/3000] é€😀 line {0}", i));
}

}  // namespace
}  // namespace recomp::term
