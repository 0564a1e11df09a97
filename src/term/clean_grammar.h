// The pieces of the console's control-sequence grammar that the cleaner and the stream
// cleaner's cut finder both follow.
#pragma once

namespace recomp::term::grammar {

inline constexpr char kEsc = '\x1b';
inline constexpr char kBel = '\x07';

inline bool isDigit(char c) {
  return c >= '0' && c <= '9';
}
inline bool isLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// How far the parameters of a CSI sequence follow "digits ; 1", the one shape that, ended by
// H, moves to column 1 of a row (which leaves a LF).
enum class LineStart { kStart, kDigits, kSemicolon, kOne, kNo };

inline LineStart next(LineStart at, char c) {
  switch (at) {
    case LineStart::kStart:
      return isDigit(c) ? LineStart::kDigits : LineStart::kNo;
    case LineStart::kDigits:
      if (isDigit(c)) return LineStart::kDigits;
      return c == ';' ? LineStart::kSemicolon : LineStart::kNo;
    case LineStart::kSemicolon:
      return c == '1' ? LineStart::kOne : LineStart::kNo;
    case LineStart::kOne:
    case LineStart::kNo:
      break;
  }
  return LineStart::kNo;
}

}  // namespace recomp::term::grammar
