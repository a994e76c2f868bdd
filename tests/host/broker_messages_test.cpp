// The provider's log and trace messages as assoc-host prints them: the text
// line and JSON forms, and end to end with a provider that logs at load time
// and in its calls, in text and JSON, with and without --trace.
#include "broker_messages.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "host_case.h"
#include "run_host.h"

namespace hosttest {
namespace {

using testcimom::BrokerMessage;
using Kind = BrokerMessage::Kind;

// Tests the messages at two levels. The first tests hand BrokerMessage values straight to
// host::MessageLine and host::AddMessages, so a formatting error shows without a provider. The
// later ones start assoc-host through RunCase or RunHost and compare its exit code, stdout and
// stderr. Loading the logging provider already logs two lines, so the text runs expect kFactoryLog
// ahead of whatever the call itself logs.
struct LineCase {
  BrokerMessage message;
  std::string line;
};

// GoogleTest finds this by argument-dependent lookup and shows the expected line for a failing
// parameter instead of its raw bytes.
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.line; }

class HostMessageLine : public testing::TestWithParam<LineCase> {};

TEST_P(HostMessageLine, IsOneLineWithTheLevelByName) {
  EXPECT_EQ(host::MessageLine(GetParam().message), GetParam().line);
}

// The cases fix the edges of the format: an empty component prints as (none), a severity without a
// name prints as its number, and whitespace at the end of the text is cut. Line breaks inside the
// text become visible \n and \r escapes, so a message cannot spread over two lines. Empty text
// still leaves the colon and the space.
INSTANTIATE_TEST_SUITE_P(
    Lines, HostMessageLine,
    testing::Values(
        LineCase{{Kind::Log, CMPI_SEV_WARNING, "Halvet_AssociationProvider", "plugin refused"},
                 "log warning Halvet_AssociationProvider: plugin refused"},
        LineCase{{Kind::Log, CMPI_SEV_ERROR, "", "no component"}, "log error (none): no component"},
        LineCase{{Kind::Log, 9, "C", "odd severity"}, "log 9 C: odd severity"},
        LineCase{{Kind::Log, CMPI_DEV_DEBUG, "C", "ends in breaks \n\r\n"},
                 "log debug C: ends in breaks"},
        LineCase{{Kind::Trace, CMPI_LEV_VERBOSE, "C", "a\nb\r\nc"},
                 "trace verbose C: a\\nb\\r\\nc"},
        LineCase{{Kind::Trace, CMPI_LEV_WARNING, "C", ""}, "trace warning C: "}));

TEST(HostMessageJson, LogArrayOnlyWhenLoggedTraceArrayOnlyWithTrace) {
  // The first text ends in a break and the last component is empty, because JSON must keep both as
  // they are where the text line trims the one and replaces the other.
  const std::vector<BrokerMessage> messages{{Kind::Log, CMPI_SEV_WARNING, "A", "one\n"},
                                            {Kind::Trace, CMPI_LEV_INFO, "B", "two"},
                                            {Kind::Log, CMPI_DEV_DEBUG, "", "three"}};
  const nlohmann::ordered_json log = nlohmann::ordered_json::parse(R"([
    {"severity": "warning", "component": "A", "text": "one\n"},
    {"severity": "debug", "component": "", "text": "three"}])");
  const nlohmann::ordered_json trace =
      nlohmann::ordered_json::parse(R"([{"level": "info", "component": "B", "text": "two"}])");

  // ordered_json keeps its members in insertion order and compares them in that order, so these
  // checks also fix that log follows rc and trace follows log.
  nlohmann::ordered_json plain = {{"rc", 0}};
  host::AddMessages(plain, messages, false);
  EXPECT_EQ(plain, nlohmann::ordered_json({{"rc", 0}, {"log", log}}));

  nlohmann::ordered_json traced = {{"rc", 0}};
  host::AddMessages(traced, messages, true);
  EXPECT_EQ(traced, nlohmann::ordered_json({{"rc", 0}, {"log", log}, {"trace", trace}}));

