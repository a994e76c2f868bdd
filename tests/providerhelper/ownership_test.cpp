// The ownership rule for the association database: only a regular file owned
// by root or the effective user and writable by nobody else is read.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "ProviderHelper.h"
#include "fixture.h"

namespace {

using phtest::TempDir;

constexpr const char* kRows =
    "INSERT INTO association (ClassName) VALUES ('Halvet_FanSensor');"
    "INSERT INTO plugins VALUES ('Halvet_FanSensor', 'Dynamic', 'libfan.so', 'Condition');";

struct FileCase {
  const char* name;
  // Makes the file to open in `dir` and returns its path.
  std::function<std::string(const TempDir& dir)> make;
  bool trusted;
  bool needsRoot = false;
};

std::string Database(const TempDir& dir, mode_t mode) {
  std::string path = dir.File("Association.db");
  phtest::BuildDatabase(path, std::string(phtest::kSchema) + kRows, mode);
  return path;
}

class DatabaseOwnershipTest : public ::testing::TestWithParam<FileCase> {};

// Both readers of the association database apply the rule: a refused file
// reads as a missing database.
TEST_P(DatabaseOwnershipTest, ReadsOnlyTrustedFiles) {
  const FileCase& c = GetParam();
  if (c.needsRoot && geteuid() != 0) GTEST_SKIP() << "changing a file's owner needs root";
  TempDir dir;
  const std::string path = c.make(dir);

  phtest::AssociationDatabase seam{path};
  AssociationRow* rows = nullptr;
  int rowCount = 0;
  EXPECT_EQ(get_association_data(&rows, "SELECT * FROM association", &rowCount),
            c.trusted ? 0 : 1);
  EXPECT_EQ(rowCount, c.trusted ? 1 : 0);
  FreeDBData(&rows, rowCount);

  void* records = nullptr;
  int recordCount = 0;
  EXPECT_EQ(load_plugins(&records, &recordCount, path.c_str()), c.trusted ? 0 : 1);
  EXPECT_EQ(recordCount, c.trusted ? 1 : 0);
  free(records);
}

INSTANTIATE_TEST_SUITE_P(
    Files, DatabaseOwnershipTest,
    ::testing::Values(
        FileCase{"OwnerWritable", [](const TempDir& d) { return Database(d, 0644); }, true},
        FileCase{"OwnerOnly", [](const TempDir& d) { return Database(d, 0600); }, true},
        FileCase{"ReadOnlyForAll", [](const TempDir& d) { return Database(d, 0444); }, true},
        FileCase{"GroupWritable", [](const TempDir& d) { return Database(d, 0664); }, false},
        FileCase{"OthersWritable", [](const TempDir& d) { return Database(d, 0646); }, false},
        FileCase{"WorldWritable", [](const TempDir& d) { return Database(d, 0666); }, false},
        FileCase{"LinkToTrustedFile",
                 [](const TempDir& d) {
                   std::string link = d.File("link.db");
                   EXPECT_EQ(symlink(Database(d, 0644).c_str(), link.c_str()), 0);
                   return link;
                 },
                 true},
        FileCase{"LinkToWritableFile",
                 [](const TempDir& d) {
                   std::string link = d.File("link.db");
                   EXPECT_EQ(symlink(Database(d, 0666).c_str(), link.c_str()), 0);
                   return link;
                 },
                 false},
        FileCase{"Directory", [](const TempDir& d) { return d.path(); }, false},
        FileCase{"Missing", [](const TempDir& d) { return d.File("missing.db"); }, false},
        FileCase{"OwnedByAnotherUser",
                 [](const TempDir& d) {
                   std::string path = Database(d, 0644);
                   EXPECT_EQ(chown(path.c_str(), 65534, 65534), 0);
                   return path;
                 },
                 false, true}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
