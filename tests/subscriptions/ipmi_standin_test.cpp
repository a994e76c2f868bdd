// The libipmi stand-in the subscriptions run against: its state file, entry
// numbering, atomic writes, fault switches and session count.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "fixture.h"
#include "ipmi.h"

namespace subscriptions_test {
namespace {

// An open session for the length of a test step.
class Session {
 public:
  // Members are initialised before this body runs, so the record is zero-filled when the open gets
  // it, and `opened_` ends up holding the real answer. A failed open throws nothing, so a test
  // must check `opened()` before it uses `get()`.
  Session() { opened_ = CreateIPMISession(record_) == 0; }
  // A failed ASSERT returns early from the test body, and this destructor still closes the session
  // then. It also runs after a failed open; the close answers an error for such a record, which is
  // ignored here.
  ~Session() { CloseIPMISession(record_); }
  // A copy would carry the same record and close it a second time, and a record can be closed
  // once.
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;
  bool opened() const { return opened_; }
  void* get() { return record_; }

 private:
  unsigned char record_[IPMI_SESSION_RECORD_SIZE] = {};
  bool opened_ = false;
};

using IpmiStandInTest = SubscriptionTest;

TEST_F(IpmiStandInTest, AnswersThePresetTables) {
  // The alert bytes are written without spaces and the pef bytes with them, so both spellings have
  // to parse. Entry 2 is the one alert line in a table of three.
  ipmi_->Write(
      "# a comment\n"
      "pef 2 c0 01 53 00 ff ff ff ff ff ff ff 00 00 00 00 00 00 00 01 02\n"
      "pef-entries 3\n"
      "alert 2 18a200\n"
      "alert-entries 3\n");
  Session session;
  ASSERT_TRUE(session.opened());

  unsigned char entry[IPMI_PEF_ENTRY_SIZE] = {};
  ASSERT_EQ(CIM_GetPEFEntry(session.get(), 2, entry, 30), 0);
  std::vector<unsigned char> expected = {0xc0, 0x01, 0x53, 0x00, 0xff, 0xff, 0xff,
                                         0xff, 0xff, 0xff, 0xff, 0x00, 0x00, 0x00,
                                         0x00, 0x00, 0x00, 0x00, 0x01, 0x02};
  EXPECT_EQ(std::vector<unsigned char>(entry, entry + IPMI_PEF_ENTRY_SIZE), expected);
  // An entry inside the table without a line reads as zeros.
  ASSERT_EQ(CIM_GetPEFEntry(session.get(), 3, entry, 30), 0);
  // The buffer still holds the bytes of entry 2 from the read above, so zeros here prove that the
  // call wrote the whole entry and did not merely answer 0.
  EXPECT_EQ(std::vector<unsigned char>(entry, entry + IPMI_PEF_ENTRY_SIZE),
            std::vector<unsigned char>(IPMI_PEF_ENTRY_SIZE, 0));

  // Element 0 of the vector is entry number 1, so the line for entry 2 shows up in the middle.
  // Entries 1 and 3 have no line and still take their places.
  std::vector<AlertEntry> alerts = {{0, 0, 0}, {0x18, 0xA2, 0x00}, {0, 0, 0}};
  EXPECT_EQ(ipmi_->Alerts(), alerts);
}

// Entry numbers start at 1: 0 and numbers past the table are refused.
TEST_F(IpmiStandInTest, RefusesEntryNumberZeroAndNumbersPastTheTable) {
  const std::string before = ipmi_->Text();
  Session session;
  ASSERT_TRUE(session.opened());
  unsigned char alert[IPMI_ALERT_ENTRY_SIZE] = {0x38, 0xA2, 0x00};
  unsigned char filter[IPMI_PEF_ENTRY_SIZE] = {};
  EXPECT_NE(CIM_SetAnAlertEntry(session.get(), 0, alert, 30), 0);
  // The fixture's alert table has four entries, so 5 is the first number past its end.
  EXPECT_NE(CIM_SetAnAlertEntry(session.get(), 5, alert, 30), 0);
  EXPECT_NE(CIM_GetPEFEntry(session.get(), 0, filter, 30), 0);
  EXPECT_NE(CIM_GetPEFEntry(session.get(), 11, filter, 30), 0);
  // Comparing the text, not the decoded tables, also catches a refused write that rewrote the file
  // in another form.
  EXPECT_EQ(ipmi_->Text(), before);
}

// A write replaces the entry's line (or adds one), keeps every other line and
// leaves no temporary file behind.
TEST_F(IpmiStandInTest, WriteKeepsTheRestOfTheFile) {
  ipmi_->Write("# keep me\nalert 1 18 91 00\nalert-entries 3\n");
  {
    // The block closes the session first, so the text and the directory below are compared as they
    // stand after the close.
    Session session;
    ASSERT_TRUE(session.opened());
    unsigned char first[IPMI_ALERT_ENTRY_SIZE] = {0x38, 0xA2, 0x00};
    unsigned char third[IPMI_ALERT_ENTRY_SIZE] = {0x48, 0xB3, 0x01};
    ASSERT_EQ(CIM_SetAnAlertEntry(session.get(), 1, first, 30), 0);
    ASSERT_EQ(CIM_SetAnAlertEntry(session.get(), 3, third, 30), 0);
  }
  // Entry 1 had a line and is replaced where it stood. Entry 3 had none, so its line is added at
  // the end, behind the `alert-entries` line that already made room for it.
  EXPECT_EQ(ipmi_->Text(), "# keep me\nalert 1 38 a2 00\nalert-entries 3\nalert 3 48 b3 01\n");
  std::vector<std::string> files;
  for (const auto& item : std::filesystem::directory_iterator(directory_)) {
    files.push_back(item.path().filename().string());
  }
  // A directory iterator promises no order, so the names are sorted before the comparison with a
  // fixed list.
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"ipmi.state", "subscriptions.db"}));
}

