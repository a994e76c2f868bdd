// Definition rows: what get_association_data and assoc_get_global_data
// deliver from table `association`, and which query texts they refuse.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "ProviderHelper.h"
#include "fixture.h"
#include "halvet/definitions.h"

namespace {

using phtest::AssociationDatabase;
using phtest::BuildDatabase;
using phtest::TempDir;

// The texts of a delivered list; also checks the NULL after the last one.
std::vector<std::string> ListOf(char** items, int count) {
  std::vector<std::string> texts;
  // An empty list must still be an array, so a null pointer is a failure even for count 0.
  // Returning early keeps items[count] below from being read through it.
  if (items == nullptr) {
    ADD_FAILURE() << "list array missing";
    return texts;
  }
  for (int i = 0; i < count; ++i) {
    EXPECT_NE(items[i], nullptr) << "NULL entry " << i << " inside the count";
    // EXPECT_NE does not stop the loop, and building a string from a null pointer is undefined, so
    // a null entry is replaced by an empty text.
    texts.emplace_back(items[i] != nullptr ? items[i] : "");
  }
  EXPECT_EQ(items[count], nullptr) << "no NULL after the last entry";
  return texts;
}

// Keeps the order of the rows, so comparing the result checks their order as well as their names.
std::vector<std::string> ClassNames(const AssociationRow* rows, int count) {
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) names.emplace_back(rows[i].ClassName);
  return names;
}

constexpr const char* kSelectAll = "SELECT * FROM association";

// A test calls Load, then Run, and reads rows_ and count_; TearDown releases them. The fixture
// holds a single answer, so a second Run in the same test would lose the first one without freeing
// it.
class AssociationRowsTest : public ::testing::Test {
 protected:
  // Builds the database from the schema plus `rows` and points the library at it.
  void Load(const std::string& rows) {
    // The schema goes first because `rows` inserts into its tables. An empty `rows` leaves a valid
    // database without definition rows.
    BuildDatabase(path_, std::string(phtest::kSchema) + rows);
    seam_.emplace(path_);
  }

  // Runs `query`; the answer is released by the fixture.
  int Run(const char* query) { return get_association_data(&rows_, query, &count_); }

  // Also runs after a failed ASSERT. After a refused query it gets a null pointer and count 0,
  // which FreeDBData accepts.
  void TearDown() override { FreeDBData(&rows_, count_); }

  // Declaration order matters: path_ is built from dir_, and since members are destroyed in
  // reverse, seam_ goes before the directory it points into.
  TempDir dir_;
  std::string path_ = dir_.File("Association.db");
  std::optional<AssociationDatabase> seam_;
  AssociationRow* rows_ = nullptr;
  int count_ = 0;
};

