// Hand-written baselines of the measured operations: straight loops
// that make exactly the up-calls the provider's algorithm prescribes, plus the
// plugin call, and nothing else (no definition query, no plugin table, no
// layers). The benchmarks set the provider's time beside theirs.
#ifndef HALVET_BENCH_BASELINE_H
#define HALVET_BENCH_BASELINE_H

#include <cmpidt.h>
#include <cmpift.h>

#include "halvet/request.h"
#include "loop_env.h"

namespace halvet::bench {

// The object manager client's key comparison of two paths ("objectpathCompare"
// of the SFCB client library): 0 when both name one object.
using ComparePathsFunction = int (*)(const CMPIObjectPath* a, const CMPIObjectPath* b);

// EnumInstanceNames of `assocClass` (class path `classPath`) with one pairing
// rule of one left and one right class: both ends enumerated through the
// helper library, every pair offered to the plugin, each accepted pair built
// as an association instance whose path is returned; the result is closed.
// Returns the status the provider would return on success (rc 0).
CMPIStatus BaselineEnumInstanceNames(const LoopEnv& env, const CMPIObjectPath* classPath,
                                     const char* assocClass, const char* leftClass,
                                     const char* rightClass, const char* leftRole,
                                     const char* rightRole);

// AssociatorNames from `source`, an instance of `sourceClass` standing at the
// left end of one definition row whose single entry names `farClass` at the
// right end: the source fetched, the far class enumerated, every far end
// offered to the plugin and each accepted one's path returned; result closed.
CMPIStatus BaselineAssociatorNames(const LoopEnv& env, const CMPIObjectPath* source,
                                   const char* sourceClass, const char* farClass);

// ReferenceNames (`operation` ASSOC_OP_REFERENCE_NAMES) or References
// (ASSOC_OP_REFERENCES) from `source`, standing at the left end of the one
// definition row of `assocClass`, whose single entry names `farClass` at the
// right end: the source fetched, the far class enumerated, every far end
// offered to the plugin, and for each accepted one an association instance
// built (references `leftRole` to the source, `rightRole` to the far end) and
// its path or the instance returned; result closed.
CMPIStatus BaselineReferences(const LoopEnv& env, const CMPIObjectPath* source,
                              const char* sourceClass, const char* farClass, const char* assocClass,
                              const char* leftRole, const char* rightRole,
                              AssocOperation operation);

// GetInstance of the association instance `path`, whose two reference keys
// are `leftRole` and `rightRole`: both ends fetched, the pair offered to the
// plugin, and on acceptance the association instance built, its keys compared
// with the fetched ends and the instance returned; the result is closed when
// the answer is rc 0. A refused pair answers rc 1 "Instance does not exist".
CMPIStatus BaselineGetInstance(const LoopEnv& env, const CMPIObjectPath* path,
                               const char* assocClass, const char* leftClass,
                               const char* rightClass, const char* leftRole, const char* rightRole,
                               ComparePathsFunction compare);

}  // namespace halvet::bench

#endif
