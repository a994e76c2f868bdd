// What the scenario tests compare to show that the machine stays untouched and
// visible.
#include "machine_state.h"

#include <dirent.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <set>
#include <sstream>

#include "scenario/fixed_paths.h"

namespace scenario_test {
namespace {

// Turns file system state into text, so that two states can be compared as plain strings. Identity
// takes an lstat of a path and passes it to IdentityOf, Listing does so for each directory entry,
// and MachineSnapshot joins both with the output of MountPointsBelow. Failures become text or
// empty results here, not errors, so a comparison still runs on a path that is missing or
// unreadable.
std::string IdentityOf(const std::string& path, const struct stat& st) {
  if (S_ISLNK(st.st_mode)) {
    char target[PATH_MAX];
    // readlink adds no terminating NUL, so the string must be built from the returned length.
    ssize_t n = ::readlink(path.c_str(), target, sizeof target);
    return "link -> " + (n < 0 ? std::string("?") : std::string(target, static_cast<size_t>(n)));
  }
  std::string id = std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
  if (S_ISDIR(st.st_mode)) return "dir " + id;
  // Size and mtime reveal a write that keeps the inode. The nanoseconds are not zero-padded: 5 s
  // and 7 ns give "5.7".
  return "file " + id + " " + std::to_string(st.st_size) + " " + std::to_string(st.st_mtim.tv_sec) +
         "." + std::to_string(st.st_mtim.tv_nsec);
}

// Undoes the octal escapes of /proc/self/mountinfo fields.
std::string Unescape(const std::string& field) {
  std::string out;
  for (size_t i = 0; i < field.size(); ++i) {
    // A space is stored as \040: the three digits parse as octal 32, and i += 3 plus the loop's
    // own step passes all four characters.
    if (field[i] == '\\' && i + 3 < field.size()) {
      out += static_cast<char>(std::stoi(field.substr(i + 1, 3), nullptr, 8));
      i += 3;
    } else {
      out += field[i];
    }
  }
  return out;
}

}  // namespace

std::map<std::string, std::string> Listing(const std::string& directory) {
  std::map<std::string, std::string> entries;
  DIR* dir = ::opendir(directory.c_str());
  // A directory that cannot be opened looks like an empty one here; MachineSnapshot tells them
  // apart by also writing the directory's own Identity.
  if (dir == nullptr) return entries;
  while (const dirent* d = ::readdir(dir)) {
    std::string name = d->d_name;
    if (name == "." || name == "..") continue;
    entries[name] = Identity(directory + "/" + name);
  }
  ::closedir(dir);
  return entries;
}

std::string Identity(const std::string& path) {
  struct stat st {};
  // lstat describes a link itself, so a dangling link is not "absent".
  if (::lstat(path.c_str(), &st) != 0) return "absent";
  return IdentityOf(path, st);
}

std::optional<std::string> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string MountPointsBelow(const std::string& prefix) {
  // The set sorts the points and folds mounts stacked on one point into a single line.
  std::set<std::string> points;
  std::ifstream in("/proc/self/mountinfo");
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string id, parent, device, root, point;
    fields >> id >> parent >> device >> root >> point;
    point = Unescape(point);
    // The added slash keeps /tmpfoo from counting as below /tmp.
    if (point == prefix || point.rfind(prefix + "/", 0) == 0) points.insert(point);
  }
  std::string text;
  for (const std::string& point : points) text += point + "\n";
  return text;
}

std::string MachineSnapshot() {
  std::string text;
  for (std::string_view path : halvet::scenario::kFixedPaths) {
    text += std::string(path) + ": " + Identity(std::string(path)) + "\n";
  }
  for (const char* directory :
       {"/usr/local", "/usr/local/bin", "/usr/local/sbin", "/usr/local/lib"}) {
    text += std::string("[") + directory + "] " + Identity(directory) + "\n";
    for (const auto& [name, identity] : Listing(directory)) {
      text += "  " + name + ": " + identity + "\n";
    }
  }
  text += "[mounts]\n" + MountPointsBelow("/tmp") + MountPointsBelow("/usr/local");
  return text;
}

std::string MountNamespaceId() {
  char link[PATH_MAX];
  ssize_t n = ::readlink("/proc/self/ns/mnt", link, sizeof link);
  return n < 0 ? std::string() : std::string(link, static_cast<size_t>(n));
}

}  // namespace scenario_test
