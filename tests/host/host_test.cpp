// The built assoc-host run as a person runs it: usage errors, the loaded MI
// records, the provider's answers, the plugin table and stores reports, and
// the machine's own fixed paths left alone.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "host_case.h"
#include "run_host.h"
#include "scenario/build_paths.h"
#include "scenario/database.h"
#include "scenario/temp_dir.h"

namespace hosttest {
namespace {

namespace fs = std::filesystem;

// An association database with both tables and no rows.
constexpr const char* kEmptyDefinitions = R"sql(
CREATE TABLE association (ClassName TEXT NOT NULL, NameSpace TEXT, LeftClass TEXT,
  RightClass TEXT, PropertyNames TEXT, PropertyTypes TEXT, StaticLeftClasses TEXT,
  StaticRightClasses TEXT, DynamicLeftClassList TEXT, DynamicRightClassList TEXT,
  StaticInstanceSource TEXT);
CREATE TABLE plugins (ClassName TEXT, Kind TEXT, Library TEXT, Symbol TEXT);
)sql";

// Starts with the CMPI return code that the JSON form repeats as "rc": 7. The text and JSON query
// cases both look for this line on stderr, so asking for JSON does not silence the message there.
constexpr const char* kQueryNotSupported = "CMPI rc 7: CIM_ERR_NOT_SUPPORTED";

// A system with two fans, and one association class pairing the system with
// each fan as the named test plugin decides.
constexpr const char* kFanRepository = R"json({"classes": [
  {"name": "CIM_ComputerSystem", "keys": ["Name"]},
  {"name": "CIM_Fan", "keys": ["DeviceID", "SystemName"]},
  {"name": "CIM_SystemDevice", "keys": ["GroupComponent", "PartComponent"]}],
 "instances": [
  {"class": "CIM_ComputerSystem", "properties": {"Name": "bmc"}},
  {"class": "CIM_Fan", "properties": {"DeviceID": "f1", "SystemName": "bmc"}},
  {"class": "CIM_Fan", "properties": {"DeviceID": "f2", "SystemName": "bmc"}}]})json";

// Appends one association row and one plugin row to the empty tables. Both static class lists are
// '[]' and the dynamic ones name the two end classes, so which pairs exist rests on the plugin
// alone. `plugin` goes into a {plugin:...} placeholder, not a path: the SQL is usable only once
// that placeholder has been replaced, by Expand or by hand as one test below does.
std::string FanDefinitions(const std::string& plugin) {
  return std::string(kEmptyDefinitions) +
         "INSERT INTO association VALUES ('CIM_SystemDevice', 'root/cimv2', 'CIM_ComputerSystem', "
         "'CIM_Fan', '[\"GroupComponent\", \"PartComponent\"]', '[\"REF\", \"REF\"]', '[]', '[]', "
         "'[\"CIM_ComputerSystem\"]', '[\"CIM_Fan\"]', NULL);\n"
         "INSERT INTO plugins VALUES ('CIM_SystemDevice', 'Dynamic', '{plugin:" +
         plugin + "}', 'HalvetTestCondition');\n";
}

// Built at run time during static initialisation, so it has to stay above kReadCases in this file:
// objects in one source file are initialised from top to bottom, and that table copies this
// vector. The constexpr pointers it reads are ready before any of that.
const std::vector<std::pair<std::string, std::string>> kFanFiles = {
    {"repo.json", kFanRepository}, {"defs.sql", FanDefinitions("accept")}};

// The same system with CIM_ComputerSystem marked registered, as the zor
// object manager reports classes for a result-class filter.
std::string RegisteredSystemRepository() {
  // Derives the variant by editing a copy of the text, so the two repositories cannot drift apart
  // in their fans or instances.
  std::string repo = kFanRepository;
  // Has to match the class entry in kFanRepository character for character, blanks included. If it
  // did not, find would return npos and replace would throw std::out_of_range, and since
  // kReadCases calls this while statics are initialised, the whole test program would end before
  // its first test.
  const std::string plain = R"({"name": "CIM_ComputerSystem", "keys": ["Name"]})";
  // Replaces the first occurrence only, which is the entry in the class list; the instance entries
  // spell the class as "class", not "name", and are left as they were.
  repo.replace(repo.find(plain), plain.size(),
               R"({"name": "CIM_ComputerSystem", "keys": ["Name"], "registered": true})");
  return repo;
}

// Object path of the first fan, the source object of the association cases. Both keys of CIM_Fan
// are given, in the order in which the repository declares them.
constexpr const char* kFan1 = "root/cimv2:CIM_Fan.DeviceID=\"f1\",SystemName=\"bmc\"";
// The association object that pairs the system with fan f1. Its two keys are references, so each
// value is a whole object path inside quotes, and the quotes within that path carry a backslash:
// the source text \\\" stands for the two characters \" in the output.
constexpr const char* kPairF1 =
    "root/cimv2:CIM_SystemDevice.GroupComponent=\"root/cimv2:CIM_ComputerSystem.Name=\\\"bmc\\\"\","
    "PartComponent=\"root/cimv2:CIM_Fan.DeviceID=\\\"f1\\\",SystemName=\\\"bmc\\\"\"";
// Same shape as kPairF1, differing only in f2. Cases that list both expect f1 first, which is the
// order of the fans in the repository.
constexpr const char* kPairF2 =
    "root/cimv2:CIM_SystemDevice.GroupComponent=\"root/cimv2:CIM_ComputerSystem.Name=\\\"bmc\\\"\","
    "PartComponent=\"root/cimv2:CIM_Fan.DeviceID=\\\"f2\\\",SystemName=\\\"bmc\\\"\"";

// Has no state of its own: what a run needs travels in the HostCase parameter. Two tables are
// instantiated on it further down, so a change here affects both.
class HostCli : public testing::TestWithParam<HostCase> {};

// The single body behind every row of both tables. A row without some field leaves that HostCase
// member at its default, so what an omitted expectation means is settled in RunCase, not here.
TEST_P(HostCli, AnswersAsTheCaseSays) { RunCase(GetParam()); }

