/*
 * Builds log lines and message box text piece by piece in a caller's fixed buffer, cutting
 * whatever does not fit. The time zone is sampled beforehand through a callback; after that,
 * stamping an entry takes only a comparison and integer arithmetic. Each log entry starts with
 * that local time stamp and ends through endLine, so a cut entry still closes its line. Entries
 * are appended after any text already in the buffer, so a caller reusing one clears it first.
 */
#include "app/fatal_report.h"

#include <algorithm>
#include <array>

namespace recomp::app {

FixedText& FixedText::operator<<(std::string_view text) noexcept {
  // The size never exceeds the storage, so this subtraction cannot wrap; a full buffer gives 0 and
  // the append does nothing.
  const std::size_t n = std::min(text.size(), storage_.size() - size_);
  std::ranges::copy(text.substr(0, n), storage_.begin() + static_cast<std::ptrdiff_t>(size_));
  size_ += n;
  return *this;
}

FixedText& FixedText::decimal(long long value, int width) noexcept {
  std::array<char, 24> digits{};
  std::size_t n = 0;
  // Counted in the negative range, where the most negative value fits too.
  long long rest = value < 0 ? value : -value;
  do {
    // The remainder of a negative number is zero or negative, so subtracting it moves up from '0':
    // -42 yields '2', then '4', reversed below.
    digits[n++] = static_cast<char>('0' - rest % 10);
    rest /= 10;
  } while (rest != 0);
  // The sign is not counted in the width: -5 at width 2 becomes "-05". Widths beyond the digit
  // array are cut to its size.
  while (n < digits.size() && static_cast<int>(n) < width)
    digits[n++] = '0';
  if (value < 0) *this << '-';
  std::reverse(digits.begin(), digits.begin() + static_cast<std::ptrdiff_t>(n));
  return *this << std::string_view{digits.data(), n};
}

FixedText& FixedText::hex(std::uintptr_t value, int width) noexcept {
  std::array<char, 2 * sizeof value> digits{};
  std::size_t n = 0;
  do {
    digits[n++] = "0123456789abcdef"[value % 16];
    value /= 16;
  } while (value != 0);
  while (n < digits.size() && static_cast<int>(n) < width)
    digits[n++] = '0';
  std::reverse(digits.begin(), digits.begin() + static_cast<std::ptrdiff_t>(n));
  return *this << "0x" << std::string_view{digits.data(), n};
}

FixedText& FixedText::endLine() noexcept {
  if (storage_.empty()) return *this;
  if (size_ == storage_.size()) --size_;
  return *this << '\n';
}

const char* FixedText::terminated() noexcept {
  if (storage_.empty()) return "";
  if (size_ == storage_.size()) --size_;
  storage_[size_] = '\0';
  return storage_.data();
}

ZoneOffsets ZoneOffsets::around(long long now, const std::function<int(long long)>& offsetAt) {
  constexpr long long day = 24LL * 60 * 60;
  ZoneOffsets zone;
  zone.before_ = zone.after_ = offsetAt(now);
  // Zones change at most a few times a year, never twice within a day: a day's steps find the
  // next change, halving the step then finds its second.
  long long unchanged = now;
  // When no step sees another offset, changeAt_ keeps its far-future default and `at` returns
  // before_ for any earlier time.
  for (long long t = now + day; t <= now + 400 * day; t += day) {
    if (offsetAt(t) == zone.before_) {
      unchanged = t;
      continue;
    }
    long long changed = t;
    // `unchanged` always has the old offset and `changed` a different one, so the loop ends with
    // `changed` at the first second of the new offset.
    while (changed - unchanged > 1) {
      const long long middle = unchanged + (changed - unchanged) / 2;
      (offsetAt(middle) == zone.before_ ? unchanged : changed) = middle;
    }
    zone.changeAt_ = changed;
    zone.after_ = offsetAt(changed);
    break;
  }
  return zone;
}

namespace {

struct CivilDate {
  long long year;
  int month, day;
};

// The proleptic Gregorian date `days` after 1970-01-01 (era-based, the inverse of the day count
// of sys::civilSeconds).
CivilDate civilDate(long long days) noexcept {
  // Counts from 0000-03-01 instead, so a leap day falls at the end of its year. Day 0 becomes
  // 719468: era 4, year 369 of the era, day 306 of that year, month index 10, which gives 1
  // January 1970.
  days += 719468;
  const long long era = (days >= 0 ? days : days - 146096) / 146097;
  const long long doe = days - era * 146097;
  const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long long mp = (5 * doy + 2) / 153;
  const int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  // January and February close a year begun in March, so they belong to the next calendar year.
  return {yoe + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

}  // namespace

void appendRfc3339(FixedText& out, long long t, int offsetSeconds) noexcept {
  constexpr long long day = 24LL * 60 * 60;
  const long long local = t + offsetSeconds;
  // Rounds down before 1970 too, keeping the second of the day non-negative: local -1 gives day -1
  // and second 86399, 23:59:59.
  const long long days = local >= 0 ? local / day : -((-local + day - 1) / day);
  const long long second = local - days * day;
  const CivilDate date = civilDate(days);
  out.decimal(date.year, 4) << '-';
  out.decimal(date.month, 2) << '-';
  out.decimal(date.day, 2) << 'T';
  out.decimal(second / 3600, 2) << ':';
  out.decimal(second / 60 % 60, 2) << ':';
  out.decimal(second % 60, 2);
  if (offsetSeconds == 0) {
    out << 'Z';
    return;
  }
  // The sign is written separately, since an offset such as -1800 has zero hours and would
  // otherwise lose it: "-00:30".
  const int minutes = (offsetSeconds < 0 ? -offsetSeconds : offsetSeconds) / 60;
  out << (offsetSeconds < 0 ? '-' : '+');
  out.decimal(minutes / 60, 2) << ':';
  out.decimal(minutes % 60, 2);
}

void appendPanicEntry(FixedText& out, long long now, const ZoneOffsets& zone,
                      std::string_view value, std::span<const sys::CrashFrame> frames) noexcept {
  appendRfc3339(out, now, zone.at(now));
  out << " panic: " << value;
  for (const sys::CrashFrame& frame : frames) {
    out << "\n  ";
    if (frame.module) out << frame.module << '+';
    out.hex(frame.address);
  }
  out.endLine();
}

void appendStopEntry(FixedText& out, long long now, const ZoneOffsets& zone,
                     std::string_view value) noexcept {
  appendRfc3339(out, now, zone.at(now));
  out << " stopped: " << value;
  out.endLine();
}

void appendBoxText(FixedText& out, std::string_view value, std::string_view logPath) noexcept {
  out << "The installer stopped: " << value << "\n\nDetails: " << logPath;
}

}  // namespace recomp::app
