// Every function the provider library exports keeps exceptions inside: each
// is noexcept in its type, and none the library exports is missing here.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "halvet/cimom.h"
#include "halvet/definitions.h"
#include "halvet/engine.h"
#include "halvet/instances.h"
#include "halvet/plugins.h"
#include "halvet/provider.h"
#include "halvet/subscriptions.h"
#include "halvet/traversal.h"

namespace {

// noexcept is part of a function's type: only a noexcept function's address
// matches the first overload.
template <typename Result, typename... Arguments>
constexpr bool IsNoexcept(Result (*)(Arguments...) noexcept) {
  return true;
}
template <typename Result, typename... Arguments>
constexpr bool IsNoexcept(Result (*)(Arguments...)) {
  return false;
}

struct Exported {
  const char* name;
  bool isNoexcept;
};

#define ROW(function) \
  Exported { #function, IsNoexcept(&function) }

// One row per exported function, in name order.
const std::vector<Exported>& Table() {
  static const std::vector<Exported> table = {
      ROW(ASSOC_GetKeyValue),
      ROW(Associate),
      ROW(AssociationCalls),
      ROW(BrokerResponse),
      ROW(CPL_GetNameSpace),
      ROW(CacheINI),
      ROW(CheckConditionForDynamic),
      ROW(CheckForClassInHierarchy),
      ROW(CheckForClassList),
      ROW(CheckInstanceForGetInstance),
      ROW(CheckRoleAndResultRole),
      ROW(CompareObjectPath),
      ROW(ConvertStringToObjectPath),
      ROW(CreateCMPIInstance),
      ROW(CreateDynamicInstances_Associations),
      ROW(CreateDynamicInstances_Enumeration),
      ROW(CreateInstance_Association),
      ROW(CreateInstances),
      ROW(CreateInstancesAssoc),
      ROW(Create_IndicationSubscriptionCIMXML),
      ROW(Create_IndicationSubscriptionIPMI),
      ROW(DeleteInstance_Association),
      ROW(Delete_SubscriptionCIMXML),
      ROW(Delete_SubscriptionIPMI),
      ROW(ExecQuery_Association),
      ROW(FreeClassList),
      ROW(GetAllChildClasses),
      ROW(GetAllRegisteredClasses),
      ROW(GetAssociatedInstances),
      ROW(GetAssociatedInstancesDB),
      ROW(GetCMPIArray),
      ROW(GetCMPIDataType),
      ROW(GetClassCountForDynamic),
      ROW(GetCurrentPropertyList),
      ROW(GetGlobalStructure),
      ROW(GetIndexedClassCount),
      ROW(GetInstanceForAssociation),
      ROW(GetLeftRight),
      ROW(GetResultClassListFromLeftReference),
      ROW(GetResultClassListFromRightReference),
      ROW(Halvet_AssociationProviderAssociationCleanup),
      ROW(Halvet_AssociationProviderAssociatorNames),
      ROW(Halvet_AssociationProviderAssociators),
      ROW(Halvet_AssociationProviderCleanup),
      ROW(Halvet_AssociationProviderCreateInstance),
      ROW(Halvet_AssociationProviderDeleteInstance),
      ROW(Halvet_AssociationProviderEnumInstanceNames),
      ROW(Halvet_AssociationProviderEnumInstances),
      ROW(Halvet_AssociationProviderExecQuery),
      ROW(Halvet_AssociationProviderGetInstance),
      ROW(Halvet_AssociationProviderModifyInstance),
      ROW(Halvet_AssociationProviderReferenceNames),
      ROW(Halvet_AssociationProviderReferences),
      ROW(Halvet_AssociationProvider_Create_AssociationMI),
      ROW(Halvet_AssociationProvider_Create_InstanceMI),
      ROW(InstanceCalls),
      ROW(LoadPlugins),
      ROW(Map_Class),
      ROW(ReturnAssocInstances),
      ROW(ReturnDynamicInstance),
      ROW(ReturnInstances),
      ROW(SFCBResponse),
      ROW(SetAllProperties),
      ROW(SetInstance_Association),
      ROW(Set_SubscriptionStateCIMXML),
      ROW(Set_SubscriptionStateIPMI),
      ROW(SkipWhiteSpaces),
      ROW(UnloadPlugins),
      ROW(ValidateRequest),
      ROW(freeGlobalStructure),
      ROW(get_cimom_interface),
  };
  return table;
}

#undef ROW

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::set<std::string> Matches(const std::string& text, const std::regex& pattern) {
  std::set<std::string> names;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern);
       it != std::sregex_iterator(); ++it) {
    names.insert((*it)[1].str());
  }
  return names;
}

