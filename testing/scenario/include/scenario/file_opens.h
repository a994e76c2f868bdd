// Counting how often a file is opened, by anyone in the machine, through
// inotify: how a test tells that a path reads a file once and not once per
// row, without timing anything.
#ifndef HALVET_SCENARIO_FILE_OPENS_H
#define HALVET_SCENARIO_FILE_OPENS_H

#include <string>

namespace halvet::scenario {

// Watches one file (the inode `path` names when the watch is made: a file
// bound at another path counts too). Not copyable: it owns the watch.
class FileOpens {
 public:
  explicit FileOpens(const std::string& path);
  FileOpens(const FileOpens&) = delete;
  FileOpens& operator=(const FileOpens&) = delete;
  ~FileOpens();

  // False when the watch could not be made; error() says why.
  bool ok() const { return fd_ >= 0; }
  const std::string& error() const { return error_; }

  // The opens seen since the watch was made or since the last Take, and
  // starts counting again. Opens that overlap (a second open before the
  // first is closed) may count as one. -1 when the watch is not ok or its
  // events were lost (the kernel's queue overflowed).
  long Take();

 private:
  int fd_ = -1;
  std::string error_;
};

}  // namespace halvet::scenario

#endif
