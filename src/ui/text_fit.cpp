#include "ui/text_fit.h"

#include <cstdint>
#include <tuple>

#include "core/utf8.h"

namespace recomp::ui {
namespace {

// Unicode's White_Space property.
bool isSpace(char32_t c) {
  switch (c) {
    case '\t':
    case '\n':
    case '\v':
    case '\f':
    case '\r':
    case ' ':
    case 0x85:
    case 0xa0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202f:
    case 0x205f:
    case 0x3000:
      return true;
    default:
      return c >= 0x2000 && c <= 0x200a;
  }
}

// Code point boundaries of a text, decoded only as far as they are asked for: forward from
// the start and backward from the end, so that a long text costs no more than its ends.
class Boundaries {
 public:
  explicit Boundaries(std::string_view s) : s_(s), front_{0}, back_{s.size()} {}

  // Whether the text has at least n code points; each takes at most four bytes.
  bool hasAtLeast(std::size_t n) {
    return s_.size() >= 4 * n || afterFirst(n) != std::string_view::npos;
  }
  // The byte offset after the first n code points; npos when there are fewer.
  std::size_t afterFirst(std::size_t n) {
    while (front_.size() <= n && front_.back() < s_.size())
      front_.push_back(front_.back() + decodeUtf8(s_.substr(front_.back())).first);
    return n < front_.size() ? front_[n] : std::string_view::npos;
  }
  // The byte offset where the last n code points begin; n is at most the count.
  std::size_t beforeLast(std::size_t n) {
    while (back_.size() <= n)
      back_.push_back(startBefore(back_.back()));
    return back_[n];
  }
  bool counted() const { return front_.back() == s_.size(); }
  std::size_t count() {
    (void)afterFirst(s_.size());
    return front_.size() - 1;
  }

 private:
  // The start of the code point that ends at byte `end`, a boundary: a lead byte followed
  // only by continuation bytes up to `end` when together they are one valid sequence, else
  // the single byte before `end` (no valid sequence spans a boundary or holds a lead byte
  // after its first).
  std::size_t startBefore(std::size_t end) const {
    const std::size_t lowest = end >= 4 ? end - 4 : 0;
    std::size_t at = end - 1;
    while (at > lowest && isUtf8Continuation(s_[at]))
      --at;
    if (at + 1 < end && !isUtf8Continuation(s_[at]) &&
        decodeUtf8(s_.substr(at)).first == end - at) {
      return at;
    }
    return end - 1;
  }

  std::string_view s_;
  std::vector<std::size_t> front_;  // starts of the first code points, then their end
  std::vector<std::size_t> back_;   // the end, then starts of the last code points backwards
};

// Whether all of `s` fits, found from its prefixes, which are never wider than the whole
// text: doubling prefixes until one is too wide, or the whole text is measured.
template <class Fits>
bool fitsWhole(std::string_view s, Boundaries& points, Fits fitsIn) {
  for (std::size_t n = 32;; n *= 2) {
    const std::size_t end = points.afterFirst(n);
    if (end == std::string_view::npos || end == s.size()) return fitsIn(s);
    if (!fitsIn(s.substr(0, end))) return false;
  }
}

}  // namespace

std::vector<std::size_t> codePointStarts(std::string_view s) {
  std::vector<std::size_t> starts;
  for (std::size_t i = 0; i < s.size(); i += decodeUtf8(s.substr(i)).first)
    starts.push_back(i);
  starts.push_back(s.size());
  return starts;
}

std::vector<std::string> wrap(std::string_view s, double w, MeasureRef width) {
  std::vector<std::string> lines;
  for (;;) {
    const auto nl = s.find('\n');
    const std::string_view paragraph = s.substr(0, nl);
    std::string line;
    std::size_t i = 0;
    while (i < paragraph.size()) {
      // Skip white space, then take everything up to the next white space as a word.
      auto [n, cp] = decodeUtf8(paragraph.substr(i));
      if (isSpace(cp)) {
        i += n;
        continue;
      }
      const std::size_t start = i;
      while (i < paragraph.size()) {
        std::tie(n, cp) = decodeUtf8(paragraph.substr(i));
        if (isSpace(cp)) break;
        i += n;
      }
      const std::string_view word = paragraph.substr(start, i - start);
      if (line.empty()) {
        line = word;
        continue;
      }
      std::string joined = line + " ";
      joined += word;
      if (width(joined) > w) {
        lines.push_back(std::move(line));
        line = word;
      } else {
        line = std::move(joined);
      }
    }
    lines.push_back(std::move(line));
    if (nl == std::string_view::npos) return lines;
    s.remove_prefix(nl + 1);
  }
}

std::string fit(std::string_view s, double w, MeasureRef width) {
  Boundaries points(s);
  if (!points.hasAtLeast(10)) return std::string{s};
  // Comparisons read "not wider than", as the loop's "while wider" does, so that a width
  // that compares with nothing (NaN) leaves the text whole.
  const auto fitsIn = [&](std::string_view t) { return !(width(t) > w); };
  if (fitsWhole(s, points, fitsIn)) return std::string{s};

  // The cuts are tried widest first, keeping h = L / 4 down to 2 code points at each end
  // (see the header), and the last one is taken without a look: the result keeps the
  // largest h in [3, L / 4] whose cut fits, or 2. Cuts grow with h, so the ones that fit lie
  // below one boundary, which a search from the small end finds in a few short measurements.
  const auto cut = [&](std::size_t h) {
    std::string t{s.substr(0, points.afterFirst(h))};
    t += " \u2026 ";
    t += s.substr(points.beforeLast(h));
    return t;
  };
  const auto fitsCut = [&](std::size_t h) { return fitsIn(cut(h)); };
  std::size_t good = 2;  // the fallback when no larger cut fits
  std::size_t bad = 0;   // the smallest h seen not to fit; 0 while none
  // A text short enough to have been measured whole gets the widest cut first: it is half
  // as long, and it is the answer whenever it fits.
  if (points.counted()) {
    const std::size_t widest = points.count() / 4;
    if (widest <= good) return cut(good);
    if (fitsCut(widest)) return cut(widest);
    bad = widest;
  }
  for (std::size_t h = 3; bad == 0;) {
    const bool last = !points.hasAtLeast(4 * h);
    if (last) {
      h = points.count() / 4;
      if (h <= good) break;
    }
    if (!fitsCut(h)) {
      bad = h;
    } else if (last) {
      good = h;
      break;
    } else {
      good = h;
      h *= 2;
    }
  }
  while (bad > good + 1) {
    const std::size_t mid = good + (bad - good) / 2;
    (fitsCut(mid) ? good : bad) = mid;
  }
  return cut(good);
}

}  // namespace recomp::ui