// Every field of a row, lists with quotes, backslashes, blanks, empty entries
// and non-ASCII text, comes back exactly as stored.
TEST_F(AssociationRowsTest, DeliversEveryFieldAndListExactly) {
  // Three layers of quoting meet here. The raw string leaves backslashes alone, SQL turns the
  // doubled quote in O''Brien into one, and JSON turns a\"b\\c into a, quote, b, backslash, c.
  Load(R"sql(
    INSERT INTO association VALUES ('Halvet_FanSensor', 'root/cimv2', 'CIM_Fan', 'CIM_Sensor',
      '["Antecedent", "Dependent", "Label"]', '["REF", "REF", "string"]',
      '["CIM_Fan"]', '["CIM_Sensor", "CIM_NumericSensor"]',
      '["CIM_Fan;CIM_PowerSupply", "  CIM_Chassis ;;x", ""]',
      '["CIM_Sensor", "a\"b\\c", "O''Brien;Lüfter"]',
      'fan_rows');
  )sql");
  ASSERT_EQ(Run(kSelectAll), 0);
  ASSERT_EQ(count_, 1);
  const AssociationRow& row = rows_[0];
  EXPECT_STREQ(row.ClassName, "Halvet_FanSensor");
  EXPECT_STREQ(row.NameSpace, "root/cimv2");
  EXPECT_STREQ(row.LeftClass, "CIM_Fan");
  EXPECT_STREQ(row.RightClass, "CIM_Sensor");
  EXPECT_STREQ(row.StaticInstanceSource, "fan_rows");
  EXPECT_EQ(row.PropertyCount, 3);
  using V = std::vector<std::string>;
  // PropertyCount is the length of both the name list and the type list; there is no separate
  // count for types.
  EXPECT_EQ(ListOf(row.PropertyNames, row.PropertyCount), (V{"Antecedent", "Dependent", "Label"}));
  EXPECT_EQ(ListOf(row.PropertyTypes, row.PropertyCount), (V{"REF", "REF", "string"}));
  EXPECT_EQ(row.StaticLeftCount, 1);
  EXPECT_EQ(ListOf(row.StaticLeftClasses, row.StaticLeftCount), (V{"CIM_Fan"}));
  EXPECT_EQ(row.StaticRightCount, 2);
  EXPECT_EQ(ListOf(row.StaticRightClasses, row.StaticRightCount),
            (V{"CIM_Sensor", "CIM_NumericSensor"}));
  EXPECT_EQ(row.DynamicLeftCount, 3);
  // Semicolons and blanks inside an entry are not interpreted at this level:
  // "CIM_Fan;CIM_PowerSupply" is one entry, and the empty text counts as the third.
  EXPECT_EQ(ListOf(row.DynamicLeftClassList, row.DynamicLeftCount),
            (V{"CIM_Fan;CIM_PowerSupply", "  CIM_Chassis ;;x", ""}));
  EXPECT_EQ(row.DynamicRightCount, 3);
  EXPECT_EQ(ListOf(row.DynamicRightClassList, row.DynamicRightCount),
            (V{"CIM_Sensor", "a\"b\\c", "O'Brien;Lüfter"}));
  EXPECT_EQ(row.Reserved1, nullptr);
  EXPECT_EQ(row.Reserved4, nullptr);
}

// NULL columns, empty texts and '[]' give empty texts and empty lists, each
// list still an array ending in NULL.
TEST_F(AssociationRowsTest, NullAndEmptyColumnsGiveEmptyFields) {
  // The first row leaves every column but the name NULL. The second mixes '' and '[]', even
  // between PropertyNames and PropertyTypes, which still agree because both mean zero entries.
  Load(R"sql(
    INSERT INTO association (ClassName) VALUES ('OnlyName');
    INSERT INTO association VALUES ('Empty', '', '', '', '', '[]', '[]', '', '[]', '', '');
  )sql");
  ASSERT_EQ(Run("SELECT * FROM association ORDER BY rowid"), 0);
  ASSERT_EQ(count_, 2);
  for (int i = 0; i < count_; ++i) {
    const AssociationRow& row = rows_[i];
    SCOPED_TRACE(row.ClassName);
    EXPECT_STREQ(row.NameSpace, "");
    EXPECT_STREQ(row.LeftClass, "");
    EXPECT_STREQ(row.RightClass, "");
    EXPECT_STREQ(row.StaticInstanceSource, "");
    EXPECT_EQ(row.PropertyCount, 0);
    EXPECT_EQ(row.StaticLeftCount, 0);
    EXPECT_EQ(row.StaticRightCount, 0);
    EXPECT_EQ(row.DynamicLeftCount, 0);
    EXPECT_EQ(row.DynamicRightCount, 0);
    EXPECT_TRUE(ListOf(row.PropertyNames, 0).empty());
    EXPECT_TRUE(ListOf(row.PropertyTypes, 0).empty());
    EXPECT_TRUE(ListOf(row.StaticLeftClasses, 0).empty());
    EXPECT_TRUE(ListOf(row.StaticRightClasses, 0).empty());
    EXPECT_TRUE(ListOf(row.DynamicLeftClassList, 0).empty());
    EXPECT_TRUE(ListOf(row.DynamicRightClassList, 0).empty());
  }
}