// Cases that need no repository: the command line, the loaded records, the
// query answer and the set-up failures.
const HostCase kCases[] = {
    {.name = "NoArgumentsIsAUsageError",
     .args = {},
     .exitCode = 2,
     .stdoutLines = std::vector<std::string>{},
     .stderrHas = {"no command given", "assoc-host --help"}},
    {.name = "UnknownCommandIsAUsageError",
     .args = {"frobnicate"},
     .exitCode = 2,
     .stderrHas = {"unknown command 'frobnicate'"}},
    {.name = "UnreadableObjectPathIsAUsageError",
     .args = {"gi", "root/cimv2:CIM_Fan.DeviceID=\"f1"},
     .exitCode = 2,
     .stderrHas = {"cannot read object path"}},
    {.name = "FilterOfAnotherOperationIsAUsageError",
     .args = {"rin", "-arr", "Dependent", "root/cimv2:CIM_Fan.DeviceID=\"f1\""},
     .exitCode = 2,
     .stderrHas = {"-arr does not apply to rin"}},
    {.name = "HelpListsEveryCommandWithAnExample",
     .args = {"--help"},
     .exitCode = 0,
     .stdoutHas = {"  info ", "  plugins ", "  show-stores ", "  ein PATH", "  ei PATH",
                   "  gi PATH", "  ain PATH", "  ai PATH", "  rin PATH", "  ri PATH", "  ci PATH",
                   "  mi PATH", "  di PATH", "  eq PATH QUERY", "  check ", "  register ",
                   "assoc-host info", "--cimom zor|sfcb|none", "Exit codes"},
     .quietStderr = true},
    {.name = "InfoShowsBothMiRecords",
     .args = {"info"},
     .exitCode = 0,
     .stdoutHas =
         {"instance MI: instanceHalvet_AssociationProvider (ftVersion 200, miVersion 200)",
          "association MI: associationHalvet_AssociationProvider (ftVersion 200, miVersion 200)",
          "Halvet_AssociationProviderEnumInstanceNames", "Halvet_AssociationProviderExecQuery",
          "Halvet_AssociationProviderReferenceNames", "factory status: instance rc 0"},
     .quietStderr = true},
    {.name = "InfoUnderZorBindsTheZorClient",
     .files = {{"defs.sql", kEmptyDefinitions}},
     .args = {"--db", "{dir}/defs.sql", "--cimom", "zor", "info"},
     .exitCode = 0,
     .stdoutHas = {"object manager client: zor (g_interface 1), library open"},
     .quietStderr = true},
    {.name = "InfoUnderSfcbBindsTheSfcbClient",
     .files = {{"defs.sql", kEmptyDefinitions}},
     .args = {"--db", "{dir}/defs.sql", "--cimom", "sfcb", "info"},
     .exitCode = 0,
     .stdoutHas = {"object manager client: sfcb (g_interface 2), library open"},
     .quietStderr = true},
    {.name = "InfoWithoutObjectManagerBindsNoClient",
     .files = {{"defs.sql", kEmptyDefinitions}},
     .args = {"--db", "{dir}/defs.sql", "--cimom", "none", "info"},
     .exitCode = 0,
     .stdoutHas = {"object manager client: none (g_interface 0), no library open"},
     .quietStderr = true},
    {.name = "QueryIsNotSupported",
     .args = {"eq", "root/cimv2:CIM_Fan", "SELECT * FROM CIM_Fan"},
     .exitCode = 1,
     .stdoutLines = std::vector<std::string>{},
     .stderrHas = {kQueryNotSupported}},
    {.name = "QueryAcceptsTheWbemcliUrlForm",
     .args = {"eq", "http://localhost:5988/root/cimv2:CIM_Fan", "SELECT * FROM CIM_Fan"},
     .exitCode = 1,
     .stderrHas = {kQueryNotSupported}},
    {.name = "QueryInJsonCarriesTheStatus",
     .args = {"--format", "json", "eq", "root/cimv2:CIM_Fan", "SELECT * FROM CIM_Fan"},
     .exitCode = 1,
     .stdoutHas = {"\"command\": \"eq\"", "\"rc\": 7", "\"message\": \"CIM_ERR_NOT_SUPPORTED\"",
                   "\"items\": []"},
     .stderrHas = {kQueryNotSupported}},
    {.name = "MissingDatabaseFileIsASetupError",
     .args = {"--db", "{dir}/absent.db", "info"},
     .exitCode = 3,
     .stderrHas = {"absent.db: no such regular file"}},
    {.name = "BrokenDefinitionSqlIsASetupError",
     .files = {{"bad.sql", "CREATE TABLE (;"}},
     .args = {"--db", "{dir}/bad.sql", "info"},
     .exitCode = 3,
     .stderrHas = {"database {dir}/bad.sql"}},
    {.name = "BrokenRepositoryIsASetupError",
     .files = {{"repo.json", "{\"classes\": 5}"}},
     .args = {"--repo", "{dir}/repo.json", "info"},
     .exitCode = 3,
     .stderrHas = {"repository {dir}/repo.json"}},
    {.name = "MissingProviderLibraryIsASetupError",
     .args = {"--provider", "{dir}/libnothing.so", "info"},
     .exitCode = 3,
     .stderrHas = {"libnothing.so: no such file"}},
};

// Gives each row a test of its own, for example
// Runs/HostCli.AnswersAsTheCaseSays/QueryIsNotSupported, which can be picked with a filter.
INSTANTIATE_TEST_SUITE_P(Runs, HostCli, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<HostCase>& param) {
                           // GoogleTest accepts only letters, digits and underscores in these
                           // names and requires them to be unique within one instantiation, so a
                           // new row needs a name of that form that no other row in its table has.
                           return param.param.name;
                         });

