// A small repository and helpers shared by the object manager's tests.
#ifndef TESTS_CIMOM_FIXTURE_H
#define TESTS_CIMOM_FIXTURE_H

#include <cmpift.h>
#include <cmpimacs.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "testcimom/testcimom.h"

namespace cimomtest {

// A hierarchy of three generations below CIM_ManagedElement, one instance of
// CIM_Fan, one of its subclass OEM_Fan, and the system they belong to.
inline constexpr const char* kRepository = R"({
  "classes": [
    {"name": "CIM_ManagedElement", "properties": ["Caption"]},
    {"name": "CIM_LogicalDevice", "superclass": "CIM_ManagedElement",
     "keys": ["DeviceID", "SystemName"], "properties": ["Status"]},
    {"name": "CIM_Fan", "superclass": "CIM_LogicalDevice", "registered": true,
     "properties": ["DesiredSpeed"]},
    {"name": "OEM_Fan", "superclass": "CIM_Fan", "properties": ["Vendor"]},
    {"name": "CIM_ComputerSystem", "superclass": "CIM_ManagedElement", "keys": ["Name"],
     "registered": true},
    {"name": "CIM_SystemDevice", "keys": ["GroupComponent", "PartComponent"]},
    {"name": "CIM_RegisteredProfile", "namespace": "root/interop", "keys": ["InstanceID"]}
  ],
  "instances": [
    {"class": "CIM_Fan", "properties": {"DeviceID": "f1", "SystemName": "bmc", "Status": "OK",
      "DesiredSpeed": {"type": "uint32", "value": 1200}}},
    {"class": "OEM_Fan", "properties": {"DeviceID": "f2", "SystemName": "bmc", "Status": "OK",
      "DesiredSpeed": {"type": "uint32", "value": 900}, "Vendor": "Acme"}},
    {"class": "CIM_ComputerSystem", "properties": {"Name": "bmc", "Caption": "controller"}}
  ]
})";

// Each test gets its own object manager, built anew from kRepository, so faults, counters and
// changed settings do not leak from one test to the next.
class CimomTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    om_ = testcimom::ObjectManager::FromJson(kRepository, &error);
    // A fatal check, because the lines below use om_ at once.
    ASSERT_NE(om_, nullptr) << error;
    om_->MakeCurrent();
    broker_ = om_->Broker();
  }

  // Text that does not parse marks the test as failed but still returns null, since a fatal
  // assertion is not possible in a function with a return value. The tests call this while a
  // Request is alive, and the path goes away with that request.
  CMPIObjectPath* Path(const std::string& text) {
    std::string error;
    CMPIObjectPath* op = om_->ParsePath(text, &error);
    EXPECT_NE(op, nullptr) << error;
    return op;
  }

  // The text of every element of an array of strings.
  static std::vector<std::string> Strings(const CMPIArray* array) {
    // The array must not be null and must hold strings, since the string member is read without a
    // look at the type. The text is copied, so the result outlives the array. An empty array gives
    // an empty vector.
    std::vector<std::string> out;
    for (CMPICount i = 0; i < CMGetArrayCount(array, nullptr); ++i) {
      CMPIData d = CMGetArrayElementAt(array, i, nullptr);
      out.push_back(CMGetCharPtr(d.value.string));
    }
    return out;
  }

  std::unique_ptr<testcimom::ObjectManager> om_;
  // Borrowed from om_, which owns the object manager, so it must not be used after om_ is gone. It
  // is null until SetUp has run.
  const CMPIBroker* broker_ = nullptr;
};

}  // namespace cimomtest

#endif
