// Why a plugin library named in the database is not usable: the ownership
// rule the provider applies before loading it, the loader, and the symbol.
#ifndef HALVET_TOOLS_HOST_PLUGIN_FILES_H
#define HALVET_TOOLS_HOST_PLUGIN_FILES_H

#include <string>

namespace host {

// Why a library named by a path fails the provider's ownership rule (regular
// file, owned by root or the effective user, writable by nobody else, reached
// through folders and links nobody else can change: support/trusted_file.h):
// "file missing", "refused by the ownership rule: ...". Empty when it passes.
std::string RefusalOf(const std::string& library);

// Why loading `library` as the provider does failed with `failure`: the
// ownership rule's reason, or "dlopen failed: <failure>".
std::string OpenFailure(const std::string& library, const std::string& failure);

// Why `symbol` gives no condition function in the loaded library `library`
// of `handle`: "no symbol named", "symbol missing: <loader's text>" (naming
// `library`), or that it is not a function. Empty when it is one.
std::string SymbolFailure(void* handle, const std::string& symbol, const std::string& library);

// Why the provider would end up without a condition function for this
// record, checked as it loads one (provider/plugin_trust.h): the ownership
// rule for a path (the library is opened only when the rule passes: loading
// runs its code), loading from the checked descriptor, then the symbol. Empty
// when the condition is found. The library is closed again before returning.
std::string WhyNoCondition(const std::string& library, const std::string& symbol);

}  // namespace host

#endif
