// Far-end class resolution: which pairing rule the source class selects on
// each end, the names it contributes, and how a result class narrows them
// with and without registered classes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cases.h"

namespace engine_test {
namespace {

namespace sc = halvet::scenario;
using host::EngineOperation;

// The end on which the source class is looked up; the far-end names come from the texts of the
// opposite end.
enum class End { kLeft, kRight };

// One resolution and all it must leave behind. The defaults describe a left-end call from CIM_Fan
// that matches nothing, so a case names only what differs. Designated initializers have to follow
// the order of these fields.
struct FarEndCase {
  const char* name;
  Definition definition;
  End end = End::kLeft;
  std::string sourceClass = "CIM_Fan";
  // Left unset, the resolver gets a null result class and no narrowing takes place.
  std::optional<std::string> resultClass = std::nullopt;
  int rc = 0;
  // Order and duplicates count, since the test compares the joined texts.
  std::vector<std::string> names = {};
  int leftMatched = 0;
  int rightMatched = 0;
  // What the request's resultClass points at afterwards: "RightClass" or
  // "LeftClass" of the table entry, "given" (the caller's text) or "null".
  std::string resultClassIs = "null";
  // Decides whether registered classes are known: the cases that rely on them choose kZor, the
  // others keep kSfcb.
  Cimom cimom = Cimom::kSfcb;
};

// gtest finds this by argument-dependent lookup and prints the case name instead of the raw bytes
// of the struct.
void PrintTo(const FarEndCase& c, std::ostream* os) { *os << c.name; }

// Each argument is a JSON array of texts, each text a list of classes parted by semicolons. Texts
// with the same index form one rule: left text 1 is the partner of right text 1.
Definition Rules(std::string left, std::string right) {
  Definition d;
  d.dynamicLeft = std::move(left);
  d.dynamicRight = std::move(right);
  return d;
}

// Left texts 0 and 2 hold CIM_Fan; right text 0 ends in a semicolon.
const Definition kLeftRules = Rules(R"(["CIM_Fan", "CIM_Chassis", "CIM_Fan;CIM_PowerSupply"])",
                                    R"(["CIM_Sensor;CIM_Chassis;", "CIM_Fan", "CIM_Sensor"])");
// Right texts 0 and 2 hold CIM_Sensor; their partners share CIM_Fan.
const Definition kRightRules =
    Rules(R"(["CIM_Fan;CIM_PowerSupply", "CIM_Chassis", "CIM_Fan;CIM_Chassis"])",
          R"(["CIM_Sensor", "CIM_Fan", "CIM_Chassis;CIM_Sensor"])");
// CIM_Sensor stands twice in one text, which tells a lookup that stops at the first equal name
// (one result) from a count of each occurrence (two results).
const Definition kDuplicateFarEnd =
    Rules(R"(["CIM_Fan"])", R"(["CIM_Sensor;CIM_Chassis;CIM_Sensor"])");
// CIM_Sensor comes before CIM_Fan here, yet the superclass case expects CIM_Fan first, so its
// expected order is not that of the text.
const Definition kThreeFarEnds = Rules(R"(["CIM_Fan"])", R"(["CIM_Sensor;CIM_Chassis;CIM_Fan"])");

// With kLeftRules, CIM_Fan is found in left text 0 and the search ends: right text 0 gives
// CIM_Sensor and CIM_Chassis, and its last semicolon adds no empty name. With kRightRules,
// cim_sensor matches right texts 0 and 2 whatever its case, so left text 0 gives CIM_Fan and
// CIM_PowerSupply and left text 2 gives CIM_Fan and CIM_Chassis. A source class found nowhere
// leaves the matched flag 0 and the result class null; a result class that only filters out every
// name leaves the flag 1.
const FarEndCase kCases[] = {
    {.name = "LeftOnlyFirstMatchingTextCounts",
     .definition = kLeftRules,
     .names = {"CIM_Sensor", "CIM_Chassis"},
     .leftMatched = 1,
     .resultClassIs = "RightClass"},
    {.name = "LeftNoTextsAtAll", .definition = Rules("[]", R"(["CIM_Sensor"])"), .rc = -1},
    {.name = "LeftSourceInNoText", .definition = kLeftRules, .sourceClass = "CIM_Sensor", .rc = -1},
    {.name = "RightEveryMatchingTextCountsDuplicatesKept",
     .definition = kRightRules,
     .end = End::kRight,
     .sourceClass = "cim_sensor",
     .names = {"CIM_Fan", "CIM_PowerSupply", "CIM_Fan", "CIM_Chassis"},
     .rightMatched = 1,
     .resultClassIs = "LeftClass"},
    {.name = "RightSourceInNoText",
     .definition = kRightRules,
     .end = End::kRight,
     .sourceClass = "CIM_PowerSupply",
     .rc = -1},
    // A rule whose partner text names no class gives no far end: -1 with an
    // empty list, though the source class was found.
    {.name = "LeftEmptyPartnerTextGivesNoFarEnd",
     .definition = Rules(R"(["CIM_Fan"])", R"([""])"),
     .rc = -1,
     .leftMatched = 1,
     .resultClassIs = "RightClass"},
    {.name = "RightPartnerTextOfSemicolonsGivesNoFarEnd",
     .definition = Rules(R"([";;"])", R"(["CIM_Sensor"])"),
     .end = End::kRight,
     .sourceClass = "CIM_Sensor",
     .rc = -1,
     .rightMatched = 1,
     .resultClassIs = "LeftClass"},
    {.name = "ResultClassWithoutRegisteredClassesAsFarTextWritesIt",
     .definition = kLeftRules,
     .resultClass = "cim_chassis",
     .names = {"CIM_Chassis"},
     .leftMatched = 1,
     .resultClassIs = "given"},
    {.name = "ResultClassWithoutRegisteredClassesNotAmongFarNames",
     .definition = kLeftRules,
     .resultClass = "CIM_LogicalDevice",
     .rc = -1,
     .leftMatched = 1,
     .resultClassIs = "given"},
    {.name = "RightResultClassKeepsFirstEqualNameOnly",
     .definition = kRightRules,
     .end = End::kRight,
     .sourceClass = "CIM_Sensor",
     .resultClass = "CIM_Fan",
     .names = {"CIM_Fan"},
     .rightMatched = 1,
     .resultClassIs = "given"},
    // With registered classes known, the entry's own far-end class is not
    // looked up directly: each registered class counts once per occurrence.
    {.name = "FarEndClassWithRegisteredClassesOncePerOccurrence",
     .definition = kDuplicateFarEnd,
     .resultClass = "CIM_Sensor",
     .names = {"CIM_Sensor", "CIM_Sensor"},
     .leftMatched = 1,
     .resultClassIs = "given",
     .cimom = Cimom::kZor},
    {.name = "FarEndClassWithoutRegisteredClassesLookedUpOnce",
     .definition = kDuplicateFarEnd,
     .resultClass = "CIM_Sensor",
     .names = {"CIM_Sensor"},
     .leftMatched = 1,
     .resultClassIs = "given"},
    {.name = "SuperclassResultClassKeepsRegisteredSubclasses",
     .definition = kThreeFarEnds,
     .resultClass = "CIM_LogicalDevice",
     .names = {"CIM_Fan", "CIM_Sensor"},
     .leftMatched = 1,
     .resultClassIs = "given",
     .cimom = Cimom::kZor},
    // A registered class found directly and in the walk occurs twice.
    {.name = "DirectLookupAndRegisteredWalkBothCount",
     .definition = kThreeFarEnds,
     .resultClass = "CIM_Chassis",
     .names = {"CIM_Chassis", "CIM_Chassis"},
     .leftMatched = 1,
     .resultClassIs = "given",
     .cimom = Cimom::kZor},
};

class FarEndClasses : public testing::TestWithParam<FarEndCase> {};

// Calls the resolver directly on a request the host has prepared, in place of the usual engine
// entry, then compares the list, the flags and the result class pointer it left in the request.
TEST_P(FarEndClasses, ResolvesTheFarEnd) {
  const FarEndCase& c = GetParam();
  sc::IsolatedResult r = kWorld.Run(DefinitionSql(c.definition), c.cimom, [&](Scene& scene) {
    using Resolve = int (*)(AssocRequest*, const char*);
    using Release = void (*)(char***, int*);
    auto resolve =
        Function<Resolve>(scene, c.end == End::kLeft ? "GetResultClassListFromLeftReference"
                                                     : "GetResultClassListFromRightReference");
    auto release = Function<Release>(scene, "FreeClassList");
    if (!scene.out.Check(resolve != nullptr && release != nullptr, "symbols missing")) return 1;
    // A copy, because the request wants writable text. It is declared outside the callback so that
    // it outlives the call.
    std::string sourceClass = c.sourceClass;
    std::vector<std::string> names;
    std::string resultClassIs;
    // Neither flag is expected to be -1, so a callback that never ran cannot pass for a 0.
    int leftMatched = -1;
    int rightMatched = -1;
    host::EngineCallOptions options;
    // The value this callback returns comes back as outcome.rc.
    options.run = [&](host::EngineRequest& engine) {
      AssocRequest& request = engine.request();
      // Replaces the class the host took from the kFan1 path, so the case alone decides what is
      // looked up.
      request.sourceClass = sourceClass.data();
      const char* given = c.resultClass ? c.resultClass->c_str() : nullptr;
      const int rc = resolve(&request, given);
      // The names are copied because the list is released before the callback returns.
      for (int i = 0; i < request.resultClassCount; ++i) {
        names.push_back(request.resultClassList[i] != nullptr ? request.resultClassList[i]
                                                              : "(null)");
      }
      const AssociationEntry& entry = (*engine.symbols().table)[request.recordIndex];
      // Compares addresses, not texts: a given CIM_Sensor may read the same as the entry's class,
      // and only the pointer tells whose text the request now holds.
      if (request.resultClass == nullptr)
        resultClassIs = "null";
      else if (request.resultClass == entry.RightClass)
        resultClassIs = "RightClass";
      else if (request.resultClass == entry.LeftClass)
        resultClassIs = "LeftClass";
      else if (request.resultClass == given)
        resultClassIs = "given";
      else
        resultClassIs = std::string("elsewhere: ") + request.resultClass;
      leftMatched = request.leftMatched;
      rightMatched = request.rightMatched;
      release(&request.resultClassList, &request.resultClassCount);
      return rc;
    };
    host::EngineOutcome outcome = host::RunEngineCall(
        scene.session, kFan1, Assoc(EngineOperation::AssociatorNames, "Halvet_FanSensor"), options);
    // After a failed setup the values below would only be starting values, so the test ends here
    // with the real cause.
    if (!scene.out.Check(outcome.setupError.empty(), "setup: " + outcome.setupError)) return 1;
    scene.out.CheckEqual("rc", outcome.rc, c.rc);
    scene.out.CheckEqual("names", JoinItems(names), JoinItems(c.names));
    scene.out.CheckEqual("leftMatched", leftMatched, c.leftMatched);
    scene.out.CheckEqual("rightMatched", rightMatched, c.rightMatched);
    scene.out.CheckEqual("resultClass", resultClassIs, c.resultClassIs);
    // Holds for the cases with rc -1 too: the resolver answers failure without setting the error
    // pair.
    scene.out.CheckEqual("errorCode", outcome.errorCode, 0);
    return 0;
  });
  EXPECT_TRUE(r.Succeeded()) << c.name << "\n" << sc::Describe(r);
}

// gtest builds the test names from these, so each case name must be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, FarEndClasses, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<FarEndCase>& p) { return p.param.name; });

// A far-end list the request holds when a resolution starts belongs to
// whoever put it there: the resolution sets the request's list aside (NULL)
// and leaves the list itself alone, whatever it answers. Here the held list
// is the caller's own array of its own texts, which must not be freed.
struct HeldListCase {
  const char* name;
  End end;
  std::string sourceClass;
  int rc;
  std::vector<std::string> names;
};

void PrintTo(const HeldListCase& c, std::ostream* os) { *os << c.name; }

// All use kLeftRules. CIM_PowerSupply stands only in left text 2, so the right end does not find
// it. CIM_Fan in right text 1 leads to left text 1, which holds just CIM_Chassis.
const HeldListCase kHeldListCases[] = {
    {"LeftResolved", End::kLeft, "CIM_Fan", 0, {"CIM_Sensor", "CIM_Chassis"}},
    {"LeftSourceInNoText", End::kLeft, "CIM_Sensor", -1, {}},
    // CIM_Fan is also in right text 1: the right end resolves as well.
    {"RightResolved", End::kRight, "CIM_Fan", 0, {"CIM_Chassis"}},
    {"RightSourceInNoText", End::kRight, "CIM_PowerSupply", -1, {}},
};

class HeldFarEndList : public testing::TestWithParam<HeldListCase> {};

// Covers success and failure on both ends, since the held list must be set aside even when the
// resolver finds nothing.
TEST_P(HeldFarEndList, IsSetAsideNotReleased) {
  const HeldListCase& c = GetParam();
  sc::IsolatedResult r = kWorld.Run(DefinitionSql(kLeftRules), Cimom::kSfcb, [&](Scene& scene) {
    using Resolve = int (*)(AssocRequest*, const char*);
    auto resolve =
        Function<Resolve>(scene, c.end == End::kLeft ? "GetResultClassListFromLeftReference"
                                                     : "GetResultClassListFromRightReference");
    auto release = Function<void (*)(char***, int*)>(scene, "FreeClassList");
    if (!scene.out.Check(resolve != nullptr && release != nullptr, "symbols missing")) return 1;
    std::string sourceClass = c.sourceClass;
    // The array and its texts live on the stack, so a resolver that tried to free any of them
    // would make an invalid free. They sit outside the callback so they can still be examined
    // after the call.
    char first[] = "Caller_First";
    char second[] = "Caller_Second";
    char* held[] = {first, second};
    std::vector<std::string> names;
    bool setAside = false;
    host::EngineCallOptions options;
    options.run = [&](host::EngineRequest& engine) {
      AssocRequest& request = engine.request();
      request.sourceClass = sourceClass.data();
      request.resultClassList = held;
      request.resultClassCount = 2;
      const int rc = resolve(&request, nullptr);
      // Must be noted before the request is cleared below, which would make any list look set
      // aside.
      setAside = request.resultClassList != held;
      // Had the held list stayed in place, its texts would turn up in the names and fail that
      // comparison too.
      for (int i = 0; i < request.resultClassCount; ++i)
        names.push_back(request.resultClassList[i]);
      // Only a list the resolver made may go to FreeClassList; the held one was never allocated.
      if (request.resultClassList != held) {
        release(&request.resultClassList, &request.resultClassCount);
      }
      // Whatever the resolver did, the request must not carry the stack array out of this
      // callback.
      request.resultClassList = nullptr;
      request.resultClassCount = 0;
      return rc;
    };
    host::EngineOutcome outcome = host::RunEngineCall(
        scene.session, kFan1, Assoc(EngineOperation::AssociatorNames, "Halvet_FanSensor"), options);
    if (!scene.out.Check(outcome.setupError.empty(), "setup: " + outcome.setupError)) return 1;
    scene.out.CheckEqual("rc", outcome.rc, c.rc);
    scene.out.Check(setAside, "the held list is still the request's");
    scene.out.CheckEqual("names", JoinItems(names), JoinItems(c.names));
    // Checks the two slots of the array; the next check covers the characters they point at.
    scene.out.Check(held[0] == first && held[1] == second, "the held array was changed");
    scene.out.CheckEqual("held texts", std::string(first) + " " + second,
                         "Caller_First Caller_Second");
    return 0;
  });
  EXPECT_TRUE(r.Succeeded()) << c.name << "\n" << sc::Describe(r);
}

INSTANTIATE_TEST_SUITE_P(Cases, HeldFarEndList, testing::ValuesIn(kHeldListCases),
                         [](const testing::TestParamInfo<HeldListCase>& p) {
                           return p.param.name;
                         });

}  // namespace
}  // namespace engine_test
