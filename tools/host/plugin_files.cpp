// The provider's loading of one plugin record, repeated from outside.
#include "plugin_files.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "definitions/descriptor_loading.h"
#include "definitions/plugin_condition.h"
#include "definitions/plugin_trust.h"
#include "support/trusted_file.h"

namespace host {
namespace {

std::string Octal(mode_t mode) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "%04o", static_cast<unsigned>(mode & 07777));
  return buffer;
}

}  // namespace

std::string RefusalOf(const std::string& library) {
  // The provider's own rule decides; the texts only explain it.
  const halvet::support::TrustedFile trusted = halvet::support::OpenTrusted(library);
  if (trusted.ok()) return {};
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
  // The file itself is fine: a folder or a link on the way is not.
  return "refused by the ownership rule: " + trusted.refusal;
}

std::string OpenFailure(const std::string& library, const std::string& failure) {
  if (library.find('/') != std::string::npos) {
    if (std::string refusal = RefusalOf(library); !refusal.empty()) return refusal;
  }
  return "dlopen failed: " + failure;
}

std::string SymbolFailure(void* handle, const std::string& symbol, const std::string& library) {
  if (symbol.empty()) return "no symbol named";
  dlerror();
  ::dlsym(handle, symbol.c_str());
  if (const char* text = dlerror(); text != nullptr) {
    // Copied first: the loader reuses its message buffer. A library loaded
    // from its descriptor is known to the loader by that.
    std::string message = text;
    return "symbol missing: " +
           halvet::plugins::WithDisplayName(std::move(message), halvet::plugins::LoaderName(handle),
                                            library);
  }
  std::string failure;
  if (halvet::plugins::FindCondition(handle, symbol.c_str(), &failure) == nullptr) return failure;
  return {};
}

std::string WhyNoCondition(const std::string& library, const std::string& symbol) {
  if (library.empty()) return "no library named";
  // Loaded as the provider loads it: a path only through the trust rule, and
  // from the descriptor it checked.
  const halvet::plugins::PluginLibrary loaded = halvet::plugins::OpenPluginLibrary(library.c_str());
  if (!loaded.handle) return OpenFailure(library, loaded.failure);
  return SymbolFailure(loaded.handle.get(), symbol, library);
}

}  // namespace host
