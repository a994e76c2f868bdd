// Instance arrays: PH_GetInstArray over the in-memory object manager.
#include <gtest/gtest.h>

#include <cmpimacs.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "ProviderHelper.h"
#include "testcimom/testcimom.h"

namespace {

using testcimom::Instance;
using testcimom::ObjectManager;
using testcimom::Request;
using testcimom::Value;

Instance Fan(const char* className, const char* id, unsigned speed) {
  Instance fan;
  fan.path.nameSpace = "root/cimv2";
  fan.path.className = className;
  fan.Set("DeviceID", Value::String(id)).Set("Speed", Value::Uint32(speed));
  return fan;
}

class InstanceArrayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    om_.AddClass({"CIM_Fan", "", "root/cimv2", false, {"DeviceID", "Speed"}, {"DeviceID"}});
    om_.AddClass({"CIM_SpecialFan", "CIM_Fan", "root/cimv2", false, {}, {}});
    om_.AddClass({"CIM_Sensor", "", "root/cimv2", false, {"DeviceID"}, {"DeviceID"}});
    om_.AddInstance(Fan("CIM_Fan", "f1", 100));
    om_.AddInstance(Fan("CIM_Fan", "f2", 200));
    om_.AddInstance(Fan("CIM_SpecialFan", "s1", 300));
    om_.SetViolationAction(testcimom::ViolationAction::Record);
  }

  // The DeviceIDs of the array's instances, sorted; also checks each element
  // is an instance.
  static std::vector<std::string> DeviceIds(const CMPIArray* array) {
    std::vector<std::string> ids;
    const CMPICount count = CMGetArrayCount(array, nullptr);
    for (CMPICount i = 0; i < count; ++i) {
      CMPIData element = CMGetArrayElementAt(array, i, nullptr);
      EXPECT_EQ(element.type, CMPI_instance) << "element " << i;
      if (element.type != CMPI_instance) continue;
      const Instance instance = testcimom::ToModel(element.value.inst);
      const Value* id = instance.Get("DeviceID");
      ids.push_back(id != nullptr ? id->text : "?");
    }
    std::sort(ids.begin(), ids.end());
    return ids;
  }

  CMPIArray* Enumerate(const char* classPath, const char** properties = nullptr) {
    return PH_GetInstArray(om_.ParsePath(classPath), om_.Broker(), request_.Context(), properties);
  }

  ObjectManager om_;
  Request request_{om_};
};

// Every instance of the class and its subclasses comes back in a new array
// of the caller's; the enumeration is released.
TEST_F(InstanceArrayTest, HoldsEveryInstanceOfTheClass) {
  om_.ResetCounters();
  CMPIArray* array = Enumerate("root/cimv2:CIM_Fan");
  ASSERT_NE(array, nullptr);
  EXPECT_EQ(DeviceIds(array), (std::vector<std::string>{"f1", "f2", "s1"}));
  EXPECT_EQ(om_.CallCount("Broker.enumerateInstances"), 1u);
  EXPECT_EQ(om_.CallCount("Enumeration.release"), 1u);
  CMRelease(array);
  EXPECT_TRUE(om_.Violations().empty());
}

// The property list goes to the broker with the enumeration.
TEST_F(InstanceArrayTest, PassesThePropertyList) {
  const char* onlyId[] = {"DeviceID", nullptr};
  CMPIArray* array = Enumerate("root/cimv2:CIM_Fan", onlyId);
  ASSERT_NE(array, nullptr);
  ASSERT_EQ(CMGetArrayCount(array, nullptr), 3u);
  for (CMPICount i = 0; i < 3; ++i) {
    Instance instance = testcimom::ToModel(CMGetArrayElementAt(array, i, nullptr).value.inst);
    EXPECT_NE(instance.Get("DeviceID"), nullptr);
    EXPECT_EQ(instance.Get("Speed"), nullptr);
  }
  CMRelease(array);
}

// A class without instances gives an empty array; missing arguments give NULL.
TEST_F(InstanceArrayTest, EmptyClassAndMissingArguments) {
  CMPIArray* empty = Enumerate("root/cimv2:CIM_Sensor");
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(CMGetArrayCount(empty, nullptr), 0u);
  CMRelease(empty);
  EXPECT_EQ(PH_GetInstArray(nullptr, om_.Broker(), request_.Context(), nullptr), nullptr);
  EXPECT_EQ(
      PH_GetInstArray(om_.ParsePath("root/cimv2:CIM_Fan"), nullptr, request_.Context(), nullptr),
      nullptr);
}

// Whichever up-call fails, the answer is NULL or the whole array, never a
// partial one; the enumeration is released whenever one was made, and no
// object is used after its release.
TEST_F(InstanceArrayTest, EveryBrokerFailureGivesNullOrTheWholeArray) {
  CMPIObjectPath* path = om_.ParsePath("root/cimv2:CIM_Fan");
  std::uint64_t failedSteps = 0;
  for (std::uint64_t n = 1;; ++n) {
    SCOPED_TRACE("failing up-call " + std::to_string(n));
    om_.ClearFaults();
    om_.ResetCounters();
    om_.InjectFault({n, "", CMPI_RC_ERR_FAILED, "injected fault", 1});
    CMPIArray* array = PH_GetInstArray(path, om_.Broker(), request_.Context(), nullptr);
    const bool hit = om_.FaultsHit() > 0;
    // Up-call 1 is the enumeration itself: failing it leaves nothing to release.
    const bool enumerationMade = !(hit && n == 1);
    EXPECT_EQ(om_.CallCount("Enumeration.release"), enumerationMade ? 1u : 0u);
    om_.ClearFaults();
    if (array != nullptr) {
      EXPECT_EQ(DeviceIds(array), (std::vector<std::string>{"f1", "f2", "s1"}));
      CMRelease(array);
    }
    if (!hit) {
      EXPECT_NE(array, nullptr);
      break;
    }
    ++failedSteps;
  }
  // Enumerate, 4 hasNext, 3 getNext, the new array, 3 elements, the release.
  EXPECT_EQ(failedSteps, 13u);
  EXPECT_TRUE(om_.Violations().empty());
}

}  // namespace
