// The path an instance hands out is the caller's, as on SFCB: a new object at
// every call that the caller may release once, freed with the request
// otherwise; every misuse a real broker punishes is still a violation.
#include <functional>
#include <optional>

#include "fixture.h"

namespace cimomtest {
namespace {

using testcimom::Request;
using testcimom::ViolationAction;

// Written just as PathToText prints it, so the same text serves both as input to Path() and as the
// expected output.
constexpr const char* kFan1 = R"(root/cimv2:CIM_Fan.DeviceID="f1",SystemName="bmc")";

class HandedOutPaths : public CimomTest {
 protected:
  void SetUp() override {
    CimomTest::SetUp();
    // In this style the child process of a death test runs the test again from its start instead
    // of going on from a fork. The flag has to be set before EXPECT_DEATH is reached.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
  }

  // The instance belongs to the request passed in and must not be used after it. The status is
  // checked without stopping, because the function returns a value.
  CMPIInstance* Fan(Request& request) {
    CMPIStatus rc{};
    CMPIInstance* inst = CBGetInstance(broker_, request.Context(), Path(kFan1), nullptr, &rc);
    EXPECT_EQ(rc.rc, CMPI_RC_OK);
    return inst;
  }
};

// A plugin written for SFCB: it takes each instance's path, reads it and
// releases it, and takes it again later.
TEST_F(HandedOutPaths, ACallerMayReleaseEachPathItIsHandedOnce) {
  // Recorded violations let the test run on and then assert that there were none. Without this
  // line a violation would end the process.
  om_->SetViolationAction(ViolationAction::Record);
  Request request(*om_);
  CMPIStatus rc{};
  CMPIEnumeration* en =
      CBEnumInstances(broker_, request.Context(), Path("root/cimv2:CIM_Fan"), nullptr, &rc);
  ASSERT_EQ(rc.rc, CMPI_RC_OK);
  // Taken after the enumeration is set up, because the path that Path() made for it is alive too
  // and belongs in the baseline.
  const std::size_t aliveBefore = om_->ObjectsAlive("CMPIObjectPath");
  om_->ResetCounters();
  std::vector<std::string>
      seen;  // class and key of each path, the second taken after the first went
  while (CMHasNext(en, nullptr)) {
    CMPIInstance* inst = CMGetNext(en, nullptr).value.inst;
    CMPIObjectPath* first = CMGetObjectPath(inst, &rc);
    ASSERT_EQ(rc.rc, CMPI_RC_OK);
    // The class name is lent by the path and goes with it, so its text is copied into seen before
    // the release.
    seen.push_back(CMGetCharPtr(CMGetClassName(first, nullptr)));
    EXPECT_EQ(CMRelease(first).rc, CMPI_RC_OK);
    CMPIObjectPath* again = CMGetObjectPath(inst, &rc);
    ASSERT_EQ(rc.rc, CMPI_RC_OK);
    seen.push_back(CMGetCharPtr(CMGetKey(again, "DeviceID", nullptr).value.string));
    EXPECT_EQ(CMRelease(again).rc, CMPI_RC_OK);
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"CIM_Fan", "f1", "OEM_Fan", "f2"}));
  EXPECT_TRUE(om_->Violations().empty());
  // One up-call per path taken and per release, one path alive at a time.
  EXPECT_EQ(om_->CallCount("Instance.getObjectPath"), 4u);
  // Two fans with two paths each give four, and the releases match them one for one.
  EXPECT_EQ(om_->CallCount("ObjectPath.release"), 4u);
  EXPECT_EQ(om_->ObjectsAlive("CMPIObjectPath"), aliveBefore);
  EXPECT_EQ(om_->PeakObjectsAlive("CMPIObjectPath"), aliveBefore + 1);
}

TEST_F(HandedOutPaths, EachCallHandsOutANewPathOfItsOwn) {
  om_->SetViolationAction(ViolationAction::Record);
  Request request(*om_);
  CMPIStatus rc{};
  CMPIInstance* inst = Fan(request);
  CMPIObjectPath* first = CMGetObjectPath(inst, &rc);
  CMPIObjectPath* second = CMGetObjectPath(inst, &rc);
  EXPECT_NE(first, second);
  EXPECT_EQ(testcimom::PathToText(second), kFan1);
  CMSetProperty(inst, "DeviceID", "f9", CMPI_chars);  // a key: the instance names another now
  EXPECT_EQ(testcimom::PathToText(first), kFan1);     // a path is no view of the instance
  // The third path shows the changed key, while the first still reads f1. This one is never
  // released here and is left to the request.
  EXPECT_EQ(testcimom::PathToText(CMGetObjectPath(inst, &rc)),
            R"(root/cimv2:CIM_Fan.DeviceID="f9",SystemName="bmc")");
  EXPECT_EQ(CMRelease(first).rc, CMPI_RC_OK);
  // Releasing the first path must not touch the second, although both came from the same instance.
  EXPECT_EQ(testcimom::PathToText(second), kFan1);
  EXPECT_TRUE(om_->Violations().empty());
}

