// The CM*/CB* convenience calls from C++: each reaches its table slot with the
// arguments a CMPI programmer writes, const handles included.
#include <cmpimacs.h>

#include <gtest/gtest.h>

#include "fake_objects.h"

namespace {

class CmpiMacros : public ::testing::Test {
 protected:
  // The fakes keep one log for the whole program. Resetting it on both sides of each test keeps
  // exact counts, such as three releases, independent of test order.
  void SetUp() override { fake_reset(); }
  void TearDown() override { fake_reset(); }

  // Initialised when the fixture object is built, which is before SetUp runs the reset.
  const CMPIBroker* broker = fake_broker();
};

// The CMReturn forms contain the return itself, so each is wrapped in a function whose status a
// test can inspect.
CMPIStatus returnPlain(int rc) { CMReturn(rc); }
CMPIStatus returnWithChars(const CMPIBroker* b, CMPIrc rc, const char* text) {
  CMReturnWithChars(b, rc, text);
}
// Takes a message that already exists, so no broker is needed to create one.
CMPIStatus returnWithString(CMPIrc rc, CMPIString* msg) { CMReturnWithString(rc, msg); }

// CMReturn* leave the function with the code and, where asked, a message.
TEST_F(CmpiMacros, ReturnFormsCarryCodeAndMessage) {
  CMPIStatus st = returnPlain(CMPI_RC_ERR_NOT_FOUND);
  EXPECT_EQ(st.rc, CMPI_RC_ERR_NOT_FOUND);
  EXPECT_EQ(st.msg, nullptr);

  st = returnWithChars(broker, CMPI_RC_ERR_FAILED, "no such row");
  EXPECT_EQ(st.rc, CMPI_RC_ERR_FAILED);
  ASSERT_NE(st.msg, nullptr);
  EXPECT_STREQ(CMGetCharPtr(st.msg), "no such row");

  // With no broker there is nothing to create the string, and the code must still get through with
  // a null message.
  st = returnWithChars(nullptr, CMPI_RC_ERR_FAILED, "lost");
  EXPECT_EQ(st.rc, CMPI_RC_ERR_FAILED);
  EXPECT_EQ(st.msg, nullptr);

  CMPIString* msg = CMNewString(broker, "kept", nullptr);
  st = returnWithString(CMPI_RC_ERR_ACCESS_DENIED, msg);
  EXPECT_EQ(st.rc, CMPI_RC_ERR_ACCESS_DENIED);
  // Pointer equality: the caller's string is passed on, not a copy of it.
  EXPECT_EQ(st.msg, msg);
}

// CMSetStatus* fill a status and skip a NULL status pointer.
TEST_F(CmpiMacros, SetStatusFormsFillOrSkipNull) {
  // Starts with a message in place, so the null check below shows that CMSetStatus clears the old
  // one and not just the code.
  CMPIStatus st = {CMPI_RC_ERR_FAILED, CMNewString(broker, "old", nullptr)};
  CMSetStatus(&st, CMPI_RC_OK);
  EXPECT_EQ(st.rc, CMPI_RC_OK);
  EXPECT_EQ(st.msg, nullptr);

  CMSetStatusWithChars(broker, &st, CMPI_RC_ERR_INVALID_PARAMETER, "bad role");
  EXPECT_EQ(st.rc, CMPI_RC_ERR_INVALID_PARAMETER);
  ASSERT_NE(st.msg, nullptr);
  EXPECT_STREQ(CMGetCharsPtr(st.msg, nullptr), "bad role");

  CMPIString* msg = CMNewString(broker, "given", nullptr);
  // Passes a plain 13 on purpose of the check: C++ has no implicit conversion from int to an enum,
  // so the call has to convert it to CMPI_RC_ERR_TYPE_MISMATCH itself.
  CMSetStatusWithString(&st, 13, msg);
  EXPECT_EQ(st.rc, CMPI_RC_ERR_TYPE_MISMATCH);
  EXPECT_EQ(st.msg, msg);

  // One null pointer goes through all three forms. Reaching the end without a crash is the
  // evidence, since there is no status to read.
  CMPIStatus* none = nullptr;
  CMSetStatus(none, CMPI_RC_ERR_FAILED);
  CMSetStatusWithChars(broker, none, CMPI_RC_ERR_FAILED, "x");
  CMSetStatusWithString(none, CMPI_RC_ERR_FAILED, msg);
  SUCCEED() << "a NULL status pointer is not written";
}

// CMRelease reaches the release slot of any handle, also through a pointer to const.
TEST_F(CmpiMacros, ReleaseTakesConstAndNonConstHandles) {
  CMPIObjectPath* op = fake_object_path("CIM_Chassis");
  const CMPIInstance* inst = fake_instance();
  const CMPIString* name = CMNewString(broker, "n", nullptr);

  CMRelease(op);
  EXPECT_EQ(fake_log.lastReleased, op);
  CMRelease(inst);
  EXPECT_EQ(fake_log.lastReleased, inst);
  CMRelease(name);
  EXPECT_EQ(fake_log.lastReleased, name);
  // One release per handle, counted from the reset in SetUp.
  EXPECT_EQ(fake_log.releases, 3);
}

// The value setters hand over the caller's pointer unchanged: the characters
// for CMPI_chars, the variable for a scalar.
TEST_F(CmpiMacros, ValueSettersPassTheValuePointerAndType) {
  const CMPIInstance* inst = fake_instance();
  const char* text = "Fan 1";
  CMSetProperty(inst, "ElementName", text, CMPI_chars);
  EXPECT_STREQ(fake_log.lastName, "ElementName");
  // Both sides are cast to const void* so that addresses are compared; equal text at another
  // address would fail.
  EXPECT_EQ(static_cast<const void*>(fake_log.lastValue), static_cast<const void*>(text));
  EXPECT_EQ(fake_log.lastType, CMPI_chars);

  CMPIUint32 flags = CMPI_FLAG_DeepInheritance;
  CMAddContextEntry(fake_context(), CMPIInvocationFlags, &flags, CMPI_uint32);
  // The log holds the address of flags, so this reads the local variable, which is still in scope.
  EXPECT_EQ(fake_log.lastValue->uint32, static_cast<CMPIUint32>(CMPI_FLAG_DeepInheritance));
  EXPECT_EQ(CMGetContextEntry(fake_context(), CMPIInvocationFlags, nullptr).value.uint32,
            static_cast<CMPIUint32>(CMPI_FLAG_DeepInheritance));

  CMPIValue v;
  v.uint16 = 7;
  CMReturnData(fake_result(), &v, CMPI_uint16);
  // The result receives the address of v itself, and the type argument is what says which union
  // member to read.
  EXPECT_EQ(fake_log.lastReturned, &v);
  EXPECT_EQ(fake_log.lastType, CMPI_uint16);
}

// Object path calls: class name, keys and results round-trip through their slots.
TEST_F(CmpiMacros, ObjectPathCallsReachTheirSlots) {
  // Begins as a failure, so CMPI_RC_OK below has to come from the call.
  CMPIStatus rc = {CMPI_RC_ERR_FAILED, nullptr};
  CMPIObjectPath* op = CMNewObjectPath(broker, "root/cimv2", "CIM_Fan", &rc);
  ASSERT_NE(op, nullptr);
  EXPECT_EQ(rc.rc, CMPI_RC_OK);
  EXPECT_STREQ(CMGetCharPtr(CMGetClassName(op, &rc)), "CIM_Fan");

  CMSetClassName(op, "CIM_Chassis");
  EXPECT_STREQ(CMGetCharsPtr(CMGetClassName(op, nullptr), nullptr), "CIM_Chassis");

  CMPIValue ref;
  ref.ref = op;
  // For a reference the union is filled first and its address passed. The path refers to itself
  // here, which is enough to show that the same pointer comes back.
  CMAddKey(op, "Antecedent", &ref, CMPI_ref);
  EXPECT_EQ(CMGetKey(op, "Antecedent", &rc).value.ref, op);
  EXPECT_EQ(rc.rc, CMPI_RC_OK);
  EXPECT_EQ(CMGetKeyCount(op, nullptr), 1u);
  // A missing key is reported through the status, so the returned data is ignored.
  CMGetKey(op, "Dependent", &rc);
  EXPECT_EQ(rc.rc, CMPI_RC_ERR_NOT_FOUND);

  const CMPIObjectPath* cop = op;
  CMReturnObjectPath(fake_result(), cop);
  EXPECT_EQ(fake_log.lastReturned, cop);
  CMReturnInstance(fake_result(), fake_instance());
  EXPECT_EQ(fake_log.lastReturned, fake_instance());
  CMReturnDone(fake_result());
  EXPECT_EQ(fake_log.done, 1);
  // The fake hands back the same object from clone, so this shows that the slot was reached and
  // says nothing about copying.
  EXPECT_EQ(CMClone(cop, nullptr), op);
}

// Broker up-calls pass their arguments and report the broker's status.
TEST_F(CmpiMacros, BrokerUpCallsReachTheBroker) {
  CMPIStatus rc = {CMPI_RC_OK, nullptr};
  const CMPIObjectPath* op = fake_object_path("CIM_Fan");
  // The fake refuses the call with a null enumeration. As rc began as OK, the error code below
  // must have been written by the broker.
  EXPECT_EQ(CBEnumInstanceNames(broker, fake_context(), op, &rc), nullptr);
  EXPECT_EQ(rc.rc, CMPI_RC_ERR_NOT_SUPPORTED);
  EXPECT_EQ(fake_log.lastUpcallPath, op);
  EXPECT_STREQ(CBBrokerName(broker), "fake");
  EXPECT_EQ(CBBrokerVersion(broker), CMPICurrentVersion);
}

// Data tests read the state and type bits.
TEST_F(CmpiMacros, DataTestsReadStateAndTypeBits) {
  // The state is 256 + 512 = 768, so the null and key tests each have to pick out their own bit.
  // The type, 13824, contains the array bit 8192.
  CMPIData d = {CMPI_stringA, CMPI_nullValue | CMPI_keyValue, {}};
  EXPECT_TRUE(CMIsNullValue(d));
  EXPECT_TRUE(CMIsKeyValue(d));
  EXPECT_TRUE(CMIsArray(d));
  // CMPI_string is 5632, the same element code without 8192, so the array test must now fail.
  d.type = CMPI_string;
  d.state = CMPI_goodValue;
  EXPECT_FALSE(CMIsNullValue(d));
  EXPECT_FALSE(CMIsArray(d));
  // This one tests a handle pointer, not the state bits of a CMPIData.
  EXPECT_TRUE(CMIsNullObject(nullptr));
  EXPECT_FALSE(CMIsNullObject(fake_instance()));
}

}  // namespace
