/* Association instances: building and delivering results, the plugin-decided
   pairing of enumerated end instances, and GetInstance resolution. */
#ifndef HALVET_INSTANCES_H
#define HALVET_INSTANCES_H

#include <cmpidt.h>

#include "halvet/export.h"
#include "halvet/request.h"

HALVET_EXTERN_C_BEGIN

/* Delivers what an accepted pair yields for the operation in progress:
   -1 failure, 0 handled (go on), 2 the single wanted instance was delivered. */
HALVET_EXPORT int ReturnDynamicInstance(AssocRequest* request, const CMPIInstance* leftInstance,
                                        const CMPIInstance* rightInstance) HALVET_NOEXCEPT;
/* A new, empty instance of className in nameSpace, or NULL (broker rc in status). */
HALVET_EXPORT CMPIInstance* CreateCMPIInstance(const CMPIBroker* broker, const char* nameSpace,
                                               const char* className,
                                               CMPIStatus* status) HALVET_NOEXCEPT;
/* Sets the request's property slots on the instance: 0, or -1. */
HALVET_EXPORT int SetAllProperties(AssocRequest* request, CMPIInstance* instance) HALVET_NOEXCEPT;
/* Delivers the instance, or its path when namesOnly is non-zero; returns 0. */
HALVET_EXPORT int SFCBResponse(const CMPIResult* result, int namesOnly,
                               const CMPIInstance* instance, CMPIStatus* status) HALVET_NOEXCEPT;

/* Enumerates one association class from the first definition row:
   0 done, 2 stopped after the wanted instance, -1 failure. */
HALVET_EXPORT int CreateDynamicInstances_Enumeration(AssocRequest* request) HALVET_NOEXCEPT;
/* Offers every left instance with the right array: 0, 2 stop, -1. */
HALVET_EXPORT int CreateInstances(AssocRequest* request, const CMPIArray* leftArray,
                                  const CMPIArray* rightArray, const char* leftClass,
                                  const char* rightClass) HALVET_NOEXCEPT;
/* Offers one left instance with every right instance: 0, 2 stop, -1. */
HALVET_EXPORT int CheckConditionForDynamic(AssocRequest* request, const char* leftClass,
                                           const char* rightClass, const CMPIInstance* leftInstance,
                                           const CMPIArray* rightArray) HALVET_NOEXCEPT;

/* Resolves GetInstance from the two reference keys of the requested path:
   0 when the plugin accepted the pair, -1 otherwise (the status says why). */
HALVET_EXPORT int GetInstanceForAssociation(AssocRequest* request) HALVET_NOEXCEPT;

HALVET_EXTERN_C_END

#endif
