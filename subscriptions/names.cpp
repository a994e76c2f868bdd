// Name patterns of subscription filters and listener destinations. Each reader
// follows the scanf pattern the Names are written in ("%*[^:]:%[^-]",
// "IndicationFilter:IPMIPEF-%d-%d", "%*4s:%02x:%d"), over a bounded view.
#include "subscriptions/names.h"

#include <algorithm>
#include <cstdint>

namespace halvet::subscriptions {
namespace {

// A cursor over a Name with the few scanf conversions the patterns use.
class Scanner {
 public:
  explicit Scanner(std::string_view text) : rest_(text) {}

  // A literal text that must follow at once.
  bool Literal(std::string_view literal) {
    if (!rest_.starts_with(literal)) return false;
    rest_.remove_prefix(literal.size());
    return true;
  }

  // "%*Ns": blanks, then one to `width` non-blank characters, skipped.
  bool SkipWord(std::size_t width) {
    SkipBlanks();
    std::size_t n = 0;
    while (n < width && n < rest_.size() && !IsBlank(rest_[n])) ++n;
    rest_.remove_prefix(n);
    return n > 0;
  }

  // "%d" and "%Nx": blanks, an optional sign, then digits of `base`, at most
  // `width` characters with the sign (0: no limit). The value wraps at 32
  // bits, so an overlong number still yields its low bits and never
  // overflows.
  bool Number(unsigned base, std::size_t width, std::uint32_t& value) {
    SkipBlanks();
    std::size_t limit = width == 0 ? rest_.size() : std::min(width, rest_.size());
    std::size_t n = 0;
    bool negative = false;
    if (n < limit && (rest_[n] == '+' || rest_[n] == '-')) {
      negative = rest_[n] == '-';
      ++n;
    }
    std::uint32_t result = 0;
    std::size_t digits = 0;
    for (; n < limit; ++n, ++digits) {
      int digit = DigitValue(rest_[n]);
      if (digit < 0 || static_cast<unsigned>(digit) >= base) break;
      result = result * base + static_cast<std::uint32_t>(digit);
    }
    if (digits == 0) return false;
    rest_.remove_prefix(n);
    value = negative ? 0u - result : result;
    return true;
  }

 private:
  static bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
  }
  static int DigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }
  void SkipBlanks() {
    while (!rest_.empty() && IsBlank(rest_.front())) rest_.remove_prefix(1);
  }

  std::string_view rest_;
};

unsigned char LowByte(std::uint32_t value) { return static_cast<unsigned char>(value & 0xFFu); }

}  // namespace

bool ReadFilterType(std::string_view name, std::string_view& type) {
  std::size_t colon = name.find(':');
  // "%*[^:]" needs at least one character before the ":".
  if (colon == std::string_view::npos || colon == 0) return false;
  std::string_view rest = name.substr(colon + 1);
  std::string_view candidate = rest.substr(0, rest.find('-'));
  if (candidate.empty() || candidate.size() >= kFilterTypeSize) return false;
  type = candidate;
  return true;
}

bool ReadEventFilterNumber(std::string_view name, unsigned char& number) {
  std::size_t colon = name.find(':');
  std::size_t dash = name.rfind('-');
  if (colon == std::string_view::npos || dash == std::string_view::npos || dash < colon) {
    return false;
  }
  std::uint32_t value = 0;
  Scanner scanner(name.substr(dash + 1));
  number = scanner.Number(10, 0, value) ? LowByte(value) : 0;
  return true;
}

HandlerNumbers ReadHandlerNumbers(std::string_view name) {
  HandlerNumbers numbers;
  Scanner scanner(name);
  std::uint32_t value = 0;
  if (!scanner.SkipWord(4) || !scanner.Literal(":") || !scanner.Number(16, 2, value)) {
    return numbers;
  }
  numbers.channel = LowByte(value);
  if (scanner.Literal(":") && scanner.Number(10, 0, value)) numbers.destination = LowByte(value);
  return numbers;
}

IpmiSubscription ReadIpmiSubscription(std::string_view filterName, std::string_view handlerName) {
  IpmiSubscription subscription;
  unsigned char number = 0;
  if (ReadEventFilterNumber(filterName, number)) subscription.eventFilter = number;
  subscription.handler = ReadHandlerNumbers(handlerName);
  return subscription;
}

}  // namespace halvet::subscriptions
