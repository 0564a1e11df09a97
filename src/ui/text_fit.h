// Word wrapping and middle-ellipsis shortening. Both take the measuring function, so they do
// not depend on any face.
#pragma once

#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace recomp::ui {

// A borrowed "width of this text" function; the callable must outlive the reference.
class MeasureRef {
 public:
  template <class F>
  requires std::is_invocable_r_v<double, F&, std::string_view> &&
      (!std::is_same_v<std::remove_cvref_t<F>, MeasureRef>)
          MeasureRef(F&& f)  // NOLINT(bugprone-forwarding-reference-overload): a borrowed callable
      : object_(const_cast<void*>(static_cast<const void*>(&f))),
        call_([](void* o, std::string_view s) -> double {
          return (*static_cast<std::remove_reference_t<F>*>(o))(s);
        }) {}

  double operator()(std::string_view s) const { return call_(object_, s); }

 private:
  void* object_;
  double (*call_)(void*, std::string_view);
};

// Greedy word wrap to width `w`: paragraphs at every "\n", words at runs of Unicode white
// space, a word wider than `w` alone on its line, a paragraph without words one empty line.
std::vector<std::string> wrap(std::string_view s, double w, MeasureRef width);

// `s` shortened in the middle with " … " until it is at most `w` wide, cutting between code
// points; at least two code points are kept at each end, and texts of fewer than ten code
// points are never cut. The result is that of this loop over the L code points of `s`:
//   text = s; for (n = L / 2; n > 4 && width(text) > w; --n)
//     text = first n / 2 code points + " … " + last n / 2 code points;
// It is found with a few measurements of short texts (prefixes of `s` and cuts), which gives
// the loop's result as long as a prefix is never wider than a longer one and a cut never
// wider than one that keeps more (so for every monospaced text and practical other text).
std::string fit(std::string_view s, double w, MeasureRef width);

// The byte offset of every code point of `s`, then s.size(); a byte that starts no valid
// UTF-8 sequence counts as a code point of its own.
std::vector<std::size_t> codePointStarts(std::string_view s);

}  // namespace recomp::ui
