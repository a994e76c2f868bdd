// What one accepted pair delivers, for the callers that have read its two
// ends already: the pairing layer reads each end once for all its offers.
#ifndef HALVET_INSTANCES_PAIR_DELIVERY_H
#define HALVET_INSTANCES_PAIR_DELIVERY_H

#include <cmpidt.h>

#include "halvet/request.h"

namespace halvet::instances {

// One end of an accepted pair as its reader found it: the instance, its
// object path and the path's class name. All borrowed: they belong to the end
// instance (or the broker) and are never released by the delivery.
struct PairEnd {
  const CMPIInstance* instance = nullptr;
  const CMPIObjectPath* path = nullptr;
  const char* className = nullptr;
};

// Decides and delivers what the pair yields for the operation in progress,
// as ReturnDynamicInstance does, without reading either end again: -1
// failure, 0 handled, 2 the wanted instance was delivered. Both ends must be
// whole (instance, path and class name set).
int DeliverAcceptedPair(AssocRequest* request, const PairEnd& left, const PairEnd& right);

}  // namespace halvet::instances

#endif