// A 300-character class name is cut to 255 characters in its field and the
// fields after it stay intact; a list entry of 300 characters is kept whole.
TEST_F(AssociationRowsTest, LongTextsAreCutInFixedFieldsOnly) {
  const std::string longName(300, 'C');
  // The long name is stored twice, as plain text for the fixed field and as the one entry of a
  // JSON list, hence the extra double quotes inside the SQL quotes.
  Load("INSERT INTO association (ClassName, LeftClass, DynamicLeftClassList) VALUES ('" + longName +
       "', 'CIM_Fan', '[\"" + longName + "\"]');");
  // Cutting a long name is not an error: the query still succeeds.
  ASSERT_EQ(Run(kSelectAll), 0);
  ASSERT_EQ(count_, 1);
  EXPECT_EQ(std::string(rows_[0].ClassName), std::string(255, 'C'));
  EXPECT_STREQ(rows_[0].LeftClass, "CIM_Fan");
  EXPECT_EQ(ListOf(rows_[0].DynamicLeftClassList, rows_[0].DynamicLeftCount),
            std::vector<std::string>{longName});
}

struct QueryCase {
  const char* name;
  const char* query;
  std::vector<std::string> classNames;
};

// The base fixture is not parameterised, so the parameter comes in through WithParamInterface.
class AssociationQueryTest : public AssociationRowsTest,
                             public ::testing::WithParamInterface<QueryCase> {};

// Rows come in the order of the query; the provider's candidate query finds
// the source class anywhere in either dynamic list.
TEST_P(AssociationQueryTest, DeliversTheSelectedRowsInQueryOrder) {
  // CIM_Fan sits inside a longer entry on the left of A_FanSensor, is the second entry on the
  // right of B_ChassisFan and is absent from C_Other. The candidate query must therefore find the
  // first two rows, and its '%Chassis%' filter leaves just the second.
  Load(R"sql(
    INSERT INTO association (ClassName, DynamicLeftClassList, DynamicRightClassList) VALUES
      ('A_FanSensor', '["CIM_Fan;CIM_PowerSupply"]', '["CIM_Sensor"]'),
      ('B_ChassisFan', '["CIM_Chassis"]', '["CIM_Sensor", "CIM_Fan"]'),
      ('C_Other', '["CIM_Processor"]', '["CIM_Memory"]');
  )sql");
  // A query that matches nothing also returns 0; the "NoRows" case then sees count 0, and
  // ClassNames does not touch the rows.
  ASSERT_EQ(Run(GetParam().query), 0);
  EXPECT_EQ(ClassNames(rows_, count_), GetParam().classNames);
}

// The last case marks the boundary to the refused queries: a closing semicolon and a comment may
// follow the statement, but no second statement.
INSTANTIATE_TEST_SUITE_P(
    Queries, AssociationQueryTest,
    ::testing::Values(
        QueryCase{"InsertionOrder",
                  "SELECT * FROM association",
                  {"A_FanSensor", "B_ChassisFan", "C_Other"}},
        QueryCase{"Descending",
                  "SELECT * FROM association ORDER BY ClassName DESC",
                  {"C_Other", "B_ChassisFan", "A_FanSensor"}},
        QueryCase{"CandidateQuery",
                  "SELECT * FROM association WHERE (DynamicLeftClassList LIKE '%CIM_Fan%' OR "
                  "DynamicRightClassList LIKE '%CIM_Fan%') ",
                  {"A_FanSensor", "B_ChassisFan"}},
        QueryCase{"CandidateQueryWithClassFilter",
                  "SELECT * FROM association WHERE (DynamicLeftClassList LIKE '%CIM_Fan%' OR "
                  "DynamicRightClassList LIKE '%CIM_Fan%') AND (ClassName LIKE '%Chassis%' ) ",
                  {"B_ChassisFan"}},
        QueryCase{
            "ByClassName", "SELECT * FROM association WHERE ClassName = 'C_Other'", {"C_Other"}},
        QueryCase{"NoRows", "SELECT * FROM association WHERE ClassName = 'none'", {}},
        QueryCase{"TrailingSemicolonAndComment",
                  "SELECT * FROM association WHERE ClassName = 'C_Other'; -- last",
                  {"C_Other"}}),
    [](const auto& test) { return std::string(test.param.name); });

struct RefusedCase {
  const char* name;
  const char* query;
};

