// Building the global definition table from a fixture database through the
// helper library, releasing it and building it again.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <ostream>
#include <string>

#include "halvet/cimom.h"
#include "halvet/definitions.h"
#include "scenario/build_paths.h"
#include "scenario/database.h"
#include "scenario/isolated.h"
#include "scenario/temp_dir.h"

// The helper library's FreeDBData as the provider reaches it from this
// program (exported from it, so it comes first in the process's symbol
// lookup): counts the calls and hands each on to the helper's own.
std::atomic<int> g_freeDBDataCalls{0};

// The C linkage keeps the symbol name plain, so that a lookup of "FreeDBData" can find this
// definition.
extern "C" void FreeDBData(AssociationRow** rows, int rowCount) {
  ++g_freeDBDataCalls;
  using Release = void (*)(AssociationRow**, int);
  // RTLD_NEXT searches the libraries after this program. A default lookup could return this very
  // function and recurse without end. The static keeps the address after the first call.
  static const auto helpers = reinterpret_cast<Release>(dlsym(RTLD_NEXT, "FreeDBData"));
  // When no later library has the symbol, the call is only counted.
  if (helpers != nullptr) helpers(rows, rowCount);
}

namespace {

using halvet::scenario::Output;
using halvet::scenario::RunIsolated;
using halvet::scenario::ScenarioFiles;

// Only ClassName is required. Halvet_Bare leaves its list columns NULL, and a later test inserts a
// row with nothing but a name.
constexpr const char kSchema[] = R"sql(
CREATE TABLE association (
  ClassName TEXT NOT NULL, NameSpace TEXT, LeftClass TEXT, RightClass TEXT,
  PropertyNames TEXT, PropertyTypes TEXT, StaticLeftClasses TEXT, StaticRightClasses TEXT,
  DynamicLeftClassList TEXT, DynamicRightClassList TEXT, StaticInstanceSource TEXT);
)sql";

// Five definitions: a full one, the same class again in other letter case, one
// without properties, one with 14 and one with 15 properties.
constexpr const char kDefinitions[] = R"sql(
INSERT INTO association VALUES ('Halvet_FanSensor', 'root/cimv2', 'CIM_Fan', 'CIM_Sensor',
  '["Antecedent", "Dependent", "Label", "Odd"]', '["REF", "ref", "string", "uint8"]',
  '["CIM_Fan"]', '["CIM_Sensor", "CIM_NumericSensor"]',
  '["CIM_Fan;CIM_PowerSupply", "CIM_Chassis"]', '["CIM_Sensor", "CIM_NumericSensor;CIM_Sensor"]',
  'fan_sensor_rows');
INSERT INTO association VALUES ('HALVET_FANSENSOR', 'root/cimv2', 'CIM_Fan', 'CIM_Sensor',
  '["Antecedent", "Dependent"]', '["REF", "REF"]', NULL, NULL, '["CIM_Fan"]', '["CIM_Sensor"]',
  NULL);
INSERT INTO association VALUES ('Halvet_Bare', 'root/interop', 'CIM_A', 'CIM_B',
  NULL, NULL, NULL, NULL, NULL, NULL, NULL);
INSERT INTO association VALUES ('Halvet_Fourteen', 'root/cimv2', 'CIM_A', 'CIM_B',
  '["P1","P2","P3","P4","P5","P6","P7","P8","P9","P10","P11","P12","P13","P14"]',
  '["REF","REF","uint16","uint32","uint64","string","dateTime","uint16A","stringA","boolean",
    "string","string","string","string"]',
  NULL, NULL, '["CIM_A"]', '["CIM_B"]', NULL);
INSERT INTO association VALUES ('Halvet_Fifteen', 'root/cimv2', 'CIM_A', 'CIM_B',
  '["P1","P2","P3","P4","P5","P6","P7","P8","P9","P10","P11","P12","P13","P14","P15"]',
  '["REF","REF","string","string","string","string","string","string","string","string",
    "string","string","string","string","string"]',
  NULL, NULL, '["CIM_A"]', '["CIM_B"]', NULL);
)sql";

