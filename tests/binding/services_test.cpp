// The class-hierarchy and object-path services under each binding: the zor
// client, SFCB (its client and its class provider through the broker), and
// no client at all.
#include <cmpift.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "binding_support.h"
#include "halvet/cimom.h"

namespace {

using binding_test::ClassTree;
using binding_test::FilesFor;
using binding_test::Installed;
using halvet::scenario::Output;
using halvet::scenario::RunIsolated;

// Exercises the hierarchy and path services through RunBound, which installs the files of one
// client, binds it, and builds a class tree and a request before the test body runs. The services
// take neither the kind nor the handle as an argument, so binding into g_interface and g_handle
// has to come first. EachBinding repeats its checks for zor, SFCB and no client, and picks the
// expected answers by that parameter. Further tests cover path parsing, client libraries without
// the needed symbols, and faults injected into the SFCB query. Bodies report through Output, and
// an EXPECT_TRUE outside the scenario turns its failure into a test failure.
constexpr const char kNs[] = "root/cimv2";

// The flags follow the field order of Installed: zor daemon, zor client, SFCB daemon, SFCB client.
// Only one daemon is present at a time, because a zor daemon would win over SFCB and the SFCB case
// would never be bound.
Installed InstalledFor(int kind) {
  if (kind == CIMOM_ZOR) return {true, true, false, false};
  if (kind == CIMOM_SFCB) return {false, false, true, true};
  return {};
}

// The class names of an array, sorted; "<null>" for a null array.
std::string Names(const CMPIArray* array) {
  // A null array gets a text of its own, so that a test can tell it from an empty array, which
  // gives "[]".
  if (array == nullptr) return "<null>";
  std::vector<std::string> names;
  const CMPICount size = array->ft->getSize(array, nullptr);
  for (CMPICount i = 0; i < size; ++i) {
    CMPIData element = array->ft->getElementAt(array, i, nullptr);
    // An element without a string is left out, so the text can hold fewer names than getSize
    // reported.
    if (element.value.string == nullptr) continue;
    names.push_back(testcimom::StringText(element.value.string));
  }
  // Sorting keeps the expected texts independent of the order in which a client or the broker
  // lists the classes.
  std::sort(names.begin(), names.end());
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : ",") + name;
  return "[" + text + "]";
}

// Binds the client of `kind` (nothing for kind 0) and runs `body` with a
// repository of the class tree and a request of it.
template <typename Body>
void RunBound(int kind, Body body) {
  auto result = RunIsolated(FilesFor(InstalledFor(kind)), [&](Output& out) {
    const int rc = get_cimom_interface(&g_interface, &g_handle);
    // The body's expectations depend on the kind, so a wrong binding ends the scenario here
    // instead of causing a string of misleading failures.
    if (!out.CheckEqual("binding", g_interface, kind)) return 1;
    // Finding no client is reported as -1, and that is the right answer for CIMOM_NONE.
    out.CheckEqual("binding result", rc, kind == CIMOM_NONE ? -1 : 0);
    // ClassTree also makes its object manager the current one, so it runs before the request is
    // made and before the body calls a service.
    auto om = ClassTree();
    testcimom::Request request(*om);
    body(out, *om, request);
    return 0;
  });
  EXPECT_TRUE(result.Succeeded()) << "kind " << kind << ": " << Describe(result);
}

// The parameter is the kind of client to bind. Bound tells whether there is one at all, which is
// what separates most of the expected answers.
class EachBinding : public testing::TestWithParam<int> {
 protected:
  bool Bound() const { return GetParam() != CIMOM_NONE; }
};

// CIM_NumericSensor is a grandchild of CIM_LogicalDevice through CIM_Sensor and must still be
// listed, while the starting class itself must not. Without a client the answer is an empty array,
// not a null one.
TEST_P(EachBinding, ChildClassesAreAllGenerationsOrEmpty) {
  const bool bound = Bound();
  RunBound(GetParam(), [&](Output& out, testcimom::ObjectManager& om, testcimom::Request& req) {
    const CMPIBroker* broker = om.Broker();
    out.CheckEqual("children of CIM_LogicalDevice",
                   Names(GetAllChildClasses(broker, req.Context(), "CIM_LogicalDevice", kNs)),
                   bound ? "[CIM_Fan,CIM_NumericSensor,CIM_Sensor]" : "[]");
    out.CheckEqual("children of CIM_Fan",
                   Names(GetAllChildClasses(broker, req.Context(), "CIM_Fan", kNs)), "[]");
    // An unknown class: whatever the object manager answers, the caller gets
    // an empty array.
    out.CheckEqual("children of an unknown class",
                   Names(GetAllChildClasses(broker, req.Context(), "CIM_Unknown", kNs)), "[]");
  });
}

