// Static association rows: row counts, column lists and column values of the
// tables listed in `static_sources`.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "ProviderHelper.h"
#include "fixture.h"

namespace {

using phtest::AssociationDatabase;
using phtest::TempDir;

const std::string kLongLabel(300, 'x');

// One static table with a column of every documented type (and two the
// provider does not read), two rows.
const std::string kStaticRows = std::string(phtest::kSchema) + R"sql(
  INSERT INTO static_sources VALUES ('fan_sensor_rows', 'Halvet_FanSensor');
  INSERT INTO static_sources VALUES ('listed_but_missing', 'Halvet_FanSensor');
  CREATE TABLE fan_sensor_rows (Antecedent TEXT, Dependent TEXT, SensorCount TEXT, Total TEXT,
                                Label TEXT, Stamp TEXT, Levels TEXT, Flags TEXT, OnOff TEXT);
  INSERT INTO fan_sensor_rows VALUES (
    'Antecedent=root/cimv2:CIM_Fan.DeviceID="fan1",SystemName="bmc"',
    'Dependent=root/cimv2:CIM_Sensor.DeviceID="temp1",SystemName="bmc"',
    '2', '18446744073709551615', 'front fan', '20240131120000.000000+000', '1,2,3',
    '7', 'true');
  INSERT INTO fan_sensor_rows VALUES (
    'Antecedent=root/cimv2:CIM_Fan.DeviceID="fan2",SystemName="bmc"',
    'Dependent=root/cimv2:CIM_Sensor.DeviceID="temp2",SystemName="bmc"',
    5, NULL, ')sql" + kLongLabel + R"sql(', '00000001020304.000000:000', '', NULL, NULL);
  CREATE TABLE unlisted_rows (Antecedent TEXT, Dependent TEXT);
  INSERT INTO unlisted_rows VALUES ('a=b', 'c=d');
  CREATE TABLE "odd ""name" ("it's ""col""" TEXT);
  INSERT INTO "odd ""name" VALUES ('quoted value');
  INSERT INTO static_sources VALUES ('odd "name', 'Halvet_Odd');
)sql";

const std::vector<std::string> kColumns = {"Antecedent", "Dependent", "SensorCount",
                                           "Total",      "Label",     "Stamp",
                                           "Levels",     "Flags",     "OnOff"};

class StaticRowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    phtest::BuildDatabase(path_, kStaticRows);
    seam_.emplace(path_);
  }

  // The column names GetColumnNames lists, in list order; nullopt on failure.
  static std::optional<std::vector<std::string>> Columns(const char* source,
                                                         const char* className) {
    void* list = nullptr;
    if (GetColumnNames(&list, source, className) != 0) {
      EXPECT_EQ(list, nullptr);
      return std::nullopt;
    }
    std::vector<std::string> names;
    for (auto* c = static_cast<PH_ColumnName*>(list); c != nullptr; c = c->next) {
      names.emplace_back(c->name);
    }
    free_column_names(list);
    return names;
  }

  // The text GetColumnValues gives for one column; nullopt on failure.
  static std::optional<std::string> Value(const char* source, const char* column,
                                          const char* className, int row) {
    PH_ColumnName named{};
    std::strncpy(named.name, column, sizeof named.name - 1);
    char text[256];
    std::memset(text, '#', sizeof text);
    if (GetColumnValues(source, text, &named, className, row) != 0) return std::nullopt;
    if (std::memchr(text, '\0', sizeof text) == nullptr) {
      ADD_FAILURE() << "text not terminated inside its buffer";
      return std::nullopt;
    }
    return std::string(text);
  }

  TempDir dir_;
  std::string path_ = dir_.File("Association.db");
  std::optional<AssociationDatabase> seam_;
};

// The row count and the listed class of a source; the source name is
// compared in any letter case.
TEST_F(StaticRowsTest, CountsRowsAndNamesTheirClass) {
  for (const char* source : {"fan_sensor_rows", "FAN_SENSOR_ROWS"}) {
    int count = -1;
    char className[256];
    std::memset(className, '#', sizeof className);
    ASSERT_EQ(get_static_instances(source, &count, className), 0) << source;
    EXPECT_EQ(count, 2);
    EXPECT_STREQ(className, "Halvet_FanSensor");
  }
}

// Columns come in table order, which is the property slot order.
TEST_F(StaticRowsTest, ListsColumnsInSlotOrder) {
  EXPECT_EQ(Columns("fan_sensor_rows", "Halvet_FanSensor"), kColumns);
  EXPECT_EQ(Columns("fan_sensor_rows", "halvet_fansensor"), kColumns);
}

struct ValueCase {
  const char* column;
  int row;
  std::string text;
};

class StaticValueTest : public StaticRowsTest, public ::testing::WithParamInterface<ValueCase> {};

