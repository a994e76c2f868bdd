// The provider's own createInstance: a new CIM_IndicationSubscription becomes
// a record of the CIM-XML subscription store or an entry of the IPMI alert
// policy table, chosen by the filter's type and the handler's class.
#include <cstdint>
#include <string_view>

#include "halvet/subscriptions.h"
#include "support/c_boundary.h"
#include "support/cmpi_read.h"
#include "support/cmpi_ref.h"
#include "support/text.h"
#include "subscriptions/class_names.h"
#include "subscriptions/messages.h"
#include "subscriptions/names.h"
#include "subscriptions/status_answers.h"
#include "subscriptions/subscription_path.h"

namespace halvet::subscriptions {

using halvet::cmpi::ClassNameOf;
using halvet::cmpi::PropertyOf;
using halvet::cmpi::TextOf;
using halvet::cmpi::Uint16Of;

namespace {

// Takes a view, so the caller must rule out a NULL class name first.
bool IsHandlerClass(std::string_view name) {
  return name == kCimxmlHandlerClass || name == kSmtpHandlerClass || name == kSnmpHandlerClass;
}

// Fetches the instance at `path` (all properties). On failure returns an empty
// guard and leaves the object manager's status in `status`.
Owned<CMPIInstance> Fetch(const CMPIBroker* broker, const CMPIContext* ctx,
                          const CMPIObjectPath* path, CMPIStatus& status) {
  // Create passes one status through several steps, so each step starts it afresh.
  status = {CMPI_RC_OK, nullptr};
  if (broker == nullptr || broker->bft == nullptr || broker->bft->getInstance == nullptr) {
    status.rc = CMPI_RC_ERR_FAILED;
    return {};
  }
  Owned<CMPIInstance> instance(broker->bft->getInstance(broker, ctx, path, nullptr, &status));
  // An instance that arrives together with an error is released here, so callers need to test only
  // the guard; an empty guard with rc 0 is left to BrokerFailure.
  if (status.rc != CMPI_RC_OK) instance.Reset();
  return instance;
}

Owned<CMPIObjectPath> Copy(const CMPIObjectPath* path, CMPIStatus& status) {
  status = {CMPI_RC_OK, nullptr};
  // Reads path->ft unchecked. Create gets here only after it has read and matched the class names
  // of both references.
  if (path->ft->clone == nullptr) {
    status.rc = CMPI_RC_ERR_FAILED;
    return {};
  }
  return Owned<CMPIObjectPath>(path->ft->clone(path, &status));
}

// Everything the create steps hold; the guards release the reference copies
// and the fetched instances on every path.
struct CreateRequest {
  // These four pointers are borrowed from the CMPI call and are not released with the request.
  const CMPIBroker* broker;
  const CMPIContext* ctx;
  const CMPIObjectPath* op;
  const CMPIInstance* inst;
  // Members are destroyed in reverse order, so the fetched instances go before the paths they were
  // fetched with. The Names used in Create are read from these instances, which therefore have to
  // live until the store call has returned.
  Owned<CMPIObjectPath> filterPath;
  Owned<CMPIObjectPath> handlerPath;
  Owned<CMPIInstance> filter;
  Owned<CMPIInstance> handler;
};

CMPIStatus Invalid(const CMPIBroker* broker) {
  return Answer(broker, CMPI_RC_ERR_INVALID_PARAMETER, messages::kInvalidReferences);
}

// Checks everything it can before it touches a store: class and keys, both referenced instances,
// duplicates, state, then the two Names. The single store call comes last, so a request refused by
// an earlier check has written nothing.
CMPIStatus Create(CreateRequest& request) {
  const CMPIBroker* broker = request.broker;
  CMPIStatus failure{};
  if (!CheckSubscriptionClass(broker, request.op, messages::kCreateNotSupported, failure)) {
    return failure;
  }
  SubscriptionKeys keys;
  if (!ReadSubscriptionKeys(broker, request.op, keys, failure)) return failure;

  const char* filterClass = ClassNameOf(keys.filter, nullptr);
  const char* handlerClassText = ClassNameOf(keys.handler, nullptr);
  // The NULL test has to stand before IsHandlerClass, because a string_view cannot be built from a
  // NULL pointer.
  if (View(filterClass) != kFilterClass || handlerClassText == nullptr ||
      !IsHandlerClass(handlerClassText)) {
    return Invalid(broker);
  }
  // A view and not a copy: the text must stay valid until the store is chosen at the end.
  std::string_view handlerClass = handlerClassText;

  // Fetch through copies of the references.
  CMPIStatus status{};
  request.filterPath = Copy(keys.filter, status);
  if (!request.filterPath) return BrokerFailure(status);
  request.handlerPath = Copy(keys.handler, status);
  if (!request.handlerPath) return BrokerFailure(status);
  request.filter = Fetch(broker, request.ctx, request.filterPath.get(), status);
  if (!request.filter) return BrokerFailure(status);
  request.handler = Fetch(broker, request.ctx, request.handlerPath.get(), status);
  if (!request.handler) return BrokerFailure(status);
  // The status of the last fetch is the answer of a create that succeeds.
  const CMPIStatus lastFetch = status;

  CMPIStatus existing{};
  // Only a fetched instance with rc 0 counts as a duplicate. The usual outcome for a new
  // subscription is a failed fetch, which lets the create go on.
  if (FetchSubscription(broker, request.ctx, request.op, existing) && existing.rc == CMPI_RC_OK) {
    return Answer(broker, CMPI_RC_ERR_FAILED, messages::kAlreadyExists);
  }

  std::uint16_t state = 0;
  // A missing or non-integer property is refused like a wrong number. Only 2 and 4 pass; 3, for
  // example, is answered with kCreateBadState.
  if (!Uint16Of(PropertyOf(request.inst, "SubscriptionState", nullptr), state) ||
      (state != kStateEnabled && state != kStateDisabled)) {
    return Answer(broker, CMPI_RC_ERR_INVALID_PARAMETER, messages::kCreateBadState);
  }

  const char* filterName = TextOf(PropertyOf(request.filter.get(), "Name", nullptr));
  if (filterName == nullptr) {
    return Answer(broker, CMPI_RC_ERR_FAILED, messages::kNoFilterName);
  }
  std::string_view filterType;
  // A Name that yields no type gets its own answer here; a type that is readable but does not suit
  // the handler falls through to Invalid at the end.
  if (!ReadFilterType(filterName, filterType)) {
    return Answer(broker, CMPI_RC_ERR_FAILED, messages::kNoFilterType);
  }
  const char* handlerName = TextOf(PropertyOf(request.handler.get(), "Name", nullptr));
  if (handlerName == nullptr) {
    return Answer(broker, CMPI_RC_ERR_FAILED, messages::kNoHandlerName);
  }

  // Type and handler class must agree. A CIMXML handler with a CIMXML filter goes to the record
  // store, and an SMTP or SNMP handler with an IPMIPEF filter goes to the alert table.
  if (handlerClass == kCimxmlHandlerClass && filterType == kCimxmlFilterType) {
    if (Create_IndicationSubscriptionCIMXML(filterName, handlerName, state) != 0) {
      return Answer(broker, CMPI_RC_ERR_FAILED, messages::kCreateCimxmlFailed);
    }
    // The rc is 0 here, since Fetch empties its guard on any other rc and Create would have
    // returned then.
    return lastFetch;
  }
  // IsHandlerClass has already limited the class to three names, so "not CIMXML" means SMTP or
  // SNMP.
  if (handlerClass != kCimxmlHandlerClass && filterType == kIpmiFilterType) {
    IpmiSubscription numbers = ReadIpmiSubscription(filterName, handlerName);
    // Without a "-" after the type the Name carries no event filter number.
    if (!numbers.eventFilter) return Invalid(broker);
    // Only the event filter number is passed on; the callee reads the policy number from that
    // filter's entry. It also returns nonzero when channel and destination are both 0 in their low
    // four bits, or when the table has no free entry, and both end in the answer below.
    if (Create_IndicationSubscriptionIPMI(*numbers.eventFilter, state, numbers.handler.channel,
                                          numbers.handler.destination) != 0) {
      return Answer(broker, CMPI_RC_ERR_FAILED, messages::kCreateIpmiFailed);
    }
    return lastFetch;
  }
  // Mixed pairs end here, for example an SNMP handler with a CIMXML filter.
  return Invalid(broker);
}

}  // namespace
}  // namespace halvet::subscriptions

namespace {

CMPIStatus CreateFromRequest(const CMPIContext* ctx, const CMPIObjectPath* op,
                             const CMPIInstance* inst, const CMPIBroker* broker) {
  // The initialisers follow the member order of CreateRequest, with four empty guards last. The
  // request is local, so its guards release what they hold when this function is left, by return
  // or by exception.
  halvet::subscriptions::CreateRequest request{broker, ctx, op, inst, {}, {}, {}, {}};
  return halvet::subscriptions::Create(request);
}

}  // namespace

// Being noexcept, the function would end the process if an exception escaped, so all the work runs
// inside the lambda. Nothing is put into the result object; the returned status alone reports the
// outcome.
extern "C" HALVET_EXPORT CMPIStatus CreateInstance_Association(
    CMPIInstanceMI* /*mi*/, const CMPIContext* ctx, const CMPIResult* /*rslt*/,
    const CMPIObjectPath* op, const CMPIInstance* inst, const CMPIBroker* broker) noexcept {
  return halvet::StatusAtCBoundary(broker,
                                   [&] { return CreateFromRequest(ctx, op, inst, broker); });
}
