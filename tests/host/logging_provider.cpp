// A provider library of the host tests' own (given to assoc-host with
// --provider) whose factories and enumerateInstanceNames give the broker log
// and trace messages, in both text forms, so that the host's printing of them
// is seen end to end.
//
// Messages, in the order a run makes them (component "HalvetTestLogger"
// unless said otherwise):
//   instance factory:     log warning "instance factory" (text argument)
//                         trace verbose "instance factory traced" (CMPIString)
//   association factory:  log info, component NULL, "association factory" (CMPIString)
//   enumerateInstanceNames of class C:
//                         log error "enumerating C\nsecond line\n" (text)
//                         trace warning "enumerated" (text)
// With HALVET_TEST_LOGGER_NO_ASSOCIATION_MI set in the environment the
// association factory logs and then returns no MI. Every other MI function
// answers CMPI_RC_ERR_NOT_SUPPORTED; enumerateInstanceNames delivers nothing.
#include <cmpidt.h>
#include <cmpift.h>
#include <cmpimacs.h>

#include <cstdlib>
#include <string>

#define LOGGER_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

constexpr const char* kComponent = "HalvetTestLogger";

CMPIStatus Ok() { return CMPIStatus{CMPI_RC_OK, nullptr}; }
CMPIStatus NotSupported() { return CMPIStatus{CMPI_RC_ERR_NOT_SUPPORTED, nullptr}; }

// The broker the factory was given, kept in the MI's handle.
const CMPIBroker* BrokerOf(const void* hdl) { return static_cast<const CMPIBroker*>(hdl); }

CMPIStatus InstanceCleanup(CMPIInstanceMI*, const CMPIContext*, CMPIBoolean) { return Ok(); }

CMPIStatus EnumInstanceNames(CMPIInstanceMI* mi, const CMPIContext*, const CMPIResult* rslt,
                             const CMPIObjectPath* op) {
  const CMPIBroker* broker = BrokerOf(mi->hdl);
  CMPIString* cls = CMGetClassName(op, nullptr);
  const char* name = cls != nullptr ? CMGetCharsPtr(cls, nullptr) : nullptr;
  const std::string text =
      std::string("enumerating ") + (name != nullptr ? name : "?") + "\nsecond line\n";
  CMLogMessage(broker, CMPI_SEV_ERROR, kComponent, text.c_str(), nullptr);
  CMTraceMessage(broker, CMPI_LEV_WARNING, kComponent, "enumerated", nullptr);
  CMReturnDone(rslt);
  return Ok();
}

CMPIStatus EnumInstances(CMPIInstanceMI*, const CMPIContext*, const CMPIResult*,
                         const CMPIObjectPath*, const char**) {
  return NotSupported();
}
CMPIStatus GetInstance(CMPIInstanceMI*, const CMPIContext*, const CMPIResult*,
                       const CMPIObjectPath*, const char**) {
  return NotSupported();
}
CMPIStatus CreateInstance(CMPIInstanceMI*, const CMPIContext*, const CMPIResult*,
                          const CMPIObjectPath*, const CMPIInstance*) {
  return NotSupported();
}
CMPIStatus ModifyInstance(CMPIInstanceMI*, const CMPIContext*, const CMPIResult*,
                          const CMPIObjectPath*, const CMPIInstance*, const char**) {
  return NotSupported();
}
CMPIStatus DeleteInstance(CMPIInstanceMI*, const CMPIContext*, const CMPIResult*,
                          const CMPIObjectPath*) {
  return NotSupported();
}
CMPIStatus ExecQuery(CMPIInstanceMI*, const CMPIContext*, const CMPIResult*, const CMPIObjectPath*,
                     const char*, const char*) {
  return NotSupported();
}

CMPIStatus AssociationCleanup(CMPIAssociationMI*, const CMPIContext*, CMPIBoolean) { return Ok(); }
CMPIStatus Associators(CMPIAssociationMI*, const CMPIContext*, const CMPIResult*,
                       const CMPIObjectPath*, const char*, const char*, const char*, const char*,
                       const char**) {
  return NotSupported();
}
CMPIStatus AssociatorNames(CMPIAssociationMI*, const CMPIContext*, const CMPIResult*,
                           const CMPIObjectPath*, const char*, const char*, const char*,
                           const char*) {
  return NotSupported();
}
CMPIStatus References(CMPIAssociationMI*, const CMPIContext*, const CMPIResult*,
                      const CMPIObjectPath*, const char*, const char*, const char**) {
  return NotSupported();
}
CMPIStatus ReferenceNames(CMPIAssociationMI*, const CMPIContext*, const CMPIResult*,
                          const CMPIObjectPath*, const char*, const char*) {
  return NotSupported();
}

const CMPIInstanceMIFT kInstanceFT = {
    CMPICurrentVersion, CMPICurrentVersion, "instanceHalvetTestLogger",
    InstanceCleanup,    EnumInstanceNames,  EnumInstances,
    GetInstance,        CreateInstance,     ModifyInstance,
    DeleteInstance,     ExecQuery};
const CMPIAssociationMIFT kAssociationFT = {
    CMPICurrentVersion, CMPICurrentVersion, "associationHalvetTestLogger",
    AssociationCleanup, Associators,        AssociatorNames,
    References,         ReferenceNames};

// One record of each kind per process, as the object manager loads the
// library once; the handle is set to the broker by the factory.
CMPIInstanceMI g_instanceMI = {nullptr, &kInstanceFT};
CMPIAssociationMI g_associationMI = {nullptr, &kAssociationFT};

}  // namespace

LOGGER_EXPORT CMPIInstanceMI* Halvet_AssociationProvider_Create_InstanceMI(const CMPIBroker* broker,
                                                                           const CMPIContext*,
                                                                           CMPIStatus* rc) {
  CMLogMessage(broker, CMPI_SEV_WARNING, kComponent, "instance factory", nullptr);
  CMTraceMessage(broker, CMPI_LEV_VERBOSE, kComponent, nullptr,
                 CMNewString(broker, "instance factory traced", nullptr));
  g_instanceMI.hdl = const_cast<CMPIBroker*>(broker);
  if (rc != nullptr) *rc = Ok();
  return &g_instanceMI;
}

LOGGER_EXPORT CMPIAssociationMI* Halvet_AssociationProvider_Create_AssociationMI(
    const CMPIBroker* broker, const CMPIContext*, CMPIStatus* rc) {
  CMLogMessage(broker, CMPI_SEV_INFO, nullptr, nullptr,
               CMNewString(broker, "association factory", nullptr));
  if (rc != nullptr) *rc = Ok();
  if (std::getenv("HALVET_TEST_LOGGER_NO_ASSOCIATION_MI") != nullptr) return nullptr;
  g_associationMI.hdl = const_cast<CMPIBroker*>(broker);
  return &g_associationMI;
}