TEST_F(HandedOutPaths, PathsLeftToTheRequestEndWithIt) {
  {
    Request request(*om_);
    CMPIInstance* inst = Fan(request);
    // The path Fan() parsed for its lookup may be counted here, so the check below is on the
    // growth of three, one for each call.
    const std::size_t before = om_->ObjectsAlive("CMPIObjectPath");
    for (int i = 0; i < 3; ++i) ASSERT_NE(CMGetObjectPath(inst, nullptr), nullptr);
    EXPECT_EQ(om_->ObjectsAlive("CMPIObjectPath"), before + 3);
  }
  // Zero, not the earlier baseline: the end of the request also frees the paths that were made
  // before the loop.
  EXPECT_EQ(om_->ObjectsAlive("CMPIObjectPath"), 0u);
}

// The violation action is left at its default, which ends the process with the message. Each
// EXPECT_DEATH statement runs in a child process, so the second one also starts from a path
// released exactly once.
TEST_F(HandedOutPaths, ReleasingAHandedOutPathTwiceFailsTheTest) {
  Request request(*om_);
  CMPIObjectPath* op = CMGetObjectPath(Fan(request), nullptr);
  ASSERT_EQ(CMRelease(op).rc, CMPI_RC_OK);
  EXPECT_DEATH(CMRelease(op), "second release of a CMPIObjectPath in ObjectPath.release");
  EXPECT_DEATH(CMGetKeyCount(op, nullptr),
               "use of a released CMPIObjectPath in ObjectPath.getKeyCount");
}

// What a misuse works on: an instance with a reference property, the path
// it handed out, an enumeration, the request.
struct Scene {
  // Everything in here is borrowed from the running test and is good only as long as its request
  // lives.
  const CMPIBroker* broker;
  Request& request;
  CMPIInstance* inst;
  // The pointer keeps its value after a release, and several misuses rely on that to reach the
  // dead object.
  CMPIObjectPath* path;  // from CMGetObjectPath(inst)
  // Not advanced yet, so the first CMGetNext on it gives an instance.
  CMPIEnumeration* fans;
};

struct Misuse {
  // It becomes part of the test's name, so it must be unique in the table and made of letters,
  // digits and underscores only.
  const char* name;
  // Does the misuse; the rc of the offending call, nullopt when it has none.
  std::function<std::optional<CMPIrc>(Scene&)> act;
  // Looked for as a part of the recorded message, so it need not be the whole of it.
  const char* violation;  // the text recorded
};

// Gives the short lambdas below the optional type that act returns, without each having to spell
// it out.
std::optional<CMPIrc> Rc(CMPIStatus st) { return st.rc; }

