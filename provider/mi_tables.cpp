// The two managed-object interfaces the object manager sees: their static
// records, function tables and factories.
#include "halvet/instances.h"
#include "halvet/provider.h"
#include "halvet/traversal.h"
#include "provider/globals.h"
#include "provider/request_trace.h"
#include "support/c_boundary.h"

namespace halvet::frame {
namespace {

// Slots in the standard's order; designated initialisers keep the order
// checked by the compiler.
CMPIInstanceMIFT instance_functions = {
    .ftVersion = 200,
    .miVersion = 200,
    .miName = "instanceHalvet_AssociationProvider",
    .cleanup = Halvet_AssociationProviderCleanup,
    .enumerateInstanceNames = Halvet_AssociationProviderEnumInstanceNames,
    .enumerateInstances = Halvet_AssociationProviderEnumInstances,
    .getInstance = Halvet_AssociationProviderGetInstance,
    .createInstance = Halvet_AssociationProviderCreateInstance,
    .modifyInstance = Halvet_AssociationProviderModifyInstance,
    .deleteInstance = Halvet_AssociationProviderDeleteInstance,
    .execQuery = Halvet_AssociationProviderExecQuery,
};

CMPIAssociationMIFT association_functions = {
    .ftVersion = 200,
    .miVersion = 200,
    .miName = "associationHalvet_AssociationProvider",
    .cleanup = Halvet_AssociationProviderAssociationCleanup,
    .associators = Halvet_AssociationProviderAssociators,
    .associatorNames = Halvet_AssociationProviderAssociatorNames,
    .references = Halvet_AssociationProviderReferences,
    .referenceNames = Halvet_AssociationProviderReferenceNames,
};

CMPIInstanceMI instance_mi = {nullptr, &instance_functions};
CMPIAssociationMI association_mi = {nullptr, &association_functions};

// Both factories do the same start-up: the trace setting is read, the later
// call's broker is the one in use, and the plugin table is loaded by the first call that succeeds.
// The broker is published with a release store: a request on another thread finds the old broker or
// the new one, never a torn value.
void StartUp(const CMPIBroker* broker) {
  ReadTraceSetting();
  PublishBroker(broker);
  CacheINI();
}

}  // namespace

CMPIInstanceMI* CreateInstanceMI(const CMPIBroker* broker) {
  StartUp(broker);
  return &instance_mi;
}

CMPIAssociationMI* CreateAssociationMI(const CMPIBroker* broker) {
  StartUp(broker);
  return &association_mi;
}

}  // namespace halvet::frame

// Neither factory reads the context nor writes the status: they cannot fail.
extern "C" HALVET_EXPORT CMPIInstanceMI* Halvet_AssociationProvider_Create_InstanceMI(
    const CMPIBroker* broker, const CMPIContext* /*ctx*/, CMPIStatus* /*rc*/) noexcept {
  return halvet::AtCBoundary(nullptr, [&] { return halvet::frame::CreateInstanceMI(broker); });
}

extern "C" HALVET_EXPORT CMPIAssociationMI* Halvet_AssociationProvider_Create_AssociationMI(
    const CMPIBroker* broker, const CMPIContext* /*ctx*/, CMPIStatus* /*rc*/) noexcept {
  return halvet::AtCBoundary(nullptr, [&] { return halvet::frame::CreateAssociationMI(broker); });
}
