// Request memory and the ownership rules: what set copies, what a container
// owns, what a release frees, and that double releases and uses after
// release make the test fail.
#include "fixture.h"

namespace cimomtest {
namespace {

using testcimom::Request;

class Memory : public CimomTest {
 protected:
  void SetUp() override {
    CimomTest::SetUp();
    GTEST_FLAG_SET(death_test_style, "threadsafe");
  }
};

TEST_F(Memory, SetCopiesWhatItIsGiven) {
  Request request(*om_);
  CMPIStatus rc{};
  CMPIInstance* inst = CMNewInstance(broker_, Path("root/cimv2:CIM_Fan"), &rc);
  CMPIString* text = CMNewString(broker_, "Degraded", &rc);
  CMPIObjectPath* ref = Path(R"(root/cimv2:CIM_ComputerSystem.Name="bmc")");
  CMPIArray* array = CMNewArray(broker_, 1, CMPI_string, &rc);
  CMSetArrayElementAt(array, 0, &text, CMPI_string);
  CMSetProperty(inst, "Status", &text, CMPI_string);
  CMSetProperty(inst, "System", &ref, CMPI_ref);
  CMSetProperty(inst, "Tags", &array, CMPI_stringA);
  CMRelease(text);
  CMRelease(ref);
  CMRelease(array);
  EXPECT_STREQ(CMGetCharPtr(CMGetProperty(inst, "Status", &rc).value.string), "Degraded");
  EXPECT_EQ(testcimom::PathToText(CMGetProperty(inst, "System", &rc).value.ref),
            R"(root/cimv2:CIM_ComputerSystem.Name="bmc")");
  EXPECT_EQ(Strings(CMGetProperty(inst, "Tags", &rc).value.array),
            std::vector<std::string>{"Degraded"});
}

TEST_F(Memory, CloneIsIndependentOfItsOriginal) {
  Request request(*om_);
  CMPIStatus rc{};
  CMPIInstance* inst = CMNewInstance(broker_, Path("root/cimv2:CIM_Fan"), &rc);
  CMSetProperty(inst, "Status", "OK", CMPI_chars);
  CMPIInstance* copy = CMClone(inst, &rc);
  ASSERT_EQ(rc.rc, CMPI_RC_OK);
  CMSetProperty(copy, "Status", "Failed", CMPI_chars);
  CMRelease(inst);
  EXPECT_STREQ(CMGetCharPtr(CMGetProperty(copy, "Status", &rc).value.string), "Failed");
}

TEST_F(Memory, ReleaseEndsAnObjectBeforeTheRequestDoes) {
  Request request(*om_);
  std::size_t before = request.ObjectsAlive();
  CMPIStatus rc{};
  CMPIString* s = CMNewString(broker_, "x", &rc);
  EXPECT_EQ(request.ObjectsAlive(), before + 1);
  EXPECT_EQ(CMRelease(s).rc, CMPI_RC_OK);
  EXPECT_EQ(request.ObjectsAlive(), before);
}

TEST_F(Memory, ObjectsMadeOutsideARequestBelongToTheObjectManager) {
  CMPIStatus rc{};
  CMPIString* s = CMNewString(broker_, "kept", &rc);
  {
    Request request(*om_);
    EXPECT_EQ(request.ObjectsMade(), 2u);  // its own context and result only
  }
  EXPECT_STREQ(CMGetCharPtr(s), "kept");
}

TEST_F(Memory, ContainerOwnsWhatItHandsOut) {
  Request request(*om_);
  CMPIStatus rc{};
  CMPIInstance* inst = CMNewInstance(broker_, Path(R"(root/cimv2:CIM_Fan.DeviceID="f9")"), &rc);
  CMPIData d1 = CMGetProperty(inst, "DeviceID", &rc);
  CMPIData d2 = CMGetProperty(inst, "deviceid", &rc);
  EXPECT_EQ(d1.value.string, d2.value.string);  // the same object, not a new one per call
  std::size_t alive = request.ObjectsAlive();
  CMRelease(inst);
  EXPECT_LT(request.ObjectsAlive(), alive - 1);  // the instance and what it handed out
}

TEST_F(Memory, DoubleReleaseFailsTheTest) {
  Request request(*om_);
  CMPIStatus rc{};
  CMPIObjectPath* op = CMNewObjectPath(broker_, "root/cimv2", "CIM_Fan", &rc);
  CMRelease(op);
  EXPECT_DEATH(CMRelease(op), "second release of a CMPIObjectPath");
}

TEST_F(Memory, UseAfterReleaseFailsTheTest) {
  Request request(*om_);
  CMPIStatus rc{};
  CMPIObjectPath* op = CMNewObjectPath(broker_, "root/cimv2", "CIM_Fan", &rc);
  CMRelease(op);
  EXPECT_DEATH(CMGetKeyCount(op, &rc),
               "use of a released CMPIObjectPath in ObjectPath.getKeyCount");
}

TEST_F(Memory, ReleasedObjectHandedToAnotherCallFailsTheTest) {
  Request request(*om_);
  CMPIStatus rc{};
  CMPIInstance* inst = CMNewInstance(broker_, Path("root/cimv2:CIM_Fan"), &rc);
  CMPIString* s = CMNewString(broker_, "x", &rc);
  CMRelease(s);
  EXPECT_DEATH(CMSetProperty(inst, "Status", &s, CMPI_string),
               "released CMPIString passed to Instance.setProperty");
}

// The SFCB class provider's answer: an output array used after its args
// container is released reads freed memory.
TEST_F(Memory, ArrayOfReleasedArgsIsFreedWithThem) {
  Request request(*om_);
  CMPIStatus rc{};
  CMPIArgs* in = CMNewArgs(broker_, &rc);
  CMPIArgs* out = CMNewArgs(broker_, &rc);
  CMAddArg(in, "classignoreprov", "CIM_LogicalDevice", CMPI_chars);
  CBInvokeMethod(broker_, request.Context(), Path("root/cimv2:$ClassProvider$"), "getallchildren",
                 in, out, &rc);
  CMPIArray* children = CMGetArg(out, "children", &rc).value.array;
  ASSERT_EQ(CMGetArrayCount(children, &rc), 2u);
  CMPIArray* copy = CMClone(children, &rc);
  CMRelease(out);
  EXPECT_EQ(CMGetArrayCount(copy, &rc), 2u);  // a clone made before the release is the caller's
  EXPECT_DEATH(CMGetArrayCount(children, &rc), "use of a released CMPIArray owned by a CMPIArgs");
}

// An instance's path is the caller's (as on SFCB): it stays when the instance
// goes, and what it lent goes with it.
TEST_F(Memory, PathOfAReleasedInstanceStaysUntilItIsReleased) {
  Request request(*om_);
  CMPIStatus rc{};
  CMPIInstance* inst =
      CBGetInstance(broker_, request.Context(),
                    Path(R"(root/cimv2:CIM_Fan.DeviceID="f1",SystemName="bmc")"), nullptr, &rc);
  CMPIObjectPath* op = CMGetObjectPath(inst, &rc);
  CMPIString* cls = CMGetClassName(op, &rc);
  CMRelease(inst);
  EXPECT_STREQ(CMGetCharPtr(CMGetClassName(op, &rc)), "CIM_Fan");
  EXPECT_EQ(CMRelease(op).rc, CMPI_RC_OK);
  EXPECT_DEATH(CMGetClassName(op, &rc), "use of a released CMPIObjectPath in ObjectPath");
  EXPECT_DEATH(cls->ft->getCharPtr(cls, &rc),
               "use of a released CMPIString owned by a CMPIObjectPath");
}

#if defined(__SANITIZE_ADDRESS__)
// CMGetCharPtr reads the characters straight from the handle, past every
// check of ours: the sanitizer catches the read of the freed text.
TEST_F(Memory, ReadingAReleasedStringsCharactersIsCaughtBySanitizer) {
  Request request(*om_);
  CMPIStatus rc{};
  CMPIString* s = CMNewString(broker_, "gone", &rc);
  CMRelease(s);
  EXPECT_DEATH(
      {
        volatile char c = CMGetCharPtr(s)[0];
        (void)c;
      },
      "heap-use-after-free");
}
#endif

// What a get call hands out is released with its container only: a release
// by the caller is refused and reported, the object stays usable, and the
// container's own release then finds nothing released twice.
TEST_F(Memory, ReleasingWhatAContainerHandedOutFailsTheTest) {
  om_->SetViolationAction(testcimom::ViolationAction::Record);
  Request request(*om_);
  CMPIStatus rc{};
  CMPIObjectPath* op = Path(R"(root/cimv2:CIM_Fan.DeviceID="f1",SystemName="bmc")");
  CMPIEnumeration* en =
      CBEnumInstances(broker_, request.Context(), Path("root/cimv2:CIM_Fan"), nullptr, &rc);
  CMPIInstance* first = CMGetNext(en, &rc).value.inst;
  CMPIArray* all = CMToArray(en, &rc);
  CMPIString* cls = CMGetClassName(op, &rc);
  EXPECT_EQ(CMRelease(cls).rc, CMPI_RC_ERR_INVALID_HANDLE);
  EXPECT_EQ(CMRelease(first).rc, CMPI_RC_ERR_INVALID_HANDLE);
  broker_->mft->freeArray(broker_, all);
  const std::vector<std::string> expected = {
      "release of a CMPIString owned by a CMPIObjectPath in String.release",
      "release of a CMPIInstance owned by a CMPIEnumeration in Instance.release",
      "bad release of a CMPIArray owned by a CMPIEnumeration in Mem.freeArray"};
  EXPECT_EQ(om_->Violations(), expected);
  EXPECT_STREQ(CMGetCharPtr(cls), "CIM_Fan");
  EXPECT_EQ(CMGetArrayCount(all, &rc), 2u);
  EXPECT_EQ(CMRelease(en).rc, CMPI_RC_OK);
  EXPECT_EQ(CMRelease(op).rc, CMPI_RC_OK);
  EXPECT_EQ(om_->Violations().size(), expected.size());
}

TEST_F(Memory, ReleasingTheRequestsContextOrResultFailsTheTest) {
  Request request(*om_);
  EXPECT_DEATH(CMRelease(request.Context()),
               "release of the CMPIContext that the object manager owns");
  EXPECT_DEATH(CMRelease(request.Result()),
               "release of the CMPIResult that the object manager owns");
}

TEST_F(Memory, ViolationsCanBeRecordedInsteadOfAborting) {
  om_->SetViolationAction(testcimom::ViolationAction::Record);
  Request request(*om_);
  CMPIStatus rc{};
  CMPIString* s = CMNewString(broker_, "x", &rc);
  CMRelease(s);
  EXPECT_EQ(CMRelease(s).rc, CMPI_RC_ERR_INVALID_HANDLE);
  EXPECT_EQ(s->ft->getCharPtr(s, &rc), nullptr);
  EXPECT_EQ(rc.rc, CMPI_RC_ERR_INVALID_HANDLE);
  ASSERT_EQ(om_->Violations().size(), 2u);
  EXPECT_NE(om_->Violations()[0].find("second release"), std::string::npos);
}

TEST_F(Memory, CmpiMallocIsRequestMemory) {
  CMPIStatus rc{};
  {
    Request request(*om_);
    char* text = broker_->mft->cmpiStrDup(broker_, "abc");
    ASSERT_NE(text, nullptr);
    void* block = broker_->mft->cmpiMalloc(broker_, 16);
    broker_->mft->cmpiFree(broker_, block);
    EXPECT_DEATH(broker_->mft->cmpiFree(broker_, block),
                 "cmpiFree of memory that cmpiMalloc did not give");
    // `text` is left to the request, as a provider may leave it.
  }
  (void)rc;
}

}  // namespace
}  // namespace cimomtest