// End to end through the provider's read operations over a small system.
// Add a row here for each behaviour a person should see from the host.
const HostCase kReadCases[] = {
    {.name = "EnumInstanceNamesDeliversEveryAcceptedPair",
     .files = kFanFiles,
     .args = {"--repo", "{dir}/repo.json", "--db", "{dir}/defs.sql", "ein",
              "root/cimv2:CIM_SystemDevice"},
     .exitCode = 0,
     .stdoutLines = std::vector<std::string>{kPairF1, kPairF2},
     .quietStderr = true},
    {.name = "EnumInstancesPrintsOnePropertyPerLineWithNl",
     .files = kFanFiles,
     .args = {"--repo", "{dir}/repo.json", "--db", "{dir}/defs.sql", "-nl", "ei",
              "root/cimv2:CIM_SystemDevice", "PartComponent"},
     .exitCode = 0,
     .stdoutLines =
         std::vector<std::string>{
             kPairF1, "-GroupComponent=\"root/cimv2:CIM_ComputerSystem.Name=\\\"bmc\\\"\"",
             "-PartComponent=\"root/cimv2:CIM_Fan.DeviceID=\\\"f1\\\",SystemName=\\\"bmc\\\"\"",
             kPairF2, "-GroupComponent=\"root/cimv2:CIM_ComputerSystem.Name=\\\"bmc\\\"\"",
             "-PartComponent=\"root/cimv2:CIM_Fan.DeviceID=\\\"f2\\\",SystemName=\\\"bmc\\\"\""},
     .quietStderr = true},
    {.name = "RefusingPluginDeliversNothing",
     .files = {{"repo.json", kFanRepository}, {"defs.sql", FanDefinitions("refuse")}},
     .args = {"--repo", "{dir}/repo.json", "--db", "{dir}/defs.sql", "ein",
              "root/cimv2:CIM_SystemDevice"},
     .exitCode = 0,
     .stdoutLines = std::vector<std::string>{},
     .quietStderr = true},
    {.name = "AssociatorNamesUnderZor",
     .files = kFanFiles,
     .args = {"--repo", "{dir}/repo.json", "--db", "{dir}/defs.sql", "--cimom", "zor", "ain",
              kFan1},
     .exitCode = 0,
     .stdoutLines = std::vector<std::string>{"root/cimv2:CIM_ComputerSystem.Name=\"bmc\""},
     .quietStderr = true},
    {.name = "AssociatorNamesUnderSfcbFromTheUrlForm",
     .files = kFanFiles,
     .args = {"--repo", "{dir}/repo.json", "--db", "{dir}/defs.sql", "--cimom", "sfcb", "ain",
              "-ac", "CIM_SystemDevice", std::string("http://localhost:5988/") + kFan1},
     .exitCode = 0,
     .stdoutLines = std::vector<std::string>{"root/cimv2:CIM_ComputerSystem.Name=\"bmc\""},
     .quietStderr = true},
    {.name = "AssociatorNamesWithoutObjectManagerClient",
     .files = kFanFiles,
     .args = {"--repo", "{dir}/repo.json", "--db", "{dir}/defs.sql", "--cimom", "none", "ain",
              kFan1},
     .exitCode = 0,
     .stdoutLines = std::vector<std::string>{"root/cimv2:CIM_ComputerSystem.Name=\"bmc\""},
     .quietStderr = true},
    {.name = "ResultClassAdmitsARegisteredClassUnderZor",
     .files = {{"repo.json", RegisteredSystemRepository()}, {"defs.sql", FanDefinitions("accept")}},
     .args = {"--repo", "{dir}/repo.json", "--db", "{dir}/defs.sql", "--cimom", "zor", "ai", "-arc",
              "CIM_ComputerSystem", kFan1},
     .exitCode = 0,
     .stdoutLines =
         std::vector<std::string>{"root/cimv2:CIM_ComputerSystem.Name=\"bmc\" Name=\"bmc\""},
     .quietStderr = true},
    {.name = "ResultClassLetsNothingThroughUnderSfcb",
     .files = {{"repo.json", RegisteredSystemRepository()}, {"defs.sql", FanDefinitions("accept")}},
     .args = {"--repo", "{dir}/repo.json", "--db", "{dir}/defs.sql", "--cimom", "sfcb", "ai",
              "-arc", "CIM_ComputerSystem", kFan1},
     .exitCode = 0,
     .stdoutLines = std::vector<std::string>{},
     .quietStderr = true},
    {.name = "ReferenceNamesOfAFan",
     .files = kFanFiles,
     .args = {"--repo", "{dir}/repo.json", "--db", "{dir}/defs.sql", "rin", "-ar", "PartComponent",
              kFan1},
     .exitCode = 0,
     .stdoutLines = std::vector<std::string>{kPairF1},
     .quietStderr = true},
    {.name = "ReferenceNamesWithARoleNoEntryHas",
     .files = kFanFiles,
     .args = {"--repo", "{dir}/repo.json", "--db", "{dir}/defs.sql", "rin", "-ar", "Antecedent",
              kFan1},
     .exitCode = 1,
     .stdoutLines = std::vector<std::string>{},
     .stderrHas = {"CMPI rc 1: Invalid Role for the instance"}},
    // The association commands with each of their filters and property lists.
    {.name = "AssociatorsWithPropertyList",
     .files = kFanFiles,
     .args = {"--repo", "{dir}/repo.json", "--db", "{dir}/defs.sql", "ai", "-pl", "Name", kFan1},
     .exitCode = 0,
     .stdoutLines =
         std::vector<std::string>{"root/cimv2:CIM_ComputerSystem.Name=\"bmc\" Name=\"bmc\""},
     .quietStderr = true},
    {.name = "AssociatorNamesResultClassUnderZorTakesRegisteredClasses",
     .files = {{"repo.json", R"json({"classes": [
  {"name": "CIM_ComputerSystem", "keys": ["Name"], "registered": true},
  {"name": "CIM_Fan", "keys": ["DeviceID", "SystemName"]},
  {"name": "CIM_SystemDevice", "keys": ["GroupComponent", "PartComponent"]}],
 "instances": [
  {"class": "CIM_ComputerSystem", "properties": {"Name": "bmc"}},
  {"class": "CIM_Fan", "properties": {"DeviceID": "f1", "SystemName": "bmc"}}]})json"},
               {"defs.sql", FanDefinitions("accept")}},
     .args = {"--repo", "{dir}/repo.json", "--db", "{dir}/defs.sql", "--cimom", "zor", "ain",
              "-arc", "CIM_ComputerSystem", kFan1},
     .exitCode = 0,
     .stdoutLines = std::vector<std::string>{"root/cimv2:CIM_ComputerSystem.Name=\"bmc\""},
     .quietStderr = true},
    {.name = "AssociatorsResultClassUnderSfcbHasNoRegisteredClasses",
     .files = kFanFiles,
     .args = {"--repo", "{dir}/repo.json", "--db", "{dir}/defs.sql", "--cimom", "sfcb", "ai",
              "-arc", "CIM_ComputerSystem", kFan1},
     .exitCode = 0,
     .stdoutLines = std::vector<std::string>{},
     .quietStderr = true},
    {.name = "AssociatorsResultClassFittingNoDefinition",
     .files = kFanFiles,
     .args = {"--repo", "{dir}/repo.json", "--db", "{dir}/defs.sql", "--cimom", "none", "ai",
              "-arc", "CIM_Fan", kFan1},
     .exitCode = 1,
     .stdoutLines = std::vector<std::string>{},
     .stderrHas = {"CMPI rc 1: Invalid Result/Referenced Class"}},
    {.name = "AssociatorNamesRoleAndResultRole",
     .files = kFanFiles,
     .args = {"--repo", "{dir}/repo.json", "--db", "{dir}/defs.sql", "ain", "-ar", "PartComponent",
              "-arr", "GroupComponent", kFan1},
     .exitCode = 0,
     .stdoutLines = std::vector<std::string>{"root/cimv2:CIM_ComputerSystem.Name=\"bmc\""},
     .quietStderr = true},
    {.name = "AssociatorNamesResultRoleOfTheSourceEnd",
     .files = kFanFiles,
     .args = {"--repo", "{dir}/repo.json", "--db", "{dir}/defs.sql", "ain", "-arr", "PartComponent",
              kFan1},
     .exitCode = 1,
     .stdoutLines = std::vector<std::string>{},
     .stderrHas = {"CMPI rc 1: Invalid Role/ResultRole for the instance"}},
    {.name = "ReferenceNamesAssociationClassFilterUnderZor",
     .files = kFanFiles,
     .args = {"--repo", "{dir}/repo.json", "--db", "{dir}/defs.sql", "--cimom", "zor", "rin",
              "-arc", "CIM_SystemDevice", kFan1},
     .exitCode = 0,
     .stdoutLines = std::vector<std::string>{kPairF1},
     .quietStderr = true},
    {.name = "ReferencesWithPropertyListKeepTheReferences",
     .files = kFanFiles,
     .args = {"--repo", "{dir}/repo.json", "--db", "{dir}/defs.sql", "--cimom", "none", "ri", "-ar",
              "PartComponent", "-pl", "GroupComponent", kFan1},
     .exitCode = 0,
     .stdoutLines =
         std::vector<std::string>{
             std::string(kPairF1) +
             " GroupComponent=\"root/cimv2:CIM_ComputerSystem.Name=\\\"bmc\\\"\","
             "PartComponent=\"root/cimv2:CIM_Fan.DeviceID=\\\"f1\\\",SystemName=\\\"bmc\\\"\""},
     .quietStderr = true},
};

// Same fixture and body as the Runs table under another prefix. The prefix has to differ, because
// both instantiations belong to the same suite and it is what keeps their test names apart.
INSTANTIATE_TEST_SUITE_P(Reads, HostCli, testing::ValuesIn(kReadCases),
                         [](const testing::TestParamInfo<HostCase>& param) {
                           return param.param.name;
                         });

// ---- plugins -----------------------------------------------------------------

