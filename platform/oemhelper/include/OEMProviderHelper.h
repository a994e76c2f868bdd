/* libOEMProviderHelper: OEM hooks offered every create, modify, delete and
   query before the provider's own code. A hook answers rc 7
   (CMPI_RC_ERR_NOT_SUPPORTED) when it does not handle the request; any other
   answer is final. The stand-in in this folder declines everything. */
#ifndef OEMPROVIDERHELPER_H
#define OEMPROVIDERHELPER_H

#include <cmpidt.h>
#include <cmpift.h>

#ifdef __cplusplus
extern "C" {
#endif

CMPIStatus PH_OEM_CreateInstance_Association(CMPIInstanceMI* mi, const CMPIContext* ctx,
                                             const CMPIResult* rslt, const CMPIObjectPath* op,
                                             const CMPIInstance* inst, const CMPIBroker* broker);
CMPIStatus PH_OEM_SetInstance_Association(CMPIInstanceMI* mi, const CMPIContext* ctx,
                                          const CMPIResult* rslt, const CMPIObjectPath* op,
                                          const CMPIInstance* inst, const char** properties,
                                          const CMPIBroker* broker);
CMPIStatus PH_OEM_DeleteInstance_Association(CMPIInstanceMI* mi, const CMPIContext* ctx,
                                             const CMPIResult* rslt, const CMPIObjectPath* op,
                                             const CMPIBroker* broker);
CMPIStatus PH_OEM_ExecQuery_Association(CMPIInstanceMI* mi, const CMPIContext* ctx,
                                        const CMPIResult* rslt, const CMPIObjectPath* op,
                                        const char* query, const char* lang,
                                        const CMPIBroker* broker);

#ifdef __cplusplus
}
#endif

#endif