  // Nothing logged: the document stays as it was, unless --trace asks.
  const std::vector<BrokerMessage> onlyTrace{messages[1]};
  nlohmann::ordered_json untouched = {{"rc", 0}};
  host::AddMessages(untouched, onlyTrace, false);
  EXPECT_EQ(untouched, nlohmann::ordered_json({{"rc", 0}}));
  // An empty array tells a reader that tracing was on and nothing was traced, while a missing
  // member means it was not asked for.
  nlohmann::ordered_json emptyTrace = {{"rc", 0}};
  host::AddMessages(emptyTrace, {}, true);
  EXPECT_EQ(emptyTrace,
            nlohmann::ordered_json({{"rc", 0}, {"trace", nlohmann::ordered_json::array()}}));
}

// ---- end to end with logging_provider.cpp ------------------------------------

const std::vector<std::string> kFactoryLog = {"log warning HalvetTestLogger: instance factory",
                                              "log info (none): association factory"};
// The doubled backslash stands for the two characters the host prints in place of the inner break.
// The logged text also ends in a break, as the JSON test below shows, and the text line drops it.
constexpr const char* kEnumerationLog =
    "log error HalvetTestLogger: enumerating CIM_Fan\\nsecond line";

// Takes the list by value, so kFactoryLog stays unchanged for the other cases.
std::vector<std::string> Plus(std::vector<std::string> lines, const std::string& more) {
  lines.push_back(more);
  return lines;
}

class HostMessages : public testing::TestWithParam<HostCase> {};

TEST_P(HostMessages, ArePrintedAsTheCaseSays) { RunCase(GetParam()); }

// Must stay below kFactoryLog, which it copies: objects in one source file are initialized in
// order of definition. The two cases with exit code 3 check that messages are printed even if the
// load or the report fails. In the failed load both factory lines are expected, so the association
// factory has logged by the time the load is given up.
const HostCase kMessageCases[] = {
    {.name = "InfoPrintsWhatTheFactoriesLogged",
     .args = {"--provider", "{logging-provider}", "info"},
     .exitCode = 0,
     .stdoutHas = {"instance MI: instanceHalvetTestLogger"},
     .messageLines = kFactoryLog},
    {.name = "CallPrintsTheLoadsMessagesThenItsOwn",
     .args = {"--provider", "{logging-provider}", "ein", "root/cimv2:CIM_Fan"},
     .exitCode = 0,
     .stdoutLines = std::vector<std::string>{},
     .messageLines = Plus(kFactoryLog, kEnumerationLog)},
    {.name = "TraceAddsTheTraceMessagesInCallOrder",
     .args = {"--provider", "{logging-provider}", "--trace", "ein", "root/cimv2:CIM_Fan"},
     .exitCode = 0,
     // The trace stands on stdout, indented, before the (empty) answer; the
     // log stays on stderr.
     .stdoutLines =
         std::vector<std::string>{"  trace verbose HalvetTestLogger: instance factory traced",
                                  "  trace warning HalvetTestLogger: enumerated"},
     .messageLines =
         std::vector<std::string>{"log warning HalvetTestLogger: instance factory",
                                  "log info (none): association factory", kEnumerationLog}},
    {.name = "FailedLoadPrintsWhatTheFactoriesLogged",
     .args = {"--provider", "{logging-provider}", "info"},
     .env = {"HALVET_TEST_LOGGER_NO_ASSOCIATION_MI=1"},
     .exitCode = 3,
     .stderrHas = {"assoc-host: cannot load the provider: "},
     .messageLines = kFactoryLog},
    {.name = "ReportThatCannotBeMadeStillPrintsTheLoadsMessages",
     .args = {"--provider", "{logging-provider}", "plugins"},
     .exitCode = 3,
     .stderrHas = {"exports no g_Plugins"},
     .messageLines = kFactoryLog},
};

