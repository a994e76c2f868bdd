// A test world of the end-to-end suites: definition rows, plugin records and
// static-row tables written as SQL text, a repository for the in-memory object
// manager, and one way to run the built provider over them inside a private
// namespace (RunProviderScenario) and read back what it delivered.
#ifndef HALVET_SCENARIO_WORLD_H
#define HALVET_SCENARIO_WORLD_H

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "scenario/build_paths.h"
#include "scenario/isolated.h"
#include "scenario/provider_scenario.h"

namespace halvet::scenario {

// One row of table `association`; list members are JSON list texts as the
// helper library stores them (docs/database.md). The defaults are a
// Halvet_FanSensor of CIM_Fan and CIM_Sensor paired dynamically.
struct Definition {
  std::string className = "Halvet_FanSensor";
  std::string nameSpace = "root/cimv2";
  std::string leftClass = "CIM_Fan";
  std::string rightClass = "CIM_Sensor";
  std::string propertyNames = R"(["Antecedent", "Dependent"])";
  std::string propertyTypes = R"(["REF", "REF"])";
  std::string staticLeft = "[]";
  std::string staticRight = "[]";
  std::string dynamicLeft = R"(["CIM_Fan"])";
  std::string dynamicRight = R"(["CIM_Sensor"])";
  std::optional<std::string> staticSource = std::nullopt;
};

// The reflexive definition both fan suites pair fans with: Halvet_FanPeer of
// CIM_Fan with CIM_Fan, keys Peer1 and Peer2, paired dynamically.
Definition FanPeer();

// The INSERT statement of a definition row.
std::string DefinitionSql(const Definition& definition);

// The INSERT statement of a plugin record of kind `kind` for a test plugin,
// its condition symbol `symbol`.
std::string PluginSql(std::string_view className, TestPlugin plugin,
                      std::string_view kind = "Dynamic",
                      std::string_view symbol = kTestPluginSymbol);

// The table that lists static-row sources; a world whose rows name static
// sources adds it to the definition schema.
inline constexpr std::string_view kStaticSourcesSchemaSql =
    "CREATE TABLE static_sources (Source TEXT, ClassName TEXT);\n";

// A static-row table `table` of class `className` with TEXT columns
// `columns`, listed in static_sources, and its rows (each a list of column
// texts; std::nullopt is NULL).
using StaticRow = std::vector<std::optional<std::string>>;
std::string StaticTableSql(std::string_view table, std::string_view className,
                           const std::vector<std::string>& columns,
                           const std::vector<StaticRow>& rows);
// The text of a reference column: "<name>=<path>".
std::string RefText(std::string_view name, std::string_view path);
// An SQL identifier in double quotes, every double quote doubled.
std::string SqlIdentifier(std::string_view name);

// A suite's world: the repository its provider runs over, the tables it adds
// to the definition schema, and the object manager it runs under unless a
// run names another. Holds views: the texts must outlive the world (suites
// keep them as literals).
struct World {
  std::string_view repository;
  std::string_view extraSchemaSql = {};
  ObjectManagerKind cimom = ObjectManagerKind::kSfcb;

  // The complete text of a definition database: the schema, the world's
  // extra tables, then `sql`.
  std::string DatabaseSql(std::string_view sql) const;

  // Runs `body` through RunProviderScenario over a database of DatabaseSql(sql)
  // and the world's repository, under the world's object manager or `kind`.
  IsolatedResult Run(std::string_view sql, const std::function<int(ProviderScene&)>& body) const;
  IsolatedResult Run(std::string_view sql, ObjectManagerKind kind,
                     const std::function<int(ProviderScene&)>& body) const;
};

// The names the suites write their cases with, for a suite to take in with
// one using-directive.
namespace case_names {
using halvet::scenario::Definition;
using halvet::scenario::DefinitionSql;
using halvet::scenario::FanPeer;
using halvet::scenario::JoinItems;
using halvet::scenario::PluginSql;
using halvet::scenario::ReadNonEmptyLines;
using halvet::scenario::RefText;
using halvet::scenario::ShortItems;
using halvet::scenario::StaticRow;
using halvet::scenario::StaticTableSql;
}  // namespace case_names

}  // namespace halvet::scenario

#endif
