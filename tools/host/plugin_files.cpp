// The provider's loading of one plugin record, repeated from outside.
#include "plugin_files.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "provider/plugin_trust.h"

namespace host {
namespace {

std::string Octal(mode_t mode) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "%04o", static_cast<unsigned>(mode & 07777));
  return buffer;
}

}  // namespace

std::string RefusalOf(const std::string& library) {
  struct stat info {};
  if (::stat(library.c_str(), &info) != 0) {
    return errno == ENOENT ? "file missing"
                           : "cannot stat the file: " + std::string(std::strerror(errno));
  }
  if (!S_ISREG(info.st_mode)) return "refused: not a regular file";
  if (info.st_uid != 0 && info.st_uid != ::geteuid()) {
    return "refused by the ownership rule: owned by uid " + std::to_string(info.st_uid) +
           ", neither root nor the effective user";
  }
  if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    return "refused by the ownership rule: writable by group or others (mode " +
           Octal(info.st_mode) + ")";
  }
  return {};
}

std::string WhyNoCondition(const std::string& library, const std::string& symbol) {
  if (library.empty()) return "no library named";
  // The provider's own rule decides; the text only explains it.
  if (!halvet::plugins::MayLoadLibrary(library.c_str())) {
    std::string why = RefusalOf(library);
    return why.empty() ? "refused by the ownership rule" : why;
  }
  dlerror();
  void* handle = ::dlopen(library.c_str(), RTLD_LAZY);
  if (handle == nullptr) {
    const char* text = dlerror();
    return std::string("dlopen failed: ") + (text != nullptr ? text : "no reason given");
  }
  std::string why;
  if (symbol.empty()) {
    why = "no symbol named";
  } else {
    dlerror();
    ::dlsym(handle, symbol.c_str());
    if (const char* text = dlerror(); text != nullptr) why = std::string("symbol missing: ") + text;
  }
  ::dlclose(handle);
  return why;
}

}  // namespace host
