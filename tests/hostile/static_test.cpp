// Stored association rows as careless hands leave them, read by the exported
// engine's static pass: NULL and 100 kB values, references that are no
// paths, tables that are missing, unlisted or views, odd table and column
// names, more columns than slots, 1,000-class static lists and 10,000 rows.
// A bad row is skipped, a bad table yields nothing, and the rows around them
// are still delivered.
#include <gtest/gtest.h>

#include <ostream>

#include "halvet/request.h"
#include "world.h"

namespace hostile_test {
namespace {

using StaticRow = std::vector<std::optional<std::string>>;

std::string Ref(std::string_view name, std::string_view cls, std::string_view id) {
  return std::string(name) + "=root/cimv2:" + std::string(cls) + ".DeviceID=\"" + std::string(id) +
         "\"";
}

StaticRow Stored(std::string_view fan, std::string_view sensor, std::string label = "label") {
  return {Ref("Antecedent", "CIM_Fan", fan), Ref("Dependent", "CIM_Sensor", sensor),
          std::move(label)};
}

std::string Identifier(std::string_view name) {
  std::string out = "\"";
  for (char c : name) {
    out.push_back(c);
    if (c == '"') out.push_back('"');
  }
  return out + "\"";
}

// The static definition of Halvet_FanSensor: its rows stored in `table`.
Row StaticDefinition(std::string table, std::string staticLeft = R"(["CIM_Fan"])") {
  Row row;
  row.propertyNames = R"(["Antecedent", "Dependent", "Label"])";
  row.propertyTypes = R"(["REF", "REF", "string"])";
  row.staticLeft = std::move(staticLeft);
  row.staticRight = R"(["CIM_Sensor"])";
  row.staticSource = std::move(table);
  return row;
}

// Table `table` with `columns`, listed for Halvet_FanSensor, with `rows`.
std::string TableSql(std::string_view table, const std::vector<std::string>& columns,
                     const std::vector<StaticRow>& rows, bool listed = true) {
  std::string sql = "CREATE TABLE " + Identifier(table) + " (";
  for (std::size_t i = 0; i < columns.size(); ++i) {
    sql += (i == 0 ? "" : ", ") + Identifier(columns[i]);
  }
  sql += ");\nBEGIN;\n";
  if (listed) {
    sql += "INSERT INTO static_sources VALUES (" + Literal(table) + ", 'Halvet_FanSensor');\n";
  }
  for (const StaticRow& row : rows) {
    sql += "INSERT INTO " + Identifier(table) + " VALUES (";
    for (std::size_t i = 0; i < row.size(); ++i) {
      sql += (i == 0 ? "" : ", ") + (row[i] ? Literal(*row[i]) : std::string("NULL"));
    }
    sql += ");\n";
  }
  return sql + "COMMIT;\n";
}

const std::vector<std::string> kThreeColumns = {"Antecedent", "Dependent", "Label"};
constexpr int kManyStoredRows = 10000;

struct StaticCase {
  std::string name;
  std::string sql;  // definition and tables, appended to BaseSql(false)
  std::vector<std::string> delivered;
};

void PrintTo(const StaticCase& c, std::ostream* os) { *os << c.name; }

class StaticRowsTest : public testing::TestWithParam<StaticCase> {};

// Enumerates the instance names of Halvet_FanSensor by the static pass
// alone, as an outside component does for the stored rows of a class, then
// the same through the sound definition's engine call.
TEST_P(StaticRowsTest, BadRowsAreSkippedAndTheRestDelivered) {
  const StaticCase& c = GetParam();
  auto r = RunWithSql(BaseSql(false) + c.sql, [&](Scene& scene) {
    auto associate =
        reinterpret_cast<int (*)(AssocRequest*)>(scene.session.Symbol<void>("Associate"));
    if (!scene.out.Check(associate != nullptr, "no Associate")) return 1;
    host::EngineArguments arguments;
    arguments.operation = host::EngineOperation::EnumInstanceNames;
    host::EngineCallOptions options;
    options.run = [&](host::EngineRequest& engine) { return associate(&engine.request()); };
    const host::EngineOutcome o =
        host::RunEngineCall(scene.session, "root/cimv2:Halvet_FanSensor", arguments, options);
    scene.out.CheckEqual("setup", o.setupError, "");
    scene.out.Check(o.called, "Associate not called");
    scene.out.Check(o.result.violations.empty(), "result rules broken");
    scene.out.CheckEqual("delivered", sc::JoinItems(sc::ShortItems(o.result)),
                         sc::JoinItems(c.delivered));
    CheckSoundDefinitionWorks(scene, true);
    return 0;
  });
  EXPECT_TRUE(r.Succeeded()) << sc::Describe(r);
}

std::string Pair(std::string_view fan, std::string_view sensor) {
  return "Halvet_FanSensor(Antecedent=" + std::string(fan) + ",Dependent=" + std::string(sensor) +
         ")";
}

std::string WithTable(std::string table, const std::vector<std::string>& columns,
                      const std::vector<StaticRow>& rows) {
  return RowSql(StaticDefinition(table)) + TableSql(table, columns, rows);
}

std::vector<StaticCase> Cases() {
  const std::string huge = LongText("x", 100000);
  std::vector<StaticRow> many;
  for (int i = 0; i < kManyStoredRows; ++i) many.push_back(Stored("fan1", "sensor1"));
  std::vector<std::string> twenty;
  StaticRow twentyValues = Stored("fan1", "sensor1");
  for (int i = 0; i < 20; ++i) {
    twenty.push_back(i < 3 ? kThreeColumns[static_cast<std::size_t>(i)] : "C" + std::to_string(i));
    if (i >= 3) twentyValues.push_back("v");
  }
  std::string thousand = "[";
  for (int i = 0; i < 1000; ++i) thousand += "\"Halvet_C" + std::to_string(i) + "\", ";
  thousand += "\"CIM_Fan\"]";
  return {
      {"SoundRows",
       WithTable("fan_rows", kThreeColumns, {Stored("fan1", "sensor1"), Stored("fan2", "sensor2")}),
       {Pair("fan1", "sensor1"), Pair("fan2", "sensor2")}},
      {"RowOfNulls",
       WithTable("fan_rows", kThreeColumns,
                 {StaticRow{std::nullopt, std::nullopt, std::nullopt}, Stored("fan2", "sensor2")}),
       {Pair("fan2", "sensor2")}},
      {"EmptyTexts",
       WithTable("fan_rows", kThreeColumns, {StaticRow{"", "", ""}, Stored("fan2", "sensor2")}),
       {Pair("fan2", "sensor2")}},
      // A 100 kB reference is read cut at 255 characters, which is no path.
      {"HugeValues",
       WithTable("fan_rows", kThreeColumns,
                 {StaticRow{"Antecedent=" + huge, Ref("Dependent", "CIM_Sensor", "sensor1"), huge},
                  Stored("fan2", "sensor2", huge)}),
       {Pair("fan2", "sensor2")}},
      {"ReferencesThatAreNoPaths",
       WithTable("fan_rows", kThreeColumns,
                 {StaticRow{"root/cimv2:CIM_Fan.DeviceID=\"fan1\"",
                            Ref("Dependent", "CIM_Sensor", "sensor1"), "no equals sign"},
                  StaticRow{"Antecedent=", "Dependent=", "empty paths"},
                  StaticRow{"Antecedent=:.=\"", "Dependent==\"\"\"", "garbage"},
                  Stored("fan2", "sensor2")}),
       {Pair("fan2", "sensor2")}},
      {"ListedTableMissing",
       RowSql(StaticDefinition("fan_rows")) +
           "INSERT INTO static_sources VALUES ('fan_rows', 'Halvet_FanSensor');\n",
       {}},
      {"TableNotListed",
       RowSql(StaticDefinition("fan_rows")) +
           TableSql("fan_rows", kThreeColumns, {Stored("fan1", "sensor1")}, false),
       {}},
      {"ListedForAnotherClass",
       RowSql(StaticDefinition("fan_rows")) +
           TableSql("fan_rows", kThreeColumns, {Stored("fan1", "sensor1")}, false) +
           "INSERT INTO static_sources VALUES ('fan_rows', 'Halvet_Good');\n",
       {}},
      // A plain view numbers its rows as its table does.
      {"ViewInsteadOfTable",
       RowSql(StaticDefinition("fan_view")) +
           TableSql("fan_rows", kThreeColumns, {Stored("fan1", "sensor1")}, false) +
           "CREATE VIEW fan_view AS SELECT * FROM fan_rows;\n"
           "INSERT INTO static_sources VALUES ('fan_view', 'Halvet_FanSensor');\n",
       {Pair("fan1", "sensor1")}},
      // WITHOUT ROWID tables have no row numbers: nothing is read.
      {"TableWithoutRowid",
       RowSql(StaticDefinition("fan_rows")) +
           "CREATE TABLE fan_rows (Antecedent PRIMARY KEY, Dependent, Label) WITHOUT ROWID;\n"
           "INSERT INTO static_sources VALUES ('fan_rows', 'Halvet_FanSensor');\n"
           "INSERT INTO fan_rows VALUES (" +
           Literal(Ref("Antecedent", "CIM_Fan", "fan1")) + ", " +
           Literal(Ref("Dependent", "CIM_Sensor", "sensor1")) + ", 'label');\n",
       {}},
      {"QuotesInTableAndColumnNames",
       RowSql(StaticDefinition("fan\"rows'%_")) +
           TableSql("fan\"rows'%_", {"Ante\"cedent'", "Depen%_dent", "La]bel"},
                    {Stored("fan1", "sensor1")}),
       {Pair("fan1", "sensor1")}},
      // Cut to fit its record, the name would select another column.
      {"ColumnNameTooLong",
       WithTable("fan_rows", {"Antecedent", "Dependent", LongText("Label", 200)},
                 {Stored("fan1", "sensor1")}),
       {}},
      {"MoreColumnsThanSlots",
       WithTable("fan_rows", twenty, {twentyValues}),
       {Pair("fan1", "sensor1")}},
      {"ThousandStaticLeftClasses",
       RowSql(StaticDefinition("fan_rows", thousand)) +
           TableSql("fan_rows", kThreeColumns, {Stored("fan1", "sensor1")}),
       {Pair("fan1", "sensor1")}},
      {"ThousandsOfRows", WithTable("fan_rows", kThreeColumns, many),
       std::vector<std::string>(kManyStoredRows, Pair("fan1", "sensor1"))},
  };
}

std::string NameOf(const testing::TestParamInfo<StaticCase>& param) { return param.param.name; }

INSTANTIATE_TEST_SUITE_P(StoredRows, StaticRowsTest, testing::ValuesIn(Cases()), NameOf);

}  // namespace
}  // namespace hostile_test
