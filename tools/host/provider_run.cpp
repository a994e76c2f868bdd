// The host's set-up outside the namespace: database, helper settings, the
// scenario files, and the child that runs the command.
#include "provider_run.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <set>
#include <string>

#include "database_file.h"
#include "database_option.h"
#include "exit_codes.h"
#include "scenario/build_paths.h"
#include "scenario/fixed_paths.h"
#include "scenario/isolated.h"
#include "scenario/temp_dir.h"

namespace host {
namespace {

namespace fs = std::filesystem;
using halvet::scenario::IsolatedResult;

// Set-up failed: the message is printed, the run ends with kExitSetup.
struct SetupError {
  std::string message;
};

// The directories the private namespace covers with a tmpfs: the directory of
// each fixed path, or its nearest existing ancestor. Entries directly in them
// are bound back one by one, so a file created or renamed there inside the
// namespace would not reach the machine.
std::set<fs::path> CoveredDirectories() {
  std::set<fs::path> covered;
  for (std::string_view fixed : halvet::scenario::kFixedPaths) {
    std::error_code ec;
    fs::path dir = fs::path(fixed).parent_path();
    while (!dir.empty() && dir != dir.root_path() && !fs::is_directory(dir, ec))
      dir = dir.parent_path();
    covered.insert(fs::weakly_canonical(dir, ec));
  }
  return covered;
}

bool DirectlyInCoveredDirectory(const fs::path& file) {
  std::error_code ec;
  return CoveredDirectories().count(fs::weakly_canonical(file.parent_path(), ec)) != 0;
}

// The association database to bind at /tmp/Association.db: the SQLite file
// as given, or a temporary one built from a .sql text.
std::string PrepareDatabase(const std::string& option, const halvet::scenario::TempDir& temp) {
  if (IsSqlText(option)) {
    std::string error;
    std::optional<std::string> built = BuildFromSqlText(option, temp, error);
    if (!built) throw SetupError{"database " + option + ": " + error};
    return *built;
  }
  struct stat info {};
  if (::stat(option.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
    throw SetupError{"database " + option + ": no such regular file"};
  }
  // The helper library treats a file it must not trust as no database at
  // all; say so, since the run would otherwise quietly find nothing.
  if (!providerhelper::IsTrustedFile(option.c_str())) {
    std::cerr << "assoc-host: warning: database " << option
              << " is owned by another user or writable by group or others; the helper library "
                 "will not read it\n";
  }
  return fs::absolute(option).string();
}

// PH_SUBSCRIPTION_STORE for the helper library: --store, else the variable
// the caller set, else a store of this run only.
void SettleStore(const std::string& option, const halvet::scenario::TempDir& temp) {
  if (option.empty()) {
    const char* inherited = std::getenv("PH_SUBSCRIPTION_STORE");
    if (inherited == nullptr || inherited[0] == '\0') {
      ::setenv("PH_SUBSCRIPTION_STORE", temp.File("subscriptions.db").c_str(), 1);
    }
    return;
  }
  fs::path store = fs::absolute(option);
  std::error_code ec;
  if (!fs::is_directory(store.parent_path(), ec)) {
    throw SetupError{"store " + option + ": its directory does not exist"};
  }
  // A new file made inside a covered directory would vanish with the
  // namespace: create it here, so the namespace binds the machine's file.
  if (DirectlyInCoveredDirectory(store) && !fs::exists(store, ec)) {
    int fd = ::open(store.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) throw SetupError{"store " + option + ": cannot create it: " + std::strerror(errno)};
    ::close(fd);
  }
  ::setenv("PH_SUBSCRIPTION_STORE", store.c_str(), 1);
}

// IPMI_STATE_FILE for the libipmi stand-in. The stand-in rewrites the file
// through a temporary file and a rename in the same directory; inside a
// covered directory that rename would cross into the namespace's tmpfs, so
// such a file is named through a descriptor of the machine's directory, opened
// before the namespace exists (and inherited by the child).
void SettleIpmi(const std::string& option) {
  if (option.empty()) return;
  fs::path state = fs::absolute(option);
  if (!DirectlyInCoveredDirectory(state)) {
    ::setenv("IPMI_STATE_FILE", state.c_str(), 1);
    return;
  }
  // Stays open for the rest of the run: the child inherits it through fork
  // (close-on-exec matters only for an exec, which never happens).
  int dir = ::open(state.parent_path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) throw SetupError{"IPMI state " + option + ": cannot open its directory"};
  std::string through = "/proc/self/fd/" + std::to_string(dir) + "/" + state.filename().string();
  ::setenv("IPMI_STATE_FILE", through.c_str(), 1);
}

std::string ProviderLibrary(const std::string& option) {
  if (option.empty()) return halvet::scenario::DefaultProviderLibrary();
  // A bare name goes to the loader's search path, as with an object manager.
  if (option.find('/') == std::string::npos) return option;
  std::error_code ec;
  if (!fs::is_regular_file(option, ec))
    throw SetupError{"provider library " + option + ": no such file"};
  return fs::absolute(option).string();
}

halvet::scenario::ScenarioFiles Files(const Invocation& inv, const std::string& database) {
  halvet::scenario::ScenarioFiles files;
  if (!database.empty()) files.associationDatabase = database;
  switch (inv.options.cimom) {
    case CimomChoice::Zor:
      if (halvet::scenario::ZorClientStandIn().empty()) {
        throw SetupError{"this build has no zor client stand-in (libzorclient.so)"};
      }
      files.zordPresent = true;
      files.zorClientLibrary = halvet::scenario::ZorClientStandIn();
      break;
    case CimomChoice::Sfcb:
      if (halvet::scenario::SfcbClientStandIn().empty()) {
        throw SetupError{"this build has no SFCB client stand-in (libsfcbclient.so)"};
      }
      files.sfcbdPresent = true;
      files.sfcbClientLibrary = halvet::scenario::SfcbClientStandIn();
      break;
    case CimomChoice::None:
      break;
  }
  return files;
}

int ExitForOutcome(const IsolatedResult& r) {
  // The child printed its own output; the report holds only what the
  // scenario machinery had to say (why nothing ran, a leak report line).
  if (!r.report.empty()) std::cerr << r.report << (r.report.back() == '\n' ? "" : "\n");
  switch (r.outcome) {
    case IsolatedResult::Outcome::kExited:
      return r.exitCode;
    case IsolatedResult::Outcome::kSignalled:
      std::cerr << "assoc-host: the provider process died of signal " << r.signal << " ("
                << strsignal(r.signal) << ")\n";
      return 128 + r.signal;
    case IsolatedResult::Outcome::kNamespaceUnavailable:
      std::cerr
          << "assoc-host: the kernel refuses a private mount namespace; the provider was not run\n";
      return kExitSetup;
    case IsolatedResult::Outcome::kNamespaceFailed:
    case IsolatedResult::Outcome::kSetupFailed:
      std::cerr
          << "assoc-host: the private namespace could not be set up; the provider was not run\n";
      return kExitSetup;
  }
  return kExitSetup;
}

}  // namespace

int RunWithProvider(const Invocation& inv) {
  try {
    halvet::scenario::TempDir temp;
    if (!temp.ok()) throw SetupError{"cannot make a temporary directory: " + temp.error()};
    const std::string library = ProviderLibrary(inv.options.provider);
    const std::string database =
        inv.options.database.empty() ? std::string() : PrepareDatabase(inv.options.database, temp);
    SettleStore(inv.options.store, temp);
    SettleIpmi(inv.options.ipmiState);
    const halvet::scenario::ScenarioFiles files = Files(inv, database);
    std::cout.flush();
    IsolatedResult r = halvet::scenario::RunIsolated(
        files, [&](halvet::scenario::Output&) { return RunCommandInNamespace(inv, library); });
    return ExitForOutcome(r);
  } catch (const SetupError& e) {
    std::cerr << "assoc-host: " << e.message << '\n';
    return kExitSetup;
  }
}

}  // namespace host
