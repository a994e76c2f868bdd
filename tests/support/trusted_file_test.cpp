// The trust rule for files named by a path: which paths open, what each
// refusal names, and that the descriptor handed back is the file that was
// checked, also while another thread swaps the file.
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/trusted_file.h"
#include "trust_tree.h"

namespace trust_test {
namespace {

using halvet::support::ExamineTrusted;
using halvet::support::OpenTrusted;
using halvet::support::TrustedFile;

using E = EntryKind;

// One path put to the rule over a small tree. "{base}" stands for the tree's
// base folder, "{foreign}" for the foreign user's number.
struct TrustCase {
  // GoogleTest also uses the label as the last part of the test's name, so it must be unique in
  // Cases() and hold just letters, digits and underscores. It is kept as a bare pointer, which the
  // string literals passed in outlive.
  const char* label;
  std::vector<TreeEntry> tree;
  // Handed to the rule after Expand(), so it may also be relative, empty or hold repeated slashes;
  // a relative path needs `cwd` to be set to have a known meaning.
  std::string path;
  // Opened: the resolved path, whose file the descriptor must read.
  std::optional<std::string> resolved;
  // Refused: the reason, exactly.
  std::optional<std::string> refusal;
  // The current folder while the rule runs (relative paths), or none.
  std::optional<std::string> cwd = std::nullopt;
};

// GoogleTest finds this overload through the argument's namespace and shows the label in place of
// the bytes of the struct.
void PrintTo(const TrustCase& c, std::ostream* out) { *out << c.label; }

// Fills `resolved` and leaves `refusal` empty. Exactly one of the two must be set: the tests
// branch on `refusal` and dereference `resolved` without a check when it is empty.
TrustCase Opens(const char* label, std::vector<TreeEntry> tree, std::string path,
                std::string resolved, std::optional<std::string> cwd = std::nullopt) {
  // The values go in by position, in the order of the fields. `resolved` and `refusal` have the
  // same type, so swapping those two fields would still compile and would turn each expectation
  // into its opposite.
  return {label,        std::move(tree), std::move(path), std::move(resolved),
          std::nullopt, std::move(cwd)};
}

// The counterpart of Opens(): the expected text lands in `refusal`, fifth, with an empty
// `resolved` before it. Placeholders in the text are expanded before it is compared.
TrustCase Refuses(const char* label, std::vector<TreeEntry> tree, std::string path,
                  std::string refusal, std::optional<std::string> cwd = std::nullopt) {
  return {label,        std::move(tree),    std::move(path),
          std::nullopt, std::move(refusal), std::move(cwd)};
}

// One foreign entry is enough, because giving a file away takes root. Sticky-folder cases whose
// entries are all the caller's own still run for an ordinary user.
bool NeedsRoot(const TrustCase& c) {
  for (const TreeEntry& entry : c.tree) {
    if (entry.foreign) return true;
  }
  return false;
}

std::string ReadAll(int fd) {
  std::string bytes;
  char buffer[256];
  // Reading at an explicit offset starts at byte 0 wherever the descriptor stands, and does not
  // move it. A file of 300 bytes gives 256 at offset 0, 44 at offset 256, then 0 at offset 300,
  // which ends the loop. An error (-1) ends it too, and the short result then fails the caller's
  // comparison.
  for (ssize_t n; (n = ::pread(fd, buffer, sizeof buffer, static_cast<off_t>(bytes.size()))) > 0;) {
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  return bytes;
}

// The descriptor is the file at `path`, open read-only, close-on-exec and
// blocking, and reads its bytes.
void ExpectDescriptorOf(const TrustedFile& file, const std::string& path,
                        const std::string& bytes) {
  struct stat opened {};
  struct stat named {};
  // A failed ASSERT returns from this helper alone, and the calling test goes on. Stopping here
  // keeps the comparisons below from running on zeroed structures, which would equal each other.
  ASSERT_EQ(::fstat(file.fd.get(), &opened), 0);
  ASSERT_EQ(::stat(path.c_str(), &named), 0) << path;
  // Device and inode are needed together to identify a file, since inode numbers repeat across
  // file systems.
  EXPECT_EQ(opened.st_dev, named.st_dev);
  EXPECT_EQ(opened.st_ino, named.st_ino) << "the descriptor is not " << path;
  const int flags = ::fcntl(file.fd.get(), F_GETFL);
  // The access mode is a small number, not a set of bits, and O_RDONLY is 0 on Linux, so it has to
  // be masked out and compared; testing it with & alone could never succeed.
  EXPECT_EQ(flags & O_ACCMODE, O_RDONLY);
  EXPECT_EQ(flags & O_NONBLOCK, 0);
  // Close-on-exec belongs to the descriptor and not to the open file, so it is read with F_GETFD,
  // where F_GETFL above gives the access mode and O_NONBLOCK.
  EXPECT_NE(::fcntl(file.fd.get(), F_GETFD) & FD_CLOEXEC, 0);
  EXPECT_EQ(ReadAll(file.fd.get()), bytes);
}

// The status handed back is the one of the descriptor handed back.
void ExpectStatusOf(const TrustedFile& file) {
  struct stat opened {};
  ASSERT_EQ(::fstat(file.fd.get(), &opened), 0);
  EXPECT_EQ(file.status.st_dev, opened.st_dev);
  EXPECT_EQ(file.status.st_ino, opened.st_ino);
  EXPECT_EQ(file.status.st_size, opened.st_size);
  EXPECT_EQ(file.status.st_mode, opened.st_mode);
  EXPECT_EQ(file.status.st_uid, opened.st_uid);
  // The change time moves on a write, a chmod or a chown, so comparing it down to the nanosecond
  // also catches a status taken before such a change to the same inode. Reading the contents does
  // not move it.
  EXPECT_EQ(file.status.st_ctim.tv_sec, opened.st_ctim.tv_sec);
  EXPECT_EQ(file.status.st_ctim.tv_nsec, opened.st_ctim.tv_nsec);
}

// Each case's tree, made before the test, and its current folder entered
// when it names one.
class TrustRule : public testing::TestWithParam<TrustCase> {
 protected:
  void SetUp() override {
    const TrustCase& c = GetParam();
    // This comes before the tree is made, because Make() would fail on a foreign entry without
    // root and the case would count as failed, not skipped. Skipping in SetUp() also keeps the
    // test body from running.
    if (NeedsRoot(c) && ::geteuid() != 0) {
      GTEST_SKIP() << "giving an entry to another user needs root";
    }
    // An ancestor that another user can change would be the subject of every refusal, so no case
    // means anything unless the base itself is good.
    ASSERT_TRUE(tree.ok()) << tree.error();
    ASSERT_TRUE(tree.Make(c.tree)) << tree.error();
    // The folder is entered after Make() because it can be one of the tree's own entries, such as
    // "{base}/d".
    if (c.cwd) {
      cwd_.emplace(tree.Expand(*c.cwd));
      ASSERT_TRUE(cwd_->ok()) << "cannot enter " << tree.Expand(*c.cwd);
    }
  }

  TrustTree tree;

 private:
  // Declared after `tree` so that it is destroyed first: the process is back in its previous
  // folder before the tree removes itself. It is optional because most cases name no folder and
  // the guard has no default constructor.
  std::optional<CurrentFolder> cwd_;
};

TEST_P(TrustRule, OpensOnlyTrustedFilesAndNamesWhatItRefuses) {
  const TrustCase& c = GetParam();

  // The base folder is known only at run time, so the path and the expected texts go through the
  // same Expand() and can then be compared exactly.
  const TrustedFile file = OpenTrusted(tree.Expand(c.path));

  if (c.refusal) {
    EXPECT_FALSE(file.ok()) << "opened " << file.path;
    // A refusal must carry neither a descriptor nor a path, so that a caller who forgets to test
    // ok() has nothing to read from.
    EXPECT_EQ(file.fd.get(), -1);
    EXPECT_EQ(file.refusal, tree.Expand(*c.refusal));
    EXPECT_EQ(file.path, "");
    return;
  }
  ASSERT_TRUE(file.ok()) << file.refusal;
  EXPECT_EQ(file.refusal, "");
  const std::string resolved = tree.Expand(*c.resolved);
  EXPECT_EQ(file.path, resolved);
  // Each file holds its own path below the base, so that part is cut out of the resolved path:
  // with base "/tmp/t", "/tmp/t/d/lib.so" gives "d/lib.so" and the expected bytes "d/lib.so\n".
  // The +1 drops the slash, and the resolved path must therefore lie below the base.
  ExpectDescriptorOf(file, resolved,
                     TrustTree::ContentsOf(resolved.substr(tree.base().size() + 1)));
  ExpectStatusOf(file);
}

// Examining a path makes the same walk: the same refusals, and for an
// accepted path the same resolved path, with the status of the file checked.
TEST_P(TrustRule, ExaminesWhatItWouldOpen) {
  const TrustCase& c = GetParam();

  const TrustedFile file = ExamineTrusted(tree.Expand(c.path));

  if (c.refusal) {
    EXPECT_FALSE(file.ok()) << "examined " << file.path;
    EXPECT_EQ(file.refusal, tree.Expand(*c.refusal));
    EXPECT_EQ(file.path, "");
    // The status of a refused path stays zeroed, so details of the refused file do not leak into
    // the result.
    EXPECT_EQ(file.status.st_ino, 0u);
    return;
  }
  ASSERT_TRUE(file.ok()) << file.refusal;
  const std::string resolved = tree.Expand(*c.resolved);
  EXPECT_EQ(file.path, resolved);
  struct stat named {};
  ASSERT_EQ(::stat(resolved.c_str(), &named), 0) << resolved;
  EXPECT_EQ(file.status.st_dev, named.st_dev);
  EXPECT_EQ(file.status.st_ino, named.st_ino) << "the status is not of " << resolved;
  // This calls fstat on the result's descriptor, so an accepted path must come with an open one
  // here as well, not just with a status.
  ExpectStatusOf(file);
}

// Entries are made in the order listed, so a folder has to stand before whatever it holds. The
// mode may include the sticky bit, as in 01777.
TreeEntry Folder(std::string path, unsigned mode = 0755, bool foreign = false) {
  return {E::kFolder, std::move(path), mode, foreign};
}
TreeEntry File(std::string path, unsigned mode = 0644, bool foreign = false) {
  return {E::kFile, std::move(path), mode, foreign};
}
// The 0 only fills the place of the mode, which is not applied to links; the target has to come
// after `foreign` to match the field order.
TreeEntry Link(std::string path, std::string target, bool foreign = false) {
  return {E::kLink, std::move(path), 0, foreign, std::move(target)};
}
TreeEntry Fifo(std::string path) { return {E::kFifo, std::move(path), 0644}; }

constexpr bool kForeign = true;

// Each refusal names the entry at which the walk stops, which need not be the last one. Mode 0775
// on a folder sets just the group's write bit and gives "its group"; 0777 sets both write bits and
// the expected reason is "others". With 01777 the folder itself passes, and the entry taken from
// it must then have a trusted owner, even when it is a link to a trusted file.
std::vector<TrustCase> Cases() {
  return {
      Opens("PlainTrustedFile", {File("lib.so")}, "{base}/lib.so", "{base}/lib.so"),
      Opens("PrivateFile", {File("lib.so", 0600)}, "{base}/lib.so", "{base}/lib.so"),
      Refuses("GroupWritableFile", {File("lib.so", 0664)}, "{base}/lib.so",
              "{base}/lib.so is writable by its group"),
      Refuses("OtherWritableFile", {File("lib.so", 0646)}, "{base}/lib.so",
              "{base}/lib.so is writable by others"),
      Refuses("FileOwnedByNobody", {File("lib.so", 0644, kForeign)}, "{base}/lib.so",
              "{base}/lib.so is owned by uid {foreign}"),
      Refuses("GroupWritableParent", {Folder("d", 0775), File("d/lib.so")}, "{base}/d/lib.so",
              "{base}/d is writable by its group"),
      Refuses("WorldWritableNonStickyParent", {Folder("d", 0777), File("d/lib.so")},
              "{base}/d/lib.so", "{base}/d is writable by others"),
      Refuses("ParentOwnedByNobody", {Folder("d", 0755, kForeign), File("d/lib.so")},
              "{base}/d/lib.so", "{base}/d is owned by uid {foreign}"),
      Refuses("StickyParentWithAForeignEntry",
              {Folder("d", 01777), File("d/lib.so", 0644, kForeign)}, "{base}/d/lib.so",
              "{base}/d/lib.so is owned by uid {foreign} in a folder others can write"),
      Opens("StickyParentWithAnOwnEntry", {Folder("d", 01777), File("d/lib.so")}, "{base}/d/lib.so",
            "{base}/d/lib.so"),
      Refuses("StickyParentWithAForeignFolderOnTheWay",
              {Folder("d", 01777), Folder("d/sub", 0755, kForeign), File("d/sub/lib.so")},
              "{base}/d/sub/lib.so",
              "{base}/d/sub is owned by uid {foreign} in a folder others can write"),
      Refuses(
          "ForeignSymlinkInAStickyFolder",
          {File("lib.so"), Folder("d", 01777), Link("d/link", "{base}/lib.so", kForeign)},
          "{base}/d/link",
          "{base}/d/link is a symbolic link owned by uid {foreign} in a folder others can write"),
      Opens("OwnSymlinkInAStickyFolder",
            {File("lib.so"), Folder("d", 01777), Link("d/link", "../lib.so")}, "{base}/d/link",
            "{base}/lib.so"),
      Opens("TrustedSymlinkInATrustedFolder", {File("lib.so"), Link("link", "lib.so")},
            "{base}/link", "{base}/lib.so"),
      Opens("AbsoluteSymlinkTarget",
            {Folder("d"), File("d/lib.so"), Link("link", "{base}/d/lib.so")}, "{base}/link",
            "{base}/d/lib.so"),
      Opens("SymlinkedFolderOnTheWay", {Folder("real"), File("real/lib.so"), Link("alias", "real")},
            "{base}/alias/lib.so", "{base}/real/lib.so"),
      Refuses("SymlinkToAForeignFile", {File("lib.so", 0644, kForeign), Link("link", "lib.so")},
              "{base}/link", "{base}/lib.so is owned by uid {foreign}"),
      Refuses("SymlinkToAGroupWritableFile", {File("lib.so", 0664), Link("link", "lib.so")},
              "{base}/link", "{base}/lib.so is writable by its group"),
      Refuses("SymlinkIntoAWorldWritableFolder",
              {Folder("w", 0777), File("w/lib.so"), Link("link", "{base}/w/lib.so")}, "{base}/link",
              "{base}/w is writable by others"),
      Refuses("SymlinkInAWorldWritableFolder",
              {File("lib.so"), Folder("w", 0777), Link("w/link", "../lib.so")}, "{base}/w/link",
              "{base}/w is writable by others"),
      Refuses("DanglingSymlink", {Link("link", "missing.so")}, "{base}/link",
              "{base}/missing.so does not exist"),
      Refuses("SymlinkLoop", {Link("loop", "loop")}, "{base}/loop",
              "{base}/loop: too many symbolic links"),
      Refuses("SymlinkCycleOfTwo", {Link("a", "b"), Link("b", "a")}, "{base}/a",
              "{base}/a: too many symbolic links"),
      Opens("RelativePath", {Folder("d"), File("d/lib.so")}, "d/lib.so", "{base}/d/lib.so",
            "{base}"),
      Opens("RelativePathWithDotDot", {Folder("d"), File("lib.so")}, "../lib.so", "{base}/lib.so",
            "{base}/d"),
      Refuses("RelativePathIntoAGroupWritableFolder", {Folder("d", 0775), File("d/lib.so")},
              "d/lib.so", "{base}/d is writable by its group", "{base}"),
      Opens("DotDot", {Folder("d"), File("lib.so")}, "{base}/d/../lib.so", "{base}/lib.so"),
      Opens("DotsAndDoubleSlashes", {Folder("d"), File("lib.so")}, "{base}//d/./..//./lib.so",
            "{base}/lib.so"),
      Opens("DotDotAboveTheRoot", {File("lib.so")}, "/../..{base}/lib.so", "{base}/lib.so"),
      // ".." leaves the folder a link led to, not the link's own folder.
      Opens("DotDotAfterASymlinkedFolder",
            {Folder("real"), Folder("real/sub"), File("real/lib.so"), Link("alias", "real/sub")},
            "{base}/alias/../lib.so", "{base}/real/lib.so"),
      // Nothing is taken from the world-writable folder: ".." is checked to
      // be the folder the walk came from.
      Opens("DotDotOutOfAWorldWritableFolder", {Folder("w", 0777), File("lib.so")},
            "{base}/w/../lib.so", "{base}/lib.so"),
      Refuses("DotDotInsideAWorldWritableFolder",
              {Folder("w", 0777), Folder("w/x"), File("lib.so")}, "{base}/w/x/../../lib.so",
              "{base}/w is writable by others"),
      Refuses("MissingFile", {}, "{base}/none.so", "{base}/none.so does not exist"),
      Refuses("MissingFolder", {}, "{base}/none/lib.so", "{base}/none does not exist"),
      Refuses("FileInTheMiddle", {File("lib.so")}, "{base}/lib.so/more.so",
              "{base}/lib.so is not a folder"),
      Refuses("TrailingSlash", {File("lib.so")}, "{base}/lib.so/", "{base}/lib.so is not a folder"),
      Refuses("Folder", {Folder("d")}, "{base}/d", "{base}/d is not a regular file"),
      Refuses("FolderByDot", {Folder("d")}, "{base}/d/.", "{base}/d is not a regular file"),
      Refuses("Root", {}, "/", "/ is not a regular file"),
      // Refused without being opened: opening a FIFO for reading would wait
      // for a writer.
      Refuses("Fifo", {Fifo("p.so")}, "{base}/p.so", "{base}/p.so is not a regular file"),
      Refuses("EmptyPath", {}, "", "the path is empty"),
  };
}

// Cases() runs when the tests are registered, before a tree exists, which is why its texts hold
// placeholders and not real paths. A test is then named like
// Paths/TrustRule.ExaminesWhatItWouldOpen/DotDot.
INSTANTIATE_TEST_SUITE_P(Paths, TrustRule, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<TrustCase>& param) {
                           return param.param.label;
                         });

TEST(TrustRule, RefusesAPathHoldingANulCharacter) {
  // TEST does not use the fixture of the same name, so this test makes and checks its own tree.
  TrustTree tree;
  ASSERT_TRUE(tree.ok()) << tree.error();
  ASSERT_TRUE(tree.Make({File("lib.so")}));
  // Cut at the NUL the path would name a trusted file.
  const std::string path = tree.base() + "/lib.so" + std::string(1, '\0') + "x";
  const TrustedFile file = OpenTrusted(path);
  EXPECT_FALSE(file.ok());
  EXPECT_EQ(file.refusal, "the path holds a NUL character");
}

// Another thread swaps a trusted file with a group-writable one as fast as
// it can while the rule opens the trusted name again and again: whatever the
// rule hands back is the trusted file, never the other.
TEST(TrustRule, HandsBackTheFileItCheckedWhileTheFileIsSwapped) {
  TrustTree tree;
  ASSERT_TRUE(tree.ok()) << tree.error();
  // The two files differ both in the group's write bit and in their contents, so a mix-up can be
  // seen in either.
  ASSERT_TRUE(tree.Make({File("lib.so"), File("swap.so", 0664)})) << tree.error();
  const std::string trusted = tree.base() + "/lib.so";
  const std::string other = tree.base() + "/swap.so";
  // RENAME_EXCHANGE swaps the names in one step, so both exist at every moment and the rule does
  // not meet a missing file. This first swap finds out whether the file system supports it, while
  // a failed ASSERT can still return with no thread running.
  ASSERT_EQ(::renameat2(AT_FDCWD, trusted.c_str(), AT_FDCWD, other.c_str(), RENAME_EXCHANGE), 0)
      << "this file system cannot swap two names";
  // The second swap puts the trusted file back under its own name before the race begins.
  ASSERT_EQ(::renameat2(AT_FDCWD, trusted.c_str(), AT_FDCWD, other.c_str(), RENAME_EXCHANGE), 0);

  std::atomic<bool> done{false};
  std::atomic<long> swaps{0};
  // From here to join() nothing may return early: destroying a thread that was not joined ends the
  // process. That is why the loop below counts mistakes and leaves the checks until after the
  // join.
  std::thread swapper([&] {
    // Relaxed order is enough, since the flag only stops the loop and no other data depends on it;
    // join() makes the final count of swaps visible.
    while (!done.load(std::memory_order_relaxed)) {
      if (::renameat2(AT_FDCWD, trusted.c_str(), AT_FDCWD, other.c_str(), RENAME_EXCHANGE) == 0) {
        swaps.fetch_add(1, std::memory_order_relaxed);
      }
    }
  });
  int opened = 0;
  int wrong = 0;
  for (int i = 0; i < 20000; ++i) {
    const TrustedFile file = OpenTrusted(trusted);
    // A refusal is a correct answer whenever the group-writable file holds the name at that
    // moment, so it counts neither as opened nor as wrong.
    if (!file.ok()) continue;
    ++opened;
    struct stat status {};
    // Everything is asked of the descriptor and not of the name, which may already belong to the
    // other file. A failed fstat also counts as wrong.
    const bool same = ::fstat(file.fd.get(), &status) == 0 && (status.st_mode & S_IWGRP) == 0 &&
                      ReadAll(file.fd.get()) == TrustTree::ContentsOf("lib.so");
    if (!same) ++wrong;
  }
  done = true;
  swapper.join();
  EXPECT_EQ(wrong, 0) << "of " << opened << " files handed back, " << wrong
                      << " were the group-writable one";
  EXPECT_GT(swaps.load(), 0) << "the files were never swapped: the test proved nothing";
}

}  // namespace
}  // namespace trust_test
