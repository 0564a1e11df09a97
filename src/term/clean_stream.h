// Cleaning output that arrives in pieces: a control sequence, a CR LF pair or a UTF-8
// character that a read cuts in two is held back and cleaned together with the next piece.
#pragma once

#include <string>
#include <string_view>

namespace recomp::term {

class CleanStream {
 public:
  // The cleaned text of everything fed so far that can no longer change; an unfinished tail
  // of `block` is kept for the next call.
  std::string feed(std::string_view block);
  // The end of the output: whatever is held, cleaned as it stands.
  std::string finish();

 private:
  std::string held_;
};

}  // namespace recomp::term
