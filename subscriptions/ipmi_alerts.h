// Switching and freeing the alert policy entries of an IPMI subscription as
// modify and delete see it: by its Names, found by the rule its create wrote
// them with.
#ifndef HALVET_SUBSCRIPTIONS_IPMI_ALERTS_H
#define HALVET_SUBSCRIPTIONS_IPMI_ALERTS_H

#include "subscriptions/names.h"

namespace halvet::subscriptions {

// An alert entry is the subscription's when it is in use and carries, each in
// its four-bit field, the alert policy number of the subscription's event
// filter entry (read from libipmi, whatever number the filter Name itself
// carries), the handler's channel number and its destination selector:
// exactly the fields Create_IndicationSubscriptionIPMI writes. A subscription
// without an event filter number has no entry (its create is refused).
//
// Both functions open one IPMI session, read the alert table, and read the
// event filter entry only when an entry in use sits on the subscription's
// channel and destination; the session is closed on every path.

// Sets the enabled bit of each of the subscription's entries that does not
// hold `state` (2 enabled, otherwise disabled) and clears its policy action.
// True when at least one entry was written; false when the session, a read or
// a write failed, or nothing changed (no entry, or all already in `state`).
bool SwitchIpmiSubscription(const IpmiSubscription& subscription, int state);

// Frees each of the subscription's entries: disabled, action 0, destination
// bytes 0, policy number kept. True when none of them is left in use, also
// when the table held none; false when the session, a read or a write failed,
// which leaves the entries not yet written as they were.
bool RemoveIpmiSubscription(const IpmiSubscription& subscription);

}  // namespace halvet::subscriptions

#endif
