// Building the registration texts for SFCB and zor.
#include "registration.h"

#include "check_findings.h"
#include "definition_rules.h"

namespace host {
namespace {

// Turns association rows into a list of classes and prints that list as registration text.
// ClassesToRegister tests both names of a row with IsCimName and IsNamespaceName, then gathers the
// rows of one class into one entry through Find and AddNamespace. SfcbRegistration and
// ZorRegistration write that list in its order and test nothing again, so a list made any other
// way needs the same name tests first.
bool IsNameChar(char c, bool first) {
  const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
  return first ? letter : letter || (c >= '0' && c <= '9');
}

// Keeps the order and spelling first met: after root/cimv2, a row naming root/CIMV2 adds nothing.
void AddNamespace(RegisteredClass& c, const std::string& ns) {
  for (const std::string& known : c.namespaces) {
    if (EqualsNoCase(known, ns)) return;
  }
  c.namespaces.push_back(ns);
}

// The pointer leads into the vector itself and holds only until the vector next grows, so use it
// before adding another class.
RegisteredClass* Find(std::vector<RegisteredClass>& classes, const std::string& name) {
  for (RegisteredClass& c : classes) {
    if (EqualsNoCase(c.className, name)) return &c;
  }
  return nullptr;
}

std::string Joined(const std::vector<std::string>& items, const char* separator) {
  std::string text;
  for (const std::string& item : items) text += (text.empty() ? "" : separator) + item;
  return text;
}

}  // namespace

bool IsCimName(const std::string& text) {
  if (text.empty()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (!IsNameChar(text[i], i == 0)) return false;
  }
  return true;
}

bool IsNamespaceName(const std::string& text) {
  std::size_t at = 0;
  while (true) {
    const std::size_t slash = text.find('/', at);
    // Without a further slash the count is npos, which takes the rest of the text. A trailing
    // slash leaves an empty last part: "root/" gives "root", then "", and is refused, as are ""
    // and "root//cimv2".
    const std::string part = text.substr(at, slash == std::string::npos ? slash : slash - at);
    // Namespace parts may begin with a digit; otherwise they read as class names.
    if (part.empty() || !IsCimName(part[0] >= '0' && part[0] <= '9' ? "_" + part : part)) {
      return false;
    }
    if (slash == std::string::npos) return true;
    at = slash + 1;
  }
}

std::vector<RegisteredClass> ClassesToRegister(const std::vector<ClassInRow>& rows,
                                               const std::string& defaultNamespace,
                                               std::vector<std::string>* skipped) {
  std::vector<RegisteredClass> classes;
  for (const ClassInRow& row : rows) {
    const std::string ns = row.nameSpace.empty() ? defaultNamespace : row.nameSpace;
    const std::string where = "association row " + std::to_string(row.rowid) + ": ";
    // Anything else could break the registration file's own syntax.
    if (!IsCimName(row.className)) {
      skipped->push_back(where + "class name '" + OneLine(row.className) +
                         "' is not a CIM class name; the row is not registered");
      continue;
    }
    if (!IsNamespaceName(ns)) {
      skipped->push_back(where + "namespace '" + OneLine(ns) +
                         "' is not a CIM namespace name; the row is not registered");
      continue;
    }
    RegisteredClass* c = Find(classes, row.className);
    // The new entry starts without namespaces; the AddNamespace call below gives it the first one,
    // so no class taken from a row is left with an empty list.
    if (c == nullptr) c = &classes.emplace_back(RegisteredClass{row.className, {}, true});
    AddNamespace(*c, ns);
  }
  RegisteredClass* subscription = Find(classes, "CIM_IndicationSubscription");
  // A class already found in the rows keeps association true; only the entry added here is a plain
  // instance class. push_back may move the elements, so the pointer is taken from back()
  // afterwards.
  if (subscription == nullptr) {
    classes.push_back(RegisteredClass{"CIM_IndicationSubscription", {}, false});
    subscription = &classes.back();
  }
  AddNamespace(*subscription, kSubscriptionNamespace);
  return classes;
}

std::string SfcbRegistration(const std::vector<RegisteredClass>& classes) {
  std::string text =
      "# providerRegister entries of the Halvet association provider "
      "(assoc-host register --for sfcb)\n";
  text += kSfcbSubscriptionNote;
  for (const RegisteredClass& c : classes) {
    text += "[" + c.className + "]\n";
    text += std::string("   provider: ") + kProviderName + "\n";
    text += std::string("   location: ") + kProviderLibraryName + "\n";
    text += std::string("   type: ") + (c.association ? "instance association" : "instance") + "\n";
    text += "   namespace: " + Joined(c.namespaces, " ") + "\n";
    text += "#\n";
  }
  return text;
}

std::string ZorRegistration(const std::vector<RegisteredClass>& classes) {
  std::string text =
      "# zor registration of the Halvet association provider (assoc-host register --for zor)\n"
      "# class namespaces provider library types\n";
  for (const RegisteredClass& c : classes) {
    // Blanks separate the fields of a line, so namespaces and types are joined by commas to stay
    // one field each: two namespaces read as root/cimv2,root/interop.
    text += c.className + " " + Joined(c.namespaces, ",") + " " + kProviderName + " " +
            kProviderLibraryName + " " + (c.association ? "instance,association" : "instance") +
            "\n";
  }
  return text;
}

}  // namespace host
