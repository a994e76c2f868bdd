// A private temporary directory that removes itself and everything in it.
#include "scenario/temp_dir.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <utility>
#include <vector>

namespace halvet::scenario {
namespace {

// Makes a uniquely named directory with mkdtemp and keeps its path, or an error text when that
// fails. The destructor and move assignment delete the tree through Remove, and a move empties the
// source so that a single object owns the directory. WriteFile answers the new file's path, or an
// empty string on failure.
std::string BaseDirectory() {
  const char* tmpdir = std::getenv("TMPDIR");
  if (tmpdir != nullptr && tmpdir[0] == '/') return tmpdir;
  return "/tmp";
}

}  // namespace

TempDir::TempDir() {
  std::string pattern = BaseDirectory() + "/halvet-XXXXXX";
  // mkdtemp replaces the X characters in place, so it needs a writable, terminated copy.
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (::mkdtemp(buffer.data()) == nullptr) {
    error_ = "cannot make a directory below " + BaseDirectory() + ": " + std::strerror(errno);
    return;
  }
  path_ = buffer.data();
}

TempDir::TempDir(TempDir&& other) noexcept
    : path_(std::exchange(other.path_, {})), error_(std::exchange(other.error_, {})) {}

TempDir& TempDir::operator=(TempDir&& other) noexcept {
  if (this != &other) {
    Remove();
    path_ = std::exchange(other.path_, {});
    error_ = std::exchange(other.error_, {});
  }
  return *this;
}

TempDir::~TempDir() { Remove(); }

void TempDir::Remove() {
  if (path_.empty()) return;
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
  // An empty path means nothing is owned, which makes a second Remove do nothing.
  path_.clear();
}

std::string TempDir::File(std::string_view name) const { return path_ + "/" + std::string(name); }

std::string TempDir::WriteFile(std::string_view name, std::string_view contents,
                               unsigned mode) const {
  if (!ok()) return {};
  const std::string path = File(name);
  ::unlink(path.c_str());
  // O_EXCL makes the open fail if the name exists again after the unlink.
  int fd = ::open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
  if (fd < 0) return {};
  bool written = true;
  while (!contents.empty()) {
    ssize_t n = ::write(fd, contents.data(), contents.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      written = false;
      break;
    }
    contents.remove_prefix(static_cast<std::size_t>(n));
  }
  // Setting the mode afterwards avoids the umask: 0755 stays 0755 even under umask 077.
  written = written && ::fchmod(fd, static_cast<mode_t>(mode)) == 0;
  // close stands first so that it also runs after a failed write.
  written = ::close(fd) == 0 && written;
  if (!written) {
    ::unlink(path.c_str());
    return {};
  }
  return path;
}

}  // namespace halvet::scenario
