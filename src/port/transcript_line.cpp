#include "port/transcript_line.h"

#include <algorithm>
#include <array>
#include <utility>

#include "core/text.h"
#include "core/utf8.h"

namespace recomp::port {
namespace {

// The byte offset `count` code points after byte `from`, or the end of `s`.
std::size_t forward(std::string_view s, std::size_t from, std::size_t count) {
  std::size_t at = from;
  for (; count > 0 && at < s.size(); --count) {
    ++at;
    while (at < s.size() && isUtf8Continuation(s[at]))
      ++at;
  }
  return at;
}

// The byte offset where the last `count` code points of `s` begin, or 0.
std::size_t backward(std::string_view s, std::size_t count) {
  std::size_t at = s.size();
  for (; count > 0 && at > 0; --count) {
    --at;
    while (at > 0 && isUtf8Continuation(s[at]))
      --at;
  }
  return at;
}

}  // namespace

void boundLine(std::string& line, LineBound bound) {
  if (line.size() <= 2 * bound.ends) return;  // no more code points than bytes
  const std::size_t headEnd = forward(line, 0, bound.ends);
  const std::size_t tailStart = backward(line, bound.ends);
  if (headEnd >= tailStart) return;

  // The byte ranges kept, by their starts.
  using Range = std::pair<std::size_t, std::size_t>;
  std::array<Range, 3> kept{Range{0, headEnd}, Range{tailStart, line.size()}, Range{0, 0}};
  std::size_t count = 2;
  if (const std::size_t stop = line.find(stopMarker); stop != std::string::npos) {
    kept[count++] = {stop, forward(line, stop + stopMarker.size(), bound.afterStop)};
  }
  std::sort(kept.begin(), kept.begin() + static_cast<std::ptrdiff_t>(count));

  std::array<Range, 3> runs{};  // the kept ranges, those that meet or overlap joined
  std::size_t runCount = 0;
  for (std::size_t i = 0; i < count; ++i) {
    if (runCount > 0 && kept[i].first <= runs[runCount - 1].second) {
      runs[runCount - 1].second = std::max(runs[runCount - 1].second, kept[i].second);
    } else {
      runs[runCount++] = kept[i];
    }
  }
  if (runCount == 1) return;  // nothing is left out

  std::string bounded;
  for (std::size_t i = 0; i < runCount; ++i) {
    if (i > 0) bounded += gapMarker;
    bounded.append(line, runs[i].first, runs[i].second - runs[i].first);
  }
  line = std::move(bounded);
}

std::vector<std::string> outputTail(const std::deque<std::string>& lines, std::size_t count) {
  std::vector<std::string> tail;
  for (auto it = lines.rbegin(); it != lines.rend() && tail.size() < count; ++it) {
    std::string_view line = *it;
    while (!line.empty() && line.back() == ' ')
      line.remove_suffix(1);
    if (trimSpace(line).empty()) continue;
    tail.emplace_back(line);
  }
  std::ranges::reverse(tail);
  return tail;
}

}  // namespace recomp::port
