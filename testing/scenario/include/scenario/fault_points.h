// Helpers the fault sweeps share: the table of fault kinds every sweep runs
// over, telling whether a faulted run delivered a part of what the
// fault-free run delivered, ordering the fault-free run's call names, and
// reading the context's invocation flags. Header-only.
#ifndef HALVET_SCENARIO_FAULT_POINTS_H
#define HALVET_SCENARIO_FAULT_POINTS_H

#include <cmpidt.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "testcimom/testcimom.h"

namespace halvet::scenario {

// How a swept up-call fails: only the chosen call, or the chosen call and
// every later one (the object manager stays down for the rest of the
// request).
enum class FaultSpan { kOnce, kFromThenOn };

// One kind of broker failure a sweep injects at each failure point.
struct FaultKind {
  const char* name;
  FaultSpan span;
  CMPIrc rc;
};

// The message every swept failure carries.
inline constexpr const char kSweptFaultMessage[] = "injected fault";

// The kinds every sweep runs over: a failure the provider cannot mistake for
// anything else (access denied), the two rcs a broker uses for "there is no
// such thing" (which the provider may take for a missing entry or property
// rather than a failure), the generic failure, and the broker that stays down.
inline const std::vector<FaultKind>& FaultKinds() {
  static const std::vector<FaultKind> kinds = {
      {"once, access denied", FaultSpan::kOnce, CMPI_RC_ERR_ACCESS_DENIED},
      {"once, not found", FaultSpan::kOnce, CMPI_RC_ERR_NOT_FOUND},
      {"once, no such property", FaultSpan::kOnce, CMPI_RC_ERR_NO_SUCH_PROPERTY},
      {"once, failed", FaultSpan::kOnce, CMPI_RC_ERR_FAILED},
      {"from then on, access denied", FaultSpan::kFromThenOn, CMPI_RC_ERR_ACCESS_DENIED},
  };
  return kinds;
}

// The fault of `kind` at up-call `n` (1-based), whatever its name.
inline testcimom::Fault FaultOfKind(const FaultKind& kind, std::uint64_t n) {
  testcimom::Fault fault;
  fault.atCall = n;
  fault.rc = kind.rc;
  fault.message = kSweptFaultMessage;
  const bool onward = kind.span == FaultSpan::kFromThenOn;
  fault.onward = onward;
  fault.times = onward ? -1 : 1;
  return fault;
}

// True when the failure was a "there is no such thing" answer.
inline bool SaysNotThere(CMPIrc rc) {
  return rc == CMPI_RC_ERR_NOT_FOUND || rc == CMPI_RC_ERR_NO_SUCH_PROPERTY;
}

// True when `part` is `whole` with some items left out, order kept (an empty
// `part` always is).
inline bool IsSubsequence(const std::vector<std::string>& part,
                          const std::vector<std::string>& whole) {
  std::size_t at = 0;
  for (const std::string& item : whole) {
    if (at < part.size() && part[at] == item) ++at;
  }
  return at == part.size();
}

// The names of `counts` (call name -> calls made), the most frequent first;
// names made equally often keep the map's order. The n-th up-call of a run is
// found soonest by trying the names in this order.
inline std::vector<std::string> NamesByCount(const std::map<std::string, std::uint64_t>& counts) {
  std::vector<std::pair<std::string, std::uint64_t>> byCount(counts.begin(), counts.end());
  std::stable_sort(byCount.begin(), byCount.end(),
                   [](const auto& a, const auto& b) { return a.second > b.second; });
  std::vector<std::string> names;
  names.reserve(byCount.size());
  for (const auto& entry : byCount) names.push_back(entry.first);
  return names;
}

// True when `flags` (a context's "CMPIInvocationFlags", nullopt when absent)
// is a non-null uint32 equal to `wanted`.
inline bool FlagsAre(const std::optional<testcimom::Value>& flags, CMPIUint32 wanted) {
  return flags && flags->type == CMPI_uint32 && !flags->null && flags->u == wanted;
}

// True when `flags` are what a run may leave in the context after the calls
// `faulted` failed with `rc`, the call having brought `brought`:
// - a failed read of the entry that says "not there" is taken for a request
//   without flags: the provider widens and restores none, leaving 0;
// - a failed update may leave the widened flags (brought plus deep
//   inheritance) in place, since the restore is that same call;
// - otherwise the flags are as brought.
inline bool FlagsAsAllowed(const std::optional<testcimom::Value>& flags, CMPIUint32 brought,
                           CMPIrc rc, const std::vector<std::string>& faulted) {
  const auto failed = [&faulted](const char* name) {
    return std::find(faulted.begin(), faulted.end(), name) != faulted.end();
  };
  if (failed("Context.getEntry") && SaysNotThere(rc)) return FlagsAre(flags, 0);
  if (FlagsAre(flags, brought)) return true;
  return failed("Context.addEntry") && FlagsAre(flags, brought | CMPI_FLAG_DeepInheritance);
}

// `flags` as text for a failure message; "absent" when there are none.
inline std::string FlagsText(const std::optional<testcimom::Value>& flags) {
  return flags ? testcimom::ToText(*flags) : std::string("absent");
}

}  // namespace halvet::scenario

#endif