// The text of every public header that declares exported names.
std::string PublicHeaders() {
  const char* const headers[] = {"cimom.h",   "definitions.h", "engine.h",        "instances.h",
                                 "plugins.h", "provider.h",    "subscriptions.h", "traversal.h"};
  std::string all;
  for (const char* header : headers) {
    const std::string text = ReadFile(std::string(HALVET_PUBLIC_HEADERS) + "/halvet/" + header);
    EXPECT_FALSE(text.empty()) << header;
    all += text;
  }
  return all;
}

// The functions the public headers declare as exported.
std::set<std::string> DeclaredFunctions() {
  return Matches(PublicHeaders(),
                 std::regex(R"(HALVET_EXPORT\s+(?!extern\b)[\w\s\*]*?\b(\w+)\s*\()"));
}

// The variables the public headers declare as exported.
std::set<std::string> DeclaredGlobals() {
  return Matches(PublicHeaders(), std::regex(R"(HALVET_EXPORT\s+extern\b[\w\s\*]*?\b(\w+)\s*;)"));
}

// The names the linker's export map lets out, wildcards and globals included.
std::set<std::string> MappedNames() {
  std::string text = ReadFile(HALVET_EXPORT_MAP);
  EXPECT_FALSE(text.empty());
  text = std::regex_replace(text, std::regex(R"(/\*[\s\S]*?\*/)"), "");
  const std::string global = text.substr(0, text.find("local:"));
  return Matches(global, std::regex(R"((\w+\*?)\s*;)"));
}

std::set<std::string> TableNames() {
  std::set<std::string> names;
  for (const Exported& row : Table()) names.insert(row.name);
  return names;
}

// A function that could let an exception out into a C caller (the object
// manager, a plugin, a controller component) fails here by name.
TEST(ExportedFunctions, EveryOneIsNoexcept) {
  for (const Exported& row : Table()) EXPECT_TRUE(row.isNoexcept) << row.name;
}

// A function added to a public header has to be added to the table.
TEST(ExportedFunctions, TheTableHoldsEveryDeclaredFunction) {
  const std::set<std::string> declared = DeclaredFunctions();
  const std::set<std::string> table = TableNames();
  EXPECT_GT(declared.size(), 60u);
  for (const std::string& name : declared) EXPECT_EQ(table.count(name), 1u) << name;
  for (const std::string& name : table) EXPECT_EQ(declared.count(name), 1u) << name;
}

// Every function the export map lets out is in the table, and every row is
// a name the map lets out (the entry points through their common prefix).
TEST(ExportedFunctions, TheTableIsWhatTheExportMapLetsOut) {
  const std::set<std::string> mapped = MappedNames();
  const std::set<std::string> table = TableNames();
  const std::set<std::string> globals = DeclaredGlobals();
  EXPECT_FALSE(globals.empty());
  std::vector<std::string> prefixes;
  for (const std::string& name : mapped) {
    if (name.back() == '*') {
      prefixes.push_back(name.substr(0, name.size() - 1));
      continue;
    }
    if (globals.count(name) != 0) continue;
    EXPECT_EQ(table.count(name), 1u) << name;
  }
  ASSERT_FALSE(prefixes.empty());
  for (const std::string& name : table) {
    bool letOut = mapped.count(name) != 0;
    for (const std::string& prefix : prefixes) letOut = letOut || name.rfind(prefix, 0) == 0;
    EXPECT_TRUE(letOut) << name;
  }
}

}  // namespace