// A database file of the given SQL text in its own directory.
class FixtureDatabase {
 public:
  explicit FixtureDatabase(const std::string& sql) {
    std::string error;
    // The database is built only if the directory could be made. The error then comes from
    // whichever of the two steps failed, and callers check ok() before they use the path.
    path_ = dir_.File("association.db");
    ok_ = dir_.ok() && halvet::scenario::BuildDatabase(path_, sql, &error);
    error_ = dir_.ok() ? error : dir_.error();
  }
  bool ok() const { return ok_; }
  const std::string& error() const { return error_; }
  const std::string& path() const { return path_; }

  // Runs more SQL on the same file (the one the scenario binds).
  bool Run(const std::string& sql) const {
    // Starts as null so that the close below is valid on every path.
    sqlite3* db = nullptr;
    bool done = sqlite3_open(path_.c_str(), &db) == SQLITE_OK &&
                sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    // Needed after a failed open too, since SQLite may hand back a handle even then; closing a
    // null handle does nothing.
    sqlite3_close(db);
    return done;
  }

 private:
  halvet::scenario::TempDir dir_;
  std::string path_;
  std::string error_;
  bool ok_ = false;
};

// Sets only the association database and leaves the other scenario files at their defaults.
ScenarioFiles WithDatabase(const FixtureDatabase& database) {
  ScenarioFiles files;
  files.associationDatabase = database.path();
  return files;
}

// Lets a null text be compared and printed, so a missing entry shows as "<null>" in the report and
// is not dereferenced.
std::string TextOr(const char* text) { return text != nullptr ? text : "<null>"; }

