// The engine driver end to end: the definition check, the end check, role
// mapping and its messages, both passes and what each end delivers, and the
// state every call leaves behind.
#include <gtest/gtest.h>

#include "cases.h"

namespace engine_test {
namespace {

namespace sc = halvet::scenario;
using host::EngineOperation;
using sc::TestPlugin;

// An association with the same class on both ends. Without a role its source matches left and
// right alike, which the two RegisteredProfileShortcut rows rely on: the exact class name as
// result class passes the end check, the lower-case spelling does not.
Definition ProfileLink() {
  Definition d;
  d.className = "Halvet_ProfileLink";
  d.nameSpace = "root/interop";
  d.leftClass = "CIM_RegisteredProfile";
  d.rightClass = "CIM_RegisteredProfile";
  d.propertyNames = R"(["Left", "Right"])";
  d.dynamicLeft = R"(["CIM_RegisteredProfile"])";
  d.dynamicRight = R"(["CIM_RegisteredProfile"])";
  return d;
}

// The default definition links CIM_Fan as Antecedent on the left with CIM_Sensor as Dependent on
// the right. Its plugin accepts the pairs it is offered, so what comes back shows the work of the
// driver and not a choice of the plugin.
const std::string kFanSensor =
    DefinitionSql(Definition{}) + PluginSql("Halvet_FanSensor", TestPlugin::kAcceptAll);
// Same definition, but the plugin picks among the pairs: fan1 is offered with sensor1 and sensor2,
// and just sensor1 is delivered.
const std::string kFanSensorPairKey =
    DefinitionSql(Definition{}) + PluginSql("Halvet_FanSensor", TestPlugin::kPairKey);
// Fans on both ends. A call without roles from fan1 therefore runs both passes and delivers fan1
// and fan2 twice.
const std::string kFanPeer =
    DefinitionSql(FanPeer()) + PluginSql("Halvet_FanPeer", TestPlugin::kAcceptAll);
const std::string kProfileLink =
    DefinitionSql(ProfileLink()) + PluginSql("Halvet_ProfileLink", TestPlugin::kAcceptAll);

// Two refusals with nearly the same wording. This one is for roles that cannot be mapped to an
// end, such as "Owner", or the same reference given as both role and result role.
constexpr const char kBadRoles[] = "InValid Role or ResultRole Parameter(s)";
// This one is for a role that does map to an end, while the class of the source is not listed
// there, such as "Dependent" for a fan. Both texts are compared exactly, capitals included.
constexpr const char kRoleMismatch[] = "InValid Role/ResultRole Parameter";

// The order counts, since RunCase compares the items as one joined text.
const std::vector<std::string> kBothSensors = {"CIM_Sensor:sensor1", "CIM_Sensor:sensor2"};

// Fields a row leaves out take the defaults of Case: the source is kFan1, rc and errorCode are 0,
// and no message is expected. The table copies the SQL strings above when it is set up, so it has
// to stay below them. An empty pluginCalls list marks the rows that must be refused before any
// pair is offered; rows with rc -1 but no errorCode fail without reporting an error of their own.
const Case kCases[] = {
    // With neither role given both ends are tried and the right pass decides
    // the answer: a source found only on the left delivers, then fails.
    {.name = "NoRolesSourceOnLeftDeliversThenRightPassFails",
     .sql = kFanSensor,
     .arguments = Assoc(EngineOperation::AssociatorNames, "Halvet_FanSensor"),
     .items = kBothSensors,
     .rc = -1},
    {.name = "RoleNamesLeftReference",
     .sql = kFanSensor,
     .arguments = Assoc(EngineOperation::AssociatorNames, "Halvet_FanSensor", {}, "antecedent"),
     .items = kBothSensors},
    {.name = "ResultRoleNamesRightReference",
     .sql = kFanSensor,
     .arguments = Assoc(EngineOperation::AssociatorNames, "Halvet_FanSensor", {}, {}, "Dependent"),
     .items = kBothSensors},
    {.name = "RoleAndResultRoleTogether",
     .sql = kFanSensor,
     .arguments =
         Assoc(EngineOperation::AssociatorNames, "Halvet_FanSensor", {}, "Antecedent", "Dependent"),
     .items = kBothSensors},
    {.name = "RoleNamingNeitherReference",
     .sql = kFanSensor,
     .arguments = Assoc(EngineOperation::AssociatorNames, "Halvet_FanSensor", {}, "Owner"),
     .rc = -1,
     .errorCode = CMPI_RC_ERR_INVALID_PARAMETER,
     .message = kBadRoles,
     .pluginCalls = std::vector<std::string>{}},
    {.name = "RoleAndResultRoleNamingTheSameReference",
     .sql = kFanSensor,
     .arguments = Assoc(EngineOperation::AssociatorNames, "Halvet_FanSensor", {}, "Antecedent",
                        "Antecedent"),
     .rc = -1,
     .errorCode = CMPI_RC_ERR_INVALID_PARAMETER,
     .message = kBadRoles},
    {.name = "RightRoleWhileSourceIsInNoRightList",
     .sql = kFanSensor,
     .arguments = Assoc(EngineOperation::AssociatorNames, "Halvet_FanSensor", {}, "Dependent"),
     .rc = -1,
     .errorCode = CMPI_RC_ERR_INVALID_PARAMETER,
     .message = kRoleMismatch},
    {.name = "LeftRoleWhileSourceIsInNoLeftList",
     .sql = kFanSensor,
     .path = kSensor1,
     .arguments = Assoc(EngineOperation::AssociatorNames, "Halvet_FanSensor", {}, "Antecedent"),
     .rc = -1,
     .errorCode = CMPI_RC_ERR_INVALID_PARAMETER,
     .message = kRoleMismatch},
    // The subclass instance fast1 is enumerated with the far class but does
    // not pair under its parent's name.
    {.name = "NoRolesSourceOnlyOnRightServedByRightPass",
     .sql = kFanSensor,
     .path = kSensor1,
     .arguments = Assoc(EngineOperation::AssociatorNames, "Halvet_FanSensor"),
     .items = {"CIM_Fan:fan1", "CIM_Fan:fan2"}},
    {.name = "NoRolesSourceOnBothEndsRunsBothPasses",
     .sql = kFanPeer,
     .arguments = Assoc(EngineOperation::AssociatorNames, "Halvet_FanPeer"),
     .items = {"CIM_Fan:fan1", "CIM_Fan:fan2", "CIM_Fan:fan1", "CIM_Fan:fan2"}},
    {.name = "ReflexiveAssociationWithResultClassFailsEndCheck",
     .sql = kFanPeer,
     .arguments = Assoc(EngineOperation::AssociatorNames, "Halvet_FanPeer", "CIM_Fan"),
     .rc = -1,
     .pluginCalls = std::vector<std::string>{}},
    {.name = "RegisteredProfileShortcutPassesReflexiveAssociation",
     .sql = kProfileLink,
     .path = kProfile1,
     .arguments =
         Assoc(EngineOperation::AssociatorNames, "Halvet_ProfileLink", "CIM_RegisteredProfile"),
     .items = {"CIM_RegisteredProfile:p1", "CIM_RegisteredProfile:p2", "CIM_RegisteredProfile:p1",
               "CIM_RegisteredProfile:p2"}},
    {.name = "RegisteredProfileShortcutIsCaseSensitive",
     .sql = kProfileLink,
     .path = kProfile1,
     .arguments =
         Assoc(EngineOperation::AssociatorNames, "Halvet_ProfileLink", "cim_registeredprofile"),
     .rc = -1,
     .pluginCalls = std::vector<std::string>{}},
    {.name = "ResultClassSuperclassOfFarEndClass",
     .sql = kFanSensor,
     .arguments = Assoc(EngineOperation::AssociatorNames, "Halvet_FanSensor", "CIM_LogicalDevice",
                        "Antecedent"),
     .items = kBothSensors,
     .cimom = Cimom::kZor},
    {.name = "ResultClassFittingNoEnd",
     .sql = kFanSensor,
     .arguments =
         Assoc(EngineOperation::AssociatorNames, "Halvet_FanSensor", "CIM_Chassis", "Antecedent"),
     .rc = -1,
     .pluginCalls = std::vector<std::string>{}},
    {.name = "ResultClassIsFarEndClass",
     .sql = kFanSensor,
     .arguments =
         Assoc(EngineOperation::AssociatorNames, "Halvet_FanSensor", "cim_sensor", "Antecedent"),
     .items = kBothSensors},
    {.name = "PluginDecidesThePairs",
     .sql = kFanSensorPairKey,
     .arguments = Assoc(EngineOperation::AssociatorNames, "Halvet_FanSensor", {}, "Antecedent"),
     .items = {"CIM_Sensor:sensor1"},
     .pluginCalls = std::vector<std::string>{"CIM_Fan CIM_Sensor fan1 sensor1",
                                             "CIM_Fan CIM_Sensor fan1 sensor2"}},
    {.name = "NoPluginDeliversNothing",
     .sql = DefinitionSql(Definition{}),
     .arguments = Assoc(EngineOperation::AssociatorNames, "Halvet_FanSensor", {}, "Antecedent")},
    {.name = "AssociatorsDeliverFarInstances",
     .sql = kFanSensor,
     .arguments = Assoc(EngineOperation::Associators, "Halvet_FanSensor", {}, "Antecedent"),
     .items = kBothSensors},
    {.name = "ReferenceNamesDeliverAssociationPaths",
     .sql = kFanSensor,
     .arguments = Assoc(EngineOperation::ReferenceNames, "Halvet_FanSensor", {}, "Antecedent"),
     .items = {"Halvet_FanSensor(Antecedent=fan1,Dependent=sensor1)",
               "Halvet_FanSensor(Antecedent=fan1,Dependent=sensor2)"}},
    {.name = "ReferencesFromRightEnd",
     .sql = kFanSensor,
     .path = kSensor1,
     .arguments = Assoc(EngineOperation::References, "Halvet_FanSensor", {}, "Dependent"),
     .items = {"Halvet_FanSensor(Antecedent=fan1,Dependent=sensor1)",
               "Halvet_FanSensor(Antecedent=fan2,Dependent=sensor1)"}},
    {.name = "ClassWithoutDefinition",
     .sql = kFanSensor,
     .arguments = Assoc(EngineOperation::AssociatorNames, "Halvet_Nothing"),
     .rc = -1,
     .errorCode = CMPI_RC_ERR_INVALID_CLASS,
     .message = "Association Class Not Found",
     .pluginCalls = std::vector<std::string>{}},
    {.name = "InvocationFlagsOfTheCallKept",
     .sql = kFanSensor,
     .arguments = Assoc(EngineOperation::Associators, "Halvet_FanSensor", {}, "Antecedent"),
     .items = kBothSensors,
     .invocationFlags = CMPI_FLAG_LocalOnly | CMPI_FLAG_IncludeQualifiers},
};

// Carries no state of its own, since RunCase builds a separate scenario for each row.
class EngineDriver : public testing::TestWithParam<Case> {};

TEST_P(EngineDriver, DeliversAndReports) { RunCase(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Cases, EngineDriver, testing::ValuesIn(kCases), CaseName());

// An index the table does not hold is refused like a class without
// definition, before any broker call.
TEST(EngineDriver, IndexOutsideTheTableIsRefusedWithoutBrokerCalls) {
  // One way of pointing outside the table. buildTable tells whether the host builds the table
  // before the call, and index is handed over as recordIndex.
  struct Refusal {
    const char* name;
    bool buildTable;
    std::optional<int> index;
  };
  // The scenario defines one association, so 0 is the one valid index and 1 is the first past the
  // end. The last row uses that valid 0 and must still be refused, because there is no table to
  // look it up in.
  for (const Refusal& refusal :
       {Refusal{"negative index", true, -1}, Refusal{"index past the table", true, 1},
        Refusal{"table not built", false, 0}}) {
    sc::IsolatedResult r = kWorld.Run(kFanSensor, Cimom::kSfcb, [&](Scene& scene) {
      host::EngineArguments arguments = Assoc(EngineOperation::AssociatorNames, "Halvet_FanSensor");
      arguments.buildTable = refusal.buildTable;
      arguments.recordIndex = refusal.index;
      // Starts at 1 so that the comparison with 0 below also fails if afterRun is not reached.
      std::uint64_t upCalls = 1;
      host::EngineCallOptions options;
      // Set-up may call the object manager itself; resetting here leaves the calls of the engine
      // run in the count.
      options.beforeRun = [](testcimom::Request& call, host::EngineRequest&) {
        call.Manager().ResetCounters();
      };
      options.afterRun = [&](testcimom::Request& call, host::EngineRequest& engine) {
        upCalls = call.Manager().UpCalls();
        // A null sourceClass shows that the driver turned back before it filled in the class of
        // the source.
        scene.out.Check(engine.request().sourceClass == nullptr, "sourceClass was set");
      };
      host::EngineOutcome outcome = host::RunEngineCall(scene.session, kFan1, arguments, options);
      // rc alone would not tell this refusal from a failed end check, which also gives -1; the
      // code and the message do.
      scene.out.CheckEqual("rc", outcome.rc, -1);
      scene.out.CheckEqual("errorCode", outcome.errorCode, CMPI_RC_ERR_INVALID_CLASS);
      scene.out.CheckEqual("errorMessage", outcome.errorMessage.value_or("(none)"),
                           "Association Class Not Found");
      scene.out.CheckEqual("broker up-calls", static_cast<long long>(upCalls), 0);
      // An index that is refused must not raise validClass, which marks a passed end check.
      scene.out.CheckEqual("validClass", outcome.validClass, 0);
      scene.out.Check(outcome.result.items.empty(), "something was delivered");
      return 0;
    });
    EXPECT_TRUE(r.Succeeded()) << refusal.name << "\n" << sc::Describe(r);
  }
}

TEST(EngineDriver, SourcePathWithoutClassIsRefused) {
  sc::IsolatedResult r = kWorld.Run(kFanSensor, Cimom::kSfcb, [](Scene& scene) {
    host::EngineCallOptions options;
    // The host is given the valid kFan1, so its own set-up succeeds. The path is swapped just
    // before the run for one with a namespace but an empty class name, which makes the driver
    // itself meet the gap.
    options.beforeRun = [](testcimom::Request& call, host::EngineRequest& engine) {
      engine.request().objectPath =
          call.Manager().NewPath(testcimom::Path{"root/cimv2", "", "", {}});
    };
    host::EngineOutcome outcome = host::RunEngineCall(
        scene.session, kFan1, Assoc(EngineOperation::AssociatorNames, "Halvet_FanSensor"), options);
    // The same error code as for an unknown association; the message is what tells the two apart.
    scene.out.CheckEqual("rc", outcome.rc, -1);
    scene.out.CheckEqual("errorCode", outcome.errorCode, CMPI_RC_ERR_INVALID_CLASS);
    scene.out.CheckEqual("errorMessage", outcome.errorMessage.value_or("(none)"),
                         "Left Class Not Found");
    return 0;
  });
  EXPECT_TRUE(r.Succeeded()) << sc::Describe(r);
}

// validClass goes to 1 with the first request that passes the end check and
// stays there.
TEST(EngineDriver, ValidClassRaisedByFirstRequestPassingTheEndCheck) {
  // The three calls share one session, and validClass lives on between them, so their order is the
  // test: fail first to see 0, pass to see 1, then fail again to see that 1 is kept.
  sc::IsolatedResult r = kWorld.Run(kFanSensor, Cimom::kSfcb, [](Scene& scene) {
    host::EngineOutcome failing = host::RunEngineCall(
        scene.session, kFan1,
        Assoc(EngineOperation::AssociatorNames, "Halvet_FanSensor", "CIM_Chassis"));
    scene.out.CheckEqual("validClass after a failed end check", failing.validClass, 0);
    // Without a result class the end check passes, although the role "Owner" is then refused by
    // the role mapping. The flag is thus raised by a call that as a whole fails.
    host::EngineOutcome passing = host::RunEngineCall(
        scene.session, kFan1,
        Assoc(EngineOperation::AssociatorNames, "Halvet_FanSensor", {}, "Owner"));
    scene.out.CheckEqual("validClass after a passed end check", passing.validClass, 1);
    // The same request as the first one, which left 0; now the earlier success shows through.
    host::EngineOutcome again = host::RunEngineCall(
        scene.session, kFan1,
        Assoc(EngineOperation::AssociatorNames, "Halvet_FanSensor", "CIM_Chassis"));
    scene.out.CheckEqual("validClass stays raised", again.validClass, 1);
    return 0;
  });
  EXPECT_TRUE(r.Succeeded()) << sc::Describe(r);
}

// The role mapping alone, over every combination of given parameters.
TEST(EngineDriver, RoleMappingTable) {
  // Calls the mapping function directly, so no class list or plugin can influence the answer.
  sc::IsolatedResult r = kWorld.Run(kFanSensor, Cimom::kSfcb, [](Scene& scene) {
    using MapRoles = int (*)(AssocRequest*, const char*, const char*);
    auto map = Function<MapRoles>(scene, "CheckRoleAndResultRole");
    // The pointer is called in the loop below, so a failed lookup has to end the scenario here.
    if (!scene.out.Check(map != nullptr, "CheckRoleAndResultRole missing")) return 1;
    // expected tells the end of the source: 0 for left, 1 for right, 2 when neither parameter is
    // given and both ends are to be tried, and -1 for a refusal.
    struct Row {
      const char* role;
      const char* resultRole;
      int expected;
    };
    // A role names the end of the source, a result role the opposite one, so role "Left" and
    // result role "Right" both give 0. "RIGHT" and "left" show that case is ignored. With two
    // parameters both must fit: "Left" with "Left" puts source and result on one end, and "Left"
    // with "Other" has an unknown name, so both give -1.
    const Row rows[] = {
        {nullptr, nullptr, 2}, {"Left", nullptr, 0}, {"RIGHT", nullptr, 1},  {"Other", nullptr, -1},
        {nullptr, "Right", 0}, {nullptr, "left", 1}, {nullptr, "Other", -1}, {"Left", "Right", 0},
        {"Right", "Left", 1},  {"Left", "Left", -1}, {"Right", "Right", -1}, {"Left", "Other", -1},
    };
    for (const Row& row : rows) {
      // Zeroed for each row, so nothing carries over from the row before; the mapping gets just
      // the two role fields and the reference names passed beside them.
      AssocRequest request{};
      request.role = row.role;
      request.resultRole = row.resultRole;
      // Building a std::string from a null pointer is undefined, so null roles are spelled out for
      // the label.
      const std::string what = std::string("role ") + (row.role ? row.role : "(null)") +
                               ", result role " + (row.resultRole ? row.resultRole : "(null)");
      scene.out.CheckEqual(what, map(&request, "Left", "Right"), row.expected);
    }
    return 0;
  });
  EXPECT_TRUE(r.Succeeded()) << sc::Describe(r);
}

}  // namespace
}  // namespace engine_test
