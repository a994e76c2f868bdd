// How often reading static rows opens the association database: once for a
// column list and every value asked with its records, once for each value
// asked with a record the caller made.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ProviderHelper.h"
#include "fixture.h"
#include "scenario/file_opens.h"

namespace {

constexpr int kRows = 20;

std::string TwentyRows() {
  std::string sql = std::string(phtest::kSchema) +
                    "INSERT INTO static_sources VALUES ('fan_rows', 'Halvet_FanSensor');"
                    "CREATE TABLE fan_rows (Antecedent TEXT, Dependent TEXT, Label TEXT);";
  for (int row = 1; row <= kRows; ++row) {
    const std::string n = std::to_string(row);
    sql += "INSERT INTO fan_rows VALUES ('Antecedent=fan" + n + "', 'Dependent=sensor" + n +
           "', 'label " + n + "');";
  }
  return sql;
}

TEST(StaticRowsOpens, OneOpenForAListAndEveryValueOfIt) {
  phtest::TempDir dir;
  const std::string path = dir.File("Association.db");
  phtest::BuildDatabase(path, TwentyRows());
  phtest::AssociationDatabase seam{path};
  halvet::scenario::FileOpens opens{path};
  ASSERT_TRUE(opens.ok()) << opens.error();

  void* list = nullptr;
  ASSERT_EQ(GetColumnNames(&list, "fan_rows", "Halvet_FanSensor"), 0);
  EXPECT_EQ(opens.Take(), 1) << "listing the columns";

  int served = 0;
  for (int row = 1; row <= kRows; ++row) {
    const std::string n = std::to_string(row);
    const std::string expected[] = {"Antecedent=fan" + n, "Dependent=sensor" + n, "label " + n};
    int k = 0;
    for (auto* record = static_cast<PH_ColumnName*>(list); record != nullptr;
         record = record->next, ++k) {
      char text[256] = {};
      ASSERT_EQ(GetColumnValues("fan_rows", text, record, "Halvet_FanSensor", row), 0);
      EXPECT_EQ(std::string(text), expected[k]) << "row " << row << " column " << k;
      ++served;
    }
  }
  EXPECT_EQ(served, 3 * kRows);
  EXPECT_EQ(opens.Take(), 0) << "values asked with the list's records";

  // The watch does see a value read on its own.
  PH_ColumnName own{};
  std::strcpy(own.name, "Label");
  char text[256] = {};
  EXPECT_EQ(GetColumnValues("fan_rows", text, &own, "Halvet_FanSensor", kRows), 0);
  EXPECT_STREQ(text, ("label " + std::to_string(kRows)).c_str());
  EXPECT_EQ(opens.Take(), 1) << "a value asked with the caller's own record";
  free_column_names(list);
}

}  // namespace
