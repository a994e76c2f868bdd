// Weak stand-ins for the read operations and the own write functions, so the
// library links and loads while their subsystems are being built. A strong
// definition in instances/, traversal/ or subscriptions/ replaces each one.
#include "halvet/provider.h"
#include "halvet/subscriptions.h"
#include "provider/globals.h"

namespace {

// Answers each operation defined here with CMPI_RC_ERR_NOT_SUPPORTED (rc 7), reading nothing of
// the request and writing nothing to the result. The instance and association reads share
// NotSupported, which adds a message text when the global _broker can make one. The three write
// functions return the bare code, and the write wrappers reach them only after the OEM hook has
// declined the request with that same code.
CMPIStatus NotSupported() {
  CMPIString* message = nullptr;
  // The text is optional: without a broker or its function table the message stays null, and the
  // rc alone carries the answer.
  if (_broker != nullptr && _broker->eft != nullptr) {
    message = _broker->eft->newString(_broker, "CIM_ERR_NOT_SUPPORTED", nullptr);
  }
  return {CMPI_RC_ERR_NOT_SUPPORTED, message};
}

}  // namespace

extern "C" {

// C linkage keeps parameter types out of the symbol name, so the linker matches a strong
// definition by name alone and cannot notice a differing parameter list.
__attribute__((weak)) CMPIStatus Halvet_AssociationProviderEnumInstanceNames(
    CMPIInstanceMI*, const CMPIContext*, const CMPIResult*, const CMPIObjectPath*) {
  return NotSupported();
}

__attribute__((weak)) CMPIStatus Halvet_AssociationProviderEnumInstances(
    CMPIInstanceMI*, const CMPIContext*, const CMPIResult*, const CMPIObjectPath*,
    const char**) {
  return NotSupported();
}

__attribute__((weak)) CMPIStatus Halvet_AssociationProviderGetInstance(
    CMPIInstanceMI*, const CMPIContext*, const CMPIResult*, const CMPIObjectPath*,
    const char**) {
  return NotSupported();
}

// The source path is not examined, so one without keys gets the same rc 7 as a complete one.
__attribute__((weak)) CMPIStatus Halvet_AssociationProviderAssociators(
    CMPIAssociationMI*, const CMPIContext*, const CMPIResult*, const CMPIObjectPath*,
    const char*, const char*, const char*, const char*, const char**) {
  return NotSupported();
}

__attribute__((weak)) CMPIStatus Halvet_AssociationProviderAssociatorNames(
    CMPIAssociationMI*, const CMPIContext*, const CMPIResult*, const CMPIObjectPath*,
    const char*, const char*, const char*, const char*) {
  return NotSupported();
}

__attribute__((weak)) CMPIStatus Halvet_AssociationProviderReferences(
    CMPIAssociationMI*, const CMPIContext*, const CMPIResult*, const CMPIObjectPath*,
    const char*, const char*, const char**) {
  return NotSupported();
}

__attribute__((weak)) CMPIStatus Halvet_AssociationProviderReferenceNames(
    CMPIAssociationMI*, const CMPIContext*, const CMPIResult*, const CMPIObjectPath*,
    const char*, const char*) {
  return NotSupported();
}

// The create wrapper delivers the client's path and closes the result only on CMPI_RC_OK, so with
// this answer it does neither.
__attribute__((weak)) CMPIStatus CreateInstance_Association(CMPIInstanceMI*, const CMPIContext*,
                                                            const CMPIResult*,
                                                            const CMPIObjectPath*,
                                                            const CMPIInstance*,
                                                            const CMPIBroker*) {
  return {CMPI_RC_ERR_NOT_SUPPORTED, nullptr};
}

__attribute__((weak)) CMPIStatus SetInstance_Association(CMPIInstanceMI*, const CMPIContext*,
                                                         const CMPIResult*,
                                                         const CMPIObjectPath*,
                                                         const CMPIInstance*, const char**,
                                                         const CMPIBroker*) {
  return {CMPI_RC_ERR_NOT_SUPPORTED, nullptr};
}

__attribute__((weak)) CMPIStatus DeleteInstance_Association(CMPIInstanceMI*, const CMPIContext*,
                                                            const CMPIResult*,
                                                            const CMPIObjectPath*,
                                                            const CMPIBroker*) {
  // The delete wrapper hands this status on unchanged, so the client gets rc 7 without a text.
  return {CMPI_RC_ERR_NOT_SUPPORTED, nullptr};
}

}  // extern "C"