TEST(DefinitionStore, BuildsOneEntryPerRowInRowOrder) {
  FixtureDatabase database(std::string(kSchema) + kDefinitions);
  ASSERT_TRUE(database.ok()) << database.error();
  auto result = RunIsolated(WithDatabase(database), [](Output& out) {
    // A failed build returns at once, because the checks that follow index the table. Most later
    // checks only record their result, so one run reports several differences.
    if (!out.CheckEqual("build", GetGlobalStructure(&g_Association), 0)) return 1;
    // Rows are read by fixed index below, so the count has to be right first.
    if (!out.CheckEqual("entries", g_Association_Count, 5)) return 1;
    const AssociationEntry& full = g_Association[0];
    out.CheckEqual("ClassName", full.ClassName, "Halvet_FanSensor");
    out.CheckEqual("NameSpace", full.NameSpace, "root/cimv2");
    out.CheckEqual("LeftClass", full.LeftClass, "CIM_Fan");
    out.CheckEqual("RightClass", full.RightClass, "CIM_Sensor");
    out.CheckEqual("StaticInstanceSource", full.StaticInstanceSource, "fan_sensor_rows");
    // The count guards the slots: Properties[3] is read only when there are exactly four.
    if (out.CheckEqual("PropertyCount", full.PropertyCount, 4)) {
      out.CheckEqual("property 0", full.Properties[0].name, "Antecedent");
      out.CheckEqual("type 0", full.Properties[0].data.type, CMPI_ref);
      // The fixture writes this type as "ref" and the first as "REF"; both have to give CMPI_ref.
      out.CheckEqual("type 1 (any letter case)", full.Properties[1].data.type, CMPI_ref);
      out.CheckEqual("type 2", full.Properties[2].data.type, CMPI_string);
      // The type text "uint8" is not one the builder maps. The property keeps its slot with type
      // 0, so the positions of names and types stay aligned.
      out.CheckEqual("unknown type", full.Properties[3].data.type, 0);
      out.CheckEqual("state", full.Properties[2].data.state, 0);
      out.CheckEqual("value", static_cast<long long>(full.Properties[2].data.value.uint64), 0);
    }
    if (out.CheckEqual("StaticRightCount", full.StaticRightCount, 2)) {
      out.CheckEqual("static right 1", TextOr(full.StaticRightClasses[1]), "CIM_NumericSensor");
    }
    out.CheckEqual("StaticLeftCount", full.StaticLeftCount, 1);
    // Both dynamic lists must have two entries before the second one is read.
    if (out.CheckEqual("DynamicLeftCount", full.DynamicLeftCount, 2) &&
        out.CheckEqual("DynamicRightCount", full.DynamicRightCount, 2)) {
      // A rule with semicolons stays one text: the left column holds two entries, and the first is
      // "CIM_Fan;CIM_PowerSupply" undivided.
      out.CheckEqual("left rule 0", TextOr(full.DynamicLeftClassList[0]),
                     "CIM_Fan;CIM_PowerSupply");
      out.CheckEqual("right rule 1", TextOr(full.DynamicRightClassList[1]),
                     "CIM_NumericSensor;CIM_Sensor");
    }
    // The third row has NULL in every column after RightClass. That gives a count of 0 with a null
    // slot pointer for the properties, and an empty text for the instance source.
    const AssociationEntry& bare = g_Association[2];
    out.CheckEqual("bare NameSpace", bare.NameSpace, "root/interop");
    out.CheckEqual("bare PropertyCount", bare.PropertyCount, 0);
    out.Check(bare.Properties == nullptr, "no slots without properties");
    out.CheckEqual("bare StaticInstanceSource", bare.StaticInstanceSource, "");

    // Rows 0 and 1 hold the same class in different letter case, so the last match is 1 and not 0.
    out.CheckEqual("Map_Class last match", Map_Class("Halvet_FanSensor"), 1);
    out.CheckEqual("Map_Class other case", Map_Class("halvet_bare"), 2);
    out.CheckEqual("Map_Class unknown", Map_Class("Halvet_None"), -1);

    AssocRequest request{};
    out.CheckEqual("14 properties copied",
                   GetCurrentPropertyList(&request, Map_Class("Halvet_Fourteen")), 0);
    out.CheckEqual("14 slots", request.propertyCount, 14);
    // Names in the fixture start at P1 while slots start at 0, so slot 13 holds P14.
    out.CheckEqual("slot 13", request.properties[13].name, "P14");
    // Slot 8 is the ninth type in the fixture, "stringA".
    out.CheckEqual("slot 8 type", request.properties[8].data.type, CMPI_stringA);
    // A fresh request, so the 14 properties copied above cannot be taken for something the refused
    // copy left behind.
    AssocRequest refused{};
    out.CheckEqual("15 properties refused",
                   GetCurrentPropertyList(&refused, Map_Class("Halvet_Fifteen")), -1);
    out.CheckEqual("refusal code", refused.errorCode, CMPI_RC_ERR_FAILED);
    out.CheckEqual("refusal text", TextOr(refused.errorMessage), "Maximum property count reached");
    out.CheckEqual("nothing copied", refused.propertyCount, 0);

    freeGlobalStructure(&g_Association);
    out.Check(g_Association == nullptr, "released table is gone");
    // A lookup without a table has to answer -1. Halvet_Bare was found at 2 before the release, so
    // this result comes from the release itself.
    out.CheckEqual("Map_Class after release", Map_Class("Halvet_Bare"), -1);
    return 0;
  });
  // The checks inside the scenario reach the test only through this result; Describe adds its
  // account to the failure message.
  EXPECT_TRUE(result.Succeeded()) << Describe(result);
}

