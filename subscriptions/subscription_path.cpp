// Class, reference, existence and Name checks on a subscription's object path.
#include "subscriptions/subscription_path.h"

#include "support/cmpi_read.h"
#include "support/cmpi_ref.h"
#include "support/text.h"
#include "subscriptions/class_names.h"
#include "subscriptions/messages.h"
#include "subscriptions/status_answers.h"

namespace halvet::subscriptions {

using halvet::cmpi::ClassNameOf;
using halvet::cmpi::KeyOf;
using halvet::cmpi::ReferenceOf;
using halvet::cmpi::TextOf;

bool CheckSubscriptionClass(const CMPIBroker* broker, const CMPIObjectPath* op,
                            const char* notSupportedText, CMPIStatus& failure) {
  // No status is asked for, because a class that cannot be read is answered with the fixed text
  // below, not with the object manager's status.
  const char* className = ClassNameOf(op, nullptr);
  if (className == nullptr) {
    failure = Answer(broker, CMPI_RC_ERR_FAILED, messages::kNoClassName);
    return false;
  }
  // An exact comparison: a path whose class differs only in letter case is also answered with rc
  // 7.
  if (View(className) != kSubscriptionClass) {
    failure = Answer(broker, CMPI_RC_ERR_NOT_SUPPORTED, notSupportedText);
    return false;
  }
  return true;
}

bool ReadSubscriptionKeys(const CMPIBroker* broker, const CMPIObjectPath* op,
                          SubscriptionKeys& keys, CMPIStatus& failure) {
  CMPIStatus filterStatus{};
  CMPIData filter = KeyOf(op, "Filter", &filterStatus);
  // A failed Filter lookup returns before Handler is looked up, so when both are missing the
  // client gets the Filter status.
  if (filterStatus.rc != CMPI_RC_OK) {
    failure = filterStatus;
    return false;
  }
  CMPIStatus handlerStatus{};
  CMPIData handler = KeyOf(op, "Handler", &handlerStatus);
  if (handlerStatus.rc != CMPI_RC_OK) {
    failure = handlerStatus;
    return false;
  }
  // `keys` is written only once both lookups have succeeded. The pointers are borrowed, so they
  // must not be used after `op` is gone.
  keys.filter = ReferenceOf(filter);
  keys.handler = ReferenceOf(handler);
  // A key the object manager found but that holds no reference cannot name
  // a filter or handler.
  if (keys.filter == nullptr || keys.handler == nullptr) {
    failure = Answer(broker, CMPI_RC_ERR_INVALID_PARAMETER, messages::kInvalidReferences);
    return false;
  }
  return true;
}

bool FetchSubscription(const CMPIBroker* broker, const CMPIContext* ctx, const CMPIObjectPath* op,
                       CMPIStatus& status) {
  // Start from rc 0, so the caller never sees a stale code if the call leaves the status
  // untouched.
  status = {CMPI_RC_OK, nullptr};
  if (broker == nullptr || broker->bft == nullptr || broker->bft->getInstance == nullptr) {
    status.rc = CMPI_RC_ERR_FAILED;
    return false;
  }
  // The instance serves only as proof of existence; Owned releases it on return.
  Owned<CMPIInstance> instance(broker->bft->getInstance(broker, ctx, op, nullptr, &status));
  // The instance decides the result, not the status: rc 0 without an instance still counts as not
  // found.
  return static_cast<bool>(instance);
}

// `names` is filled step by step, so after a false return it may be partly set: when the handler's
// Name fails, handlerClass and filterName already hold values. Use it only after true.
bool ReadSubscriptionNames(const CMPIBroker* broker, const SubscriptionKeys& keys,
                           SubscriptionNames& names, CMPIStatus& failure) {
  CMPIStatus classStatus{CMPI_RC_OK, nullptr};
  names.handlerClass = ClassNameOf(keys.handler, &classStatus);
  if (names.handlerClass == nullptr) {
    // BrokerFailure turns a class that is missing despite rc 0 into rc 1, so the false return
    // always comes with an error code.
    failure = BrokerFailure(classStatus);
    return false;
  }
  names.filterName = TextOf(KeyOf(keys.filter, "Name", nullptr));
  // TextOf gives nullptr for a missing key or a value that is not text; this one test refuses
  // those along with an empty Name.
  if (View(names.filterName).empty()) {
    failure = Answer(broker, CMPI_RC_ERR_INVALID_PARAMETER, messages::kNoFilterKeyName);
    return false;
  }
  names.handlerName = TextOf(KeyOf(keys.handler, "Name", nullptr));
  if (View(names.handlerName).empty()) {
    // The code is rc 1 here but rc 4 for the filter's Name; clients can see the difference.
    failure = Answer(broker, CMPI_RC_ERR_FAILED, messages::kNoHandlerKeyName);
    return false;
  }
  return true;
}

}  // namespace halvet::subscriptions
