// Why a plugin library named in the database is not usable: the ownership
// rule the provider applies before loading it, the loader, and the symbol.
#ifndef HALVET_TOOLS_HOST_PLUGIN_FILES_H
#define HALVET_TOOLS_HOST_PLUGIN_FILES_H

#include <string>

namespace host {

// Why a library named by a path fails the provider's ownership rule (regular
// file, owned by root or the effective user, writable by nobody else):
// "file missing", "refused by the ownership rule: ...". Empty when it passes.
std::string RefusalOf(const std::string& library);

// Why the provider would end up without a condition function for this
// record, checked as it loads one: the ownership rule for a path (the
// library is opened only when the rule passes: loading runs its code), then
// dlopen(RTLD_LAZY), then dlsym. Empty when the condition is found. The
// library is closed again before returning.
std::string WhyNoCondition(const std::string& library, const std::string& symbol);

}  // namespace host

#endif
