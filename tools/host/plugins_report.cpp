// `assoc-host plugins`: the provider's plugin table as loaded, and why an
// entry has no condition function.
#include <dlfcn.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "broker_messages.h"
#include "exit_codes.h"
#include "output.h"
#include "plugin_files.h"
#include "halvet/plugins.h"
#include "definitions/plugin_trust.h"
#include "reports.h"
#include "scenario/fixed_paths.h"

namespace host {
namespace {

using LoadPluginsFunction = int (*)(void** records, int* count, const char* databasePath);

struct FreeDeleter {
  void operator()(void* p) const { std::free(p); }
};

// Texts of a fixed array that may lack its terminator.
std::string FixedText(const char (&text)[HALVET_NAME_SIZE]) {
  return std::string(text, strnlen(text, HALVET_NAME_SIZE));
}

// Why an entry without handle was not opened: the library name, the
// ownership rule, or what the loader says when asked again now.
std::string WhyNotOpened(const std::string& library) {
  if (library.empty()) return "no library named";
  // Loaded again as the provider loads it (provider/plugin_trust.h).
  const halvet::plugins::PluginLibrary loaded = halvet::plugins::OpenPluginLibrary(library.c_str());
  if (!loaded.handle) return OpenFailure(library, loaded.failure);
  return "opens now, but did not when the table was loaded";
}

std::string WhyEntryHasNoCondition(const PluginEntry& entry) {
  std::string why = SymbolFailure(entry.handle, FixedText(entry.symbol), FixedText(entry.library));
  return why.empty() ? "symbol resolves now, but did not when the table was loaded" : why;
}

struct Row {
  std::string className, kind, library, symbol;
  bool opened = false;
  bool condition = false;
  std::string whyNot;
  std::string recordSymbol;  // the symbol the record names
};

Row DescribeEntry(const PluginEntry& entry, const PluginEntry& record) {
  Row row;
  row.className = FixedText(entry.className);
  row.kind = FixedText(entry.kind);
  row.library = FixedText(entry.library);
  row.symbol = FixedText(entry.symbol);
  row.opened = entry.handle != nullptr;
  row.condition = entry.condition != nullptr;
  row.recordSymbol = FixedText(record.symbol);
  if (!row.opened)
    row.whyNot = WhyNotOpened(row.library);
  else if (!row.condition)
    row.whyNot = WhyEntryHasNoCondition(entry);
  return row;
}

// The plugin records behind g_Plugins. The provider keeps the entry count
// private, and the table holds one entry per record the helper delivers for
// the database, so the host asks the helper (the provider's own dependency)
// for the records again: they give the count, and the symbol of entries whose
// library was not opened (the provider copies it only after opening).
std::optional<std::vector<PluginEntry>> PluginRecords(halvet::scenario::ProviderSession& session) {
  auto load = reinterpret_cast<LoadPluginsFunction>(::dlsym(session.Handle(), "load_plugins"));
  if (load == nullptr) return std::nullopt;
  void* raw = nullptr;
  int count = 0;
  const std::string database(halvet::scenario::kAssociationDatabasePath);
  load(&raw, &count, database.c_str());
  std::unique_ptr<void, FreeDeleter> owner(raw);
  std::vector<PluginEntry> records;
  if (raw == nullptr || count <= 0) return records;
  const auto* first = static_cast<const PluginEntry*>(raw);
  records.assign(first, first + count);
  return records;
}

const char* YesNo(bool b) { return b ? "yes" : "no"; }

void PrintTable(const std::vector<Row>& rows) {
  const std::vector<std::string> heads{"#",      "class",  "kind",      "library",
                                       "symbol", "opened", "condition", "why not"};
  std::vector<std::vector<std::string>> cells{heads};
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const Row& r = rows[i];
    std::string symbol = r.symbol;
    if (symbol.empty()) symbol = r.recordSymbol.empty() ? "-" : "(" + r.recordSymbol + ")";
    cells.push_back({std::to_string(i), r.className, r.kind, r.library, symbol, YesNo(r.opened),
                     YesNo(r.condition), r.whyNot.empty() ? "-" : r.whyNot});
  }
  std::vector<std::size_t> widths(heads.size(), 0);
  for (const auto& line : cells) {
    for (std::size_t c = 0; c < line.size(); ++c) widths[c] = std::max(widths[c], line[c].size());
  }
  for (const auto& line : cells) {
    std::string text;
    for (std::size_t c = 0; c < line.size(); ++c) {
      text += line[c];
      if (c + 1 < line.size()) text += std::string(widths[c] - line[c].size() + 2, ' ');
    }
    std::cout << text << '\n';
  }
}

}  // namespace

int ReportPlugins(const Invocation& inv, halvet::scenario::ProviderSession& session) {
  PluginEntry** table = session.Symbol<PluginEntry*>("g_Plugins");
  if (table == nullptr) {
    PrintRunMessages(inv, session.Manager());
    std::cerr << "assoc-host: the provider exports no g_Plugins\n";
    return kExitSetup;
  }
  const bool databasePresent =
      ::access(std::string(halvet::scenario::kAssociationDatabasePath).c_str(), F_OK) == 0;
  std::optional<std::vector<PluginEntry>> records = PluginRecords(session);
  std::vector<Row> rows;
  if (*table != nullptr && records) {
    // The database could have changed on the machine since the factories
    // read it; never read past the table the provider allocated.
    const std::size_t capacity = ::malloc_usable_size(*table) / sizeof(PluginEntry);
    if (records->size() > capacity) records->resize(capacity);
    for (std::size_t i = 0; i < records->size(); ++i) {
      rows.push_back(DescribeEntry((*table)[i], (*records)[i]));
    }
  }
  std::string state;
  if (*table == nullptr) {
    state = databasePresent ? "not loaded: the helper library delivered no plugin records"
                            : "not loaded: no association database (--db)";
  } else if (!records) {
    state = "loaded, but the helper library's load_plugins cannot be found to count the entries";
  } else {
    state = "loaded, " + std::to_string(records->size()) +
            (records->size() == 1 ? " entry" : " entries");
  }

  if (inv.options.format == OutputFormat::Json) {
    nlohmann::ordered_json doc;
    doc["table"] = state;
    doc["loaded"] = *table != nullptr;
    doc["entries"] = nlohmann::ordered_json::array();
    for (const Row& r : rows) {
      doc["entries"].push_back({{"class", r.className},
                                {"kind", r.kind},
                                {"library", r.library},
                                {"symbol", r.symbol},
                                {"recordSymbol", r.recordSymbol},
                                {"opened", r.opened},
                                {"condition", r.condition},
                                {"whyNot", r.whyNot.empty() ? nlohmann::ordered_json()
                                                            : nlohmann::ordered_json(r.whyNot)}});
    }
    AddRunMessages(doc, inv, session.Manager());
    std::cout << JsonText(doc, 2) << '\n';
    return kExitOk;
  }
  std::cout << "plugin table: " << state << '\n';
  if (!rows.empty()) PrintTable(rows);
  PrintRunMessages(inv, session.Manager());
  return kExitOk;
}

}  // namespace host
