// The provider session loads the library as built, inside the private
// namespace, shows both MI records and reaches every MI slot; as the caller
// and, when root, as "nobody".
#include <dlfcn.h>
#include <unistd.h>

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "run_as.h"
#include "scenario/build_paths.h"
#include "scenario/isolated.h"
#include "scenario/namespace.h"
#include "scenario/provider_session.h"
#include "testcimom/object_manager.h"

namespace {

using halvet::scenario::AssocFilter;
using halvet::scenario::CallResult;
using halvet::scenario::Describe;
using halvet::scenario::IsolatedResult;
using halvet::scenario::Output;
using halvet::scenario::ProviderSession;
using halvet::scenario::RunIsolated;
using halvet::scenario::RunOptions;
using halvet::scenario::ScenarioFiles;
using halvet::scenario::SessionOptions;
using scenario_test::RunAs;

// Opens provider sessions, mostly in isolated children, and checks what comes back through the
// child's report and exit status. The parameterised cases go through one helper that gives the
// body a new object manager and hands the parent an IsolatedResult, which EXPECT_RAN then skips or
// judges. Bodies that run in a child record findings on Output instead of using gtest assertions;
// a failed check makes the child exit with 1 even when the body returns 0. The refusal tests
// choose no user, and the last one runs in the test process itself.
constexpr const char* kPath = "root/cimv2:Halvet_TestAssociation";

class SessionTest : public ::testing::TestWithParam<RunAs> {
 protected:
  void SetUp() override {
    // kCaller needs no call here: ChooseUser would return true and leave options_ at its defaults.
    if (GetParam() == RunAs::kNobody) {
      if (!scenario_test::ChooseUser(GetParam(), &options_)) {
        // A skip in SetUp also keeps gtest from running the test body, so Run is not reached with
        // options_ unfilled.
        GTEST_SKIP() << "not root: the caller case runs as an ordinary user";
      }
    }
  }

  // Runs `body` in the namespace of a scenario without any fixed file, with
  // a fresh object manager.
  IsolatedResult Run(const std::function<int(Output&, testcimom::ObjectManager&)>& body) {
    // The empty ScenarioFiles means no fixed file is supplied. `body` may be captured by reference
    // because RunIsolated has the child's result in hand before it returns.
    return RunIsolated(
        ScenarioFiles{},
        [&](Output& out) {
          // Built inside the child, so nothing a case does to its object manager reaches the test
          // process or another case.
          testcimom::ObjectManager om;
          return body(out, om);
        },
        options_);
  }

