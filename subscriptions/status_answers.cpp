// The status answers of the subscription operations.
#include "subscriptions/status_answers.h"

namespace halvet::subscriptions {

CMPIStatus Answer(const CMPIBroker* broker, CMPIrc rc, const char* text) {
  CMPIStatus status{rc, nullptr};
  // The message is optional: without a usable broker the answer still carries rc, so callers need
  // not check the broker first.
  if (text != nullptr && broker != nullptr && broker->eft != nullptr &&
      broker->eft->newString != nullptr) {
    status.msg = broker->eft->newString(broker, text, nullptr);
  }
  return status;
}

CMPIStatus BrokerFailure(const CMPIStatus& status) {
  // A real error passes through whole, its message included.
  if (status.rc != CMPI_RC_OK) return status;
  return {CMPI_RC_ERR_FAILED, nullptr};
}

}  // namespace halvet::subscriptions
