// The build installed once into a private prefix, and the tools around it.
#include "installed_tree.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace installtest {

namespace fs = std::filesystem;

// Installs the build into a temporary prefix by running cmake in the constructor, then answers
// questions about the result. ok_ turns true only on exit code 0, and without a temporary
// directory cmake is not run at all. The path getters, Entries() and the pkg-config calls derive
// from that one prefix, so they tell something useful only after ok(). The free functions at the
// end hold no state and work on paths the caller passes in.
InstalledTree::InstalledTree() {
  if (!dir_.ok()) return;
  install_ = hosttest::RunProgram(HALVET_CMAKE_COMMAND,
                                  {"--install", HALVET_BUILD_DIR, "--prefix", dir_.path()});
  ok_ = install_.exitCode == 0;
}

// Without a temporary directory there was no run to report, so the directory's own error comes
// first.
std::string InstalledTree::Describe() const {
  if (!dir_.ok()) return dir_.error();
  return "cmake --install exit " + std::to_string(install_.exitCode) + "\n" + install_.out +
         install_.err;
}

std::string InstalledTree::LibDir() const { return prefix() + "/" + HALVET_INSTALL_LIBDIR; }
std::string InstalledTree::IncludeDir() const { return prefix() + "/" + HALVET_INSTALL_INCLUDEDIR; }
std::string InstalledTree::PkgConfigDir() const { return LibDir() + "/pkgconfig"; }

std::map<std::string, TreeEntry> InstalledTree::Entries() const {
  std::map<std::string, TreeEntry> entries;
  std::error_code ec;
  // The error_code forms keep the walk from throwing. A failed step ends it, and the entries
  // gathered so far are returned.
  for (auto it = fs::recursive_directory_iterator(prefix(), ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    // Does not follow links: a link to a directory is listed as 'l' instead of being skipped as a
    // directory.
    const fs::file_status status = it->symlink_status(ec);
    if (ec || fs::is_directory(status)) continue;
    TreeEntry entry;
    struct stat info {};
    // Keeps the permission, set-id and sticky bits and drops the file type: 0100644 becomes 0644.
    // For a link this is the link's own mode.
    if (::lstat(it->path().c_str(), &info) == 0) entry.mode = info.st_mode & 07777;
    if (fs::is_symlink(status)) {
      entry.kind = 'l';
      entry.target = fs::read_symlink(it->path(), ec).string();
    } else if (fs::is_regular_file(status)) {
      entry.kind = 'f';
    }
    // Lexically: a link must be listed under its own name, not its target.
    entries[it->path().lexically_relative(prefix()).string()] = entry;
  }
  return entries;
}

hosttest::HostRun InstalledTree::PkgConfig(const std::vector<std::string>& args) const {
  return hosttest::RunProgram(HALVET_PKG_CONFIG, args, {"PKG_CONFIG_PATH=" + PkgConfigDir()});
}

std::vector<std::string> InstalledTree::CFlags() const {
  hosttest::HostRun run = PkgConfig({"--cflags", HALVET_PKGCONFIG_NAME});
  std::vector<std::string> words;
  if (run.exitCode != 0) return words;
  std::istringstream in(run.out);
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

hosttest::HostRun Compile(const std::string& compiler, const std::vector<std::string>& flags,
                          const std::vector<std::string>& args) {
  std::vector<std::string> all = flags;
  all.insert(all.end(), args.begin(), args.end());
  return hosttest::RunProgram(compiler, all);
}

std::vector<std::string> FilesEndingIn(const std::string& dir, const std::string& suffix) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir, ec)) {
    const std::string name = entry.path().filename().string();
    // The strict size test leaves out a file named exactly like the suffix, and keeps the
    // subtraction below from wrapping around.
    if (entry.is_regular_file(ec) && name.size() > suffix.size() &&
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
      names.push_back(name);
    }
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  // The stream is false here when the file could not be opened; an empty file gives "" as well.
  return in ? text.str() : std::string();
}

}  // namespace installtest
