// The dynamic pass: which classes stand on each end, how often each end is
// fetched, the pairs handed to the plugin in order, the early stop, and the
// state the pass leaves.
#include <cmpimacs.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cases.h"

namespace engine_test {
namespace {

namespace sc = halvet::scenario;
using host::EngineOperation;
using sc::TestPlugin;

// Each argument is a JSON array text. Elements at the same position in both arrays form one
// pairing rule, and semicolons separate the classes inside an element: ["CIM_Fan;CIM_PowerSupply"]
// with ["CIM_Sensor"] is one rule that pairs fans and power supplies with sensors.
std::string FanSensorWith(std::string dynamicLeft, std::string dynamicRight) {
  Definition d;
  d.dynamicLeft = std::move(dynamicLeft);
  d.dynamicRight = std::move(dynamicRight);
  return DefinitionSql(d) + PluginSql("Halvet_FanSensor", TestPlugin::kAcceptAll);
}

// A single rule with one class on each end; the tests that need other class lists build their own
// definition.
const std::string kFanSensor = FanSensorWith(R"(["CIM_Fan"])", R"(["CIM_Sensor"])");

using Pass = int (*)(AssocRequest*);

// Calls the pass alone on a request prepared for `arguments`, after `adjust`.
host::EngineOutcome RunPass(
    Scene& scene, std::string_view path, host::EngineArguments arguments,
    const std::function<void(testcimom::Request&, AssocRequest&)>& adjust = {}) {
  // Looked up by name in the scene, so the pass runs without the end check and role mapping that
  // the driver does before it. The request must therefore be prepared by the host or by adjust.
  auto pass = Function<Pass>(scene, "CreateDynamicInstances_Associations");
  host::EngineCallOptions options;
  // Capturing by reference is fine here because RunEngineCall finishes before this function
  // returns. An empty adjust must be skipped, since calling an empty std::function throws.
  options.beforeRun = [&](testcimom::Request& call, host::EngineRequest& engine) {
    if (adjust) adjust(call, engine.request());
  };
  // Takes the place of the normal engine run, so the rc of the outcome is the return value of the
  // pass itself.
  options.run = [&](host::EngineRequest& engine) { return pass(&engine.request()); };
  return host::RunEngineCall(scene.session, path, std::move(arguments), options);
}

// Names no association class: the tests pass a full instance path, which carries the class and
// both references.
host::EngineArguments GetInstanceOf() {
  host::EngineArguments arguments;
  arguments.operation = EngineOperation::GetInstance;
  return arguments;
}

// A get instance stops the pass as soon as the wanted pair is delivered: the
// pairs after it are never offered.
TEST(DynamicPass, StopsOnceTheWantedInstanceIsDelivered) {
  sc::IsolatedResult r = kWorld.Run(kFanSensor, Cimom::kSfcb, [](Scene& scene) {
    // The wanted pair is deliberately the second one offered. The pair with sensor1 is accepted by
    // the plugin but is not the instance asked for, so it must not be delivered; the pairs of fan2
    // would follow sensor2 and must not appear in the log.
    host::EngineOutcome outcome = RunPass(scene, FanSensorPath("fan1", "sensor2"), GetInstanceOf());
    // 2 reports the early stop; a pass that runs through its pairs returns 0.
    scene.out.CheckEqual("rc", outcome.rc, 2);
    scene.out.CheckEqual("items", JoinItems(ShortItems(outcome.result)),
                         "Halvet_FanSensor(Antecedent=fan1,Dependent=sensor2)");
    scene.out.CheckEqual("plugin calls", JoinItems(PluginCalls(scene.pluginLog)),
                         "CIM_Fan CIM_Sensor fan1 sensor1, CIM_Fan CIM_Sensor fan1 sensor2");
    // Stopping in the middle must leave the same state behind as a complete pass.
    CheckLeftClean(scene, "early stop", outcome);
    return 0;
  });
  EXPECT_TRUE(r.Succeeded()) << sc::Describe(r);
}

// A request and the refusal it must meet. adjust may be empty when the path alone causes the
// refusal, and an unset message demands that none was reported.
struct Refusal {
  const char* name;
  std::string path;
  host::EngineArguments arguments;
  std::function<void(testcimom::Request&, AssocRequest&)> adjust;
  int errorCode;
  std::optional<std::string> message;
};

// Requests the pass refuses before fetching anything.
TEST(DynamicPass, RefusesRequestsWithoutClassesOrNamespace) {
  // In the first row the right end fits the definition and the left one does not: CIM_Chassis is
  // not in the left text, which holds CIM_Fan. The inner paths are values of the reference keys,
  // so their quotes are escaped once more inside the outer path.
  const Refusal refusals[] = {
      {"instance path whose left class is in no left text",
       "root/cimv2:Halvet_FanSensor.Antecedent=\"root/cimv2:CIM_Chassis.Tag=\\\"chassis1\\\"\","
       "Dependent=\"root/cimv2:CIM_Sensor.DeviceID=\\\"sensor1\\\"\"",
       GetInstanceOf(),
       {},
       CMPI_RC_ERR_FAILED,
       "Invalid association record"},
      {"association request with neither end matched", kFan1,
       Assoc(EngineOperation::AssociatorNames, "Halvet_FanSensor"),
       [](testcimom::Request&, AssocRequest& request) {
         // Gives the request a source class but marks neither end as matched, so the pass cannot
         // tell on which side that class stands. The cast is needed because the field is a plain
         // char pointer; the literal must not be written to.
         request.sourceClass = const_cast<char*>("CIM_Fan");
       },
       CMPI_RC_ERR_FAILED, "Invalid association record"},
      // Without a namespace the class lists are never asked for: no message.
      {"source path without namespace", kFan1,
       Assoc(EngineOperation::AssociatorNames, "Halvet_FanSensor"),
       [](testcimom::Request& call, AssocRequest& request) {
         // Class present, namespace empty: this separates the namespace check from the class check
         // of the row above.
         request.objectPath = call.Manager().NewPath(testcimom::Path{"", "CIM_Fan", "", {}});
       },
       0, std::nullopt},
  };
  for (const Refusal& refusal : refusals) {
    sc::IsolatedResult r = kWorld.Run(kFanSensor, Cimom::kSfcb, [&](Scene& scene) {
      host::EngineOutcome outcome = RunPass(scene, refusal.path, refusal.arguments,
                                            [&](testcimom::Request& call, AssocRequest& request) {
                                              if (refusal.adjust) refusal.adjust(call, request);
                                              // Done after adjust, so that calls made while
                                              // preparing the request are not counted as calls of
                                              // the pass.
                                              call.Manager().ResetCounters();
                                            });
      scene.out.CheckEqual("rc", outcome.rc, -1);
      scene.out.CheckEqual("errorCode", outcome.errorCode, refusal.errorCode);
      scene.out.CheckEqual("errorMessage", outcome.errorMessage.value_or("(none)"),
                           refusal.message.value_or("(none)"));
      // Zero enumerations show that the refusal comes before the far end is read, not after a
      // fetch that happened to find nothing.
      scene.out.CheckEqual("enumerations",
                           static_cast<long long>(scene.om.CallCount("Broker.enumerateInstances")),
                           0);
      scene.out.Check(outcome.result.items.empty(), "something was delivered");
      return 0;
    });
    EXPECT_TRUE(r.Succeeded()) << refusal.name << "\n" << sc::Describe(r);
  }
}

// items is what must be delivered and pluginCalls what must be offered, both in order.
// enumerations counts the enumerateInstances calls for the far classes, sourceFetches the
// getInstance calls for the source.
struct Fetches {
  const char* name;
  std::string sql;
  std::string path;
  host::EngineArguments arguments;
  std::vector<std::string> items;
  std::vector<std::string> pluginCalls;
  long long enumerations;
  long long sourceFetches;
};

// How often each end is fetched, and the order in which pairs are offered.
TEST(DynamicPass, FetchesEachEndOnceAndPairsInClassOrder) {
  // With the source on the right, the pairs still go to the plugin left end first, so fan1 comes
  // before sensor1 although sensor1 is the source. In the last row Halvet_Missing costs an
  // enumeration but gives no pair: two enumerations, and the two pairs both come from CIM_Sensor.
  const Fetches cases[] = {
      // Source on the left: every far class enumerated before any pairing,
      // then the one source instance paired with each in class order.
      {"source on the left, three far classes",
       FanSensorWith(R"(["CIM_Fan"])", R"(["CIM_Sensor;CIM_Chassis;CIM_PowerSupply"])"),
       kFan1,
       Assoc(EngineOperation::AssociatorNames, "Halvet_FanSensor", {}, "Antecedent"),
       {"CIM_Sensor:sensor1", "CIM_Sensor:sensor2", "CIM_Chassis:chassis1", "CIM_PowerSupply:psu1"},
       {"CIM_Fan CIM_Sensor fan1 sensor1", "CIM_Fan CIM_Sensor fan1 sensor2",
        "CIM_Fan CIM_Chassis fan1 chassis1", "CIM_Fan CIM_PowerSupply fan1 psu1"},
       3,
       1},
      // Source on the right: fetched once, each far class enumerated and
      // paired in turn.
      {"source on the right, two far classes",
       FanSensorWith(R"(["CIM_Fan;CIM_PowerSupply"])", R"(["CIM_Sensor"])"),
       kSensor1,
       Assoc(EngineOperation::AssociatorNames, "Halvet_FanSensor", {}, "Dependent"),
       {"CIM_Fan:fan1", "CIM_Fan:fan2", "CIM_PowerSupply:psu1"},
       {"CIM_Fan CIM_Sensor fan1 sensor1", "CIM_Fan CIM_Sensor fan2 sensor1",
        "CIM_PowerSupply CIM_Sensor psu1 sensor1"},
       2,
       1},
      // A far class the object manager cannot enumerate is skipped.
      {"far class without instances",
       FanSensorWith(R"(["CIM_Fan"])", R"(["Halvet_Missing;CIM_Sensor"])"),
       kFan1,
       Assoc(EngineOperation::AssociatorNames, "Halvet_FanSensor", {}, "Antecedent"),
       {"CIM_Sensor:sensor1", "CIM_Sensor:sensor2"},
       {"CIM_Fan CIM_Sensor fan1 sensor1", "CIM_Fan CIM_Sensor fan1 sensor2"},
       2,
       1},
  };
  for (const Fetches& c : cases) {
    sc::IsolatedResult r = kWorld.Run(c.sql, Cimom::kSfcb, [&](Scene& scene) {
      // Both counts start at -1, which no row expects, so a skipped afterRun cannot pass for a
      // real count.
      long long enumerations = -1;
      long long fetches = -1;
      host::EngineCallOptions options;
      options.beforeRun = [](testcimom::Request& call, host::EngineRequest& engine) {
        call.Manager().ResetCounters();
        // A failure met earlier in the request; a completed pass clears it.
        engine.status().rc = CMPI_RC_ERR_NOT_FOUND;
      };
      // The counts are read right after the run, before the checks below make use of the scene.
      options.afterRun = [&](testcimom::Request& call, host::EngineRequest&) {
        enumerations =
            static_cast<long long>(call.Manager().CallCount("Broker.enumerateInstances"));
        fetches = static_cast<long long>(call.Manager().CallCount("Broker.getInstance"));
      };
      host::EngineOutcome outcome =
          host::RunEngineCall(scene.session, c.path, c.arguments, options);
      scene.out.CheckEqual("rc", outcome.rc, 0);
      scene.out.CheckEqual("items", JoinItems(ShortItems(outcome.result)), JoinItems(c.items));
      // Items alone would not show the order in which pairs are offered, or pairs offered twice
      // and then dropped.
      scene.out.CheckEqual("plugin calls", JoinItems(PluginCalls(scene.pluginLog)),
                           JoinItems(c.pluginCalls));
      scene.out.CheckEqual("enumerations", enumerations, c.enumerations);
      scene.out.CheckEqual("source fetches", fetches, c.sourceFetches);
      // beforeRun set this to CMPI_RC_ERR_NOT_FOUND, so OK here proves that the pass cleared it.
      // This holds for the row with the skipped class too.
      scene.out.CheckEqual("status rc", outcome.statusRc, CMPI_RC_OK);
      CheckLeftClean(scene, c.name, outcome);
      return 0;
    });
    EXPECT_TRUE(r.Succeeded()) << c.name << "\n" << sc::Describe(r);
  }
}

// A source object that cannot be fetched fails the pass with the broker's
// message; the invocation flags are put back all the same.
TEST(DynamicPass, SourceThatCannotBeFetched) {
  sc::IsolatedResult r = kWorld.Run(kFanSensor, Cimom::kSfcb, [](Scene& scene) {
    host::EngineCallOptions options;
    // A flag other than 0 is needed here: with 0, flags put back and flags simply cleared would
    // look the same to CheckLeftClean.
    options.invocationFlags = CMPI_FLAG_LocalOnly;
    // The key fan9 names no instance of the scenario, while its class CIM_Fan fits the left end.
    // The call so gets past the end check and the role mapping and fails at the fetch.
    host::EngineOutcome outcome = host::RunEngineCall(
        scene.session, R"(root/cimv2:CIM_Fan.DeviceID="fan9")",
        Assoc(EngineOperation::AssociatorNames, "Halvet_FanSensor", {}, "Antecedent"), options);
    scene.out.CheckEqual("rc", outcome.rc, -1);
    scene.out.CheckEqual("errorCode", outcome.errorCode, CMPI_RC_ERR_FAILED);
    // The wording belongs to the broker, so the test asks just for some text and writes it to the
    // output below.
    scene.out.Check(outcome.errorMessage && !outcome.errorMessage->empty(),
                    "the broker's message is missing");
    scene.out.Check(outcome.result.items.empty(), "something was delivered");
    scene.out.Line("message: " + outcome.errorMessage.value_or("(none)"));
    CheckLeftClean(scene, "failed fetch", outcome, CMPI_FLAG_LocalOnly);
    return 0;
  });
  EXPECT_TRUE(r.Succeeded()) << sc::Describe(r);
}

// The one-element array of the source object is the caller's to release; the
// instance fetched for it stays the request's, since a broker may keep the
// element as it was handed.
TEST(DynamicPass, SourceArrayLeavesTheFetchedInstanceToTheRequest) {
  // Runs GetCMPIArray alone and looks at the release count before the array itself is given back.
  sc::IsolatedResult r = kWorld.Run(kFanSensor, Cimom::kSfcb, [](Scene& scene) {
    auto sourceArray = Function<CMPIArray* (*)(AssocRequest*)>(scene, "GetCMPIArray");
    if (!scene.out.Check(sourceArray != nullptr, "GetCMPIArray missing")) return 1;
    // Stays "(none)" unless the array holds exactly one instance with a DeviceID, so each other
    // outcome fails the comparison with fan1.
    std::string element = "(none)";
    long long instanceReleases = -1;
    host::EngineCallOptions options;
    // Resets the counters so that instances released during set-up do not count against the
    // function.
    options.beforeRun = [](testcimom::Request& call, host::EngineRequest&) {
      call.Manager().ResetCounters();
    };
    options.run = [&](host::EngineRequest& engine) {
      CMPIArray* array = sourceArray(&engine.request());
      // Has to be read before CMRelease below: the question is whether the function released the
      // instance while building the array.
      instanceReleases = static_cast<long long>(scene.om.CallCount("Instance.release"));
      if (array == nullptr) return -1;
      if (CMGetArrayCount(array, nullptr) == 1) {
        // The element is only borrowed from the array, so its key is copied into a string of the
        // test before the array is released.
        const CMPIInstance* instance = CMGetArrayElementAt(array, 0, nullptr).value.inst;
        const testcimom::Instance source = testcimom::ToModel(instance);
        const testcimom::Value* id = source.Get("DeviceID");
        if (id != nullptr) element = id->text;
      }
      // Releases the array and not the instance, in keeping with the ownership described above.
      CMRelease(array);
      return 0;
    };
    host::EngineOutcome outcome = host::RunEngineCall(
        scene.session, kFan1, Assoc(EngineOperation::AssociatorNames, "Halvet_FanSensor"), options);
    scene.out.CheckEqual("rc", outcome.rc, 0);
    scene.out.CheckEqual("element", element, "fan1");
    scene.out.CheckEqual("instances released", instanceReleases, 0);
    return 0;
  });
  EXPECT_TRUE(r.Succeeded()) << sc::Describe(r);
}

// A completed pass resets the rc of the request's status and nothing else:
// the message a broker failure met on a single candidate left stays.
TEST(DynamicPass, CompletedPassResetsOnlyTheStatusRc) {
  // The driver is not run here, so the test takes its steps by hand: set the source class, build
  // the far-end list, run the pass, free the list.
  sc::IsolatedResult r = kWorld.Run(kFanSensor, Cimom::kSfcb, [](Scene& scene) {
    auto farEnd =
        Function<int (*)(AssocRequest*, const char*)>(scene, "GetResultClassListFromLeftReference");
    auto pass = Function<Pass>(scene, "CreateDynamicInstances_Associations");
    auto release = Function<void (*)(char***, int*)>(scene, "FreeClassList");
    // A std::string outside the lambdas gives the request a writable buffer that outlives the
    // call.
    std::string sourceClass = "CIM_Fan";
    // Starts as an error, so the OK expected at the end must have been read from the request.
    CMPIrc statusRc = CMPI_RC_ERR_FAILED;
    std::string message = "(none)";
    host::EngineCallOptions options;
    options.beforeRun = [](testcimom::Request& call, host::EngineRequest&) {
      // The first instance path asked for, the source's own as the pairing
      // reads it: the source instance is offered with no right instance.
      testcimom::Fault fault;
      // Aimed at reading a path from an instance, not at the fetch: a failing fetch of the source
      // would fail the whole pass, as the test with fan9 shows.
      fault.function = "Instance.getObjectPath";
      fault.rc = CMPI_RC_ERR_ACCESS_DENIED;
      fault.message = "source path unreadable";
      call.Manager().ResetCounters();
      call.Manager().InjectFault(fault);
    };
    options.run = [&](host::EngineRequest& engine) {
      AssocRequest& request = engine.request();
      request.sourceClass = sourceClass.data();
      // -9 lies outside the codes 0, 2 and -1 that the pass gives in these tests, so a failed
      // preparation is not taken for a result of the pass.
      if (farEnd(&request, nullptr) != 0) return -9;
      const int rc = pass(&request);
      // The list was made for this request, and the code that would free it after a normal run is
      // bypassed, so it is freed here. The function takes the addresses of both the list and its
      // count.
      release(&request.resultClassList, &request.resultClassCount);
      // Read after the pass and inside the run, while the status of the request is at hand; the
      // message is copied into a string for the same reason.
      statusRc = engine.status().rc;
      if (engine.status().msg != nullptr) message = CMGetCharPtr(engine.status().msg);
      return rc;
    };
    // Removes the fault so that later calls on the same manager do not meet it.
    options.afterRun = [](testcimom::Request& call, host::EngineRequest&) {
      call.Manager().ClearFaults();
    };
    host::EngineOutcome outcome = host::RunEngineCall(
        scene.session, kFan1, Assoc(EngineOperation::AssociatorNames, "Halvet_FanSensor"), options);
    // Trouble with a single candidate is not a failure of the pass: it returns 0, delivers nothing
    // and logs no plugin call.
    scene.out.CheckEqual("rc", outcome.rc, 0);
    scene.out.Check(outcome.result.items.empty(), "something was delivered");
    scene.out.CheckEqual("plugin calls", JoinItems(PluginCalls(scene.pluginLog)), "");
    scene.out.CheckEqual("status rc", statusRc, CMPI_RC_OK);
    // The rc is OK while the message still tells of the fault, so a message in the status must not
    // be read as a sign of failure.
    scene.out.CheckEqual("status message", message, "source path unreadable");
    return 0;
  });
  EXPECT_TRUE(r.Succeeded()) << sc::Describe(r);
}

// The class lists of an instance path are made for the pass and named by the
// ownership indicator; an association request's lists stay the request's.
TEST(DynamicPass, ClassListsAndTheirOwnership) {
  // Two pairing rules: chassis with fan, and power supply or fan with sensor. The path for fan1
  // and sensor1 must pick the second rule, although CIM_Fan also occurs in the first one, on the
  // right. The lower-case cim_fan shows that the match ignores case.
  sc::IsolatedResult r = kWorld.Run(
      FanSensorWith(R"(["CIM_Chassis", "CIM_PowerSupply;cim_fan"])",
                    R"(["CIM_Fan", "CIM_Sensor"])"),
      Cimom::kSfcb, [](Scene& scene) {
        using Classes = int (*)(AssocRequest*, char***, char***, int*, int*, int*);
        // In the argument order of this function the right count comes before the left one, while
        // the lists go left first. Swapping the two integers would still compile.
        auto classes = Function<Classes>(scene, "GetClassCountForDynamic");
        auto release = Function<void (*)(char***, int*)>(scene, "FreeClassList");
        std::string summary;
        host::EngineCallOptions options;
        options.run = [&](host::EngineRequest& engine) {
          char** left = nullptr;
          char** right = nullptr;
          int rightCount = 0;
          int leftCount = 0;
          int ownership = 0;
          const int rc =
              classes(&engine.request(), &left, &right, &rightCount, &leftCount, &ownership);
          // Built before the releases below, since it reads names out of the lists. A count other
          // than 1 shows as "?" and fails the comparison.
          summary = std::to_string(rc) + " " + (leftCount == 1 ? left[0] : "?") + " " +
                    (rightCount == 1 ? right[0] : "?") + " " + std::to_string(ownership);
          // The indicator is a level: from 1 on the left list belongs to the caller, from 2 on the
          // right one as well. Here it is 2, so both are freed.
          if (ownership >= 1) release(&left, &leftCount);
          if (ownership >= 2) release(&right, &rightCount);
          return rc;
        };
        host::EngineOutcome outcome = host::RunEngineCall(
            scene.session, FanSensorPath("fan1", "sensor1"), GetInstanceOf(), options);
        // The names as the matching pairing rule writes them.
        scene.out.CheckEqual("instance path", summary, "0 cim_fan CIM_Sensor 2");

        // The same options object is used again with another run, this time for an association
        // request whose lists are filled in by hand.
        options.run = [&](host::EngineRequest& engine) {
          AssocRequest& request = engine.request();
          // A list on the stack, which makes it plain by its address whether the function hands
          // back the list of the request or a copy.
          char* far[] = {const_cast<char*>("CIM_Sensor")};
          request.sourceClass = const_cast<char*>("CIM_Fan");
          request.resultClassList = far;
          request.resultClassCount = 1;
          // Places the source on the right end, so the far list has to serve as the left one.
          request.rightMatched = 1;
          char** left = nullptr;
          char** right = nullptr;
          int rightCount = 0;
          int leftCount = 0;
          int ownership = 0;
          const int rc = classes(&request, &left, &right, &rightCount, &leftCount, &ownership);
          // Compares addresses, not names. The right list must be the address of the sourceClass
          // field itself, used as a list of one element, and ownership 0 tells the caller to free
          // neither list.
          summary = std::to_string(rc) + " " + (left == far ? "far-list" : "?") + " " +
                    (right == &request.sourceClass ? "source" : "?") + " " +
                    std::to_string(ownership);
          // The list lives on the stack of this lambda, so the request must let go of it before
          // the lambda returns; otherwise later cleanup could follow or free a dead pointer.
          request.resultClassList = nullptr;
          request.resultClassCount = 0;
          return rc;
        };
        // The outcome itself is not examined; the summary written by the lambda carries the
        // result, its rc included.
        outcome = host::RunEngineCall(scene.session, kSensor1,
                                      Assoc(EngineOperation::AssociatorNames, "Halvet_FanSensor"),
                                      options);
        scene.out.CheckEqual("association request", summary, "-1 far-list source 0");
        return 0;
      });
  EXPECT_TRUE(r.Succeeded()) << sc::Describe(r);
}

}  // namespace
}  // namespace engine_test
