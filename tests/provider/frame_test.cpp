// What the object manager sees of the provider: the two MI records and their
// function tables, the factories in either order, the clean-ups, and the
// exported names of the library.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

#include "frame_support.h"
#include "halvet/definitions.h"
#include "halvet/plugins.h"

namespace {

using frame_test::OpenSession;
using frame_test::Repository;
using frame_test::Scenario;
using halvet::scenario::Output;
using halvet::scenario::RunIsolated;

// Gives the address found under an exported name as a plain pointer, ready to compare with what
// Address makes of a table slot.
void* Slot(halvet::scenario::ProviderSession& session, const char* name) {
  return session.Symbol<void>(name);
}

// The slots have different function pointer types, so they are brought to void* to fit one array.
// Casting a function pointer this way is conditionally supported in C++ and works on POSIX
// platforms, where dlsym relies on it.
template <typename Function>
void* Address(Function function) {
  return reinterpret_cast<void*>(function);
}

// Compares the function tables with the library's exported symbols, so a slot filled with the
// wrong function fails under the name expected there.
TEST(MiRecords, CarryTheirNamesVersionsAndFunctions) {
  Scenario scenario;
  ASSERT_TRUE(scenario.ok());
  auto result = RunIsolated(scenario.Files(), [](Output& out) {
    auto om = Repository();
    auto session = OpenSession(out, *om);
    // OpenSession has already reported the reason, so returning 1 just ends the run before the
    // null session is used.
    if (!session) return 1;
    const CMPIInstanceMI* instance = session->InstanceMI();
    out.Check(instance->hdl == nullptr, "instance MI has no handle");
    const CMPIInstanceMIFT* ift = instance->ft;
    out.CheckEqual("instance ftVersion", ift->ftVersion, 200);
    out.CheckEqual("instance miVersion", ift->miVersion, 200);
    // The name is the interface kind joined straight to the provider name, with no separator; the
    // association record below follows the same pattern.
    out.CheckEqual("instance miName", ift->miName, "instanceHalvet_AssociationProvider");
    const std::pair<void*, const char*> instanceSlots[] = {
        {Address(ift->cleanup), "Halvet_AssociationProviderCleanup"},
        {Address(ift->enumerateInstanceNames), "Halvet_AssociationProviderEnumInstanceNames"},
        {Address(ift->enumerateInstances), "Halvet_AssociationProviderEnumInstances"},
        {Address(ift->getInstance), "Halvet_AssociationProviderGetInstance"},
        {Address(ift->createInstance), "Halvet_AssociationProviderCreateInstance"},
        {Address(ift->modifyInstance), "Halvet_AssociationProviderModifyInstance"},
        {Address(ift->deleteInstance), "Halvet_AssociationProviderDeleteInstance"},
        {Address(ift->execQuery), "Halvet_AssociationProviderExecQuery"},
    };
    for (const auto& [slot, name] : instanceSlots) {
      // The null test is needed besides the comparison: an empty slot and a symbol that was not
      // found would otherwise count as equal.
      out.Check(slot != nullptr && slot == Slot(*session, name), std::string("slot ") + name);
    }

    const CMPIAssociationMI* association = session->AssociationMI();
    out.Check(association->hdl == nullptr, "association MI has no handle");
    const CMPIAssociationMIFT* aft = association->ft;
    out.CheckEqual("association ftVersion", aft->ftVersion, 200);
    out.CheckEqual("association miVersion", aft->miVersion, 200);
    out.CheckEqual("association miName", aft->miName, "associationHalvet_AssociationProvider");
    // The clean-up entry differs from the instance table's: this one is
    // Halvet_AssociationProviderAssociationCleanup, so swapping the two clean-ups would be
    // noticed.
    const std::pair<void*, const char*> associationSlots[] = {
        {Address(aft->cleanup), "Halvet_AssociationProviderAssociationCleanup"},
        {Address(aft->associators), "Halvet_AssociationProviderAssociators"},
        {Address(aft->associatorNames), "Halvet_AssociationProviderAssociatorNames"},
        {Address(aft->references), "Halvet_AssociationProviderReferences"},
        {Address(aft->referenceNames), "Halvet_AssociationProviderReferenceNames"},
    };
    for (const auto& [slot, name] : associationSlots) {
      out.Check(slot != nullptr && slot == Slot(*session, name), std::string("slot ") + name);
    }
    return 0;
  });
  EXPECT_TRUE(result.Succeeded()) << Describe(result);
}

// The parameter is true when the association factory is called first and false when the instance
// factory is.
class FactoryOrder : public testing::TestWithParam<bool> {};

// The object manager calls one factory per interface, in either order: the
// later call's broker is the one the provider uses, the plugin table is read
// by the first call only, and neither factory writes its status.
TEST_P(FactoryOrder, TheLaterBrokerIsUsedAndPluginsAreReadOnce) {
  const bool associationFirst = GetParam();
  Scenario scenario;
  ASSERT_TRUE(scenario.ok());
  auto result = RunIsolated(scenario.Files(), [&](Output& out) {
    // Two separate managers give two distinguishable brokers; with one, the owner check at the end
    // could not tell which factory call won.
    auto first = Repository();
    auto later = Repository();
    halvet::scenario::SessionOptions options;
    // Both factories are switched off while the session opens, so that the calls below are the
    // first ones and their order is the test's own.
    options.createInstanceMI = false;
    options.createAssociationMI = false;
    auto session = OpenSession(out, *first, options);
    if (!session) return 1;
    // This is the address of the library's variable, not its value, so each later *plugins reads
    // the state at that moment.
    PluginEntry** plugins = session->Symbol<PluginEntry*>("g_Plugins");
    if (!out.Check(plugins != nullptr, "g_Plugins exported")) return 1;

    if (associationFirst) {
      out.Check(session->CreateAssociationMI(first->Broker()) != nullptr, "association MI");
    } else {
      out.Check(session->CreateInstanceMI(first->Broker()) != nullptr, "instance MI");
    }
    // Kept so that the pointer can be compared after the second factory call; a table loaded anew
    // in other memory would show as a different address.
    PluginEntry* table = *plugins;
    out.Check(table != nullptr, "the first factory loads the plugins");
    if (associationFirst) {
      out.Check(session->CreateInstanceMI(later->Broker()) != nullptr, "instance MI");
    } else {
      out.Check(session->CreateAssociationMI(later->Broker()) != nullptr, "association MI");
    }
    out.Check(*plugins == table, "the second factory keeps the plugin table");

    for (const auto* status :
         {&session->InstanceFactoryStatus(), &session->AssociationFactoryStatus()}) {
      out.CheckEqual("factory status rc", status->rc, CMPI_RC_OK);
      out.Check(!status->message.has_value(), "factory status has no message");
    }

    // The query answer's message is made by the broker in use.
    const testcimom::ObjectManager* owner = nullptr;
    halvet::scenario::CallOptions call;
    // The callback receives the raw CMPIStatus, whose msg is the broker-made object that Owner
    // looks up. If it is not run, owner stays null and the comparison with later fails.
    call.inspect = [&](testcimom::Request&, const CMPIStatus& status) {
      owner = testcimom::ObjectManager::Owner(status.msg);
    };
    // A query is an instance call, yet with the instance factory first it must use the broker
    // given later to the association factory. The two interfaces therefore share one broker rather
    // than keeping one each.
    auto answer = session->ExecQuery("root/cimv2:Halvet_FanSensor",
                                     "SELECT * FROM Halvet_FanSensor", "WQL", call);
    out.CheckEqual("query rc", answer.rc, CMPI_RC_ERR_NOT_SUPPORTED);
    out.Check(owner == later.get(), "the message comes from the later factory's broker");
    // Closes the session while both managers, whose brokers it was given, still exist.
    session.reset();
    return 0;
  });
  EXPECT_TRUE(result.Succeeded()) << Describe(result);
}

// testing::Bool() supplies false and true, so the test body runs once for each order.
INSTANTIATE_TEST_SUITE_P(EitherOrder, FactoryOrder, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& param) {
                           // GoogleTest appends this to the test name, so the two results must
                           // differ and hold no spaces or punctuation.
                           return param.param ? "AssociationFirst" : "InstanceFirst";
                         });

