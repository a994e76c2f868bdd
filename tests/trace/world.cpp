// The trace tests' world: its repository, the trace setting guard, the read
// operations and the reading back of a recorded trace.
#include "world.h"

#include <cstdlib>
#include <sstream>

namespace trace_test {

// Holds the fixture data the trace tests share and carries a trace from a running scenario back to
// the test. The order matters: a TraceSetting guard has to be in place before the world runs,
// because the scenario inherits the environment as it starts. Inside the scenario, Call puts one
// operation to the session and TraceLines turns the broker's recorded messages into text. Back in
// the test process, ReportLines picks lines out of the finished scenario's report by their prefix.
const std::string_view kRepository = R"({
  "classes": [
    {"name": "CIM_ManagedElement"},
    {"name": "CIM_LogicalDevice", "superclass": "CIM_ManagedElement", "registered": true,
     "keys": ["DeviceID"], "properties": ["DeviceID", "HalvetPairKey"]},
    {"name": "CIM_Fan", "superclass": "CIM_LogicalDevice", "registered": true},
    {"name": "CIM_Sensor", "superclass": "CIM_LogicalDevice", "registered": true},
    {"name": "Halvet_FanSensor", "registered": true, "keys": ["Antecedent", "Dependent"]},
    {"name": "Halvet_FanPeer", "registered": true, "keys": ["Peer1", "Peer2"]}
  ],
  "instances": [
    {"class": "CIM_Fan", "properties": {"DeviceID": "fan1", "HalvetPairKey": "a"}},
    {"class": "CIM_Fan", "properties": {"DeviceID": "fan2", "HalvetPairKey": "b"}},
    {"class": "CIM_Sensor", "properties": {"DeviceID": "sensor1", "HalvetPairKey": "a"}}
  ]
})";

const sc::World kWorld{kRepository};

// The two raw literals join into one path. Each key value is itself an object path, so its inner
// quotes carry backslashes, which a raw string keeps as written.
const std::string kFanSensorPath =
    R"(root/cimv2:Halvet_FanSensor.Antecedent="root/cimv2:CIM_Fan.DeviceID=\"fan1\"",)"
    R"(Dependent="root/cimv2:CIM_Sensor.DeviceID=\"sensor1\"")";

TraceSetting::TraceSetting(const std::optional<std::string>& value) {
  // Copied into a string before the environment changes, since setenv or unsetenv may invalidate
  // the pointer getenv returned. A variable set to empty text is still remembered as set.
  if (const char* now = std::getenv(kTraceSetting); now != nullptr) previous_ = now;
  // Tests for presence, not content: an empty string sets the variable to empty, while nullopt
  // removes it.
  if (value) {
    ::setenv(kTraceSetting, value->c_str(), 1);
  } else {
    ::unsetenv(kTraceSetting);
  }
}

TraceSetting::~TraceSetting() {
  if (previous_) {
    ::setenv(kTraceSetting, previous_->c_str(), 1);
  } else {
    ::unsetenv(kTraceSetting);
  }
}

const char* OperationName(Operation operation) {
  switch (operation) {
    case Operation::kEnumerateInstanceNames:
      return "EnumerateInstanceNames";
    case Operation::kEnumerateInstances:
      return "EnumerateInstances";
    case Operation::kGetInstance:
      return "GetInstance";
    case Operation::kAssociatorNames:
      return "AssociatorNames";
    case Operation::kAssociators:
      return "Associators";
    case Operation::kReferenceNames:
      return "ReferenceNames";
    case Operation::kReferences:
      return "References";
  }
  return "?";
}

sc::CallResult Call(sc::ProviderSession& session, Operation operation, std::string_view path,
                    const sc::AssocFilter& filter, const sc::CallOptions& options) {
  switch (operation) {
    case Operation::kEnumerateInstanceNames:
      return session.EnumerateInstanceNames(path, options);
    case Operation::kEnumerateInstances:
      return session.EnumerateInstances(path, {}, options);
    case Operation::kGetInstance:
      return session.GetInstance(path, {}, options);
    case Operation::kAssociatorNames:
      return session.AssociatorNames(path, filter, options);
    case Operation::kAssociators:
      return session.Associators(path, filter, {}, options);
    case Operation::kReferenceNames:
      return session.ReferenceNames(path, filter, options);
    case Operation::kReferences:
      return session.References(path, filter, {}, options);
  }
  return {};
}

std::vector<std::string> TraceLines(const testcimom::ObjectManager& om, sc::Output& out) {
  std::vector<std::string> lines;
  for (const testcimom::BrokerMessage& m :
       om.BrokerMessages(testcimom::BrokerMessage::Kind::Trace)) {
    // A mismatch is recorded in `out` but the line is still kept, so the returned trace stays
    // complete.
    out.CheckEqual("component of \"" + m.text + "\"", m.component, kComponent);
    lines.push_back(testcimom::LevelName(m) + " " + m.text);
  }
  return lines;
}

std::string Expand(std::string text, const std::map<std::string, std::string>& names) {
  for (const auto& [name, value] : names) {
    // The search resumes behind the inserted value, so a value containing its own name cannot
    // loop: "{a}" with value "x{a}" turns "{a}!" into "x{a}!" and goes on at position 4.
    for (std::size_t at = text.find(name); at != std::string::npos;
         at = text.find(name, at + value.size())) {
      text.replace(at, name.size(), value);
    }
  }
  return text;
}

std::vector<std::string> ReportLines(const sc::IsolatedResult& result, std::string_view prefix) {
  std::vector<std::string> lines;
  std::istringstream in(result.report);
  for (std::string line; std::getline(in, line);) {
    // Matching is at position 0 only; with prefix "traces ", the line "traces GetInstance 3"
    // yields "GetInstance 3".
    if (line.rfind(prefix, 0) == 0) lines.push_back(line.substr(prefix.size()));
  }
  return lines;
}

}  // namespace trace_test
