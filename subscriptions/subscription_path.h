// The steps that create, modify and delete share on the object path of a
// CIM_IndicationSubscription: its class, its two references, whether the
// subscription exists, and the Names its references carry.
#ifndef HALVET_SUBSCRIPTIONS_SUBSCRIPTION_PATH_H
#define HALVET_SUBSCRIPTIONS_SUBSCRIPTION_PATH_H

#include <cmpidt.h>
#include <cmpift.h>

namespace halvet::subscriptions {

// The two references of a subscription path, borrowed from the path.
struct SubscriptionKeys {
  const CMPIObjectPath* filter = nullptr;
  const CMPIObjectPath* handler = nullptr;
};

// The class of `op` must be exactly CIM_IndicationSubscription. False with
// `failure` set: rc 1 "Unable to retrieve classname" when the class cannot be
// read, rc 7 with `notSupportedText` for any other class.
bool CheckSubscriptionClass(const CMPIBroker* broker, const CMPIObjectPath* op,
                            const char* notSupportedText, CMPIStatus& failure);

// Keys "Filter" and "Handler" of `op`, both looked up before either is used.
// False with `failure` set: the object manager's status of a failed lookup
// (the Filter key's first); rc 4 "Invalid references ..." when a lookup
// succeeds but holds no reference.
bool ReadSubscriptionKeys(const CMPIBroker* broker, const CMPIObjectPath* op,
                          SubscriptionKeys& keys, CMPIStatus& failure);

// Fetches `op` (all properties) and releases what came back. True when an
// instance came back; `status` receives the object manager's status.
bool FetchSubscription(const CMPIBroker* broker, const CMPIContext* ctx, const CMPIObjectPath* op,
                       CMPIStatus& status);

// What modify and delete need of an existing subscription: the handler's class
// and the "Name" keys of both references (texts borrowed from the broker).
struct SubscriptionNames {
  const char* handlerClass = nullptr;
  const char* filterName = nullptr;
  const char* handlerName = nullptr;
};

// Reads the handler class (a failure returns the object manager's status),
// then the filter's "Name" key (missing or empty: rc 4 "Unable to retrieve
// \"Name\" property from Left Instance \n"), then the handler's (rc 1 "Unable
// to retrieve \"Name\" property from Right Inst \n"). False with `failure`.
bool ReadSubscriptionNames(const CMPIBroker* broker, const SubscriptionKeys& keys,
                           SubscriptionNames& names, CMPIStatus& failure);

}  // namespace halvet::subscriptions

#endif
