// assoc-host check and register, run as a person runs them: one small fixture
// database per kind of problem (check_fixtures/), each producing its finding,
// a clean one producing none, and the registration texts for both object
// managers.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "host_case.h"
#include "run_host.h"
#include "scenario/build_paths.h"
#include "scenario/database.h"
#include "scenario/temp_dir.h"

namespace hosttest {
namespace {

std::string ReadFixture(const std::string& name) {
  // A fixture that cannot be read gives an empty text, and its case fails.
  std::ifstream in(std::string(CHECK_FIXTURES_DIR) + "/" + name, std::ios::binary);
  // If the file did not open, the stream buffer yields no characters: the insertion below merely
  // sets failbit on this stream, nothing is thrown, and str() still gives the empty text.
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The fixture's rows over the common schema, with the fixture repository.
std::vector<std::pair<std::string, std::string>> FixtureFiles(const std::string& fixture) {
  // Schema and fixture become one SQL text, schema first, because the rows need its tables. The
  // two file names must stay the ones kCheckAll passes as {dir}/defs.sql and {dir}/repo.json.
  return {{"defs.sql", ReadFixture("schema.sql") + ReadFixture(fixture)},
          {"repo.json", ReadFixture("repo.json")}};
}

// Every check runs with the repository and opens the plugins, so a fixture
// shows its own finding and nothing else.
const std::vector<std::string> kCheckAll = {
    "check", "--db", "{dir}/defs.sql", "--repo", "{dir}/repo.json", "--plugins"};

// One fixture with the findings it must produce. ToHostCase turns it into the general HostCase,
// adding the standard files and arguments, so a case states only what sets it apart. The default
// exit code 1 fits a fixture with at least one error; cases whose findings are all warnings, such
// as FifteenPropertiesWarn, must set 0, while a warning beside an error, as in
// BlankAfterAClassName, keeps 1.
struct CheckCase {
  std::string name;
  std::string fixture;
  int exitCode = 1;
  // Ignored as soon as contains has an entry. Left empty together with contains, it demands that
  // nothing is printed, which is what CleanDatabase relies on.
  std::vector<std::string> lines;     // exact stdout, when the text is ours alone
  // Used for the dlopen and dlsym failures, whose last part comes from the system's loader. The
  // expected text therefore ends at the colon before that part.
  std::vector<std::string> contains;  // else: parts of stdout (loader texts vary)
  // Name and content of files laid beside the two standard ones, for a fixture that refers to a
  // file in the case's own folder.
  std::vector<std::pair<std::string, std::string>> extraFiles;
  // Name and permission bits. PluginWritableByOthers gives its file 0666, since the finding
  // depends on the mode and not on the content.
  std::vector<std::pair<std::string, unsigned>> fileModes;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// CheckCase. Without it a failing case would be shown as a dump of the struct's bytes instead of
// its name.
void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.name; }

HostCase ToHostCase(const CheckCase& c) {
  HostCase h;
  h.name = c.name;
  h.files = FixtureFiles(c.fixture);
  // The extra files are appended, so defs.sql and repo.json remain in place for the fixed
  // arguments.
  h.files.insert(h.files.end(), c.extraFiles.begin(), c.extraFiles.end());
  h.fileModes = c.fileModes;
  h.args = kCheckAll;
  h.exitCode = c.exitCode;
  // The exact lines are handed over only when no partial texts are given; otherwise stdoutLines
  // stays unset, because a complete comparison would fail on the loader's own words. An empty list
  // is still handed over, and so the clean case is a real expectation of no output.
  if (c.contains.empty()) h.stdoutLines = c.lines;
  h.stdoutHas = c.contains;
  return h;
}

class HostCheck : public testing::TestWithParam<CheckCase> {};

// All the fixtures share this one body. A new kind of finding needs a fixture file and an entry in
// the table below, but no new test code.
TEST_P(HostCheck, ReportsWhatTheFixtureHolds) { RunCase(ToHostCase(GetParam())); }

// Findings begin with level, table, row number and class, and rows are counted from 1. The
// fixtures put their fault on the first row of CIM_SystemDevice, which lets most cases share this
// prefix; a finding about another row, as in TwoRowsOfOneClass, spells its own.
const std::string kRow = "association row 1 (CIM_SystemDevice): ";
// The same prefix for findings that belong to the plugin record and not to the definition. One
// fault can touch both tables: a missing record is reported on the association row, an unusable
// one on the plugins row.
const std::string kPlugin = "plugins row 1 (CIM_SystemDevice): ";
// The advice of every finding about a path another user could change.
const std::string kWhatToChange =
    "let only root or this user own and write the file and every folder and link on its path (a "
    "sticky folder such as /tmp may stay writable by all)";

// The expected texts carry numbers worked out from the fixture: 16 properties against 15 slots
// gives "leave out 1", and 4 columns for 3 properties gives a surplus column. Where a case lists
// two findings, their order is part of the expectation. The function at the end names each test
// after its case; GoogleTest wants these names unique within the suite and made of letters, digits
// and underscores, so a copied entry must get a new name.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, HostCheck,
    testing::Values(
        CheckCase{.name = "CleanDatabase", .fixture = "clean.sql", .exitCode = 0, .lines = {}},
        CheckCase{.name = "ListThatIsNotJson",
                  .fixture = "list_not_json.sql",
                  .lines = {"error: " + kRow +
                            "PropertyNames 'GroupComponent' is not a JSON array of strings: the "
                            "helper library refuses every query that meets this row; write it as "
                            "'[\"A\", \"B\"]' (or NULL for none)"}},
        CheckCase{.name = "NamesAndTypesDiffer",
                  .fixture = "names_types_differ.sql",
                  .lines = {"error: " + kRow +
                            "PropertyNames has 3 entries but PropertyTypes 2: the helper library "
                            "refuses every query that meets this row; give one type per property"}},
        CheckCase{.name = "MorePropertiesThanSlots",
                  .fixture = "too_many_properties.sql",
                  .lines = {"error: " + kRow +
                            "16 properties, but a request holds 15: the provider refuses the row; "
                            "leave out 1"}},
        CheckCase{.name = "FifteenPropertiesWarn",
                  .fixture = "fifteen_properties.sql",
                  .exitCode = 0,
                  .lines = {"warning: " + kRow +
                            "15 properties: the exported engine refuses a definition of 15 or more "
                            "('Maximum property count reached'); the instance and association "
                            "interfaces take it"}},
        CheckCase{.name = "SecondPropertyNotAReference",
                  .fixture = "reference_not_ref.sql",
                  .lines = {"error: " + kRow +
                            "property 2 'PartComponent' has type 'uint16', but property 2 is the "
                            "right reference: give it type 'REF'"}},
        CheckCase{.name = "UnknownTypeName",
                  .fixture = "unknown_type.sql",
                  .lines = {"error: " + kRow +
                            "property 3 'Speed' has the unknown type 'uint8': the property is "
                            "never delivered; use one of REF, boolean, uint16, uint32, uint64, "
                            "string, dateTime, uint16A, stringA"}},
        CheckCase{.name = "RuleListsOfDifferentLength",
                  .fixture = "rule_lists_differ.sql",
                  .lines = {"error: " + kRow +
                            "DynamicLeftClassList has 2 entries but DynamicRightClassList 1: entry "
                            "k of one pairs with entry k of the other; a left entry without "
                            "partner fails every enumeration ('Invalid association record in "
                            "DB'); give both lists the same length"}},
        CheckCase{.name = "NoPairingRuleNorStaticSource",
                  .fixture = "no_pairing_rules.sql",
                  .lines = {"error: " + kRow +
                            "no pairing rules (DynamicLeftClassList is empty) and no "
                            "StaticInstanceSource: the class never has an instance"}},
        CheckCase{.name = "NoPairingRuleButStaticRows",
                  .fixture = "no_pairing_rules_static.sql",
                  .exitCode = 0,
                  .lines = {"warning: " + kRow +
                            "no pairing rules (DynamicLeftClassList is empty): the instance "
                            "interface answers enumerations with rc 1 'Invalid association "
                            "record', and GetAssociatedInstances finds no far end, so it never "
                            "reaches the static rows; only a component that calls Associate "
                            "itself is served them"}},
        CheckCase{.name = "ClassUnknownToTheRepository",
                  .fixture = "unknown_class.sql",
                  .lines = {"error: " + kRow +
                            "DynamicRightClassList: class 'CIM_Fna' is not in the repository: the "
                            "provider enumerates it in root/cimv2 and finds nothing; correct the "
                            "name or add the class"}},
        CheckCase{.name = "BlankAfterAClassName",
                  .fixture = "blank_after_class.sql",
                  .lines = {"warning: " + kRow +
                                "DynamicRightClassList entry 1: class 'CIM_Fan ' ends in a blank, "
                                "which stays part of the name; remove it",
                            "error: " + kRow +
                                "DynamicRightClassList: class 'CIM_Fan ' is not in the "
                                "repository: the provider enumerates it in root/cimv2 and finds "
                                "nothing; correct the name or add the class"}},
        CheckCase{.name = "NoPluginRecord",
                  .fixture = "no_plugin_record.sql",
                  .lines = {"error: " + kRow +
                            "no plugin record for this class: no pair is ever accepted; add a row "
                            "to table plugins ('CIM_SystemDevice', 'Dynamic', LIBRARY, SYMBOL)"}},
        CheckCase{.name = "KindNotDynamic",
                  .fixture = "kind_not_dynamic.sql",
                  .lines = {"error: " + kRow +
                            "no plugin record of kind 'Dynamic' (plugins row 1 has kind 'Static'): "
                            "enumerations deliver nothing, while association operations use that "
                            "record; set its Kind to 'Dynamic'"}},
        CheckCase{.name = "PluginWritableByOthers",
                  .fixture = "plugin_refused.sql",
                  .lines = {"error: " + kPlugin +
                                "the plugin has no condition function (refused by the ownership "
                                "rule: writable by group or others (mode 0666)): no pair is "
                                "accepted through it; correct Library and Symbol",
                            "error: " + kPlugin +
                                "another user could change this plugin library ({dir}/"
                                "libwritable.so is writable by others): the provider never loads "
                                "it; " +
                                kWhatToChange},
                  .extraFiles = {{"libwritable.so", "not loaded: the rule refuses it first"}},
                  .fileModes = {{"libwritable.so", 0666}}},
        CheckCase{.name = "PluginThatIsNoLibrary",
                  .fixture = "plugin_not_a_library.sql",
                  .contains = {"error: " + kPlugin +
                               "the plugin has no condition function (dlopen failed: "
                               "{plugin:notalib}: "}},
        CheckCase{.name = "PluginSymbolMissing",
                  .fixture = "symbol_missing.sql",
                  .contains = {"error: " + kPlugin +
                               "the plugin has no condition function (symbol missing: "
                               "{plugin:nosymbol}: "}},
        CheckCase{.name = "FirstPluginRecordUnusable",
                  .fixture = "first_plugin_unusable.sql",
                  .lines = {"error: " + kPlugin +
                                "the plugin has no condition function (file missing): no pair is "
                                "accepted through it; correct Library and Symbol",
                            "error: " + kPlugin +
                                "association operations and GetInstance use only the first record "
                                "of a class, and this one is unusable, so they never reach plugins "
                                "row 2; remove or fix this record"}},
        CheckCase{.name = "TwoRowsOfOneClass",
                  .fixture = "duplicate_class.sql",
                  .exitCode = 0,
                  .lines = {"warning: association row 2 (CIM_SystemDevice): association row 1 "
                            "defines the same class: the instance operations use only the first "
                            "row of a class, the exported engine only the last; merge them"}},
        CheckCase{.name = "NeitherEndInTheRowsNamespace",
                  .fixture = "namespace_unreachable.sql",
                  .exitCode = 0,
                  .lines = {"warning: " + kRow +
                            "rule 1: neither end lives in 'root/interop' (the provider enumerates "
                            "interop classes in root/interop, all others in root/cimv2), so a "
                            "request there is never offered a pair"}},
        CheckCase{.name = "NoTableStaticSources",
                  .fixture = "static_sources_missing.sql",
                  .lines = {"error: " + kRow +
                            "StaticInstanceSource 'system_fans', but the database has no table "
                            "static_sources (Source, ClassName): no static row is read; create it "
                            "and list the source"}},
        CheckCase{.name = "StaticSourceNotListed",
                  .fixture = "static_not_listed.sql",
                  .lines = {"error: " + kRow +
                            "StaticInstanceSource 'system_fans' is not listed in static_sources: "
                            "no static row is read; insert ('system_fans', 'CIM_SystemDevice')"}},
        CheckCase{.name = "StaticSourceListedForAnotherClass",
                  .fixture = "static_listed_for_other_class.sql",
                  .lines = {"error: " + kRow +
                            "static_sources lists 'system_fans' for class 'CIM_Other', not for "
                            "this class: no static row is delivered; correct the listing"}},
        CheckCase{.name = "StaticTableMissing",
                  .fixture = "static_table_missing.sql",
                  .lines = {"error: " + kRow +
                            "StaticInstanceSource 'system_fans' names no table of the database: "
                            "no static row is read; create it"}},
        CheckCase{.name = "StaticTableOfOneColumn",
                  .fixture = "static_one_column.sql",
                  .lines = {"error: " + kRow +
                            "static source 'system_fans' has 1 column: its first two columns are "
                            "the two references; no row is delivered"}},
        CheckCase{.name = "StaticColumnsMoreThanProperties",
                  .fixture = "static_columns_differ.sql",
                  .exitCode = 0,
                  .lines = {"warning: " + kRow +
                            "static source 'system_fans' has 4 columns for 3 properties: column k "
                            "feeds property k, so the surplus columns are never delivered; give "
                            "one column per property"}},
        CheckCase{.name = "StaticColumnsOutOfOrder",
                  .fixture = "static_columns_reordered.sql",
                  .exitCode = 0,
                  .lines = {"warning: " + kRow +
                                "static source 'system_fans': column 2 'Label' feeds property 2 "
                                "'PartComponent' (columns feed properties by position); put the "
                                "columns in the order of PropertyNames",
                            "warning: " + kRow +
                                "static source 'system_fans': column 3 'PartComponent' feeds "
                                "property 3 'Label' (columns feed properties by position); put "
                                "the columns in the order of PropertyNames"}},
        CheckCase{.name = "StaticClassListEmpty",
                  .fixture = "static_classes_empty.sql",
                  .lines = {"error: " + kRow +
                            "StaticRightClasses is empty: every static row fails the class test "
                            "and none is delivered; list the classes of the static rows' ends"}},
        CheckCase{.name = "StaticReferenceWithoutName",
                  .fixture = "static_reference_without_name.sql",
                  .lines = {"error: system_fans row 1 (CIM_SystemDevice): column "
                            "'GroupComponent': the text after the first '=', '\"bmc\"', does not "
                            "read as an object path (missing class name at offset 0 of "
                            "\"\"bmc\"\"): the row is skipped; write the value as "
                            "'GroupComponent=<object path>'"}},
        CheckCase{.name = "StaticEndOfAnUnlistedClass",
                  .fixture = "static_end_not_listed.sql",
                  .lines = {"error: system_fans row 1 (CIM_SystemDevice): the row is skipped: "
                            "right end class 'CIM_PowerSupply' is not in StaticRightClasses of "
                            "the definition; list it there or correct the path"}}),
    [](const testing::TestParamInfo<CheckCase>& p) { return p.param.name; });

// Command line, set-up and output form of check and register.
class HostCheckCli : public testing::TestWithParam<HostCase> {};

// These cases are HostCase values already, since each needs its own arguments and files; they
// bypass ToHostCase and its fixed check command.
TEST_P(HostCheckCli, AnswersAsTheCaseSays) { RunCase(GetParam()); }

// Rows for registration: two spellings of one class in two namespaces, and
// a row without namespace.
std::string FourRows() {
  // The inserts name no columns, so each row must supply a value for every column of association,
  // 11 here; a column added to schema.sql needs a further value in each row. Rows 1 and 3 differ
  // only in letter case and namespace. Registration must join them under the first spelling with
  // the namespaces in row order: CIM_SystemDevice in root/cimv2 and root/interop. The fourth row
  // shows the fallback, root/cimv2 by default or the one given with --namespace.
  return ReadFixture("schema.sql") + R"sql(
INSERT INTO association VALUES ('CIM_SystemDevice', 'root/cimv2', 'A', 'B', NULL, NULL, NULL,
  NULL, NULL, NULL, NULL);
INSERT INTO association VALUES ('Halvet_ProfileOf', 'root/interop', 'A', 'B', NULL, NULL, NULL,
  NULL, NULL, NULL, NULL);
INSERT INTO association VALUES ('cim_systemdevice', 'root/interop', 'A', 'B', NULL, NULL, NULL,
  NULL, NULL, NULL, NULL);
INSERT INTO association VALUES ('Halvet_NoNamespace', NULL, 'A', 'B', NULL, NULL, NULL,
  NULL, NULL, NULL, NULL);
)sql";
}

// Builds the six output lines of one class, closing "#" included. The caller joins several types
// or namespaces with single blanks, as in "root/cimv2 root/interop", and their order counts
// because the text is compared as it stands. The provider and location lines are the same for
// every class, so a change of either name is made here once.
std::vector<std::string> SfcbStanza(const std::string& cls, const std::string& type,
                                    const std::string& namespaces) {
  return {"[" + cls + "]",
          "   provider: Halvet_AssociationProvider",
          "   location: cmpiHalvet_AssociationProvider",
          "   type: " + type,
          "   namespace: " + namespaces,
          "#"};
}

// What SFCB's registration starts with: its title, then why the
// CIM_IndicationSubscription stanza replaces SFCB's own one and which stanza
// that is.
std::vector<std::string> SfcbHeader() {
  // Each element is one output line. The first consists of two adjacent literals without a comma
  // between them, which the compiler joins into one; a comma put there would make the expectation
  // one line longer than the output.
  return {
      "# providerRegister entries of the Halvet association provider (assoc-host register "
      "--for sfcb)",
      "#",
      "# Replace, do not add: SFCB's own registration gives CIM_IndicationSubscription",
      "# to its interop provider. With the CIM_IndicationSubscription stanza below",
      "# added beside that one, create, modify, delete and enumeration of",
      "# subscriptions still go to SFCB's interop provider and never reach this",
      "# provider. Remove this stanza from SFCB's providerRegister, with its type",
      "# and namespace lines,",
      "#   [CIM_IndicationSubscription]",
      "#      provider: InteropProvider",
      "#      location: sfcInteropProvider",
      "# and put the CIM_IndicationSubscription stanza below in its place. SFCB then",
      "# delivers no indication for the subscriptions this provider keeps (they go",
      "# to the CIM-XML store and the IPMI alert table): docs/registration.md.",
      "#"};
}

// Joins the parts in the order given and keeps repeated lines, which matters because every stanza
// ends in the same "#" line. It lets a case read as the file does: the header, then the stanzas in
// the order of their first row, and the subscription class last unless a row defines it.
std::vector<std::string> Concat(std::vector<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// The exit codes form a scheme: 2 for a wrong command line, 3 for a database that cannot be read,
// 1 for error findings or rows left out of a registration, and 0 otherwise. Refused rows do not
// stop a registration: RegisterLeavesOutNamesThatBreakTheFile still expects the header and the
// subscription stanza, with the complaints on stderr. When a row defines the subscription class,
// its stanza is merged and not doubled: root/cimv2 from the row, then root/interop, and
// "association" joins "instance".
INSTANTIATE_TEST_SUITE_P(
    Cases, HostCheckCli,
    testing::Values(
        HostCase{.name = "CheckNeedsADatabase",
                 .args = {"check"},
                 .exitCode = 2,
                 .stderrHas = {"check needs --db FILE"}},
        HostCase{.name = "PluginsOptionOnlyForCheck",
                 .args = {"--plugins", "info"},
                 .exitCode = 2,
                 .stderrHas = {"--plugins does not apply to info"}},
        HostCase{.name = "RegisterNeedsTheObjectManager",
                 .args = {"register", "--db", "x.sql"},
                 .exitCode = 2,
                 .stderrHas = {"register needs --for sfcb or --for zor"}},
        HostCase{.name = "RegisterForAnUnknownObjectManager",
                 .args = {"register", "--for", "pegasus", "--db", "x.sql"},
                 .exitCode = 2,
                 .stderrHas = {"--for must be sfcb or zor, not 'pegasus'"}},
        HostCase{.name = "CheckOfAMissingDatabase",
                 .args = {"check", "--db", "{dir}/none.db"},
                 .exitCode = 3,
                 .stderrHas = {"database {dir}/none.db: cannot read the file"}},
        HostCase{.name = "CheckOfAFileThatIsNoDatabase",
                 .files = {{"junk.db", "this is not SQLite"}},
                 .args = {"check", "--db", "{dir}/junk.db"},
                 .exitCode = 3,
                 .stderrHas = {"database {dir}/junk.db: "}},
        HostCase{
            .name = "CheckOfADatabaseWithoutTables",
            .files = {{"empty.sql", "CREATE TABLE other (x);"}},
            .args = {"check", "--db", "{dir}/empty.sql"},
            .exitCode = 1,
            .stdoutLines =
                std::vector<std::string>{
                    "error: database: no table association: the provider serves no association "
                    "class; create it as docs/database.md shows",
                    "error: database: no table plugins: the provider loads no plugin and "
                    "delivers no pair; create it (ClassName, Kind, Library, Symbol)"}},
        HostCase{
            .name = "CheckOfADefinitionTableWithoutRowid",
            .files = {{"defs.sql",
                       "CREATE TABLE association (ClassName TEXT PRIMARY KEY NOT NULL, "
                       "NameSpace TEXT) WITHOUT ROWID;\n"
                       "CREATE TABLE plugins (ClassName TEXT, Kind TEXT, Library TEXT, "
                       "Symbol TEXT);\n"}},
            .args = {"check", "--db", "{dir}/defs.sql"},
            .exitCode = 1,
            .stdoutLines =
                std::vector<std::string>{
                    "error: database: association is a table WITHOUT ROWID: the exported engine "
                    "reads the definitions in rowid order and gets none; make it an ordinary "
                    "table"}},
        HostCase{.name = "CheckAsJson",
                 .files = FixtureFiles("no_plugin_record.sql"),
                 .args = {"--format", "json", "check", "--db", "{dir}/defs.sql"},
                 .exitCode = 1,
                 .stdoutHas = {"\"errors\": 1", "\"warnings\": 0", "\"level\": \"error\"",
                               "\"table\": \"association\"", "\"row\": 1",
                               "\"className\": \"CIM_SystemDevice\"",
                               "\"message\": \"no plugin record for this class"}},
        HostCase{
            .name = "RegisterForSfcb",
            .files = {{"defs.sql", FourRows()}},
            .args = {"register", "--for", "sfcb", "--db", "{dir}/defs.sql"},
            .exitCode = 0,
            .stdoutLines = Concat(
                {SfcbHeader(),
                 SfcbStanza("CIM_SystemDevice", "instance association", "root/cimv2 root/interop"),
                 SfcbStanza("Halvet_ProfileOf", "instance association", "root/interop"),
                 SfcbStanza("Halvet_NoNamespace", "instance association", "root/cimv2"),
                 SfcbStanza("CIM_IndicationSubscription", "instance", "root/interop")}),
            .quietStderr = true},
        HostCase{
            .name = "RegisterForZorWithAFallbackNamespace",
            .files = {{"defs.sql", FourRows()}},
            .args = {"register", "--for=zor", "--namespace", "root/halvet", "--db",
                     "{dir}/defs.sql"},
            .exitCode = 0,
            .stdoutLines =
                std::vector<std::string>{
                    "# zor registration of the Halvet association provider (assoc-host register "
                    "--for zor)",
                    "# class namespaces provider library types",
                    "CIM_SystemDevice root/cimv2,root/interop Halvet_AssociationProvider "
                    "cmpiHalvet_AssociationProvider instance,association",
                    "Halvet_ProfileOf root/interop Halvet_AssociationProvider "
                    "cmpiHalvet_AssociationProvider instance,association",
                    "Halvet_NoNamespace root/halvet Halvet_AssociationProvider "
                    "cmpiHalvet_AssociationProvider instance,association",
                    "CIM_IndicationSubscription root/interop Halvet_AssociationProvider "
                    "cmpiHalvet_AssociationProvider instance"},
            .quietStderr = true},
        HostCase{.name = "RegisterMergesADefinedSubscriptionClass",
                 .files = {{"defs.sql", ReadFixture("schema.sql") +
                                            "INSERT INTO association (ClassName, NameSpace) VALUES "
                                            "('CIM_IndicationSubscription', 'root/cimv2');\n"}},
                 .args = {"register", "--for", "sfcb", "--db", "{dir}/defs.sql"},
                 .exitCode = 0,
                 .stdoutLines = Concat({SfcbHeader(), SfcbStanza("CIM_IndicationSubscription",
                                                                 "instance association",
                                                                 "root/cimv2 root/interop")})},
        HostCase{
            .name = "RegisterLeavesOutNamesThatBreakTheFile",
            .files = {{"defs.sql", ReadFixture("schema.sql") +
                                       "INSERT INTO association (ClassName, NameSpace) VALUES "
                                       "('Bad]\n[Injected', 'root/cimv2'), "
                                       "('Halvet_Ok', 'root/cimv2 extra');\n"}},
            .args = {"register", "--for", "sfcb", "--db", "{dir}/defs.sql"},
            .exitCode = 1,
            .stdoutLines = Concat({SfcbHeader(), SfcbStanza("CIM_IndicationSubscription",
                                                            "instance", "root/interop")}),
            .stderrHas = {"register: association row 1: class name 'Bad]\\n[Injected' is not a "
                          "CIM class name; the row is not registered",
                          "register: association row 2: namespace 'root/cimv2 extra' is not a CIM "
                          "namespace name; the row is not registered"}}),
    [](const testing::TestParamInfo<HostCase>& p) { return p.param.name; });

// An SQLite file given as it is: the helper's trust rule is checked on it,
// and the check never writes to it.
TEST(HostCheckFile, ReportsAnUntrustedDatabaseAndLeavesItUnchanged) {
  halvet::scenario::TempDir dir;
  ASSERT_TRUE(dir.ok()) << dir.error();
  const std::string db = dir.File("Association.db");
  std::string error;
  // This builds a real SQLite file, whereas the fixture cases pass SQL text. Only a file given as
  // it is can show both its own permissions in a finding and a write to it. The rows come from a
  // fixture with a known fault, so that there is something to report besides the file.
  ASSERT_TRUE(halvet::scenario::BuildDatabase(
      db, ReadFixture("schema.sql") + ReadFixture("no_plugin_record.sql"), &error))
      << error;
  // The mode is set after the database is built, because a newly created file has the umask
  // applied to it. It is also set before the state is recorded, so the state compared later is the
  // one the check met.
  ASSERT_EQ(::chmod(db.c_str(), 0666), 0);
  // Opens the file anew on each call, so the second call sees what is on disk after the run and
  // not a buffer from before it.
  auto contents = [&] {
    std::ifstream in(db, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  };
  const std::string before = contents();
  // Taken as late as possible before the run, after everything the test itself does to the file.
  // Reading, here or in the check, leaves the modification time alone, so any difference
  // afterwards means a write.
  struct stat was {};
  ASSERT_EQ(::stat(db.c_str(), &was), 0);

  // Neither --repo nor --plugins is given, so the findings come from the database alone.
  HostRun run = RunHost({"check", "--db", db});
  EXPECT_EQ(run.exitCode, 1) << run.err;
  const std::vector<std::string> lines = run.OutLines();
  // Fatal, because the lines below index into the vector. Two findings are expected: refusing the
  // file does not end the check, which goes on to read its rows and reports the missing plugin
  // record as well.
  ASSERT_EQ(lines.size(), 2u) << run.out;
  EXPECT_EQ(lines[0], "error: database: another user could change this file (" + db +
                          " is writable by others): the helper library reads it as no database at "
                          "all; " +
                          kWhatToChange);
  // rfind with position 0 can match only at the very start, so this tests for a prefix without
  // searching the whole line. The full wording is held by the case NoPluginRecord.
  EXPECT_EQ(lines[1].rfind("error: association row 1 (CIM_SystemDevice): no plugin record", 0), 0u)
      << lines[1];

  struct stat is {};
  ASSERT_EQ(::stat(db.c_str(), &is), 0);
  EXPECT_EQ(contents(), before);
  // Equal bytes are not enough: a rewrite with the same content would pass the comparison above
  // but move the modification time. The nanoseconds are compared too, since the run can end within
  // the same second.
  EXPECT_EQ(is.st_mtim.tv_sec, was.st_mtim.tv_sec);
  EXPECT_EQ(is.st_mtim.tv_nsec, was.st_mtim.tv_nsec);
  // SQLite keeps its rollback journal and its write-ahead log under these names beside the
  // database. Finding neither shows that the check left no such file behind in the folder.
  EXPECT_FALSE(std::filesystem::exists(db + "-journal"));
  EXPECT_FALSE(std::filesystem::exists(db + "-wal"));
}

// Paths another user could change, made as folders, links and owners that
// fixture files alone cannot give: each offending path is one finding, with
// the trust rule's reason; a trusted link is no finding.
struct PathCase {
  std::string name;
  // Builds the tree in `dir` and returns the --db argument.
  std::function<std::string(const halvet::scenario::TempDir& dir)> make;
  // As in CheckCase, 1 stands for at least one error. DatabaseTrustedLink is the case that sets 0.
  int exitCode = 1;
  std::vector<std::string> lines;  // exact stdout; {dir} is the case's folder
  // Set for cases that give a file or link to another user, which the system allows only to a
  // privileged process. They are skipped for an ordinary user, so a run without root covers fewer
  // of the ownership rules.
  bool needsRoot = false;
};

void PrintTo(const PathCase& c, std::ostream* os) { *os << c.name; }

// Customarily the uid of "nobody". What the cases need is a uid that is neither root's nor the
// caller's. The expected lines spell the number out, as in "owned by uid 65534", so the two must
// change together.
constexpr uid_t kNobody = 65534;

// Creates one folder directly in the case's folder and returns its path for the caller to build
// on. The path is returned even when a step fails; the failure is recorded and the test goes on to
// its end.
std::string MakeFolder(const halvet::scenario::TempDir& dir, const std::string& name, mode_t mode) {
  const std::string path = dir.File(name);
  EXPECT_EQ(::mkdir(path.c_str(), 0700), 0) << path;
  // mkdir applies the umask to its mode, chmod does not. Asked for 0777 under umask 022, mkdir
  // alone would create 0755, the folder would not be writable by others, and the case would find
  // nothing to report.
  EXPECT_EQ(::chmod(path.c_str(), mode), 0) << path;
  return path;
}

// The clean fixture at `path`, its plugin record naming `library`.
std::string CleanDatabase(const std::string& path, const std::string& library) {
  std::string rows = ReadFixture("clean.sql");
  const std::string marker = "{plugin:accept}";
  // The marker has to be replaced here because BuildDatabase gets the SQL directly. It must occur
  // in clean.sql: if find gave npos, replace would throw std::out_of_range and the test would
  // fail. Only the first occurrence is replaced.
  rows.replace(rows.find(marker), marker.size(), library);
  std::string error;
  EXPECT_TRUE(halvet::scenario::BuildDatabase(path, ReadFixture("schema.sql") + rows, &error))
      << error;
  return path;
}

// A database of plugin records alone, one for each of `classes`, all naming
// `library`.
std::string RecordsOnly(const std::string& path, const std::vector<std::string>& classes,
                        const std::string& library) {
  std::string sql = ReadFixture("schema.sql");
  for (const std::string& c : classes) {
    // Rows are inserted in the order of classes, so the first class is plugins row 1 in the
    // findings, the second row 2. As no association row is written, each record also draws the
    // warning that it is never used, and a case has to list those too.
    sql += "INSERT INTO plugins VALUES ('" + c + "', 'Dynamic', '" + library +
           "', 'HalvetTestCondition');\n";
  }
  std::string error;
  EXPECT_TRUE(halvet::scenario::BuildDatabase(path, sql, &error)) << error;
  return path;
}

// The library the build made for the tests. It is shared, so a case that wants other owners or
// folders works on a copy from CopyOfAccept and leaves this one as it is.
std::string Accept() {
  return halvet::scenario::TestPluginPath(halvet::scenario::TestPlugin::kAcceptAll);
}

// A copy of the accept-all plugin at `path`.
std::string CopyOfAccept(const std::string& path) {
  std::error_code failed;
  // This overload reports through the error code instead of throwing, so a failure is shown with
  // its path. Without further options it refuses to overwrite, and the target must not exist yet.
  EXPECT_TRUE(std::filesystem::copy_file(Accept(), path, failed))
      << path << ": " << failed.message();
  // Sets a mode the trust rule has nothing against, whatever the built library has. A build under
  // umask 002 can leave 0664, writable by the group, and the copy would then add a finding of its
  // own to the one the case is about.
  EXPECT_EQ(::chmod(path.c_str(), 0644), 0) << path;
  return path;
}

// The clean database in `dir`, linked from a sticky folder anyone may
// write (as /tmp is) by a link that belongs to `owner`.
std::string LinkedFromStickyFolder(const halvet::scenario::TempDir& dir, uid_t owner) {
  // The leading 1 in 01777 is the sticky bit: all may create entries, but only an entry's owner,
  // the folder's owner or root may remove or rename one. The folder is therefore accepted and the
  // link's owner decides. The database itself lies outside, directly in the case's folder.
  const std::string link = MakeFolder(dir, "sticky", 01777) + "/Association.db";
  EXPECT_EQ(::symlink(CleanDatabase(dir.File("Association.db"), Accept()).c_str(), link.c_str()),
            0);
  // lchown changes the link itself. chown would follow it and give away the database, and the
  // finding would be about the file instead of the link.
  EXPECT_EQ(::lchown(link.c_str(), owner, owner), 0);
  return link;
}

// The path findings are put together from three parts: this opening, which ends in an open
// parenthesis, then the offending path with its reason, then a consequence that starts by closing
// the parenthesis. A case writes only the middle part, for example "{dir}/open is writable by
// others".
const std::string kDatabaseFinding = "error: database: another user could change this file (";
const std::string kDatabaseConsequence =
    "): the helper library reads it as no database at all; " + kWhatToChange;
// The counterpart for plugin libraries. Cases put "error: ", the record's prefix and the opening
// words before it themselves, since the record differs from case to case.
const std::string kPluginConsequence = "): the provider never loads it; " + kWhatToChange;

class HostCheckPaths : public testing::TestWithParam<PathCase> {};

TEST_P(HostCheckPaths, ReportsEachPathAnotherUserCouldChange) {
  const PathCase& c = GetParam();
  // Must come before make is called: without root its chown or lchown would fail and the case
  // would be reported as failed instead of skipped. GTEST_SKIP also returns from the test.
  if (c.needsRoot && ::geteuid() != 0) GTEST_SKIP() << "giving a file away needs root";
  halvet::scenario::TempDir dir;
  ASSERT_TRUE(dir.ok()) << dir.error();
  // The case table is set up before there is any folder, so it holds functions, and the tree is
  // built only now. make records its own failures with EXPECT, and the check still runs
  // afterwards.
  const std::string db = c.make(dir);
  // The plugins are not opened, as --plugins is missing, yet the cases expect findings about
  // plugin paths: ownership and permissions are judged from the file system without loading
  // anything.
  HostRun run = RunHost({"check", "--db", db});
  EXPECT_EQ(run.exitCode, c.exitCode) << run.out << run.err;
  std::vector<std::string> expected;
  // The folder's name is known only at run time, so the table writes {dir} and each line is filled
  // in here before the comparison.
  for (const std::string& line : c.lines) expected.push_back(Expand(line, dir.path()));
  // Comparing the whole list also fails on an additional finding. That holds the rule that one bad
  // path is reported once, and that a folder above the case's own adds nothing.
  EXPECT_EQ(run.OutLines(), expected) << run.err;
}

using Dir = const halvet::scenario::TempDir&;

INSTANTIATE_TEST_SUITE_P(
    Paths, HostCheckPaths,
    testing::Values(
        PathCase{.name = "DatabaseInAFolderOthersMayWrite",
                 .make =
                     [](Dir d) {
                       // The same open permissions as the sticky folder below but without the
                       // sticky bit, so others could replace the entry. The database file is not
                       // at fault, and the finding has to name the folder.
                       return CleanDatabase(MakeFolder(d, "open", 0777) + "/Association.db",
                                            Accept());
                     },
                 .lines = {kDatabaseFinding + "{dir}/open is writable by others" +
                           kDatabaseConsequence}},
        PathCase{.name = "DatabaseInAGroupWritableFolder",
                 .make =
                     [](Dir d) {
                       // 0775 gives write permission to the group but not to others, and the
                       // reason must change with it: "by its group" instead of "by others".
                       return CleanDatabase(MakeFolder(d, "shared", 0775) + "/Association.db",
                                            Accept());
                     },
                 .lines = {kDatabaseFinding + "{dir}/shared is writable by its group" +
                           kDatabaseConsequence}},
        PathCase{.name = "DatabaseLinkOfAnotherUser",
                 .make = [](Dir d) { return LinkedFromStickyFolder(d, kNobody); },
                 .lines = {kDatabaseFinding +
                           "{dir}/sticky/Association.db is a symbolic link owned by uid 65534 in a "
                           "folder others can write" +
                           kDatabaseConsequence},
                 .needsRoot = true},
        PathCase{.name = "DatabaseTrustedLink",
                 .make = [](Dir d) { return LinkedFromStickyFolder(d, ::geteuid()); },
                 .exitCode = 0,
                 .lines = {}},
        PathCase{.name = "PluginInAFolderOthersMayWrite",
                 .make =
                     [](Dir d) {
                       // Only the library lies in the open folder. The database stays directly in
                       // the case's folder, so the one finding belongs to the plugin record and
                       // none to the database.
                       return CleanDatabase(
                           d.File("Association.db"),
                           CopyOfAccept(MakeFolder(d, "open", 0777) + "/libaccept.so"));
                     },
                 .lines = {"error: " + kPlugin +
                           "another user could change this plugin library "
                           "({dir}/open is writable by others" +
                           kPluginConsequence}},
        PathCase{.name = "PluginOfAnotherUser",
                 .make =
                     [](Dir d) {
                       const std::string library = CopyOfAccept(d.File("libaccept.so"));
                       // The copy has mode 0644, which nobody but the owner can write, so its
                       // owner is the only thing left to object to. A file's owner can change it
                       // whatever the mode says.
                       EXPECT_EQ(::chown(library.c_str(), kNobody, kNobody), 0);
                       return CleanDatabase(d.File("Association.db"), library);
                     },
                 .lines = {"error: " + kPlugin +
                           "another user could change this plugin library "
                           "({dir}/libaccept.so is owned by uid 65534" +
                           kPluginConsequence},
                 .needsRoot = true},
        // Two records of one refused library: one finding, on the first.
        PathCase{.name = "OneFindingPerLibrary",
                 .make =
                     [](Dir d) {
                       const std::string library =
                           CopyOfAccept(MakeFolder(d, "shared", 0775) + "/libaccept.so");
                       // Both records name the same path in a folder of mode 0775. The expected
                       // output is three lines: a warning for each unused record, then a single
                       // error that carries the number and class of the first record, row 1 with
                       // CIM_A.
                       return RecordsOnly(d.File("Association.db"), {"CIM_A", "CIM_B"}, library);
                     },
                 .lines = {"warning: plugins row 1 (CIM_A): no association row defines this "
                           "class: the record is never used",
                           "warning: plugins row 2 (CIM_B): no association row defines this "
                           "class: the record is never used",
                           "error: plugins row 1 (CIM_A): another user could change this plugin "
                           "library ({dir}/shared is writable by its group" +
                               kPluginConsequence}}),
    [](const testing::TestParamInfo<PathCase>& p) { return p.param.name; });

// The demo's definitions, with the demo plugin built here and the demo
// repository, hold nothing the provider would stumble on.
TEST(HostCheckDemo, DemoDatabaseChecksClean) {
#ifndef DEMO_PLUGIN_PATH
  // The path of the demo plugin comes from the build as a macro. Without it the marker in the
  // demo's SQL could not be filled in, so the test is skipped and not failed.
  GTEST_SKIP() << "this tree builds no demo plugin";
#else
  std::ifstream in(std::string(DEMO_DIR) + "/association.sql.in", std::ios::binary);
  // Checked here so that a missing template is reported as such. An empty text would otherwise go
  // to the check and come back as findings about missing tables.
  ASSERT_TRUE(in.is_open());
  std::ostringstream text;
  text << in.rdbuf();
  std::string sql = text.str();
  const std::string marker = "@PLUGIN@";
  // Replaces every occurrence. The search resumes where the path was just inserted, so the path
  // must not itself contain the marker, or the loop would find it again without end.
  for (std::size_t at = sql.find(marker); at != std::string::npos; at = sql.find(marker, at)) {
    sql.replace(at, marker.size(), DEMO_PLUGIN_PATH);
  }
  halvet::scenario::TempDir dir;
  ASSERT_TRUE(dir.ok()) << dir.error();
  // Written as SQL text, which check accepts as well as an SQLite file. An empty path returned
  // from here means that the file could not be written.
  const std::string db = dir.WriteFile("association.sql", sql);
  ASSERT_FALSE(db.empty());
  HostRun run = RunHost(
      {"check", "--db", db, "--repo", std::string(DEMO_DIR) + "/repository.json", "--plugins"});
  EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
  // The exit code alone would not do, because warnings also end with 0. Empty output is what shows
  // that the demo has no finding of either level.
  EXPECT_EQ(run.out, "") << run.err;
#endif
}

}  // namespace
}  // namespace hosttest
