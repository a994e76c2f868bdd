// Create, modify, delete and query: each request goes to its OEM hook first,
// and to the provider's own code only when the hook declines it (rc 7).
#include <string>

#include "halvet/provider.h"
#include "halvet/subscriptions.h"
#include "OEMProviderHelper.h"
#include "provider/globals.h"
#include "provider/request_trace.h"
#include "support/c_boundary.h"

namespace halvet::frame {
namespace {

constexpr const char kNotSupported[] = "CIM_ERR_NOT_SUPPORTED";

// rc 7 is the hook's way of saying that it did not handle the request; any
// other answer, rc 0 included, is final.
bool Declined(const CMPIStatus& status) { return status.rc == CMPI_RC_ERR_NOT_SUPPORTED; }

// Whether the OEM hook took the request, traced; true when it declined it.
bool HookDeclined(const CMPIBroker* broker, const CMPIStatus& status) {
  const bool declined = Declined(status);
  trace::Verbose(broker, [&] {
    return declined ? std::string("OEM hook declined (rc 7): the provider answers")
                    : "answered by the OEM hook: rc " + std::to_string(static_cast<int>(status.rc));
  });
  return declined;
}

CMPIStatus Create(CMPIInstanceMI* mi, const CMPIContext* ctx, const CMPIResult* rslt,
                  const CMPIObjectPath* op, const CMPIInstance* inst) {
  const CMPIBroker* broker = CurrentBroker();
  CMPIStatus status = PH_OEM_CreateInstance_Association(mi, ctx, rslt, op, inst, broker);
  if (!HookDeclined(broker, status)) return status;
  status = CreateInstance_Association(mi, ctx, rslt, op, inst, broker);
  // Only a create the provider itself made delivers the client's path. The
  // subscription is written by then: the create's own status is answered
  // even when the broker cannot take the path or close the result. That
  // failure is the broker's own, and answering it would tell the client that
  // nothing was created while the subscription stands.
  if (status.rc == CMPI_RC_OK && rslt != nullptr && rslt->ft != nullptr) {
    rslt->ft->returnObjectPath(rslt, op);
    rslt->ft->returnDone(rslt);
  }
  return status;
}

CMPIStatus Modify(CMPIInstanceMI* mi, const CMPIContext* ctx, const CMPIResult* rslt,
                  const CMPIObjectPath* op, const CMPIInstance* inst, const char** properties) {
  const CMPIBroker* broker = CurrentBroker();
  CMPIStatus status = PH_OEM_SetInstance_Association(mi, ctx, rslt, op, inst, properties, broker);
  if (!HookDeclined(broker, status)) return status;
  return SetInstance_Association(mi, ctx, rslt, op, inst, properties, broker);
}

CMPIStatus Delete(CMPIInstanceMI* mi, const CMPIContext* ctx, const CMPIResult* rslt,
                  const CMPIObjectPath* op) {
  const CMPIBroker* broker = CurrentBroker();
  CMPIStatus status = PH_OEM_DeleteInstance_Association(mi, ctx, rslt, op, broker);
  if (!HookDeclined(broker, status)) return status;
  return DeleteInstance_Association(mi, ctx, rslt, op, broker);
}

CMPIStatus Query(CMPIInstanceMI* mi, const CMPIContext* ctx, const CMPIResult* rslt,
                 const CMPIObjectPath* op, const char* query, const char* lang) {
  const CMPIBroker* broker = CurrentBroker();
  CMPIStatus status = PH_OEM_ExecQuery_Association(mi, ctx, rslt, op, query, lang, broker);
  if (!HookDeclined(broker, status)) return status;
  return ExecQuery_Association(mi, ctx, rslt, op, query, lang, broker);
}

// The provider answers no query itself; the object manager then serves it
// from the enumerations.
CMPIStatus NoQuery(const CMPIBroker* broker) {
  CMPIString* message = nullptr;
  if (broker != nullptr && broker->eft != nullptr) {
    message = broker->eft->newString(broker, kNotSupported, nullptr);
  }
  return {CMPI_RC_ERR_NOT_SUPPORTED, message};
}

}  // namespace
}  // namespace halvet::frame

extern "C" HALVET_EXPORT CMPIStatus Halvet_AssociationProviderCreateInstance(
    CMPIInstanceMI* mi, const CMPIContext* ctx, const CMPIResult* rslt, const CMPIObjectPath* op,
    const CMPIInstance* inst) noexcept {
  const CMPIBroker* broker = halvet::frame::CurrentBroker();
  return halvet::StatusAtCBoundary(broker, [&] {
    return halvet::frame::Traced(broker, "CreateInstance", op,
                                 [&] { return halvet::frame::Create(mi, ctx, rslt, op, inst); });
  });
}

extern "C" HALVET_EXPORT CMPIStatus Halvet_AssociationProviderModifyInstance(
    CMPIInstanceMI* mi, const CMPIContext* ctx, const CMPIResult* rslt, const CMPIObjectPath* op,
    const CMPIInstance* inst, const char** properties) noexcept {
  const CMPIBroker* broker = halvet::frame::CurrentBroker();
  return halvet::StatusAtCBoundary(broker, [&] {
    return halvet::frame::Traced(broker, "ModifyInstance", op, [&] {
      return halvet::frame::Modify(mi, ctx, rslt, op, inst, properties);
    });
  });
}

extern "C" HALVET_EXPORT CMPIStatus Halvet_AssociationProviderDeleteInstance(
    CMPIInstanceMI* mi, const CMPIContext* ctx, const CMPIResult* rslt,
    const CMPIObjectPath* op) noexcept {
  const CMPIBroker* broker = halvet::frame::CurrentBroker();
  return halvet::StatusAtCBoundary(broker, [&] {
    return halvet::frame::Traced(broker, "DeleteInstance", op,
                                 [&] { return halvet::frame::Delete(mi, ctx, rslt, op); });
  });
}

extern "C" HALVET_EXPORT CMPIStatus Halvet_AssociationProviderExecQuery(
    CMPIInstanceMI* mi, const CMPIContext* ctx, const CMPIResult* rslt, const CMPIObjectPath* op,
    const char* query, const char* lang) noexcept {
  const CMPIBroker* broker = halvet::frame::CurrentBroker();
  return halvet::StatusAtCBoundary(broker, [&] {
    return halvet::frame::Traced(broker, "ExecQuery", op, [&] {
      return halvet::frame::Query(mi, ctx, rslt, op, query, lang);
    });
  });
}

extern "C" HALVET_EXPORT CMPIStatus ExecQuery_Association(
    CMPIInstanceMI* /*mi*/, const CMPIContext* /*ctx*/, const CMPIResult* /*rslt*/,
    const CMPIObjectPath* /*op*/, const char* /*query*/, const char* /*lang*/,
    const CMPIBroker* broker) noexcept {
  return halvet::StatusAtCBoundary(broker, [&] { return halvet::frame::NoQuery(broker); });
}
