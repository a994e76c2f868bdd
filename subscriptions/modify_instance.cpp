// The provider's own modifyInstance: switches an existing subscription between
// enabled (SubscriptionState 2) and disabled (4) in the store that holds it.
#include <cstdint>

#include "halvet/subscriptions.h"
#include "support/c_boundary.h"
#include "support/cmpi_read.h"
#include "support/text.h"
#include "subscriptions/class_names.h"
#include "subscriptions/ipmi_alerts.h"
#include "subscriptions/messages.h"
#include "subscriptions/names.h"
#include "subscriptions/status_answers.h"
#include "subscriptions/subscription_path.h"

namespace halvet::subscriptions {

using halvet::cmpi::PropertyOf;
using halvet::cmpi::Uint16Of;

namespace {

CMPIStatus Modify(const CMPIBroker* broker, const CMPIContext* ctx, const CMPIObjectPath* op,
                  const CMPIInstance* inst) {
  CMPIStatus failure{};
  if (!CheckSubscriptionClass(broker, op, messages::kModifyNotSupported, failure)) return failure;
  SubscriptionKeys keys;
  if (!ReadSubscriptionKeys(broker, op, keys, failure)) return failure;

  CMPIStatus fetched{};
  if (!FetchSubscription(broker, ctx, op, fetched)) {
    return Answer(broker, CMPI_RC_ERR_FAILED, messages::kModifyNotFound);
  }

  // Only SubscriptionState can be modified.
  CMPIStatus stateStatus{};
  CMPIData stateData = PropertyOf(inst, "SubscriptionState", &stateStatus);
  if (stateStatus.rc == CMPI_RC_ERR_NO_SUCH_PROPERTY) {
    return Answer(broker, CMPI_RC_ERR_INVALID_PARAMETER, messages::kModifyOnlyState);
  }
  std::uint16_t state = 0;
  if (!Uint16Of(stateData, state) || (state != kStateEnabled && state != kStateDisabled)) {
    return Answer(broker, CMPI_RC_ERR_INVALID_PARAMETER, messages::kModifyBadState);
  }

  SubscriptionNames names;
  if (!ReadSubscriptionNames(broker, keys, names, failure)) return failure;

  // The handler class picks the store, compared case-sensitively here.
  if (View(names.handlerClass) == kCimxmlHandlerClass) {
    if (Set_SubscriptionStateCIMXML(names.filterName, names.handlerName, state) != 0) {
      return Answer(broker, CMPI_RC_ERR_FAILED, messages::kModifyCimxmlFailed);
    }
    return {CMPI_RC_OK, nullptr};
  }
  // The entries are found as the create wrote them, through the event filter.
  if (!SwitchIpmiSubscription(ReadIpmiSubscription(names.filterName, names.handlerName), state)) {
    return Answer(broker, CMPI_RC_ERR_FAILED, messages::kModifyIpmiFailed);
  }
  return {CMPI_RC_OK, nullptr};
}

}  // namespace
}  // namespace halvet::subscriptions

// The property list of the call is not consulted: SubscriptionState is the
// only property a modify can change.
extern "C" HALVET_EXPORT CMPIStatus
SetInstance_Association(CMPIInstanceMI* /*mi*/, const CMPIContext* ctx, const CMPIResult* /*rslt*/,
                        const CMPIObjectPath* op, const CMPIInstance* inst,
                        const char** /*properties*/, const CMPIBroker* broker) noexcept {
  return halvet::StatusAtCBoundary(
      broker, [&] { return halvet::subscriptions::Modify(broker, ctx, op, inst); });
}
