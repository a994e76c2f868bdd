// Static association rows: row counts, column lists and column values of the
// tables listed in `static_sources`.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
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
    5, NULL, ')sql" + kLongLabel +
                                R"sql(', '00000001020304.000000:000', '', NULL, NULL);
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

  // The text GetColumnValues gives for `column` asked with the record of
  // that name in a list GetColumnNames made: the value comes from the rows
  // read with the list. nullopt on failure.
  static std::optional<std::string> ListedValue(const char* source, const char* column,
                                                const char* className, int row) {
    void* list = nullptr;
    if (GetColumnNames(&list, source, className) != 0) return std::nullopt;
    auto* record = static_cast<PH_ColumnName*>(list);
    while (record != nullptr && std::string(record->name) != column) record = record->next;
    std::optional<std::string> text;
    char buffer[256];
    std::memset(buffer, '#', sizeof buffer);
    if (record != nullptr && GetColumnValues(source, buffer, record, className, row) == 0) {
      if (std::memchr(buffer, '\0', sizeof buffer) != nullptr) {
        text = buffer;
      } else {
        ADD_FAILURE() << "text not terminated inside its buffer";
      }
    }
    free_column_names(list);
    return text;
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
// NULL values are empty texts. The same whether the record is the caller's
// own (read from the database) or one of a list (served from the rows read
// with the list).
TEST_P(StaticValueTest, ReadsTheColumnOfTheRow) {
  const ValueCase& c = GetParam();
  EXPECT_EQ(Value("fan_sensor_rows", c.column, "Halvet_FanSensor", c.row), c.text);
  EXPECT_EQ(ListedValue("fan_sensor_rows", c.column, "Halvet_FanSensor", c.row), c.text);
  EXPECT_EQ(ListedValue("fan_sensor_rows", c.column, nullptr, c.row), c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Columns, StaticValueTest,
    ::testing::Values(
        ValueCase{"Antecedent", 1,
                  R"(Antecedent=root/cimv2:CIM_Fan.DeviceID="fan1",SystemName="bmc")"},
        ValueCase{"Dependent", 2,
                  R"(Dependent=root/cimv2:CIM_Sensor.DeviceID="temp2",SystemName="bmc")"},
        ValueCase{"SensorCount", 1, "2"}, ValueCase{"SensorCount", 2, "5"},
        ValueCase{"Total", 1, "18446744073709551615"}, ValueCase{"Total", 2, ""},
        ValueCase{"Label", 1, "front fan"}, ValueCase{"Label", 2, std::string(255, 'x')},
        ValueCase{"Stamp", 1, "20240131120000.000000+000"},
        ValueCase{"Stamp", 2, "00000001020304.000000:000"}, ValueCase{"Levels", 1, "1,2,3"},
        ValueCase{"Levels", 2, ""}, ValueCase{"Flags", 1, "7"}, ValueCase{"OnOff", 1, "true"},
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
  EXPECT_EQ(ListedValue("odd \"name", "it's \"col\"", "Halvet_Odd", 1), "quoted value");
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
        RefusedCase{"ListedButMissing", "listed_but_missing", "Antecedent", "Halvet_FanSensor", 1},
        RefusedCase{"UnknownSource", "nothing; DROP TABLE fan_sensor_rows", "Antecedent",
                    "Halvet_FanSensor", 1},
        RefusedCase{"NullSource", nullptr, "Antecedent", "Halvet_FanSensor", 1},
        RefusedCase{"OtherClass", "fan_sensor_rows", "Antecedent", "Halvet_Other", 1},
        RefusedCase{"RowZero", "fan_sensor_rows", "Antecedent", "Halvet_FanSensor", 0},
        RefusedCase{"RowPastTheEnd", "fan_sensor_rows", "Antecedent", "Halvet_FanSensor", 3},
        RefusedCase{"UnknownColumn", "fan_sensor_rows", "Missing", "Halvet_FanSensor", 1},
        RefusedCase{"EmptyColumn", "fan_sensor_rows", "", "Halvet_FanSensor", 1}),
    [](const auto& test) { return std::string(test.param.name); });

// A record of a list asked otherwise than the list was made: the rows read
// with the list answer only the list's own source text, a class they serve,
// and the column the record was listed as; anything else is read from the
// database as for a record the caller made, so the answer is the same.
struct ListedRecordCase {
  const char* name;
  const char* source;     // the value call's source (the list is made for fan_sensor_rows)
  const char* className;  // the value call's class
  int row;
  const char* renameTo;  // written into the Label record before the call; nullptr: kept
  std::optional<std::string> text;
};

void PrintTo(const ListedRecordCase& c, std::ostream* os) { *os << c.name; }

class ListedRecordTest : public StaticRowsTest,
                         public ::testing::WithParamInterface<ListedRecordCase> {};

TEST_P(ListedRecordTest, AnswersAsTheDatabaseDoes) {
  const ListedRecordCase& c = GetParam();
  void* list = nullptr;
  ASSERT_EQ(GetColumnNames(&list, "fan_sensor_rows", "Halvet_FanSensor"), 0);
  auto* label = static_cast<PH_ColumnName*>(list);
  while (label != nullptr && std::string(label->name) != "Label") label = label->next;
  ASSERT_NE(label, nullptr);
  if (c.renameTo != nullptr) {
    std::memset(label->name, 0, sizeof label->name);
    std::strncpy(label->name, c.renameTo, sizeof label->name - 1);
  }
  char text[256];
  std::memset(text, '#', sizeof text);
  const int rc = GetColumnValues(c.source, text, label, c.className, c.row);
  free_column_names(list);
  if (!c.text) {
    EXPECT_NE(rc, 0);
    return;
  }
  ASSERT_EQ(rc, 0);
  EXPECT_EQ(std::string(text), *c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ListedRecordTest,
    ::testing::Values(ListedRecordCase{"AsListed", "fan_sensor_rows", "Halvet_FanSensor", 1,
                                       nullptr, "front fan"},
                      ListedRecordCase{"ClassInOtherLetterCase", "fan_sensor_rows",
                                       "HALVET_FANSENSOR", 1, nullptr, "front fan"},
                      ListedRecordCase{"SourceInOtherLetterCase", "FAN_SENSOR_ROWS",
                                       "Halvet_FanSensor", 1, nullptr, "front fan"},
                      ListedRecordCase{"OtherClass", "fan_sensor_rows", "Halvet_Other", 1, nullptr,
                                       std::nullopt},
                      ListedRecordCase{"OtherSource", "unlisted_rows", "Halvet_FanSensor", 1,
                                       nullptr, std::nullopt},
                      ListedRecordCase{"RowZero", "fan_sensor_rows", "Halvet_FanSensor", 0, nullptr,
                                       std::nullopt},
                      ListedRecordCase{"RowPastTheEnd", "fan_sensor_rows", "Halvet_FanSensor", 3,
                                       nullptr, std::nullopt},
                      ListedRecordCase{"RenamedToAnotherColumn", "fan_sensor_rows",
                                       "Halvet_FanSensor", 1, "SensorCount", "2"},
                      ListedRecordCase{"RenamedToNoColumn", "fan_sensor_rows", "Halvet_FanSensor",
                                       1, "Missing", std::nullopt}),
    [](const auto& test) { return std::string(test.param.name); });

// A list answers from the rows as they were when it was made: a change to the
// table after that is seen by the next list (and by the caller's own records),
// never by a list already handed out.
TEST_F(StaticRowsTest, AListKeepsTheRowsItWasMadeWith) {
  void* held = nullptr;
  ASSERT_EQ(GetColumnNames(&held, "fan_sensor_rows", "Halvet_FanSensor"), 0);
  auto* label = static_cast<PH_ColumnName*>(held);
  while (label != nullptr && std::string(label->name) != "Label") label = label->next;
  ASSERT_NE(label, nullptr);

  phtest::ExecSql(path_,
                  "UPDATE fan_sensor_rows SET Label = 'changed' WHERE rowid = 1;"
                  "INSERT INTO fan_sensor_rows (Antecedent, Label) VALUES ('a=b', 'third');");

  char text[256] = {};
  EXPECT_EQ(GetColumnValues("fan_sensor_rows", text, label, "Halvet_FanSensor", 1), 0);
  EXPECT_STREQ(text, "front fan");
  EXPECT_NE(GetColumnValues("fan_sensor_rows", text, label, "Halvet_FanSensor", 3), 0);
  free_column_names(held);

  EXPECT_EQ(ListedValue("fan_sensor_rows", "Label", "Halvet_FanSensor", 1), "changed");
  EXPECT_EQ(ListedValue("fan_sensor_rows", "Label", "Halvet_FanSensor", 3), "third");
  EXPECT_EQ(Value("fan_sensor_rows", "Label", "Halvet_FanSensor", 1), "changed");
}

// A database file put in place of the one a list was read from is read by the
// next list.
TEST_F(StaticRowsTest, ANewListReadsAReplacedDatabase) {
  EXPECT_EQ(ListedValue("fan_sensor_rows", "Label", "Halvet_FanSensor", 1), "front fan");
  const std::string replacement = dir_.File("replacement.db");
  phtest::BuildDatabase(replacement,
                        std::string(phtest::kSchema) +
                            "INSERT INTO static_sources VALUES ('fan_sensor_rows', "
                            "'Halvet_FanSensor');"
                            "CREATE TABLE fan_sensor_rows (Antecedent TEXT, Label TEXT);"
                            "INSERT INTO fan_sensor_rows VALUES ('a=b', 'replaced');");
  ASSERT_EQ(std::rename(replacement.c_str(), path_.c_str()), 0);
  EXPECT_EQ(ListedValue("fan_sensor_rows", "Label", "Halvet_FanSensor", 1), "replaced");
  EXPECT_EQ(Columns("fan_sensor_rows", "Halvet_FanSensor"),
            (std::vector<std::string>{"Antecedent", "Label"}));
}

// Lists made, read and released on several threads at once each answer their
// own rows.
TEST_F(StaticRowsTest, ListsOnSeveralThreadsAtOnce) {
  constexpr int kThreads = 4;
  constexpr int kRounds = 50;
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&wrong] {
      for (int round = 0; round < kRounds; ++round) {
        void* list = nullptr;
        if (GetColumnNames(&list, "fan_sensor_rows", "Halvet_FanSensor") != 0) {
          ++wrong;
          continue;
        }
        for (int row = 1; row <= 2; ++row) {
          auto* record = static_cast<PH_ColumnName*>(list);
          while (record != nullptr && std::string(record->name) != "Label") record = record->next;
          char text[256] = {};
          const bool read =
              GetColumnValues("fan_sensor_rows", text, record, "Halvet_FanSensor", row) == 0;
          const std::string expected = row == 1 ? "front fan" : std::string(255, 'x');
          if (!read || expected != text) ++wrong;
        }
        free_column_names(list);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong.load(), 0);
}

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
