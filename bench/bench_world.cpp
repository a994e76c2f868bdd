// Generates the benchmark world (repository JSON, definition database) and
// loads the provider over it inside a private namespace.
#include "bench_world.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <set>

#include "scenario/database.h"
#include "scenario/fixed_paths.h"
#include "scenario/namespace.h"
#include "scenario/provider_scenario.h"

namespace halvet::bench {
namespace {

namespace sc = halvet::scenario;

// Pads to at least four digits, so 12 gives "0012" and 12345 stays "12345". The width is fixed
// only up to 9999; beyond that one class name can contain another, as "Bench_Left12345" contains
// "Bench_Left1234".
std::string Count4(int count) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d", count);
  return text;
}

// Adds the quotes without escaping, which is enough for the generated class names; path texts with
// inner quotes go through the lambda in AssociationInstancePath.
std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// `keys` goes in as it stands, so it must already be a JSON array with its brackets.
std::string ClassJson(const std::string& name, const char* keys) {
  return R"({"name": )" + Quoted(name) + R"(, "keys": )" + keys + "}";
}

// Each entry starts with its separating comma, so the results for several classes can simply be
// joined; Generate cuts the very first comma. The Ids count from 0: prefix "L" and count 2 give
// "L0" and "L1", the same Ids that EndPath writes.
std::string InstancesJson(const std::string& className, const char* prefix, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) {
    out += R"(,
    {"class": )" +
           Quoted(className) + R"(, "properties": {"Id": ")" + prefix + std::to_string(i) +
           R"("}})";
  }
  return out;
}

// The values are positional and must keep the column order of the association table in the schema.
// Each end class appears twice, once plain and once as a one-element JSON array, which makes the
// single pairing rule of the row.
std::string DefinitionRow(const std::string& assocClass, const std::string& leftClass,
                          const std::string& rightClass) {
  const std::string names = std::string("[\"") + kLeftRole + "\", \"" + kRightRole + "\"]";
  return "INSERT INTO association VALUES (" + sc::SqlLiteral(assocClass) + ", " +
         sc::SqlLiteral(kNameSpace) + ", " + sc::SqlLiteral(leftClass) + ", " +
         sc::SqlLiteral(rightClass) + ", " + sc::SqlLiteral(names) + ", " +
         sc::SqlLiteral(R"(["REF", "REF"])") + ", '[]', '[]', " +
         sc::SqlLiteral("[\"" + leftClass + "\"]") + ", " +
         sc::SqlLiteral("[\"" + rightClass + "\"]") + ", NULL);\n";
}

// Both PluginRow and OpenCondition choose the library here, so the provider and the baselines ask
// the same plugin for a given rule.
sc::TestPlugin PluginOf(Rule rule) {
  return rule == Rule::kAccept ? sc::TestPlugin::kAcceptAll : sc::TestPlugin::kRefuseAll;
}

std::string PluginRow(const std::string& assocClass, Rule rule) {
  return "INSERT INTO plugins VALUES (" + sc::SqlLiteral(assocClass) + ", 'Dynamic', " +
         sc::SqlLiteral(sc::TestPluginPath(PluginOf(rule))) + ", " +
         sc::SqlLiteral(sc::kTestPluginSymbol) + ");\n";
}

// The world's texts: every end class once, whatever number of cases use it.
struct WorldText {
  // The JSON text that the in-memory object manager is built from.
  std::string repository;
  // The SQL script: the schema first, then the rows that fill its tables.
  std::string database;
};

