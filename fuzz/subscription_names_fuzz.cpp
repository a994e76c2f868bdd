// Fuzz target: the filter and handler Names of subscriptions. The readers
// must agree with the scanf patterns the Names are written in, never read past
// a Name, and the Names must come through a subscription's object path as
// given.
#include <cmpidt.h>
#include <cmpift.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "check.h"
#include "subscriptions/names.h"
#include "subscriptions/subscription_path.h"
#include "testcimom/model.h"
#include "testcimom/object_manager.h"

namespace {

namespace subs = halvet::subscriptions;

// Longer digit runs overflow scanf's conversions (undefined there); the
// readers then keep the low bits, which is not compared.
bool HasLongDigitRun(std::string_view text) {
  std::size_t run = 0;
  for (char c : text) {
    run = (c >= '0' && c <= '9') ? run + 1 : 0;
    if (run > 18) return true;
  }
  return false;
}

void CheckFilterType(const std::string& name) {
  std::vector<char> type(name.size() + 1, '\0');
  const bool scanned = std::sscanf(name.c_str(), "%*[^:]:%[^-]", type.data()) == 1;
  std::string_view read;
  const bool ok = subs::ReadFilterType(name, read);
  if (!scanned) {
    FUZZ_CHECK(!ok);
    return;
  }
  const std::string_view expected(type.data());
  // A type too long for the 64-character type buffer is refused, never cut.
  FUZZ_CHECK(ok == (expected.size() < subs::kFilterTypeSize));
  if (ok) FUZZ_CHECK(read == expected);
}

void CheckEventFilterNumber(const std::string& name) {
  unsigned char number = 0xEE;
  const bool ok = subs::ReadEventFilterNumber(name, number);
  const std::size_t colon = name.find(':');
  const bool dashAfterType =
      colon != std::string::npos && name.find('-', colon) != std::string::npos;
  FUZZ_CHECK(ok == dashAfterType);
  if (!ok || HasLongDigitRun(name)) return;
  int expected = 0;
  std::sscanf(name.c_str() + name.rfind('-') + 1, "%d", &expected);
  FUZZ_CHECK(number == static_cast<unsigned char>(expected));
}

bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Whether the channel field, where "%*4s:" leaves scanf (after blanks and up
// to four non-blank characters, which may be colons themselves, and a ":"),
// begins with a "0x" prefix.
bool HexPrefixedChannel(const std::string& name) {
  std::size_t i = 0;
  while (i < name.size() && IsSpace(name[i])) ++i;
  for (std::size_t n = 0; n < 4 && i < name.size() && !IsSpace(name[i]); ++n) ++i;
  if (i >= name.size() || name[i] != ':') return false;
  ++i;
  while (i < name.size() && IsSpace(name[i])) ++i;
  return i + 1 < name.size() && name[i] == '0' && (name[i + 1] == 'x' || name[i + 1] == 'X');
}

void CheckHandlerNumbers(const std::string& name) {
  const subs::HandlerNumbers numbers = subs::ReadHandlerNumbers(name);
  // scanf's "%02x" takes "0x" as a hexadecimal prefix and reads it as the
  // number 0 even with no digit after it; the reader counts only hexadecimal
  // digits. Both give channel 0 there; only the selector after such a
  // "0x" may differ, so those Names are not compared.
  if (HasLongDigitRun(name) || HexPrefixedChannel(name)) return;
  unsigned int channel = 0;
  int destination = 0;
  std::sscanf(name.c_str(), "%*4s:%02x:%d", &channel, &destination);
  FUZZ_CHECK(numbers.channel == static_cast<unsigned char>(channel));
  FUZZ_CHECK(numbers.destination == static_cast<unsigned char>(destination));
}

testcimom::ObjectManager& Manager() {
  static auto* om = new testcimom::ObjectManager;  // lives until the process ends
  return *om;
}

constexpr const char* kHandlerClasses[] = {
    "CIM_ListenerDestinationSNMP", "CIM_ListenerDestinationSMTP", "CIM_ListenerDestinationCIMXML"};

// The two Names as keys of a subscription's references: what modify and
// delete read back must be the Names given, and an empty Name is refused.
void CheckSubscriptionPath(const std::string& filterName, const std::string& handlerName,
                           const char* handlerClass) {
  testcimom::ObjectManager& om = Manager();
  testcimom::Request request(om);
  testcimom::Path filter{"root/interop", "CIM_IndicationFilter", "", {}};
  filter.SetKey("Name", testcimom::Value::String(filterName));
  testcimom::Path handler{"root/interop", handlerClass, "", {}};
  handler.SetKey("Name", testcimom::Value::String(handlerName));
  testcimom::Path subscription{"root/interop", "CIM_IndicationSubscription", "", {}};
  subscription.SetKey("Filter", testcimom::Value::Ref(filter));
  subscription.SetKey("Handler", testcimom::Value::Ref(handler));
  const CMPIObjectPath* op = om.NewPath(subscription);

  CMPIStatus failure{};
  FUZZ_CHECK(subs::CheckSubscriptionClass(om.Broker(), op, "not supported", failure));
  subs::SubscriptionKeys keys;
  FUZZ_CHECK(subs::ReadSubscriptionKeys(om.Broker(), op, keys, failure));
  subs::SubscriptionNames names;
  const bool ok = subs::ReadSubscriptionNames(om.Broker(), keys, names, failure);
  if (filterName.empty()) {
    FUZZ_CHECK(!ok && failure.rc == CMPI_RC_ERR_INVALID_PARAMETER);
    return;
  }
  if (handlerName.empty()) {
    FUZZ_CHECK(!ok && failure.rc == CMPI_RC_ERR_FAILED);
    return;
  }
  FUZZ_CHECK(ok);
  FUZZ_CHECK(std::string_view(names.handlerClass) == handlerClass);
  FUZZ_CHECK(std::string_view(names.filterName) == filterName);
  FUZZ_CHECK(std::string_view(names.handlerName) == handlerName);
}

}  // namespace

// Input: the filter Name, "\n", the handler Name; the length of the input
// chooses the handler class.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::string> fields = halvet::fuzz::Fields(halvet::fuzz::AsText(data, size));
  const std::string& filterName = fields[0];
  const std::string handlerName = fields.size() > 1 ? fields[1] : fields[0];
  for (const std::string* name : {&filterName, &handlerName}) {
    CheckFilterType(*name);
    CheckEventFilterNumber(*name);
    CheckHandlerNumbers(*name);
  }
  CheckSubscriptionPath(filterName, handlerName, kHandlerClasses[size % 3]);
  return 0;
}
