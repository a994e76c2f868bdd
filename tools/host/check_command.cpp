// `assoc-host check` and `assoc-host register`: the database read directly,
// read-only, without the provider or a private namespace.
#include "check_command.h"

#include <fstream>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "database_option.h"
#include "definition_check.h"
#include "definition_reader.h"
#include "exit_codes.h"
#include "output.h"
#include "registration.h"
#include "repositories.h"
#include "scenario/temp_dir.h"

namespace host {
namespace {

// The database to read, open; a .sql text is built into `temp` first (the
// built file then stands for the database, also for the ownership rule).
struct OpenedDatabase {
  SqliteDatabase db;
  std::string path;
};

// Reports each failure on stderr itself, so callers only turn an empty result into kExitSetup. The
// returned path may lie inside `temp`, which therefore has to outlive the result.
std::optional<OpenedDatabase> OpenDatabase(const std::string& option,
                                           const halvet::scenario::TempDir& temp) {
  std::string path = option;
  if (IsSqlText(option)) {
    std::string error;
    std::optional<std::string> built = BuildFromSqlText(option, temp, error);
    if (!built) {
      std::cerr << "assoc-host: database " << option << ": " << error << '\n';
      return std::nullopt;
    }
    // From here on the built file is opened like a database given directly.
    path = *built;
  } else if (std::ifstream probe(option); !probe.is_open()) {
    // SQLite would report a missing file only at the first read.
    std::cerr << "assoc-host: database " << option << ": cannot read the file\n";
    // The probe stream lives only as long as this if statement, so it is closed before SQLite
    // opens the file.
    return std::nullopt;
  }
  std::string error;
  SqliteDatabase db = OpenReadOnly(path, &error);
  if (!db) {
    std::cerr << "assoc-host: database " << option << ": " << error << '\n';
    return std::nullopt;
  }
  // The handle is moved into the result, which owns the connection from then on.
  return OpenedDatabase{std::move(db), path};
}

// `database` is the option as the user typed it, not the path of a file built from SQL text.
void PrintJson(const std::string& database, const FindingList& findings) {
  nlohmann::ordered_json doc;
  doc["command"] = "check";
  doc["database"] = database;
  doc["errors"] = findings.Count(FindingLevel::Error);
  doc["warnings"] = findings.Count(FindingLevel::Warning);
  // Set to an array explicitly, so that a run without findings prints [] and not null.
  doc["findings"] = nlohmann::ordered_json::array();
  for (const Finding& f : findings.all()) {
    // Row 0 and an empty class name are written as they are, whereas the text form leaves them
    // out.
    doc["findings"].push_back({{"level", f.level == FindingLevel::Error ? "error" : "warning"},
                               {"table", f.table},
                               {"row", f.row},
                               {"className", f.className},
                               {"message", f.message}});
  }
  std::cout << JsonText(doc, 2) << '\n';
}

}  // namespace

int RunCheck(const Invocation& inv) {
  // Stays null when no repository is given, and the check then receives a null pointer.
  std::unique_ptr<testcimom::ObjectManager> repository;
  if (!inv.options.repositories.empty()) {
    repository = LoadRepositories(inv.options.repositories);
    if (!repository) return kExitSetup;
  }
  // Declared before `opened` and so destroyed after it: the connection closes while the directory
  // object still exists.
  halvet::scenario::TempDir temp;
  std::optional<OpenedDatabase> opened = OpenDatabase(inv.options.database, temp);
  if (!opened) return kExitSetup;
  CheckInputs inputs;
  inputs.databasePath = opened->path;
  // Borrowed only; `repository` keeps ownership until this function returns.
  inputs.repository = repository.get();
  inputs.plugins = inv.options.checkPlugins;
  const FindingList findings = CheckDatabase(opened->db.get(), inputs);
  const int errors = findings.Count(FindingLevel::Error);
  const int warnings = findings.Count(FindingLevel::Warning);
  if (inv.options.format == OutputFormat::Json) {
    PrintJson(inv.options.database, findings);
  } else {
    for (const Finding& f : findings.all()) std::cout << FormatFinding(f) << '\n';
    // The summary goes to stderr, so stdout holds nothing but findings. One error and two warnings
    // read "1 error, 2 warnings".
    std::cerr << "assoc-host: check: " << errors << (errors == 1 ? " error, " : " errors, ")
              << warnings << (warnings == 1 ? " warning" : " warnings")
              << (inv.options.checkPlugins ? "" : " (plugins not opened; add --plugins)") << '\n';
  }
  std::cout.flush();
  // Warnings alone still give kExitOk.
  return errors > 0 ? kExitCmpiError : kExitOk;
}

int RunRegister(const Invocation& inv) {
  halvet::scenario::TempDir temp;
  std::optional<OpenedDatabase> opened = OpenDatabase(inv.options.database, temp);
  if (!opened) return kExitSetup;
  // Tested before reading, so that a database without the table gets a message of its own.
  if (!HasTable(opened->db.get(), "association")) {
    std::cerr << "assoc-host: database " << inv.options.database << ": no table association\n";
    return kExitSetup;
  }
  std::string error;
  std::optional<std::vector<DefinitionRow>> rows = ReadDefinitionRows(opened->db.get(), &error);
  if (!rows) {
    std::cerr << "assoc-host: database " << inv.options.database << ": " << error << '\n';
    return kExitSetup;
  }
  // Only the row id, class name and namespace of each definition matter for registration.
  std::vector<ClassInRow> classes;
  for (const DefinitionRow& row : *rows) {
    classes.push_back(ClassInRow{row.rowid, row.className, row.nameSpace});
  }
  // The namespace handed on as the fallback for the rows: the one from --namespace, or
  // kDefaultNamespace when that is empty.
  const std::string fallback =
      inv.options.registerNamespace.empty() ? kDefaultNamespace : inv.options.registerNamespace;
  // The check comes after the database is read, so with an unreadable database the exit code is
  // kExitSetup even if the namespace is wrong too.
  if (!IsNamespaceName(fallback)) {
    std::cerr << "assoc-host: --namespace '" << fallback << "' is not a CIM namespace name\n";
    return kExitUsage;
  }
  std::vector<std::string> skipped;
  const std::vector<RegisteredClass> registered = ClassesToRegister(classes, fallback, &skipped);
  // The classes that can be registered are printed even when others were skipped, so a script has
  // to look at the exit code to know whether the output is complete.
  std::cout << (inv.options.registerFor == RegisterFor::Sfcb ? SfcbRegistration(registered)
                                                             : ZorRegistration(registered));
  // Flushed first, so that the registration is out before the lines about skipped rows.
  std::cout.flush();
  for (const std::string& line : skipped) std::cerr << "assoc-host: register: " << line << '\n';
  return skipped.empty() ? kExitOk : kExitCmpiError;
}

}  // namespace host