TEST(DefinitionStore, ABuiltTableIsKeptUntilReleasedThenReadAgain) {
  FixtureDatabase database(std::string(kSchema) + kDefinitions);
  ASSERT_TRUE(database.ok()) << database.error();
  auto result = RunIsolated(WithDatabase(database), [&](Output& out) {
    if (!out.CheckEqual("build", GetGlobalStructure(&g_Association), 0)) return 1;
    // Remembered to tell a kept table from one rebuilt with equal contents.
    AssociationEntry* built = g_Association;
    // The row goes into the file after the first build, so whether Halvet_Later is found shows if
    // the database was read again.
    if (!database.Run("INSERT INTO association (ClassName) VALUES ('Halvet_Later');")) {
      out.Line("cannot add a row");
      return 1;
    }
    // Answers success although nothing is read: with a table in place the build leaves it as it
    // is.
    out.CheckEqual("second build", GetGlobalStructure(&g_Association), 0);
    out.Check(g_Association == built, "the built table is kept");
    out.CheckEqual("entries of the kept table", g_Association_Count, 5);
    out.CheckEqual("new row not read", Map_Class("Halvet_Later"), -1);

    freeGlobalStructure(&g_Association);
    freeGlobalStructure(&g_Association);  // a second release does nothing
    out.CheckEqual("rebuild", GetGlobalStructure(&g_Association), 0);
    // The five original rows and the added one make 6, and the new row comes last, at index 5.
    out.CheckEqual("entries after rebuild", g_Association_Count, 6);
    out.CheckEqual("new row read", Map_Class("Halvet_Later"), 5);
    freeGlobalStructure(&g_Association);
    return 0;
  });
  EXPECT_TRUE(result.Succeeded()) << Describe(result);
}

struct FailureCase {
  const char* label;
  const char* sql;  // nullptr: no database file at all
};

class DefinitionStoreFailure : public testing::TestWithParam<FailureCase> {};

TEST_P(DefinitionStoreFailure, LeavesNoTable) {
  // Built only for cases with SQL, and declared outside the scenario so that the file's owner
  // lives until the run is over.
  std::optional<FixtureDatabase> database;
  ScenarioFiles files;
  if (GetParam().sql != nullptr) {
    database.emplace(GetParam().sql);
    ASSERT_TRUE(database->ok()) << database->error();
    files = WithDatabase(*database);
  }
  auto result = RunIsolated(files, [](Output& out) {
    // A failed build has to leave a null pointer and a count of 0 together, so that no lookup
    // works on a partly built table.
    out.CheckEqual("build", GetGlobalStructure(&g_Association), -1);
    out.Check(g_Association == nullptr, "no table");
    out.CheckEqual("entries", g_Association_Count, 0);
    return 0;
  });
  EXPECT_TRUE(result.Succeeded()) << Describe(result);
}

// A table without rows counts as a failure, just like a missing file or a missing association
// table. In MalformedList the property names are the bare word Antecedent where a list in brackets
// is expected.
INSTANTIATE_TEST_SUITE_P(
    Databases, DefinitionStoreFailure,
    testing::Values(FailureCase{"NoDatabase", nullptr}, FailureCase{"NoRows", kSchema},
                    FailureCase{"NoAssociationTable", "CREATE TABLE plugins (ClassName TEXT);"},
                    FailureCase{"MalformedList",
                                "CREATE TABLE association (ClassName TEXT, PropertyNames TEXT, "
                                "PropertyTypes TEXT); INSERT INTO association VALUES ('Halvet_A', "
                                "'Antecedent', 'REF');"}),
    [](const testing::TestParamInfo<FailureCase>& param) { return param.param.label; });

// Every block of the answer assoc_get_global_data gives is the builder's own:
// the build releases what it does not keep itself, on success and on every
// failure, and never hands that answer to FreeDBData (the release of the
// provider's row queries). The sanitizer build finds a block left over.
struct AnswerCase {
  const char* label;
  std::string sql;  // empty: no database file at all
  // Return value expected from GetGlobalStructure: 0 when a table is built, -1 otherwise.
  int build;
};

// GoogleTest finds this overload by argument type and prints the label in place of the whole SQL
// text.
void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.label; }

class GlobalAnswerRelease : public testing::TestWithParam<AnswerCase> {};

