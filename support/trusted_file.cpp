// The walk that opens a trusted file: one component at a time from "/", each
// opened relative to its folder's descriptor and checked on its own.
#include "support/trusted_file.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace halvet::support {
namespace {

// As many links as the kernel follows in one path look-up.
constexpr int kMaxLinks = 40;

// The text of an error number (strerror_r: other threads may be reporting
// errors of their own at the same time).
std::string ErrorText(int error) {
  char buffer[128];
  return ::strerror_r(error, buffer, sizeof buffer);
}

// One folder of the resolved path.
struct Folder {
  std::string name;  // its entry in the folder before it; "" for "/"
  dev_t device;
  ino_t inode;
};

// The state of one OpenTrusted call: the folder the walk stands in (its
// descriptor and status), the folders that lead to it, and the components
// still to walk.
class Walk {
 public:
  // `forReading`: the last component is opened for reading (OpenTrusted);
  // otherwise its path descriptor is kept (ExamineTrusted).
  Walk(uid_t effectiveUser, bool forReading)
      : effectiveUser_(effectiveUser), forReading_(forReading) {}

  TrustedFile Run(std::string_view path);

 private:
  bool TrustedOwner(uid_t owner) const { return owner == 0 || owner == effectiveUser_; }

  // Writes `reason` as the refusal and returns false.
  bool Refuse(std::string reason);
  // The absolute path of the current folder, and of `name` inside it.
  std::string Here() const;
  std::string Inside(std::string_view name) const;

  // Puts the components of `path` in front of those still to walk. A trailing
  // "/" leaves a "." last: the path then names a folder.
  void Prepend(std::string_view path);
  // Moves to "/": the start of the walk and of every absolute link target.
  bool EnterRoot();
  // Moves to the folder the walk came from (".."); "/" stays.
  bool GoUp();
  // True when entries may be taken from the current folder at all; a sticky
  // folder that others may write is checked again per entry.
  bool FolderMayHoldEntries();
  // True when the entry `name` (status `entry`) may be used from the current
  // folder: in a sticky folder others may write only entries of a trusted
  // owner are.
  bool EntryAllowed(std::string_view name, const struct stat& entry);
  // Follows the link open at `link`: its target's components go first.
  bool FollowLink(std::string_view name, const UniqueFd& link);
  // The last component: opened for reading, without following a link, and
  // checked on the descriptor to be the entry that was checked by its path
  // descriptor, `checked`.
  TrustedFile OpenLast(std::string_view name, const struct stat& checked);
  // The last component kept as examined: its path descriptor `entry`, whose
  // status is `status`, when the file passes the checks of the last component.
  TrustedFile KeepExamined(std::string_view name, UniqueFd entry, const struct stat& status);
  // Why the last component `name` with `status` is refused; "" when it is not.
  std::string LastRefusal(std::string_view name, const struct stat& status) const;

  uid_t effectiveUser_;
  bool forReading_;
  UniqueFd folder_;
  struct stat folderStatus_ {};
  std::vector<Folder> folders_;
  // Components still to walk, the next one last.
  std::vector<std::string> pending_;
  int links_ = 0;
  std::string refusal_;
};

bool Walk::Refuse(std::string reason) {
  refusal_ = std::move(reason);
  return false;
}

std::string Walk::Here() const {
  if (folders_.size() <= 1) return "/";
  std::string path;
  for (std::size_t i = 1; i < folders_.size(); ++i) path += "/" + folders_[i].name;
  return path;
}

std::string Walk::Inside(std::string_view name) const {
  std::string path = Here();
  if (path.size() > 1) path += '/';
  return path.append(name);
}

void Walk::Prepend(std::string_view path) {
  std::vector<std::string> components;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    if (end > start) components.emplace_back(path.substr(start, end - start));
    start = end + 1;
  }
  if (!path.empty() && path.back() == '/') components.emplace_back(".");
  for (auto it = components.rbegin(); it != components.rend(); ++it) pending_.push_back(*it);
}

