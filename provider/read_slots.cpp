// The read slots of both function tables: the three instance reads and the
// four association operations, each run for the broker of the last factory
// call, and the key check the association operations start with.
#include "halvet/provider.h"
#include "halvet/traversal.h"
#include "instances/instance_operations.h"
#include "provider/globals.h"
#include "provider/request_trace.h"
#include "support/c_boundary.h"
#include "traversal/association_operations.h"

using halvet::frame::CurrentBroker;

extern "C" {

// Delivers the object paths of every instance of the requested association
// class that the class's plugin accepts.
HALVET_EXPORT CMPIStatus Halvet_AssociationProviderEnumInstanceNames(
    CMPIInstanceMI* /*mi*/, const CMPIContext* ctx, const CMPIResult* rslt,
    const CMPIObjectPath* op) noexcept {
  const CMPIBroker* broker = CurrentBroker();
  return halvet::StatusAtCBoundary(broker, [&] {
    return halvet::frame::Traced(broker, "EnumerateInstanceNames", op, [&] {
      return halvet::instances::EnumerateInstances(broker, ctx, rslt, op, nullptr,
                                                   ASSOC_OP_ENUM_INSTANCE_NAMES);
    });
  });
}

// Delivers every instance of the requested association class that the class's
// plugin accepts, with the client's property filter.
HALVET_EXPORT CMPIStatus Halvet_AssociationProviderEnumInstances(CMPIInstanceMI* /*mi*/,
                                                                 const CMPIContext* ctx,
                                                                 const CMPIResult* rslt,
                                                                 const CMPIObjectPath* op,
                                                                 const char** properties) noexcept {
  const CMPIBroker* broker = CurrentBroker();
  return halvet::StatusAtCBoundary(broker, [&] {
    return halvet::frame::Traced(broker, "EnumerateInstances", op, [&] {
      return halvet::instances::EnumerateInstances(broker, ctx, rslt, op, properties,
                                                   ASSOC_OP_ENUM_INSTANCES);
    });
  });
}

// Delivers the association instance the requested path names.
HALVET_EXPORT CMPIStatus Halvet_AssociationProviderGetInstance(CMPIInstanceMI* /*mi*/,
                                                               const CMPIContext* ctx,
                                                               const CMPIResult* rslt,
                                                               const CMPIObjectPath* op,
                                                               const char** properties) noexcept {
  const CMPIBroker* broker = CurrentBroker();
  return halvet::StatusAtCBoundary(broker, [&] {
    return halvet::frame::Traced(broker, "GetInstance", op, [&] {
      return halvet::instances::GetInstance(broker, ctx, rslt, op, properties);
    });
  });
}

// 0 when the path carries at least one key; otherwise rc 1 "Key Property
// Missing" in `status` and -1.
HALVET_EXPORT int ValidateRequest(const CMPIObjectPath* objectPath, CMPIStatus* status) noexcept {
  return halvet::AtCBoundary(
      -1, [&] { return halvet::traversal::CheckKeys(CurrentBroker(), objectPath, status); });
}

// Delivers the paths of the objects associated with the source object.
HALVET_EXPORT CMPIStatus Halvet_AssociationProviderAssociatorNames(
    CMPIAssociationMI* /*mi*/, const CMPIContext* ctx, const CMPIResult* rslt,
    const CMPIObjectPath* op, const char* assocClass, const char* resultClass, const char* role,
    const char* resultRole) noexcept {
  const CMPIBroker* broker = CurrentBroker();
  return halvet::StatusAtCBoundary(broker, [&] {
    return halvet::frame::Traced(broker, "AssociatorNames", op, [&] {
      return halvet::traversal::RunAssociationOperation(
          broker, ctx, rslt, op,
          {ASSOC_OP_ASSOCIATOR_NAMES, assocClass, resultClass, role, resultRole, nullptr});
    });
  });
}

// Delivers the objects associated with the source object, fetched with the
// client's property list.
HALVET_EXPORT CMPIStatus Halvet_AssociationProviderAssociators(
    CMPIAssociationMI* /*mi*/, const CMPIContext* ctx, const CMPIResult* rslt,
    const CMPIObjectPath* op, const char* assocClass, const char* resultClass, const char* role,
    const char* resultRole, const char** properties) noexcept {
  const CMPIBroker* broker = CurrentBroker();
  return halvet::StatusAtCBoundary(broker, [&] {
    return halvet::frame::Traced(broker, "Associators", op, [&] {
      return halvet::traversal::RunAssociationOperation(
          broker, ctx, rslt, op,
          {ASSOC_OP_ASSOCIATORS, assocClass, resultClass, role, resultRole, properties});
    });
  });
}

// Delivers the paths of the association instances that refer to the source
// object; `resultClass` filters the association class.
HALVET_EXPORT CMPIStatus Halvet_AssociationProviderReferenceNames(
    CMPIAssociationMI* /*mi*/, const CMPIContext* ctx, const CMPIResult* rslt,
    const CMPIObjectPath* op, const char* resultClass, const char* role) noexcept {
  const CMPIBroker* broker = CurrentBroker();
  return halvet::StatusAtCBoundary(broker, [&] {
    return halvet::frame::Traced(broker, "ReferenceNames", op, [&] {
      return halvet::traversal::RunAssociationOperation(
          broker, ctx, rslt, op,
          {ASSOC_OP_REFERENCE_NAMES, resultClass, nullptr, role, nullptr, nullptr});
    });
  });
}

// Delivers the association instances that refer to the source object, with
// the client's property list.
HALVET_EXPORT CMPIStatus Halvet_AssociationProviderReferences(
    CMPIAssociationMI* /*mi*/, const CMPIContext* ctx, const CMPIResult* rslt,
    const CMPIObjectPath* op, const char* resultClass, const char* role,
    const char** properties) noexcept {
  const CMPIBroker* broker = CurrentBroker();
  return halvet::StatusAtCBoundary(broker, [&] {
    return halvet::frame::Traced(broker, "References", op, [&] {
      return halvet::traversal::RunAssociationOperation(
          broker, ctx, rslt, op,
          {ASSOC_OP_REFERENCES, resultClass, nullptr, role, nullptr, properties});
    });
  });
}

}  // extern "C"
