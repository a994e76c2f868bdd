// Which alert entry is an IPMI subscription's: the one its create wrote, with
// the policy number of the event filter entry, also when the filter Name
// carries another number. Modify and delete change that entry and no other,
// and a delete answers success only once it is free.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fixture.h"

namespace subscriptions_test {
namespace {

using testcimom::Value;

constexpr char kModifyIpmiFailed[] =
    "Unable to modify instance : Same subscription state may be requested\n";
constexpr char kDeleteIpmiFailed[] = "Delete instance failed SNMP/SMTP subscription";

// The subscription of every case is the default one: filter Name
// "IndicationFilter:IPMIPEF-3-7", handler "snmp:0a:2". Its event filter 7
// raises alert policy 5, not the 3 of the Name. Entry 1 carries policy 3 on
// the same channel and destination: it is the entry of another subscription
// there whose event filter raises policy 3, and no call here may touch it.
// A create writes entry 3, the first free one.
std::string MismatchState() {
  return "# event filter 7: alert policy 5, group control selector 5 above it\n"
         "pef 7 c0 01 55 00 ff ff ff ff ff ff ff 00 00 00 00 00 00 00 00 00\n"
         "pef-entries 10\n"
         "alert 1 38 a2 00\n"
         "alert 2 18 91 00\n"
         "alert-entries 4\n";
}

struct EntryCase {
  const char* name;
  std::optional<int> created;  // SubscriptionState of a create run first; none: no create
  Operation operation;
  int state;             // SubscriptionState handed to the operation
  const char* ipmiFail;  // libipmi call that fails during the operation ("" none)
  Outcome expected;
  AlertEntry entry3;  // entry 3 afterwards; the other entries never change
};
void PrintTo(const EntryCase& c, std::ostream* out) { *out << c.name; }

const Outcome kSuccess{CMPI_RC_OK, ""};
const Outcome kModifyFailed{CMPI_RC_ERR_FAILED, kModifyIpmiFailed};
const Outcome kDeleteFailed{CMPI_RC_ERR_FAILED, kDeleteIpmiFailed};

const std::vector<EntryCase>& EntryCases() {
  using enum Operation;
  static const std::vector<EntryCase> cases = {
      {"CreateEnablesTheEventFiltersPolicy", {}, Create, 2, "", kSuccess, {0x58, 0xA2, 0x00}},
      {"ModifyDisablesTheCreatedEntry", 2, Modify, 4, "", kSuccess, {0x50, 0xA2, 0x00}},
      {"ModifyEnablesTheCreatedEntry", 4, Modify, 2, "", kSuccess, {0x58, 0xA2, 0x00}},
      {"ModifyToTheStateItHas", 2, Modify, 2, "", kModifyFailed, {0x58, 0xA2, 0x00}},
      {"ModifyWhoseEventFilterCannotBeRead",
       4,
       Modify,
       2,
       "CIM_GetPEFEntry",
       kModifyFailed,
       {0x50, 0xA2, 0x00}},
      {"ModifyWithoutAnEntry", {}, Modify, 4, "", kModifyFailed, {0x00, 0x00, 0x00}},
      {"DeleteFreesTheCreatedEntry", 2, Delete, 2, "", kSuccess, {0x50, 0x00, 0x00}},
      {"DeleteWhoseWriteFails",
       2,
       Delete,
       2,
       "CIM_SetAnAlertEntry",
       kDeleteFailed,
       {0x58, 0xA2, 0x00}},
      {"DeleteWhoseEventFilterCannotBeRead",
       2,
       Delete,
       2,
       "CIM_GetPEFEntry",
       kDeleteFailed,
       {0x58, 0xA2, 0x00}},
      {"DeleteWithoutAnEntry", {}, Delete, 2, "", kSuccess, {0x00, 0x00, 0x00}},
  };
  return cases;
}

class IpmiEntryTest : public SubscriptionTest, public ::testing::WithParamInterface<EntryCase> {};

// The entry a create wrote (or none), then the operation: its answer, and the
// alert table as libipmi reads it afterwards. A table that reads as before
// was not written at all.
TEST_P(IpmiEntryTest, ChangesTheEntryItsCreateWroteAndNoOther) {
  const EntryCase& c = GetParam();
  ipmi_->Write(MismatchState());
  Subscription subscription;
  if (c.created) {
    subscription.state = Value::Uint16(static_cast<std::uint16_t>(*c.created));
    ASSERT_EQ(Create(subscription, {true, true, false}), kSuccess);
  }
  const std::vector<AlertEntry> alertsBefore = ipmi_->Alerts();
  const Snapshot before = Take();

  if (c.ipmiFail[0] != '\0') SetEnv("IPMI_FAIL", c.ipmiFail);
  subscription.state = Value::Uint16(static_cast<std::uint16_t>(c.state));
  const bool exists = c.operation != Operation::Create;
  EXPECT_EQ(Run(c.operation, subscription, {true, true, exists}, {}), c.expected);

  const std::vector<AlertEntry> alerts = ipmi_->Alerts();
  const std::vector<AlertEntry> expected = {
      {0x38, 0xA2, 0x00}, {0x18, 0x91, 0x00}, c.entry3, {0x00, 0x00, 0x00}};
  EXPECT_EQ(alerts, expected);
  if (alerts == alertsBefore) {
    EXPECT_EQ(ipmi_->Inode(), before.ipmiInode) << "the alert table was written";
  }
  EXPECT_EQ(store_->Writes(), before.writes) << "an IPMI subscription touched the CIM-XML store";
}

INSTANTIATE_TEST_SUITE_P(Subscriptions, IpmiEntryTest, ::testing::ValuesIn(EntryCases()),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace subscriptions_test