bool Walk::EnterRoot() {
  folder_.Reset(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!folder_ || ::fstat(folder_.get(), &folderStatus_) != 0) {
    return Refuse("/: " + ErrorText(errno));
  }
  folders_.assign(1, Folder{"", folderStatus_.st_dev, folderStatus_.st_ino});
  return true;
}

bool Walk::GoUp() {
  if (folders_.size() <= 1) return true;
  UniqueFd parent(::openat(folder_.get(), "..", O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  struct stat status {};
  if (!parent || ::fstat(parent.get(), &status) != 0)
    return Refuse(Here() + "/..: " + ErrorText(errno));
  const Folder& expected = folders_[folders_.size() - 2];
  // The folder was moved since the walk came through: its ".." is not the
  // folder that was checked.
  if (status.st_dev != expected.device || status.st_ino != expected.inode) {
    return Refuse(Here() + " was moved while it was checked");
  }
  folders_.pop_back();
  folder_ = std::move(parent);
  folderStatus_ = status;
  return true;
}

bool Walk::FolderMayHoldEntries() {
  if (!TrustedOwner(folderStatus_.st_uid)) {
    return Refuse(Here() + " is owned by uid " + std::to_string(folderStatus_.st_uid));
  }
  if ((folderStatus_.st_mode & S_ISVTX) != 0) return true;
  if ((folderStatus_.st_mode & S_IWOTH) != 0) return Refuse(Here() + " is writable by others");
  if ((folderStatus_.st_mode & S_IWGRP) != 0) return Refuse(Here() + " is writable by its group");
  return true;
}

bool Walk::EntryAllowed(std::string_view name, const struct stat& entry) {
  const bool othersMayWrite = (folderStatus_.st_mode & (S_IWGRP | S_IWOTH)) != 0;
  if (!othersMayWrite || TrustedOwner(entry.st_uid)) return true;
  const char* what =
      S_ISLNK(entry.st_mode) ? " is a symbolic link owned by uid " : " is owned by uid ";
  return Refuse(Inside(name) + what + std::to_string(entry.st_uid) +
                " in a folder others can write");
}

bool Walk::FollowLink(std::string_view name, const UniqueFd& link) {
  if (++links_ > kMaxLinks) return Refuse(Inside(name) + ": too many symbolic links");
  char target[PATH_MAX + 1];
  // An empty path reads the link the descriptor holds, the one just checked.
  const ssize_t length = ::readlinkat(link.get(), "", target, sizeof target);
  if (length < 0) return Refuse(Inside(name) + ": " + ErrorText(errno));
  if (length == 0 || static_cast<std::size_t>(length) >= sizeof target) {
    return Refuse(Inside(name) + " is a symbolic link without a usable target");
  }
  const std::string_view text(target, static_cast<std::size_t>(length));
  Prepend(text);
  return text.front() != '/' || EnterRoot();
}

std::string Walk::LastRefusal(std::string_view name, const struct stat& status) const {
  const std::string path = Inside(name);
  if (!S_ISREG(status.st_mode)) return path + " is not a regular file";
  if (!TrustedOwner(status.st_uid))
    return path + " is owned by uid " + std::to_string(status.st_uid);
  if ((status.st_mode & S_IWOTH) != 0) return path + " is writable by others";
  if ((status.st_mode & S_IWGRP) != 0) return path + " is writable by its group";
  return {};
}

TrustedFile Walk::KeepExamined(std::string_view name, UniqueFd entry, const struct stat& status) {
  TrustedFile result;
  result.refusal = LastRefusal(name, status);
  if (!result.refusal.empty()) return result;
  result.fd = std::move(entry);
  result.path = Inside(name);
  result.status = status;
  return result;
}

TrustedFile Walk::OpenLast(std::string_view name, const struct stat& checked) {
  TrustedFile result;
  const std::string path = Inside(name);
  const std::string entry(name);
  // O_NONBLOCK: should the entry have become a FIFO, opening it must not wait.
  UniqueFd file(::openat(folder_.get(), entry.c_str(),
                         O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK));
  struct stat status {};
  if (!file || ::fstat(file.get(), &status) != 0) {
    result.refusal = path + ": " + ErrorText(errno);
    return result;
  }
  if (status.st_dev != checked.st_dev || status.st_ino != checked.st_ino) {
    result.refusal = path + " was replaced while it was checked";
    return result;
  }
  result.refusal = LastRefusal(name, status);
  if (!result.refusal.empty()) return result;
  const int flags = ::fcntl(file.get(), F_GETFL);
  if (flags < 0 || ::fcntl(file.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) {
    result.refusal = path + ": " + ErrorText(errno);
    return result;
  }
  result.fd = std::move(file);
  result.path = path;
  result.status = status;
  return result;
}

// The current folder's absolute path, or "" with `error` set.
std::string CurrentFolder(int* error) {
  const std::unique_ptr<char, decltype(&std::free)> cwd(::getcwd(nullptr, 0), &std::free);
  if (cwd == nullptr) {
    *error = errno;
    return {};
  }
  // Linux marks a current folder outside the process's root this way.
  if (cwd.get()[0] != '/') {
    *error = ENOENT;
    return {};
  }
  return cwd.get();
}

TrustedFile Refused(std::string reason) {
  TrustedFile result;
  result.refusal = std::move(reason);
  return result;
}

TrustedFile Walk::Run(std::string_view path) {
  if (path.empty()) return Refused("the path is empty");
  if (path.find('\0') != std::string_view::npos) return Refused("the path holds a NUL character");
  if (path.front() != '/') {
    int error = 0;
    const std::string cwd = CurrentFolder(&error);
    if (cwd.empty()) return Refused("the current folder: " + ErrorText(error));
    Prepend(path);
    Prepend(cwd);
  } else {
    Prepend(path);
  }
  if (!EnterRoot()) return Refused(refusal_);

  while (!pending_.empty()) {
    const std::string name = std::move(pending_.back());
    pending_.pop_back();
    if (name == "." || name == "..") {
      if (name == ".." && !GoUp()) return Refused(refusal_);
      if (pending_.empty()) return Refused(Here() + " is not a regular file");
      continue;
    }
    if (!FolderMayHoldEntries()) return Refused(refusal_);
    UniqueFd entry(::openat(folder_.get(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    struct stat status {};
    if (!entry) {
      if (errno == ENOENT) return Refused(Inside(name) + " does not exist");
      return Refused(Inside(name) + ": " + ErrorText(errno));
    }
    if (::fstat(entry.get(), &status) != 0) return Refused(Inside(name) + ": " + ErrorText(errno));
    if (!EntryAllowed(name, status)) return Refused(refusal_);

    if (S_ISLNK(status.st_mode)) {
      if (!FollowLink(name, entry)) return Refused(refusal_);
      continue;
    }
    if (S_ISDIR(status.st_mode)) {
      if (pending_.empty()) return Refused(Inside(name) + " is not a regular file");
      folders_.push_back(Folder{name, status.st_dev, status.st_ino});
      folder_ = std::move(entry);
      folderStatus_ = status;
      continue;
    }
    if (!pending_.empty()) return Refused(Inside(name) + " is not a folder");
    if (!S_ISREG(status.st_mode)) return Refused(Inside(name) + " is not a regular file");
    if (!forReading_) return KeepExamined(name, std::move(entry), status);
    return OpenLast(name, status);
  }
  // Only a path of nothing but "/" ends here.
  return Refused(Here() + " is not a regular file");
}

TrustedFile RunWalk(std::string_view path, bool forReading) noexcept {
  try {
    return Walk(::geteuid(), forReading).Run(path);
  } catch (const std::bad_alloc&) {
    // Short enough to be held without an allocation.
    return Refused("out of memory");
  }
}

}  // namespace

TrustedFile OpenTrusted(std::string_view path) noexcept { return RunWalk(path, true); }

TrustedFile ExamineTrusted(std::string_view path) noexcept { return RunWalk(path, false); }

}  // namespace halvet::support
