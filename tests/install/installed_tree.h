// The build installed once into a private prefix, and the small tools the
// install tests use on it (listing the tree, pkg-config, compiling).
#ifndef HALVET_TESTS_INSTALL_INSTALLED_TREE_H
#define HALVET_TESTS_INSTALL_INSTALLED_TREE_H

#include <map>
#include <string>
#include <vector>

#include "run_host.h"
#include "scenario/temp_dir.h"

namespace installtest {

// One entry of an installed tree: 'f' a regular file, 'l' a symbolic link
// (target holds where it points), 'o' anything else. Directories are not
// listed.
struct TreeEntry {
  char kind = 'o';
  std::string target;
  unsigned mode = 0;
};

// This build installed with `cmake --install <build> --prefix <temp>`. The
// prefix is removed with the object.
class InstalledTree {
 public:
  InstalledTree();

  // True when the install ran and succeeded; Describe() tells what happened.
  bool ok() const { return ok_; }
  std::string Describe() const;

  const std::string& prefix() const { return dir_.path(); }
  std::string LibDir() const;
  std::string IncludeDir() const;
  std::string PkgConfigDir() const;
  // Every file and link below the prefix, keyed by its path relative to it.
  std::map<std::string, TreeEntry> Entries() const;
  // pkg-config with PKG_CONFIG_PATH set to this prefix's pkgconfig folder.
  hosttest::HostRun PkgConfig(const std::vector<std::string>& args) const;
  // The words of `pkg-config --cflags` (empty when it fails).
  std::vector<std::string> CFlags() const;

 private:
  halvet::scenario::TempDir dir_;
  hosttest::HostRun install_;
  bool ok_ = false;
};

// Runs `compiler` with `flags`, then `args`; the run's output tells why it failed.
hosttest::HostRun Compile(const std::string& compiler, const std::vector<std::string>& flags,
                          const std::vector<std::string>& args);

// The names of the regular files in `dir` ending in `suffix`, sorted.
std::vector<std::string> FilesEndingIn(const std::string& dir, const std::string& suffix);

// The whole file; "" when it cannot be read.
std::string ReadFile(const std::string& path);

}  // namespace installtest

#endif
