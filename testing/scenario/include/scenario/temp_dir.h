// A private temporary directory that removes itself and everything in it.
#ifndef HALVET_SCENARIO_TEMP_DIR_H
#define HALVET_SCENARIO_TEMP_DIR_H

#include <string>
#include <string_view>

namespace halvet::scenario {

// Creates a fresh directory (mode 0700, owned by the effective user) below
// $TMPDIR when that is an absolute path, else below /tmp. Move-only; the
// destructor removes the directory with all its contents (errors ignored).
class TempDir {
 public:
  TempDir();
  TempDir(TempDir&& other) noexcept;
  TempDir& operator=(TempDir&& other) noexcept;
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  ~TempDir();

  // False when the directory could not be made; error() says why.
  bool ok() const { return !path_.empty(); }
  const std::string& error() const { return error_; }
  // The directory's absolute path (empty when !ok()).
  const std::string& path() const { return path_; }
  // path() + "/" + name.
  std::string File(std::string_view name) const;
  // Writes `contents` to File(name) with `mode` (exactly, whatever the umask),
  // replacing what was there. Returns the file's path, or "" on failure.
  std::string WriteFile(std::string_view name, std::string_view contents,
                        unsigned mode = 0644) const;

 private:
  void Remove();

  std::string path_;
  std::string error_;
};

}  // namespace halvet::scenario

#endif