// Each entry must cause exactly one violation, so any step that leads up to the misuse has to be
// legal by itself.
const Misuse kMisuses[] = {
    {"second_release_of_a_handed_out_path",
     [](Scene& s) {
       // The first release is allowed, because the path is the caller's; only the second one is
       // recorded.
       CMRelease(s.path);
       return Rc(CMRelease(s.path));
     },
     "second release of a CMPIObjectPath in ObjectPath.release"},
    {"use_of_a_handed_out_path_after_its_release",
     [](Scene& s) {
       CMRelease(s.path);
       CMPIStatus rc{};
       CMGetClassName(s.path, &rc);
       return Rc(rc);
     },
     "use of a released CMPIObjectPath in ObjectPath.getClassName"},
    {"released_path_handed_to_another_call",
     [](Scene& s) {
       CMRelease(s.path);
       // The dead path is only an argument here. The violation is therefore reported under the
       // function that received it, and the instance itself is still valid.
       return Rc(CMSetProperty(s.inst, "Other", &s.path, CMPI_ref));
     },
     "a released CMPIObjectPath passed to Instance.setProperty"},
    {"second_free_of_a_handed_out_path",
     [](Scene& s) -> std::optional<CMPIrc> {
       // Freeing through the memory functions counts as the one allowed release, just like
       // CMRelease. These functions return no status, so there is no rc to compare.
       s.broker->mft->freeObjectPath(s.broker, s.path);
       s.broker->mft->freeObjectPath(s.broker, s.path);
       return std::nullopt;
     },
     "second release of a CMPIObjectPath in Mem.freeObjectPath"},
    {"release_of_the_class_name_a_path_lent",
     [](Scene& s) { return Rc(CMRelease(CMGetClassName(s.path, nullptr))); },
     "release of a CMPIString owned by a CMPIObjectPath in String.release"},
    {"release_of_a_key_a_path_lent",
     [](Scene& s) { return Rc(CMRelease(CMGetKey(s.path, "DeviceID", nullptr).value.string)); },
     "release of a CMPIString owned by a CMPIObjectPath in String.release"},
    {"use_of_what_a_released_path_lent",
     [](Scene& s) {
       // Fetched while the path is alive. The string belongs to the path, so releasing the path
       // ends it as well, without a release of its own.
       CMPIString* cls = CMGetClassName(s.path, nullptr);
       CMRelease(s.path);
       CMPIStatus rc{};
       // Goes through the function table so that the object manager sees the use; CMGetCharPtr is
       // not counted as an up-call.
       cls->ft->getCharPtr(cls, &rc);
       return Rc(rc);
     },
     "use of a released CMPIString owned by a CMPIObjectPath in String.getCharPtr"},
    {"cmpiFree_of_a_CMGetCharPtr_text",
     [](Scene& s) -> std::optional<CMPIrc> {
       // The pointer leads to text held by the string object, not to a block from cmpiMalloc, so
       // cmpiFree has to refuse it.
       s.broker->mft->cmpiFree(s.broker, CMGetCharPtr(CMGetClassName(s.path, nullptr)));
       return std::nullopt;
     },
     "cmpiFree of memory that cmpiMalloc did not give"},
    {"release_of_a_property_an_instance_lent",
     [](Scene& s) { return Rc(CMRelease(CMGetProperty(s.inst, "Status", nullptr).value.string)); },
     "release of a CMPIString owned by a CMPIInstance in String.release"},
    // A reference property is the instance's, unlike the instance's own path.
    {"release_of_a_reference_property_an_instance_lent",
     [](Scene& s) { return Rc(CMRelease(CMGetProperty(s.inst, "Owner", nullptr).value.ref)); },
     "release of a CMPIObjectPath owned by a CMPIInstance in ObjectPath.release"},
    {"free_of_a_reference_property_an_instance_lent",
     [](Scene& s) -> std::optional<CMPIrc> {
       // Owner is not in the repository: the test sets it on the instance before any misuse runs.
       // Through this function the message begins with "bad release", unlike the one from
       // CMRelease above.
       s.broker->mft->freeObjectPath(s.broker, CMGetProperty(s.inst, "Owner", nullptr).value.ref);
       return std::nullopt;
     },
     "bad release of a CMPIObjectPath owned by a CMPIInstance in Mem.freeObjectPath"},
    {"release_of_an_instance_an_enumeration_lent",
     [](Scene& s) { return Rc(CMRelease(CMGetNext(s.fans, nullptr).value.inst)); },
     "release of a CMPIInstance owned by a CMPIEnumeration in Instance.release"},
    {"release_of_the_requests_result", [](Scene& s) { return Rc(CMRelease(s.request.Result())); },
     "release of the CMPIResult that the object manager owns for the request"},
};

// Builds on HandedOutPaths to have Fan() and the broker, and takes one row of kMisuses as its
// parameter.
class Misuses : public HandedOutPaths, public ::testing::WithParamInterface<Misuse> {};

// Names the case in test output.
void PrintTo(const Misuse& m, std::ostream* os) { *os << m.name; }

TEST_P(Misuses, AreRecordedAndRefused) {
  om_->SetViolationAction(ViolationAction::Record);
  Request request(*om_);
  CMPIStatus rc{};
  CMPIInstance* inst = Fan(request);
  CMPIObjectPath* owner = Path(R"(root/cimv2:CIM_ComputerSystem.Name="bmc")");
  // Adds the reference property that the two Owner misuses fetch, since the repository gives this
  // fan none.
  CMSetProperty(inst, "Owner", &owner, CMPI_ref);
  CMPIEnumeration* fans =
      CBEnumInstances(broker_, request.Context(), Path("root/cimv2:CIM_Fan"), nullptr, &rc);
  Scene scene{broker_, request, inst, CMGetObjectPath(inst, &rc), fans};
  // Proves that the preparation broke no rule, so the single violation counted below must come
  // from the misuse.
  ASSERT_TRUE(om_->Violations().empty());
  std::optional<CMPIrc> answered = GetParam().act(scene);
  // Fatal, because the next line reads the first entry. A misuse that is reported twice fails here
  // as well.
  ASSERT_EQ(om_->Violations().size(), 1u);
  EXPECT_NE(om_->Violations()[0].find(GetParam().violation), std::string::npos)
      << om_->Violations()[0];
  // Misuses through functions without a status answer nullopt and are judged by the recorded text
  // alone.
  if (answered) {
    EXPECT_EQ(*answered, CMPI_RC_ERR_INVALID_HANDLE);
  }
}

// Names each test after its row instead of its index, so a failure can be found in the table and
// run alone.
INSTANTIATE_TEST_SUITE_P(Table, Misuses, ::testing::ValuesIn(kMisuses),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace cimomtest
