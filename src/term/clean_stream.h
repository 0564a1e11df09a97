// Cleaning output that arrives in pieces: a control sequence, a CR LF pair or a UTF-8
// character that a read cuts in two is held back and cleaned together with the next piece.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace recomp::term {

// The most bytes a stream holds back. What is held is the unfinished end of the output: a
// control sequence not yet ended, a CR (and what follows it that cleans to nothing, such as
// "\x1b[K"), since a LF may still come and join it, and everything from an "ESC ]" for which
// no BEL has come yet, since a later BEL makes all of it one OSC. A tail longer than this
// stops waiting for its BEL and goes out as if none came; if it is still too long, it goes out
// as it stands.
inline constexpr std::size_t cleanHoldLimit = 4096;

// For any output cut into blocks in any way, the results of `feed` for each block followed by
// `finish()` are exactly Clean of the whole output, as long as nothing held ever grows past
// cleanHoldLimit. No result ends inside a UTF-8 character, so decoding the results one by one
// gives the same characters as decoding them joined.
class CleanStream {
 public:
  // The cleaned text of everything fed so far that can no longer change; an unfinished tail
  // of `block` is kept for the next call.
  std::string feed(std::string_view block);
  // The end of the output: whatever is held, cleaned as it stands.
  std::string finish();

 private:
  std::string held_;    // raw output not cleaned yet: its meaning may still change
  std::string unsent_;  // cleaned bytes that begin a UTF-8 character, waiting for the rest
};

}  // namespace recomp::term