// Follows one variable through loaded, unloaded and loaded again, which shows that the clean-up
// leaves the provider ready for another factory call.
TEST(CleanUp, OfTheInstanceInterfaceUnloadsThePluginsUntilTheNextFactoryCall) {
  Scenario scenario;
  ASSERT_TRUE(scenario.ok());
  auto result = RunIsolated(scenario.Files(), [](Output& out) {
    auto om = Repository();
    auto session = OpenSession(out, *om);
    if (!session) return 1;
    PluginEntry** plugins = session->Symbol<PluginEntry*>("g_Plugins");
    // Confirms the starting state; without it, the null check after the clean-up would also pass
    // if nothing had ever been loaded.
    out.Check(*plugins != nullptr, "plugins loaded by the factories");
    auto cleanup = session->InstanceCleanup(false);
    out.CheckEqual("clean-up rc", cleanup.rc, CMPI_RC_OK);
    out.Check(!cleanup.message.has_value(), "clean-up has no message");
    out.Check(*plugins == nullptr, "plugins unloaded");
    out.Check(session->CreateInstanceMI() != nullptr, "instance MI again");
    out.Check(*plugins != nullptr, "plugins loaded again by the next factory call");
    return 0;
  });
  EXPECT_TRUE(result.Succeeded()) << Describe(result);
}

