// The OEM hooks of a controller without OEM extensions: every hook declines,
// so the provider's own code handles every create, modify, delete and query.
#include "OEMProviderHelper.h"

namespace {

// rc 7 (CMPI_RC_ERR_NOT_SUPPORTED), no message: "not handled here".
CMPIStatus Declined() {
  CMPIStatus status;
  status.rc = CMPI_RC_ERR_NOT_SUPPORTED;
  status.msg = nullptr;
  return status;
}

}  // namespace

extern "C" CMPIStatus PH_OEM_CreateInstance_Association(CMPIInstanceMI*, const CMPIContext*,
                                                        const CMPIResult*, const CMPIObjectPath*,
                                                        const CMPIInstance*, const CMPIBroker*) {
  return Declined();
}

extern "C" CMPIStatus PH_OEM_SetInstance_Association(CMPIInstanceMI*, const CMPIContext*,
                                                     const CMPIResult*, const CMPIObjectPath*,
                                                     const CMPIInstance*, const char**,
                                                     const CMPIBroker*) {
  return Declined();
}

extern "C" CMPIStatus PH_OEM_DeleteInstance_Association(CMPIInstanceMI*, const CMPIContext*,
                                                        const CMPIResult*, const CMPIObjectPath*,
                                                        const CMPIBroker*) {
  return Declined();
}

extern "C" CMPIStatus PH_OEM_ExecQuery_Association(CMPIInstanceMI*, const CMPIContext*,
                                                   const CMPIResult*, const CMPIObjectPath*,
                                                   const char*, const char*, const CMPIBroker*) {
  return Declined();
}
