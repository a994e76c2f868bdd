// The status answers of the subscription operations: a provider's own failure
// with its message, and the object manager's failure passed on.
#ifndef HALVET_SUBSCRIPTIONS_STATUS_ANSWERS_H
#define HALVET_SUBSCRIPTIONS_STATUS_ANSWERS_H

#include <cmpidt.h>
#include <cmpift.h>

namespace halvet::subscriptions {

// A status with rc and, when the broker can make one, the message `text` as a
// broker string (the broker's, for the request). A NULL text gives no message.
CMPIStatus Answer(const CMPIBroker* broker, CMPIrc rc, const char* text);

// The object manager's own status for a failed call; when it reports success
// although it delivered nothing, rc 1 without a message, so a failure never
// reaches the client as success.
CMPIStatus BrokerFailure(const CMPIStatus& status);

}  // namespace halvet::subscriptions

#endif
