// The crash report's text, made without the heap: the crash may have come from inside the
// allocator, with its lock held.
#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

#include "sys/stack_trace.h"

namespace recomp::app {

// Text appended into storage it does not own; what does not fit is cut off.
class FixedText {
 public:
  explicit FixedText(std::span<char> storage) noexcept : storage_(storage) {}

  FixedText& operator<<(std::string_view text) noexcept;
  FixedText& operator<<(char c) noexcept { return *this << std::string_view{&c, 1}; }
  // `value` in decimal, with leading zeros up to `width` digits.
  FixedText& decimal(long long value, int width = 0) noexcept;
  // `value` as "0x" and lower-case hexadecimal digits, with leading zeros up to `width` digits.
  FixedText& hex(std::uintptr_t value, int width = 0) noexcept;
  // Ends the text with a line feed; when the storage is full, the line feed replaces the last
  // character, so that even a cut entry ends its line.
  FixedText& endLine() noexcept;
  // Ends the text with a NUL (not part of `view`), cutting the last character when full.
  const char* terminated() noexcept;

  std::string_view view() const noexcept { return {storage_.data(), size_}; }
  void clear() noexcept { size_ = 0; }

 private:
  std::span<char> storage_;
  std::size_t size_ = 0;
};

// The local time's offset from UTC at any moment of a run, known without reading the zone
// database in a crash handler: taken at start-up for now and for after the zone's next change
// (summer time beginning or ending) within the coming year.
class ZoneOffsets {
 public:
  constexpr ZoneOffsets() = default;

  // `offsetAt(t)`: the zone's offset in seconds east of UTC at `t` (seconds since 1970, UTC).
  static ZoneOffsets around(long long now, const std::function<int(long long)>& offsetAt);

  int at(long long t) const noexcept { return t < changeAt_ ? before_ : after_; }

 private:
  long long changeAt_ = LLONG_MAX;
  int before_ = 0;
  int after_ = 0;
};

// RFC 3339 with whole seconds of the UTC time `t` seen at `offsetSeconds` from UTC:
// 2025-03-01T14:05:09+01:00, or ...Z at offset zero.
void appendRfc3339(FixedText& out, long long t, int offsetSeconds) noexcept;

// The log entry "<time> panic: <value>\n<one frame per line>\n".
void appendPanicEntry(FixedText& out, long long now, const ZoneOffsets& zone,
                      std::string_view value, std::span<const sys::CrashFrame> frames) noexcept;

// The log entry "<time> stopped: <value>\n".
void appendStopEntry(FixedText& out, long long now, const ZoneOffsets& zone,
                     std::string_view value) noexcept;

// The fatal stop's message box text: "The installer stopped: <value>\n\nDetails: <log path>".
void appendBoxText(FixedText& out, std::string_view value, std::string_view logPath) noexcept;

}  // namespace recomp::app