// The plugin table report names, for each entry without condition, the
// reason a person must fix.
TEST(HostPlugins, ReportsEachEntryAndWhyItHasNoCondition) {
  // One database holds seven plugin rows, each ending at a different point on the way from the
  // record to a usable condition: no library named, file missing, file refused, not loadable, no
  // symbol named, symbol absent, and complete.
  halvet::scenario::TempDir dir;
  ASSERT_TRUE(dir.ok());
  // This path is written into the SQL directly for CIM_A and CIM_G, while other rows use
  // placeholders. The two ways can be mixed, since Expand only has to resolve what is still in
  // braces.
  const std::string accept =
      halvet::scenario::TestPluginPath(halvet::scenario::TestPlugin::kAcceptAll);
  // A private copy, so that changing the mode does not touch the built plugin that other tests
  // load.
  const std::string writable = dir.File("libwritable.so");
  fs::copy_file(accept, writable);
  // Sets the mode explicitly, because chmod is not filtered by the process umask. 0666 lets group
  // and others write, which is what the CIM_E row needs to be refused although its content is that
  // of the accepting plugin.
  ASSERT_EQ(::chmod(writable.c_str(), 0666), 0);
  // The row order matters: the checks below pair row i with expected[i], and entries[3] is taken
  // to be CIM_D. CIM_F has neither library nor symbol and is reported for its library, so that
  // check comes first.
  const std::string sql = std::string(kEmptyDefinitions) + "INSERT INTO plugins VALUES " +
                          "('CIM_A','Dynamic','" + accept + "','HalvetTestCondition')," +
                          "('CIM_B','Dynamic','{plugin:nosymbol}','HalvetTestCondition')," +
                          "('CIM_C','Dynamic','{plugin:notalib}','HalvetTestCondition')," +
                          "('CIM_D','Dynamic','{dir}/missing.so','HalvetTestCondition')," +
                          "('CIM_E','Static','" + writable + "','HalvetTestCondition')," +
                          "('CIM_F','Dynamic','','')," + "('CIM_G','Dynamic','" + accept + "','');";
  // WriteFile returns the path it wrote, and an empty string is taken as failure. Expand turns
  // {plugin:...} and {dir} into real paths first, as RunHost is called directly here with a
  // finished file.
  ASSERT_FALSE(dir.WriteFile("defs.sql", Expand(sql, dir.path())).empty());

  // Options such as --format stand before the command word, here and in the other runs of this
  // file.
  HostRun run = RunHost({"--db", dir.File("defs.sql"), "--format", "json", "plugins"});
  // Exit code 0 although six of the seven entries have no condition: the command reports on the
  // table, and a plugin that cannot be used is a finding in that report, not a failure of the run.
  ASSERT_EQ(run.exitCode, 0) << run.err;
  nlohmann::json doc = nlohmann::json::parse(run.out);
  EXPECT_EQ(doc["table"], "loaded, 7 entries");
  // A fatal check, because the loop below indexes entries by position and would otherwise compare
  // against elements that are not there.
  ASSERT_EQ(doc["entries"].size(), 7u) << run.out;

  // One expected report entry. `opened` and `condition` are kept apart because a library can open
  // and still yield no condition, as CIM_B and CIM_G show.
  struct Expected {
    std::string className, kind;
    bool opened, condition;
    std::string whyNotPart;  // "" when the entry has its condition
  };
  // In row order. CIM_C exists but cannot be loaded, so its reason comes from dlopen; CIM_D and
  // CIM_E are turned down with reasons of their own and also count as not opened. CIM_G opens
  // first and only then lacks a symbol name, so its `opened` is true.
  const Expected expected[] = {
      {"CIM_A", "Dynamic", true, true, ""},
      {"CIM_B", "Dynamic", true, false, "symbol missing: "},
      {"CIM_C", "Dynamic", false, false, "dlopen failed: "},
      {"CIM_D", "Dynamic", false, false, "file missing"},
      {"CIM_E", "Static", false, false,
       "refused by the ownership rule: writable by group or others"},
      {"CIM_F", "Dynamic", false, false, "no library named"},
      {"CIM_G", "Dynamic", true, false, "no symbol named"},
  };
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    const nlohmann::json& e = doc["entries"][i];
    // Adds the class name to each failure message inside the loop, since the checks themselves
    // would show only the differing values.
    SCOPED_TRACE(expected[i].className);
    EXPECT_EQ(e["class"], expected[i].className);
    EXPECT_EQ(e["kind"], expected[i].kind);
    EXPECT_EQ(e["opened"], expected[i].opened);
    EXPECT_EQ(e["condition"], expected[i].condition);
    // An entry that has its condition must carry a JSON null here, not an empty string and not a
    // leftover text.
    if (expected[i].whyNotPart.empty()) {
      EXPECT_TRUE(e["whyNot"].is_null()) << e.dump();
    } else {
      // Matches a part only, because the full reason may go on with text that depends on the
      // machine, such as the loader's own message or a path. If whyNot were null,
      // get<std::string>() would throw and the test would fail that way.
      EXPECT_NE(e["whyNot"].get<std::string>().find(expected[i].whyNotPart), std::string::npos)
          << e.dump();
    }
  }
  // The record's symbol is shown for an entry whose library was not opened.
  EXPECT_EQ(doc["entries"][3]["symbol"], "");
  // Index 3 is CIM_D, whose file is missing. "symbol" stays empty there, while "recordSymbol"
  // still gives the name from the database row, so the reader can see what was asked for.
  EXPECT_EQ(doc["entries"][3]["recordSymbol"], "HalvetTestCondition");
}

// A plugin the provider drops is named, with the reason, in the log lines
// the host prints beside the answer (and in the JSON document's "log"): an
// engineer sees why the association delivers nothing.
TEST(HostPlugins, PrintsTheProvidersWarningForADroppedPlugin) {
  // Runs the same enumeration twice, as text and as JSON, on one database whose only plugin is
  // refused, and expects the same warning in each form.
  halvet::scenario::TempDir dir;
  ASSERT_TRUE(dir.ok());
  const std::string plugin = dir.File("libgroupwritable.so");
  fs::copy_file(halvet::scenario::TestPluginPath(halvet::scenario::TestPlugin::kAcceptAll), plugin);
  // 0664 lets the group write but not others, so the warning has to speak of the group alone.
  // Wider modes are covered by the report test above.
  ASSERT_EQ(::chmod(plugin.c_str(), 0664), 0);
  std::string sql = FanDefinitions("accept");
  const std::string placeholder = "{plugin:accept}";
  // Puts the real path in by hand, because this copy is no plugin that a {plugin:...} name stands
  // for. It is the only placeholder in the text, so Expand is not needed afterwards.
  sql.replace(sql.find(placeholder), placeholder.size(), plugin);
  ASSERT_FALSE(dir.WriteFile("defs.sql", sql).empty());
  ASSERT_FALSE(dir.WriteFile("repo.json", kFanRepository).empty());
  // The path occurs twice: once as the library named in the record and once at the start of the
  // reason. Both are built from the same variable, since the temporary directory differs from run
  // to run.
  const std::string warning = "plugin \"" + plugin +
                              "\" for CIM_SystemDevice not loaded: " + plugin +
                              " is writable by its group";
  // Shared by both runs, so that the output format is the only difference between them.
  const std::vector<std::string> args = {"--repo", dir.File("repo.json"),
                                         "--db",   dir.File("defs.sql"),
                                         "ein",    "root/cimv2:CIM_SystemDevice"};

  HostRun text = RunHost(args);
  // A dropped plugin leaves the association without pairs but is no error: the exit code is 0,
  // stdout is empty, and the log line is the only sign of what happened.
  EXPECT_EQ(text.exitCode, 0) << text.err;
  EXPECT_EQ(text.out, "");
  // Compares the whole list, so a second message, or the same one printed twice, would fail the
  // test too.
  EXPECT_EQ(text.MessageLines(),
            std::vector<std::string>{"log warning Halvet_AssociationProvider: " + warning})
      << text.err;

  std::vector<std::string> jsonArgs = {"--format", "json"};
  // Appended after --format json, so the options stay ahead of the command word at the end of
  // `args`.
  jsonArgs.insert(jsonArgs.end(), args.begin(), args.end());
  HostRun json = RunHost(jsonArgs);
  ASSERT_EQ(json.exitCode, 0) << json.err;
  const nlohmann::json doc = nlohmann::json::parse(json.out);
  // json::array makes the outer list an array explicitly; bare nested braces leave it to the
  // library to choose between array and object. The result is an array holding one object with
  // three members.
  const nlohmann::json expected = nlohmann::json::array(
      {{{"severity", "warning"}, {"component", "Halvet_AssociationProvider"}, {"text", warning}}});
  // Equality covers the whole array, so an extra log entry or an extra member in the entry is a
  // mismatch.
  EXPECT_EQ(doc["log"], expected) << json.out;
}

