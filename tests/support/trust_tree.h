// Small trees of folders, files, links and FIFOs with chosen modes and
// owners, made in a private folder whose ancestors no other user can change,
// for tests of the trust rule.
#ifndef HALVET_TESTS_SUPPORT_TRUST_TREE_H
#define HALVET_TESTS_SUPPORT_TRUST_TREE_H

#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

#include "scenario/temp_dir.h"

namespace trust_test {

// The user foreign entries are given to: "nobody" (65534 when unknown).
uid_t ForeignUser();
gid_t ForeignGroup();

enum class EntryKind { kFolder, kFile, kLink, kFifo };

// One entry of a tree, made in order: `path` is relative to the tree's base;
// `mode` is set exactly (not for links); a `foreign` entry is given to
// ForeignUser() (needs root); a link points at `target` as written, where
// "{base}" stands for the base folder.
struct TreeEntry {
  EntryKind kind;
  std::string path;
  unsigned mode = 0644;
  bool foreign = false;
  std::string target = {};
};

// A private base folder (below $TMPDIR or /tmp) that removes itself.
class TrustTree {
 public:
  TrustTree();

  // False when the base could not be made or one of its ancestors could be
  // changed by another user (then every answer of the rule would be about
  // that ancestor); error() says which.
  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }
  const std::string& base() const { return dir_.path(); }

  // `text` with every "{base}" replaced by the base folder and "{foreign}"
  // by ForeignUser()'s number.
  std::string Expand(std::string_view text) const;

  // Makes `entries` in order; false with error() set on the first failure.
  bool Make(const std::vector<TreeEntry>& entries);

  // The bytes every file of a tree holds: "<path relative to the base>\n",
  // so a test can tell which file a descriptor reads.
  static std::string ContentsOf(std::string_view path) { return std::string(path) + "\n"; }

 private:
  bool MakeOne(const TreeEntry& entry);

  halvet::scenario::TempDir dir_;
  std::string error_;
};

// Changes the current folder for the guard's life and goes back after.
class CurrentFolder {
 public:
  explicit CurrentFolder(const std::string& path);
  CurrentFolder(const CurrentFolder&) = delete;
  CurrentFolder& operator=(const CurrentFolder&) = delete;
  ~CurrentFolder();
  bool ok() const { return ok_; }

 private:
  int previous_ = -1;
  bool ok_ = false;
};

}  // namespace trust_test

#endif