// The tree registers only CIM_LogicalDevice and CIM_Fan. Unlike the list of children, this one
// includes the starting class, and CIM_Sensor and CIM_NumericSensor are absent because they are
// not registered. SFCB and no client both answer with an empty array.
TEST_P(EachBinding, RegisteredClassesComeOnlyFromZor) {
  const bool zor = GetParam() == CIMOM_ZOR;
  RunBound(GetParam(), [&](Output& out, testcimom::ObjectManager& om, testcimom::Request& req) {
    out.CheckEqual(
        "registered in CIM_LogicalDevice's hierarchy",
        Names(GetAllRegisteredClasses(om.Broker(), req.Context(), "CIM_LogicalDevice", kNs)),
        zor ? "[CIM_Fan,CIM_LogicalDevice]" : "[]");
    out.CheckEqual("registered for an unknown class",
                   Names(GetAllRegisteredClasses(om.Broker(), req.Context(), "CIM_Unknown", kNs)),
                   "[]");
  });
}

// An answer of 0 means that the two classes are related or have equal names, and -1 that they are
// not or that the question could not be answered.
struct HierarchyCase {
  const char* first;
  const char* second;
  int bound;    // answer with a client
  int unbound;  // answer without one
};

TEST_P(EachBinding, HierarchyTestIsAsymmetricForAFirstClassWithoutChildren) {
  // The two long names differ only in character 129, yet they are expected to count as equal under
  // each binding, so only their first 128 characters decide. Both strings must outlive the cases,
  // which keep bare pointers into them.
  const std::string name128(128, 'n');
  const std::string first = name128 + "A";
  const std::string second = name128 + "B";
  const std::vector<HierarchyCase> cases = {
      {"CIM_LogicalDevice", "CIM_Fan", 0, -1},
      {"CIM_LogicalDevice", "CIM_NumericSensor", 0, -1},
      // CIM_Fan has no derived classes: the reverse test is not made.
      {"CIM_Fan", "CIM_LogicalDevice", -1, -1},
      // CIM_Sensor has one: the reverse test finds it below CIM_LogicalDevice.
      {"CIM_Sensor", "CIM_LogicalDevice", 0, -1},
      {"CIM_Fan", "CIM_Sensor", -1, -1},
      {"CIM_Sensor", "CIM_Chassis", -1, -1},
      {"CIM_Fan", "cim_FAN", 0, 0},
      {first.c_str(), second.c_str(), 0, 0},
  };
  const bool bound = Bound();
  RunBound(GetParam(), [&](Output& out, testcimom::ObjectManager& om, testcimom::Request& req) {
    for (const HierarchyCase& c : cases) {
      // The names are cut to 40 characters to keep the label of the long pair short.
      out.CheckEqual(
          std::string(c.first).substr(0, 40) + " / " + std::string(c.second).substr(0, 40),
          CheckForClassInHierarchy(om.Broker(), req.Context(), kNs, c.first, c.second),
          bound ? c.bound : c.unbound);
    }
  });
}

// Counts the queries behind each answer, so that a change that keeps the answers but asks more
// often is noticed.
TEST_P(EachBinding, HierarchyTestAsksTheObjectManagerOnlyWhenItMust) {
  const bool bound = Bound();
  RunBound(GetParam(), [&](Output& out, testcimom::ObjectManager& om, testcimom::Request& req) {
    // Zor is asked through its library function and SFCB through the broker's invokeMethod, so the
    // sum works for either client. The counters are reset before each measured call.
    auto queries = [&] {
      return om.CallCount("zor_get_child_classes") + om.CallCount("Broker.invokeMethod");
    };
    om.ResetCounters();
    // Names that differ only in case are settled by comparison alone, which is why this gives 0
    // even without a client.
    out.CheckEqual("equal names",
                   CheckForClassInHierarchy(om.Broker(), req.Context(), kNs, "CIM_Fan", "CIM_FAN"),
                   0);
    out.CheckEqual("queries for equal names", static_cast<long long>(queries()), 0);
    om.ResetCounters();
    CheckForClassInHierarchy(om.Broker(), req.Context(), kNs, "CIM_Fan", "CIM_LogicalDevice");
    // With a client, the children of CIM_Fan are asked for once. The list is empty, and that ends
    // the test.
    out.CheckEqual("queries for a first class without children", static_cast<long long>(queries()),
                   bound ? 1 : 0);
    om.ResetCounters();
    CheckForClassInHierarchy(om.Broker(), req.Context(), kNs, "CIM_Sensor", "CIM_LogicalDevice");
    // The first query gives CIM_NumericSensor as the child of CIM_Sensor, which does not match
    // CIM_LogicalDevice. As the list is not empty, the children of CIM_LogicalDevice are asked for
    // too, which makes two queries.
    out.CheckEqual("queries for the reverse test", static_cast<long long>(queries()),
                   bound ? 2 : 0);
    // The names are equal and would give 0, so -1 shows that the missing argument is noticed
    // before the names are compared.
    out.CheckEqual("missing context",
                   CheckForClassInHierarchy(om.Broker(), nullptr, kNs, "CIM_Fan", "CIM_Fan"), -1);
    out.CheckEqual(
        "missing namespace",
        CheckForClassInHierarchy(om.Broker(), req.Context(), nullptr, "CIM_Fan", "CIM_Fan"), -1);
  });
}

