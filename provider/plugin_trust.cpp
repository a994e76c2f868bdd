// Trust check for plugin libraries named by a path.
#include "provider/plugin_trust.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace halvet::plugins {

bool MayLoadLibrary(const char* library) {
  if (library == nullptr) return false;
  if (std::strchr(library, '/') == nullptr) return true;
  struct stat info;
  if (stat(library, &info) != 0) return false;
  if (!S_ISREG(info.st_mode)) return false;
  if (info.st_uid != 0 && info.st_uid != geteuid()) return false;
  return (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

}  // namespace halvet::plugins
