// Loading a shared library from an open descriptor, so that the library the
// loader maps is the file that was checked, never a file found again by name.
#ifndef HALVET_DEFINITIONS_DESCRIPTOR_LOADING_H
#define HALVET_DEFINITIONS_DESCRIPTOR_LOADING_H

#include <string>
#include <string_view>

#include "definitions/library_handle.h"
#include "support/unique_fd.h"

namespace halvet::plugins {

// A library loaded from a descriptor: the handle and the descriptor it was
// loaded from, which stays open while the library is loaded and is closed
// only after the handle (the members are released in that order). On failure
// both are empty and `failure` says why.
struct DescriptorLibrary {
  support::UniqueFd fd;
  LibraryHandle handle;
  std::string failure;
};

// Loads the library open at `fd` (a regular file) with
// dlopen("/proc/self/fd/<n>", RTLD_LAZY). The loader first looks for an
// object it already holds under that name and only then opens the file, and a
// library that stayed mapped after its last dlclose (linked nodelete, unique
// symbols, another holder) keeps every such name it was loaded under. So the
// number <n> is chosen with care: a placeholder with no library in it is put
// at a free number and the loader is asked (RTLD_NOLOAD) whether it knows the
// name; only a number it does not know gets the library's descriptor (dup3
// over the placeholder), and the load follows at once. The loader can then
// match the name only by the file's identity, that is with this very file
// already loaded. Loads must not run concurrently with other loads of
// "/proc/self/fd/" names: the plugin table serialises its own.
//
// Takes `fd` over, also on failure. A library that cannot be loaded gives
// dlerror's text, with `displayName` (the library's path, say) where the
// loader names the descriptor.
DescriptorLibrary LoadFromDescriptor(support::UniqueFd fd, std::string_view displayName);

// The name the loader knows the library of `handle` by (its link map's
// name): "/proc/self/fd/<n>" for one loaded from a descriptor. Empty when the
// loader tells none.
std::string LoaderName(void* handle);

// `text` (a loader's message) with every `loaderName` in it replaced by
// `displayName`; `text` as it is when `loaderName` is empty.
std::string WithDisplayName(std::string text, std::string_view loaderName,
                            std::string_view displayName);

}  // namespace halvet::plugins

#endif