// Each stored value comes back as its text: references with their name and
// "=", numbers, strings cut at 255 characters, date-times, array texts;
// NULL values are empty texts.
TEST_P(StaticValueTest, ReadsTheColumnOfTheRow) {
  const ValueCase& c = GetParam();
  EXPECT_EQ(Value("fan_sensor_rows", c.column, "Halvet_FanSensor", c.row), c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Columns, StaticValueTest,
    ::testing::Values(
        ValueCase{"Antecedent", 1, R"(Antecedent=root/cimv2:CIM_Fan.DeviceID="fan1",SystemName="bmc")"},
        ValueCase{"Dependent", 2, R"(Dependent=root/cimv2:CIM_Sensor.DeviceID="temp2",SystemName="bmc")"},
        ValueCase{"SensorCount", 1, "2"},
        ValueCase{"SensorCount", 2, "5"},
        ValueCase{"Total", 1, "18446744073709551615"},
        ValueCase{"Total", 2, ""},
        ValueCase{"Label", 1, "front fan"},
        ValueCase{"Label", 2, std::string(255, 'x')},
        ValueCase{"Stamp", 1, "20240131120000.000000+000"},
        ValueCase{"Stamp", 2, "00000001020304.000000:000"},
        ValueCase{"Levels", 1, "1,2,3"},
        ValueCase{"Levels", 2, ""},
        ValueCase{"Flags", 1, "7"},
        ValueCase{"OnOff", 1, "true"},
        ValueCase{"OnOff", 2, ""}));

// Table and column names are quoted, whatever characters they hold.
TEST_F(StaticRowsTest, QuotesTableAndColumnNames) {
  int count = 0;
  char className[256] = {};
  ASSERT_EQ(get_static_instances("odd \"name", &count, className), 0);
  EXPECT_EQ(count, 1);
  EXPECT_STREQ(className, "Halvet_Odd");
  EXPECT_EQ(Columns("odd \"name", "Halvet_Odd"), std::vector<std::string>{"it's \"col\""});
  EXPECT_EQ(Value("odd \"name", "it's \"col\"", "Halvet_Odd", 1), "quoted value");
}

struct RefusedCase {
  const char* name;
  const char* source;
  const char* column;
  const char* className;
  int row;
};

class StaticRefusedTest : public StaticRowsTest,
                          public ::testing::WithParamInterface<RefusedCase> {};

// Unlisted or missing tables, another class, rows out of range and unknown
// columns fail; nothing is delivered.
TEST_P(StaticRefusedTest, Fails) {
  const RefusedCase& c = GetParam();
  EXPECT_EQ(Value(c.source, c.column, c.className, c.row), std::nullopt);
  if (c.row != 1 || std::string(c.column) != "Antecedent") return;  // a table-level case
  EXPECT_EQ(Columns(c.source, c.className), std::nullopt);
  if (c.className != nullptr && std::string(c.className) != "Halvet_FanSensor") return;
  int count = -1;
  char className[256] = {};
  EXPECT_NE(get_static_instances(c.source, &count, className), 0);
  EXPECT_EQ(count, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StaticRefusedTest,
    ::testing::Values(
        RefusedCase{"UnlistedTable", "unlisted_rows", "Antecedent", "Halvet_FanSensor", 1},
        RefusedCase{"ListedButMissing", "listed_but_missing", "Antecedent", "Halvet_FanSensor",
                    1},
        RefusedCase{"UnknownSource", "nothing; DROP TABLE fan_sensor_rows", "Antecedent",
                    "Halvet_FanSensor", 1},
        RefusedCase{"NullSource", nullptr, "Antecedent", "Halvet_FanSensor", 1},
        RefusedCase{"OtherClass", "fan_sensor_rows", "Antecedent", "Halvet_Other", 1},
        RefusedCase{"RowZero", "fan_sensor_rows", "Antecedent", "Halvet_FanSensor", 0},
        RefusedCase{"RowPastTheEnd", "fan_sensor_rows", "Antecedent", "Halvet_FanSensor", 3},
        RefusedCase{"UnknownColumn", "fan_sensor_rows", "Missing", "Halvet_FanSensor", 1},
        RefusedCase{"EmptyColumn", "fan_sensor_rows", "", "Halvet_FanSensor", 1}),
    [](const auto& test) { return std::string(test.param.name); });

// A column name too long for the record is refused rather than cut (a cut
// name would select another column, or none).
TEST(StaticRowsLongColumnName, IsRefused) {
  TempDir dir;
  const std::string path = dir.File("Association.db");
  const std::string longName(128, 'c');
  phtest::BuildDatabase(path, std::string(phtest::kSchema) +
                                  "INSERT INTO static_sources VALUES ('long_rows', 'C');"
                                  "CREATE TABLE long_rows (Antecedent TEXT, " +
                                  longName + " TEXT);");
  AssociationDatabase seam{path};
  void* list = nullptr;
  EXPECT_NE(GetColumnNames(&list, "long_rows", "C"), 0);
  EXPECT_EQ(list, nullptr);
}

}  // namespace
