// The runner the end-to-end suites share: a definition database built from SQL
// text, a repository loaded into the in-memory object manager and the built
// provider opened over it, all inside a private namespace; plus the small SQL
// and text helpers those suites write their fixtures with.
#ifndef HALVET_SCENARIO_PROVIDER_SCENARIO_H
#define HALVET_SCENARIO_PROVIDER_SCENARIO_H

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "scenario/isolated.h"
#include "scenario/namespace.h"
#include "scenario/provider_session.h"
#include "testcimom/object_manager.h"

namespace halvet::scenario {

// The tables `association` and `plugins` of a definition database, as the
// helper library reads them; a suite appends its rows (and any extra tables).
inline constexpr std::string_view kDefinitionSchemaSql = R"(
CREATE TABLE association (
  ClassName TEXT NOT NULL, NameSpace TEXT, LeftClass TEXT, RightClass TEXT,
  PropertyNames TEXT, PropertyTypes TEXT, StaticLeftClasses TEXT, StaticRightClasses TEXT,
  DynamicLeftClassList TEXT, DynamicRightClassList TEXT, StaticInstanceSource TEXT);
CREATE TABLE plugins (ClassName TEXT, Kind TEXT, Library TEXT, Symbol TEXT);
)";

// Which object manager the provider finds in a scenario.
enum class ObjectManagerKind { kZor, kSfcb, kNone };

// Scenario files in which the daemon file and the client stand-in of `kind`
// are present (none for kNone); no association database yet.
ScenarioFiles ObjectManagerFiles(ObjectManagerKind kind);

// What the body of a provider scenario gets; everything lives until the body
// returns.
struct ProviderScene {
  ProviderSession& session;
  testcimom::ObjectManager& om;
  Output& out;
  // The file the test plugins append their calls to (kPluginLogVariable).
  std::string pluginLog;
};

// Builds the definition database from `databaseSql` (the complete SQL, schema
// included) in a fresh temporary directory, then runs, in a RunIsolated child
// whose namespace holds `files` with that database at "/tmp/Association.db":
// sets kPluginLogVariable to "<dir>/plugin.log", loads `repositories` (the
// first with ObjectManager::FromJson, each later non-empty one added with
// LoadJson), makes that object manager current, opens the provider over it
// with `session` (by default the library as shipped) and hands the scene to
// `body`. A failure before `body` runs ends the child with a failed check
// "repository: ...", "more repository: ..." or "provider: ..."; one before
// the fork returns a kSetupFailed result whose report starts "temporary
// directory: " or "database: ". `repositories` must not be empty. The
// temporary directory is removed on return.
IsolatedResult RunProviderScenario(const ScenarioFiles& files, std::string_view databaseSql,
                                   const std::vector<std::string_view>& repositories,
                                   const std::function<int(ProviderScene&)>& body,
                                   const SessionOptions& session = {});

// An SQL string literal of `text`: in single quotes, every single quote doubled.
std::string SqlLiteral(std::string_view text);
// The items joined with ", " (for readable failure reports).
std::string JoinItems(const std::vector<std::string>& items);
// The lines of `file` without the empty ones; empty when it cannot be read.
std::vector<std::string> ReadNonEmptyLines(const std::string& file);
// A delivered path in short form: "<class>(<ref key>=<first key of the
// referenced path>,...)" when the path has reference keys (sorted), else
// "<class>:<first key value>".
std::string ShortPathForm(const testcimom::Path& path);
// The short form of every delivered item's path, in delivery order.
std::vector<std::string> ShortItems(const testcimom::RecordedResult& result);

}  // namespace halvet::scenario

#endif
