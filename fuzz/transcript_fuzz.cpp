// The transcript fed arbitrary bytes in pieces: never more than 5000 lines, no line holds a
// line break, a tab or invalid UTF-8 or is longer than a bounded line, and the step fields
// change only through a finished step line, to the values of the last one that a piece
// finished. The line bound on its own, at a size the inputs reach: bounding a line after
// each piece ends as bounding the whole line once. Input: one byte (odd: a full transcript,
// even: an empty one; the rest picks the small bound), then the pieces given to `add`,
// separated by NUL bytes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "check.h"
#include "core/unicode.h"
#include "port/step_line.h"
#include "port/transcript.h"
#include "port/transcript_line.h"
#include "split.h"

namespace {

[[noreturn]] void broken(const recomp::port::Transcript& a, std::string_view piece,
                         const char* what) {
  recomp::fuzz::printEscaped("piece", piece);
  std::fprintf(stderr, "lines %zu, step %lld/%lld\n", a.lines.size(),
               static_cast<long long>(a.step), static_cast<long long>(a.steps));
  recomp::fuzz::printEscaped("step text", a.stepText);
  recomp::fuzz::fail(what);
}

// `piece` as the transcript holds text: every invalid byte as U+FFFD.
std::string validText(std::string_view piece) {
  std::string text;
  for (std::size_t at = 0; at < piece.size();)
    recomp::appendUtf8(text, recomp::nextCodePoint(piece, at));
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return -1;
  // Two transcripts for the process, since filling 5000 lines is costly: one that starts empty
  // for each input, and one that is kept full, so that every input also runs against the
  // limit. Only the open line and the step fields carry into the next input,
  // and both are reset here.
  using recomp::port::Transcript;
  static Transcript fresh;
  static Transcript full;
  static const bool filled = (full.add(std::string(Transcript::maxLines, '\n')), true);
  (void)filled;
  Transcript& a = (data[0] & 1) != 0 ? full : fresh;
  if (&a == &fresh) a.lines = {std::string{}};
  a.lines.back().clear();
  a.step = 0;
  a.steps = 0;
  a.stepText = "before";
  const recomp::port::LineBound small{recomp::port::stopMarker.size() - 1 + (data[0] >> 1) % 16u,
                                      (data[0] >> 5) % 8u};
  std::string grown, whole;
  for (const std::string_view piece : recomp::fuzz::splitInput(data + 1, size - 1)) {
    const std::string text = validText(piece);
    grown += text;
    whole += text;
    recomp::port::boundLine(grown, small);

    const std::int64_t step = a.step, steps = a.steps;
    const std::string stepText = a.stepText;
    a.add(piece);

    if (a.lines.empty() || a.lines.size() > Transcript::maxLines ||
        (&a == &full && a.lines.size() != Transcript::maxLines)) {
      broken(a, piece, "the transcript's line count is out of bounds");
    }
    // The lines this piece finished are the ones before the open line, newest last; older
    // ones were checked before.
    const auto finished = static_cast<std::size_t>(std::count(piece.begin(), piece.end(), '\n'));
    const std::size_t visible = std::min(finished, a.lines.size() - 1);
    for (std::size_t k = a.lines.size() - 1 - visible; k < a.lines.size(); ++k) {
      const std::string& line = a.lines[k];
      if (line.find_first_of("\r\n\t") != std::string::npos || !recomp::fuzz::validUtf8(line)) {
        recomp::fuzz::printEscaped("line", line);
        broken(a, piece, "a line holds a control character or invalid UTF-8");
      }
      std::string again = line;
      recomp::port::boundLine(again);
      if (line.size() > recomp::port::maxBoundedBytes(recomp::port::LineBound{}) || again != line) {
        recomp::fuzz::printEscaped("line", line);
        broken(a, piece, "a line is not bounded");
      }
    }
    std::optional<recomp::port::StepLine> last;
    for (std::size_t k = a.lines.size() - 1; k > a.lines.size() - 1 - visible && !last;) {
      last = recomp::port::parseStepLine(a.lines[--k]);
    }
    if (visible < finished && !last) {
      // The step lines this piece finished, if any, have scrolled away: the fields must still
      // be what some step line gives.
      if ((a.step != step || a.steps != steps || a.stepText != stepText) &&
          !recomp::port::parseStepLine("[" + std::to_string(a.step) + "/" +
                                       std::to_string(a.steps) + "] " + a.stepText)) {
        broken(a, piece, "the step fields hold what no step line gives");
      }
      continue;
    }
    const std::int64_t wantStep = last ? last->step : step;
    const std::int64_t wantSteps = last ? last->steps : steps;
    const std::string wantText = last ? last->text : stepText;
    if (a.step != wantStep || a.steps != wantSteps || a.stepText != wantText) {
      broken(a, piece, "the step fields changed other than through the last step line");
    }
  }
  recomp::port::boundLine(whole, small);
  if (grown != whole) {
    recomp::fuzz::printEscaped("bounded on the way", grown);
    recomp::fuzz::printEscaped("bounded once", whole);
    recomp::fuzz::fail("bounding a line on the way changed it");
  }
  return 0;
}
