// Reading the numbers and the filter type out of the Name texts of filters and
// listener destinations, without ever reading past the end of a Name.
#ifndef HALVET_SUBSCRIPTIONS_NAMES_H
#define HALVET_SUBSCRIPTIONS_NAMES_H

#include <cstddef>
#include <optional>
#include <string_view>

namespace halvet::subscriptions {

// The filter type buffer holds this many characters, terminator included.
inline constexpr std::size_t kFilterTypeSize = 64;

// The type of a filter Name "<prefix>:<type>-<rest>": the characters after the
// first ":" up to the next "-" or the end. The prefix and the type must each
// have at least one character. Returns false when the type cannot be read, and
// also when it has kFilterTypeSize characters or more (it would not fit the
// type buffer). `type` views into `name`.
bool ReadFilterType(std::string_view name, std::string_view& type);

// The event filter number of an "IPMIPEF" filter Name: the decimal digits
// after the last "-" (a number that cannot be read counts as 0; only its low
// eight bits are kept). Returns false when the Name has no "-" after the type,
// that is after its first ":".
bool ReadEventFilterNumber(std::string_view name, unsigned char& number);

// Channel number and destination selector of an SNMP or SMTP destination Name
// "<up to four non-blank characters>:<channel, up to two hex digits>:<selector,
// decimal>". Numbers that cannot be read are 0; only the low eight bits of
// each are kept.
struct HandlerNumbers {
  unsigned char channel = 0;
  unsigned char destination = 0;
};
HandlerNumbers ReadHandlerNumbers(std::string_view name);

// What names an IPMI subscription's alert entries, read from its filter and
// handler Names: the event filter number (ReadEventFilterNumber; none when
// the Name has no "-" after its type) and the handler's numbers. Create,
// modify and delete all read it here, and the alert table code turns it into
// the entry's fields by one rule.
struct IpmiSubscription {
  std::optional<unsigned char> eventFilter;
  HandlerNumbers handler;
};
IpmiSubscription ReadIpmiSubscription(std::string_view filterName, std::string_view handlerName);

}  // namespace halvet::subscriptions

#endif