INSTANTIATE_TEST_SUITE_P(Runs, HostMessages, testing::ValuesIn(kMessageCases),
                         [](const testing::TestParamInfo<HostCase>& param) {
                           // GoogleTest builds the test name from this, so a case name must be
                           // unique and made of letters and digits.
                           return param.param.name;
                         });

// The messages come first on stderr: the status line stays the last line.
TEST(HostMessagesOrder, PrecedeTheStatusLine) {
  HostRun run = RunHost({"--provider", Expand("{logging-provider}", ""), "eq", "root/cimv2:CIM_Fan",
                         "SELECT * FROM CIM_Fan"});
  EXPECT_EQ(run.exitCode, 1) << run.err;
  // Comparing the whole of stderr, not parts of it, proves the order and also that nothing else is
  // printed there.
  EXPECT_EQ(run.err, kFactoryLog[0] + "\n" + kFactoryLog[1] + "\nCMPI rc 7: (no message)\n");
}

// Parsing with exceptions off yields a discarded value for bad JSON, so the failure can show the
// raw output. EXPECT is used since GoogleTest's ASSERT macros cannot stand in a function that
// returns a value.
nlohmann::json ParsedOut(const HostRun& run) {
  nlohmann::json doc = nlohmann::json::parse(run.out, nullptr, false);
  EXPECT_FALSE(doc.is_discarded()) << run.out << run.err;
  return doc;
}

TEST(HostMessagesJson, CarryTheLogInTheDocumentAndNothingOnStderr) {
  HostRun run = RunHost({"--format", "json", "--provider", Expand("{logging-provider}", ""), "ein",
                         "root/cimv2:CIM_Fan"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // In JSON form the messages move into the document, so stderr has to be empty even though the
  // provider logged three times.
  EXPECT_EQ(run.err, "");
  const nlohmann::json doc = ParsedOut(run);
  // The error text keeps its real line breaks, the last one included, unlike its form in
  // kEnumerationLog.
  EXPECT_EQ(doc["log"], nlohmann::json::parse(R"([
    {"severity": "warning", "component": "HalvetTestLogger", "text": "instance factory"},
    {"severity": "info", "component": "", "text": "association factory"},
    {"severity": "error", "component": "HalvetTestLogger",
     "text": "enumerating CIM_Fan\nsecond line\n"}])"))
      << run.out;
  // The provider does trace during this call, as the text case with --trace shows, so the member
  // is missing because the option is.
  EXPECT_FALSE(doc.contains("trace")) << run.out;
  EXPECT_EQ(doc["items"], nlohmann::json::array());
}

TEST(HostMessagesJson, TraceArrayWithTrace) {
  HostRun run = RunHost(
      {"--format", "json", "--trace", "--provider", Expand("{logging-provider}", ""), "info"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const nlohmann::json doc = ParsedOut(run);
  // The info command loads the provider without enumerating, so the two factory messages are the
  // whole log and the trace holds one entry.
  EXPECT_EQ(doc["log"].size(), 2u) << run.out;
  EXPECT_EQ(doc["trace"], nlohmann::json::parse(R"([
    {"level": "verbose", "component": "HalvetTestLogger", "text": "instance factory traced"}])"))
      << run.out;
  EXPECT_EQ(doc["instanceMI"]["miName"], "instanceHalvetTestLogger") << run.out;
}

// A provider that logs nothing leaves every JSON report as it always was.
TEST(HostMessagesJson, NoLogMemberWhenNothingWasLogged) {
  // The query fails with exit code 1 but still prints a document, so this covers the report of a
  // failed call too.
  HostRun run = RunHost({"--format", "json", "eq", "root/cimv2:CIM_Fan", "SELECT * FROM CIM_Fan"});
  ASSERT_EQ(run.exitCode, 1) << run.err;
  const nlohmann::json doc = ParsedOut(run);
  EXPECT_FALSE(doc.contains("log")) << run.out;
  EXPECT_FALSE(doc.contains("trace")) << run.out;
  EXPECT_TRUE(run.MessageLines().empty()) << run.err;
}

}  // namespace
}  // namespace hosttest
