// Loading a library from its descriptor under a "/proc/self/fd/" name the
// loader does not already know.
#include "definitions/descriptor_loading.h"

#include <fcntl.h>
#include <link.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace halvet::plugins {
namespace {

// Numbers tried before the load gives up: each one the loader knows is held
// by a library that stayed mapped, and there are never many of those.
constexpr int kMaxNumbersTried = 64;

std::string NameOf(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

std::string ErrorText(const char* what, int error) {
  char buffer[128];
  return std::string(what) + ": " + ::strerror_r(error, buffer, sizeof buffer);
}

std::string LoaderError() {
  const char* text = dlerror();
  return text != nullptr ? text : "the loader gave no reason";
}

// True when the loader holds an object under `name` (or, were the name
// unknown, under the identity of the file behind it). The reference the
// question takes is given back at once.
bool LoaderKnows(const std::string& name) {
  void* known = dlopen(name.c_str(), RTLD_LAZY | RTLD_NOLOAD);
  if (known == nullptr) {
    dlerror();  // the question's own error is no failure of the caller's
    return false;
  }
  dlclose(known);
  return true;
}

}  // namespace

std::string LoaderName(void* handle) {
  link_map* map = nullptr;
  if (handle == nullptr || dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr ||
      map->l_name == nullptr) {
    return {};
  }
  return map->l_name;
}

std::string WithDisplayName(std::string text, std::string_view loaderName,
                            std::string_view displayName) {
  if (loaderName.empty()) return text;
  for (std::size_t at = text.find(loaderName); at != std::string::npos;
       at = text.find(loaderName, at + displayName.size())) {
    text.replace(at, loaderName.size(), displayName);
  }
  return text;
}

DescriptorLibrary LoadFromDescriptor(support::UniqueFd fd, std::string_view displayName) {
  DescriptorLibrary result;
  if (!fd) {
    result.failure = "no descriptor to load from";
    return result;
  }
  // Placeholders hold the numbers tried until the load is done, so that the
  // next one is a new number. An empty file is no library: asked about its
  // name, the loader can answer yes only for an object it holds by that name.
  std::vector<support::UniqueFd> placeholders;
  for (int tried = 0; tried < kMaxNumbersTried; ++tried) {
    support::UniqueFd placeholder(::memfd_create("halvet-plugin-name", MFD_CLOEXEC));
    if (!placeholder) {
      result.failure = ErrorText("no placeholder descriptor", errno);
      return result;
    }
    const std::string name = NameOf(placeholder.get());
    if (LoaderKnows(name)) {
      placeholders.push_back(std::move(placeholder));
      continue;
    }
    // The library's file takes the placeholder's number; the number stays
    // ours throughout.
    if (::dup3(fd.get(), placeholder.get(), O_CLOEXEC) < 0) {
      result.failure = ErrorText("cannot move the descriptor", errno);
      return result;
    }
    fd.Reset();
    dlerror();
    result.handle.Reset(dlopen(name.c_str(), RTLD_LAZY));
    if (!result.handle) {
      result.failure = WithDisplayName(LoaderError(), name, displayName);
      return result;
    }
    result.fd = std::move(placeholder);
    return result;
  }
  result.failure = "every descriptor number tried names a library loaded earlier";
  return result;
}

}  // namespace halvet::plugins