// Equal paths give 0 only with a client to confirm it; without one even identical paths give 1.
// Namespace and class name are compared beforehand, and a difference there is answered without the
// client.
TEST_P(EachBinding, PathsAreEqualOnlyWhenTheClientSaysSo) {
  const bool bound = Bound();
  RunBound(GetParam(), [&](Output& out, testcimom::ObjectManager& om, testcimom::Request&) {
    auto path = [&](const char* text) { return om.ParsePath(text); };
    const CMPIObjectPath* fan = path(R"(root/cimv2:CIM_Fan.DeviceID="f1",SystemName="bmc")");
    // Without a client the second name is chosen, which does no harm because the expected count is
    // then 0.
    const char* clientCall = GetParam() == CIMOM_ZOR ? "zor_compare_objpath" : "objectpathCompare";
    om.ResetCounters();
    out.CheckEqual(
        "same path",
        CompareObjectPath(fan, path(R"(root/cimv2:CIM_Fan.DeviceID="f1",SystemName="bmc")")),
        bound ? 0 : 1);
    out.CheckEqual(
        "key names in other case and order",
        CompareObjectPath(fan, path(R"(root/cimv2:CIM_Fan.systemname="bmc",deviceid="f1")")),
        bound ? 0 : 1);
    out.CheckEqual(
        "class name in other case",
        CompareObjectPath(fan, path(R"(ROOT/CIMV2:cim_fan.DeviceID="f1",SystemName="bmc")")),
        bound ? 0 : 1);
    // Each of the three comparisons above has matching namespace and class names, so each must
    // have reached the client once.
    out.CheckEqual("client asked", static_cast<long long>(om.CallCount(clientCall)), bound ? 3 : 0);
    // Only a nonzero answer is required here, since the value may come straight from the client.
    out.Check(
        CompareObjectPath(fan, path(R"(root/cimv2:CIM_Fan.DeviceID="f2",SystemName="bmc")")) != 0,
        "another key value differs");
    // The comparison with f2 also asked the client; the reset keeps it out of the next count.
    om.ResetCounters();
    out.CheckEqual(
        "other namespace",
        CompareObjectPath(fan, path(R"(root/interop:CIM_Fan.DeviceID="f1",SystemName="bmc")")), 1);
    out.CheckEqual(
        "other class",
        CompareObjectPath(fan, path(R"(root/cimv2:CIM_Sensor.DeviceID="f1",SystemName="bmc")")), 1);
    // Both differences were found from the names, so the count is still 0 after two comparisons.
    out.CheckEqual("client not asked for other names",
                   static_cast<long long>(om.CallCount(clientCall)), 0);
    out.CheckEqual("missing path", CompareObjectPath(fan, nullptr), 1);
  });
}

// The test names get readable suffixes in place of the numeric kinds.
INSTANTIATE_TEST_SUITE_P(Kinds, EachBinding, testing::Values(CIMOM_ZOR, CIMOM_SFCB, CIMOM_NONE),
                         [](const testing::TestParamInfo<int>& param) {
                           return param.param == CIMOM_ZOR    ? std::string("Zor")
                                  : param.param == CIMOM_SFCB ? std::string("Sfcb")
                                                              : std::string("NoClient");
                         });

// Parsed paths are turned back into text and compared with this constant, so it has to be spelled
// exactly as PathToText writes a path, including the order of the keys.
constexpr const char kFanText[] = R"(root/cimv2:CIM_Fan.DeviceID="f1",SystemName="bmc")";

