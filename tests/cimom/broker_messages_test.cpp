// The broker's logMessage and trace: every message is recorded in call order
// with its severity or level, component and text (the text argument or the
// CMPIString one), readable and clearable, without changing the up-call counts.
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "fixture.h"

namespace cimomtest {
namespace {

using testcimom::BrokerMessage;
using testcimom::Fault;
using testcimom::Request;
using Kind = BrokerMessage::Kind;

// One up-call as a provider makes it: the text argument and, when
// `stringText` is set, a CMPIString argument with that text (nullptr inside
// the optional: a NULL string object).
struct MessageCase {
  std::string name;
  Kind kind;
  // A plain int, so that a case can also hold a value outside the named severities, such as 9.
  int level;
  // A null component is expected to be recorded as an empty string.
  const char* component;
  const char* text;
  std::optional<const char*> stringText;
  BrokerMessage expected;
  // The line has the form "log 3 Id: text", with the number and not the name of the level, and the
  // colon stays even when component and text are empty.
  std::string logsLine;  // what the generic Logs() shows for it
};

// Lets gtest print the case by its name in failure output.
void PrintTo(const MessageCase& c, std::ostream* os) { *os << c.name; }

class Messages : public CimomTest {
 protected:
  // Gives both up-calls one signature, so that a test can choose by kind. Tracing takes a
  // CMPILevel, hence the cast; logging takes the number as it is.
  CMPIStatus Send(Kind kind, int level, const char* component, const char* text,
                  const CMPIString* string) {
    if (kind == Kind::Log) return CMLogMessage(broker_, level, component, text, string);
    return CMTraceMessage(broker_, static_cast<CMPILevel>(level), component, text, string);
  }
};

class MessageCases : public Messages, public testing::WithParamInterface<MessageCase> {};

// Sends one message and compares the whole record with a list of one, so an additional or missing
// entry fails as well as a wrong field.
TEST_P(MessageCases, AreRecordedAsGiven) {
  const MessageCase& c = GetParam();
  Request request(*om_);
  CMPIString* string = nullptr;
  // An empty optional means that no string object is passed. An optional holding nullptr still
  // creates an object, one without text, and that has to be recorded as an empty text.
  if (c.stringText) {
    string = CMNewString(broker_, *c.stringText, nullptr);
    ASSERT_NE(string, nullptr);
  }
  EXPECT_EQ(Send(c.kind, c.level, c.component, c.text, string).rc, CMPI_RC_OK);
  EXPECT_EQ(om_->BrokerMessages(), std::vector<BrokerMessage>{c.expected});
  EXPECT_EQ(om_->Logs(), std::vector<std::string>{c.logsLine});
}

// The expected levels are written as numbers and differ between the kinds: a warning is 3 in the
// log but 2 in a trace, where 3 is verbose. When both text arguments are given, only the text one
// may appear in the record.
INSTANTIATE_TEST_SUITE_P(
    Cases, MessageCases,
    testing::Values(MessageCase{"LogWithText",
                                Kind::Log,
                                CMPI_SEV_WARNING,
                                "Halvet_AssociationProvider",
                                "plugin refused",
                                std::nullopt,
                                {Kind::Log, 3, "Halvet_AssociationProvider", "plugin refused"},
                                "log 3 Halvet_AssociationProvider: plugin refused"},
                    MessageCase{"LogWithStringOnly",
                                Kind::Log,
                                CMPI_SEV_ERROR,
                                "Id",
                                nullptr,
                                "from the string",
                                {Kind::Log, 1, "Id", "from the string"},
                                "log 1 Id: from the string"},
                    MessageCase{"LogTextWinsOverString",
                                Kind::Log,
                                CMPI_SEV_INFO,
                                "Id",
                                "from the text",
                                "not this",
                                {Kind::Log, 2, "Id", "from the text"},
                                "log 2 Id: from the text"},
                    MessageCase{"LogWithNothing",
                                Kind::Log,
                                CMPI_DEV_DEBUG,
                                nullptr,
                                nullptr,
                                std::nullopt,
                                {Kind::Log, 4, "", ""},
                                "log 4 : "},
                    MessageCase{"LogWithNullString",
                                Kind::Log,
                                CMPI_SEV_WARNING,
                                "Id",
                                nullptr,
                                std::optional<const char*>(nullptr),
                                {Kind::Log, 3, "Id", ""},
                                "log 3 Id: "},
                    MessageCase{"LogKeepsAnUnknownSeverity",
                                Kind::Log,
                                9,
                                "Id",
                                "odd",
                                std::nullopt,
                                {Kind::Log, 9, "Id", "odd"},
                                "log 9 Id: odd"},
                    MessageCase{"TraceWithText",
                                Kind::Trace,
                                CMPI_LEV_VERBOSE,
                                "Halvet_AssociationProvider",
                                "row 2 skipped",
                                std::nullopt,
                                {Kind::Trace, 3, "Halvet_AssociationProvider", "row 2 skipped"},
                                "trace 3 Halvet_AssociationProvider: row 2 skipped"},
                    MessageCase{"TraceWithStringOnly",
                                Kind::Trace,
                                CMPI_LEV_WARNING,
                                "C",
                                nullptr,
                                "traced string",
                                {Kind::Trace, 2, "C", "traced string"},
                                "trace 2 C: traced string"},
                    MessageCase{"TraceTextWinsOverString",
                                Kind::Trace,
                                CMPI_LEV_INFO,
                                nullptr,
                                "text",
                                "string",
                                {Kind::Trace, 1, "", "text"},
                                "trace 1 : text"}),
    [](const testing::TestParamInfo<MessageCase>& param) { return param.param.name; });

// Logs and traces alternate, and one of them takes its text from a CMPIString, so neither the kind
// nor the source of the text may affect the order.
TEST_F(Messages, KeepTheirOrderAndCanBeReadByKind) {
  Request request(*om_);
  CMPIString* string = CMNewString(broker_, "second", nullptr);
  ASSERT_EQ(Send(Kind::Log, CMPI_SEV_WARNING, "A", "first", nullptr).rc, CMPI_RC_OK);
  ASSERT_EQ(Send(Kind::Trace, CMPI_LEV_VERBOSE, "B", nullptr, string).rc, CMPI_RC_OK);
  ASSERT_EQ(Send(Kind::Log, CMPI_SEV_ERROR, "C", "third", nullptr).rc, CMPI_RC_OK);
  ASSERT_EQ(Send(Kind::Trace, CMPI_LEV_INFO, "D", "fourth", nullptr).rc, CMPI_RC_OK);
  const BrokerMessage first{Kind::Log, 3, "A", "first"};
  const BrokerMessage second{Kind::Trace, 3, "B", "second"};
  const BrokerMessage third{Kind::Log, 1, "C", "third"};
  const BrokerMessage fourth{Kind::Trace, 1, "D", "fourth"};
  EXPECT_EQ(om_->BrokerMessages(), (std::vector<BrokerMessage>{first, second, third, fourth}));
  // Reading by kind filters the common sequence and keeps its order: the first and third messages
  // are logs, the second and fourth traces.
  EXPECT_EQ(om_->BrokerMessages(Kind::Log), (std::vector<BrokerMessage>{first, third}));
  EXPECT_EQ(om_->BrokerMessages(Kind::Trace), (std::vector<BrokerMessage>{second, fourth}));
  EXPECT_EQ(om_->Logs(), (std::vector<std::string>{"log 3 A: first", "trace 3 B: second",
                                                   "log 1 C: third", "trace 1 D: fourth"}));
}

TEST_F(Messages, ClearForgetsEveryMessageAndRecordingGoesOn) {
  ASSERT_EQ(Send(Kind::Log, CMPI_SEV_INFO, "A", "before", nullptr).rc, CMPI_RC_OK);
  ASSERT_EQ(Send(Kind::Trace, CMPI_LEV_INFO, "A", "before", nullptr).rc, CMPI_RC_OK);
  // Makes sure there is something to clear; otherwise the two checks for emptiness below would
  // prove nothing.
  ASSERT_EQ(om_->BrokerMessages().size(), 2u);
  om_->ClearBrokerMessages();
  EXPECT_TRUE(om_->BrokerMessages().empty());
  EXPECT_TRUE(om_->Logs().empty());
  ASSERT_EQ(Send(Kind::Log, CMPI_SEV_ERROR, "A", "after", nullptr).rc, CMPI_RC_OK);
  // Only the message sent after clearing may appear, which also shows that the earlier ones do not
  // come back.
  EXPECT_EQ(om_->BrokerMessages(), (std::vector<BrokerMessage>{{Kind::Log, 1, "A", "after"}}));
}

// Recording reads the string argument without an up-call of its own: each
// message is exactly one numbered up-call, so a fault sweep over a provider
// that logs meets the same calls as before.
TEST_F(Messages, EachCallIsOneUpCallAndAFailedOneIsNotRecorded) {
  Request request(*om_);
  CMPIString* string = CMNewString(broker_, "s", nullptr);
  // The reset comes after the string is made, so that only the two sends are counted.
  om_->ResetCounters();
  ASSERT_EQ(Send(Kind::Log, CMPI_SEV_WARNING, "A", nullptr, string).rc, CMPI_RC_OK);
  ASSERT_EQ(Send(Kind::Trace, CMPI_LEV_INFO, "A", nullptr, string).rc, CMPI_RC_OK);
  EXPECT_EQ(om_->UpCalls(), 2u);
  // The whole map is compared, so a further call made to read the string would appear as an
  // additional entry and fail the test.
  EXPECT_EQ(om_->CallCounts(),
            (std::map<std::string, std::uint64_t>{{"Enc.logMessage", 1}, {"Enc.trace", 1}}));

  om_->ClearBrokerMessages();
  om_->ResetCounters();
  // The fault is set for the second up-call, whatever its function. With the counters just reset,
  // "one" is call 1 and succeeds, "two" is call 2 and fails, and "three" is call 3 and succeeds
  // again.
  om_->InjectFault(Fault{2, "", CMPI_RC_ERR_FAILED, "swept", 1});
  EXPECT_EQ(Send(Kind::Log, CMPI_SEV_WARNING, "A", "one", nullptr).rc, CMPI_RC_OK);
  EXPECT_EQ(Send(Kind::Log, CMPI_SEV_WARNING, "A", "two", nullptr).rc, CMPI_RC_ERR_FAILED);
  EXPECT_EQ(Send(Kind::Trace, CMPI_LEV_INFO, "A", "three", nullptr).rc, CMPI_RC_OK);
  EXPECT_EQ(om_->FaultsHit(), 1u);
  // A provider may see a failed call, but the record holds only what was accepted, so "two" is
  // missing.
  EXPECT_EQ(om_->BrokerMessages(), (std::vector<BrokerMessage>{{Kind::Log, 3, "A", "one"},
                                                               {Kind::Trace, 1, "A", "three"}}));
}

TEST_F(Messages, AReleasedStringIsAViolationAndNotRecorded) {
  // With violations recorded, the use of the released string comes back as a return code that the
  // test can check.
  om_->SetViolationAction(testcimom::ViolationAction::Record);
  Request request(*om_);
  CMPIString* string = CMNewString(broker_, "gone", nullptr);
  ASSERT_EQ(CMRelease(string).rc, CMPI_RC_OK);
  EXPECT_EQ(Send(Kind::Log, CMPI_SEV_WARNING, "A", nullptr, string).rc, CMPI_RC_ERR_INVALID_HANDLE);
  EXPECT_EQ(Send(Kind::Trace, CMPI_LEV_INFO, "A", nullptr, string).rc, CMPI_RC_ERR_INVALID_HANDLE);
  // One violation for each of the two sends: the log and the trace both check the handle.
  EXPECT_EQ(om_->Violations().size(), 2u);
  EXPECT_TRUE(om_->BrokerMessages().empty());
  // With the text given the string is not read, as CMPI has it.
  EXPECT_EQ(Send(Kind::Log, CMPI_SEV_WARNING, "A", "text", string).rc, CMPI_RC_OK);
  // The earlier sends left nothing behind, so the record holds just the message whose text
  // argument made the string irrelevant.
  EXPECT_EQ(om_->BrokerMessages(), (std::vector<BrokerMessage>{{Kind::Log, 3, "A", "text"}}));
}

// Messages of different threads may interleave in any way. What must hold is that none is lost and
// that those of one thread keep the order in which it sent them.
TEST_F(Messages, FromSeveralThreadsAreAllRecordedInEachThreadsOrder) {
  constexpr int kThreads = 4;
  constexpr int kEach = 50;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // t is captured by value because the loop goes on changing it while the thread runs.
    threads.emplace_back([this, t] {
      const std::string component = std::string("T").append(std::to_string(t));
      for (int i = 0; i < kEach; ++i) {
        // The text is a temporary that lives only until the call returns, so the check further
        // down relies on the record having its own copy.
        Send(i % 2 == 0 ? Kind::Log : Kind::Trace, 1, component.c_str(), std::to_string(i).c_str(),
             nullptr);
      }
    });
  }
  // The record is read only after all threads have ended, when no more messages can arrive.
  for (auto& th : threads) th.join();
  const std::vector<BrokerMessage> all = om_->BrokerMessages();
  // 4 threads with 50 messages each make 200. An assertion stops the test here, since the loop
  // below would add little once the count is wrong.
  ASSERT_EQ(all.size(), static_cast<std::size_t>(kThreads * kEach));
  // Holds, for each thread, the number that its next message must carry.
  std::vector<int> next(kThreads, 0);
  for (const BrokerMessage& m : all) {
    // The component carries the thread number after its first letter, so "T3" gives 3.
    const int t = std::stoi(m.component.substr(1));
    // A lost, repeated or reordered message breaks the count of its thread. After T2 has shown 0
    // and 1, its next message must be 2, however many messages of other threads lie between.
    EXPECT_EQ(m.text, std::to_string(next[t])) << m.component;
    // The senders log even numbers and trace odd ones, so the kind must follow from the same
    // counter.
    EXPECT_EQ(m.kind, next[t] % 2 == 0 ? Kind::Log : Kind::Trace) << m.component;
    ++next[t];
  }
}

struct LevelCase {
  Kind kind;
  int level;
  std::string name;
};

void PrintTo(const LevelCase& c, std::ostream* os) { *os << c.name << " " << c.level; }

// LevelName needs only a message value, so these cases do without the broker fixture.
class MessageLevels : public testing::TestWithParam<LevelCase> {};

TEST_P(MessageLevels, AreNamedAsCmpiNamesThem) {
  // Component and text are left empty because the expected name depends only on kind and level.
  EXPECT_EQ(testcimom::LevelName(BrokerMessage{GetParam().kind, GetParam().level, "", ""}),
            GetParam().name);
}

// The same number has different names in the two kinds: 1 is "error" for a log and "info" for a
// trace. A level without a name is given as its decimal digits, sign included, so 4 is "debug" for
// a log but "4" for a trace, and -1 gives "-1".
INSTANTIATE_TEST_SUITE_P(Names, MessageLevels,
                         testing::Values(LevelCase{Kind::Log, CMPI_SEV_ERROR, "error"},
                                         LevelCase{Kind::Log, CMPI_SEV_INFO, "info"},
                                         LevelCase{Kind::Log, CMPI_SEV_WARNING, "warning"},
                                         LevelCase{Kind::Log, CMPI_DEV_DEBUG, "debug"},
                                         LevelCase{Kind::Log, 0, "0"}, LevelCase{Kind::Log, 5, "5"},
                                         LevelCase{Kind::Trace, CMPI_LEV_INFO, "info"},
                                         LevelCase{Kind::Trace, CMPI_LEV_WARNING, "warning"},
                                         LevelCase{Kind::Trace, CMPI_LEV_VERBOSE, "verbose"},
                                         LevelCase{Kind::Trace, 4, "4"},
                                         LevelCase{Kind::Trace, -1, "-1"}));

}  // namespace
}  // namespace cimomtest
