// What one accepted pair delivers on each branch of the shared delivery code
// (ReturnDynamicInstance, called through the built library's export, as the
// association traversal and the exported engine call it): reference names and
// references, associator names and associators, and the get-instance match.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "halvet/definitions.h"
#include "halvet/instances.h"
#include "world.h"

namespace instances_test {
namespace {

namespace sc = halvet::scenario;
using ReturnFunction = int (*)(AssocRequest*, const CMPIInstance*, const CMPIInstance*);

// Calls the library's ReturnDynamicInstance directly with a hand-built request and one pair of
// ends, and compares the return code and the delivered items with a table of cases. A DeliveryCase
// holds the request fields that choose the branch, the two ends and the expected outcome. The test
// turns the case's short ids into paths with SourcePath and EndPath, fills an AssocRequest whose
// pointers refer to locals of the callback, makes the call, and reads back what the request
// recorded. Describe shortens each recorded item to the form used in the table.
struct DeliveryCase {
  const char* name = "";
  int isAssociationCall = 1;
  int matchPath = 0;
  int namesOnly = 1;
  const char* source = "fan1";  // the request's object path (an end, or a key path)
  unsigned char leftMatched = 0;
  unsigned char rightMatched = 0;
  const char* resultClass = nullptr;
  std::vector<std::string> resultClassList{};
  const char* left = "fan1";
  const char* right = "sensor1";
  int rc = 0;
  // Delivered items: association pairs "<left>-<right>" or an end's first key.
  std::vector<std::string> delivered{};