// The plugin table is shared by both interfaces, so the association clean-up is expected to empty
// it as well as the definition table.
TEST(CleanUp, OfTheAssociationInterfaceAlsoReleasesTheDefinitionTable) {
  Scenario scenario;
  ASSERT_TRUE(scenario.ok());
  auto result = RunIsolated(scenario.Files(), [](Output& out) {
    auto om = Repository();
    auto session = OpenSession(out, *om);
    if (!session) return 1;
    PluginEntry** plugins = session->Symbol<PluginEntry*>("g_Plugins");
    AssociationEntry** definitions = session->Symbol<AssociationEntry*>("g_Association");
    // The symbol is found by name alone, so the compiler cannot check this signature; it has to be
    // kept in step with GetGlobalStructure by hand.
    auto build =
        reinterpret_cast<int (*)(AssociationEntry**)>(session->Symbol<void>("GetGlobalStructure"));
    // Stops here because the next step calls through build and writes through definitions.
    if (!out.Check(definitions != nullptr && build != nullptr, "definition table exported")) {
      return 1;
    }
    // Fills g_Association itself by passing the variable's own address, so the clean-up has a
    // table to release and the null check afterwards means something.
    out.CheckEqual("definition table built", build(definitions), 0);
    auto cleanup = session->AssociationCleanup(true);
    out.CheckEqual("clean-up rc", cleanup.rc, CMPI_RC_OK);
    out.Check(!cleanup.message.has_value(), "clean-up has no message");
    out.Check(*definitions == nullptr, "definition table released");
    out.Check(*plugins == nullptr, "plugins unloaded");
    // Clean-ups of an interface without plugins or definitions do nothing.
    out.CheckEqual("second clean-up rc", session->InstanceCleanup(true).rc, CMPI_RC_OK);
    return 0;
  });
  EXPECT_TRUE(result.Succeeded()) << Describe(result);
}

TEST(Factories, BindTheObjectManagerClient) {
  Scenario scenario;
  ASSERT_TRUE(scenario.ok());
  auto files = scenario.Files();
  // These settings go into the scenario files before the isolated run starts, so they are in place
  // when opening the session calls the factories.
  files.zordPresent = true;
  files.zorClientLibrary = halvet::scenario::ZorClientStandIn();
  auto result = RunIsolated(files, [](Output& out) {
    auto om = Repository();
    auto session = OpenSession(out, *om);
    if (!session) return 1;
    out.CheckEqual("kind", *session->Symbol<int>("g_interface"), 1);
    // g_handle is itself a pointer, so Symbol<void*> yields the address of the variable and one
    // dereference gives the handle. Slot uses Symbol<void> instead, because there the address
    // itself is wanted.
    out.Check(*session->Symbol<void*>("g_handle") != nullptr, "client handle");
    return 0;
  });
  EXPECT_TRUE(result.Succeeded()) << Describe(result);
}

