// The up-calls and the instance arrays the provider's algorithm needs for each
// measured operation, and the up-calls of the floor loops, as closed formulas
// of the case's sizes. The baselines (baseline.cpp) and the floor loops
// (floor.cpp) make exactly these calls; the benchmarks check that and set the
// provider's measured numbers beside them. bench/README.md derives them.
#ifndef HALVET_BENCH_REQUIRED_CALLS_H
#define HALVET_BENCH_REQUIRED_CALLS_H

#include <cstdint>

namespace halvet::bench {

// Up-calls of one PH_GetInstArray over a class of n instances, as the helper
// library makes them: enumerateInstances 1, hasNext n + 1, getNext n,
// newArray 1, setElementAt n, release of the enumeration 1.
constexpr std::int64_t HelperArrayCalls(std::int64_t n) { return 3 * n + 4; }

// EnumInstanceNames over one rule of one left class (L instances) and one
// right class (R instances), A pairs accepted, two reference properties:
//   front end          getClassName, returnDone                       2
//   enumeration        getNameSpace, getEntry                         2
//   per end class      addEntry, newObjectPath, release, addEntry     4 + H(n)
//                      (left once, right once per left class)
//   CreateInstances    getType x2, getSize x (L + 1), getElementAt x L 2L + 3
//   per left instance  getObjectPath, getClassName, getNameSpace,
//                      getSize x (R + 1)                              R + 4
//   per offered pair   getElementAt, getObjectPath, getClassName,
//                      getNameSpace (request), getNameSpace (right)   5
//   per accepted pair  getObjectPath x2, getClassName x2, newObjectPath,
//                      newInstance, release, getObjectPath,
//                      setProperty x2, getObjectPath, returnObjectPath 12
//   end                release of both arrays                         2
// total 17 + H(L) + H(R) + 6L + 6LR + 12A = 25 + 9L + 3R + 6LR + 12A.
constexpr std::int64_t RequiredEnumInstanceNamesCalls(std::int64_t left, std::int64_t right,
                                                      std::int64_t accepted) {
  return 17 + HelperArrayCalls(left) + HelperArrayCalls(right) + 6 * left + 6 * left * right +
         12 * accepted;
}

// AssociatorNames from one source standing at the left end of one row whose
// single entry names one far class of N instances, A far ends accepted, no
// filters, the source class being the row's left class:
//   front end          getKeyCount, getClassName, returnDone           3
//   matching           getInstance, getNameSpace, newObjectPath,
//                      getNameSpace (row)                              4
//   far class          setClassName, setNameSpace, release            3 + H(N)
//   per far end        getSize (N + 1 in all), getElementAt           2N + 1
//   per accepted end   getObjectPath, returnObjectPath                2
// total 11 + H(N) + 2N + 2A = 15 + 5N + 2A.
constexpr std::int64_t RequiredAssociatorNamesCalls(std::int64_t farEnds, std::int64_t accepted) {
  return 11 + HelperArrayCalls(farEnds) + 2 * farEnds + 2 * accepted;
}

// ReferenceNames and References from the same source over the same row as
// AssociatorNames: the front end, matching, far class and per far end steps
// are the same (11 + H(N) + 2N); per accepted far end the association
// instance is built and delivered:
//   both ends          getObjectPath x2                               2
//   source namespace   getNameSpace                                   1
//   instance           newObjectPath, newInstance, release,
//                      getObjectPath, setProperty x2                  6
//   ReferenceNames     getObjectPath, returnObjectPath                2
//   References         returnInstance                                 1
// total 15 + 5N + 11A (ReferenceNames), 15 + 5N + 10A (References).
constexpr std::int64_t RequiredReferencesCalls(std::int64_t farEnds, std::int64_t accepted,
                                               bool namesOnly) {
  return 11 + HelperArrayCalls(farEnds) + 2 * farEnds + (namesOnly ? 11 : 10) * accepted;
}

// GetInstance of one association instance:
//   front end          getClassName, returnDone (rc 0 only)           1 + 1
//   keys and ends      getKey x2, getClassName x2, clone x2,
//                      getInstance x2, release x4                     12
//   accepted           getObjectPath x2, getClassName x2, getKey x2,
//                      newObjectPath, newInstance, release,
//                      getObjectPath, setProperty x2, getObjectPath,
//                      returnInstance                                 14
//   per path comparison getNameSpace x2, getClassName x2, the client's
//                      objectpathCompare (two comparisons)             5
//   refused            newString ("Instance does not exist")          1
// total 38 accepted, 14 refused.
constexpr std::int64_t RequiredGetInstanceCalls(bool accepted) {
  return accepted ? 2 + 12 + 14 + 2 * 5 : 1 + 12 + 1;
}

// The floor loops (floor.h). One end enumerated once over n instances:
// newObjectPath, enumerateInstances, toArray, getSize, and getElementAt and
// getObjectPath per instance.
constexpr std::int64_t FloorEndCalls(std::int64_t n) { return 4 + 2 * n; }

// EnumInstanceNames: getNameSpace, both ends, per accepted pair
// newObjectPath, addKey x2, returnObjectPath, and returnDone:
// 2 + E(L) + E(R) + 4A = 10 + 2L + 2R + 4A.
constexpr std::int64_t FloorEnumInstanceNamesCalls(std::int64_t left, std::int64_t right,
                                                   std::int64_t accepted) {
  return 2 + FloorEndCalls(left) + FloorEndCalls(right) + 4 * accepted;
}

// AssociatorNames (per accepted far end returnObjectPath), ReferenceNames
// (newObjectPath, addKey x2, returnObjectPath) and References (newObjectPath,
// newInstance, setProperty x2, returnInstance): getInstance of the source,
// getNameSpace, the far end, returnDone: 3 + E(N) + kA = 7 + 2N + kA with
// k = 1, 4, 5.
constexpr std::int64_t FloorTraversalCalls(std::int64_t farEnds, std::int64_t accepted,
                                           std::int64_t perAccepted) {
  return 3 + FloorEndCalls(farEnds) + perAccepted * accepted;
}
inline constexpr std::int64_t kFloorAssociatorNamesPerAccepted = 1;
inline constexpr std::int64_t kFloorReferenceNamesPerAccepted = 4;
inline constexpr std::int64_t kFloorReferencesPerAccepted = 5;

// GetInstance: getNameSpace, getKey x2, getInstance x2; accepted:
// newObjectPath, newInstance, setProperty x2, returnInstance, returnDone;
// refused: newString. 11 accepted, 6 refused.
constexpr std::int64_t FloorGetInstanceCalls(bool accepted) { return accepted ? 11 : 6; }

// Instance arrays alive at once: one per end for the enumeration (the left
// array stays while the right one is fetched), one for the far class of the
// traversal, none for GetInstance. The helper's enumeration lives only while
// PH_GetInstArray runs: at most one.
inline constexpr std::int64_t kRequiredEnumArrays = 2;
inline constexpr std::int64_t kRequiredTraversalArrays = 1;
inline constexpr std::int64_t kRequiredGetInstanceArrays = 0;
inline constexpr std::int64_t kRequiredEnumerations = 1;

}  // namespace halvet::bench

#endif
