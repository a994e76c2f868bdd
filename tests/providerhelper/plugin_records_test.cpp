// Plugin records: what load_plugins delivers from table `plugins`.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "ProviderHelper.h"
#include "fixture.h"
#include "halvet/plugins.h"

namespace {

using phtest::BuildDatabase;
using phtest::TempDir;

// Loads the records of the database at `path`; the array is freed with the
// object.
struct LoadedRecords {
  explicit LoadedRecords(const std::string& path) {
    result = load_plugins(&records, &count, path.c_str());
  }
  ~LoadedRecords() {
    if (records != &stale) free(records);
  }
  LoadedRecords(const LoadedRecords&) = delete;
  LoadedRecords& operator=(const LoadedRecords&) = delete;
  const PluginEntry& operator[](int i) const { return static_cast<PluginEntry*>(records)[i]; }

  int stale = 0;
  void* records = &stale;  // what the variable held before: must be overwritten
  int count = -1;
  int result = -1;
};

// Records come in rowid order with their four texts; NULL columns are empty
// texts, a library path longer than the field is cut at 255 characters, and
// handle and condition stay NULL.
TEST(PluginRecords, DeliversTheFourTextsInTableOrder) {
  TempDir dir;
  const std::string path = dir.File("plugins.db");
  const std::string longLibrary = "/opt/" + std::string(295, 'l');
  BuildDatabase(path, std::string(phtest::kSchema) +
                          "INSERT INTO plugins VALUES ('Halvet_FanSensor', 'Dynamic', "
                          "'/usr/lib/libfan.so', 'FanCondition');"
                          "INSERT INTO plugins VALUES ('Halvet_Other', 'Static', NULL, NULL);"
                          "INSERT INTO plugins VALUES ('Halvet_Long', 'Dynamic', '" +
                          longLibrary + "', 'LongCondition');");
  LoadedRecords loaded{path};
  ASSERT_EQ(loaded.result, 0);
  ASSERT_EQ(loaded.count, 3);
  EXPECT_STREQ(loaded[0].className, "Halvet_FanSensor");
  EXPECT_STREQ(loaded[0].kind, "Dynamic");
  EXPECT_STREQ(loaded[0].library, "/usr/lib/libfan.so");
  EXPECT_STREQ(loaded[0].symbol, "FanCondition");
  EXPECT_STREQ(loaded[1].className, "Halvet_Other");
  EXPECT_STREQ(loaded[1].kind, "Static");
  EXPECT_STREQ(loaded[1].library, "");
  EXPECT_STREQ(loaded[1].symbol, "");
  EXPECT_EQ(std::string(loaded[2].library), longLibrary.substr(0, 255));
  EXPECT_STREQ(loaded[2].symbol, "LongCondition");
  for (int i = 0; i < loaded.count; ++i) {
    EXPECT_EQ(loaded[i].handle, nullptr);
    EXPECT_EQ(loaded[i].condition, nullptr);
  }
}

// An empty table gives no records and success; a database without the table,
// or no database, fails.
TEST(PluginRecords, EmptyMissingTableAndMissingDatabase) {
  TempDir dir;
  const std::string empty = dir.File("empty.db");
  const std::string noTable = dir.File("notable.db");
  BuildDatabase(empty, phtest::kSchema);
  BuildDatabase(noTable, "CREATE TABLE association (ClassName TEXT);");

  LoadedRecords none{empty};
  EXPECT_EQ(none.result, 0);
  EXPECT_EQ(none.count, 0);
  EXPECT_EQ(none.records, nullptr);

  for (const std::string& path : {noTable, dir.File("missing.db")}) {
    LoadedRecords failed{path};
    EXPECT_EQ(failed.result, 1) << path;
    EXPECT_EQ(failed.count, 0) << path;
    EXPECT_EQ(failed.records, nullptr) << path;
  }
}

}  // namespace