class RefusedQueryTest : public AssociationRowsTest,
                         public ::testing::WithParamInterface<RefusedCase> {};

// Anything but one reading statement fails: no rows, count 0, and the
// database is unchanged.
TEST_P(RefusedQueryTest, FailsWithNoRows) {
  // This row is the witness for the final count: it would be gone if "Delete" or the second half
  // of "TrailingStatement" were run.
  Load("INSERT INTO association (ClassName) VALUES ('Kept');");
  AssociationRow stale{};  // what the variables held before: must be overwritten
  AssociationRow* rows = &stale;
  int count = 7;
  EXPECT_EQ(get_association_data(&rows, GetParam().query, &count), 1);
  EXPECT_EQ(rows, nullptr);
  EXPECT_EQ(count, 0);
  // Reached with something to free only if the call wrongly delivered rows. `stale` lives on the
  // stack and must not be passed to FreeDBData.
  if (rows != &stale) FreeDBData(&rows, count);
  EXPECT_EQ(phtest::QueryInt(path_, "SELECT count(*) FROM association"), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Queries, RefusedQueryTest,
    ::testing::Values(
        RefusedCase{"TrailingStatement", "SELECT * FROM association; DELETE FROM association"},
        RefusedCase{"TwoSelects", "SELECT * FROM association; SELECT * FROM association"},
        RefusedCase{"TrailingGarbage", "SELECT * FROM association; nonsense"},
        RefusedCase{"Delete", "DELETE FROM association"},
        RefusedCase{"Pragma", "PRAGMA table_info(association)"},
        RefusedCase{"Attach", "ATTACH DATABASE ':memory:' AS other"}, RefusedCase{"Empty", ""},
        RefusedCase{"Blanks", "   "}, RefusedCase{"NotSql", "not a query"},
        RefusedCase{"MissingTable", "SELECT * FROM missing"},
        RefusedCase{"LoadExtension", "SELECT load_extension('/tmp/nothing.so')"},
        RefusedCase{"DoubleQuotedText", "SELECT * FROM association WHERE ClassName = \"Kept\""}),
    [](const auto& test) { return std::string(test.param.name); });

// A NULL query fails too.
TEST_F(AssociationRowsTest, NullQueryFails) {
  // The database exists and is readable, so the failure can be put down to the NULL query alone.
  Load("");
  EXPECT_EQ(Run(nullptr), 1);
  EXPECT_EQ(rows_, nullptr);
}

struct MalformedCase {
  const char* name;
  // Spliced as it stands into the VALUES list after 'Bad', so it must be exactly three SQL values
  // in this order, each text in its own single quotes.
  const char* values;  // PropertyNames, PropertyTypes, DynamicLeftClassList
};

class MalformedRowTest : public AssociationRowsTest,
                         public ::testing::WithParamInterface<MalformedCase> {};

// A row whose list column is not a list of texts, or whose names and types
// differ in number, fails the whole query rather than being half read.
TEST_P(MalformedRowTest, FailsTheQuery) {
  // The sound row comes first, so a reader going in order already has one row when it meets the
  // bad one. Count 0 below shows that this row is not delivered either.
  Load(std::string("INSERT INTO association (ClassName) VALUES ('Good');"
                   "INSERT INTO association (ClassName, PropertyNames, PropertyTypes, "
                   "DynamicLeftClassList) VALUES ('Bad', ") +
       GetParam().values + ");");
  EXPECT_EQ(Run(kSelectAll), 1);
  EXPECT_EQ(rows_, nullptr);
  EXPECT_EQ(count_, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, MalformedRowTest,
    ::testing::Values(MalformedCase{"BareName", "NULL, NULL, 'CIM_Fan'"},
                      MalformedCase{"NumberEntry", "NULL, NULL, '[\"CIM_Fan\", 3]'"},
                      MalformedCase{"NestedArray", "NULL, NULL, '[[\"CIM_Fan\"]]'"},
                      MalformedCase{"Object", "NULL, NULL, '{\"a\": \"b\"}'"},
                      MalformedCase{"Unterminated", "NULL, NULL, '[\"CIM_Fan\"'"},
                      MalformedCase{"NulInsideEntry", "NULL, NULL, '[\"CIM\\u0000Fan\"]'"},
                      MalformedCase{"MoreNamesThanTypes", "'[\"A\", \"B\"]', '[\"REF\"]', NULL"},
                      MalformedCase{"NamesWithoutTypes", "'[\"A\"]', NULL, NULL"}),
    [](const auto& test) { return std::string(test.param.name); });

// Releasing nothing is allowed and leaves the pointer NULL.
TEST(FreeDBData, AcceptsAnEmptyAnswer) {
  AssociationRow* rows = nullptr;
  FreeDBData(&rows, 0);
  EXPECT_EQ(rows, nullptr);
  // Even the address of the pointer may be null.
  FreeDBData(nullptr, 0);
}

// All rows in insertion order; every block is the caller's own, released
// one by one with free() as the global table's owner does.
TEST_F(AssociationRowsTest, GlobalDataHandsEveryBlockToTheCaller) {
  // 'Second' is inserted before 'First', so an answer sorted by name would be noticed.
  // StaticLeftClasses is NULL in one row and StaticRightClasses is unset in both, which puts empty
  // lists through the release loop too.
  Load(R"sql(
    INSERT INTO association (ClassName, PropertyNames, PropertyTypes, StaticLeftClasses,
                             DynamicLeftClassList, DynamicRightClassList) VALUES
      ('Second', '["L", "R"]', '["REF", "REF"]', '["CIM_Fan"]', '["CIM_Fan"]', '["CIM_Sensor"]'),
      ('First', '["L", "R"]', '["REF", "REF"]', NULL, '["CIM_Chassis"]', '["CIM_Fan"]');
  )sql");
  AssociationRow* rows = nullptr;
  int count = 0;
  ASSERT_EQ(assoc_get_global_data(&rows, &count), 0);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(ClassNames(rows, count), (std::vector<std::string>{"Second", "First"}));
  EXPECT_EQ(ListOf(rows[1].DynamicLeftClassList, rows[1].DynamicLeftCount),
            std::vector<std::string>{"CIM_Chassis"});
  for (int i = 0; i < count; ++i) {
    AssociationRow& row = rows[i];
    // Names and types share PropertyCount, so one loop bound serves both lists.
    for (char** list : {row.PropertyNames, row.PropertyTypes}) {
      for (int k = 0; k < row.PropertyCount; ++k) free(list[k]);
      free(list);
    }
    for (int k = 0; k < row.StaticLeftCount; ++k) free(row.StaticLeftClasses[k]);
    // The array is freed even when its count is 0, because an empty list still owns a block for
    // the closing NULL.
    free(row.StaticLeftClasses);
    for (int k = 0; k < row.StaticRightCount; ++k) free(row.StaticRightClasses[k]);
    free(row.StaticRightClasses);
    for (int k = 0; k < row.DynamicLeftCount; ++k) free(row.DynamicLeftClassList[k]);
    free(row.DynamicLeftClassList);
    for (int k = 0; k < row.DynamicRightCount; ++k) free(row.DynamicRightClassList[k]);
    free(row.DynamicRightClassList);
  }
  // Comes last, since the list pointers freed above are stored in this block.
  free(rows);
}

// Without a database both calls fail and deliver nothing.
TEST(AssociationRowsWithoutDatabase, BothCallsFail) {
  TempDir dir;
  // The directory exists but the file in it is not created, so there is nothing to open.
  AssociationDatabase seam{dir.File("missing.db")};
  AssociationRow* rows = nullptr;
  int count = 3;
  EXPECT_EQ(get_association_data(&rows, kSelectAll, &count), 1);
  EXPECT_EQ(rows, nullptr);
  EXPECT_EQ(count, 0);
  // Set again because the first call has already put 0 here; otherwise the second call could leave
  // it untouched and still pass.
  count = 3;
  EXPECT_NE(assoc_get_global_data(&rows, &count), 0);
  EXPECT_EQ(rows, nullptr);
  EXPECT_EQ(count, 0);
}

}  // namespace
