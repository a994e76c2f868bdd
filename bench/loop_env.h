// What the hand-written loops of the benchmarks (the baselines and the floor
// loops) work with: the broker, the request's context and result, and the
// condition function of the case's plugin; and the request a plugin is handed.
#ifndef HALVET_BENCH_LOOP_ENV_H
#define HALVET_BENCH_LOOP_ENV_H

#include <cstring>

#include <cmpidt.h>
#include <cmpift.h>

#include "halvet/plugins.h"
#include "halvet/request.h"

namespace halvet::bench {

// All borrowed from the benchmark's world and request.
struct LoopEnv {
  const CMPIBroker* broker = nullptr;
  const CMPIContext* context = nullptr;
  const CMPIResult* result = nullptr;
  PluginConditionFunction condition = nullptr;
};

// The request a plugin is handed: what the provider has filled in by the time
// it asks, for the fields a plugin may read. `className` is the association
// class of the row in progress ("" when the operation has not chosen one yet).
inline AssocRequest PluginRequest(const LoopEnv& env, const CMPIObjectPath* path,
                                  CMPIStatus* status, AssocOperation operation,
                                  const char* className) {
  AssocRequest request;
  std::memset(&request, 0, sizeof request);
  request.broker = env.broker;
  request.context = env.context;
  request.result = env.result;
  request.objectPath = path;
  request.status = status;
  request.operation = static_cast<unsigned char>(operation);
  std::strncpy(request.className, className, sizeof request.className - 1);
  return request;
}

}  // namespace halvet::bench

#endif