// A plugin written for SFCB releases the path each getObjectPath hands it:
// in the host it answers as a plugin that keeps them, with no broken rule.
TEST(HostPlugins, APluginThatReleasesItsPathsAnswersAsOneThatKeepsThem) {
  // Covers names and full instances, because the two operations are separate entry points of the
  // provider.
  for (const char* operation : {"ein", "ei"}) {
    std::vector<std::string> outputs;
    // The accepting plugin runs first and its output becomes the reference in outputs[0]; the one
    // that releases its paths lands in outputs[1]. Each gets its own directory, so neither run
    // sees the other's files.
    for (const std::string plugin : {"accept", "releasepath"}) {
      halvet::scenario::TempDir dir;
      ASSERT_TRUE(dir.ok());
      ASSERT_FALSE(dir.WriteFile("defs.sql", Expand(FanDefinitions(plugin), dir.path())).empty());
      ASSERT_FALSE(dir.WriteFile("repo.json", kFanRepository).empty());
      HostRun run = RunHost({"--repo", dir.File("repo.json"), "--db", dir.File("defs.sql"),
                             operation, "root/cimv2:CIM_SystemDevice"});
      EXPECT_EQ(run.exitCode, 0) << plugin << ": " << run.err;
      // Stderr has to be empty as well: an answer that is right but comes with a complaint about
      // the released paths would not count as equal behaviour.
      EXPECT_EQ(run.err, "") << plugin;
      outputs.push_back(run.out);
    }
    // Guards the comparison below, which two empty outputs would also satisfy.
    EXPECT_NE(outputs[0], "") << operation;
    EXPECT_EQ(outputs[1], outputs[0]) << operation;
  }
}

// Without --db there is no table to report on. The command says so on stdout and still exits with
// 0, unlike a --db file that is named but absent, which is a set-up error with exit code 3.
TEST(HostPlugins, SaysWhenThereIsNoDatabase) {
  HostRun run = RunHost({"plugins"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.OutLines(),
            std::vector<std::string>{"plugin table: not loaded: no association database (--db)"});
}

// ---- show-stores -------------------------------------------------------------

TEST(HostShowStores, PrintsTheSubscriptionStoreAndTheAlertTable) {
  // Checks the full text report, with one row in each subscription table and a state file that
  // lists fewer entries than the tables have.
  halvet::scenario::TempDir dir;
  ASSERT_TRUE(dir.ok());
  std::string error;
  // Makes a real database file by running the SQL; on failure the reason comes back through
  // `error`. The distinct values 1, 2, 3 would show it if the report swapped two columns.
  ASSERT_TRUE(halvet::scenario::BuildDatabase(dir.File("store.db"), R"sql(
    CREATE TABLE indication_filters (Name TEXT PRIMARY KEY NOT NULL, Value1 INTEGER NOT NULL DEFAULT 0,
      Value2 INTEGER NOT NULL DEFAULT 0, Value3 INTEGER NOT NULL DEFAULT 0);
    CREATE TABLE indication_subscriptions (HandlerName TEXT NOT NULL, FilterName TEXT NOT NULL,
      Value1 INTEGER NOT NULL DEFAULT 0, Value2 INTEGER NOT NULL DEFAULT 0,
      Value3 INTEGER NOT NULL DEFAULT 0, Enabled INTEGER NOT NULL DEFAULT 0,
      PRIMARY KEY (HandlerName, FilterName));
    INSERT INTO indication_filters VALUES ('IndicationFilter:CIMXML-temp', 1, 2, 3);
    INSERT INTO indication_subscriptions VALUES ('h1', 'IndicationFilter:CIMXML-temp', 1, 2, 3, 1);
  )sql",
                                              &error))
      << error;
  // The file names one event filter, number 7, and one alert entry, number 1, in a table of two.
  // The report must therefore fill in alert entry 2 as zeros, and it counts seven event filters
  // although one is given.
  ASSERT_FALSE(dir.WriteFile("ipmi.state",
                             "pef 7 c0 01 03 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00\n"
                             "alert 1 38 a2 00\nalert-entries 2\n")
                   .empty());

  HostRun run =
      RunHost({"show-stores", "--store", dir.File("store.db"), "--ipmi", dir.File("ipmi.state")});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // Alert entry 38 a2 00 is read by bits: 0x38 has 3 in its high half, the policy, then bit 3 set
  // for enabled and 0 in the low three bits, the action. 0xa2 splits into channel 10 and
  // destination 2, and the last byte is the string key. The parentheses around the expected vector
  // keep the macro from splitting it at its commas.
  EXPECT_EQ(
      run.OutLines(),
      (std::vector<std::string>{
          "CIM-XML subscription store: " + dir.File("store.db"),
          "  filters: 1",
          "    Name=\"IndicationFilter:CIMXML-temp\" Value1=1 Value2=2 Value3=3",
          "  subscriptions: 1",
          "    HandlerName=\"h1\" FilterName=\"IndicationFilter:CIMXML-temp\" Value1=1 Value2=2 "
          "Value3=3 Enabled=1",
          "IPMI state file: " + dir.File("ipmi.state"),
          "  alert policy table: 2 entries",
          "    1: 38 a2 00  policy 3, enabled, action 0, channel 10, destination 2, string key 0",
          "    2: 00 00 00  free",
          "  event filter table: 7 entries, those not all zero:",
          "    7: c0 01 03 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00  alert policy 3",
      }));
}

// One run holds both situations. A store that does not exist is described as empty and is no
// error, as the next test shows with exit code 0, so the 3 here comes from the refused state file.
// Both messages must appear, so the problem with one file does not hide the report on the other.
TEST(HostShowStores, TellsMissingAndMalformedFilesApart) {
  halvet::scenario::TempDir dir;
  ASSERT_TRUE(dir.ok());
  ASSERT_FALSE(dir.WriteFile("bad.state", "alert 99 00 00 00\n").empty());
  HostRun run =
      RunHost({"show-stores", "--store", dir.File("none.db"), "--ipmi", dir.File("bad.state")});
  EXPECT_EQ(run.exitCode, 3);
  EXPECT_NE(run.out.find("no such file: an empty store"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("libipmi refuses the state file"), std::string::npos) << run.out;
}

// Where show-stores takes each file from: --store and --ipmi, else the
// helper's and the stand-in's own settings (PH_SUBSCRIPTION_STORE,
// IPMI_STATE_FILE), else nowhere, which it says and which is no error.
TEST(HostShowStores, TakesEachFileFromItsOptionElseItsSetting) {
  // Three cases share one pair of paths: nothing given, environment settings only, and options
  // together with settings that name different files.
  halvet::scenario::TempDir dir;
  ASSERT_TRUE(dir.ok());
  ASSERT_FALSE(dir.WriteFile("ipmi.state", "alert 1 38 a2 00\nalert-entries 1\n").empty());
  // The host inherits this process's environment: only the case's settings count.
  ::unsetenv("PH_SUBSCRIPTION_STORE");
  ::unsetenv("IPMI_STATE_FILE");
  // The output for the two cases that end up with the same files. The store is deliberately
  // absent, as this test is about where a path comes from, and the path is printed either way.
  const std::vector<std::string> named = {
      "CIM-XML subscription store: " + dir.File("none.db"),
      "  no such file: an empty store (the helper library creates it on first use)",
      "IPMI state file: " + dir.File("ipmi.state"),
      "  alert policy table: 1 entries",
      "    1: 38 a2 00  policy 3, enabled, action 0, channel 10, destination 2, string key 0",
      "  event filter table: 0 entries, all zero",
  };
  // `env` holds NAME=value strings that RunHost gives to the host for that one run, so a setting
  // from one case does not reach the next.
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::vector<std::string> env;
    std::vector<std::string> lines;
  };
  // In the last case the settings point to other.db and other.state, which are not created. If a
  // setting won over its option, the printed path would change and the comparison with `named`
  // would fail.
  const std::vector<Case> cases = {
      {"neither",
       {"show-stores"},
       {},
       {"CIM-XML subscription store: -", "  not given (--store or PH_SUBSCRIPTION_STORE)",
        "IPMI state file: -", "  not given (--ipmi or IPMI_STATE_FILE)"}},
      {"settings",
       {"show-stores"},
       {"PH_SUBSCRIPTION_STORE=" + dir.File("none.db"),
        "IPMI_STATE_FILE=" + dir.File("ipmi.state")},
       named},
      {"options before settings",
       {"show-stores", "--store", dir.File("none.db"), "--ipmi", dir.File("ipmi.state")},
       {"PH_SUBSCRIPTION_STORE=" + dir.File("other.db"),
        "IPMI_STATE_FILE=" + dir.File("other.state")},
       named},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HostRun run = RunHost(c.args, c.env);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // The whole output is compared, so the neither case also proves that both sections are printed
    // even when no file is given.
    EXPECT_EQ(run.OutLines(), c.lines) << run.err;
  }
}