  RunOptions options_;
};

// Both factories answer with their records, in either order, and the records
// name the provider's two interfaces.
TEST_P(SessionTest, LoadsTheLibraryAndShowsBothMIRecords) {
  IsolatedResult result = Run([](Output& out, testcimom::ObjectManager& om) {
    // Both passes share one object manager but open their own session, so the second order is
    // tried after the first has already run in the same process.
    for (bool associationFirst : {false, true}) {
      SessionOptions options;
      options.associationFirst = associationFirst;
      std::string error;
      auto session = ProviderSession::Open(om, &error, options);
      // Stops here on failure because the next lines dereference session. The later checks only
      // record a failure and let the remaining ones run.
      if (!out.Check(session != nullptr, "open: " + error)) return 1;
      const CMPIInstanceMIFT* instance = session->InstanceMI()->ft;
      const CMPIAssociationMIFT* association = session->AssociationMI()->ft;
      out.CheckEqual("instance miName", instance->miName, "instanceHalvet_AssociationProvider");
      out.CheckEqual("association miName", association->miName,
                     "associationHalvet_AssociationProvider");
      out.CheckEqual("instance ftVersion", instance->ftVersion, 200);
      out.CheckEqual("instance miVersion", instance->miVersion, 200);
      out.CheckEqual("association ftVersion", association->ftVersion, 200);
      out.CheckEqual("association miVersion", association->miVersion, 200);
      out.Line(std::string("order ") + (associationFirst ? "association first" : "instance first") +
               ": " + instance->miName + ", " + association->miName);
    }
    return 0;
  });
  // Has to stand in the test body itself: the GTEST_SKIP inside the macro returns from the
  // function it is expanded in.
  EXPECT_RAN(result);
}

// A query is not supported by the provider's own code: rc 7 with
// "CIM_ERR_NOT_SUPPORTED", nothing delivered.
TEST_P(SessionTest, ExecQueryAnswersNotSupported) {
  IsolatedResult result = Run([](Output& out, testcimom::ObjectManager& om) {
    std::string error;
    auto session = ProviderSession::Open(om, &error);
    if (!out.Check(session != nullptr, "open: " + error)) return 1;
    CallResult query = session->ExecQuery(kPath, "SELECT * FROM Halvet_TestAssociation", "WQL");
    // `called` tells a status answered by the provider from a call that failed during its setup;
    // without it the rc below could not be put down to the slot.
    out.Check(query.called, query.Describe());
    out.CheckEqual("rc", query.rc, CMPI_RC_ERR_NOT_SUPPORTED);
    // The message is optional, so an absent one is compared as "(none)" and shows up as a mismatch
    // in the report.
    out.CheckEqual("message", query.message.value_or("(none)"), "CIM_ERR_NOT_SUPPORTED");
    out.CheckEqual("items delivered", static_cast<long long>(query.result.items.size()), 0);
    return 0;
  });
  EXPECT_RAN(result);
}

// Every slot of both function tables is reached with a parsed path and
// answers a status; clean-ups answer rc 0; a path that does not parse is not
// passed on.
TEST_P(SessionTest, EverySlotIsReachable) {
  IsolatedResult result = Run([](Output& out, testcimom::ObjectManager& om) {
    std::string error;
    auto session = ProviderSession::Open(om, &error);
    if (!out.Check(session != nullptr, "open: " + error)) return 1;
    testcimom::Instance instance;
    instance.path.nameSpace = "root/cimv2";
    instance.path.className = "Halvet_TestAssociation";
    const std::string source = "root/cimv2:CIM_Left.Name=\"l\"";
    struct Slot {
      const char* name;
      std::function<CallResult()> call;
    };
    // The lambdas capture session, instance and source by reference, so those must be declared
    // before the table and outlive the loop over it. The first seven entries go to the instance MI
    // and the last four to the association MI.
    const Slot slots[] = {
        {"enumerateInstanceNames", [&] { return session->EnumerateInstanceNames(kPath); }},
        {"enumerateInstances", [&] { return session->EnumerateInstances(kPath); }},
        {"getInstance", [&] { return session->GetInstance(kPath, {{"Name"}}); }},
        {"createInstance", [&] { return session->CreateInstance(kPath, instance); }},
        {"modifyInstance", [&] { return session->ModifyInstance(kPath, instance); }},
        {"deleteInstance", [&] { return session->DeleteInstance(kPath); }},
        {"execQuery", [&] { return session->ExecQuery(kPath, "SELECT * FROM X", "WQL"); }},
        {"associators", [&] { return session->Associators(source, AssocFilter{}); }},
        {"associatorNames", [&] { return session->AssociatorNames(source); }},
        {"references", [&] { return session->References(source); }},
        {"referenceNames", [&] { return session->ReferenceNames(source); }},
    };
    for (const Slot& slot : slots) {
      CallResult r = slot.call();
      // Only the fact of the call is checked, not its rc: kPath has no keys and nothing was set up
      // for these classes, so an error status is an acceptable answer.
      out.Check(r.called, std::string(slot.name) + " called: " + r.Describe());
      out.Line(std::string(slot.name) + ": " + r.Describe());
    }
    // The quote opened after Name= is never closed, so parsing fails. The result must then have
    // called == false and carry the reason in setupError.
    CallResult bad = session->EnumerateInstanceNames("root/cimv2:CIM_Left.Name=\"unterminated");
    out.Check(!bad.called && bad.setupError.find("bad object path") != std::string::npos,
              "bad path refused: " + bad.Describe());
    // The clean-ups come after all other calls on the session, and unlike the slots above they
    // must answer success.
    CallResult instanceCleanup = session->InstanceCleanup(false);
    out.Check(instanceCleanup.ok(), "instance cleanup: " + instanceCleanup.Describe());
    CallResult associationCleanup = session->AssociationCleanup(false);
    out.Check(associationCleanup.ok(), "association cleanup: " + associationCleanup.Describe());
    return 0;
  });
  EXPECT_RAN(result);
}

// The generator supplies the last part of the test name, for example
// Users/SessionTest.EverySlotIsReachable/AsNobody. For an ordinary user the AsNobody cases are
// reported as skipped.
INSTANTIATE_TEST_SUITE_P(Users, SessionTest, ::testing::Values(RunAs::kCaller, RunAs::kNobody),
                         scenario_test::RunAsName);

// A library that cannot be loaded or has no factories gives no session and
// says why.
TEST(SessionOpen, RefusesWhatIsNotTheProvider) {
  struct Case {
    const char* name;
    std::string library;
    const char* reason;
  };
  // The two cases fail at different steps: the first path gives nothing to load, while the second
  // is a library that loads but lacks the factory symbol, so the expected reasons differ.
  const Case cases[] = {
      {"missing file", "/nonexistent/libcmpiHalvet_AssociationProvider.so.2", "cannot load"},
      {"no factories", halvet::scenario::TestPluginPath(halvet::scenario::TestPlugin::kAcceptAll),
       "has no Halvet_AssociationProvider_Create_InstanceMI"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    IsolatedResult result = RunIsolated(ScenarioFiles{}, [&](Output& out) {
      testcimom::ObjectManager om;
      SessionOptions options;
      options.library = c.library;
      std::string error;
      auto session = ProviderSession::Open(om, &error, options);
      out.Check(session == nullptr, "no session");
      // Compares only a part of the text, and puts the whole error in the report so that a
      // mismatch can be read there.
      out.Check(error.find(c.reason) != std::string::npos, "reason: " + error);
      return 0;
    });
    // Ends the whole test at the first case, since a machine that refuses the namespace would
    // refuse it for the next case too.
    if (result.outcome == IsolatedResult::Outcome::kNamespaceUnavailable)
      GTEST_SKIP() << result.report;
    EXPECT_TRUE(result.Succeeded()) << Describe(result);
  }
}

// Outside a scenario's namespace the provider would read the machine's own
// fixed paths: the session refuses before loading anything.
TEST(SessionOpen, RefusesOutsideAPrivateNamespace) {
  // A precondition: inside a private namespace Open would not have to refuse, and the expectations
  // below would mean nothing.
  ASSERT_FALSE(halvet::scenario::InPrivateNamespace());
  testcimom::ObjectManager om;
  std::string error;
  EXPECT_EQ(ProviderSession::Open(om, &error), nullptr);
  EXPECT_NE(error.find("not inside a scenario's private namespace"), std::string::npos) << error;
  // RTLD_NOLOAD loads nothing and gives a handle only if the library is already in this process,
  // so a null result shows that Open refused before loading. The other tests cannot disturb this,
  // because they open their sessions in child processes.
  EXPECT_EQ(::dlopen(halvet::scenario::DefaultProviderLibrary().c_str(), RTLD_NOW | RTLD_NOLOAD),
            nullptr);
}

}  // namespace
