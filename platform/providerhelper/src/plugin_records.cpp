// Plugin records: table `plugins` of a definition database, delivered in the
// provider's plugin table layout.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "ProviderHelper.h"
#include "c_boundary.h"
#include "database_file.h"
#include "fixed_text.h"
#include "shared_records.h"

namespace providerhelper {

namespace {

// Reads table `plugins` of the database at `path` in rowid order. 0 on
// success (no rows: NULL and 0), 1 when the file fails the ownership rule,
// cannot be opened, has no such table, or memory runs out.
int ReadPluginRecords(void** records, int* count, const char* path) {
  if (records == nullptr || count == nullptr) return 1;
  *records = nullptr;
  *count = 0;
  Database db = OpenTrustedReadOnly(path);
  if (!db) return 1;
  Statement stmt =
      Prepare(db.get(), "SELECT ClassName, Kind, Library, Symbol FROM plugins ORDER BY rowid");
  if (!stmt) return 1;
  std::vector<PluginRecord> read;
  for (;;) {
    int rc = sqlite3_step(stmt.get());
    if (rc == SQLITE_DONE) break;
    if (rc != SQLITE_ROW) return 1;
    PluginRecord& entry = read.emplace_back();
    CopyFixed(entry.className, ColumnText(stmt.get(), 0));
    CopyFixed(entry.kind, ColumnText(stmt.get(), 1));
    CopyFixed(entry.library, ColumnText(stmt.get(), 2));
    CopyFixed(entry.symbol, ColumnText(stmt.get(), 3));
  }
  if (read.empty()) return 0;
  auto* array = static_cast<PluginRecord*>(calloc(read.size(), sizeof(PluginRecord)));
  if (array == nullptr) return 1;
  std::memcpy(array, read.data(), read.size() * sizeof(PluginRecord));
  *records = array;
  *count = static_cast<int>(read.size());
  return 0;
}

}  // namespace

}  // namespace providerhelper

extern "C" int load_plugins(void** records, int* count, const char* databasePath) {
  return providerhelper::AtCBoundary(
      1, [&] { return providerhelper::ReadPluginRecords(records, count, databasePath); });
}