// Names in the store are whatever bytes a client wrote: one that is not UTF-8
// is shown as U+FFFD, in the text and in the JSON report alike.
TEST(HostShowStores, ShowsNamesThatAreNotUtf8WithAReplacementCharacter) {
  // The same store is shown once as text and once as JSON, because each format has to deal with
  // the odd byte in its own output.
  halvet::scenario::TempDir dir;
  ASSERT_TRUE(dir.ok());
  std::string error;
  // CAST(X'FF' AS TEXT) puts the single byte FF into the name, a value that occurs nowhere in
  // valid UTF-8. The filter name and the subscription's FilterName are built alike, so both tables
  // are covered.
  ASSERT_TRUE(halvet::scenario::BuildDatabase(dir.File("store.db"), R"sql(
    CREATE TABLE indication_filters (Name TEXT PRIMARY KEY NOT NULL, Value1 INTEGER NOT NULL DEFAULT 0,
      Value2 INTEGER NOT NULL DEFAULT 0, Value3 INTEGER NOT NULL DEFAULT 0);
    CREATE TABLE indication_subscriptions (HandlerName TEXT NOT NULL, FilterName TEXT NOT NULL,
      Value1 INTEGER NOT NULL DEFAULT 0, Value2 INTEGER NOT NULL DEFAULT 0,
      Value3 INTEGER NOT NULL DEFAULT 0, Enabled INTEGER NOT NULL DEFAULT 0,
      PRIMARY KEY (HandlerName, FilterName));
    INSERT INTO indication_filters
      VALUES ('IndicationFilter:' || CAST(X'FF' AS TEXT) || 'temp', 1, 2, 3);
    INSERT INTO indication_subscriptions
      VALUES ('h1', 'IndicationFilter:' || CAST(X'FF' AS TEXT) || 'temp', 1, 2, 3, 1);
  )sql",
                                              &error))
      << error;
  // EF BF BD is U+FFFD in UTF-8, so one bad byte in the store becomes three in the output. A hex
  // escape in C++ runs on for as long as hex digits follow; here it ends at the t of temp, and
  // text starting with a to f would need a split literal.
  const std::string replaced = "IndicationFilter:\xEF\xBF\xBDtemp";

  HostRun text = RunHost({"show-stores", "--store", dir.File("store.db")});
  EXPECT_EQ(text.exitCode, 0) << text.err;
  const std::vector<std::string> lines = text.OutLines();
  // Has to be fatal: the next check builds a range up to begin() + 5, which is valid only with at
  // least five lines.
  ASSERT_GE(lines.size(), 5u) << text.out << text.err;
  // Only the store part is compared. The lines after it concern the IPMI state file, which this
  // test does not set.
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 5),
            (std::vector<std::string>{
                "CIM-XML subscription store: " + dir.File("store.db"),
                "  filters: 1",
                "    Name=\"" + replaced + "\" Value1=1 Value2=2 Value3=3",
                "  subscriptions: 1",
                "    HandlerName=\"h1\" FilterName=\"" + replaced +
                    "\" Value1=1 Value2=2 Value3=3 Enabled=1",
            }));

  HostRun json = RunHost({"--format", "json", "show-stores", "--store", dir.File("store.db")});
  EXPECT_EQ(json.exitCode, 0) << json.err;
  // The third argument turns exceptions off, so bad JSON gives a discarded value and the check
  // below can print the output. The parser rejects strings that are not valid UTF-8, so a raw FF
  // byte in the document would be caught here.
  const nlohmann::json doc = nlohmann::json::parse(json.out, nullptr, false);
  ASSERT_FALSE(doc.is_discarded()) << json.out << json.err;
  ASSERT_EQ(doc["store"]["filters"].size(), 1u) << json.out;
  EXPECT_EQ(doc["store"]["filters"][0]["Name"], replaced);
  ASSERT_EQ(doc["store"]["subscriptions"].size(), 1u) << json.out;
  EXPECT_EQ(doc["store"]["subscriptions"][0]["FilterName"], replaced);
}

// ---- subscriptions: create, modify, delete, and what the stores hold ----------

constexpr const char* kSubscriptionRepository = R"json({"classes": [
  {"name": "CIM_IndicationFilter", "namespace": "root/interop", "keys": ["Name"]},
  {"name": "CIM_ListenerDestinationCIMXML", "namespace": "root/interop", "keys": ["Name"]},
  {"name": "CIM_ListenerDestinationSNMP", "namespace": "root/interop", "keys": ["Name"]},
  {"name": "CIM_IndicationSubscription", "namespace": "root/interop", "keys": ["Filter", "Handler"]}],
 "instances": [
  {"class": "CIM_IndicationFilter", "namespace": "root/interop", "properties": {"Name": "IndicationFilter:CIMXML-temp"}},
  {"class": "CIM_IndicationFilter", "namespace": "root/interop", "properties": {"Name": "IndicationFilter:IPMIPEF-3-7"}},
  {"class": "CIM_ListenerDestinationCIMXML", "namespace": "root/interop", "properties": {"Name": "h1"}},
  {"class": "CIM_ListenerDestinationSNMP", "namespace": "root/interop", "properties": {"Name": "snmp:0a:2"}}]})json";

// A raw string, so the backslashes are part of the path: the quotes inside the two nested
// references are escaped once. The handler is a CIM-XML destination, and its subscription ends up
// as a row in the store database.
constexpr const char* kCimxmlSubscription =
    R"(root/interop:CIM_IndicationSubscription.Filter="root/interop:CIM_IndicationFilter.Name=\"IndicationFilter:CIMXML-temp\"",Handler="root/interop:CIM_ListenerDestinationCIMXML.Name=\"h1\"")";
// The names carry the numbers that the alert entry later shows. IPMIPEF-3-7 gives policy 3 and
// event filter 7, the one present in kIpmiState, and snmp:0a:2 gives channel 0x0a, which is 10,
// and destination 2.
constexpr const char* kIpmiSubscription =
    R"(root/interop:CIM_IndicationSubscription.Filter="root/interop:CIM_IndicationFilter.Name=\"IndicationFilter:IPMIPEF-3-7\"",Handler="root/interop:CIM_ListenerDestinationSNMP.Name=\"snmp:0a:2\"")";

// The subscriptions as the object manager holds them once created: modify
// and delete fetch them through the broker.
constexpr const char* kSubscriptionInstances = R"json({"instances": [
  {"class": "CIM_IndicationSubscription", "namespace": "root/interop", "properties": {
    "Filter": {"type": "ref", "value": "root/interop:CIM_IndicationFilter.Name=\"IndicationFilter:CIMXML-temp\""},
    "Handler": {"type": "ref", "value": "root/interop:CIM_ListenerDestinationCIMXML.Name=\"h1\""}}},
  {"class": "CIM_IndicationSubscription", "namespace": "root/interop", "properties": {
    "Filter": {"type": "ref", "value": "root/interop:CIM_IndicationFilter.Name=\"IndicationFilter:IPMIPEF-3-7\""},
    "Handler": {"type": "ref", "value": "root/interop:CIM_ListenerDestinationSNMP.Name=\"snmp:0a:2\""}}}]})json";

