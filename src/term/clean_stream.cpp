// Where to cut: a prefix of the output may be cleaned on its own once the cleaner, having read
// it, stands in plain text, its output does not end with a CR, and none of its decisions looked
// past the prefix. From there, cleaning the rest alone gives what cleaning the whole would.
// The scan below follows the cleaner's machine on the raw bytes without making any output; it
// only tracks the state and whether the output would end with a CR.
#include "term/clean_stream.h"

#include <utility>

#include "core/utf8.h"
#include "term/clean.h"
#include "term/clean_grammar.h"

namespace recomp::term {
namespace {

using namespace grammar;

// What an ESC turns out to start, as far as a cursor forward goes.
struct Forward {
  enum Kind { none, unknown, nothing, spaces } kind;
  std::size_t end = 0;  // just past the C
};

Forward cursorForwardAt(std::string_view text, std::size_t esc) {
  std::size_t p = esc + 1;
  if (p == text.size()) return {Forward::unknown};
  if (text[p] != '[') return {Forward::none};
  const std::size_t digits = ++p;
  while (p < text.size() && isAsciiDigit(text[p]))
    ++p;
  if (p == text.size()) return {Forward::unknown};
  if (text[p] != 'C') return {Forward::none};
  const std::string_view count = text.substr(digits, p - digits);
  const bool zero = !count.empty() && count.find_first_not_of('0') == std::string_view::npos;
  return {zero ? Forward::nothing : Forward::spaces, p + 1};
}

// Whether an "ESC ]" with no BEL after it yet may still become an OSC (a BEL may come) or is
// taken as no sequence, which is what cleaning it now does.
enum class OpenOsc { wait, giveUp };

// The end of the longest prefix of `text` that can be cleaned on its own.
std::size_t settledEnd(std::string_view text, OpenOsc openOsc) {
  enum class State { plainText, afterEsc, inCsi };
  const std::size_t lastBel = text.rfind(belByte);
  State state = State::plainText;
  bool crAtEnd = false;  // the output so far would end with a CR, which a LF would join
  LineStart lineStart = LineStart::no;
  std::size_t settled = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const char c = text[pos];
    if (c == escByte) {
      const Forward forward = cursorForwardAt(text, pos);
      if (forward.kind == Forward::unknown) return settled;
      if (forward.kind != Forward::none) {
        pos = forward.end;
        if (forward.kind == Forward::spaces) {
          state = State::plainText;
          crAtEnd = false;
        }
        if (state == State::plainText && !crAtEnd) settled = pos;
        continue;
      }
    }
    switch (state) {
      case State::plainText:
        // A sequence that goes leaves the output as it was before its ESC, CR or not.
        if (c == escByte) {
          state = State::afterEsc;
        } else {
          crAtEnd = c == '\r';
        }
        ++pos;
        break;
      case State::afterEsc:
        if (c == '[') {
          state = State::inCsi;
          lineStart = LineStart::start;
          ++pos;
        } else if (c == ']' && lastBel != std::string_view::npos && lastBel > pos) {
          pos = text.find(belByte, pos + 1) + 1;  // the whole OSC goes
          state = State::plainText;
        } else if (c == ']' && openOsc == OpenOsc::wait) {
          return settled;
        } else if (c == '=' || c == '>') {
          state = State::plainText;
          ++pos;
        } else {
          state = State::plainText;  // a lone ESC stays; this byte is read again as text
          crAtEnd = false;
        }
        break;
      case State::inCsi:
        if (isAsciiDigit(c) || c == ';' || c == '?') {
          lineStart = next(lineStart, c);
          ++pos;
        } else if (isLetter(c)) {
          state = State::plainText;
          if (c == 'H' && lineStart == LineStart::one) crAtEnd = false;  // a LF, joining a CR
          ++pos;
        } else {
          state = State::plainText;  // not a sequence: its bytes stay, this one is read again
          crAtEnd = false;
        }
        break;
    }
    if (state == State::plainText && !crAtEnd) settled = pos;
  }
  return settled;
}

// The length of the UTF-8 character that `s` ends in the middle of, or 0. Its first byte is the
// last one that is no continuation byte; a decoder reaches it as the start of a character
// whether or not the text is cut there.
std::size_t unfinishedCharacter(std::string_view s) {
  const std::size_t from = s.size() > 3 ? s.size() - 3 : 0;
  for (std::size_t i = s.size(); i > from;) {
    if (isUtf8Continuation(s[--i])) continue;
    const std::size_t length = utf8SequenceLength(s[i]);
    return s.size() - i < length ? s.size() - i : 0;
  }
  return 0;
}

}  // namespace

std::string CleanStream::feed(std::string_view block) {
  std::string joined;
  std::string_view text = block;
  if (!held_.empty()) {
    joined = std::exchange(held_, {});
    joined += block;
    text = joined;
  }
  std::size_t cut = settledEnd(text, OpenOsc::wait);
  if (text.size() - cut > cleanHoldLimit) cut = settledEnd(text, OpenOsc::giveUp);
  if (text.size() - cut > cleanHoldLimit) cut = text.size();
  held_.assign(text.substr(cut));

  std::string out = std::exchange(unsent_, {});
  out += Clean(text.substr(0, cut));
  const std::size_t open = unfinishedCharacter(out);
  unsent_.assign(out, out.size() - open);
  out.resize(out.size() - open);
  return out;
}

std::string CleanStream::finish() {
  std::string out = std::exchange(unsent_, {});
  out += Clean(std::exchange(held_, {}));
  return out;
}

}  // namespace recomp::term
