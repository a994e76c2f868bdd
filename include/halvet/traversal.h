/* Association traversal: the four association operations over the definition
   rows, the matching of rows to the source object, and result production. */
#ifndef HALVET_TRAVERSAL_H
#define HALVET_TRAVERSAL_H

#include <cmpidt.h>

#include "halvet/export.h"
#include "halvet/request.h"

HALVET_EXTERN_C_BEGIN

/* 0 when the path carries at least one key; -1 with rc 1 "Key Property Missing". */
HALVET_EXPORT int ValidateRequest(const CMPIObjectPath* objectPath,
                                  CMPIStatus* status) HALVET_NOEXCEPT;
/* Matches the first rowCount rows of request->records to the source object and
   serves every accepted entry: 0 all rows examined, -1 the operation stops. */
HALVET_EXPORT int GetAssociatedInstancesDB(AssocRequest* request, const char* resultClassFilter,
                                           int rowCount) HALVET_NOEXCEPT;
/* Fetches the far-end instances of one accepted entry and offers them: 0, or -1
   when a registered-class list cannot be had. */
HALVET_EXPORT int CreateInstancesAssoc(AssocRequest* request, CMPIObjectPath* scratchPath,
                                       const char* farClassListText, const char* resultClassFilter,
                                       CMPIInstance* sourceInstance) HALVET_NOEXCEPT;
/* Puts each far-end instance to the class's plugin: 0, or -1 without plugin. */
HALVET_EXPORT int ReturnAssocInstances(AssocRequest* request, CMPIArray* farInstances,
                                       CMPIInstance* sourceInstance, const char* sourceClassName,
                                       const char* farClassName) HALVET_NOEXCEPT;
/* Delivers one accepted pair: 0, or -1 when the association instance cannot
   be built. */
HALVET_EXPORT int BrokerResponse(AssocRequest* request, CMPIInstance* leftInstance,
                                 CMPIInstance* rightInstance) HALVET_NOEXCEPT;

HALVET_EXTERN_C_END

#endif
