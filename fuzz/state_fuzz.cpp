// The state file both ways. Arbitrary bytes decoded over a state, then written and read back,
// give the same state; arbitrary field texts are written as a JSON object of exactly the three
// keys, in valid UTF-8 without "<", ">", "&" or a raw line separator, and read back unchanged
// where they were valid UTF-8. Input: one byte (odd: the first check, on the rest; even: the
// second, on the rest as root NUL game NUL built).
#include <cstddef>
#include <cstdint>
#include <string>

#include "check.h"
#include "port/state.h"
#include "split.h"

namespace {

using recomp::port::state;

void checkEncoding(const state& st, const std::string& text) {
  const bool ok = text.starts_with("{\n  \"root\": ") && text.ends_with("\n}") &&
                  text.find_first_of("<>&") == std::string::npos &&
                  text.find("\xe2\x80\xa8") == std::string::npos &&
                  text.find("\xe2\x80\xa9") == std::string::npos && recomp::fuzz::validUtf8(text);
  if (!ok) {
    recomp::fuzz::printEscaped("root", st.Root);
    recomp::fuzz::printEscaped("game", st.Game);
    recomp::fuzz::printEscaped("built", st.Built);
    recomp::fuzz::printEscaped("encoded", text);
    recomp::fuzz::fail("the state file's text breaks its form");
  }
}

// The state read from `text` over a state whose every field differs from any decoded one.
state readBack(const std::string& text) {
  state back{"\xff", "\xff", "\xff"};
  recomp::port::decodeStateOver(back, text);
  return back;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return -1;
  const std::string_view rest{reinterpret_cast<const char*>(data) + 1, size - 1};
  if ((data[0] & 1) != 0) {
    state st{"root", "game", "built"};
    recomp::port::decodeStateOver(st, rest);
    const std::string text = recomp::port::encodeState(st);
    checkEncoding(st, text);
    if (readBack(text) != st) {
      recomp::fuzz::printEscaped("encoded", text);
      recomp::fuzz::fail("a decoded state does not survive writing and reading");
    }
    return 0;
  }
  const auto fields = recomp::fuzz::splitInput(data + 1, size - 1, 3);
  state st;
  st.Root = fields[0];
  if (fields.size() > 1) st.Game = fields[1];
  if (fields.size() > 2) st.Built = fields[2];
  const std::string text = recomp::port::encodeState(st);
  checkEncoding(st, text);
  const state back = readBack(text);
  const auto same = [](const std::string& in, const std::string& out) {
    return recomp::fuzz::validUtf8(out) && (!recomp::fuzz::validUtf8(in) || in == out);
  };
  if (!same(st.Root, back.Root) || !same(st.Game, back.Game) || !same(st.Built, back.Built)) {
    recomp::fuzz::printEscaped("encoded", text);
    recomp::fuzz::fail("written fields do not read back");
  }
  return 0;
}