struct FailSwitch {
  const char* call;
  bool fromFile;  // a `fail` line instead of IPMI_FAIL
};
// GoogleTest finds this function by argument-dependent lookup and prints the case with it when a
// test fails.
void PrintTo(const FailSwitch& c, std::ostream* out) {
  *out << c.call << (c.fromFile ? " from the file" : " from the environment");
}

class IpmiFailSwitchTest : public SubscriptionTest,
                           public ::testing::WithParamInterface<FailSwitch> {};

// The named call fails; the others still answer.
TEST_P(IpmiFailSwitchTest, FailsTheNamedCallOnly) {
  const std::string call = GetParam().call;
  if (GetParam().fromFile) {
    // The switch has to be in place before the open below, since the open can itself be the call
    // that must fail.
    ipmi_->Write(DefaultIpmiState() + "fail " + call + "\n");
  } else {
    // The call stands second in a comma-separated list, behind a name that matches none of the
    // calls tried here, so the switch has to look past the first item.
    SetEnv("IPMI_FAIL", "SomethingElse," + call);
  }
  unsigned char record[IPMI_SESSION_RECORD_SIZE] = {};
  const bool opened = CreateIPMISession(record) == 0;
  // The expectations compare "did it fail" with "is it the named call", so one body checks the
  // failing call and its neighbours alike. When the open is the named call there is no session,
  // and the other three are skipped.
  EXPECT_EQ(opened, call != "CreateIPMISession");
  if (opened) {
    unsigned char filter[IPMI_PEF_ENTRY_SIZE] = {};
    unsigned char table[IPMI_ALERT_TABLE_SIZE] = {};
    unsigned char count = 0;
    unsigned char entry[IPMI_ALERT_ENTRY_SIZE] = {0x38, 0xA2, 0x00};
    EXPECT_EQ(CIM_GetPEFEntry(record, 7, filter, 30) != 0, call == "CIM_GetPEFEntry");
    EXPECT_EQ(CIM_GetAlertTable(record, table, &count, 30) != 0, call == "CIM_GetAlertTable");
    EXPECT_EQ(CIM_SetAnAlertEntry(record, 2, entry, 30) != 0, call == "CIM_SetAnAlertEntry");
  }
  CloseIPMISession(record);
}