// Under zor a conversion has two steps, making a string and parsing it, and each has its own
// message. The steps are failed one at a time to tell the messages apart.
TEST(PathTextUnderZor, ParsesOrNamesTheStepThatFailed) {
  RunBound(CIMOM_ZOR, [](Output& out, testcimom::ObjectManager& om, testcimom::Request&) {
    char* message = nullptr;
    CMPIObjectPath* path = ConvertStringToObjectPath(kFanText, &message);
    out.CheckEqual("parsed path", testcimom::PathToText(path), kFanText);
    out.Check(message == nullptr, "no message on success");

    path = ConvertStringToObjectPath("not a path", &message);
    out.Check(path == nullptr, "no path from bad text");
    out.CheckEqual("message for bad text", message != nullptr ? message : "<none>",
                   "Invalid objectPath string");

    // The previous failure left its message here. Without the reset, the next check could pass on
    // an old pointer.
    message = nullptr;
    testcimom::Fault fault;
    // Naming the function limits the fault to the string step, so a valid path text still fails to
    // convert.
    fault.function = "zor_newstring";
    om.InjectFault(fault);
    path = ConvertStringToObjectPath(kFanText, &message);
    out.Check(path == nullptr, "no path when the string cannot be made");
    out.CheckEqual("message when the string cannot be made",
                   message != nullptr ? message : "<none>", "Internal Error");
    // With the fault gone, the null results below can only come from the missing arguments.
    om.ClearFaults();

    message = nullptr;
    out.Check(ConvertStringToObjectPath(nullptr, &message) == nullptr, "no path from no text");
    out.Check(ConvertStringToObjectPath(kFanText, nullptr) == nullptr,
              "no path without a message pointer");
    out.Check(message == nullptr, "no message for missing arguments");
  });
}

// Only the origin of the message is checked, not its wording, because the text belongs to the
// client.
TEST(PathTextUnderSfcb, IsTheClientsAnswer) {
  RunBound(CIMOM_SFCB, [](Output& out, testcimom::ObjectManager&, testcimom::Request&) {
    char* message = nullptr;
    out.CheckEqual("parsed path",
                   testcimom::PathToText(ConvertStringToObjectPath(kFanText, &message)), kFanText);
    out.Check(ConvertStringToObjectPath("not a path", &message) == nullptr,
              "no path from bad text");
    out.Check(message != nullptr, "the client's message is passed on");
    // Building a std::string from a null pointer is undefined, so the text is looked at only if
    // there is one.
    if (message != nullptr) {
      out.Check(std::string(message) != "Internal Error", "no message of the provider's own");
    }
  });
}

// Having no client is not treated as a parse error: the message pointer stays null, and a caller
// must be ready for a null path without an explanation.
TEST(PathTextWithoutClient, GivesNoPathAndNoMessage) {
  RunBound(CIMOM_NONE, [](Output& out, testcimom::ObjectManager&, testcimom::Request&) {
    char* message = nullptr;
    out.Check(ConvertStringToObjectPath(kFanText, &message) == nullptr, "no path");
    out.Check(message == nullptr, "no message");
  });
}

// A client library that opens but lacks the binding's symbols: zor's class
// lists are null (not empty), SFCB's still come from the broker, paths always
// differ and no path is parsed, without a message.
struct MissingSymbolsCase {
  int kind;
  // This and the next field hold texts as Names writes them, where "<null>" and "[]" are different
  // answers.
  const char* children;
  const char* registered;
  int hierarchy;  // CIM_LogicalDevice / CIM_Fan
};
// gtest would otherwise print the raw bytes, padding included.
void PrintTo(const MissingSymbolsCase& c, std::ostream* out) { *out << "kind " << c.kind; }

class ClientWithoutSymbols : public testing::TestWithParam<MissingSymbolsCase> {};

