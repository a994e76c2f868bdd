// The shared provider scenario runner and the fixture text helpers.
#include "scenario/provider_scenario.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>

#include "scenario/build_paths.h"
#include "scenario/database.h"
#include "scenario/temp_dir.h"

namespace halvet::scenario {

// Chooses a scenario's files, runs a test body against the provider in an isolated child, and
// turns object paths into short texts that are easy to compare. RunProviderScenario builds the
// database in the parent; the child then loads the repositories, makes their object manager
// current, opens a session and passes everything to the body. A failure in the parent comes back
// as a report without a child, while one in the child fails a check and returns 1.
ScenarioFiles ObjectManagerFiles(ObjectManagerKind kind) {
  ScenarioFiles files;
  if (kind == ObjectManagerKind::kZor) {
    files.zordPresent = true;
    files.zorClientLibrary = ZorClientStandIn();
  } else if (kind == ObjectManagerKind::kSfcb) {
    files.sfcbdPresent = true;
    files.sfcbClientLibrary = SfcbClientStandIn();
  }
  return files;
}

IsolatedResult RunProviderScenario(const ScenarioFiles& files, std::string_view databaseSql,
                                   const std::vector<std::string_view>& repositories,
                                   const std::function<int(ProviderScene&)>& body,
                                   const SessionOptions& session) {
  // Lives until this function returns, so the database and the plugin log's directory exist for
  // the whole run of the child.
  TempDir dir;
  IsolatedResult failed;
  if (!dir.ok()) {
    failed.report = "temporary directory: " + dir.error();
    return failed;
  }
  const std::string database = dir.File("Association.db");
  std::string error;
  if (!BuildDatabase(database, databaseSql, &error)) {
    failed.report = "database: " + error;
    return failed;
  }
  ScenarioFiles withDatabase = files;
  withDatabase.associationDatabase = database;
  const std::string pluginLog = dir.File("plugin.log");
  // The child runs before RunIsolated returns, so references to the caller's
  // texts stay valid in it.
  return RunIsolated(withDatabase, [&](Output& out) -> int {
    // Set before the session loads the provider, so code loaded with it can already find the log
    // path.
    setenv(std::string(kPluginLogVariable).c_str(), pluginLog.c_str(), 1);
    if (!out.Check(!repositories.empty(), "repository: none given")) return 1;
    std::string why;
    std::unique_ptr<testcimom::ObjectManager> om =
        testcimom::ObjectManager::FromJson(repositories.front(), &why);
    if (!out.Check(om != nullptr, "repository: " + why)) return 1;
    for (std::size_t i = 1; i < repositories.size(); ++i) {
      // An empty text after the first is skipped as "nothing to add"; the first one always goes to
      // the parser.
      if (repositories[i].empty()) continue;
      why = om->LoadJson(repositories[i]);
      if (!out.Check(why.empty(), "more repository: " + why)) return 1;
    }
    // The client stand-ins ask the current object manager; a repository
    // left over from the parent must not be the one they find.
    om->MakeCurrent();
    // Declared after `om` and so destroyed before it: the session's destructor may still make
    // cleanup calls that need the object manager.
    std::unique_ptr<ProviderSession> opened = ProviderSession::Open(*om, &why, session);
    if (!out.Check(opened != nullptr, "provider: " + why)) return 1;
    ProviderScene scene{*opened, *om, out, pluginLog};
    return body(scene);
  });
}

// Doubles each single quote inside the text, as SQL requires: it's becomes 'it''s', and an empty
// text becomes ''.
std::string SqlLiteral(std::string_view text) {
  std::string out = "'";
  for (char c : text) {
    out.push_back(c);
    if (c == '\'') out.push_back('\'');
  }
  out.push_back('\'');
  return out;
}

// String keys give their bare text and other types go through ToText. A path without keys gives
// "?", so callers always have something to print.
static std::string FirstKeyTextOf(const testcimom::Path& path) {
  if (path.keys.empty()) return "?";
  const testcimom::Value& value = path.keys.front().value;
  return value.type == CMPI_string ? value.text : testcimom::ToText(value);
}

// Reference keys are sorted by their text, so the order in which the provider set them does not
// matter: class C with B referring to "y" and A to "x" gives C(A=x,B=y). Null references are
// skipped, and with no usable reference the form is the class and its first key, such as C:x.
std::string ShortPathForm(const testcimom::Path& path) {
  std::vector<std::string> references;
  for (const testcimom::Property& key : path.keys) {
    if (key.value.type != CMPI_ref || key.value.ref == nullptr) continue;
    references.push_back(key.name + "=" + FirstKeyTextOf(*key.value.ref));
  }
  if (references.empty()) return path.className + ":" + FirstKeyTextOf(path);
  std::sort(references.begin(), references.end());
  std::string text = path.className + "(";
  for (std::size_t i = 0; i < references.size(); ++i) {
    text += (i == 0 ? "" : ",") + references[i];
  }
  return text + ")";
}

std::vector<std::string> ShortItems(const testcimom::RecordedResult& result) {
  std::vector<std::string> items;
  for (const testcimom::Delivered& item : result.items) items.push_back(ShortPathForm(item.path));
  return items;
}

std::string JoinItems(const std::vector<std::string>& items) {
  std::string out;
  for (const std::string& item : items) {
    if (!out.empty()) out += ", ";
    out += item;
  }
  return out;
}

std::vector<std::string> ReadNonEmptyLines(const std::string& file) {
  std::vector<std::string> lines;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

}  // namespace halvet::scenario