// Runs the build with the counting FreeDBData in place and expects the count to stay at 0 whether
// the build succeeds or fails.
TEST_P(GlobalAnswerRelease, IsTheBuildersOwn) {
  const AnswerCase& c = GetParam();
  std::optional<FixtureDatabase> database;
  ScenarioFiles files;
  if (!c.sql.empty()) {
    database.emplace(c.sql);
    ASSERT_TRUE(database->ok()) << database->error();
    files = WithDatabase(*database);
  }
  auto result = RunIsolated(files, [&](Output& out) {
    // The check means something only when the provider's calls reach ours.
    if (!out.Check(dlsym(RTLD_DEFAULT, "FreeDBData") == reinterpret_cast<void*>(&FreeDBData),
                   "FreeDBData of this program is not the one the process finds")) {
      return 1;
    }
    // Cleared right before the build, so an earlier call cannot be charged to it.
    g_freeDBDataCalls = 0;
    out.CheckEqual("build", GetGlobalStructure(&g_Association), c.build);
    // Read before the release below, so the number covers the build alone.
    out.CheckEqual("FreeDBData calls", g_freeDBDataCalls.load(), 0);
    // Also runs after a failed build, where there is no table and nothing to release.
    freeGlobalStructure(&g_Association);
    return 0;
  });
  EXPECT_TRUE(result.Succeeded()) << Describe(result);
}

// One case succeeds and three fail at different points: no rows to keep, no file to open, and a
// list that cannot be parsed after its row was read.
INSTANTIATE_TEST_SUITE_P(
    Answers, GlobalAnswerRelease,
    testing::Values(AnswerCase{"Built", std::string(kSchema) + kDefinitions, 0},
                    AnswerCase{"NoRows", kSchema, -1}, AnswerCase{"NoDatabase", "", -1},
                    AnswerCase{"MalformedList",
                               "CREATE TABLE association (ClassName TEXT, PropertyNames TEXT, "
                               "PropertyTypes TEXT); INSERT INTO association VALUES ("
                               "'Halvet_A', 'Antecedent', 'REF');",
                               -1}),
    [](const testing::TestParamInfo<AnswerCase>& param) { return param.param.label; });

// The table's four lists are released text by text up to the list's count or
// its first NULL entry, whichever comes first; what lies past either is not
// the table's and is left alone (here: texts in this program's own memory,
// which free() would refuse). The sanitizer build finds a text of the table
// that was not released.
char g_notTheTables[] = "not the table's";

// The count is set by the shape itself and does not have to agree with the array's length; the
// cases below depend on that difference.
struct ListShape {
  const char* label;
  // Makes one list of the entry and its count.
  std::function<char**(int*)> make;
};

// Allocated with malloc because the table's release ends in free(), which must not be given memory
// from new or a literal. The extra byte holds the terminator.
char* Text(const char* text) {
  char* copy = static_cast<char*>(std::malloc(std::strlen(text) + 1));
  if (copy != nullptr) std::strcpy(copy, text);
  return copy;
}

// Has exactly as many slots as texts and adds no closing NULL, so a list without a null entry is
// bounded by its count alone. The array comes from calloc because the table's release frees it as
// well.
char** Array(std::initializer_list<char*> texts) {
  auto** array = static_cast<char**>(std::calloc(texts.size(), sizeof(char*)));
  std::size_t i = 0;
  for (char* text : texts) array[i++] = text;
  return array;
}

void PrintTo(const ListShape& shape, std::ostream* os) { *os << shape.label; }

class TableRelease : public testing::TestWithParam<ListShape> {};