INSTANTIATE_TEST_SUITE_P(
    Subscriptions, IpmiFailSwitchTest,
    ::testing::Values(FailSwitch{"CreateIPMISession", false}, FailSwitch{"CIM_GetPEFEntry", false},
                      FailSwitch{"CIM_GetAlertTable", false},
                      FailSwitch{"CIM_SetAnAlertEntry", false},
                      FailSwitch{"CreateIPMISession", true}, FailSwitch{"CIM_GetPEFEntry", true},
                      FailSwitch{"CIM_GetAlertTable", true},
                      FailSwitch{"CIM_SetAnAlertEntry", true}),
    [](const auto& test) {
      // Test names must be unique and may hold just letters, digits and underscores, so the place
      // is appended as a word, as in `CIM_GetPEFEntryFromFile`.
      return std::string(test.param.call) + (test.param.fromFile ? "FromFile" : "FromEnvironment");
    });

// The parameter is the whole text of a state file.
class IpmiMalformedStateTest : public SubscriptionTest,
                               public ::testing::WithParamInterface<const char*> {};

// A state file that cannot be read opens no session.
TEST_P(IpmiMalformedStateTest, OpensNoSession) {
  ipmi_->Write(GetParam());
  unsigned char record[IPMI_SESSION_RECORD_SIZE] = {};
  EXPECT_NE(CreateIPMISession(record), 0);
  CloseIPMISession(record);
  // Neither the failed open nor the close of its record may move the count; a close that counted
  // down regardless would show here.
  EXPECT_EQ(IPMI_OpenSessionCount(), 0);
}

// In order: entry number 0, number 61, two bytes, four bytes, a byte that is not hex, one entry
// given twice, event filter 256 with a single byte, a table of 61, an entry past the size the file
// itself gives, `fail` without a call, and an unknown keyword.
INSTANTIATE_TEST_SUITE_P(
    Subscriptions, IpmiMalformedStateTest,
    ::testing::Values("alert 0 00 00 00\n", "alert 61 00 00 00\n", "alert 1 00 00\n",
                      "alert 1 00 00 00 00\n", "alert 1 zz 00 00\n",
                      "alert 1 00 00 00\nalert 1 18 91 00\n", "pef 256 00\n", "alert-entries 61\n",
                      "alert-entries 1\nalert 2 00 00 00\n", "fail\n", "frobnicate 1\n"));

// No setting and no file are different things: without the variable the open fails, while a path
// to a file that is not there gives empty tables, as the next test shows.
TEST_F(IpmiStandInTest, WithoutASettingThereIsNoController) {
  ::unsetenv("IPMI_STATE_FILE");
  unsigned char record[IPMI_SESSION_RECORD_SIZE] = {};
  EXPECT_NE(CreateIPMISession(record), 0);
  CloseIPMISession(record);
}

TEST_F(IpmiStandInTest, AMissingFileReadsAsEmptyTables) {
  std::filesystem::remove(directory_ + "/ipmi.state");
  EXPECT_TRUE(ipmi_->Alerts().empty());
}

// The count follows opens and closes; a record is closed once.
TEST_F(IpmiStandInTest, CountsOpenSessions) {
  unsigned char first[IPMI_SESSION_RECORD_SIZE] = {};
  unsigned char second[IPMI_SESSION_RECORD_SIZE] = {};
  unsigned char never[IPMI_SESSION_RECORD_SIZE] = {};
  ASSERT_EQ(CreateIPMISession(first), 0);
  ASSERT_EQ(CreateIPMISession(second), 0);
  EXPECT_EQ(IPMI_OpenSessionCount(), 2);
  EXPECT_EQ(CloseIPMISession(first), 0);
  EXPECT_NE(CloseIPMISession(first), 0);
  // A record that was never opened is refused just like one closed twice, and neither refusal
  // lowers the count: two opens less one good close leave 1.
  EXPECT_NE(CloseIPMISession(never), 0);
  EXPECT_EQ(IPMI_OpenSessionCount(), 1);

  // A closed session answers nothing.
  unsigned char table[IPMI_ALERT_TABLE_SIZE] = {};
  unsigned char count = 0;
  // The second session is still open at this point, so the refusal comes from this record and not
  // from there being no session at all.
  EXPECT_NE(CIM_GetAlertTable(first, table, &count, 30), 0);
  EXPECT_EQ(CloseIPMISession(second), 0);
  EXPECT_EQ(IPMI_OpenSessionCount(), 0);
}

}  // namespace
}  // namespace subscriptions_test
