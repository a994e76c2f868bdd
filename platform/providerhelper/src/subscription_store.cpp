// The CIM-XML subscription store: filter records and subscription records in
// an SQLite file of the helper's own, exchanged with the provider in the
// fixed record layouts.
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "ProviderHelper.h"
#include "c_boundary.h"
#include "settings.h"
#include "sqlite_handles.h"

namespace providerhelper {

namespace {

// The size includes the terminator, so a Name holds at most 255 bytes.
constexpr std::size_t kNameSize = 256;

// Filter record: Name @0, store data @256 (512 bytes), three values.
constexpr std::size_t kFilterName = 0;
constexpr std::size_t kFilterStoreData = 256;
constexpr std::size_t kFilterStoreDataSize = 512;
// The values follow the store data directly: 256 + 512 = 768, then one every four bytes.
constexpr std::size_t kFilterValue1 = 768;
constexpr std::size_t kFilterValue2 = 772;
constexpr std::size_t kFilterValue3 = 776;

// Subscription record: the two Names, the filter values (third first), the
// enabled flag.
constexpr std::size_t kSubscriptionHandler = 0;
constexpr std::size_t kSubscriptionFilter = 256;
// Value3 comes before Value1 and Value2 here, unlike in the filter record, so the two sets of
// offsets can't be interchanged.
constexpr std::size_t kSubscriptionValue3 = 512;
constexpr std::size_t kSubscriptionValue1 = 516;
constexpr std::size_t kSubscriptionValue2 = 520;
constexpr std::size_t kSubscriptionEnabled = 524;

// Ties each layout to the size the public header declares: the last four-byte field must end
// exactly at the record's end, 776 + 4 = 780 here and 524 + 4 = 528 below.
static_assert(kFilterValue3 + 4 == PH_FILTER_RECORD_SIZE);
static_assert(kSubscriptionEnabled + 4 == PH_SUBSCRIPTION_RECORD_SIZE);

// How long SQLite keeps retrying a locked database before a call gives up with a busy error.
constexpr int kBusyTimeoutMs = 2000;

// IF NOT EXISTS lets every CreateHandle run this against a store that already has its tables. The
// two-column primary key is what makes SetSubscription replace a subscription instead of adding a
// second one.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS indication_filters ("
    " Name TEXT PRIMARY KEY NOT NULL,"
    " Value1 INTEGER NOT NULL DEFAULT 0,"
    " Value2 INTEGER NOT NULL DEFAULT 0,"
    " Value3 INTEGER NOT NULL DEFAULT 0);"
    "CREATE TABLE IF NOT EXISTS indication_subscriptions ("
    " HandlerName TEXT NOT NULL,"
    " FilterName TEXT NOT NULL,"
    " Value1 INTEGER NOT NULL DEFAULT 0,"
    " Value2 INTEGER NOT NULL DEFAULT 0,"
    " Value3 INTEGER NOT NULL DEFAULT 0,"
    " Enabled INTEGER NOT NULL DEFAULT 0,"
    " PRIMARY KEY (HandlerName, FilterName));";

// What a store handle is: one read-write connection.
struct StoreHandle {
  // Owned by the handle from CreateHandle until CloseHandle closes it.
  sqlite3* db;
};

// Handles open now, for the tests' leak check.
std::atomic<int> g_openHandles{0};

// A null handle becomes a null connection, so callers test one pointer for both cases.
sqlite3* StoreOf(void* handle) {
  return handle == nullptr ? nullptr : static_cast<StoreHandle*>(handle)->db;
}

unsigned char* Bytes(void* record) { return static_cast<unsigned char*>(record); }

// A Name field of a record; false when it is not terminated inside its 256
// bytes (the provider writes at most 255 characters).
bool ReadName(void* record, std::size_t offset, std::string_view& name) {
  const char* field = reinterpret_cast<const char*>(Bytes(record) + offset);
  // The scan stops at the field's end, so an unterminated Name gives 256 and is refused. An empty
  // Name passes with length 0. The view points into the record and is valid only as long as the
  // record's bytes stay put.
  const std::size_t length = strnlen(field, kNameSize);
  if (length == kNameSize) return false;
  name = std::string_view{field, length};
  return true;
}

std::int32_t ReadInt(void* record, std::size_t offset) {
  std::int32_t value;
  // Copying bytes avoids any demand on the record's alignment; the value is in the machine's own
  // byte order.
  std::memcpy(&value, Bytes(record) + offset, sizeof value);
  return value;
}

void WriteInt(void* record, std::size_t offset, std::int32_t value) {
  std::memcpy(Bytes(record) + offset, &value, sizeof value);
}

bool Exec(sqlite3* db, const char* sql) {
  return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// One write transaction: rolled back unless committed, so a write that fails
// anywhere leaves the store as it was.
class WriteTransaction {
 public:
  // IMMEDIATE takes the write lock at once, so waiting for another writer happens here, before any
  // statement has run, and a failure shows in open().
  explicit WriteTransaction(sqlite3* db) : db_(db), open_(Exec(db, "BEGIN IMMEDIATE")) {}
  WriteTransaction(const WriteTransaction&) = delete;
  WriteTransaction& operator=(const WriteTransaction&) = delete;
  ~WriteTransaction() {
    if (open_) Exec(db_, "ROLLBACK");
  }
  bool open() const { return open_; }
  bool Commit() {
    // A failed COMMIT leaves open_ set, so the destructor still rolls back.
    if (!open_ || !Exec(db_, "COMMIT")) return false;
    open_ = false;
    return true;
  }

 private:
  sqlite3* db_;
  bool open_;
};

int CreateHandle(void** handle) {
  if (handle == nullptr) return 1;
  *handle = nullptr;
  if (SubscriptionCallFails("PH_CreateDBHandle")) return 1;
  const std::string path = SubscriptionStorePath();
  sqlite3* raw = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  // sqlite3_open_v2 can hand back a connection even when it fails, so it gets its owner before rc
  // is checked.
  Database db{raw};
  if (rc != SQLITE_OK) return 1;
  // Set before the schema transaction, so that two openers at the same moment wait for each other
  // instead of failing.
  sqlite3_busy_timeout(db.get(), kBusyTimeoutMs);
  {
    // Declared after db, so on every early return the rollback runs while the connection is still
    // open.
    WriteTransaction schema{db.get()};
    if (!schema.open() || !Exec(db.get(), kSchema) || !schema.Commit()) return 1;
  }
  // Paired with free() in CloseHandle.
  auto* made = static_cast<StoreHandle*>(calloc(1, sizeof(StoreHandle)));
  if (made == nullptr) return 1;
  // The connection leaves its owner only once the handle exists to hold it; until then any return
  // closes it.
  made->db = db.release();
  *handle = made;
  ++g_openHandles;
  return 0;
}

int CloseHandle(void* handle) {
  if (handle == nullptr) return 1;
  auto* store = static_cast<StoreHandle*>(handle);
  // sqlite3_close refuses while statements are outstanding; the statements made here are local to
  // their calls and gone by the time those return. The handle must not be used again after this.
  sqlite3_close(store->db);
  free(store);
  --g_openHandles;
  return 0;
}

// The record is both input and output: its Name selects the row and the rest is filled in. An
// unknown Name returns 1 with the record untouched.
int GetFilter(void* handle, void* record) {
  sqlite3* db = StoreOf(handle);
  std::string_view name;
  if (db == nullptr || record == nullptr || !ReadName(record, kFilterName, name)) return 1;
  if (SubscriptionCallFails("db_get_indication_filter_cimxml")) return 1;
  Statement stmt =
      Prepare(db, "SELECT Value1, Value2, Value3 FROM indication_filters WHERE Name = ?1");
  if (!stmt || !BindText(stmt.get(), 1, name)) return 1;
  if (sqlite3_step(stmt.get()) != SQLITE_ROW) return 1;
  // Done only once a row is found. The cleared range starts after the Name field, so the key stays
  // intact.
  std::memset(Bytes(record) + kFilterStoreData, 0, kFilterStoreDataSize);
  WriteInt(record, kFilterValue1, sqlite3_column_int(stmt.get(), 0));
  WriteInt(record, kFilterValue2, sqlite3_column_int(stmt.get(), 1));
  WriteInt(record, kFilterValue3, sqlite3_column_int(stmt.get(), 2));
  return 0;
}

// Reads the two key Names of a subscription record.
bool ReadSubscriptionKey(void* record, std::string_view& handler, std::string_view& filter) {
  // The null test must come first, since ReadName dereferences the record.
  return record != nullptr && ReadName(record, kSubscriptionHandler, handler) &&
         ReadName(record, kSubscriptionFilter, filter);
}

int GetSubscription(void* handle, void* record) {
  sqlite3* db = StoreOf(handle);
  std::string_view handler, filter;
  if (db == nullptr || !ReadSubscriptionKey(record, handler, filter)) return 1;
  if (SubscriptionCallFails("db_get_indication_subscription")) return 1;
  Statement stmt = Prepare(db,
                           "SELECT Value1, Value2, Value3, Enabled FROM indication_subscriptions"
                           " WHERE HandlerName = ?1 AND FilterName = ?2");
  if (!stmt || !BindText(stmt.get(), 1, handler) || !BindText(stmt.get(), 2, filter)) return 1;
  if (sqlite3_step(stmt.get()) != SQLITE_ROW) return 1;
  // Result columns count from 0, bound parameters from 1. The named offsets turn the query's
  // Value1, Value2, Value3 order into the record's own.
  WriteInt(record, kSubscriptionValue1, sqlite3_column_int(stmt.get(), 0));
  WriteInt(record, kSubscriptionValue2, sqlite3_column_int(stmt.get(), 1));
  WriteInt(record, kSubscriptionValue3, sqlite3_column_int(stmt.get(), 2));
  WriteInt(record, kSubscriptionEnabled, sqlite3_column_int(stmt.get(), 3));
  return 0;
}

int SetSubscription(void* handle, void* record) {
  sqlite3* db = StoreOf(handle);
  std::string_view handler, filter;
  if (db == nullptr || !ReadSubscriptionKey(record, handler, filter)) return 1;
  // Declared before the statement, so the statement is finalised first and the rollback then runs
  // with nothing pending.
  WriteTransaction write{db};
  if (!write.open()) return 1;
  Statement stmt = Prepare(db,
                           "INSERT OR REPLACE INTO indication_subscriptions"
                           " (HandlerName, FilterName, Value1, Value2, Value3, Enabled)"
                           " VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
  // Handler and filter together are the key: an existing row with both Names is replaced whole,
  // and since all six columns are bound, no table default applies.
  if (!stmt || !BindText(stmt.get(), 1, handler) || !BindText(stmt.get(), 2, filter)) return 1;
  sqlite3_bind_int(stmt.get(), 3, ReadInt(record, kSubscriptionValue1));
  sqlite3_bind_int(stmt.get(), 4, ReadInt(record, kSubscriptionValue2));
  sqlite3_bind_int(stmt.get(), 5, ReadInt(record, kSubscriptionValue3));
  sqlite3_bind_int(stmt.get(), 6, ReadInt(record, kSubscriptionEnabled));
  // Reaching SQLITE_DONE completes the insert, but other connections see it only after Commit.
  if (sqlite3_step(stmt.get()) != SQLITE_DONE) return 1;
  // The injected failure strikes after the write, so it shows the rollback.
  if (SubscriptionCallFails("db_set_indication_subscription")) return 1;
  // If the commit fails, the caller gets 1 and the destructor of write undoes the insert.
  return write.Commit() ? 0 : 1;
}

// The filter comes first in the parameters but the handler is ?1 in the statement, so the bindings
// below cross over.
int DeleteSubscription(void* handle, const char* filterName, const char* handlerName) {
  sqlite3* db = StoreOf(handle);
  if (db == nullptr || filterName == nullptr || handlerName == nullptr) return 1;
  WriteTransaction write{db};
  if (!write.open()) return 1;
  Statement stmt = Prepare(db,
                           "DELETE FROM indication_subscriptions"
                           " WHERE HandlerName = ?1 AND FilterName = ?2");
  if (!stmt || !BindText(stmt.get(), 1, handlerName) || !BindText(stmt.get(), 2, filterName)) {
    return 1;
  }
  if (sqlite3_step(stmt.get()) != SQLITE_DONE) return 1;
  // Stepping a DELETE that matches no row still ends in SQLITE_DONE; only the change count tells a
  // missing subscription from a deleted one.
  if (sqlite3_changes(db) == 0) return 1;  // nothing to delete
  if (SubscriptionCallFails("db_delete_indication_subscription")) return 1;
  return write.Commit() ? 0 : 1;
}

}  // namespace

}  // namespace providerhelper

using namespace providerhelper;

extern "C" int PH_CreateDBHandle(void** handle) {
  return AtCBoundary(1, [&] { return CreateHandle(handle); });
}

// Needs no AtCBoundary: closing, freeing and the atomic decrement throw no C++ exceptions.
extern "C" int PH_CloseDBHandle(void* handle) { return CloseHandle(handle); }

extern "C" int db_get_indication_filter_cimxml(void* handle, void* filterRecord) {
  return AtCBoundary(1, [&] { return GetFilter(handle, filterRecord); });
}

extern "C" int db_get_indication_subscription(void* handle, void* subscriptionRecord) {
  return AtCBoundary(1, [&] { return GetSubscription(handle, subscriptionRecord); });
}

extern "C" int db_set_indication_subscription(void* handle, void* subscriptionRecord) {
  return AtCBoundary(1, [&] { return SetSubscription(handle, subscriptionRecord); });
}

extern "C" int db_delete_indication_subscription(void* handle, const char* filterName,
                                                 const char* handlerName) {
  return AtCBoundary(1, [&] { return DeleteSubscription(handle, filterName, handlerName); });
}

// Rises on each successful CreateHandle and falls on each CloseHandle of a non-null handle, so it
// is 0 when all are closed.
extern "C" int PH_OpenHandleCount(void) { return g_openHandles.load(); }
