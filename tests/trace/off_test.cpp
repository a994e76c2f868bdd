// Tracing off costs a request nothing: every read operation makes the same
// up-calls, name by name, with the setting unset as with "0" (or "off", or
// empty), and no trace message; at "info" it makes exactly the calls of the frame's three lines
// more, and answers the same.
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>

#include "world.h"

namespace trace_test {
namespace {

using sc::TestPlugin;

// fan1 pairs with sensor1, fan2 does not: the plugin accepts one pair and
// refuses the other.
const std::string kSql =
    DefinitionSql(Definition{}) + PluginSql("Halvet_FanSensor", TestPlugin::kPairKey);

struct ReadCall {
  Operation operation;
  std::string path;
};

const std::vector<ReadCall> kReadCalls = {
    {Operation::kEnumerateInstanceNames, kFanSensorClass},
    {Operation::kEnumerateInstances, kFanSensorClass},
    {Operation::kGetInstance, kFanSensorPath},
    {Operation::kAssociatorNames, kFan1},
    {Operation::kAssociators, kFan1},
    {Operation::kReferenceNames, kFan1},
    {Operation::kReferences, kFan1},
};

// What the frame's info lines cost a request: the trace up-calls of its
// start, outcome and summary lines, and the namespace and class name read
// from the request's path for the start line's description. The outcome's
// message is read from its string's handle, and the counts behind the
// summary are kept in the provider: neither is an up-call.
const std::map<std::string, long long> kInfoCost = {
    {"Enc.trace", 3}, {"ObjectPath.getClassName", 1}, {"ObjectPath.getNameSpace", 1}};

using Counts = std::map<std::string, std::uint64_t>;

// What one session under one setting made of each read call.
struct SettingRun {
  std::map<std::string, Counts> counts;         // per operation: up-calls by name
  std::map<std::string, long long> traceCount;  // per operation: trace messages recorded
  std::map<std::string, std::string> answers;   // per operation: rc, message and items
};

// Runs every read call, in order, in one session opened under `setting`
// (nullopt: unset). Each call's up-calls are counted from just before the MI
// function to just after it.
SettingRun RunUnder(const std::optional<std::string>& setting) {
  const TraceSetting guard(setting);
  const sc::IsolatedResult r = kWorld.Run(kSql, [&](sc::ProviderScene& scene) {
    const auto traces = [&scene] {
      return static_cast<long long>(
          scene.om.BrokerMessages(testcimom::BrokerMessage::Kind::Trace).size());
    };
    scene.out.Line("traces (open) " + std::to_string(traces()));
    for (const ReadCall& call : kReadCalls) {
      const std::string op = OperationName(call.operation);
      Counts counts;
      long long before = 0;
      long long after = 0;
      sc::CallOptions options;
      options.prepare = [&](testcimom::Request& request) {
        before = traces();
        request.Manager().ResetCounters();
      };
      options.inspect = [&](testcimom::Request& request, const CMPIStatus&) {
        counts = request.Manager().CallCounts();
        after = traces();
      };
      const sc::CallResult answer = Call(scene.session, call.operation, call.path, {}, options);
      if (!scene.out.Check(answer.called, op + ": call made: " + answer.setupError)) return 1;
      for (const auto& [name, n] : counts) {
        scene.out.Line("count " + op + " " + name + " " + std::to_string(n));
      }
      scene.out.Line("traces " + op + " " + std::to_string(after - before));
      scene.out.Line("answer " + op + " rc " + std::to_string(answer.rc) + " " +
                     answer.message.value_or("(no message)") + ": " +
                     JoinItems(ShortItems(answer.result)));
    }
    return 0;
  });
  EXPECT_TRUE(r.Succeeded()) << "setting " << setting.value_or("unset") << ": " << sc::Describe(r);
  SettingRun run;
  for (const std::string& line : ReportLines(r, "count ")) {
    std::istringstream in(line);
    std::string op;
    std::string name;
    std::uint64_t n = 0;
    in >> op >> name >> n;
    run.counts[op][name] = n;
  }
  for (const std::string& line : ReportLines(r, "traces ")) {
    std::istringstream in(line);
    std::string op;
    long long n = -1;
    in >> op >> n;
    run.traceCount[op] = n;
  }
  for (const std::string& line : ReportLines(r, "answer ")) {
    const std::size_t blank = line.find(' ');
    run.answers[line.substr(0, blank)] = line.substr(blank + 1);
  }
  return run;
}

// The entry of `op` in one of a run's maps; `missing` when the run has none.
template <typename Value>
Value Of(const std::map<std::string, Value>& map, const std::string& op, Value missing) {
  const auto found = map.find(op);
  return found != map.end() ? found->second : missing;
}

// `more` minus `less`, name by name; names whose counts agree are left out.
std::map<std::string, long long> Difference(const Counts& more, const Counts& less) {
  std::map<std::string, long long> difference;
  for (const auto& [name, n] : more) difference[name] += static_cast<long long>(n);
  for (const auto& [name, n] : less) difference[name] -= static_cast<long long>(n);
  std::erase_if(difference, [](const auto& entry) { return entry.second == 0; });
  return difference;
}

TEST(TraceOff, EveryOffSettingMakesTheUpCallsOfAnUnsetOne) {
  const SettingRun unset = RunUnder(std::nullopt);
  EXPECT_EQ(Of(unset.traceCount, "(open)", -1LL), 0);
  // "0", and the other texts that leave tracing off.
  for (const std::string setting : {"0", "off", ""}) {
    const SettingRun off = RunUnder(setting);
    EXPECT_EQ(Of(off.traceCount, "(open)", -1LL), 0) << "setting \"" << setting << '"';
    for (const ReadCall& call : kReadCalls) {
      const std::string op = OperationName(call.operation);
      const std::string what = op + " with the setting \"" + setting + '"';
      ASSERT_TRUE(unset.counts.contains(op)) << op;
      EXPECT_EQ(Of(off.counts, op, Counts{}), unset.counts.at(op)) << what;
      EXPECT_EQ(Of(unset.traceCount, op, -1LL), 0) << op;
      EXPECT_EQ(Of(off.traceCount, op, -1LL), 0) << what;
      EXPECT_EQ(Of(off.answers, op, std::string("(none)")), Of(unset.answers, op, std::string()))
          << what;
    }
  }
}

TEST(TraceOff, InfoAddsExactlyTheUpCallsOfTheFramesLines) {
  const SettingRun off = RunUnder(std::nullopt);
  const SettingRun info = RunUnder("info");
  for (const ReadCall& call : kReadCalls) {
    const std::string op = OperationName(call.operation);
    ASSERT_TRUE(off.counts.contains(op)) << op;
    EXPECT_EQ(Difference(Of(info.counts, op, Counts{}), off.counts.at(op)), kInfoCost) << op;
    EXPECT_EQ(Of(info.traceCount, op, -1LL), 3) << op;
    EXPECT_EQ(Of(info.answers, op, std::string("(none)")), Of(off.answers, op, std::string()))
        << op;
  }
}

}  // namespace
}  // namespace trace_test
