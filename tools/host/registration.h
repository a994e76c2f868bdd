// `assoc-host register`: the object manager registration of the provider
// for every association class of a database, and CIM_IndicationSubscription.
#ifndef HALVET_TOOLS_HOST_REGISTRATION_H
#define HALVET_TOOLS_HOST_REGISTRATION_H

#include <string>
#include <vector>

#include "command_line.h"

namespace host {

// The provider's name (factories <name>_Create_InstanceMI and
// <name>_Create_AssociationMI) and its library's name without "lib" and ".so".
inline constexpr const char* kProviderName = "Halvet_AssociationProvider";
inline constexpr const char* kProviderLibraryName = "cmpiHalvet_AssociationProvider";
// Where CIM_IndicationSubscription is registered: the interop namespace, in
// which object managers keep filters, handlers and subscriptions.
inline constexpr const char* kSubscriptionNamespace = "root/interop";
// Namespace of a class whose rows name none, unless --namespace says otherwise.
inline constexpr const char* kDefaultNamespace = "root/cimv2";

struct RegisteredClass {
  std::string className;
  std::vector<std::string> namespaces;  // in the order first met
  bool association = true;              // "instance association", else "instance"
};

// A definition row as registration reads it: the class and its namespace.
struct ClassInRow {
  long long rowid = 0;
  std::string className;
  std::string nameSpace;
};

// The classes to register: one per association class (names compared in any
// letter case, the first spelling kept), with every namespace its rows name
// (`defaultNamespace` for a row that names none), then CIM_IndicationSubscription
// in root/interop (merged with its rows when the database defines it too).
// A row whose class or namespace is not a CIM name is left out, and a line
// saying so is added to *skipped.
std::vector<RegisteredClass> ClassesToRegister(const std::vector<ClassInRow>& rows,
                                               const std::string& defaultNamespace,
                                               std::vector<std::string>* skipped);

// The comment block SFCB's registration starts with: SFCB's own registration
// gives CIM_IndicationSubscription to its interop provider, and a second
// stanza for the class added beside that one is never used, so that stanza
// must be replaced rather than added to. Names the stanza to remove.
inline constexpr const char* kSfcbSubscriptionNote =
    "#\n"
    "# Replace, do not add: SFCB's own registration gives CIM_IndicationSubscription\n"
    "# to its interop provider. With the CIM_IndicationSubscription stanza below\n"
    "# added beside that one, create, modify, delete and enumeration of\n"
    "# subscriptions still go to SFCB's interop provider and never reach this\n"
    "# provider. Remove this stanza from SFCB's providerRegister, with its type\n"
    "# and namespace lines,\n"
    "#   [CIM_IndicationSubscription]\n"
    "#      provider: InteropProvider\n"
    "#      location: sfcInteropProvider\n"
    "# and put the CIM_IndicationSubscription stanza below in its place. SFCB then\n"
    "# delivers no indication for the subscriptions this provider keeps (they go\n"
    "# to the CIM-XML store and the IPMI alert table): docs/registration.md.\n"
    "#\n";

// SFCB's providerRegister stanzas, one per class, after the comment block.
std::string SfcbRegistration(const std::vector<RegisteredClass>& classes);
// The zor registration: one line per class (docs/registration.md).
std::string ZorRegistration(const std::vector<RegisteredClass>& classes);

// True for a CIM class name: a letter or "_", then letters, digits, "_".
bool IsCimName(const std::string& text);
// True for a namespace: CIM names separated by single "/".
bool IsNamespaceName(const std::string& text);

}  // namespace host

#endif
