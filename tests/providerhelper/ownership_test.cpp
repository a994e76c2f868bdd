// The trust rule for the association database: only a regular file owned by
// root or the effective user and writable by nobody else is read, and only
// through folders and links that no other user could have changed.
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

constexpr uid_t kNobody = 65534;

// A folder `name` in `dir` with `mode` (exactly, whatever the umask).
std::string Folder(const TempDir& dir, const char* name, mode_t mode) {
  std::string path = dir.File(name);
  EXPECT_EQ(mkdir(path.c_str(), 0700), 0) << path;
  EXPECT_EQ(chmod(path.c_str(), mode), 0) << path;
  return path;
}

// The sound database inside a folder of `dir` that has `mode`.
std::string DatabaseInFolder(const TempDir& dir, mode_t mode) {
  std::string folder = Folder(dir, "folder", 0700);
  std::string path = folder + "/Association.db";
  phtest::BuildDatabase(path, std::string(phtest::kSchema) + kRows, 0644);
  EXPECT_EQ(chmod(folder.c_str(), mode), 0) << folder;
  return path;
}

// A symbolic link to the sound database (in `dir` itself) made in a sticky
// folder that anyone may write, as /tmp is, and owned by `owner`.
std::string LinkInStickyFolder(const TempDir& dir, uid_t owner) {
  std::string link = Folder(dir, "sticky", 01777) + "/Association.db";
  EXPECT_EQ(symlink(Database(dir, 0644).c_str(), link.c_str()), 0);
  EXPECT_EQ(lchown(link.c_str(), owner, owner), 0);
  return link;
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
  EXPECT_EQ(get_association_data(&rows, "SELECT * FROM association", &rowCount), c.trusted ? 0 : 1);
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
                 false, true},
        FileCase{"InGroupWritableFolder",
                 [](const TempDir& d) { return DatabaseInFolder(d, 0775); }, false},
        FileCase{"InFolderWritableByOthers",
                 [](const TempDir& d) { return DatabaseInFolder(d, 0757); }, false},
        FileCase{"InFolderOfAnotherUser",
                 [](const TempDir& d) {
                   std::string path = DatabaseInFolder(d, 0755);
                   std::string folder = path.substr(0, path.rfind('/'));
                   EXPECT_EQ(chown(folder.c_str(), kNobody, kNobody), 0);
                   return path;
                 },
                 false, true},
        // As in /tmp: anyone may add entries, but only its own are used.
        FileCase{"OwnFileInStickyFolder",
                 [](const TempDir& d) { return DatabaseInFolder(d, 01777); }, true},
        FileCase{"OwnLinkInStickyFolder",
                 [](const TempDir& d) { return LinkInStickyFolder(d, geteuid()); }, true},
        FileCase{"LinkOfAnotherUserInStickyFolder",
                 [](const TempDir& d) { return LinkInStickyFolder(d, kNobody); }, false, true},
        FileCase{"LinkIntoGroupWritableFolder",
                 [](const TempDir& d) {
                   std::string link = d.File("link.db");
                   EXPECT_EQ(symlink(DatabaseInFolder(d, 0775).c_str(), link.c_str()), 0);
                   return link;
                 },
                 false}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
