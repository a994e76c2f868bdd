// `assoc-host show-stores`: what the subscription writes left in the CIM-XML
// subscription store and in the IPMI tables.
#include <dlfcn.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "build_paths.h"
#include "exit_codes.h"
#include "output.h"
#include "ipmi.h"
#include "reports.h"

namespace host {
namespace {

using Json = nlohmann::ordered_json;

// The timeout argument every libipmi call of the provider passes.
constexpr int kIpmiTimeout = 30;

// The path the option names, else the helper's own environment setting.
std::string Setting(const std::string& option, const char* variable) {
  // An empty option counts as not given and falls through to the environment. When the variable is
  // unset too, the result is an empty string, which ReadStore and ReadIpmi report as "not given"
  // and not as a failure.
  if (!option.empty()) return option;
  const char* value = std::getenv(variable);
  return value != nullptr ? value : "";
}

// Deleter that ties a connection to a unique_ptr. sqlite3_close refuses while statements are still
// open, so each statement has to be finalized first; ReadTable does that before it returns.
struct SqliteCloser {
  void operator()(sqlite3* db) const { sqlite3_close(db); }
};
struct StatementFinalizer {
  void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};

// Rows of one table as name/value pairs; integers stay numbers. A missing
// table reads as no rows. False with `error` when the query fails otherwise.
bool ReadTable(sqlite3* db, const char* sql, std::vector<Json>& rows, std::string& error) {
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &raw, nullptr) != SQLITE_OK) {
    std::string why = sqlite3_errmsg(db);
    // Only a message that begins with these words counts as a missing table; the caller then sees
    // success with `rows` untouched. No statement exists after a failed prepare, so neither early
    // return has anything to finalize.
    if (why.rfind("no such table", 0) == 0) return true;
    error = why;
    return false;
  }
  std::unique_ptr<sqlite3_stmt, StatementFinalizer> stmt(raw);
  int step;
  // `step` outlives the loop because its last value tells a normal end (SQLITE_DONE) from an error
  // in the middle of the rows. After an error the rows read so far stay in `rows`, so callers must
  // go by the return value.
  while ((step = sqlite3_step(stmt.get())) == SQLITE_ROW) {
    Json row;
    for (int c = 0; c < sqlite3_column_count(stmt.get()); ++c) {
      const char* name = sqlite3_column_name(stmt.get(), c);
      // The type is asked before the value is fetched, since fetching a column as text may convert
      // it. Reals and blobs have no branch of their own and come out as text.
      if (sqlite3_column_type(stmt.get(), c) == SQLITE_INTEGER) {
        row[name] = sqlite3_column_int64(stmt.get(), c);
      } else if (sqlite3_column_type(stmt.get(), c) == SQLITE_NULL) {
        row[name] = nullptr;
      } else {
        // NULL here means SQLite ran out of memory converting the value.
        const unsigned char* text = sqlite3_column_text(stmt.get(), c);
        row[name] = text != nullptr ? reinterpret_cast<const char*>(text) : "";
      }
    }
    rows.push_back(std::move(row));
  }
  if (step != SQLITE_DONE) {
    error = sqlite3_errmsg(db);
    return false;
  }
  return true;
}

// The subscription store as JSON: {"path", "state", "filters", "subscriptions"}.
// False when the file exists but cannot be read as a store.
bool ReadStore(const std::string& path, Json& out) {
  // Path and both arrays are set before the first return, so the JSON output has these keys
  // whatever the state turns out to be.
  out["path"] = path;
  out["filters"] = Json::array();
  out["subscriptions"] = Json::array();
  if (path.empty()) {
    out["state"] = "not given (--store or PH_SUBSCRIPTION_STORE)";
    return true;
  }
  // Tested before opening because a read-only open does not create the file and would turn an
  // absent store into an error; here it counts as success.
  if (::access(path.c_str(), F_OK) != 0) {
    out["state"] = "no such file: an empty store (the helper library creates it on first use)";
    return true;
  }
  sqlite3* raw = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
  // Ownership is taken before `rc` is looked at: a failed open usually still yields a handle,
  // which carries the error message and has to be closed.
  std::unique_ptr<sqlite3, SqliteCloser> db(raw);
  if (rc != SQLITE_OK) {
    out["state"] =
        std::string("cannot open: ") + (raw != nullptr ? sqlite3_errmsg(raw) : "out of memory");
    return false;
  }
  std::vector<Json> filters;
  std::vector<Json> subscriptions;
  std::string error;
  // Rows are gathered in local vectors and copied to `out` only once both queries succeed, so a
  // failure in the second leaves both arrays empty instead of showing half a store.
  if (!ReadTable(db.get(),
                 "SELECT Name, Value1, Value2, Value3 FROM indication_filters ORDER BY Name",
                 filters, error) ||
      !ReadTable(db.get(),
                 "SELECT HandlerName, FilterName, Value1, Value2, Value3, Enabled "
                 "FROM indication_subscriptions ORDER BY HandlerName, FilterName",
                 subscriptions, error)) {
    out["state"] = "cannot read: " + error;
    return false;
  }
  // PrintStore compares with this exact word to decide whether there are rows to list; the two
  // must change together.
  out["state"] = "read";
  out["filters"] = filters;
  out["subscriptions"] = subscriptions;
  return true;
}

