// One left-to-right pass over the bytes. The translations behave as if applied one after the
// other, so the machine is split the same way:
//   - a cursor forward is recognised on the raw bytes (it is looked up as soon as an ESC is
//     seen, in every state but "in OSC"); its spaces, or nothing for a count of 0, are what
//     the rest of the machine sees;
//   - the states text, after ESC, in CSI and in OSC find line starts and the sequences that go;
//     the bytes of a sequence being read are written out at once and cut off again when it
//     turns out to be one, so a broken sequence needs no replay;
//   - CR LF is joined where a LF is appended, against what the output ends with.
#include "term/clean.h"

#include <cstdint>
#include <cstring>
#include <limits>

#include "term/clean_grammar.h"
#include "term/console_size.h"

namespace recomp::term {
namespace {

using namespace grammar;

// The spaces a cursor forward with these digits stands for.
std::uint64_t forwardCount(std::string_view digits) {
  if (digits.empty()) return 1;
  constexpr std::uint64_t maxNumber = std::numeric_limits<std::int64_t>::max();
  std::uint64_t n = 0;
  for (char c : digits) {
    const auto d = static_cast<std::uint64_t>(c - '0');
    if (n > (maxNumber - d) / 10) return 1;  // not a 64-bit number
    n = n * 10 + d;
  }
  // No console line is longer than the console is wide.
  constexpr std::uint64_t width = consoleColumns;
  return n < width ? n : width;
}

class Cleaner {
 public:
  explicit Cleaner(std::string_view in) : in_(in) { out_.reserve(in.size()); }

  std::string run() && {
    while (pos_ < in_.size()) {
      if (state_ != State::inOsc && in_[pos_] == escByte && cursorForward()) continue;
      switch (state_) {
        case State::plainText:
          text();
          break;
        case State::afterEsc:
          afterEsc();
          break;
        case State::inCsi:
          inCsi();
          break;
        case State::inOsc:
          inOsc();
          break;
      }
    }
    return std::move(out_);
  }

 private:
  enum class State { plainText, afterEsc, inCsi, inOsc };

  // ESC [ digits C at pos_: replaced by its spaces. A pending ESC or CSI meets a space and so
  // stays as text; a count of 0 leaves it pending, as if the sequence had never been there.
  bool cursorForward() {
    std::size_t p = pos_ + 1;
    if (p >= in_.size() || in_[p] != '[') return false;
    const std::size_t digits = ++p;
    while (p < in_.size() && isAsciiDigit(in_[p]))
      ++p;
    if (p >= in_.size() || in_[p] != 'C') return false;
    const std::uint64_t count = forwardCount(in_.substr(digits, p - digits));
    pos_ = p + 1;
    if (count > 0) {
      state_ = State::plainText;
      out_.append(count, ' ');
    }
    return true;
  }

  // Plain bytes up to the next ESC; at an ESC, the start of a sequence.
  void text() {
    if (in_[pos_] == escByte) {
      sequenceStart_ = out_.size();
      out_ += escByte;
      ++pos_;
      state_ = State::afterEsc;
      return;
    }
    const char* from = in_.data() + pos_;
    const auto* esc = static_cast<const char*>(std::memchr(from, escByte, in_.size() - pos_));
    const std::size_t length = esc ? static_cast<std::size_t>(esc - from) : in_.size() - pos_;
    appendText(in_.substr(pos_, length));
    pos_ += length;
  }

  void afterEsc() {
    switch (in_[pos_]) {
      case '[':
        out_ += '[';
        ++pos_;
        lineStart_ = LineStart::start;
        state_ = State::inCsi;
        return;
      case ']':
        if (belAfter(pos_ + 1)) {
          out_.resize(sequenceStart_);
          ++pos_;
          state_ = State::inOsc;
          return;
        }
        break;
      case '=':
      case '>':
        out_.resize(sequenceStart_);
        ++pos_;
        state_ = State::plainText;
        return;
      default:
        break;
    }
    state_ = State::plainText;  // a lone ESC: it stays, and this byte is read again as text
  }

  void inCsi() {
    const char c = in_[pos_];
    if (isAsciiDigit(c) || c == ';' || c == '?') {
      out_ += c;
      lineStart_ = next(lineStart_, c);
      ++pos_;
      return;
    }
    state_ = State::plainText;
    if (!isLetter(c)) return;  // not a sequence: its bytes stay, this one is read again
    out_.resize(sequenceStart_);
    ++pos_;
    if (c == 'H' && lineStart_ == LineStart::one) appendText("\n");
  }

  // Everything up to and including the BEL that belAfter found.
  void inOsc() {
    const auto* bel =
        static_cast<const char*>(std::memchr(in_.data() + pos_, belByte, in_.size() - pos_));
    pos_ = static_cast<std::size_t>(bel - in_.data()) + 1;
    state_ = State::plainText;
  }

  // Whether a BEL follows at `from` or later. Once none does, none ever will.
  bool belAfter(std::size_t from) {
    if (noBel_ || from >= in_.size()) return false;
    if (std::memchr(in_.data() + from, belByte, in_.size() - from)) return true;
    noBel_ = true;
    return false;
  }

  // Appends text that ends no sequence, turning every CR LF into LF, including a CR that
  // the output so far ends with.
  void appendText(std::string_view run) {
    if (run.empty()) return;
    if (run.front() == '\n' && !out_.empty() && out_.back() == '\r') out_.pop_back();
    std::size_t from = 0;
    for (std::size_t cr = run.find('\r'); cr != std::string_view::npos && cr + 1 < run.size();
         cr = run.find('\r', cr + 1)) {
      if (run[cr + 1] != '\n') continue;
      out_.append(run.substr(from, cr - from));
      from = cr + 1;
    }
    out_.append(run.substr(from));
  }

  std::string_view in_;
  std::string out_;
  std::size_t pos_ = 0;
  State state_ = State::plainText;
  std::size_t sequenceStart_ = 0;  // where the pending sequence's ESC stands in out_
  LineStart lineStart_ = LineStart::no;
  bool noBel_ = false;
};

}  // namespace

std::string Clean(std::string_view s) {
  return Cleaner{s}.run();
}

}  // namespace recomp::term