// Holds the filter but no subscriptions table, so creating a subscription has to cope with that.
// The filter's values 1, 2, 3 are the ones expected in the new subscription row.
constexpr const char* kStoreWithFilter = R"sql(
  CREATE TABLE indication_filters (Name TEXT PRIMARY KEY NOT NULL, Value1 INTEGER NOT NULL DEFAULT 0,
    Value2 INTEGER NOT NULL DEFAULT 0, Value3 INTEGER NOT NULL DEFAULT 0);
  INSERT INTO indication_filters VALUES ('IndicationFilter:CIMXML-temp', 1, 2, 3);
)sql";

// Event filter 7 is set to alert policy 3, and the alert table has two entries, both unused at the
// start. The first subscription is expected to take entry 1.
constexpr const char* kIpmiState =
    "pef 7 c0 01 03 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00\nalert-entries 2\n";

// Runs the host and returns its stdout lines, failing the test on another exit.
std::vector<std::string> Host(const std::vector<std::string>& args, int exitCode = 0) {
  // A wrong exit code is recorded without ending the test, and the lines are returned regardless,
  // so callers may still report a mismatch of their own afterwards. Cases that need the text of
  // stderr call RunHost directly.
  HostRun run = RunHost(args);
  EXPECT_EQ(run.exitCode, exitCode) << run.out << run.err;
  return run.OutLines();
}

// The one line of show-stores output that starts with `prefix` (after blanks).
std::string StoreLine(const std::vector<std::string>& lines, const std::string& prefix) {
  // Returns the first match without its indentation, so "1:" finds the line "    1: 38 a2 00 ..."
  // but not one that merely contains 1: further on. Lines of blanks only are skipped.
  for (const std::string& line : lines) {
    std::size_t text = line.find_first_not_of(' ');
    if (text != std::string::npos && line.compare(text, prefix.size(), prefix) == 0)
      return line.substr(text);
  }
  // A text that no expected value equals, so a missing line makes the caller's comparison fail and
  // names the prefix that was looked for.
  return "(no line " + prefix + ")";
}

// Gives each test fresh stores. Every host run is a process of its own, so what one command leaves
// for the next passes only through the files at store_ and ipmi_.
class HostSubscriptions : public testing::Test {
 protected:
  // The fatal checks keep a test body from running when its files could not be made, since
  // GoogleTest skips the body after a fatal failure in SetUp.
  void SetUp() override {
    ASSERT_TRUE(dir_.ok());
    repo_ = dir_.WriteFile("repo.json", kSubscriptionRepository);
    subs_ = dir_.WriteFile("subs.json", kSubscriptionInstances);
    store_ = dir_.File("store.db");
    std::string error;
    ASSERT_TRUE(halvet::scenario::BuildDatabase(store_, kStoreWithFilter, &error)) << error;
    ipmi_ = dir_.WriteFile("ipmi.state", kIpmiState);
  }
  // The host with the repository (and the created subscriptions when `created`)
  // and both stores.
  std::vector<std::string> Args(bool created, std::vector<std::string> command) const {
    // `created` is false for a create, whose subscription must not exist yet, and true for modify
    // and delete, which look it up first. The host does not write the repository files, so the
    // caller has to say which situation applies.
    std::vector<std::string> args{"--repo", repo_, "--store", store_, "--ipmi", ipmi_};
    // --repo is given a second time: the second file adds the subscription instances to the
    // classes and objects of the first. It has no class list of its own, so it depends on being
    // combined with the first.
    if (created) args.insert(args.end(), {"--repo", subs_});
    // The command and its operands come last, after the options.
    args.insert(args.end(), command.begin(), command.end());
    return args;
  }
  // Reads the stores back through the host's own report in a separate run, so it shows what
  // reached the files and not what a previous process held in memory.
  std::vector<std::string> Stores() const { return Host(Args(false, {"show-stores"})); }

  // Comes first because the paths below lie inside it; members are destroyed in reverse order, so
  // the directory object outlives them.
  halvet::scenario::TempDir dir_;
  std::string repo_, subs_, store_, ipmi_;
};

// Takes one subscription through its life and reads the store after each change. In these requests
// state 2 shows up in the store as Enabled=1 and state 4 as Enabled=0.
TEST_F(HostSubscriptions, CimxmlSubscriptionIsCreatedDisabledAndDeleted) {
  // The property is a separate argument here, while the modify below puts it in one argument after
  // the path; both spellings are accepted. A create answers with the path of the new object.
  EXPECT_EQ(Host(Args(false, {"ci", kCimxmlSubscription, "SubscriptionState=2"})),
            std::vector<std::string>{kCimxmlSubscription});
  EXPECT_EQ(StoreLine(Stores(), "HandlerName="),
            "HandlerName=\"h1\" FilterName=\"IndicationFilter:CIMXML-temp\" Value1=1 Value2=2 "
            "Value3=3 Enabled=1");

  // A successful modify prints nothing, so only the store can show that it had an effect.
  EXPECT_EQ(Host(Args(true, {"mi", std::string(kCimxmlSubscription) + " SubscriptionState=4"})),
            std::vector<std::string>{});
  EXPECT_NE(StoreLine(Stores(), "HandlerName=").find("Enabled=0"), std::string::npos);

  // Asking for state 4 again is refused. The repository instances carry no SubscriptionState, so
  // the host can know the present state only from the store, where the run before left Enabled=0.
  HostRun same = RunHost(Args(true, {"mi", kCimxmlSubscription, "SubscriptionState=4"}));
  EXPECT_EQ(same.exitCode, 1);
  // The complete stderr text is compared, the line end included, so any extra log line would fail
  // here.
  EXPECT_EQ(same.err,
            "CMPI rc 1: Unable to modify instance : Transition may be requested to same state\n");

  EXPECT_EQ(Host(Args(true, {"di", kCimxmlSubscription})), std::vector<std::string>{});
  // The count line is checked because it is printed even when no rows are left.
  EXPECT_EQ(StoreLine(Stores(), "subscriptions:"), "subscriptions: 0");
}

// The same life cycle for an SNMP destination, whose record is an alert table entry in the state
// file and not a row in the database.
TEST_F(HostSubscriptions, IpmiSubscriptionFillsAndFreesAnAlertEntry) {
  EXPECT_EQ(Host(Args(false, {"ci", std::string(kIpmiSubscription) + " SubscriptionState=2"})),
            std::vector<std::string>{kIpmiSubscription});
  // Policy 3 with the enabled bit gives 0x30 + 0x08 = 0x38, and channel 10 with destination 2
  // gives 0xa2.
  EXPECT_EQ(StoreLine(Stores(), "1:"),
            "1: 38 a2 00  policy 3, enabled, action 0, channel 10, destination 2, string key 0");

  Host(Args(true, {"mi", kIpmiSubscription, "SubscriptionState=4"}));
  // Disabling clears bit 3 only, so 0x38 becomes 0x30. Policy, channel and destination stay, which
  // is what allows the entry to be enabled again.
  EXPECT_EQ(StoreLine(Stores(), "1:"),
            "1: 30 a2 00  policy 3, disabled, action 0, channel 10, destination 2, string key 0");

  Host(Args(true, {"di", kIpmiSubscription}));
  // Deleting zeroes the second and third byte but leaves the policy number in the first. An entry
  // therefore counts as free even though it is not all zero.
  EXPECT_EQ(StoreLine(Stores(), "1:"), "1: 30 00 00  free");
}

// A uint16 ends at 65535, so 70000 is turned down as a usage error with exit code 2, not as an
// answer of the provider with exit code 1. The second half proves that the store was not changed
// by the attempt.
TEST_F(HostSubscriptions, ValueThatDoesNotFitItsTypeIsAUsageError) {
  HostRun run = RunHost(Args(false, {"ci", kCimxmlSubscription, "SubscriptionState=70000"}));
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_NE(run.err.find("SubscriptionState: '70000' is no uint16 value"), std::string::npos)
      << run.err;
  EXPECT_EQ(StoreLine(Stores(), "subscriptions:"), "subscriptions: 0");
}

