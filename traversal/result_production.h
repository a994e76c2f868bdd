// Result production for one association operation, with what it reads once
// for the whole operation: the matching serves every accepted entry through
// here, and the exported CreateInstancesAssoc, ReturnAssocInstances and
// BrokerResponse do the same for a single call.
#ifndef HALVET_TRAVERSAL_RESULT_PRODUCTION_H
#define HALVET_TRAVERSAL_RESULT_PRODUCTION_H

#include <cmpidt.h>

#include "halvet/request.h"

namespace halvet::traversal {

// What every delivered pair of an operation needs and what is the same for
// all of them: the source instance's object path and the request path's
// namespace. Each is read when first needed, with the request's status, and
// kept once read; a read that fails is made again at the next need, as each
// pair would make it. Both stay borrowed (the source instance's, the request
// path's): the readings must not outlive the source instance.
class OperationReadings {
 public:
  OperationReadings(AssocRequest* request, const CMPIInstance* source)
      : request_(request), source_(source) {}
  OperationReadings(const OperationReadings&) = delete;
  OperationReadings& operator=(const OperationReadings&) = delete;

  // The object path of `instance`: the source's as kept, any other's read
  // now. nullptr when the instance, the path or its handle is missing.
  const CMPIObjectPath* PathOf(const CMPIInstance* instance);
  // The namespace of the request path; nullptr when missing.
  const char* RequestNameSpace();

 private:
  AssocRequest* request_;
  const CMPIInstance* source_;
  const CMPIObjectPath* sourcePath_ = nullptr;
  const char* requestNameSpace_ = nullptr;
};

// CreateInstancesAssoc with the operation's readings.
int ServeFarEnds(AssocRequest* request, OperationReadings& readings, CMPIObjectPath* scratchPath,
                 const char* farClassListText, const char* resultClassFilter,
                 CMPIInstance* sourceInstance);

// ReturnAssocInstances with the operation's readings.
int OfferFarInstances(AssocRequest* request, OperationReadings& readings, CMPIArray* farInstances,
                      CMPIInstance* sourceInstance, const char* sourceClassName,
                      const char* farClassName);

// BrokerResponse with the operation's readings.
int DeliverPair(AssocRequest* request, OperationReadings& readings, CMPIInstance* leftInstance,
                CMPIInstance* rightInstance);

}  // namespace halvet::traversal

#endif