// End classes are gathered in sets, so the cases 10x20 Accept and 10x20 Refuse share one left and
// one right class. Association classes and their rows are written once per list entry, so the
// cases in a list must differ from each other.
WorldText Generate(const std::vector<PairCase>& pairCases,
                   const std::vector<TraversalCase>& traversalCases) {
  std::set<int> leftCounts;
  std::set<int> rightCounts;
  std::set<std::string> sources;
  for (const PairCase& c : pairCases) {
    leftCounts.insert(c.left);
    rightCounts.insert(c.right);
  }
  for (const TraversalCase& c : traversalCases) {
    // The far ends of a traversal are ordinary right classes, shared with any pair case of the
    // same count.
    rightCounts.insert(c.farEnds);
    sources.insert(SourceClass(c));
  }

  const char* endKeys = R"(["Id"])";
  const std::string assocKeys = std::string("[\"") + kLeftRole + "\", \"" + kRightRole + "\"]";
  std::string classes;
  std::string instances;
  auto addClass = [&](const std::string& json) {
    if (!classes.empty()) classes += ",\n    ";
    classes += json;
  };
  // A set iterates in ascending order, so the end classes come out in the same order however the
  // cases are listed.
  for (int n : leftCounts) {
    addClass(ClassJson(LeftClass(n), endKeys));
    instances += InstancesJson(LeftClass(n), "L", n);
  }
  for (int n : rightCounts) {
    addClass(ClassJson(RightClass(n), endKeys));
    instances += InstancesJson(RightClass(n), "R", n);
  }
  for (const std::string& source : sources) {
    addClass(ClassJson(source, endKeys));
    // One instance is enough: its Id is "S0", the one SourcePath names.
    instances += InstancesJson(source, "S", 1);
  }

  std::string rows;
  for (const PairCase& c : pairCases) {
    // Only the class is declared, with its two references as keys. No association instance goes
    // into the repository; the pairs come from the definition row and the plugin's answers.
    addClass(ClassJson(AssociationClass(c), assocKeys.c_str()));
    rows += DefinitionRow(AssociationClass(c), LeftClass(c.left), RightClass(c.right));
    rows += PluginRow(AssociationClass(c), c.rule);
  }
  for (const TraversalCase& c : traversalCases) {
    addClass(ClassJson(TraversalAssociation(c), assocKeys.c_str()));
    rows += DefinitionRow(TraversalAssociation(c), SourceClass(c), RightClass(c.farEnds));
    rows += PluginRow(TraversalAssociation(c), c.rule);
  }
  // The first instance entry has no leading comma.
  if (!instances.empty()) instances.erase(0, 1);
  WorldText text;
  text.repository = "{\n  \"classes\": [\n    " + classes + "\n  ],\n  \"instances\": [" +
                    instances + "\n  ]\n}\n";
  text.database = std::string(sc::kDefinitionSchemaSql) + rows;
  return text;
}

// Opens a test plugin and finds its condition function; the handle is kept
// in *handle for the world to close.
PluginConditionFunction OpenCondition(Rule rule, void** handle, std::string* error) {
  const std::string& library = sc::TestPluginPath(PluginOf(rule));
  *handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (*handle == nullptr) {
    *error = "plugin " + library + ": " + dlerror();
    return nullptr;
  }
  // The temporary string gives dlsym a null-terminated name and lives until the call returns.
  void* symbol = dlsym(*handle, std::string(sc::kTestPluginSymbol).c_str());
  // The handle stays in *handle even when the symbol is missing, so the world's destructor still
  // closes the library.
  if (symbol == nullptr) *error = "plugin " + library + ": no condition function";
  return reinterpret_cast<PluginConditionFunction>(symbol);
}

}  // namespace

// The text becomes part of class names, which keeps an Accept and a Refuse case of equal size
// apart.
const char* RuleName(Rule rule) { return rule == Rule::kAccept ? "Accept" : "Refuse"; }

std::string LeftClass(int count) { return "Bench_Left" + Count4(count); }
std::string RightClass(int count) { return "Bench_Right" + Count4(count); }
// For example, left 10, right 20 and kAccept give "Bench_Assoc0010x0020Accept".
std::string AssociationClass(const PairCase& c) {
  return "Bench_Assoc" + Count4(c.left) + "x" + Count4(c.right) + RuleName(c.rule);
}
std::string SourceClass(const TraversalCase& c) {
  return std::string("Bench_Source") + RuleName(c.rule) + Count4(c.farEnds);
}
std::string TraversalAssociation(const TraversalCase& c) {
  return std::string("Bench_Traversal") + RuleName(c.rule) + Count4(c.farEnds);
}

// The prefix must agree with the one Generate passes to InstancesJson for the same kind of class.
// EndPath("Bench_Left0010", 3) gives root/cimv2:Bench_Left0010.Id="L3". The index is not compared
// with the class's count, so 10 here would name no instance.
std::string EndPath(const std::string& className, int index) {
  const char* prefix = className.starts_with("Bench_Left")    ? "L"
                       : className.starts_with("Bench_Right") ? "R"
                                                              : "S";
  return std::string(kNameSpace) + ":" + className + ".Id=\"" + prefix + std::to_string(index) +
         "\"";
}

