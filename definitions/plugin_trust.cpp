// Loading a plugin library: bare names through the loader's search path,
// paths through the trust rule and from the checked descriptor.
#include "definitions/plugin_trust.h"

#include <dlfcn.h>

#include <cstring>

#include "definitions/descriptor_loading.h"
#include "support/trusted_file.h"

namespace halvet::plugins {
namespace {

std::string LoaderError() {
  const char* text = dlerror();
  return text != nullptr ? text : "the loader gave no reason";
}

}  // namespace

PluginLibrary OpenPluginLibrary(const char* library) {
  PluginLibrary result;
  if (library == nullptr || library[0] == '\0') {
    result.failure = "no library named";
    return result;
  }
  if (std::strchr(library, '/') == nullptr) {
    dlerror();
    result.handle.Reset(dlopen(library, RTLD_LAZY));
    if (!result.handle) result.failure = LoaderError();
    return result;
  }
  support::TrustedFile file = support::OpenTrusted(library);
  if (!file.ok()) {
    result.failure = std::move(file.refusal);
    return result;
  }
  DescriptorLibrary loaded = LoadFromDescriptor(std::move(file.fd), library);
  result.fd = std::move(loaded.fd);
  result.handle = std::move(loaded.handle);
  result.failure = std::move(loaded.failure);
  return result;
}

}  // namespace halvet::plugins