TEST_P(ClientWithoutSymbols, FallsBackServiceByService) {
  const MissingSymbolsCase c = GetParam();
  // This library opens but exports none of the client functions, so it takes the place of the real
  // client file.
  const std::string& bare =
      halvet::scenario::TestPluginPath(halvet::scenario::TestPlugin::kNoSymbol);
  halvet::scenario::ScenarioFiles files;
  if (c.kind == CIMOM_ZOR) {
    files.zordPresent = true;
    files.zorClientLibrary = bare;
  } else {
    files.sfcbdPresent = true;
    files.sfcbClientLibrary = bare;
  }
  auto result = RunIsolated(files, [&](Output& out) {
    // Binding succeeds because it needs only the daemon file and a library that opens. The missing
    // symbols show up later, in the separate services.
    out.CheckEqual("binding result", get_cimom_interface(&g_interface, &g_handle), 0);
    if (!out.CheckEqual("binding", g_interface, c.kind)) return 1;
    auto om = ClassTree();
    testcimom::Request request(*om);
    const CMPIBroker* broker = om->Broker();
    out.CheckEqual("children",
                   Names(GetAllChildClasses(broker, request.Context(), "CIM_LogicalDevice", kNs)),
                   c.children);
    out.CheckEqual(
        "registered",
        Names(GetAllRegisteredClasses(broker, request.Context(), "CIM_LogicalDevice", kNs)),
        c.registered);
    out.CheckEqual(
        "hierarchy",
        CheckForClassInHierarchy(broker, request.Context(), kNs, "CIM_LogicalDevice", "CIM_Fan"),
        c.hierarchy);
    const CMPIObjectPath* fan = om->ParsePath(kFanText);
    // Both texts are the same, but the client's compare function cannot be found, so the paths
    // count as different.
    out.CheckEqual("same path", CompareObjectPath(fan, om->ParsePath(kFanText)), 1);
    char* message = nullptr;
    out.Check(ConvertStringToObjectPath(kFanText, &message) == nullptr, "no parsed path");
    out.Check(message == nullptr, "no message");
    return 0;
  });
  EXPECT_TRUE(result.Succeeded()) << Describe(result);
}

// Zor's null list leaves the hierarchy test without children to search, hence -1. The SFCB query
// goes through the broker and still finds CIM_Fan below CIM_LogicalDevice, hence 0.
INSTANTIATE_TEST_SUITE_P(Kinds, ClientWithoutSymbols,
                         testing::Values(MissingSymbolsCase{CIMOM_ZOR, "<null>", "<null>", -1},
                                         MissingSymbolsCase{
                                             CIMOM_SFCB, "[CIM_Fan,CIM_NumericSensor,CIM_Sensor]",
                                             "[]", 0}),
                         [](const testing::TestParamInfo<MissingSymbolsCase>& param) {
                           return param.param.kind == CIMOM_ZOR ? std::string("Zor")
                                                                : std::string("Sfcb");
                         });

// Every up-call the SFCB class-provider query makes, failed in turn: the
// answer is always an array (the children or none), and nothing the query
// releases is touched afterwards.
TEST(ChildClassesUnderSfcb, AnyFailingUpCallGivesAnArray) {
  RunBound(CIMOM_SFCB, [](Output& out, testcimom::ObjectManager& om, testcimom::Request& req) {
    // Step n fails the n-th up-call of a fresh query. The first step whose fault is not reached
    // lies past the last up-call, so the sweep fits itself to the length of the query.
    for (std::uint64_t step = 1; step < 100; ++step) {
      om.ClearFaults();
      // atCall is matched against the running count of up-calls, so the count has to start again
      // for each step.
      om.ResetCounters();
      testcimom::Fault fault;
      fault.atCall = step;
      om.InjectFault(fault);
      const CMPIArray* children =
          GetAllChildClasses(om.Broker(), req.Context(), "CIM_LogicalDevice", kNs);
      // The hit is read before the faults are cleared, and they are cleared before Names runs, so
      // reading the array cannot set off a fault meant for the query.
      const bool hit = om.FaultsHit() > 0;
      om.ClearFaults();
      const std::string names = Names(children);
      if (!hit) {
        out.CheckEqual("answer with no fault", names, "[CIM_Fan,CIM_NumericSensor,CIM_Sensor]");
        return;
      }
      out.Check(names != "<null>", "an array at step " + std::to_string(step));
    }
    // Reached only if all 99 steps hit their fault; it keeps a query that never ends from passing.
    out.Check(false, "the query ends within 100 up-calls");
  });
}

TEST(ChildClassesUnderSfcb, SurviveTheReleaseOfTheOutputContainer) {
  RunBound(CIMOM_SFCB, [](Output& out, testcimom::ObjectManager& om, testcimom::Request& req) {
    // Recording lets the scenario go on after a wrong access, so that the violations can be
    // counted and listed.
    om.SetViolationAction(testcimom::ViolationAction::Record);
    const CMPIArray* children = GetAllChildClasses(om.Broker(), req.Context(), "CIM_Sensor", kNs);
    // Names reads the strings after the query has returned, so a name that still belonged to a
    // released container would show up as a violation.
    out.CheckEqual("children", Names(children), "[CIM_NumericSensor]");
    out.CheckEqual("violations", static_cast<long long>(om.Violations().size()), 0);
    for (const std::string& violation : om.Violations()) out.Line(violation);
  });
}

}  // namespace