std::string AssociationClassPath(const PairCase& c) {
  return std::string(kNameSpace) + ":" + AssociationClass(c);
}

std::string AssociationInstancePath(const PairCase& c) {
  // A reference key is written as the quoted text of its path.
  auto quoted = [](const std::string& path) {
    std::string out = "\"";
    for (char ch : path) {
      // The inner path has quotes of its own: Id="L0" becomes Id=\"L0\" inside the outer quotes.
      // Backslashes are escaped as well, so that they can't be taken for the start of an escape.
      if (ch == '"' || ch == '\\') out += '\\';
      out += ch;
    }
    return out + "\"";
  };
  return AssociationClassPath(c) + "." + kLeftRole + "=" + quoted(EndPath(LeftClass(c.left), 0)) +
         "," + kRightRole + "=" + quoted(EndPath(RightClass(c.right), 0));
}

std::string SourcePath(const TraversalCase& c) { return EndPath(SourceClass(c), 0); }

// The steps depend on each other: the database file is written before the namespace that shows it
// is entered, and the provider is opened only after that. On a failure the partly filled world is
// destroyed on return, which the destructor allows for by testing each handle.
std::unique_ptr<World> World::Open(const std::vector<PairCase>& pairCases,
                                   const std::vector<TraversalCase>& traversalCases,
                                   std::string* error) {
  auto world = std::make_unique<World>();
  if (!world->dir_.ok()) {
    *error = "temporary directory: " + world->dir_.error();
    return nullptr;
  }
  const WorldText text = Generate(pairCases, traversalCases);
  const std::string database = world->dir_.File("Association.db");
  if (!sc::BuildDatabase(database, text.database, error)) return nullptr;

  // The plugins would log every call when asked to: not while measuring.
  unsetenv(std::string(sc::kPluginLogVariable).c_str());
  sc::ScenarioFiles files = sc::ObjectManagerFiles(sc::ObjectManagerKind::kSfcb);
  files.associationDatabase = database;
  if (sc::EnterPrivateNamespace(files, error) != sc::kNamespaceEntered) return nullptr;

  world->om_ = testcimom::ObjectManager::FromJson(text.repository, error);
  if (world->om_ == nullptr) return nullptr;
  world->om_->MakeCurrent();
  world->session_ = sc::ProviderSession::Open(*world->om_, error);
  if (world->session_ == nullptr) return nullptr;
  world->accept_ = OpenCondition(Rule::kAccept, &world->acceptPlugin_, error);
  // Both plugins are tried before the check below, so when both fail *error holds the message for
  // this one.
  world->refuse_ = OpenCondition(Rule::kRefuse, &world->refusePlugin_, error);
  if (world->accept_ == nullptr || world->refuse_ == nullptr) return nullptr;
  // The client library as the provider opened it, at its fixed path.
  const std::string client(sc::kSfcbClientLibraryPath);
  // For a library that is already loaded, dlopen returns the same copy and raises its reference
  // count, so this handle needs its own dlclose in the destructor.
  world->client_ = dlopen(client.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (world->client_ != nullptr) {
    world->compare_ =
        reinterpret_cast<ComparePathsFunction>(dlsym(world->client_, "objectpathCompare"));
  }
  // Covers a failed dlopen and a missing symbol alike, since compare_ stays null in both cases.
  if (world->compare_ == nullptr) {
    *error = client + ": no objectpathCompare";
    return nullptr;
  }
  return world;
}

// After the body, members are destroyed in reverse order of declaration: the object manager
// outlives the session, and the temporary directory goes last.
World::~World() {
  // The provider goes first; it holds the plugins open too.
  session_.reset();
  if (acceptPlugin_ != nullptr) dlclose(acceptPlugin_);
  if (refusePlugin_ != nullptr) dlclose(refusePlugin_);
  if (client_ != nullptr) dlclose(client_);
}

// The function lies in a library this world holds open, so the pointer must not be used after the
// world is gone.
PluginConditionFunction World::Condition(Rule rule) const {
  return rule == Rule::kAccept ? accept_ : refuse_;
}

}  // namespace halvet::bench
