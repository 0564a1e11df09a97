#include "port/transcript.h"

#include <algorithm>
#include <ranges>

#include "core/text.h"
#include "core/unicode.h"
#include "port/step_line.h"
#include "port/transcript_line.h"

namespace recomp::port {
namespace {

// Bytes that `add` copies as they are: ASCII other than TAB, CR and LF.
bool isPlainAscii(char c) {
  return static_cast<unsigned char>(c) < 0x80 && c != '\t' && c != '\r' && c != '\n';
}

// The open line is bounded at the end of every `add` and before a line is finished, so each
// line is stored in the one form its whole text gives, however the output was cut. Within
// one long piece of output it is also bounded whenever it grows past this size, which keeps
// the memory down and changes nothing in the end.
constexpr std::size_t boundAt = std::size_t{64} << 10;
static_assert(boundAt > 2 * maxBoundedBytes(LineBound{}));

}  // namespace

bool Transcript::add(std::string_view s) {
  bool stepSeen = false;
  std::string* open = &lines.back();
  for (std::size_t pos = 0; pos < s.size();) {
    if (open->size() >= boundAt) boundLine(*open);
    // Plain ASCII text goes over in one piece up to the next byte that needs a decision.
    std::size_t run = pos;
    const std::size_t most = std::min(s.size(), pos + boundAt);
    while (run < most && isPlainAscii(s[run]))
      ++run;
    open->append(s, pos, run - pos);
    if (run == s.size()) break;
    pos = run;
    const char c = s[pos];
    if (static_cast<unsigned char>(c) >= 0x80) {
      appendUtf8(*open, nextCodePoint(s, pos));
      continue;
    }
    if (isPlainAscii(c)) continue;  // a long run, cut to bound the line on the way
    ++pos;
    switch (c) {
      case '\t':
        open->append(4, ' ');
        break;
      case '\r':
        open->clear();
        break;
      default:  // '\n'
        boundLine(*open);
        if (auto found = parseStepLine(*open)) {
          step = found->step;
          steps = found->steps;
          stepText = std::move(found->text);
          stepSeen = true;
        }
        lines.emplace_back();
        if (lines.size() > maxLines) lines.pop_front();
        open = &lines.back();
        break;
    }
  }
  boundLine(*open);
  return stepSeen;
}

void Transcript::reset(std::string text) {
  lines.assign(1, std::string{});
  step = 0;
  steps = 0;
  stepText = std::move(text);
}

std::string Transcript::stopText() const {
  for (const std::string& line : std::views::reverse(lines)) {
    if (auto at = line.find(stopMarker); at != std::string::npos) {
      return std::string{trimSpace(std::string_view{line}.substr(at + stopMarker.size()))};
    }
  }
  return {};
}

}  // namespace recomp::port
