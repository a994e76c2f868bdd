// Entering a private mount namespace in which the provider's fixed paths are
// the scenario's files or absent.
#include "scenario/namespace.h"

#include <fcntl.h>
#include <limits.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <string_view>

#include "overlay.h"
#include "prepared_scenario.h"
#include "scenario/fixed_paths.h"

namespace halvet::scenario {
namespace {

// Set once the process stands in a finished scenario namespace.
bool g_inPrivateNamespace = false;

}  // namespace

namespace detail {
namespace {

bool Fail(std::string* error, std::string text) {
  if (error != nullptr) *error = std::move(text);
  return false;
}

std::string ErrnoText(int err) { return std::strerror(err); }

bool OpenSource(const std::optional<std::string>& path, std::string_view what, UniqueFd* fd,
                std::string* error) {
  if (!path) return true;
  fd->Reset(::open(path->c_str(), O_PATH | O_CLOEXEC));
  if (!fd->valid()) {
    return Fail(error, std::string(what) + " " + *path + ": " + ErrnoText(errno));
  }
  struct stat st {};
  if (::fstat(fd->get(), &st) != 0 || !S_ISREG(st.st_mode)) {
    return Fail(error, std::string(what) + " " + *path + " is not a regular file");
  }
  return true;
}

// Opens a prepared source again inside the new namespace (see
// PreparedSource) and checks that it is still the same file.
bool Reopen(const PreparedSource& source, UniqueFd* fd, std::string* error) {
  if (!source.fd.valid()) return true;
  fd->Reset(::open(source.path.c_str(), O_PATH | O_CLOEXEC));
  if (!fd->valid()) {
    return Fail(error, "cannot open " + source.path + " inside the namespace: " + ErrnoText(errno));
  }
  struct stat before {
  }, now{};
  if (::fstat(source.fd.get(), &before) != 0 || ::fstat(fd->get(), &now) != 0 ||
      before.st_dev != now.st_dev || before.st_ino != now.st_ino) {
    return Fail(error, source.path + " changed while the namespace was made");
  }
  return true;
}

std::string MountNamespaceId() {
  char link[PATH_MAX];
  ssize_t length = ::readlink("/proc/self/ns/mnt", link, sizeof link - 1);
  return length < 0 ? std::string() : std::string(link, static_cast<std::size_t>(length));
}

bool WriteProcFile(const char* path, const std::string& text, std::string* error) {
  int fd = ::open(path, O_WRONLY | O_CLOEXEC);
  if (fd < 0) return Fail(error, std::string("cannot open ") + path + ": " + ErrnoText(errno));
  ssize_t written = ::write(fd, text.data(), text.size());
  int err = errno;
  ::close(fd);
  if (written != static_cast<ssize_t>(text.size())) {
    return Fail(error, std::string("cannot write ") + path + ": " + ErrnoText(err));
  }
  return true;
}

// A user namespace in which the effective uid and gid are themselves, with a
// mount namespace owned by it.
int UnshareAsUser(std::string* error) {
  const uid_t uid = ::geteuid();
  const gid_t gid = ::getegid();
  if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
    int err = errno;
    if (err == EINVAL) {
      Fail(error, "cannot create a user namespace: the process has several threads");
      return kNamespaceBuildFailed;
    }
    Fail(error, "the kernel refuses a user namespace: " + ErrnoText(err));
    return kNamespaceRefused;
  }
  // setgroups must be denied before an unprivileged gid_map is accepted; old
  // kernels have no such file and need nothing.
  if (::access("/proc/self/setgroups", F_OK) == 0 &&
      !WriteProcFile("/proc/self/setgroups", "deny", error)) {
    return kNamespaceBuildFailed;
  }
  if (!WriteProcFile("/proc/self/uid_map", std::to_string(uid) + " " + std::to_string(uid) + " 1",
                     error) ||
      !WriteProcFile("/proc/self/gid_map", std::to_string(gid) + " " + std::to_string(gid) + " 1",
                     error)) {
    return kNamespaceBuildFailed;
  }
  return kNamespaceEntered;
}

// Leaves the machine's mount namespace and cuts propagation both ways, so that
// no later mount can reach the machine.
int UnshareMounts(std::string* error) {
  const std::string before = MountNamespaceId();
  // Root makes a plain mount namespace; errno of that attempt, else 0.
  const int rootError = ::geteuid() != 0 ? EPERM : ::unshare(CLONE_NEWNS) == 0 ? 0 : errno;
  if (rootError != 0 && rootError != EPERM) {
    Fail(error, "cannot create a mount namespace: " + ErrnoText(rootError));
    return kNamespaceRefused;
  }
  if (rootError == EPERM) {
    // An ordinary user, or root without the privilege (a container).
    const int rc = UnshareAsUser(error);
    if (rc != kNamespaceEntered) return rc;
  }
  const std::string after = MountNamespaceId();
  if (before.empty() || after.empty() || before == after) {
    Fail(error, "not in a new mount namespace after unshare");
    return kNamespaceBuildFailed;
  }
  if (::mount("none", "/", "", MS_REC | MS_PRIVATE, nullptr) != 0) {
    Fail(error, "cannot make mounts private: " + ErrnoText(errno));
    return kNamespaceBuildFailed;
  }
  return kNamespaceEntered;
}

bool IsDirectory(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string Parent(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// What one covered directory leaves out and adds.
struct CoverPlan {
  std::vector<std::string> hidden;
  std::vector<AddedEntry> added;
};

// One fixed path and what stands there in the scenario: nothing, a file of
// the scenario bound there, or an empty executable file.
struct FixedEntry {
  std::string_view path;
  bool present = false;
  bool fromSource = false;
};

// Groups the fixed paths by the directory to cover: their parent, or the
// parent's nearest existing ancestor when the parent does not exist.
bool PlanCovers(const std::vector<FixedEntry>& fixed, std::map<std::string, CoverPlan>* plans,
                std::string* error) {
  for (const FixedEntry& entry : fixed) {
    const std::string path(entry.path);
    const std::string parent = Parent(path);
    std::string cover = parent;
    while (cover != "/" && !IsDirectory(cover)) cover = Parent(cover);
    if (cover == "/") return Fail(error, "no directory to cover for " + path);
    const std::string name = path.substr(cover.size() + 1);
    CoverPlan& plan = (*plans)[cover];
    if (cover == parent) plan.hidden.push_back(name);
    if (!entry.present) continue;
    AddedEntry added;
    added.name = name;
    added.mode = entry.fromSource ? 0644 : 0755;
    plan.added.push_back(std::move(added));
  }
  return true;
}

std::size_t Depth(const std::string& path) {
  return static_cast<std::size_t>(std::count(path.begin(), path.end(), '/'));
}

}  // namespace

bool PrepareScenario(const ScenarioFiles& files, PreparedScenario* prepared, std::string* error) {
  prepared->zordPresent = files.zordPresent;
  prepared->sfcbdPresent = files.sfcbdPresent;
  auto prepare = [error](const std::optional<std::string>& path, std::string_view what,
                         PreparedSource* source) {
    if (path) source->path = *path;
    return OpenSource(path, what, &source->fd, error);
  };
  return prepare(files.associationDatabase, "association database",
                 &prepared->associationDatabase) &&
         prepare(files.zorClientLibrary, "zor client library", &prepared->zorClientLibrary) &&
         prepare(files.sfcbClientLibrary, "SFCB client library", &prepared->sfcbClientLibrary);
}

int EnterPreparedScenario(const PreparedScenario& prepared, std::string* error) {
  // Plan before the namespace exists, so that a plan failure changes nothing;
  // the descriptors are filled in once the sources are open again inside.
  std::vector<FixedEntry> fixed = {
      {kAssociationDatabasePath, prepared.associationDatabase.fd.valid(), true},
      {kZorDaemonPath, prepared.zordPresent, false},
      {kSfcbDaemonPath, prepared.sfcbdPresent, false},
      {kZorClientLibraryPath, prepared.zorClientLibrary.fd.valid(), true},
      {kSfcbClientLibraryPath, prepared.sfcbClientLibrary.fd.valid(), true},
  };
  std::map<std::string, CoverPlan> plans;
  if (!PlanCovers(fixed, &plans, error)) return kNamespaceBuildFailed;

  int rc = UnshareMounts(error);
  if (rc != kNamespaceEntered) return rc;

  UniqueFd database, zorClient, sfcbClient;
  if (!Reopen(prepared.associationDatabase, &database, error) ||
      !Reopen(prepared.zorClientLibrary, &zorClient, error) ||
      !Reopen(prepared.sfcbClientLibrary, &sfcbClient, error)) {
    return kNamespaceBuildFailed;
  }
  const std::map<std::string_view, int> sourceFds = {{kAssociationDatabasePath, database.get()},
                                                     {kZorClientLibraryPath, zorClient.get()},
                                                     {kSfcbClientLibraryPath, sfcbClient.get()}};
  for (auto& [directory, plan] : plans) {
    for (AddedEntry& added : plan.added) {
      const std::string path = directory + "/" + added.name;
      auto found = sourceFds.find(path);
      if (found != sourceFds.end()) added.sourceFd = found->second;
    }
  }

  // Outer directories first: covering "/usr/local" re-binds "bin" and "lib",
  // which are then covered in turn.
  std::vector<std::string> order;
  for (const auto& [directory, plan] : plans) order.push_back(directory);
  std::stable_sort(order.begin(), order.end(),
                   [](const std::string& a, const std::string& b) { return Depth(a) < Depth(b); });
  for (const std::string& directory : order) {
    const CoverPlan& plan = plans[directory];
    if (!CoverDirectory(directory, plan.hidden, plan.added, error)) return kNamespaceBuildFailed;
  }

  // A working directory inside a covered directory still names the old one;
  // look it up again through the new mounts.
  char cwd[PATH_MAX];
  if (::getcwd(cwd, sizeof cwd) != nullptr) {
    int ignored = ::chdir(cwd);  // staying in the old one is no harm
    (void)ignored;
  }
  g_inPrivateNamespace = true;
  return kNamespaceEntered;
}

}  // namespace detail

int EnterPrivateNamespace(const ScenarioFiles& files, std::string* error) {
  detail::PreparedScenario prepared;
  if (!detail::PrepareScenario(files, &prepared, error)) return kNamespaceBuildFailed;
  return detail::EnterPreparedScenario(prepared, error);
}

bool InPrivateNamespace() { return g_inPrivateNamespace; }

bool OverlayDirectory(const std::string& directory, const std::vector<std::string>& hidden,
                      const std::vector<OverlayEntry>& added, std::string* error) {
  std::vector<UniqueFd> sources;
  std::vector<detail::AddedEntry> entries;
  sources.reserve(added.size());
  for (const OverlayEntry& entry : added) {
    UniqueFd fd;
    if (!detail::OpenSource(entry.source, "overlay source", &fd, error)) return false;
    entries.push_back({entry.name, fd.get(), entry.mode});
    sources.push_back(std::move(fd));
  }
  return detail::CoverDirectory(directory, hidden, entries, error);
}

}  // namespace halvet::scenario
