// Helpers the fault sweeps share: telling whether a faulted run delivered a
// part of what the fault-free run delivered, ordering the fault-free run's
// call names for the search of the n-th up-call, and reading the context's
// invocation flags. Header-only; each suite keeps its own injected status.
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

// `flags` as text for a failure message; "absent" when there are none.
inline std::string FlagsText(const std::optional<testcimom::Value>& flags) {
  return flags ? testcimom::ToText(*flags) : std::string("absent");
}

}  // namespace halvet::scenario

#endif
