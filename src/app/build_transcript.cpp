// The transcript: console text turned into lines, with step lines picked out.
#include <algorithm>
#include <string>

#include "app/app.h"
#include "core/unicode.h"
#include "port/step_line.h"
#include "port/transcript_line.h"

namespace recomp::app {
namespace {

// Bytes that `out` copies as they are: ASCII other than TAB, CR and LF.
bool isPlainAscii(char c) {
  return static_cast<unsigned char>(c) < 0x80 && c != '\t' && c != '\r' && c != '\n';
}

// The open line is bounded at the end of every `out` and before a line is finished, so each
// line is stored in the one form its whole text gives, however the output was cut. Within
// one long piece of output it is also bounded whenever it grows past this size, which keeps
// the memory down and changes nothing in the end.
constexpr std::size_t boundAt = std::size_t{64} << 10;
static_assert(boundAt > 2 * port::maxBoundedBytes(port::LineBound{}));

}  // namespace

Status App::out(std::string_view s, sys::File* logf, std::uint64_t gen) {
  Status logged;
  if (logf != nullptr && logf->isOpen()) {
    std::string copy{s};
    std::ranges::replace(copy, '\r', '\n');
    logged = logf->write(copy);
  }
  std::lock_guard lock{mu};
  if (gen == anyBuild || gen == generation) appendTranscript(s);
  return logged;
}

void App::appendTranscript(std::string_view s) {
  std::string* open = &lines.back();
  for (std::size_t pos = 0; pos < s.size();) {
    if (open->size() >= boundAt) port::boundLine(*open);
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
        port::boundLine(*open);
        if (auto found = port::parseStepLine(*open)) {
          step = found->step;
          steps = found->steps;
          stepText = std::move(found->text);
        }
        lines.emplace_back();
        if (lines.size() > maxLines) lines.pop_front();
        open = &lines.back();
        break;
    }
  }
  port::boundLine(*open);
}

void App::setReason(std::string s, std::uint64_t gen) {
  std::lock_guard lock{mu};
  if (gen != anyBuild && gen != generation) return;
  reason = std::move(s);
}

}  // namespace recomp::app
