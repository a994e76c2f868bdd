// `assoc-host info`: the two MI records of the loaded provider.
#include <dlfcn.h>

#include <algorithm>
#include <iostream>
#include <nlohmann/json.hpp>
#include <utility>
#include <vector>

#include "broker_messages.h"
#include "exit_codes.h"
#include "output.h"
#include "reports.h"

namespace host {
namespace {

// One function slot of an MI table and the exported name that fills it.
struct Slot {
  std::string member;
  std::string function;  // "(null)" for an empty slot, "?" for an unnamed address
};

// F is deduced as the slot's function type, so one template takes slots of every signature. A slot
// that isn't empty is named by asking the dynamic loader which symbol lies at its address.
template <typename F>
Slot NameSlot(const char* member, F* function) {
  if (function == nullptr) return {member, "(null)"};
  Dl_info info{};
  void* address = reinterpret_cast<void*>(function);
  // dladdr returns 0 when no loaded object holds the address. It can also succeed with a null
  // symbol name, as for a function that isn't in the dynamic symbol table, so both cases are
  // tested.
  if (dladdr(address, &info) == 0 || info.dli_sname == nullptr) return {member, "?"};
  return {member, info.dli_sname};
}

// The Describe functions fill this by position, so the order of the fields matters. ReportInfo
// also builds the JSON key from interface: "instance" becomes "instanceMI".
struct Record {
  std::string interface;
  std::string miName;
  int ftVersion = 0;
  int miVersion = 0;
  std::vector<Slot> slots;
};

Record DescribeInstanceMI(const CMPIInstanceMI* mi) {
  const CMPIInstanceMIFT* ft = mi->ft;
  // A std::string must not be built from a null pointer, so a missing name becomes empty text.
  // Neither mi nor ft is checked here; ReportInfo does that before the call.
  return {"instance",
          ft->miName != nullptr ? ft->miName : "",
          ft->ftVersion,
          ft->miVersion,
          {NameSlot("cleanup", ft->cleanup),
           NameSlot("enumerateInstanceNames", ft->enumerateInstanceNames),
           NameSlot("enumerateInstances", ft->enumerateInstances),
           NameSlot("getInstance", ft->getInstance), NameSlot("createInstance", ft->createInstance),
           NameSlot("modifyInstance", ft->modifyInstance),
           NameSlot("deleteInstance", ft->deleteInstance), NameSlot("execQuery", ft->execQuery)}};
}

Record DescribeAssociationMI(const CMPIAssociationMI* mi) {
  const CMPIAssociationMIFT* ft = mi->ft;
  return {"association",
          ft->miName != nullptr ? ft->miName : "",
          ft->ftVersion,
          ft->miVersion,
          {NameSlot("cleanup", ft->cleanup), NameSlot("associators", ft->associators),
           NameSlot("associatorNames", ft->associatorNames), NameSlot("references", ft->references),
           NameSlot("referenceNames", ft->referenceNames)}};
}

std::string ClientName(int kind) {
  switch (kind) {
    case 0:
      return "none";
    case 1:
      return "zor";
    case 2:
      return "sfcb";
    default:
      return "unknown";
  }
}

std::string FactoryText(const halvet::scenario::FactoryStatus& s) {
  std::string text = "rc " + std::to_string(static_cast<int>(s.rc));
  if (s.message) text += " \"" + *s.message + "\"";
  return text;
}

}  // namespace

int ReportInfo(const Invocation& inv, const std::string& library,
               halvet::scenario::ProviderSession& session) {
  // The records and their function tables are both tested because the Describe functions
  // dereference them unchecked. The provider's messages are printed before the error, as they may
  // tell why a factory gave nothing.
  if (session.InstanceMI() == nullptr || session.InstanceMI()->ft == nullptr ||
      session.AssociationMI() == nullptr || session.AssociationMI()->ft == nullptr) {
    PrintRunMessages(inv, session.Manager());
    std::cerr << "assoc-host: the factories returned no MI record\n";
    return kExitSetup;
  }
  std::vector<Record> records{DescribeInstanceMI(session.InstanceMI()),
                              DescribeAssociationMI(session.AssociationMI())};
  // Symbol yields a pointer to the variable inside the library, and null is handled as "not
  // exported". g_handle is itself a void*, hence the double pointer: the outer one tells whether
  // the symbol was found, the inner one whether a library is open.
  const int* kind = session.Symbol<int>("g_interface");
  void** handle = session.Symbol<void*>("g_handle");
  const std::string client = kind != nullptr ? ClientName(*kind) : "not exported";

  if (inv.options.format == OutputFormat::Json) {
    nlohmann::ordered_json doc;
    doc["library"] = library;
    for (const Record& r : records) {
      nlohmann::ordered_json mi;
      mi["miName"] = r.miName;
      mi["ftVersion"] = r.ftVersion;
      mi["miVersion"] = r.miVersion;
      for (const Slot& s : r.slots) mi["functions"][s.member] = s.function;
      doc[r.interface + "MI"] = mi;
    }
    doc["instanceFactoryStatus"] = FactoryText(session.InstanceFactoryStatus());
    doc["associationFactoryStatus"] = FactoryText(session.AssociationFactoryStatus());
    doc["cimomClient"] = client;
    if (kind != nullptr) doc["g_interface"] = *kind;
    // JSON gives false both for a missing symbol and for a null handle, while the text form says
    // nothing at all when the symbol is missing.
    doc["clientLibraryOpen"] = handle != nullptr && *handle != nullptr;
    AddRunMessages(doc, inv, session.Manager());
    std::cout << JsonText(doc, 2) << '\n';
    return kExitOk;
  }
  std::cout << "library: " << library << '\n';
  for (const Record& r : records) {
    std::cout << r.interface << " MI: " << r.miName << " (ftVersion " << r.ftVersion
              << ", miVersion " << r.miVersion << ")\n";
    for (const Slot& s : r.slots) {
      // Pads the names to a column of 24: "cleanup" has 7 letters and gets 17 blanks,
      // "enumerateInstanceNames" has 22 and gets 2. Capping the length at 23 leaves at least one
      // blank and keeps the unsigned subtraction from wrapping round for a longer name.
      std::cout << "  " << s.member
                << std::string(24 - std::min<std::size_t>(23, s.member.size()), ' ') << s.function
                << '\n';
    }
  }
  std::cout << "factory status: instance " << FactoryText(session.InstanceFactoryStatus())
            << ", association " << FactoryText(session.AssociationFactoryStatus()) << '\n';
  std::cout << "object manager client: " << client;
  if (kind != nullptr) std::cout << " (g_interface " << *kind << ")";
  if (handle != nullptr) std::cout << (*handle != nullptr ? ", library open" : ", no library open");
  std::cout << '\n';
  PrintRunMessages(inv, session.Manager());
  return kExitOk;
}

}  // namespace host
