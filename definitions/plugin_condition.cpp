// Looking up a plugin's condition symbol and making sure it is a function.
#include "definitions/plugin_condition.h"

#include <dlfcn.h>
#include <elf.h>
#include <link.h>

#include <cstdint>

namespace halvet::plugins {
namespace {

struct CodeSearch {
  std::uintptr_t address;
  bool found;
};

// dl_iterate_phdr callback: stops with found set once a loadable,
// executable segment holds the address.
int FindInCode(dl_phdr_info* info, std::size_t /*size*/, void* data) {
  auto* search = static_cast<CodeSearch*>(data);
  for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& segment = info->dlpi_phdr[i];
    if (segment.p_type != PT_LOAD || (segment.p_flags & PF_X) == 0) continue;
    const std::uintptr_t start = info->dlpi_addr + segment.p_vaddr;
    if (search->address >= start && search->address - start < segment.p_memsz) {
      search->found = true;
      return 1;
    }
  }
  return 0;
}

bool InLoadedCode(const void* address) {
  CodeSearch search{reinterpret_cast<std::uintptr_t>(address), false};
  dl_iterate_phdr(FindInCode, &search);
  return search.found;
}

bool IsFunction(void* address) {
  Dl_info info{};
  void* found = nullptr;
  if (dladdr1(address, &info, &found, RTLD_DL_SYMENT) == 0) return false;
  if (found == nullptr) return InLoadedCode(address);
  const auto* entry = static_cast<const ElfW(Sym)*>(found);
  const unsigned type = ELF64_ST_TYPE(entry->st_info);
  return type == STT_FUNC || type == STT_GNU_IFUNC;
}

}  // namespace

PluginConditionFunction FindCondition(void* handle, const char* symbol, std::string* failure) {
  dlerror();
  void* address = dlsym(handle, symbol);
  // A symbol may have the address 0; only dlerror tells a failed look-up.
  if (dlerror() != nullptr) {
    *failure = "condition \"" + std::string(symbol) + "\" not found";
    return nullptr;
  }
  if (address == nullptr) {
    *failure = "condition \"" + std::string(symbol) + "\" has the address 0";
    return nullptr;
  }
  if (!IsFunction(address)) {
    *failure = "condition \"" + std::string(symbol) + "\" is not a function";
    return nullptr;
  }
  return reinterpret_cast<PluginConditionFunction>(address);
}

}  // namespace halvet::plugins
