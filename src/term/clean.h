// Plain text out of what a console renders.
#pragma once

#include <string>
#include <string_view>

namespace recomp::term {

// `s` without terminal control sequences:
//   ESC [ n C                 cursor forward: n spaces (no digits, or too many for a 64-bit
//                             number: 1; 0: nothing; more than the console's 250 columns: 250)
//   ESC [ n ; 1 H             to column 1 of a row: a line feed
//   ESC [ [0-9;?]* letter     every other CSI sequence: removed
//   ESC ] ... BEL             an OSC sequence up to the next BEL: removed
//   ESC =, ESC >              keypad modes: removed
//   CR LF                     LF
// These act as four passes in this order over the whole text, each seeing what the one
// before made (a removed "ESC[0C" lets the bytes on either side meet). Everything else stays:
// lone CRs, BELs, other control bytes, an ESC that starts none of these, invalid UTF-8, and a
// sequence cut off at the end of `s` (no state is kept between calls).
std::string Clean(std::string_view s);

}  // namespace recomp::term
