// Floor loops of the measured operations: the least work that gives the same
// answer as the provider. Each end class is enumerated once through the broker
// (no helper copy of the instances), each end's path is read once, the
// namespace once; an offered pair costs only the plugin call, an accepted pair
// one path or instance built and returned. Nothing is released: the request's
// memory takes it all at its end. The benchmarks set the provider's time
// beside theirs (floor_ratio) and check that both deliver the same.
#ifndef HALVET_BENCH_FLOOR_H
#define HALVET_BENCH_FLOOR_H

#include <cmpidt.h>
#include <cmpift.h>

#include "halvet/request.h"
#include "loop_env.h"

namespace halvet::bench {

// EnumInstanceNames of `assocClass` (class path `classPath`), one left and
// one right class: every pair offered, each accepted pair's path built in the
// request path's namespace with the two references `leftRole`/`rightRole`
// and returned; the result is closed. rc 0, or rc 1 when an end cannot be
// enumerated.
CMPIStatus FloorEnumInstanceNames(const LoopEnv& env, const CMPIObjectPath* classPath,
                                  const char* assocClass, const char* leftClass,
                                  const char* rightClass, const char* leftRole,
                                  const char* rightRole);

// AssociatorNames from `source` (an instance of `sourceClass`) over the
// instances of `farClass`: each accepted far end's path returned; result
// closed. rc 1 when the source or the far class cannot be had.
CMPIStatus FloorAssociatorNames(const LoopEnv& env, const CMPIObjectPath* source,
                                const char* sourceClass, const char* farClass);

// ReferenceNames (`operation` ASSOC_OP_REFERENCE_NAMES: a path built) or
// References (ASSOC_OP_REFERENCES: an instance built) from `source` over
// `farClass`: per accepted far end one association of `assocClass` whose
// `leftRole` names the source and `rightRole` the far end; result closed.
CMPIStatus FloorReferences(const LoopEnv& env, const CMPIObjectPath* source,
                           const char* sourceClass, const char* farClass, const char* assocClass,
                           const char* leftRole, const char* rightRole, AssocOperation operation);

// GetInstance of the association instance `path` of `assocClass`: the two
// ends named by its keys fetched, the pair offered, and when accepted the
// instance built from the keys and returned (result closed); a refused pair
// answers rc 1 "Instance does not exist" and leaves the result open.
CMPIStatus FloorGetInstance(const LoopEnv& env, const CMPIObjectPath* path, const char* assocClass,
                            const char* leftClass, const char* rightClass, const char* leftRole,
                            const char* rightRole);

}  // namespace halvet::bench

#endif
