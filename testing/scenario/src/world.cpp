// The SQL of definition rows, plugin records and static-row tables, and the
// runner of a suite's world.
#include "scenario/world.h"

namespace halvet::scenario {

namespace {

// Builds the SQL text that fills a scenario's database: association rows, plugin rows, and tables
// of static rows with their registration. Values pass through SqlLiteral and table or column names
// through SqlIdentifier, while an absent optional becomes the keyword NULL. World puts the schema
// in front of that text and gives it to RunProviderScenario with the object manager files and the
// repository.
std::string OptionalLiteral(const std::optional<std::string>& text) {
  return text ? SqlLiteral(*text) : std::string("NULL");
}

}  // namespace

// Sets four fields; the others keep the defaults of Definition.
Definition FanPeer() {
  Definition d;
  d.className = "Halvet_FanPeer";
  d.rightClass = "CIM_Fan";
  d.propertyNames = R"(["Peer1", "Peer2"])";
  d.dynamicRight = R"(["CIM_Fan"])";
  return d;
}

// The INSERT names no columns, so the order of values here must match the column order of the
// association table.
std::string DefinitionSql(const Definition& d) {
  return "INSERT INTO association VALUES (" + SqlLiteral(d.className) + ", " +
         SqlLiteral(d.nameSpace) + ", " + SqlLiteral(d.leftClass) + ", " +
         SqlLiteral(d.rightClass) + ", " + SqlLiteral(d.propertyNames) + ", " +
         SqlLiteral(d.propertyTypes) + ", " + SqlLiteral(d.staticLeft) + ", " +
         SqlLiteral(d.staticRight) + ", " + SqlLiteral(d.dynamicLeft) + ", " +
         SqlLiteral(d.dynamicRight) + ", " + OptionalLiteral(d.staticSource) + ");\n";
}

std::string PluginSql(std::string_view className, TestPlugin plugin, std::string_view kind,
                      std::string_view symbol) {
  return "INSERT INTO plugins VALUES (" + SqlLiteral(className) + ", " + SqlLiteral(kind) + ", " +
         SqlLiteral(TestPluginPath(plugin)) + ", " + SqlLiteral(symbol) + ");\n";
}

// Doubles each quote inside the name, so a"b becomes "a""b" and the quote cannot end the
// identifier early.
std::string SqlIdentifier(std::string_view name) {
  std::string out = "\"";
  for (char c : name) {
    out.push_back(c);
    if (c == '"') out.push_back('"');
  }
  out.push_back('"');
  return out;
}

std::string StaticTableSql(std::string_view table, std::string_view className,
                           const std::vector<std::string>& columns,
                           const std::vector<StaticRow>& rows) {
  std::string sql = "CREATE TABLE " + SqlIdentifier(table) + " (";
  for (std::size_t i = 0; i < columns.size(); ++i) {
    sql += (i == 0 ? "" : ", ") + SqlIdentifier(columns[i]) + " TEXT";
  }
  // This row ties the table to its class; static_sources must already exist when the text runs.
  sql += ");\nINSERT INTO static_sources VALUES (" + SqlLiteral(table) + ", " +
         SqlLiteral(className) + ");\n";
  for (const StaticRow& row : rows) {
    sql += "INSERT INTO " + SqlIdentifier(table) + " VALUES (";
    // Values are matched to columns by position, so a row needs one entry per column.
    for (std::size_t i = 0; i < row.size(); ++i) {
      sql += (i == 0 ? "" : ", ") + OptionalLiteral(row[i]);
    }
    sql += ");\n";
  }
  return sql;
}

std::string RefText(std::string_view name, std::string_view path) {
  return std::string(name) + "=" + std::string(path);
}

std::string World::DatabaseSql(std::string_view sql) const {
  // The schemas come first because the statements in sql insert into their tables.
  return std::string(kDefinitionSchemaSql) + std::string(extraSchemaSql) + std::string(sql);
}

IsolatedResult World::Run(std::string_view sql,
                          const std::function<int(ProviderScene&)>& body) const {
  return Run(sql, cimom, body);
}

IsolatedResult World::Run(std::string_view sql, ObjectManagerKind kind,
                          const std::function<int(ProviderScene&)>& body) const {
  return RunProviderScenario(ObjectManagerFiles(kind), DatabaseSql(sql), {repository}, body);
}

}  // namespace halvet::scenario