// The libipmi stand-in's calls, looked up in the built library.
struct IpmiCalls {
  // The pointers start null so that ReadIpmi can tell which lookups failed. They are valid only
  // while the library handle is open.
  int (*createSession)(void*) = nullptr;
  int (*closeSession)(void*) = nullptr;
  int (*getPefEntry)(void*, unsigned char, unsigned char*, int) = nullptr;
  int (*getAlertTable)(void*, unsigned char*, unsigned char*, int) = nullptr;
};

struct LibraryCloser {
  void operator()(void* handle) const { ::dlclose(handle); }
};

// Two lowercase digits per byte with single spaces between: the bytes 10 and 255 give "0a ff". A
// count of zero gives an empty string.
std::string HexBytes(const unsigned char* bytes, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    char b[4];
    std::snprintf(b, sizeof b, "%02x", bytes[i]);
    if (i > 0) text += ' ';
    text += b;
  }
  return text;
}

// Splits one entry into its bit fields. With first bytes 1a 23 05: policy 1, enabled (bit 0x08
// set), action 2, channel 2, destination 3, string key 5. An entry is free when its second and
// third bytes are both zero, whatever the first holds.
Json AlertEntry(int number, const unsigned char* e) {
  Json entry;
  entry["number"] = number;
  entry["bytes"] = HexBytes(e, IPMI_ALERT_ENTRY_SIZE);
  entry["free"] = e[1] == 0 && e[2] == 0;
  entry["policy"] = e[0] >> 4;
  entry["enabled"] = (e[0] & 0x08) != 0;
  entry["action"] = e[0] & 0x07;
  entry["channel"] = e[1] >> 4;
  entry["destination"] = e[1] & 0x0f;
  entry["stringKey"] = e[2];
  return entry;
}

// The IPMI tables as the libipmi stand-in reads them from the state file:
// {"path", "state", "alertEntries", "pefEntries"} (event filter entries only
// when not all zero). False when the stand-in refuses the file.
bool ReadIpmi(const std::string& path, Json& out) {
  out["path"] = path;
  out["alertEntries"] = Json::array();
  out["pefEntries"] = Json::array();
  if (path.empty()) {
    out["state"] = "not given (--ipmi or IPMI_STATE_FILE)";
    return true;
  }
  const std::string library = IpmiStandInLibrary();
  // The stand-in reads its state file from its own setting at every call.
  ::setenv("IPMI_STATE_FILE", path.c_str(), 1);
  // RTLD_NOW makes unresolved symbols fail here and not in a later call. The handle is declared
  // before the session work, so the library is unloaded only after closeSession has run.
  std::unique_ptr<void, LibraryCloser> handle(::dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL));
  if (!handle) {
    const char* why = dlerror();
    out["state"] = std::string("cannot load ") + library + ": " + (why != nullptr ? why : "");
    return false;
  }
  IpmiCalls calls;
  calls.createSession =
      reinterpret_cast<int (*)(void*)>(::dlsym(handle.get(), "CreateIPMISession"));
  calls.closeSession = reinterpret_cast<int (*)(void*)>(::dlsym(handle.get(), "CloseIPMISession"));
  calls.getPefEntry = reinterpret_cast<int (*)(void*, unsigned char, unsigned char*, int)>(
      ::dlsym(handle.get(), "CIM_GetPEFEntry"));
  calls.getAlertTable = reinterpret_cast<int (*)(void*, unsigned char*, unsigned char*, int)>(
      ::dlsym(handle.get(), "CIM_GetAlertTable"));
  if (!calls.createSession || !calls.closeSession || !calls.getPefEntry || !calls.getAlertTable) {
    out["state"] = library + " lacks a libipmi call";
    return false;
  }
  unsigned char session[IPMI_SESSION_RECORD_SIZE] = {};
  if (calls.createSession(session) != 0) {
    calls.closeSession(session);
    out["state"] =
        "libipmi refuses the state file (unreadable or malformed; see platform/ipmi/README.md)";
    return false;
  }
  unsigned char table[IPMI_ALERT_TABLE_SIZE] = {};
  unsigned char count = 0;
  bool ok = calls.getAlertTable(session, table, &count, kIpmiTimeout) == 0;
  if (ok) {
    // The count comes from the library, so it is also capped by the table's capacity. Numbers
    // start at 1, hence entry 1 lies at offset 0.
    for (int n = 1; n <= count && n <= IPMI_ALERT_TABLE_ENTRIES; ++n) {
      out["alertEntries"].push_back(AlertEntry(n, table + IPMI_ALERT_ENTRY_SIZE * (n - 1)));
    }
    // Event filter entries answer until the first number past the table.
    for (int n = 1; n <= 255; ++n) {
      unsigned char entry[IPMI_PEF_ENTRY_SIZE] = {};
      if (calls.getPefEntry(session, static_cast<unsigned char>(n), entry, kIpmiTimeout) != 0)
        break;
      // Set before the all-zero test, so it ends as the highest number answered. If 1 to 3 answer
      // and 2 is all zero, the count is 3 while the list holds 1 and 3.
      out["pefEntryCount"] = n;
      bool zero = true;
      for (unsigned char b : entry) zero = zero && b == 0;
      if (zero) continue;
      out["pefEntries"].push_back({{"number", n},
                                   {"bytes", HexBytes(entry, IPMI_PEF_ENTRY_SIZE)},
                                   {"alertPolicy", entry[2] & 0x0f}});
    }
  }
  calls.closeSession(session);
  // PrintIpmi reads this key whenever the state is "read", so it must exist even if no event
  // filter entry answered.
  if (!out.contains("pefEntryCount")) out["pefEntryCount"] = 0;
  out["state"] = ok ? "read" : "libipmi cannot read the alert policy table";
  return ok;
}

