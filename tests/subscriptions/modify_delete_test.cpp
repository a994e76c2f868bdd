// Enabling, disabling and deleting existing subscriptions: every refusal with
// its exact status, and what changes in the CIM-XML store and the alert table.
#include <functional>
#include <string>
#include <vector>

#include "fixture.h"
#include "halvet/subscriptions.h"

namespace subscriptions_test {
namespace {

using testcimom::Value;

// Outcomes are compared with their exact text, so the space and the newline at the end of these
// messages count.
constexpr char kNoFilterName[] = "Unable to retrieve \"Name\" property from Left Instance \n";
constexpr char kNoHandlerName[] = "Unable to retrieve \"Name\" property from Right Inst \n";
// One text answers several causes: no record, the state already set, and a store that fails to
// open, read or write. The rows below tell them apart by their setup, not by the answer.
constexpr char kModifyCimxmlFailed[] =
    "Unable to modify instance : Transition may be requested to same state \n";
constexpr char kModifyIpmiFailed[] =
    "Unable to modify instance : Same subscription state may be requested\n";
constexpr char kDeleteCimxmlFailed[] = "Delete instance failed for CIMXML subscription";
constexpr char kDeleteIpmiFailed[] = "Delete instance failed SNMP/SMTP subscription";

// One refusal: `change` spoils a setup of an existing subscription, and `expected` is the exact
// answer. `name` becomes part of the test's name, so it must be unique and made of letters, digits
// and underscores.
struct ChangeFailure {
  const char* name;
  Operation operation;
  std::function<void(CaseSetup&)> change;
  Outcome expected;
};
void PrintTo(const ChangeFailure& c, std::ostream* out) { *out << c.name; }

constexpr auto kModify = Operation::Modify;
constexpr auto kDelete = Operation::Delete;

// This replaces the whole subscription, so a row that also edits a field, such as the filter Name,
// has to call it first or lose the edit.
void UseCimxml(CaseSetup& setup) { setup.subscription = CimxmlSubscription(); }

// The first class name read is the one of the subscription path and must succeed, or the operation
// stops there with its own fixed text. The second is the handler's, and its status is passed on as
// it is: "class gone" is the expected answer.
void FailSecondClassRead(CaseSetup& setup) {
  setup.nthFault =
      CaseSetup::NthFault{"ObjectPath.getClassName", 2, CMPI_RC_ERR_INVALID_HANDLE, "class gone"};
}

// The table is built on the first call and lives until the program ends, so the returned reference
// stays valid. Most rows come in pairs, since modify and delete differ in wording: "does not
// Exist" against "does not exist".
const std::vector<ChangeFailure>& ChangeFailures() {
  static const std::vector<ChangeFailure> cases = {
      // The path.
      {"ModifyClassUnreadable",
       kModify,
       [](CaseSetup& s) {
         // The status text "x" must not reach the caller: a failed read of the path's class is
         // answered with a fixed message. The key lookup rows below expect the opposite, the
         // status handed through unchanged.
         s.faults = {FailCall("ObjectPath.getClassName", CMPI_RC_ERR_FAILED, "x")};
       },
       {CMPI_RC_ERR_FAILED, "Unable to retrieve classname"}},
      {"DeleteClassUnreadable",
       kDelete,
       [](CaseSetup& s) {
         s.faults = {FailCall("ObjectPath.getClassName", CMPI_RC_ERR_FAILED, "x")};
       },
       {CMPI_RC_ERR_FAILED, "Unable to retrieve classname"}},
      {"ModifyOtherClass",
       kModify,
       [](CaseSetup& s) { s.subscription.subscriptionClass = "CIM_Other"; },
       {CMPI_RC_ERR_NOT_SUPPORTED, "Modify Instance Instance not supported"}},
      {"DeleteOtherClass",
       kDelete,
       [](CaseSetup& s) { s.subscription.subscriptionClass = "CIM_Other"; },
       {CMPI_RC_ERR_NOT_SUPPORTED, "Delete Instance not supported"}},
      {"ModifyClassInOtherLetterCase",
       kModify,
       [](CaseSetup& s) { s.subscription.subscriptionClass = "cim_indicationsubscription"; },
       {CMPI_RC_ERR_NOT_SUPPORTED, "Modify Instance Instance not supported"}},
      {"ModifyFilterKeyLookupFails",
       kModify,
       [](CaseSetup& s) {
         // The lookup's code and text both come back as they are, so the caller sees NOT_FOUND
         // here and not the general FAILED.
         s.faults = {FailCall("ObjectPath.getKey", CMPI_RC_ERR_NOT_FOUND, "no key")};
       },
       {CMPI_RC_ERR_NOT_FOUND, "no key"}},
      {"DeleteFilterKeyLookupFails",
       kDelete,
       [](CaseSetup& s) {
         s.faults = {FailCall("ObjectPath.getKey", CMPI_RC_ERR_NOT_FOUND, "no key")};
       },
       {CMPI_RC_ERR_NOT_FOUND, "no key"}},
      {"ModifyNotFound",
       kModify,
       [](CaseSetup& s) { s.repository.subscription = false; },
       {CMPI_RC_ERR_FAILED, "Instance does not Exist"}},
      {"DeleteNotFound",
       kDelete,
       [](CaseSetup& s) { s.repository.subscription = false; },
       {CMPI_RC_ERR_FAILED, "Instance does not exist"}},
      {"ModifyFetchFails",
       kModify,
       [](CaseSetup& s) { s.faults = {FailCall("Broker.getInstance", CMPI_RC_ERR_FAILED, "x")}; },
       {CMPI_RC_ERR_FAILED, "Instance does not Exist"}},
      {"DeleteFetchFails",
       kDelete,
       [](CaseSetup& s) { s.faults = {FailCall("Broker.getInstance", CMPI_RC_ERR_FAILED, "x")}; },
       {CMPI_RC_ERR_FAILED, "Instance does not exist"}},
      // The new state (modify only).
      {"ModifyStateMissing",
       kModify,
       [](CaseSetup& s) { s.subscription.state.reset(); },
       {CMPI_RC_ERR_INVALID_PARAMETER,
        "Modify Instance is only supported for \"SubscriptionState\" property"}},
      {"ModifyStateThree",
       kModify,
       [](CaseSetup& s) { s.subscription.state = Value::Uint16(3); },
       {CMPI_RC_ERR_INVALID_PARAMETER, "Unsupported value in SubscriptionState property"}},
      {"ModifyStateAsText",
       kModify,
       [](CaseSetup& s) { s.subscription.state = Value::String("4"); },
       {CMPI_RC_ERR_INVALID_PARAMETER, "Unsupported value in SubscriptionState property"}},
      // The references.
      {"ModifyHandlerClassUnreadable",
       kModify,
       FailSecondClassRead,
       {CMPI_RC_ERR_INVALID_HANDLE, "class gone"}},
      {"DeleteHandlerClassUnreadable",
       kDelete,
       FailSecondClassRead,
       {CMPI_RC_ERR_INVALID_HANDLE, "class gone"}},
      {"ModifyFilterNameMissing",
       kModify,
       [](CaseSetup& s) { s.subscription.filterReferenceHasName = false; },
       {CMPI_RC_ERR_INVALID_PARAMETER, kNoFilterName}},
      {"DeleteFilterNameMissing",
       kDelete,
       [](CaseSetup& s) { s.subscription.filterReferenceHasName = false; },
       {CMPI_RC_ERR_INVALID_PARAMETER, kNoFilterName}},
      {"ModifyFilterNameEmpty",
       kModify,
       [](CaseSetup& s) { s.subscription.filterName = Value::String(""); },
       {CMPI_RC_ERR_INVALID_PARAMETER, kNoFilterName}},
      {"ModifyHandlerNameMissing",
       kModify,
       [](CaseSetup& s) { s.subscription.handlerReferenceHasName = false; },
       {CMPI_RC_ERR_FAILED, kNoHandlerName}},
      {"DeleteHandlerNameMissing",
       kDelete,
       [](CaseSetup& s) { s.subscription.handlerReferenceHasName = false; },
       {CMPI_RC_ERR_FAILED, kNoHandlerName}},
      // The CIM-XML store.
      {"ModifyCimxmlNoRecord",
       kModify,
       [](CaseSetup& s) {
         UseCimxml(s);
         // The handler still matches a stored record, so this shows that the filter Name takes
         // part in the match.
         s.subscription.filterName = Value::String("IndicationFilter:CIMXML-other");
       },
       {CMPI_RC_ERR_FAILED, kModifyCimxmlFailed}},
      {"DeleteCimxmlNoRecord",
       kDelete,
       [](CaseSetup& s) {
         // Deleting a CIM-XML subscription that has no record is a failure, while deleting an IPMI
         // one that has no entry succeeds. The two kinds must not be made alike by accident.
         UseCimxml(s);
         s.subscription.filterName = Value::String("IndicationFilter:CIMXML-other");
       },
       {CMPI_RC_ERR_FAILED, kDeleteCimxmlFailed}},
      // Same state: the record is not written.
      {"ModifyCimxmlSameState",
       kModify,
       [](CaseSetup& s) { s.subscription = CimxmlSubscription(4); },
       {CMPI_RC_ERR_FAILED, kModifyCimxmlFailed}},
      {"ModifyCimxmlStoreCannotOpen",
       kModify,
       [](CaseSetup& s) {
         UseCimxml(s);
         // The variable names the store call that has to fail. Here it is the open, so nothing
         // could have been read or compared yet.
         s.env = {{"PH_SUBSCRIPTION_FAIL", "PH_CreateDBHandle"}};
       },
       {CMPI_RC_ERR_FAILED, kModifyCimxmlFailed}},
      {"DeleteCimxmlStoreCannotOpen",
       kDelete,
       [](CaseSetup& s) {
         UseCimxml(s);
         s.env = {{"PH_SUBSCRIPTION_FAIL", "PH_CreateDBHandle"}};
       },
       {CMPI_RC_ERR_FAILED, kDeleteCimxmlFailed}},
      {"ModifyCimxmlReadFails",
       kModify,
       [](CaseSetup& s) {
         UseCimxml(s);
         // Modify has to know the stored state to refuse a request for the same one, so a failed
         // read refuses the change too.
         s.env = {{"PH_SUBSCRIPTION_FAIL", "db_get_indication_subscription"}};
       },
       {CMPI_RC_ERR_FAILED, kModifyCimxmlFailed}},
      {"ModifyCimxmlWriteFails",
       kModify,
       [](CaseSetup& s) {
         UseCimxml(s);
         s.env = {{"PH_SUBSCRIPTION_FAIL", "db_set_indication_subscription"}};
       },
       {CMPI_RC_ERR_FAILED, kModifyCimxmlFailed}},
      {"DeleteCimxmlRemoveFails",
       kDelete,
       [](CaseSetup& s) {
         UseCimxml(s);
         s.env = {{"PH_SUBSCRIPTION_FAIL", "db_delete_indication_subscription"}};
       },
       {CMPI_RC_ERR_FAILED, kDeleteCimxmlFailed}},
      // The alert table.
      {"ModifyIpmiSessionFails",
       kModify,
       [](CaseSetup& s) {
         // The IPMI rows keep the default subscription, whose handler class leads to the alert
         // table, so they need no helper like `UseCimxml`.
         s.env = {{"IPMI_FAIL", "CreateIPMISession"}};
       },
       {CMPI_RC_ERR_FAILED, kModifyIpmiFailed}},
      {"DeleteIpmiSessionFails",
       kDelete,
       [](CaseSetup& s) {
         s.env = {{"IPMI_FAIL", "CreateIPMISession"}};
       },
       {CMPI_RC_ERR_FAILED, kDeleteIpmiFailed}},
      {"ModifyIpmiTableReadFails",
       kModify,
       [](CaseSetup& s) {
         s.env = {{"IPMI_FAIL", "CIM_GetAlertTable"}};
       },
       {CMPI_RC_ERR_FAILED, kModifyIpmiFailed}},
      {"DeleteIpmiTableReadFails",
       kDelete,
       [](CaseSetup& s) {
         // A table that cannot be read must not pass for one without a matching entry, because
         // delete answers success for the latter.
         s.env = {{"IPMI_FAIL", "CIM_GetAlertTable"}};
       },
       {CMPI_RC_ERR_FAILED, kDeleteIpmiFailed}},
      {"ModifyIpmiWriteFails",
       kModify,
       [](CaseSetup& s) {
         // The default subscription asks for state 2 and its entry is disabled, so there is
         // something to write and the failing call is reached. A request for state 4 would get the
         // same text without a write, and this row would then prove nothing.
         s.env = {{"IPMI_FAIL", "CIM_SetAnAlertEntry"}};
       },
       {CMPI_RC_ERR_FAILED, kModifyIpmiFailed}},
      {"DeleteIpmiWriteFails",
       kDelete,
       [](CaseSetup& s) {
         // The entry exists and stays in use when the write fails, so success would be a wrong
         // answer here.
         s.env = {{"IPMI_FAIL", "CIM_SetAnAlertEntry"}};
       },
       {CMPI_RC_ERR_FAILED, kDeleteIpmiFailed}},
      {"ModifyIpmiNoEntryBelongs",
       kModify,
       [](CaseSetup& s) { s.subscription.handlerName = Value::String("snmp:0b:2"); },
       {CMPI_RC_ERR_FAILED, kModifyIpmiFailed}},
      // Same state: no entry is written.
      {"ModifyIpmiSameState",
       kModify,
       [](CaseSetup& s) { s.subscription.state = Value::Uint16(4); },
       {CMPI_RC_ERR_FAILED, kModifyIpmiFailed}},
      {"ModifyIpmiEmptyTable",
       kModify,
       [](CaseSetup& s) { s.ipmiState = "alert-entries 0\n"; },
       {CMPI_RC_ERR_FAILED, kModifyIpmiFailed}},
      // Names that cannot be read give policy, channel and destination 0, the
      // numbers of every free entry: a free entry is never enabled.
      {"ModifyIpmiUnreadableNamesOverFreeEntries",
       kModify,
       [](CaseSetup& s) {
         s.subscription.filterName = Value::String("Bogus");
         s.subscription.handlerName = Value::String("nope");
         // Entries 1 and 3 carry policy 0 and would match the numbers of the unreadable names.
         // What marks them as free is that their second and third bytes are 0; the first byte does
         // not decide it, as entry 3 has bit 3 set. Entry 2 looks like one that a delete left
         // behind: policy 3 kept, the rest cleared.
         s.ipmiState = "alert 1 00 00 00\nalert 2 30 00 00\nalert 3 08 00 00\nalert-entries 4\n";
       },
       {CMPI_RC_ERR_FAILED, kModifyIpmiFailed}},
  };
  return cases;
}

class ChangeFailureTest : public ExistingSubscriptionTest,
                          public ::testing::WithParamInterface<ChangeFailure> {};

// Each refusal answers its own rc and text, and neither store changes.
TEST_P(ChangeFailureTest, AnswersItsStatusAndWritesNothing) {
  // The row edits its own copy of a setup that already exists, so no row sees the change of
  // another.
  CaseSetup setup = Existing();
  GetParam().change(setup);
  Snapshot before;
  // `RunCase` fills the snapshot, because the setup may bring its own alert table or faults; a
  // snapshot taken out here would predate them and differ for that reason alone.
  EXPECT_EQ(RunCase(GetParam().operation, setup, &before), GetParam().expected);
  ExpectUnchanged(before);
}

INSTANTIATE_TEST_SUITE_P(Subscriptions, ChangeFailureTest, ::testing::ValuesIn(ChangeFailures()),
                         [](const auto& test) { return std::string(test.param.name); });

using ModifyTest = ExistingSubscriptionTest;
using DeleteTest = ExistingSubscriptionTest;

// The empty text is part of the comparison: a success that carries a message fails these tests.
const Outcome kOk{CMPI_RC_OK, ""};

// A key that the path does not have is refused with the object manager's own
// answer to the lookup, by modify and by delete.
TEST_F(ModifyTest, MissingHandlerKeyAnswersTheObjectManagersStatus) {
  Subscription subscription;
  subscription.withHandlerKey = false;
  auto om = MakeObjectManager(subscription, {});
  Outcome expected;
  {
    // The expected answer is asked from the object manager instead of being spelled out here. The
    // block ends that request before modify and delete run, and the message is copied to
    // `expected` while the request that produced it still lives.
    testcimom::Request request(*om);
    CMPIObjectPath* op = om->NewPath(subscription.SubscriptionPath());
    CMPIStatus lookup{CMPI_RC_OK, nullptr};
    op->ft->getKey(op, "Handler", &lookup);
    expected = {lookup.rc, testcimom::StringText(lookup.msg)};
  }
  // If the lookup had succeeded, the comparisons below would be against a success and would no
  // longer test a refusal.
  ASSERT_NE(expected.rc, CMPI_RC_OK);
  const Snapshot before = Take();
  // The last flag leaves the subscription out of the repository, so this also fixes the order of
  // the checks: the key that is not there is reported, not "Instance does not Exist".
  EXPECT_EQ(Modify(subscription, {true, true, false}), expected);
  EXPECT_EQ(Delete(subscription, {true, true, false}), expected);
  ExpectUnchanged(before);
}

TEST_F(ModifyTest, CimxmlSwitchesTheRecordBothWays) {
  // The stored record starts out disabled, so enabling has to come first; asking for state 4 now
  // would be refused as the same state. States 2 and 4 are stored as 1 and 0 in the last field,
  // and the numbers 11, 22 and 33 have to survive both writes.
  ASSERT_EQ(Modify(CimxmlSubscription(2)), kOk);
  std::vector<CimxmlStore::Record> enabled = {{kCimxmlHandler, kCimxmlFilter, 11, 22, 33, 1}};
  EXPECT_EQ(store_->Subscriptions(), enabled);

  ASSERT_EQ(Modify(CimxmlSubscription(4)), kOk);
  std::vector<CimxmlStore::Record> disabled = {{kCimxmlHandler, kCimxmlFilter, 11, 22, 33, 0}};
  EXPECT_EQ(store_->Subscriptions(), disabled);
}

TEST_F(ModifyTest, CimxmlModifyLeavesTheAlertTableAlone) {
  const std::string ipmiBefore = ipmi_->Text();
  ASSERT_EQ(Modify(CimxmlSubscription(2)), kOk);
  // Comparing the text of the state file also catches a write that puts the same values back in
  // another form.
  EXPECT_EQ(ipmi_->Text(), ipmiBefore);
}

// Enabling sets bit 3 over the policy number and clears the policy action;
// the destination bytes and every other entry stay.
TEST_F(ModifyTest, IpmiEnablesAndDisablesTheEntry) {
  // 0x31 is policy 3 in the high four bits, bit 3 clear and action 1 in the low three bits.
  // Enabling gives 0x38: policy kept, bit 3 set, action 0. The line can be appended because the
  // default state has none for entry 2; a second line for one entry would make the file
  // unreadable.
  ipmi_->Write(DefaultIpmiState() + "alert 2 31 a2 05\n");
  const int writesBefore = store_->Writes();
  Subscription subscription;
  ASSERT_EQ(Modify(subscription), kOk);
  std::vector<AlertEntry> enabled = {
      {0x18, 0x91, 0x00}, {0x38, 0xA2, 0x05}, {0x00, 0x00, 0x00}, {0x00, 0x00, 0x00}};
  EXPECT_EQ(ipmi_->Alerts(), enabled);

  // Disabling clears bit 3 alone, 0x38 to 0x30. The action 1 from before the enabling does not
  // come back, and the last byte keeps its 5 through both steps.
  subscription.state = Value::Uint16(4);
  ASSERT_EQ(Modify(subscription), kOk);
  std::vector<AlertEntry> disabled = {
      {0x18, 0x91, 0x00}, {0x30, 0xA2, 0x05}, {0x00, 0x00, 0x00}, {0x00, 0x00, 0x00}};
  EXPECT_EQ(ipmi_->Alerts(), disabled);
  EXPECT_EQ(store_->Writes(), writesBefore);
}

// Two entries of one subscription: modify switches both, delete frees both;
// the entries of other subscriptions are untouched.
TEST_F(ModifyTest, ChangesEveryEntryOfTheSubscription) {
  // The 7 at the end of the filter Name selects this event filter, and the low four bits of its
  // third byte, 0x53, give policy 3. Handler "snmp:0a:2" gives channel 0x0a and destination 2,
  // packed as 0xA2. An entry is ours when the policy and both halves of that byte agree, so entry
  // 2 differs by channel and entry 4 by policy.
  ipmi_->Write(
      "pef 7 c0 01 53 00 ff ff ff ff ff ff ff 00 00 00 00 00 00 00 00 00\n"  // policy 3
      "alert 1 30 a2 00\n"                                                   // ours, disabled
      "alert 2 30 b2 00\n"  // policy 3, channel 0x0b: another subscription
      "alert 3 32 a2 01\n"  // ours, disabled, action 2
      "alert 4 48 a2 00\n"  // policy 4: another subscription
      "alert-entries 5\n");
  Subscription subscription;
  ASSERT_EQ(Modify(subscription), kOk);
  // Entry 3 goes from 0x32 to 0x38, losing its action 2, and keeps its last byte 01. Stopping at
  // the first match would leave it at 0x32.
  std::vector<AlertEntry> enabled = {{0x38, 0xA2, 0x00},
                                     {0x30, 0xB2, 0x00},
                                     {0x38, 0xA2, 0x01},
                                     {0x48, 0xA2, 0x00},
                                     {0x00, 0x00, 0x00}};
  EXPECT_EQ(ipmi_->Alerts(), enabled);

  // The delete works on the table the modify left, so it also shows that enabled entries are
  // freed: 38 a2 01 becomes 30 00 00.
  ASSERT_EQ(Delete(subscription), kOk);
  std::vector<AlertEntry> deleted = {{0x30, 0x00, 0x00},
                                     {0x30, 0xB2, 0x00},
                                     {0x30, 0x00, 0x00},
                                     {0x48, 0xA2, 0x00},
                                     {0x00, 0x00, 0x00}};
  EXPECT_EQ(ipmi_->Alerts(), deleted);
}

// The handler class is compared case-sensitively by modify and ignoring
// letter case by delete: a CIM-XML handler class in other letters is modified
// in the alert table but deleted from the CIM-XML store.
TEST_F(ModifyTest, HandlerClassInOtherLetterCaseModifiesTheAlertTable) {
  Subscription subscription = CimxmlSubscription(2);
  // This differs from the CIM-XML handler class in letter case alone, which is enough for modify
  // to take the alert table path.
  subscription.handlerClass = "CIM_ListenerDestinationCimXml";
  // On the IPMI path the filter Name ends in event filter 7 (policy 3) and the
  // handler Name reads as channel 0, destination 0; entry 2 carries those
  // numbers and is in use (alert string key 5). The CIM-XML store holds a
  // disabled record of the same Names, which a modify there would enable.
  subscription.filterName = Value::String("IndicationFilter:CIMXML-7");
  store_->AddSubscription({kCimxmlHandler, "IndicationFilter:CIMXML-7", 11, 22, 33, 0});
  ipmi_->Write(DefaultIpmiState() + "alert 2 30 00 05\n");
  const std::vector<CimxmlStore::Record> records = store_->Subscriptions();

  // Both paths would answer success for this request, so the answer does not tell which one ran.
  // The comparison of both stores below does.
  ASSERT_EQ(Modify(subscription), kOk);
  std::vector<AlertEntry> enabled = {
      {0x18, 0x91, 0x00}, {0x38, 0x00, 0x05}, {0x00, 0x00, 0x00}, {0x00, 0x00, 0x00}};
  EXPECT_EQ(ipmi_->Alerts(), enabled);
  EXPECT_EQ(store_->Subscriptions(), records) << "modify went to the CIM-XML store";
}

TEST_F(DeleteTest, HandlerClassInOtherLetterCaseDeletesFromTheCimxmlStore) {
  Subscription subscription = CimxmlSubscription(2);
  subscription.handlerClass = "cim_listenerdestinationcimxml";
  const std::string ipmiBefore = ipmi_->Text();

  // Success alone would not show the path taken, because the alert table path also succeeds when
  // no entry matches. The emptied store is the proof.
  ASSERT_EQ(Delete(subscription), kOk);
  EXPECT_TRUE(store_->Subscriptions().empty());
  EXPECT_EQ(ipmi_->Text(), ipmiBefore);
}

TEST_F(DeleteTest, CimxmlRemovesTheRecord) {
  // The added record has the same filter and another handler, so a delete that matched on the
  // filter alone would remove both.
  store_->AddSubscription({"http://other", kCimxmlFilter, 1, 2, 3, 1});
  ASSERT_EQ(Delete(CimxmlSubscription()), kOk);
  std::vector<CimxmlStore::Record> left = {{"http://other", kCimxmlFilter, 1, 2, 3, 1}};
  EXPECT_EQ(store_->Subscriptions(), left);
}

TEST_F(DeleteTest, IpmiFreesTheEntryKeepingItsPolicyNumber) {
  // 0x3f is policy 3 with bit 3 set and action 7. Freeing leaves 0x30: the policy number stays,
  // while the enable bit, the action and the two bytes behind it become 0.
  ipmi_->Write(DefaultIpmiState() + "alert 2 3f a2 07\n");
  ASSERT_EQ(Delete(Subscription{}), kOk);
  std::vector<AlertEntry> left = {
      {0x18, 0x91, 0x00}, {0x30, 0x00, 0x00}, {0x00, 0x00, 0x00}, {0x00, 0x00, 0x00}};
  EXPECT_EQ(ipmi_->Alerts(), left);
}

// Deleting what is gone already succeeds and writes nothing.
TEST_F(DeleteTest, IpmiWithNoEntryLeftSucceeds) {
  ASSERT_EQ(Delete(Subscription{}), kOk);
  // The snapshot is taken after the first delete, which does write, so the comparison covers the
  // second one alone. That one meets 30 00 00, which still has the policy number 3 but is free and
  // must not be written again.
  const Snapshot afterFirst = Take();
  EXPECT_EQ(Delete(Subscription{}), kOk);
  ExpectUnchanged(afterFirst);
}

TEST_F(DeleteTest, IpmiWithAnEmptyTableSucceeds) {
  // With a table of no entries, delete has nothing to free and succeeds; modify on the same table
  // is refused, as the `ModifyIpmiEmptyTable` row shows.
  ipmi_->Write("alert-entries 0\n");
  const Snapshot before = Take();
  EXPECT_EQ(Delete(Subscription{}), kOk);
  ExpectUnchanged(before);
}

// Delete takes no new state: an instance without SubscriptionState is fine.
TEST_F(DeleteTest, DoesNotReadTheSubscriptionState) {
  Subscription subscription = CimxmlSubscription();
  // Modify refuses such an instance with INVALID_PARAMETER, so a state check shared by both
  // operations would break this test.
  subscription.state.reset();
  ASSERT_EQ(Delete(subscription), kOk);
  EXPECT_TRUE(store_->Subscriptions().empty());
}

// Numbers wider than their four-bit fields (channel 0x1a, destination 18):
// create keeps their low four bits, and modify and delete find that entry.
using IpmiRoundTripTest = SubscriptionTest;

TEST_F(IpmiRoundTripTest, WideNumbersFindTheEntryTheirCreateWrote) {
  Subscription subscription;
  // The channel is read as hex and the destination as decimal: 0x1a keeps 0x0a, and 18, which is
  // 0x12, keeps 2. Together they make 0xA2, the same byte that "snmp:0a:2" gives.
  subscription.handlerName = Value::String("snmp:1a:18");
  ASSERT_EQ(Create(subscription), kOk);
  std::vector<AlertEntry> created = {
      {0x18, 0x91, 0x00}, {0x38, 0xA2, 0x00}, {0x00, 0x00, 0x00}, {0x00, 0x00, 0x00}};
  EXPECT_EQ(ipmi_->Alerts(), created);

  subscription.state = Value::Uint16(4);
  // The numbers have to be cut to four bits here as well. Comparing 0x1a with the stored 0x0a
  // would find no entry, and the request would be refused.
  ASSERT_EQ(Modify(subscription), kOk);
  std::vector<AlertEntry> disabled = {
      {0x18, 0x91, 0x00}, {0x30, 0xA2, 0x00}, {0x00, 0x00, 0x00}, {0x00, 0x00, 0x00}};
  EXPECT_EQ(ipmi_->Alerts(), disabled);

  // A delete that compared the uncut numbers would find nothing and still answer success, so it is
  // the table below that shows the entry was really freed.
  ASSERT_EQ(Delete(subscription), kOk);
  std::vector<AlertEntry> deleted = {
      {0x18, 0x91, 0x00}, {0x30, 0x00, 0x00}, {0x00, 0x00, 0x00}, {0x00, 0x00, 0x00}};
  EXPECT_EQ(ipmi_->Alerts(), deleted);
}

// Free entries belong to no subscription, whatever numbers the Names give:
// neither modify nor delete writes one.
TEST_F(ModifyTest, NeverTurnsAFreeEntryIntoAnEnabledOne) {
  // Entry 1 is all zeros, entry 2 has bit 3 set with everything else 0, and entry 3 has no line
  // and reads as zeros. All three match policy, channel and destination 0 by their numbers.
  ipmi_->Write("alert 1 00 00 00\nalert 2 08 00 00\nalert-entries 3\n");
  const Snapshot before = Take();
  // The functions are called directly with the numbers, so no name has to be parsed. Both states
  // are tried because entry 2 already has bit 3 set: state 4 could clear it just as state 2 could
  // set it in the others.
  EXPECT_EQ(Set_SubscriptionStateIPMI(0, 0, 0, 2), -1);
  EXPECT_EQ(Set_SubscriptionStateIPMI(0, 0, 0, 4), -1);
  // The same lack of a matching entry is -1 for a state change and 0 for a delete, since nothing
  // is left to free.
  EXPECT_EQ(Delete_SubscriptionIPMI(0, 0, 0), 0);
  ExpectUnchanged(before);
}

}  // namespace
}  // namespace subscriptions_test