  friend void PrintTo(const DeliveryCase& c, std::ostream* os) { *os << c.name; }
};

// The initializers must follow the member order of DeliveryCase. A case that sets no delivered
// list expects nothing to be delivered, and one that sets no rc expects 0.
std::vector<DeliveryCase> Cases() {
  // In the result class list case the accepted right end is a CIM_Sensor: of CIM_Sensor, CIM_Fan
  // and cim_sensor two entries match it regardless of letter case, so sensor1 is delivered twice.
  // The get-instance cases differ in the right end alone: sensor1 matches the source's keys and
  // returns 2, sensor2 does not and returns 0 with nothing delivered.
  return {
      {.name = "ReferenceNamesWithTheSourceOnTheLeft",
       .matchPath = 1,
       .delivered = {"fan1-sensor1"}},
      {.name = "ReferenceNamesWithTheSourceOnTheRight",
       .matchPath = 1,
       .source = "sensor1",
       .delivered = {"fan1-sensor1"}},
      {.name = "ReferenceNamesWithTheSourceOnNeitherEnd", .matchPath = 1, .source = "fan2"},
      {.name = "ReferencesDeliverTheInstance",
       .matchPath = 1,
       .namesOnly = 0,
       .delivered = {"fan1-sensor1"}},
      {.name = "AssociatorNamesOfTheDefinitionsRightClass",
       .leftMatched = 1,
       .resultClass = "cim_sensor",
       .delivered = {"sensor1"}},
      {.name = "AssociatorNamesOncePerMatchingFarEndClass",
       .leftMatched = 1,
       .resultClass = "CIM_ManagedElement",
       .resultClassList = {"CIM_Sensor", "CIM_Fan", "cim_sensor"},
       .delivered = {"sensor1", "sensor1"}},
      {.name = "AssociatorNamesFromTheRightEnd",
       .source = "sensor1",
       .rightMatched = 1,
       .resultClass = "CIM_Fan",
       .delivered = {"fan1"}},
      {.name = "AssociatorNamesWhenTheSourceIsNotTheMatchedEnd",
       .source = "sensor1",
       .leftMatched = 1,
       .resultClass = "CIM_Sensor"},
      {.name = "AssociatorsDeliverTheFarInstance",
       .namesOnly = 0,
       .leftMatched = 1,
       .resultClass = "CIM_Sensor",
       .delivered = {"sensor1"}},
      {.name = "GetInstanceMatchStopsTheSearch",
       .isAssociationCall = 0,
       .matchPath = 1,
       .namesOnly = 0,
       .source = "fan1/sensor1",
       .rc = 2,
       .delivered = {"fan1-sensor1"}},
      {.name = "GetInstanceWithAnotherRightEndGoesOn",
       .isAssociationCall = 0,
       .matchPath = 1,
       .namesOnly = 0,
       .source = "fan1/sensor1",
       .right = "sensor2"},
      {.name = "EnumerationDeliversTheAssociationPath",
       .isAssociationCall = 0,
       .delivered = {"fan1-sensor1"}},
      {.name = "MissingEndInstanceFails", .matchPath = 1, .left = nullptr, .rc = -1},
  };
}

// The stored instance of the world with DeviceID `id`.
testcimom::Path EndPath(const std::string& id) {
  testcimom::Path path;
  path.nameSpace = "root/cimv2";
  // An id that starts with "sensor" gets the sensor class and any other id the fan class, so a
  // case can use just these two kinds of ends.
  path.className = id.rfind("sensor", 0) == 0 ? "CIM_Sensor" : "CIM_Fan";
  path.SetKey("DeviceID", testcimom::Value::String(id));
  return path;
}

// "fan1/sensor1": the association path with those two ends as keys.
testcimom::Path SourcePath(const std::string& source) {
  // An id without a slash is a plain end. "fan1/sensor1" splits into an Antecedent reference to
  // fan1 and a Dependent reference to sensor1.
  const auto slash = source.find('/');
  if (slash == std::string::npos) return EndPath(source);
  testcimom::Path path;
  path.nameSpace = "root/cimv2";
  path.className = "Halvet_FanSensor";
  path.SetKey("Antecedent", testcimom::Value::Ref(EndPath(source.substr(0, slash))));
  path.SetKey("Dependent", testcimom::Value::Ref(EndPath(source.substr(slash + 1))));
  return path;
}

// An item whose path has both references becomes "fan1-sensor1". Any other item is an end and
// gives its first key, such as "sensor1", or its full text when the path has no keys.
std::string Describe(const testcimom::Delivered& item) {
  const testcimom::Value* left = item.path.Key("Antecedent");
  const testcimom::Value* right = item.path.Key("Dependent");
  if (left != nullptr && right != nullptr && left->ref && right->ref) {
    return left->ref->keys.front().value.text + "-" + right->ref->keys.front().value.text;
  }
  return item.path.keys.empty() ? item.text : item.path.keys.front().value.text;
}

class DeliveryTest : public testing::TestWithParam<DeliveryCase> {};

TEST_P(DeliveryTest, DeliversWhatTheOperationAsks) {
  const DeliveryCase& c = GetParam();
  auto result = kWorld.Run("", [&](Scene& run) {
    auto deliver =
        reinterpret_cast<ReturnFunction>(dlsym(run.session.Handle(), "ReturnDynamicInstance"));
    // Stops before the call, since a missing export would leave a null function pointer.
    if (!run.out.Check(deliver != nullptr, "ReturnDynamicInstance is exported")) return 1;
    // Supplies the context and result used below and keeps what was delivered, so it has to live
    // until Recorded() is read.
    testcimom::Request request(run.om);
    AssociationRow row{};
    std::strcpy(row.NameSpace, "root/cimv2");
    std::strcpy(row.ClassName, "Halvet_FanSensor");
    std::strcpy(row.LeftClass, "CIM_Fan");
    std::strcpy(row.RightClass, "CIM_Sensor");
    CMPIStatus status{CMPI_RC_OK, nullptr};
    // Zeroed first, so that fields not set below reach the library as 0 or NULL.
    AssocRequest r{};
    r.broker = run.om.Broker();
    r.context = request.Context();
    r.result = request.Result();
    r.objectPath = run.om.NewPath(SourcePath(c.source));
    r.status = &status;
    r.isAssociationCall = c.isAssociationCall;
    r.matchPath = c.matchPath;
    r.namesOnly = c.namesOnly;
    r.records = &row;
    r.leftMatched = c.leftMatched;
    r.rightMatched = c.rightMatched;
    r.resultClass = const_cast<char*>(c.resultClass);
    // Holds pointers into the strings of the case, not copies. Both the strings and this vector
    // outlive the call.
    std::vector<char*> list;
    for (const std::string& name : c.resultClassList)
      list.push_back(const_cast<char*>(name.c_str()));
    // An empty list is passed as NULL with count 0.
    r.resultClassList = list.empty() ? nullptr : list.data();
    r.resultClassCount = static_cast<int>(list.size());
    std::strcpy(r.className, "Halvet_FanSensor");
    std::strcpy(r.properties[0].name, "Antecedent");
    std::strcpy(r.properties[1].name, "Dependent");
    // The first two slots are the references to the ends. They get a name and a type here but no
    // value, and propertyCount ends the list after them.
    r.properties[0].data.type = CMPI_ref;
    r.properties[1].data.type = CMPI_ref;
    r.propertyCount = 2;

    // A null id gives a null instance, which is how the missing end case is made. An id the world
    // does not hold gives null too.
    auto end = [&](const char* id) -> const CMPIInstance* {
      if (id == nullptr) return nullptr;
      auto stored = run.om.FindInstance(EndPath(id));
      return stored ? run.om.NewInstance(*stored) : nullptr;
    };
    const int rc = deliver(&r, end(c.left), end(c.right));
    run.out.CheckEqual("returned", rc, c.rc);
    std::vector<std::string> delivered;
    const testcimom::RecordedResult recorded = request.Recorded();
    for (const testcimom::Delivered& item : recorded.items) {
      // Names deliver object paths and the other operations instances. Describe reads the path
      // alone, so the kind needs its own check.
      const auto kind = c.namesOnly ? testcimom::Delivered::Kind::ObjectPath
                                    : testcimom::Delivered::Kind::Instance;
      run.out.Check(item.kind == kind, "kind of " + item.text);
      delivered.push_back(Describe(item));
    }
    run.out.CheckEqual("delivered", JoinItems(delivered), JoinItems(c.delivered));
    // This function handles a single pair, and more pairs may follow into the same result, so
    // closing it is left to the caller.
    run.out.Check(!recorded.done, "the result is never closed here");
    return 0;
  });
  EXPECT_TRUE(result.Succeeded()) << sc::Describe(result);
}

INSTANTIATE_TEST_SUITE_P(Cases, DeliveryTest, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<DeliveryCase>& p) {
                           return std::string(p.param.name);
                         });

}  // namespace
}  // namespace instances_test
