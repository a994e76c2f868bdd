// The instance the host hands to a create or modify: each typed-in value gets
// the CIM type the repository, the schema or the text gives it.
#include <gtest/gtest.h>

#include "new_instance.h"
#include "testcimom/object_manager.h"

namespace host {
namespace {

using testcimom::Value;

// A repository that knows the type of CIM_Fan.Speed (uint32) from a stored fan.
constexpr const char* kRepository = R"json({"classes": [
  {"name": "CIM_Fan", "keys": ["DeviceID"]},
  {"name": "CIM_IndicationSubscription", "namespace": "root/interop", "keys": ["Filter", "Handler"]}],
 "instances": [
  {"class": "CIM_Fan", "properties": {"DeviceID": "f1", "Speed": {"type": "uint32", "value": 10}}}]})json";

// One accepted assignment: BuildInstance is run for path with values, and the named property must
// then equal expected in type as well as in value.
struct ValueCase {
  std::string path;
  std::string values;  // as typed after the path
  std::string property;
  Value expected;
};

// GoogleTest finds this overload by argument-dependent lookup and shows the typed text for a
// failing case instead of a dump of the struct's bytes.
void PrintTo(const ValueCase& c, std::ostream* os) { *os << c.values; }

class HostNewInstance : public testing::TestWithParam<ValueCase> {};

// Runs the two steps in order: ParseAssignments splits the typed text, then BuildInstance settles
// the types with the repository and the path at hand. Both report through the same error string,
// which the assertions print.
TEST_P(HostNewInstance, GivesEachValueItsType) {
  std::unique_ptr<testcimom::ObjectManager> om = testcimom::ObjectManager::FromJson(kRepository);
  ASSERT_TRUE(om);
  std::string error;
  auto assignments = ParseAssignments(GetParam().values, error);
  ASSERT_TRUE(assignments) << error;
  auto path = testcimom::ParsePathText(GetParam().path);
  ASSERT_TRUE(path);
  auto instance = BuildInstance(*om, *path, *assignments, error);
  ASSERT_TRUE(instance) << error;
  // Get yields a pointer, so a missing property has to stop the test here, before the lines below
  // dereference it.
  const Value* v = instance->Get(GetParam().property);
  ASSERT_NE(v, nullptr);
  // The type is checked on its own so that a failure names the type that was chosen, for instance
  // uint64 where uint32 was due.
  EXPECT_EQ(v->type, GetParam().expected.type) << testcimom::TypeName(v->type);
  EXPECT_TRUE(*v == GetParam().expected) << testcimom::ToText(*v);
}

// The repository stores only f1, so for f2 the uint32 of Speed has to come from a different
// instance of the class.
constexpr const char* kFan2 = "root/cimv2:CIM_Fan.DeviceID=\"f2\"";
// No subscription is stored in the repository, so the uint16 of SubscriptionState cannot come from
// an instance there. Both keys hold object paths, whose own quotes are escaped inside the outer
// ones.
constexpr const char* kSubscription =
    R"(root/interop:CIM_IndicationSubscription.Filter="root/interop:CIM_IndicationFilter.Name=\"f\"",Handler="root/interop:CIM_ListenerDestinationCIMXML.Name=\"h\"")";

INSTANTIATE_TEST_SUITE_P(
    Values, HostNewInstance,
    testing::Values(
        // From another stored instance of the class.
        ValueCase{kFan2, "Speed=7", "Speed", Value::Uint32(7)},
        // Named after the property.
        ValueCase{kFan2, "Speed:uint8=7", "Speed", Value::Uint8(7)},
        ValueCase{kFan2, "Levels:uint16[]=1,2", "Levels",
                  Value::Array(CMPI_uint16, {Value::Uint16(1), Value::Uint16(2)})},
        // The schema type of the subscription state.
        ValueCase{kSubscription, "SubscriptionState=2", "SubscriptionState", Value::Uint16(2)},
        // Read from the text.
        ValueCase{kFan2, "Label=\"front\"", "Label", Value::String("front")},
        ValueCase{kFan2, "Count=3", "Count", Value::Uint64(3)},
        ValueCase{kFan2, "Offset=-3", "Offset", Value::Sint64(-3)},
        ValueCase{kFan2, "On=TRUE", "On", Value::Boolean(true)},
        // The path's keys are properties too.
        ValueCase{kFan2, "", "DeviceID", Value::String("f2")}));

// A typed text that must be refused, with a fragment the message has to contain; the rest of the
// wording is left free.
struct RefusalCase {
  std::string values;
  std::string errorPart;
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.values; }

class HostNewInstanceRefusal : public testing::TestWithParam<RefusalCase> {};

// The text itself must parse; the refusal has to come from BuildInstance, which returns nothing
// and fills error.
TEST_P(HostNewInstanceRefusal, NamesTheValueThatDoesNotFit) {
  std::unique_ptr<testcimom::ObjectManager> om = testcimom::ObjectManager::FromJson(kRepository);
  ASSERT_TRUE(om);
  std::string error;
  auto assignments = ParseAssignments(GetParam().values, error);
  ASSERT_TRUE(assignments) << error;
  auto instance = BuildInstance(*om, *testcimom::ParsePathText(kSubscription), *assignments, error);
  EXPECT_FALSE(instance);
  EXPECT_NE(error.find(GetParam().errorPart), std::string::npos) << error;
}

// The uint16 range ends at 65535, so 70000 is just as unfit as -1, and the comma in 2,4 makes a
// list where a single value belongs. In the ref case the quote before open is never closed within
// the path.
INSTANTIATE_TEST_SUITE_P(
    Values, HostNewInstanceRefusal,
    testing::Values(RefusalCase{"SubscriptionState=70000", "'70000' is no uint16 value"},
                    RefusalCase{"SubscriptionState=-1", "'-1' is no uint16 value"},
                    RefusalCase{"SubscriptionState=2,4",
                                "SubscriptionState is a uint16, not an array"},
                    RefusalCase{"Flag:boolean=yes", "'yes' is no boolean"},
                    RefusalCase{"When:datetime=today", "no 25-character CIM dateTime"},
                    RefusalCase{"Filter:ref=\"root/interop:X.K=\\\"open\"", "is no object path"},
                    RefusalCase{"X:float=1", "unknown CIM type 'float' for X"}));

}  // namespace
}  // namespace host