void PrintStore(const Json& store) {
  std::cout << "CIM-XML subscription store: "
            << (store["path"].get<std::string>().empty() ? "-" : store["path"].get<std::string>())
            << '\n';
  if (store["state"] != "read") {
    std::cout << "  " << store["state"].get<std::string>() << '\n';
    return;
  }
  std::cout << "  filters: " << store["filters"].size() << '\n';
  for (const Json& f : store["filters"]) {
    // JsonText and not get<std::string>(), because a column may hold null or a number, on which
    // get would throw.
    std::cout << "    Name=" << JsonText(f["Name"]) << " Value1=" << JsonText(f["Value1"])
              << " Value2=" << JsonText(f["Value2"]) << " Value3=" << JsonText(f["Value3"]) << '\n';
  }
  std::cout << "  subscriptions: " << store["subscriptions"].size() << '\n';
  for (const Json& s : store["subscriptions"]) {
    std::cout << "    HandlerName=" << JsonText(s["HandlerName"])
              << " FilterName=" << JsonText(s["FilterName"]) << " Value1=" << JsonText(s["Value1"])
              << " Value2=" << JsonText(s["Value2"]) << " Value3=" << JsonText(s["Value3"])
              << " Enabled=" << JsonText(s["Enabled"]) << '\n';
  }
}

void PrintIpmi(const Json& ipmi) {
  std::cout << "IPMI state file: "
            << (ipmi["path"].get<std::string>().empty() ? "-" : ipmi["path"].get<std::string>())
            << '\n';
  if (ipmi["state"] != "read") {
    std::cout << "  " << ipmi["state"].get<std::string>() << '\n';
    return;
  }
  std::cout << "  alert policy table: " << ipmi["alertEntries"].size() << " entries\n";
  for (const Json& e : ipmi["alertEntries"]) {
    std::cout << "    " << e["number"].get<int>() << ": " << e["bytes"].get<std::string>();
    // The decoded fields of a free entry are left out of the text, though the JSON output still
    // has them.
    if (e["free"].get<bool>()) {
      std::cout << "  free\n";
      continue;
    }
    std::cout << "  policy " << e["policy"].get<int>() << ", "
              << (e["enabled"].get<bool>() ? "enabled" : "disabled") << ", action "
              << e["action"].get<int>() << ", channel " << e["channel"].get<int>()
              << ", destination " << e["destination"].get<int>() << ", string key "
              << e["stringKey"].get<int>() << '\n';
  }
  std::cout << "  event filter table: " << ipmi["pefEntryCount"].get<int>() << " entries";
  std::cout << (ipmi["pefEntries"].empty() ? ", all zero\n" : ", those not all zero:\n");
  for (const Json& e : ipmi["pefEntries"]) {
    std::cout << "    " << e["number"].get<int>() << ": " << e["bytes"].get<std::string>()
              << "  alert policy " << e["alertPolicy"].get<int>() << '\n';
  }
}

}  // namespace

// Both sources are read before anything is printed, and a failure in one does not keep the other
// from being shown. The exit code is kExitSetup if either failed; a path not given or a store file
// that does not exist still yields kExitOk.
int ReportStores(const Invocation& inv) {
  Json store;
  Json ipmi;
  const bool storeOk = ReadStore(Setting(inv.options.store, "PH_SUBSCRIPTION_STORE"), store);
  const bool ipmiOk = ReadIpmi(Setting(inv.options.ipmiState, "IPMI_STATE_FILE"), ipmi);
  if (inv.options.format == OutputFormat::Json) {
    Json doc;
    doc["store"] = store;
    doc["ipmi"] = ipmi;
    std::cout << JsonText(doc, 2) << '\n';
  } else {
    PrintStore(store);
    PrintIpmi(ipmi);
  }
  return storeOk && ipmiOk ? kExitOk : kExitSetup;
}

}  // namespace host