// Files directly in /tmp are inside a folder the namespace covers: writes to
// them must still reach the machine's files.
TEST(HostNamespace, StoresDirectlyInTmpReceiveTheWrites) {
  // A writable array, because mkstemp puts the generated name in place of the six X characters.
  char ipmiName[] = "/tmp/assoc-host-test-XXXXXX";
  // Creates the file under a name that nothing else uses. Only the name is needed, so the
  // descriptor is closed and the content is written later.
  int fd = ::mkstemp(ipmiName);
  ASSERT_GE(fd, 0);
  ::close(fd);
  const std::string ipmi = ipmiName;
  // Takes its name from the unique one, so it is as unlikely to clash with another file.
  const std::string store = ipmi + ".db";  // does not exist yet: the host must create it
  halvet::scenario::TempDir dir;
  ASSERT_TRUE(dir.ok());
  const std::string repo = dir.WriteFile("repo.json", kSubscriptionRepository);
  {
    // Written with plain stdio because the file lies directly in /tmp and not in the TempDir,
    // which holds only the repository here. The block limits the handle to the writing, so the
    // content is on disk before the host starts.
    std::FILE* f = std::fopen(ipmi.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs(kIpmiState, f);
    std::fclose(f);
  }
  // Only the exit code matters here, and Host checks it. The effect is read back from the files.
  Host({"--repo", repo, "--ipmi", ipmi, "--store", store, "ci", kIpmiSubscription,
        "SubscriptionState=2"});
  // A second process reads the files, so a write that had stayed in the private view of the first
  // run would be missing here.
  std::vector<std::string> shown = Host({"--ipmi", ipmi, "--store", store, "show-stores"});
  EXPECT_EQ(StoreLine(shown, "1:"),
            "1: 38 a2 00  policy 3, enabled, action 0, channel 10, destination 2, string key 0");
  // The store file was made on the machine (the IPMI path leaves it empty).
  EXPECT_EQ(StoreLine(shown, "filters:"), "filters: 0");
  // Asked by the test process, which is outside the host's namespace, so it shows that the file
  // exists on the machine itself.
  EXPECT_EQ(::access(store.c_str(), F_OK), 0);
  ::unlink(ipmi.c_str());
  ::unlink(store.c_str());
}

// ---- the machine stays untouched ------------------------------------------------

// What a run could change on the machine: the fixed database path and
// everything below /usr/local (names, devices, kinds, sizes, inode numbers,
// times).
std::string MachineSnapshot() {
  // Collects plain text and not a hash, so when two snapshots differ the failure message can show
  // which path changed.
  std::string snapshot;
  auto describe = [&](const fs::path& p) {
    struct stat info {};
    // lstat describes a symbolic link itself and not its target. A path that cannot be examined
    // still gets a line, so a file that appears or disappears between two snapshots changes the
    // text.
    if (::lstat(p.c_str(), &info) != 0) {
      snapshot += p.string() + " absent\n";
      return;
    }
    // The device tells a mount that leaked out of the namespace.
    snapshot += p.string() + " dev " + std::to_string(info.st_dev) + " mode " +
                std::to_string(info.st_mode) + " ino " + std::to_string(info.st_ino) + " size " +
                std::to_string(info.st_size) + " mtime " + std::to_string(info.st_mtim.tv_sec) +
                "." + std::to_string(info.st_mtim.tv_nsec) + "\n";
  };
  describe("/tmp/Association.db");
  describe("/usr/local");
  // Passing an error code keeps the walk from throwing. An error ends the loop, and the snapshot
  // then holds what was read up to that point.
  std::error_code ec;
  for (fs::recursive_directory_iterator
           it("/usr/local", fs::directory_options::skip_permission_denied, ec),
       end;
       !ec && it != end; it.increment(ec)) {
    // Directories are recorded too: creating or removing a file changes the modification time of
    // its directory, so even a file that was deleted again leaves a trace.
    describe(it->path());
  }
  return snapshot;
}

TEST(HostNamespace, LeavesTheMachinesFixedPathsUntouched) {
  halvet::scenario::TempDir dir;
  ASSERT_TRUE(dir.ok());
  ASSERT_FALSE(dir.WriteFile("defs.sql", kEmptyDefinitions).empty());
  // Taken after the test's own files are written and before the first run, so that only the host
  // runs lie between the two snapshots.
  const std::string before = MachineSnapshot();
  // Each client choice is run, since zor and sfcb have a library opened for them and none does
  // not.
  for (const char* cimom : {"zor", "sfcb", "none"}) {
    HostRun info = RunHost({"--db", dir.File("defs.sql"), "--cimom", cimom, "info"});
    EXPECT_EQ(info.exitCode, 0) << cimom << ": " << info.err;
    HostRun query = RunHost(
        {"--db", dir.File("defs.sql"), "--cimom", cimom, "eq", "root/cimv2:CIM_Fan", "SELECT *"});
    // Exit code 1 is the expected refusal of queries. A failed set-up would give 3, so this also
    // shows that the run got as far as the provider.
    EXPECT_EQ(query.exitCode, 1) << cimom << ": " << query.err;
  }
  // Compares the complete text, so it also notices changes that another process makes below
  // /usr/local while the test runs.
  EXPECT_EQ(MachineSnapshot(), before);
}

// An ordinary user runs the host too: the namespace is then a user namespace.
TEST(HostNamespace, RunsForAnOrdinaryUser) {
  // Only root can switch to another user, so the test has two forms: run the host directly when
  // already unprivileged, otherwise start it through setpriv as uid 65534.
  if (::geteuid() != 0) {
    // Already an ordinary user: the plain runs of this suite cover it.
    HostRun run = RunHost({"info"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    return;
  }
  if (::access("/usr/bin/setpriv", X_OK) != 0)
    GTEST_SKIP() << "setpriv (util-linux) is not installed";
  halvet::scenario::TempDir dir;
  ASSERT_TRUE(dir.ok());
  // The other user must be able to enter the directory and reach defs.sql; without read and search
  // permission for others the host could not open the database.
  ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
  ASSERT_FALSE(dir.WriteFile("defs.sql", kEmptyDefinitions).empty());
  // Supplementary groups are cleared so that none of root's group rights remain. The -- ends
  // setpriv's own options; without it, host options such as --help could be taken by setpriv.
  const std::vector<std::string> asNobody{"--reuid=65534", "--regid=65534", "--clear-groups", "--",
                                          HostPath()};
  // A trial run that needs no database. It separates a build tree the other user cannot read,
  // which skips the test, from a fault in the real run below, which fails it.
  HostRun probe = RunProgram("/usr/bin/setpriv", [&] {
    auto a = asNobody;
    a.push_back("--help");
    return a;
  }());
  if (probe.exitCode != 0)
    GTEST_SKIP() << "the build tree is not reachable for uid 65534: " << probe.err;

  std::vector<std::string> args = asNobody;
  // The empty string holds the place of the database path, which is a std::string made at run time
  // and does not fit in this list of literals.
  for (const char* a : {"--db", "", "--cimom", "zor", "info"}) args.emplace_back(a);
  // asNobody has five elements, so --db is at index 5 and its value at index 6. Adding a word
  // before --db in the list above would shift this and has to be matched here.
  args[asNobody.size() + 1] = dir.File("defs.sql");
  HostRun run = RunProgram("/usr/bin/setpriv", args);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  // Checks that the provider's record and the zor client are both reported, so the run as an
  // ordinary user is a full one and not just a clean exit.
  EXPECT_NE(run.out.find("instance MI: instanceHalvet_AssociationProvider"), std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("object manager client: zor (g_interface 1), library open"),
            std::string::npos)
      << run.out;
}

}  // namespace
}  // namespace hosttest
