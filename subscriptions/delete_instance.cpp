// The provider's own deleteInstance: removes a subscription from the store
// that holds it (a CIM-XML record, or the IPMI alert entries, which become free).
#include "halvet/subscriptions.h"
#include "support/c_boundary.h"
#include "support/text.h"
#include "subscriptions/class_names.h"
#include "subscriptions/ipmi_alerts.h"
#include "subscriptions/messages.h"
#include "subscriptions/names.h"
#include "subscriptions/status_answers.h"
#include "subscriptions/subscription_path.h"

namespace halvet::subscriptions {
namespace {

CMPIStatus Delete(const CMPIBroker* broker, const CMPIContext* ctx, const CMPIObjectPath* op) {
  CMPIStatus failure{};
  if (!CheckSubscriptionClass(broker, op, messages::kDeleteNotSupported, failure)) return failure;
  SubscriptionKeys keys;
  if (!ReadSubscriptionKeys(broker, op, keys, failure)) return failure;

  CMPIStatus fetched{};
  if (!FetchSubscription(broker, ctx, op, fetched)) {
    return Answer(broker, CMPI_RC_ERR_FAILED, messages::kDeleteNotFound);
  }

  SubscriptionNames names;
  if (!ReadSubscriptionNames(broker, keys, names, failure)) return failure;

  // Unlike modify, delete finds a CIM-XML handler in any letter case.
  if (EqualsNoCase(View(names.handlerClass), kCimxmlHandlerClass)) {
    if (Delete_SubscriptionCIMXML(names.filterName, names.handlerName) != 0) {
      return Answer(broker, CMPI_RC_ERR_FAILED, messages::kDeleteCimxmlFailed);
    }
    return {CMPI_RC_OK, nullptr};
  }
  // The entries are found as the create wrote them, through the event filter;
  // success only when none of them is left in use.
  if (!RemoveIpmiSubscription(ReadIpmiSubscription(names.filterName, names.handlerName))) {
    return Answer(broker, CMPI_RC_ERR_FAILED, messages::kDeleteIpmiFailed);
  }
  return {CMPI_RC_OK, nullptr};
}

}  // namespace
}  // namespace halvet::subscriptions

extern "C" HALVET_EXPORT CMPIStatus DeleteInstance_Association(CMPIInstanceMI* /*mi*/,
                                                               const CMPIContext* ctx,
                                                               const CMPIResult* /*rslt*/,
                                                               const CMPIObjectPath* op,
                                                               const CMPIBroker* broker) noexcept {
  return halvet::StatusAtCBoundary(broker,
                                   [&] { return halvet::subscriptions::Delete(broker, ctx, op); });
}
