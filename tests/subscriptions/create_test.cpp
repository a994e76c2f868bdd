// Creating CIM_IndicationSubscription instances: every refusal with its exact
// status, and what a create writes into the CIM-XML store or the alert table.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "fixture.h"
#include "halvet/subscriptions.h"

namespace subscriptions_test {
namespace {

using testcimom::Fault;
using testcimom::Value;

// Drives subscription creates through the fixture and compares the returned status and the
// resulting stores with exact expectations. The failure table starts from a setup that would
// succeed on the IPMI path, lets each case change it, and requires both stores to stay as they
// were. The success tests then compare the whole alert table or the whole list of subscription
// records, so a write to a wrong place shows as well. The handler class and the type inside the
// filter Name together decide which store a create goes to. The texts are compared in full,
// including a trailing space and newline.
constexpr char kInvalidReferences[] =
    "Invalid references : Specify proper references for Filter & Handler \n";
// Answered for any state other than a numeric 2 or 4: the table tries 0, 3, a missing value and
// the text "2".
constexpr char kBadState[] =
    "Only 2 (Enable) & 4 (Disable) are supoorted in SubscriptionState property";
// Means that no type could be cut out of the filter Name. A type that is read but does not suit
// the handler gives kInvalidReferences instead, with a different rc.
constexpr char kNoFilterType[] = "Unable to retrieve filter type from filter instance";
// This text and kIpmiFailed cover each failure inside their store's path, so the cases that expect
// them differ only in what they set up, not in what they see.
constexpr char kCimxmlFailed[] = "Unable to create subscription for CIMXML Listener \n";
constexpr char kIpmiFailed[] = "Unable to create subscription for SNMP/SMTP listener \n";

// One row of the refusal table: `change` edits a default CaseSetup before the create runs, and
// `expected` is the rc and text that must come back.
struct CreateFailure {
  const char* name;
  std::function<void(CaseSetup&)> change;
  Outcome expected;
};
// gtest finds this by argument-dependent lookup, so it must stay in the namespace of
// CreateFailure; a failing case is then printed by its name.
void PrintTo(const CreateFailure& c, std::ostream* out) { *out << c.name; }

// Replaces the whole subscription, so it must come first in a case: a filterName or handlerName
// set before it would be lost.
void UseCimxml(CaseSetup& setup) { setup.subscription = CimxmlSubscription(); }

// The type is the part between the colon and the next dash. LongType(63) is the longest that is
// still read, and is then refused as unknown; LongType(64) already counts as having no type. The
// two cases expect different statuses, which pins the limit from both sides.
std::string LongType(std::size_t length) {
  return "IndicationFilter:" + std::string(length, 'T') + "-1";
}

// A function-local static is built on first use, so the table is ready when the instantiation
// below asks for it during static initialisation.
const std::vector<CreateFailure>& CreateFailures() {
  static const std::vector<CreateFailure> cases = {
      {"ClassUnreadable",
       [](CaseSetup& s) {
         // The injected text "x" must not come through: for this call the create answers with its
         // own message.
         s.faults.push_back(FailCall("ObjectPath.getClassName", CMPI_RC_ERR_FAILED, "x"));
       },
       {CMPI_RC_ERR_FAILED, "Unable to retrieve classname"}},
      {"OtherClass",
       [](CaseSetup& s) { s.subscription.subscriptionClass = "CIM_Other"; },
       {CMPI_RC_ERR_NOT_SUPPORTED, "Create Instance not supported"}},
      {"ClassInOtherLetterCase",
       [](CaseSetup& s) { s.subscription.subscriptionClass = "CIM_indicationSubscription"; },
       {CMPI_RC_ERR_NOT_SUPPORTED, "Create Instance not supported"}},
      {"FilterKeyLookupFails",
       [](CaseSetup& s) {
         // Here, unlike for the class name, the rc and text of the failed call are handed on
         // unchanged.
         s.faults.push_back(FailCall("ObjectPath.getKey", CMPI_RC_ERR_NOT_FOUND, "no key"));
       },
       {CMPI_RC_ERR_NOT_FOUND, "no key"}},
      {"FilterKeyNotAReference",
       [](CaseSetup& s) { s.subscription.filterKeyIsText = true; },
       {CMPI_RC_ERR_INVALID_PARAMETER, kInvalidReferences}},
      {"FilterOfWrongClass",
       [](CaseSetup& s) { s.subscription.filterClass = "CIM_ListenerDestinationCIMXML"; },
       {CMPI_RC_ERR_INVALID_PARAMETER, kInvalidReferences}},
      {"HandlerOfBaseClass",
       [](CaseSetup& s) { s.subscription.handlerClass = "CIM_ListenerDestination"; },
       {CMPI_RC_ERR_INVALID_PARAMETER, kInvalidReferences}},
      {"HandlerClassInOtherLetterCase",
       [](CaseSetup& s) { s.subscription.handlerClass = "CIM_ListenerDestinationSnmp"; },
       {CMPI_RC_ERR_INVALID_PARAMETER, kInvalidReferences}},
      {"CimxmlHandlerWithIpmiFilter",
       [](CaseSetup& s) { s.subscription.handlerClass = "CIM_ListenerDestinationCIMXML"; },
       {CMPI_RC_ERR_INVALID_PARAMETER, kInvalidReferences}},
      {"SnmpHandlerWithCimxmlFilter",
       [](CaseSetup& s) { s.subscription.filterName = Value::String(kCimxmlFilter); },
       {CMPI_RC_ERR_INVALID_PARAMETER, kInvalidReferences}},
      {"UnknownFilterType",
       [](CaseSetup& s) { s.subscription.filterName = Value::String("IndicationFilter:WBEM-1"); },
       {CMPI_RC_ERR_INVALID_PARAMETER, kInvalidReferences}},
      {"IpmiFilterWithoutEventFilterNumber",
       [](CaseSetup& s) { s.subscription.filterName = Value::String("IndicationFilter:IPMIPEF"); },
       {CMPI_RC_ERR_INVALID_PARAMETER, kInvalidReferences}},
      {"IpmiFilterWithDashOnlyBeforeType",
       [](CaseSetup& s) { s.subscription.filterName = Value::String("Indication-Filter:IPMIPEF"); },
       {CMPI_RC_ERR_INVALID_PARAMETER, kInvalidReferences}},
      {"TypeOf63CharactersIsRead",
       [](CaseSetup& s) { s.subscription.filterName = Value::String(LongType(63)); },
       {CMPI_RC_ERR_INVALID_PARAMETER, kInvalidReferences}},
      {"ReferenceCopyFails",
       [](CaseSetup& s) {
         // A failed copy of a reference is also handed on as it is, so the expected text is the
         // injected one.
         s.faults.push_back(FailCall("ObjectPath.clone", CMPI_RC_ERR_FAILED, "no copy"));
       },
       {CMPI_RC_ERR_FAILED, "no copy"}},
      {"FilterFetchFails",
       [](CaseSetup& s) {
         // ACCESS_DENIED differs from the codes the create picks itself, so seeing it proves that
         // the broker's status was passed through.
         s.faults.push_back(FailCall("Broker.getInstance", CMPI_RC_ERR_ACCESS_DENIED, "refused"));
       },
       {CMPI_RC_ERR_ACCESS_DENIED, "refused"}},
      {"AlreadyExists",
       [](CaseSetup& s) { s.repository.subscription = true; },
       {CMPI_RC_ERR_FAILED, "Instance Already Exists"}},
      {"StateThree",
       [](CaseSetup& s) { s.subscription.state = Value::Uint16(3); },
       {CMPI_RC_ERR_INVALID_PARAMETER, kBadState}},
      {"StateZero",
       [](CaseSetup& s) { s.subscription.state = Value::Uint16(0); },
       {CMPI_RC_ERR_INVALID_PARAMETER, kBadState}},
      {"StateMissing",
       [](CaseSetup& s) { s.subscription.state.reset(); },
       {CMPI_RC_ERR_INVALID_PARAMETER, kBadState}},
      {"StateAsText",
       [](CaseSetup& s) { s.subscription.state = Value::String("2"); },
       {CMPI_RC_ERR_INVALID_PARAMETER, kBadState}},
      {"FilterNameNotText",
       [](CaseSetup& s) { s.subscription.filterName = Value::Uint32(5); },
       {CMPI_RC_ERR_FAILED, "Unable to retrieve Name property from Left Inst"}},
      {"FilterNameWithoutColon",
       [](CaseSetup& s) { s.subscription.filterName = Value::String("IndicationFilter"); },
       {CMPI_RC_ERR_FAILED, kNoFilterType}},
      {"FilterNameWithoutPrefix",
       [](CaseSetup& s) { s.subscription.filterName = Value::String(":IPMIPEF-3-7"); },
       {CMPI_RC_ERR_FAILED, kNoFilterType}},
      {"FilterTypeEmpty",
       [](CaseSetup& s) { s.subscription.filterName = Value::String("IndicationFilter:-3-7"); },
       {CMPI_RC_ERR_FAILED, kNoFilterType}},
      {"FilterTypeOf64Characters",
       [](CaseSetup& s) { s.subscription.filterName = Value::String(LongType(64)); },
       {CMPI_RC_ERR_FAILED, kNoFilterType}},
      {"FilterTypeOf300Characters",
       [](CaseSetup& s) { s.subscription.filterName = Value::String(LongType(300)); },
       {CMPI_RC_ERR_FAILED, kNoFilterType}},
      {"HandlerNameNotText",
       [](CaseSetup& s) { s.subscription.handlerName = Value::Uint32(5); },
       {CMPI_RC_ERR_FAILED, "Unable to retrieve Name property from Right Inst"}},
      // CIM-XML store refusals.
      {"CimxmlFilterNotInStore",
       [](CaseSetup& s) {
         UseCimxml(s);
         // The type CIMXML still suits the handler, so the reference check passes and the refusal
         // comes from the store, which has no filter of this name.
         s.subscription.filterName = Value::String("IndicationFilter:CIMXML-unknown");
       },
       {CMPI_RC_ERR_FAILED, kCimxmlFailed}},
      {"CimxmlStoreCannotOpen",
       [](CaseSetup& s) {
         UseCimxml(s);
         // The variable's value names the one store call that is to fail; here it is the opening,
         // before any filter is read.
         s.env = {{"PH_SUBSCRIPTION_FAIL", "PH_CreateDBHandle"}};
       },
       {CMPI_RC_ERR_FAILED, kCimxmlFailed}},
      {"CimxmlFilterReadFails",
       [](CaseSetup& s) {
         UseCimxml(s);
         // The store opens, but reading the filter's values fails, so there is nothing to build a
         // record from.
         s.env = {{"PH_SUBSCRIPTION_FAIL", "db_get_indication_filter_cimxml"}};
       },
       {CMPI_RC_ERR_FAILED, kCimxmlFailed}},
      // A handler Name the store's record cannot hold whole is refused: cut, it
      // would be stored under another name that no delete could find.
      {"CimxmlHandlerNameTooLongForTheStore",
       [](CaseSetup& s) {
         UseCimxml(s);
         // The Name is 7 + 300 + 5 = 312 characters long.
         s.subscription.handlerName = Value::String("http://" + std::string(300, 'h') + ":5988");
       },
       {CMPI_RC_ERR_FAILED, kCimxmlFailed}},
      {"CimxmlWriteFails",
       [](CaseSetup& s) {
         UseCimxml(s);
         // The last step fails: the filter has been read and only the write of the record is
         // refused.
         s.env = {{"PH_SUBSCRIPTION_FAIL", "db_set_indication_subscription"}};
       },
       {CMPI_RC_ERR_FAILED, kCimxmlFailed}},
      // IPMI refusals.
      {"IpmiSessionFails",
       [](CaseSetup& s) {
         // IPMI_FAIL names the call that is to fail. This case and the next three go through the
         // IPMI path in turn: session, event filter, alert table, write.
         s.env = {{"IPMI_FAIL", "CreateIPMISession"}};
       },
       {CMPI_RC_ERR_FAILED, kIpmiFailed}},
      {"IpmiEventFilterReadFails",
       [](CaseSetup& s) {
         s.env = {{"IPMI_FAIL", "CIM_GetPEFEntry"}};
       },
       {CMPI_RC_ERR_FAILED, kIpmiFailed}},
      {"IpmiAlertTableReadFails",
       [](CaseSetup& s) {
         s.env = {{"IPMI_FAIL", "CIM_GetAlertTable"}};
       },
       {CMPI_RC_ERR_FAILED, kIpmiFailed}},
      {"IpmiAlertWriteFails",
       [](CaseSetup& s) {
         // The only one of the four where a free entry has already been chosen, so the unchanged
         // table matters most here.
         s.env = {{"IPMI_FAIL", "CIM_SetAnAlertEntry"}};
       },
       {CMPI_RC_ERR_FAILED, kIpmiFailed}},
      {"IpmiEventFilterNotInTable",
       [](CaseSetup& s) {
         // The last number in the Name picks the event filter, so this asks for entry 12, which
         // the table does not have. The 3 before it does not help.
         s.subscription.filterName = Value::String("IndicationFilter:IPMIPEF-3-12");
       },
       {CMPI_RC_ERR_FAILED, kIpmiFailed}},
      {"IpmiEventFilterZero",
       [](CaseSetup& s) {
         // Event filter 0 is refused in the same way as a number that is not in the table.
         s.subscription.filterName = Value::String("IndicationFilter:IPMIPEF-3-0");
       },
       {CMPI_RC_ERR_FAILED, kIpmiFailed}},
      {"IpmiAlertTableFull",
       [](CaseSetup& s) {
         // Each line gives the entry number and its three bytes in hex. Entry 1 is in use by
         // default, so filling 2, 3 and 4 leaves none of the four free.
         s.ipmiState =
             DefaultIpmiState() + "alert 2 28 92 00\nalert 3 38 93 00\nalert 4 48 94 01\n";
       },
       {CMPI_RC_ERR_FAILED, kIpmiFailed}},
      // Numbers that cannot be read count as 0 (a prefix of five characters does
      // not fit the pattern); channel 0 with destination 0 would give an entry
      // that reads as free, lost to the next create, so it is refused.
      {"IpmiHandlerNameUnreadable",
       [](CaseSetup& s) { s.subscription.handlerName = Value::String("snmpv:0a:2"); },
       {CMPI_RC_ERR_FAILED, kIpmiFailed}},
      {"IpmiHandlerChannelAndDestinationZero",
       [](CaseSetup& s) { s.subscription.handlerName = Value::String("snmp:00:0"); },
       {CMPI_RC_ERR_FAILED, kIpmiFailed}},
      {"IpmiAlertTableEmpty",
       [](CaseSetup& s) {
         // Assigned, not appended to the default: event filter 7 can still be read, but there is
         // no alert line and so no entry to take.
         s.ipmiState = "pef 7 c0 01 53 00 ff ff ff ff ff ff ff 00 00 00 00 00 00 00 00 00\n";
       },
       {CMPI_RC_ERR_FAILED, kIpmiFailed}},
  };
  return cases;
}

// SubscriptionTest is already a gtest fixture, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class CreateFailureTest : public SubscriptionTest,
                          public ::testing::WithParamInterface<CreateFailure> {};

// Each refusal answers its own rc and text, and neither store changes.
TEST_P(CreateFailureTest, AnswersItsStatusAndWritesNothing) {
  CaseSetup setup;
  GetParam().change(setup);
  Snapshot before;
  // RunCase fills the snapshot, because one taken here would predate the case's own ipmiState and
  // report that as a change.
  EXPECT_EQ(RunCase(Operation::Create, setup, &before), GetParam().expected);
  ExpectUnchanged(before);
}

// The row's name becomes the end of the test name, so names must be unique and made of letters and
// digits only.
INSTANTIATE_TEST_SUITE_P(Subscriptions, CreateFailureTest, ::testing::ValuesIn(CreateFailures()),
                         [](const auto& test) { return std::string(test.param.name); });

using CreateTest = SubscriptionTest;

// A key that the path does not have is refused with the object manager's own
// answer to the lookup.
TEST_F(CreateTest, MissingHandlerKeyAnswersTheObjectManagersStatus) {
  Subscription subscription;
  subscription.withHandlerKey = false;
  auto om = MakeObjectManager(subscription, {});
  CMPIStatus lookup{CMPI_RC_OK, nullptr};
  Outcome expected;
  {
    // The path and the status text are obtained while this request is in scope; `expected` takes
    // the text before the block ends and is used after it.
    testcimom::Request request(*om);
    CMPIObjectPath* op = om->NewPath(subscription.SubscriptionPath());
    // Asks the object manager the same question as the create will, so the test does not depend on
    // how its answer is worded.
    op->ft->getKey(op, "Handler", &lookup);
    expected = {lookup.rc, testcimom::StringText(lookup.msg)};
  }
  // Without this, a lookup that succeeded would turn the comparison below into a check for a
  // successful create.
  ASSERT_NE(expected.rc, CMPI_RC_OK);
  const Snapshot before = Take();
  EXPECT_EQ(Create(subscription), expected);
  ExpectUnchanged(before);
}

// A handler that the object manager does not hold is refused with its status.
TEST_F(CreateTest, MissingHandlerInstanceAnswersTheObjectManagersStatus) {
  Subscription subscription;
  // The same repository flags are passed to Create below; with others, the probe and the create
  // would see different instances.
  auto om = MakeObjectManager(subscription, {true, false, false});
  Outcome expected;
  {
    testcimom::Request request(*om);
    CMPIStatus fetch{CMPI_RC_OK, nullptr};
    // The null property list asks for the instance without a property filter.
    CMPIInstance* handler = om->Broker()->bft->getInstance(
        om->Broker(), request.Context(), om->NewPath(subscription.HandlerPath()), nullptr, &fetch);
    ASSERT_EQ(handler, nullptr);
    expected = {fetch.rc, testcimom::StringText(fetch.msg)};
  }
  // Guards the comparison: a refusal is only proved if the probe itself was refused.
  ASSERT_NE(expected.rc, CMPI_RC_OK);
  const Snapshot before = Take();
  EXPECT_EQ(Create(subscription, {true, false, false}), expected);
  ExpectUnchanged(before);
}

// ---- IPMI path: the alert entry written ------------------------------------------

struct IpmiCreateCase {
  const char* name;
  const char* handlerClass;
  // Read as prefix:channel:destination, with the channel in hex and the destination in decimal:
  // "snmp:0a:2" is channel 10 and destination 2, "snmp:3:15" is channel 3 and destination 15.
  const char* handlerName;
  const char* filterName;
  // 2 enables the entry and 4 disables it; the test narrows the value to the property's Uint16.
  int state;
  // Byte 0 holds the policy in its high four bits and 0x08 when enabled; byte 1 holds the channel
  // high and the destination low. Policy 3, enabled, channel 10, destination 2 gives 0x38, 0xA2;
  // disabled gives 0x30, 0xA2.
  AlertEntry written;  // into entry 2, the first free one
};
void PrintTo(const IpmiCreateCase& c, std::ostream* out) { *out << c.name; }

// Adds the parameter to the shared fixture in the same way as CreateFailureTest.
class IpmiCreateTest : public SubscriptionTest,
                       public ::testing::WithParamInterface<IpmiCreateCase> {};

// The policy number comes from the event filter entry (byte 2, low four bits),
// the channel and destination selector from the handler Name.
TEST_P(IpmiCreateTest, WritesTheFirstFreeAlertEntry) {
  const IpmiCreateCase& c = GetParam();
  Subscription subscription;
  subscription.handlerClass = c.handlerClass;
  subscription.handlerName = Value::String(c.handlerName);
  subscription.filterName = Value::String(c.filterName);
  subscription.state = Value::Uint16(static_cast<std::uint16_t>(c.state));
  // The write count is compared, not the contents, so a write that left the same records behind
  // would be noticed too.
  const int writesBefore = store_->Writes();

  ASSERT_EQ(Create(subscription), (Outcome{CMPI_RC_OK, ""}));
  // The whole table is listed: entry 1 must keep its bytes and entries 3 and 4 must stay free.
  std::vector<AlertEntry> expected = {
      {0x18, 0x91, 0x00}, c.written, {0x00, 0x00, 0x00}, {0x00, 0x00, 0x00}};
  EXPECT_EQ(ipmi_->Alerts(), expected);
  EXPECT_EQ(store_->Writes(), writesBefore) << "an IPMI create touched the CIM-XML store";
}

// The last case has no destination, which counts as 0. Its second byte is 0xA0, not zero, so the
// entry does not read as free and the create is accepted, unlike "snmp:00:0" in the refusal table.
INSTANTIATE_TEST_SUITE_P(
    Subscriptions, IpmiCreateTest,
    ::testing::Values(IpmiCreateCase{"SnmpEnabled",
                                     "CIM_ListenerDestinationSNMP",
                                     "snmp:0a:2",
                                     "IndicationFilter:IPMIPEF-3-7",
                                     2,
                                     {0x38, 0xA2, 0x00}},
                      IpmiCreateCase{"SnmpDisabled",
                                     "CIM_ListenerDestinationSNMP",
                                     "snmp:0a:2",
                                     "IndicationFilter:IPMIPEF-3-7",
                                     4,
                                     {0x30, 0xA2, 0x00}},
                      IpmiCreateCase{"SmtpEnabled",
                                     "CIM_ListenerDestinationSMTP",
                                     "smtp:0A:2",
                                     "IndicationFilter:IPMIPEF-3-7",
                                     2,
                                     {0x38, 0xA2, 0x00}},
                      // The policy of event filter 7 counts, not the number in the Name.
                      IpmiCreateCase{"PolicyFromTheEventFilter",
                                     "CIM_ListenerDestinationSNMP",
                                     "snmp:0a:2",
                                     "IndicationFilter:IPMIPEF-9-7",
                                     2,
                                     {0x38, 0xA2, 0x00}},
                      IpmiCreateCase{"OneDigitChannelAndDestination15",
                                     "CIM_ListenerDestinationSNMP",
                                     "snmp:3:15",
                                     "IndicationFilter:IPMIPEF-3-7",
                                     2,
                                     {0x38, 0x3F, 0x00}},
                      IpmiCreateCase{"HandlerNameWithoutDestination",
                                     "CIM_ListenerDestinationSNMP",
                                     "snmp:0a",
                                     "IndicationFilter:IPMIPEF-3-7",
                                     2,
                                     {0x38, 0xA0, 0x00}}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(CreateTest, TakesTheFirstFreeEntryAfterEntriesInUse) {
  // Entries 1, 2 and 4 are in use, which leaves a gap at 3. The new entry has to go into the gap,
  // and entry 4 behind it must stay as it is.
  ipmi_->Write(DefaultIpmiState() + "alert 2 28 92 00\nalert 4 48 94 01\n");
  ASSERT_EQ(Create(Subscription{}), (Outcome{CMPI_RC_OK, ""}));
  std::vector<AlertEntry> expected = {
      {0x18, 0x91, 0x00}, {0x28, 0x92, 0x00}, {0x38, 0xA2, 0x00}, {0x48, 0x94, 0x01}};
  EXPECT_EQ(ipmi_->Alerts(), expected);
}

// ---- CIM-XML path: the subscription record written -------------------------------

class CimxmlCreateTest : public SubscriptionTest, public ::testing::WithParamInterface<int> {};

// The record carries both Names, the filter's three values in their places and
// the enabled flag; the IPMI table stays as it was.
TEST_P(CimxmlCreateTest, WritesTheSubscriptionRecord) {
  const int state = GetParam();
  // Kept as text, so any change to the table counts, not only one to the alert entries.
  const std::string ipmiBefore = ipmi_->Text();
  ASSERT_EQ(Create(CimxmlSubscription(state)), (Outcome{CMPI_RC_OK, ""}));
  // The fields are handler, filter, the filter's three values and the enabled flag. The values 11,
  // 22 and 33 differ, so two swapped fields would show. State 2 is stored as 1 and state 4 as 0.
  std::vector<CimxmlStore::Record> expected = {
      {kCimxmlHandler, kCimxmlFilter, 11, 22, 33, state == 2 ? 1 : 0}};
  EXPECT_EQ(store_->Subscriptions(), expected);
  EXPECT_EQ(ipmi_->Text(), ipmiBefore);
}

INSTANTIATE_TEST_SUITE_P(Subscriptions, CimxmlCreateTest, ::testing::Values(2, 4),
                         [](const auto& test) {
                           // Gives the two states readable test names; any value other than 2
                           // would be named Disabled, so a third state needs its own branch.
                           return test.param == 2 ? std::string("Enabled")
                                                  : std::string("Disabled");
                         });

// The record layout as the store reads it, through the exported function.
TEST_F(CreateTest, CimxmlRecordKeepsTheFilterValuesInTheirPlaces) {
  // The three values differ, and -1 and 0x7fffffff would not survive a lost sign or a narrower
  // field.
  store_->AddFilter("IndicationFilter:CIMXML-values", -1, 0x7fffffff, 5);
  // The function takes the filter Name first and the handler second, while the record lists the
  // handler first. It returns 0 on success, and "h1" shows that this call does not ask for a URL.
  ASSERT_EQ(Create_IndicationSubscriptionCIMXML("IndicationFilter:CIMXML-values", "h1", 2), 0);
  std::vector<CimxmlStore::Record> expected = {
      {"h1", "IndicationFilter:CIMXML-values", -1, 0x7fffffff, 5, 1}};
  EXPECT_EQ(store_->Subscriptions(), expected);
}

}  // namespace
}  // namespace subscriptions_test
