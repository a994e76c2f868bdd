// Making the trees the trust-rule tests walk.
#include "trust_tree.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace trust_test {
namespace {

// The search resumes behind the inserted text, so a replacement that contains the placeholder is
// not expanded again. Replacing "{base}" by "/t" in "{base}:{base}" gives "/t:/t", with the second
// search starting at 2. The placeholder must not be empty.
std::string Replace(std::string text, std::string_view from, std::string_view to) {
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

bool TrustedOwner(uid_t owner) { return owner == 0 || owner == ::geteuid(); }

// Why an ancestor of `path` (the path included) could be changed by another
// user, or "" when none can: checked with lstat, independently of the rule
// under test, so that a fault of the rule cannot hide behind the fixture.
std::string UnsafeAncestor(const std::string& path) {
  // The walk needs an absolute path. Each round judges the parent, held in prefix and folder,
  // together with the entry below it: for "/tmp/x" first "/" with "/tmp", then "/tmp" with
  // "/tmp/x".
  std::string prefix = "/";
  struct stat folder {};
  if (::lstat("/", &folder) != 0) return "/: " + std::string(std::strerror(errno));
  std::size_t start = 1;
  while (start < path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    const std::string next = (prefix == "/" ? "/" : prefix + "/") + path.substr(start, end - start);
    struct stat entry {};
    if (::lstat(next.c_str(), &entry) != 0) return next + ": " + std::strerror(errno);
    if (!TrustedOwner(folder.st_uid)) return prefix + " belongs to another user";
    const bool shared = (folder.st_mode & (S_IWGRP | S_IWOTH)) != 0;
    // In a sticky folder others cannot rename or remove entries they do not own, so mode 1777
    // passes when the entry has a trusted owner, while 0777 fails.
    if (shared && ((folder.st_mode & S_ISVTX) == 0 || !TrustedOwner(entry.st_uid))) {
      return prefix + " may be written by others";
    }
    // lstat describes a link itself, not its target, so a symbolic link on the way is refused
    // here.
    if (!S_ISDIR(entry.st_mode)) return next + " is not a plain folder";
    prefix = next;
    folder = entry;
    start = end + 1;
  }
  return "";
}

}  // namespace

uid_t ForeignUser() {
  const passwd* nobody = ::getpwnam("nobody");
  return nobody != nullptr ? nobody->pw_uid : 65534;
}

// This is the primary group from the user's own entry, not a lookup in the group database.
gid_t ForeignGroup() {
  const passwd* nobody = ::getpwnam("nobody");
  return nobody != nullptr ? nobody->pw_gid : 65534;
}

// A failure is kept in error_, not thrown.
TrustTree::TrustTree() {
  if (!dir_.ok()) {
    error_ = dir_.error();
    return;
  }
  const std::string unsafe = UnsafeAncestor(dir_.path());
  if (!unsafe.empty()) {
    error_ = "the fixture folder " + dir_.path() + " is not private: " + unsafe +
             " (point TMPDIR at a folder only you can write)";
  }
}

std::string TrustTree::Expand(std::string_view text) const {
  return Replace(Replace(std::string(text), "{base}", base()), "{foreign}",
                 std::to_string(ForeignUser()));
}

// Entries are made in order, so a folder must come before its contents. The first failure stops
// the work and leaves the earlier entries in place.
bool TrustTree::Make(const std::vector<TreeEntry>& entries) {
  for (const TreeEntry& entry : entries) {
    if (!MakeOne(entry)) return false;
  }
  return true;
}

bool TrustTree::MakeOne(const TreeEntry& entry) {
  const std::string path = base() + "/" + entry.path;
  const mode_t mode = static_cast<mode_t>(entry.mode);
  bool made = false;
  switch (entry.kind) {
    case EntryKind::kFolder:
      // mkdir applies the umask to its mode, so chmod sets the exact bits afterwards.
      made = ::mkdir(path.c_str(), 0700) == 0 && ::chmod(path.c_str(), mode) == 0;
      break;
    case EntryKind::kFile:
      made = !dir_.WriteFile(entry.path, ContentsOf(entry.path), entry.mode).empty();
      break;
    case EntryKind::kLink:
      // The target is stored as text and need not exist.
      made = ::symlink(Expand(entry.target).c_str(), path.c_str()) == 0;
      break;
    case EntryKind::kFifo:
      made = ::mkfifo(path.c_str(), 0600) == 0 && ::chmod(path.c_str(), mode) == 0;
      break;
  }
  // lchown changes a link itself and not what it points to. Giving a file away normally needs
  // root, so without it such an entry fails.
  if (made && entry.foreign) made = ::lchown(path.c_str(), ForeignUser(), ForeignGroup()) == 0;
  if (!made) error_ = "cannot make " + path + ": " + std::strerror(errno);
  return made;
}

CurrentFolder::CurrentFolder(const std::string& path)
    : previous_(::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
  // The old folder is held as a descriptor, so the return does not depend on its name. If it
  // cannot be opened, the folder is not changed at all.
  ok_ = previous_ >= 0 && ::chdir(path.c_str()) == 0;
}

CurrentFolder::~CurrentFolder() {
  if (previous_ < 0) return;
  // A failure cannot be reported from here; the checks of the next test
  // that depends on the current folder would show it.
  [[maybe_unused]] const int back = ::fchdir(previous_);
  ::close(previous_);
}

}  // namespace trust_test
