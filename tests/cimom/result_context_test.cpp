// What a result records (deep copies, the done flag, rule breaks, its text
// and JSON forms) and the request's context entries.
#include "fixture.h"

namespace cimomtest {
namespace {

using testcimom::Delivered;
using testcimom::Request;

class Results : public CimomTest {};

TEST_F(Results, RecordsDeepCopiesInDeliveryOrder) {
  Request request(*om_);
  CMPIStatus rc{};
  CMPIInstance* inst =
      CMNewInstance(broker_, Path(R"(root/cimv2:CIM_Fan.DeviceID="f1",SystemName="bmc")"), &rc);
  CMSetProperty(inst, "Status", "OK", CMPI_chars);
  CMPIUint32 speed = 5;
  CMSetProperty(inst, "DesiredSpeed", &speed, CMPI_uint32);
  EXPECT_EQ(CMReturnInstance(request.Result(), inst).rc, CMPI_RC_OK);
  // The instance is changed after its delivery and released further down, before the record is
  // read. The record must still say "OK", which it can do only if it took its own copy when the
  // instance was returned.
  CMSetProperty(inst, "Status", "Changed later", CMPI_chars);
  EXPECT_EQ(CMReturnObjectPath(request.Result(), CMGetObjectPath(inst, &rc)).rc, CMPI_RC_OK);
  CMRelease(inst);
  EXPECT_EQ(CMReturnDone(request.Result()).rc, CMPI_RC_OK);

  testcimom::RecordedResult r = request.Recorded();
  EXPECT_TRUE(r.done);
  EXPECT_TRUE(r.violations.empty());
  ASSERT_EQ(r.items.size(), 2u);
  EXPECT_EQ(r.items[0].kind, Delivered::Kind::Instance);
  EXPECT_EQ(r.items[0].instance.Get("Status")->text, "OK");
  EXPECT_EQ(r.items[1].kind, Delivered::Kind::ObjectPath);
  // An instance line is its path, a space and its properties; a path line is the path alone. The
  // keys appear twice in the first line because they are properties too.
  EXPECT_EQ(
      r.Lines(),
      (std::vector<std::string>{
          R"(root/cimv2:CIM_Fan.DeviceID="f1",SystemName="bmc" DeviceID="f1",SystemName="bmc",Status="OK",DesiredSpeed=5)",
          R"(root/cimv2:CIM_Fan.DeviceID="f1",SystemName="bmc")"}));
  EXPECT_EQ(r.Paths().size(), 2u);
}

// A delivery after returnDone is noted but not refused: the call answers CMPI_RC_OK and the item
// is kept. The second returnDone is counted as well, which makes two violations but only one item.
TEST_F(Results, DeliveryAfterDoneIsARecordedViolation) {
  Request request(*om_);
  CMPIObjectPath* op = Path("root/cimv2:CIM_Fan");
  CMReturnDone(request.Result());
  EXPECT_EQ(CMReturnObjectPath(request.Result(), op).rc, CMPI_RC_OK);
  CMReturnDone(request.Result());
  testcimom::RecordedResult r = request.Recorded();
  EXPECT_EQ(r.doneCount, 2);
  ASSERT_EQ(r.violations.size(), 2u);
  EXPECT_NE(r.violations[0].find("returnObjectPath after returnDone"), std::string::npos);
  EXPECT_NE(r.violations[1].find("returnDone called again"), std::string::npos);
  EXPECT_EQ(r.items.size(), 1u);
}

// Unlike a late delivery, a null one is refused with an error and leaves no item. The violation is
// still recorded, and the done flag stays unset.
TEST_F(Results, NullDeliveryIsRefusedAndRecorded) {
  Request request(*om_);
  EXPECT_EQ(CMReturnInstance(request.Result(), nullptr).rc, CMPI_RC_ERR_INVALID_PARAMETER);
  testcimom::RecordedResult r = request.Recorded();
  EXPECT_TRUE(r.items.empty());
  ASSERT_EQ(r.violations.size(), 1u);
  EXPECT_FALSE(r.done);
}

TEST_F(Results, JsonCarriesKindsTypedValuesAndTheDoneFlag) {
  Request request(*om_);
  CMPIStatus rc{};
  CMPIInstance* inst =
      CBGetInstance(broker_, request.Context(),
                    Path(R"(root/cimv2:CIM_Fan.DeviceID="f1",SystemName="bmc")"), nullptr, &rc);
  // No returnDone follows, which is why the JSON starts with "done":false. The whole text is
  // compared, so the order of its members is fixed too.
  CMReturnInstance(request.Result(), inst);
  CMPIUint16 value = 7;
  CMReturnData(request.Result(), &value, CMPI_uint16);
  std::string json = request.Recorded().ToJson();
  EXPECT_EQ(
      json,
      R"({"done":false,"items":[{"kind":"instance","path":"root/cimv2:CIM_Fan.DeviceID=\"f1\",SystemName=\"bmc\"",)"
      R"("nameSpace":"root/cimv2","className":"CIM_Fan","keys":{"DeviceID":{"type":"string","value":"f1"},)"
      R"("SystemName":{"type":"string","value":"bmc"}},"properties":{"DeviceID":{"type":"string","value":"f1"},)"
      R"("SystemName":{"type":"string","value":"bmc"},"Status":{"type":"string","value":"OK"},)"
      R"("DesiredSpeed":{"type":"uint32","value":1200}}},{"kind":"data","type":"uint16","value":7}],"violations":[]})");
}

TEST_F(Results, ContextStartsWithZeroFlagsAndShowsTheProvidersChanges) {
  Request request(*om_);
  CMPIStatus rc{};
  // The flags entry is there, with value 0, before anyone sets it, so a provider can read it
  // without handling a missing entry.
  CMPIData flags = CMGetContextEntry(request.Context(), "CMPIInvocationFlags", &rc);
  ASSERT_EQ(rc.rc, CMPI_RC_OK);
  EXPECT_EQ(flags.type, CMPI_uint32);
  EXPECT_EQ(flags.value.uint32, 0u);

  request.SetInvocationFlags(CMPI_FLAG_LocalOnly);
  CMPIUint32 deep = CMPI_FLAG_LocalOnly | CMPI_FLAG_DeepInheritance;
  EXPECT_EQ(CMAddContextEntry(request.Context(), "CMPIInvocationFlags", &deep, CMPI_uint32).rc,
            CMPI_RC_OK);
  EXPECT_EQ(CMGetContextEntryCount(request.Context(), &rc), 1u);  // replaced, not added
  // Reads the entry from the request's side, which shows that a change made through the CMPI
  // context is visible there.
  EXPECT_EQ(request.ContextEntry("CMPIInvocationFlags")->u, deep);
  EXPECT_FALSE(request.ContextEntry("Nothing"));
  CMGetContextEntry(request.Context(), "Nothing", &rc);
  EXPECT_EQ(rc.rc, CMPI_RC_ERR_NO_SUCH_PROPERTY);
}

TEST_F(Results, DateTimesKeepTheirCimText) {
  Request request(*om_);
  CMPIStatus rc{};
  CMPIDateTime* dt = CMNewDateTimeFromChars(broker_, "20240102030405.000006+060", &rc);
  ASSERT_EQ(rc.rc, CMPI_RC_OK);
  // 1704164645 is 2024-01-02 03:04:05 in UTC seconds. The offset +060 means local time is 60
  // minutes ahead, so 3600 seconds are taken off; the result is scaled to microseconds and the 6
  // added.
  EXPECT_EQ(CMGetBinaryFormat(dt, &rc), (1704164645ull - 3600ull) * 1000000ull + 6u);
  CMPIDateTime* back = CMNewDateTimeFromBinary(broker_, CMGetBinaryFormat(dt, &rc), 0, &rc);
  // The binary form holds only the moment, so the original offset is lost: 03:04:05 at +060 comes
  // back as 02:04:05 at +000.
  EXPECT_STREQ(CMGetCharPtr(CMGetStringFormat(back, &rc)), "20240102020405.000006+000");
  // The 1 asks for an interval. 90061000001 microseconds are 90061 seconds and 1 microsecond, and
  // 90061 is 86400 + 3600 + 60 + 1: one day, one hour, one minute and one second.
  CMPIDateTime* interval = CMNewDateTimeFromBinary(broker_, 90061000001ull, 1, &rc);
  EXPECT_STREQ(CMGetCharPtr(CMGetStringFormat(interval, &rc)), "00000001010101.000001:000");
  EXPECT_TRUE(CMIsInterval(interval, &rc));
  EXPECT_EQ(CMNewDateTimeFromChars(broker_, "yesterday", &rc), nullptr);
  EXPECT_EQ(rc.rc, CMPI_RC_ERR_INVALID_PARAMETER);
}

}  // namespace
}  // namespace cimomtest
