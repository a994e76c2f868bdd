// CIM dateTime text (25 characters) to and from microseconds.
#include <cctype>
#include <cstdio>
#include <ctime>

#include "internal.h"

namespace testcimom::detail {
namespace {

// Parsing cuts fixed columns out of the text, and formatting writes the same columns back. Digits
// reads one column and does no bounds check of its own, so ParseDateTime must check the length
// before calling it. The character at position 21 separates the two forms: a colon marks an
// interval, a plus or minus a point in time. Both end up as one microsecond count with a flag that
// tells them apart.
bool Digits(std::string_view text, std::size_t from, std::size_t count, std::uint64_t& out) {
  out = 0;
  for (std::size_t i = from; i < from + count; ++i) {
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
    out = out * 10 + static_cast<std::uint64_t>(text[i] - '0');
  }
  return true;
}

constexpr std::uint64_t kMicrosPerSecond = 1000000;

}  // namespace

std::optional<BinaryTime> ParseDateTime(std::string_view text) {
  // The length test must stand first: it makes the index 14 and the column reads below valid.
  if (text.size() != 25 || text[14] != '.') return std::nullopt;
  std::uint64_t micros = 0;
  if (!Digits(text, 15, 6, micros)) return std::nullopt;
  if (text[21] == ':') {
    std::uint64_t days, hours, minutes, seconds, zero;
    if (!Digits(text, 0, 8, days) || !Digits(text, 8, 2, hours) || !Digits(text, 10, 2, minutes) ||
        !Digits(text, 12, 2, seconds) || !Digits(text, 22, 3, zero) || zero != 0)
      return std::nullopt;
    // For example 00000001020304.000005:000 is 1 day, 2 hours, 3 minutes and 4 seconds, so 93784
    // seconds, and gives 93784000005 microseconds.
    std::uint64_t total = ((days * 24 + hours) * 60 + minutes) * 60 + seconds;
    return BinaryTime{total * kMicrosPerSecond + micros, true};
  }
  if (text[21] != '+' && text[21] != '-') return std::nullopt;
  std::uint64_t year, month, day, hour, minute, second, offset;
  if (!Digits(text, 0, 4, year) || !Digits(text, 4, 2, month) || !Digits(text, 6, 2, day) ||
      !Digits(text, 8, 2, hour) || !Digits(text, 10, 2, minute) || !Digits(text, 12, 2, second) ||
      !Digits(text, 22, 3, offset))
    return std::nullopt;
  // Second 60 is let through for leap seconds; timegm carries it into the next minute.
  if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60)
    return std::nullopt;
  std::tm tm{};
  tm.tm_year = static_cast<int>(year) - 1900;
  tm.tm_mon = static_cast<int>(month) - 1;
  tm.tm_mday = static_cast<int>(day);
  tm.tm_hour = static_cast<int>(hour);
  tm.tm_min = static_cast<int>(minute);
  tm.tm_sec = static_cast<int>(second);
  std::int64_t seconds = timegm(&tm);
  // Local time is UTC plus the offset in minutes.
  std::int64_t shift = static_cast<std::int64_t>(offset) * 60;
  // 12:00 with +060 becomes 11:00 UTC, and with -060 it becomes 13:00 UTC.
  seconds += text[21] == '+' ? -shift : shift;
  // Times before 1970 are refused, because the result is unsigned and a negative count would wrap
  // to a huge one.
  if (seconds < 0) return std::nullopt;
  return BinaryTime{static_cast<std::uint64_t>(seconds) * kMicrosPerSecond + micros, false};
}

std::string FormatDateTime(std::uint64_t micros, bool interval) {
  char buffer[96];
  std::uint64_t seconds = micros / kMicrosPerSecond;
  unsigned long fraction = static_cast<unsigned long>(micros % kMicrosPerSecond);
  if (interval) {
    unsigned long long days = seconds / 86400;
    unsigned long rest = static_cast<unsigned long>(seconds % 86400);
    // The modulo keeps the day field at eight digits, as the largest 64-bit count comes to
    // 213503982 days. A rest of 7384 seconds is written as 020304.
    std::snprintf(buffer, sizeof buffer, "%08llu%02lu%02lu%02lu.%06lu:000", days % 100000000ULL,
                  rest / 3600, (rest / 60) % 60, rest % 60, fraction);
    return buffer;
  }
  std::time_t t = static_cast<std::time_t>(seconds);
  std::tm tm{};
  gmtime_r(&t, &tm);
  // The time is written in UTC with +000, so a text parsed with another offset comes back as the
  // same moment but with different digits.
  std::snprintf(buffer, sizeof buffer, "%04d%02d%02d%02d%02d%02d.%06lu+000", tm.tm_year + 1900,
                tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, fraction);
  return buffer;
}

}  // namespace testcimom::detail
