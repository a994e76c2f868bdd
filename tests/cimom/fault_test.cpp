// Fault injection and counting: the Nth up-call fails with a chosen rc, a
// named function fails, and a sweep over N meets every failure once.
#include "fixture.h"

namespace cimomtest {
namespace {

using testcimom::Fault;
using testcimom::Request;

// The operation checks the status straight after each up-call and returns it unchanged. The sweep
// below depends on that: a failure passed over here would let the run end with OK although a fault
// was hit.
class Faults : public CimomTest {
 protected:
  // A provider-like operation: enumerate the fans, and for each build an
  // instance of another class keyed by the fan's path and deliver it.
  // Returns the rc it would answer.
  CMPIrc Operation(Request& request) {
    CMPIStatus rc{};
    CMPIObjectPath* cls = CMNewObjectPath(broker_, "root/cimv2", "CIM_Fan", &rc);
    if (rc.rc != CMPI_RC_OK) return rc.rc;
    CMPIEnumeration* en = CBEnumInstances(broker_, request.Context(), cls, nullptr, &rc);
    if (rc.rc != CMPI_RC_OK) return rc.rc;
    // A failing CMHasNext also ends the loop, just as the end of the enumeration does. Only rc
    // tells the two apart, which is why it is looked at once more after the loop.
    while (CMHasNext(en, &rc)) {
      CMPIData d = CMGetNext(en, &rc);
      if (rc.rc != CMPI_RC_OK) return rc.rc;
      CMPIObjectPath* fan = CMGetObjectPath(d.value.inst, &rc);
      if (rc.rc != CMPI_RC_OK) return rc.rc;
      CMPIObjectPath* target = CMNewObjectPath(broker_, "root/cimv2", "CIM_SystemDevice", &rc);
      if (rc.rc != CMPI_RC_OK) return rc.rc;
      CMPIInstance* out = CMNewInstance(broker_, target, &rc);
      if (rc.rc != CMPI_RC_OK) return rc.rc;
      // For CMPI_ref the value is passed as the address of the path pointer, not as the pointer
      // itself.
      rc = CMSetProperty(out, "PartComponent", &fan, CMPI_ref);
      if (rc.rc != CMPI_RC_OK) return rc.rc;
      rc = CMReturnInstance(request.Result(), out);
      if (rc.rc != CMPI_RC_OK) return rc.rc;
    }
    if (rc.rc != CMPI_RC_OK) return rc.rc;
    // Done is sent last, so a run that failed earlier leaves the result unfinished, and the sweep
    // checks for that.
    return CMReturnDone(request.Result()).rc;
  }
};

TEST_F(Faults, NthUpCallFailsOnceWithTheChosenRcAndMessage) {
  // The fields are the number of the up-call, the function name (empty here, so the number alone
  // decides), the rc, the message and how many times to fail. Call 2 fails, while calls 1 and 3
  // pass.
  om_->InjectFault(Fault{2, "", CMPI_RC_ERR_ACCESS_DENIED, "no access", 1});
  Request request(*om_);
  CMPIStatus rc{};
  EXPECT_NE(CMNewString(broker_, "1", &rc), nullptr);
  EXPECT_EQ(rc.rc, CMPI_RC_OK);
  EXPECT_EQ(CMNewString(broker_, "2", &rc), nullptr);
  EXPECT_EQ(rc.rc, CMPI_RC_ERR_ACCESS_DENIED);
  ASSERT_NE(rc.msg, nullptr);
  EXPECT_STREQ(CMGetCharPtr(rc.msg), "no access");
  EXPECT_NE(CMNewString(broker_, "3", &rc), nullptr);
  EXPECT_EQ(rc.rc, CMPI_RC_OK);
  // The failed call is counted like the others. Reading the message with CMGetCharPtr added
  // nothing, since the total is still the three string calls.
  EXPECT_EQ(om_->UpCalls(), 3u);
  EXPECT_EQ(om_->FaultsHit(), 1u);
  EXPECT_EQ(om_->CallCount("Enc.newString"), 3u);
}

TEST_F(Faults, EveryKindOfAnswerReportsTheFailure) {
  Request request(*om_);
  CMPIStatus rc{};
  CMPIObjectPath* op = Path(R"(root/cimv2:CIM_Fan.DeviceID="f1",SystemName="bmc")");
  // The star matches every function and -1 sets no limit. The request and the path exist already,
  // so only the calls under test meet the fault.
  om_->InjectFault(Fault{0, "*", CMPI_RC_ERR_FAILED, "down", -1});
  EXPECT_EQ(CBGetInstance(broker_, request.Context(), op, nullptr, &rc),
            nullptr);  // pointer answer
  EXPECT_EQ(rc.rc, CMPI_RC_ERR_FAILED);
  CMPIData d = CMGetKey(op, "DeviceID", &rc);  // data answer
  EXPECT_EQ(rc.rc, CMPI_RC_ERR_FAILED);
  // A data answer has no pointer to be null, so the failure shows in its state flags as well as in
  // rc.
  EXPECT_TRUE(d.state & CMPI_nullValue);
  EXPECT_EQ(CMGetKeyCount(op, &rc), 0u);                                 // count answer
  EXPECT_EQ(CMAddKey(op, "X", "y", CMPI_chars).rc, CMPI_RC_ERR_FAILED);  // status answer
  EXPECT_EQ(CMReturnObjectPath(request.Result(), op).rc, CMPI_RC_ERR_FAILED);
  om_->ClearFaults();
  // The path still has its two original keys, so the refused CMAddKey did not leave X behind. The
  // faults had to be cleared first, or this count would fail too.
  EXPECT_EQ(CMGetKeyCount(op, &rc), 2u);  // nothing changed by the failed calls
  EXPECT_TRUE(request.Recorded().items.empty());
}

TEST_F(Faults, NamedFunctionFailsAsOftenAsAsked) {
  // With a limit of 2, the first two calls of getInstance fail and the third finds the fan. The
  // limit counts hits on this function, so other calls in between do not use it up.
  om_->InjectFault(Fault{0, "Broker.getInstance", CMPI_RC_ERR_NOT_FOUND, "gone", 2});
  Request request(*om_);
  CMPIStatus rc{};
  CMPIObjectPath* op = Path(R"(root/cimv2:CIM_Fan.DeviceID="f1",SystemName="bmc")");
  for (int i = 0; i < 2; ++i) {
    CBGetInstance(broker_, request.Context(), op, nullptr, &rc);
    EXPECT_EQ(rc.rc, CMPI_RC_ERR_NOT_FOUND);
  }
  EXPECT_NE(CBGetInstance(broker_, request.Context(), op, nullptr, &rc), nullptr);
  EXPECT_EQ(rc.rc, CMPI_RC_OK);
  EXPECT_EQ(om_->FaultsHit(), 2u);
}

TEST_F(Faults, PrefixNamesAFamilyOfFunctions) {
  om_->InjectFault(Fault{0, "Enc.*", CMPI_RC_ERR_FAILED, "enc down", -1});
  Request request(*om_);
  CMPIStatus rc{};
  EXPECT_EQ(CMNewArgs(broker_, &rc), nullptr);
  EXPECT_EQ(CMNewArray(broker_, 1, CMPI_string, &rc), nullptr);
  // The enumeration makes objects of its own, yet it passes: the prefix is matched against the
  // function the caller used, here one of the Broker family.
  CBEnumInstanceNames(broker_, request.Context(), Path("root/cimv2:CIM_Fan"), &rc);
  EXPECT_EQ(rc.rc, CMPI_RC_OK);
}

// Which of six numbered up-calls fail, and the names the object manager
// reports for them, for faults once at N and from N on.
TEST_F(Faults, OnceOrOnwardFailsTheCallsItNamesAndReportsThem) {
  struct Case {
    // The last field of a fault chooses between the numbered call alone (false) and that call with
    // those after it (true). A limit still applies to the second form.
    Fault fault;
    std::vector<bool> fails;  // call 1..6
  };
  // In the third row only arrays can fail, from call 5 on; arrays are calls 2, 4 and 6, so just
  // call 6 fails. The fourth row starts at call 2 with a limit of 2 and fails calls 2 and 3. The
  // last row starts at 0 and so covers all six.
  const std::vector<Case> cases = {
      {Fault{3, "", CMPI_RC_ERR_NOT_FOUND, "gone", 1, false}, {0, 0, 1, 0, 0, 0}},
      {Fault{3, "", CMPI_RC_ERR_NOT_FOUND, "gone", -1, true}, {0, 0, 1, 1, 1, 1}},
      {Fault{5, "Enc.newArray", CMPI_RC_ERR_FAILED, "down", -1, true}, {0, 0, 0, 0, 0, 1}},
      {Fault{2, "", CMPI_RC_ERR_FAILED, "down", 2, true}, {0, 1, 1, 0, 0, 0}},
      {Fault{0, "", CMPI_RC_ERR_FAILED, "down", -1, true}, {1, 1, 1, 1, 1, 1}},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE("case " + std::to_string(i));
    // Faults without a limit would carry over from the row before, and call numbers have to start
    // at 1 again for the table to hold.
    om_->ClearFaults();
    om_->ResetCounters();
    om_->InjectFault(c.fault);
    Request request(*om_);
    std::vector<std::string> expectedNames;
    for (std::size_t call = 0; call < c.fails.size(); ++call) {
      CMPIStatus rc{};
      // Odd calls make strings, even ones arrays, so names differ by call.
      const bool array = call % 2 == 1;
      const bool made = array ? CMNewArray(broker_, 1, CMPI_string, &rc) != nullptr
                              : CMNewString(broker_, "x", &rc) != nullptr;
      // The returned object and the status are checked apart, so a call that fails in only one of
      // the two ways is noticed.
      EXPECT_EQ(!made, c.fails[call]) << "call " << call + 1;
      EXPECT_EQ(rc.rc, c.fails[call] ? c.fault.rc : CMPI_RC_OK) << "call " << call + 1;
      if (c.fails[call]) expectedNames.push_back(array ? "Enc.newArray" : "Enc.newString");
    }
    EXPECT_EQ(om_->FaultedCalls(), expectedNames);
    EXPECT_EQ(om_->FaultsHit(), expectedNames.size());
    om_->ResetCounters();
    EXPECT_TRUE(om_->FaultedCalls().empty());
  }
}

// A clean run gives the number of up-calls. Then run n fails its nth call, until n is past the
// last call and no fault is hit. With two fans a run makes 18 calls: two before the loop, seven
// for each fan, the last CMHasNext and CMReturnDone. The sweep therefore stops at n = 19.
TEST_F(Faults, SweepMeetsEveryUpCallOnceAndEndsWithACleanRun) {
  std::uint64_t clean = 0;
  {
    Request request(*om_);
    om_->ResetCounters();
    ASSERT_EQ(Operation(request), CMPI_RC_OK);
    clean = om_->UpCalls();
    // One item for CIM_Fan f1 and one for OEM_Fan f2, as enumerating a class includes its
    // subclasses.
    EXPECT_EQ(request.Recorded().items.size(), 2u);
  }
  ASSERT_GT(clean, 10u);
  std::uint64_t n = 1;
  for (;; ++n) {
    // Clearing and resetting come before the new fault, so that n counts from the first call of
    // this run and no earlier fault can strike.
    om_->ClearFaults();
    om_->ResetCounters();
    om_->InjectFault(Fault{n, "", CMPI_RC_ERR_FAILED, "swept", 1});
    Request request(*om_);
    CMPIrc rc = Operation(request);
    // No hit means the operation ended before its nth call. This is the only way out of the loop,
    // and that run must succeed.
    if (om_->FaultsHit() == 0) {
      EXPECT_EQ(rc, CMPI_RC_OK);
      break;
    }
    EXPECT_EQ(rc, CMPI_RC_ERR_FAILED) << "call " << n;
    EXPECT_FALSE(request.Recorded().done) << "call " << n;
  }
  EXPECT_EQ(n, clean + 1);
}

TEST_F(Faults, FailedReleaseLeavesTheObjectAlive) {
  Request request(*om_);
  CMPIStatus rc{};
  CMPIString* s = CMNewString(broker_, "x", &rc);
  om_->InjectFault(Fault{0, "String.release", CMPI_RC_ERR_FAILED, "busy", 1});
  EXPECT_EQ(CMRelease(s).rc, CMPI_RC_ERR_FAILED);
  // Called through the function table so that the string itself has to answer, which shows that
  // the refused release did not free it. The fault is used up by then, and the next release
  // succeeds.
  EXPECT_STREQ(s->ft->getCharPtr(s, &rc), "x");
  EXPECT_EQ(CMRelease(s).rc, CMPI_RC_OK);
}

TEST_F(Faults, CountsEveryUpCallByName) {
  Request request(*om_);
  CMPIStatus rc{};
  om_->ResetCounters();
  CMPIEnumeration* en = CBEnumInstances(broker_, request.Context(),
                                        Path("root/cimv2:CIM_LogicalDevice"), nullptr, &rc);
  while (CMHasNext(en, &rc)) CMGetNext(en, &rc);
  auto counts = om_->CallCounts();
  EXPECT_EQ(counts["Broker.enumerateInstances"], 1u);
  EXPECT_EQ(counts["Enumeration.hasNext"], 3u);
  EXPECT_EQ(counts["Enumeration.getNext"], 2u);
  // One enumeration, three CMHasNext calls of which the last says no, and two CMGetNext calls make
  // six. Path() runs after the reset and adds none, so parsing a path this way is not an up-call.
  EXPECT_EQ(om_->UpCalls(), 6u);
}

}  // namespace
}  // namespace cimomtest