// The names `nm -D --defined-only` lists for the built library.
std::set<std::string> ExportedNames() {
  // The set stays empty both when the pipe cannot be opened and when nm prints nothing, for
  // instance because it is not installed; its error text is discarded. The caller has to treat an
  // empty set as a failure.
  std::set<std::string> names;
  const std::string command =
      "nm -D --defined-only '" + halvet::scenario::DefaultProviderLibrary() + "' 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return names;
  char line[512];
  while (std::fgets(line, sizeof line, pipe) != nullptr) {
    std::string text(line);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    // The name is the last field of the line: "0000000000001130 T CacheINI" has its last space at
    // index 18, so the text from 19 on, "CacheINI", is kept. A line without a space is kept whole.
    const std::size_t space = text.rfind(' ');
    names.insert(space == std::string::npos ? text : text.substr(space + 1));
  }
  pclose(pipe);
  return names;
}

// Checks the built library in both directions: names that C callers and the tests look up must be
// there, and internal ones must not.
TEST(ExportedNames, AreTheEntryPointsAndNoCppInternals) {
  const std::set<std::string> names = ExportedNames();
  // Has to come first and end the test, since the checks for unwanted names would all pass on an
  // empty set.
  ASSERT_FALSE(names.empty()) << "nm gave nothing for "
                              << halvet::scenario::DefaultProviderLibrary();
  // The list mixes functions with variables such as g_Plugins and g_handle, which nm lists alike;
  // the tests above reach several of them by name.
  for (const char* wanted : {"Halvet_AssociationProvider_Create_InstanceMI",
                             "Halvet_AssociationProvider_Create_AssociationMI",
                             "CacheINI",
                             "Halvet_AssociationProviderCleanup",
                             "Halvet_AssociationProviderEnumInstanceNames",
                             "Halvet_AssociationProviderEnumInstances",
                             "Halvet_AssociationProviderGetInstance",
                             "Halvet_AssociationProviderCreateInstance",
                             "Halvet_AssociationProviderModifyInstance",
                             "Halvet_AssociationProviderDeleteInstance",
                             "Halvet_AssociationProviderExecQuery",
                             "Halvet_AssociationProviderAssociationCleanup",
                             "Halvet_AssociationProviderAssociators",
                             "Halvet_AssociationProviderAssociatorNames",
                             "Halvet_AssociationProviderReferences",
                             "Halvet_AssociationProviderReferenceNames",
                             "CreateInstance_Association",
                             "SetInstance_Association",
                             "DeleteInstance_Association",
                             "ExecQuery_Association",
                             "g_Plugins",
                             "LoadPlugins",
                             "UnloadPlugins",
                             "g_interface",
                             "g_handle",
                             "get_cimom_interface",
                             "g_Association",
                             "GetGlobalStructure",
                             "GetIndexedClassCount"}) {
    EXPECT_TRUE(names.count(wanted) == 1) << wanted << " is not exported";
  }
  for (const std::string& name : names) {
    // Searching backwards from position 0 can match just at the start, so the result is 0 for a
    // name beginning with _Z, the prefix of mangled C++ names, and npos for one like CacheINI.
    EXPECT_NE(name.rfind("_Z", 0), 0u) << "C++ internal exported: " << name;
    // The search is case-sensitive and covers the whole name: Halvet_AssociationProviderCleanup
    // passes because of its capital H, while a name with the lower-case namespace anywhere in it
    // fails.
    EXPECT_EQ(name.find("halvet"), std::string::npos) << "internal exported: " << name;
  }
  // These are plain C-style names that neither pattern above would catch, so they are looked up
  // exactly. If exported, such short names could clash with the same names in other loaded
  // libraries.
  for (const char* hidden : {"_broker", "g_fp"}) {
    EXPECT_EQ(names.count(hidden), 0u) << hidden << " is exported";
  }
}

}  // namespace
