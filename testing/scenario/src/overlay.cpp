// Covering one directory with a tmpfs that shows the original entries again,
// minus some names, plus some added files.
#include "overlay.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <set>
#include <string_view>

#include "unique_fd.h"

namespace halvet::scenario::detail {
namespace {

// One entry of the covered directory as it was before the tmpfs came.
struct OriginalEntry {
  enum class Kind { kDirectory, kSymlink, kOther };
  std::string name;
  Kind kind = Kind::kOther;
  std::string linkTarget;
};

bool Fail(std::string* error, std::string_view what, std::string_view path, int err) {
  if (error != nullptr) {
    *error = std::string(what) + " " + std::string(path) + ": " + std::strerror(err);
  }
  return false;
}

bool FailText(std::string* error, std::string text) {
  if (error != nullptr) *error = std::move(text);
  return false;
}

// The name by which the kernel reaches `name` below the directory open as
// `fd`, independent of what is mounted over the directory's own path.
std::string FdPath(int fd, std::string_view name = {}) {
  std::string path = "/proc/self/fd/" + std::to_string(fd);
  if (!name.empty()) {
    path += '/';
    path += name;
  }
  return path;
}

std::string FirstComponent(std::string_view name) {
  return std::string(name.substr(0, name.find('/')));
}

// True when `name` is a relative path of plain components.
bool IsPlainRelativePath(std::string_view name) {
  if (name.empty() || name.front() == '/' || name.back() == '/') return false;
  std::size_t start = 0;
  while (start <= name.size()) {
    std::size_t end = name.find('/', start);
    if (end == std::string_view::npos) end = name.size();
    std::string_view part = name.substr(start, end - start);
    if (part.empty() || part == "." || part == "..") return false;
    start = end + 1;
  }
  return true;
}

// Reads the entries of the directory open as `dirFd`. Entries that vanish
// while being read are left out.
bool ListEntries(int dirFd, const std::string& directory, std::vector<OriginalEntry>* entries,
                 std::string* error) {
  int listFd = ::openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listFd < 0) return Fail(error, "cannot read", directory, errno);
  std::unique_ptr<DIR, int (*)(DIR*)> dir(::fdopendir(listFd), &::closedir);
  if (!dir) {
    int err = errno;
    ::close(listFd);
    return Fail(error, "cannot read", directory, err);
  }
  for (;;) {
    errno = 0;
    const dirent* d = ::readdir(dir.get());
    if (d == nullptr) {
      if (errno != 0) return Fail(error, "cannot read", directory, errno);
      break;
    }
    std::string_view name = d->d_name;
    if (name == "." || name == "..") continue;
    struct stat st {};
    if (::fstatat(dirFd, d->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno == ENOENT) continue;
      return Fail(error, "cannot inspect", directory + "/" + std::string(name), errno);
    }
    OriginalEntry entry;
    entry.name = std::string(name);
    if (S_ISDIR(st.st_mode)) {
      entry.kind = OriginalEntry::Kind::kDirectory;
    } else if (S_ISLNK(st.st_mode)) {
      entry.kind = OriginalEntry::Kind::kSymlink;
      char target[PATH_MAX + 1];
      ssize_t length = ::readlinkat(dirFd, d->d_name, target, sizeof target - 1);
      if (length < 0) {
        if (errno == ENOENT) continue;
        return Fail(error, "cannot read link", directory + "/" + entry.name, errno);
      }
      entry.linkTarget.assign(target, static_cast<std::size_t>(length));
    }
    entries->push_back(std::move(entry));
  }
  return true;
}

// True when `name` no longer exists below the directory open as `dirFd`, or
// is kept only by a mount after its removal.
bool Vanished(int dirFd, const std::string& name) {
  struct stat st {};
  if (::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT;
  return st.st_nlink == 0;
}

// Re-creates one original entry in the tmpfs open as `newFd`: a symlink with
// the same target, or a mount point bound from the original.
bool Restore(int dirFd, int newFd, const std::string& directory, const OriginalEntry& entry,
             std::string* error) {
  const std::string shown = directory + "/" + entry.name;
  switch (entry.kind) {
    case OriginalEntry::Kind::kSymlink:
      if (::symlinkat(entry.linkTarget.c_str(), newFd, entry.name.c_str()) != 0) {
        return Fail(error, "cannot re-create symlink", shown, errno);
      }
      return true;
    case OriginalEntry::Kind::kDirectory:
      if (::mkdirat(newFd, entry.name.c_str(), 0755) != 0) {
        return Fail(error, "cannot make mount point", shown, errno);
      }
      break;
    case OriginalEntry::Kind::kOther: {
      int fd = ::openat(newFd, entry.name.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0644);
      if (fd < 0) return Fail(error, "cannot make mount point", shown, errno);
      ::close(fd);
      break;
    }
  }
  const std::string source = FdPath(dirFd, entry.name);
  const std::string target = FdPath(newFd, entry.name);
  if (::mount(source.c_str(), target.c_str(), "", MS_BIND | MS_REC, nullptr) == 0) {
    return true;
  }
  int err = errno;
  if (err == ENOENT || Vanished(dirFd, entry.name)) {
    // Someone removed the entry meanwhile (a busy /tmp): show it as gone.
    // Inside a namespace of a namespace the removed entry can still be seen
    // (a bind mount keeps it) but no longer be bound, which gives ENOENT.
    ::unlinkat(newFd, entry.name.c_str(),
               entry.kind == OriginalEntry::Kind::kDirectory ? AT_REMOVEDIR : 0);
    return true;
  }
  return Fail(error, "cannot bind", shown, err);
}

// Creates the leading directories of `name` below `newFd` and returns an
// O_PATH descriptor of the last one (the tmpfs root itself for a plain name).
bool OpenParent(int newFd, const std::string& directory, const std::string& name, UniqueFd* parent,
                std::string* error) {
  parent->Reset(::openat(newFd, ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!parent->valid()) return Fail(error, "cannot open", directory, errno);
  std::size_t start = 0;
  for (std::size_t slash = name.find('/'); slash != std::string::npos;
       slash = name.find('/', start)) {
    const std::string part = name.substr(start, slash - start);
    if (::mkdirat(parent->get(), part.c_str(), 0755) != 0 && errno != EEXIST) {
      return Fail(error, "cannot make directory", directory + "/" + name.substr(0, slash), errno);
    }
    UniqueFd next(
        ::openat(parent->get(), part.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!next.valid()) {
      return Fail(error, "cannot open", directory + "/" + name.substr(0, slash), errno);
    }
    *parent = std::move(next);
    start = slash + 1;
  }
  return true;
}

// Adds one entry to the tmpfs open as `newFd`.
bool Add(int newFd, const std::string& directory, const AddedEntry& entry, std::string* error) {
  const std::string shown = directory + "/" + entry.name;
  UniqueFd parent;
  if (!OpenParent(newFd, directory, entry.name, &parent, error)) return false;
  const std::string leaf = entry.name.substr(entry.name.rfind('/') + 1);
  int fd =
      ::openat(parent.get(), leaf.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, entry.mode);
  if (fd < 0) return Fail(error, "cannot create", shown, errno);
  // The creation mode passed the umask; set it exactly.
  int modeRc = ::fchmod(fd, entry.mode);
  int modeErr = errno;
  ::close(fd);
  if (modeRc != 0) return Fail(error, "cannot set mode of", shown, modeErr);
  if (entry.sourceFd < 0) return true;
  const std::string source = FdPath(entry.sourceFd);
  const std::string target = FdPath(parent.get(), leaf);
  if (::mount(source.c_str(), target.c_str(), "", MS_BIND, nullptr) != 0) {
    return Fail(error, "cannot bind scenario file at", shown, errno);
  }
  return true;
}

bool CheckAdded(const std::vector<AddedEntry>& added, const std::vector<OriginalEntry>& originals,
                const std::string& directory, std::string* error) {
  std::set<std::string> names;
  for (const AddedEntry& entry : added) {
    if (!IsPlainRelativePath(entry.name)) {
      return FailText(error, "bad overlay entry name \"" + entry.name + "\" for " + directory);
    }
    if (!names.insert(entry.name).second) {
      return FailText(error, "overlay entry " + directory + "/" + entry.name + " given twice");
    }
    if (entry.sourceFd >= 0) {
      struct stat st {};
      if (::fstat(entry.sourceFd, &st) != 0 || !S_ISREG(st.st_mode)) {
        return FailText(error,
                        "source for " + directory + "/" + entry.name + " is not a regular file");
      }
    }
    if (entry.name.find('/') == std::string::npos) continue;
    // A nested entry must not silently hide a whole original directory.
    const std::string first = FirstComponent(entry.name);
    for (const OriginalEntry& original : originals) {
      if (original.name == first) {
        return FailText(error, "overlay entry " + directory + "/" + entry.name +
                                   " lies in an existing directory; cover that one instead");
      }
    }
  }
  return true;
}

}  // namespace

bool CoverDirectory(const std::string& directory, const std::vector<std::string>& hidden,
                    const std::vector<AddedEntry>& added, std::string* error) {
  UniqueFd dirFd(::open(directory.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!dirFd.valid()) return Fail(error, "cannot open", directory, errno);
  struct stat original {};
  if (::fstat(dirFd.get(), &original) != 0) return Fail(error, "cannot inspect", directory, errno);

  std::vector<OriginalEntry> entries;
  if (!ListEntries(dirFd.get(), directory, &entries, error)) return false;
  if (!CheckAdded(added, entries, directory, error)) return false;

  std::set<std::string> leftOut(hidden.begin(), hidden.end());
  for (const AddedEntry& entry : added) leftOut.insert(FirstComponent(entry.name));

  char options[32];
  std::snprintf(options, sizeof options, "mode=%04o",
                static_cast<unsigned>(original.st_mode & 07777));
  if (::mount("tmpfs", directory.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options) != 0) {
    return Fail(error, "cannot mount tmpfs over", directory, errno);
  }
  UniqueFd newFd(::open(directory.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!newFd.valid()) return Fail(error, "cannot open", directory, errno);
  struct stat covered {};
  if (::fstat(newFd.get(), &covered) != 0) return Fail(error, "cannot inspect", directory, errno);
  if (covered.st_dev == original.st_dev && covered.st_ino == original.st_ino) {
    return FailText(error, "tmpfs over " + directory + " is not in place");
  }

  for (const OriginalEntry& entry : entries) {
    if (leftOut.count(entry.name) != 0) continue;
    if (!Restore(dirFd.get(), newFd.get(), directory, entry, error)) return false;
  }
  for (const AddedEntry& entry : added) {
    if (!Add(newFd.get(), directory, entry, error)) return false;
  }
  return true;
}

}  // namespace halvet::scenario::detail