// Lays the table out by hand, gives every list of both entries the same shape, and leaves the rest
// to freeGlobalStructure.
TEST_P(TableRelease, StopsAtTheCountOrTheFirstNull) {
  const ListShape& shape = GetParam();
  // Needs no database, since nothing is built here.
  auto result = RunIsolated(ScenarioFiles{}, [&](Output& out) {
    // Zeroed, so the members not set below, Properties among them, are null or 0. Two entries make
    // the release go past the first, which gives eight lists in all, each with its own
    // allocations.
    auto* entries = static_cast<AssociationEntry*>(std::calloc(2, sizeof(AssociationEntry)));
    for (int i = 0; i < 2; ++i) {
      AssociationEntry& entry = entries[i];
      entry.StaticLeftClasses = shape.make(&entry.StaticLeftCount);
      entry.StaticRightClasses = shape.make(&entry.StaticRightCount);
      entry.DynamicLeftClassList = shape.make(&entry.DynamicLeftCount);
      entry.DynamicRightClassList = shape.make(&entry.DynamicRightCount);
    }
    // Publishes the pointer and the count together, as the release depends on both.
    g_Association = entries;
    g_Association_Count = 2;
    freeGlobalStructure(&g_Association);
    out.Check(g_Association == nullptr, "the table is still published");
    out.CheckEqual("entries", g_Association_Count, 0);
    // The foreign text must still be readable and unchanged after the release has passed over
    // lists that contain it.
    out.CheckEqual("foreign text", std::string(g_notTheTables), "not the table's");
    return 0;
  });
  EXPECT_TRUE(result.Succeeded()) << Describe(result);
}

INSTANTIATE_TEST_SUITE_P(
    Lists, TableRelease,
    testing::Values(ListShape{"WholeList",
                              [](int* count) {
                                *count = 2;
                                // Count and length agree, so both texts have to be released.
                                return Array({Text("CIM_A"), Text("CIM_B")});
                              }},
                    ListShape{"NullEntryBeforeTheCount",
                              [](int* count) {
                                *count = 3;
                                // The count says 3, but the release must stop at the null in slot
                                // 1. Slot 0 is freed, and the foreign text in slot 2 is never
                                // reached.
                                return Array({Text("CIM_A"), nullptr, g_notTheTables});
                              }},
                    ListShape{"CountBeforeTheEnd",
                              [](int* count) {
                                *count = 1;
                                // No null ends this list. The count of 1 is what keeps the release
                                // from slot 1, which holds the foreign text.
                                return Array({Text("CIM_A"), g_notTheTables});
                              }},
                    ListShape{"NoArray",
                              [](int* count) {
                                *count = 3;
                                // A count of 3 without an array: the pointer has to be checked
                                // before any entry is read.
                                return static_cast<char**>(nullptr);
                              }}),
    [](const testing::TestParamInfo<ListShape>& param) { return param.param.label; });

// Checks a side effect of the build: besides filling the table, it selects the object manager and
// opens its client library.
TEST(DefinitionStore, BuildingBindsTheObjectManagerClient) {
  if (halvet::scenario::ZorClientStandIn().empty()) GTEST_SKIP() << "no zor client in this build";
  FixtureDatabase database(std::string(kSchema) + kDefinitions);
  ASSERT_TRUE(database.ok()) << database.error();
  ScenarioFiles files = WithDatabase(database);
  // The scenario is given both the sign that zord is present and the library to load for it.
  files.zordPresent = true;
  files.zorClientLibrary = halvet::scenario::ZorClientStandIn();
  auto result = RunIsolated(files, [](Output& out) {
    // Establishes that nothing is bound yet, so the kind found afterwards must come from the build
    // in between.
    out.CheckEqual("kind before", g_interface, CIMOM_NONE);
    out.CheckEqual("build", GetGlobalStructure(&g_Association), 0);
    out.CheckEqual("kind after", g_interface, CIMOM_ZOR);
    // The kind alone would not show that a library was opened; the handle does.
    out.Check(g_handle != nullptr, "client handle");
    freeGlobalStructure(&g_Association);
    return 0;
  });
  EXPECT_TRUE(result.Succeeded()) << Describe(result);
}

}  // namespace
