// The helper library's own settings: where its databases are and which store
// calls a test wants to fail. The provider has no say in any of them.
#ifndef PROVIDERHELPER_SETTINGS_H
#define PROVIDERHELPER_SETTINGS_H

#include <string>
#include <string_view>

namespace providerhelper {

// The association database: the fixed path "/tmp/Association.db" (unit tests
// may point it elsewhere through testing_seams.h).
const char* AssociationDatabasePath();

// The CIM-XML subscription store file: the environment variable
// PH_SUBSCRIPTION_STORE when set and not empty, else
// "/var/lib/providerhelper/subscriptions.db".
std::string SubscriptionStorePath();

// True when the environment variable PH_SUBSCRIPTION_FAIL names `call` (one
// name, or several separated by ","): that store call then fails as if the
// store had refused it.
bool SubscriptionCallFails(std::string_view call);

}  // namespace providerhelper

#endif
