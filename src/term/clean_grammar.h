// The pieces of the console's control-sequence grammar that the cleaner and the stream
// cleaner's cut finder both follow.
#pragma once

#include "core/text.h"

namespace recomp::term::grammar {

inline constexpr char escByte = '\x1b';
inline constexpr char belByte = '\x07';

inline bool isLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// How far the parameters of a CSI sequence follow "digits ; 1", the one shape that, ended by
// H, moves to column 1 of a row (which leaves a LF).
enum class LineStart { start, digits, semicolon, one, no };

inline LineStart next(LineStart at, char c) {
  switch (at) {
    case LineStart::start:
      return isAsciiDigit(c) ? LineStart::digits : LineStart::no;
    case LineStart::digits:
      if (isAsciiDigit(c)) return LineStart::digits;
      return c == ';' ? LineStart::semicolon : LineStart::no;
    case LineStart::semicolon:
      return c == '1' ? LineStart::one : LineStart::no;
    case LineStart::one:
    case LineStart::no:
      break;
  }
  return LineStart::no;
}

}  // namespace recomp::term::grammar
