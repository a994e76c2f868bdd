// The subscription suite's fixture: private store files, the repository, and
// the provider calls.
#include "fixture.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "halvet/subscriptions.h"
#include "ipmi.h"
#include "ProviderHelper.h"

namespace subscriptions_test {

using testcimom::Instance;
using testcimom::Path;
using testcimom::Value;

// Found by argument-dependent lookup, so a failed EXPECT_EQ on an Outcome prints readable text
// instead of raw bytes; a default Outcome prints as {rc 0, ""}.
std::ostream& operator<<(std::ostream& out, const Outcome& outcome) {
  return out << "{rc " << outcome.rc << ", \"" << outcome.message << "\"}";
}

std::ostream& operator<<(std::ostream& out, const CimxmlStore::Record& record) {
  return out << "{" << record.handler << " | " << record.filter << " | " << record.value1 << ","
             << record.value2 << "," << record.value3 << " enabled " << record.enabled << "}";
}

// ---- the subscription under test ---------------------------------------------

namespace {

// Either way the path gets exactly one key. Without withName the given name is dropped and the key
// is SystemName, which makes a well-formed reference that lacks the key a filter or handler is
// looked up by.
Path MakePath(const std::string& className, bool withName, const Value& name) {
  Path path;
  path.nameSpace = kNamespace;
  path.className = className;
  if (withName) {
    path.SetKey("Name", name);
  } else {
    path.SetKey("SystemName", Value::String("bmc"));
  }
  return path;
}

}  // namespace

Path Subscription::FilterPath() const {
  return MakePath(filterClass, filterReferenceHasName, filterName);
}

Path Subscription::HandlerPath() const {
  return MakePath(handlerClass, handlerReferenceHasName, handlerName);
}

Path Subscription::SubscriptionPath() const {
  Path path;
  path.nameSpace = kNamespace;
  path.className = subscriptionClass;
  if (withFilterKey) {
    // The text form carries the same filter path, turned into a string, so a case that sets
    // filterKeyIsText differs from the usual one in the type of the key and not in what it names.
    path.SetKey("Filter", filterKeyIsText ? Value::String(testcimom::ToText(FilterPath()))
                                          : Value::Ref(FilterPath()));
  }
  if (withHandlerKey) path.SetKey("Handler", Value::Ref(HandlerPath()));
  return path;
}

Instance Subscription::SubscriptionInstance() const {
  Instance instance;
  instance.path = SubscriptionPath();
  // The path's keys are copied in as properties, so path and instance agree. A key left out by
  // withFilterKey or withHandlerKey is therefore missing from both.
  for (const auto& key : instance.path.keys) instance.Set(key.name, key.value);
  if (state) instance.Set("SubscriptionState", *state);
  return instance;
}

Subscription CimxmlSubscription(int state) {
  Subscription subscription;
  subscription.filterName = Value::String(kCimxmlFilter);
  subscription.handlerClass = "CIM_ListenerDestinationCIMXML";
  subscription.handlerName = Value::String(kCimxmlHandler);
  // The cast wraps a value outside 0..65535: -1 would be stored as 65535.
  subscription.state = Value::Uint16(static_cast<std::uint16_t>(state));
  return subscription;
}

// ---- CIM-XML store -------------------------------------------------------------

namespace {

struct Connection {
  explicit Connection(const std::string& path) {
    // Without SQLITE_OPEN_CREATE a missing store file is an error here, instead of quietly
    // becoming a new, empty database.
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
      // SQLite can hand back a connection even when opening fails, and the destructor does not run
      // for a constructor that throws, so the handle has to be closed here.
      sqlite3_close(db);
      throw std::runtime_error("cannot open " + path);
    }
  }
  ~Connection() { sqlite3_close(db); }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  sqlite3* db = nullptr;
};

struct Statement {
  Statement(sqlite3* db, const std::string& sql) {
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
      // The message belongs to the connection, so it is copied into the exception while the
      // connection is still open. SQLite leaves stmt null when prepare fails, so there is nothing
      // to finalize.
      throw std::runtime_error("cannot prepare " + sql + ": " + sqlite3_errmsg(db));
    }
  }
  ~Statement() { sqlite3_finalize(stmt); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  std::string Text(int column) const {
    // SQL NULL comes back as a null pointer and is read as "". SQLite's buffer lasts only until
    // the next step or finalize, hence the copy into a string.
    const unsigned char* text = sqlite3_column_text(stmt, column);
    return text == nullptr ? std::string{} : reinterpret_cast<const char*>(text);
  }
  sqlite3_stmt* stmt = nullptr;
};

// Makes an SQL string literal by doubling each single quote inside the text: it's becomes 'it''s'.
// Without that, a quote in a name would end the literal early.
std::string Quote(const std::string& text) {
  std::string out = "'";
  for (char c : text) {
    out += c;
    if (c == '\'') out += '\'';
  }
  return out + "'";
}

}  // namespace

CimxmlStore::CimxmlStore(std::string path) : path_(std::move(path)) {}

// Opens a connection for this one call, so the test holds no lock on the store while the provider
// works. The text may hold several statements; the first that fails ends the run with an
// exception, and those before it stay done.
void CimxmlStore::Exec(const std::string& sql) const {
  Connection connection(path_);
  char* error = nullptr;
  if (sqlite3_exec(connection.db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
    std::string reason = error == nullptr ? "?" : error;
    // The message was allocated by SQLite and must go back through sqlite3_free, after its text
    // has been copied.
    sqlite3_free(error);
    throw std::runtime_error("sql failed: " + sql + ": " + reason);
  }
}

void CimxmlStore::Prepare() {
  // The helper library makes its tables, past any failure a test asked for.
  std::optional<std::string> fail;
  // Copied into a string because the pointer from getenv need not stay valid once the variable is
  // unset.
  if (const char* value = std::getenv("PH_SUBSCRIPTION_FAIL")) fail = value;
  ::unsetenv("PH_SUBSCRIPTION_FAIL");
  void* handle = nullptr;
  int opened = PH_CreateDBHandle(&handle);
  // Closed before Exec opens the file itself, and also when opening failed but still left a
  // handle, so that TearDown finds no handle counted as open.
  if (handle != nullptr) PH_CloseDBHandle(handle);
  if (fail) ::setenv("PH_SUBSCRIPTION_FAIL", fail->c_str(), 1);
  ASSERT_EQ(opened, 0) << "the store cannot be created at " << path_;
  // The triggers are stored in the database file, so they also fire for writes made through the
  // provider's own connection. They run once per row: a DELETE that removes two records adds 2.
  // Filters are not watched, so AddFilter leaves the count at 0. CREATE TABLE without IF NOT
  // EXISTS means this can run only once per store file.
  Exec(
      "CREATE TABLE test_writes (n INTEGER NOT NULL);"
      "INSERT INTO test_writes VALUES (0);"
      "CREATE TRIGGER test_count_insert AFTER INSERT ON indication_subscriptions"
      " BEGIN UPDATE test_writes SET n = n + 1; END;"
      "CREATE TRIGGER test_count_update AFTER UPDATE ON indication_subscriptions"
      " BEGIN UPDATE test_writes SET n = n + 1; END;"
      "CREATE TRIGGER test_count_delete AFTER DELETE ON indication_subscriptions"
      " BEGIN UPDATE test_writes SET n = n + 1; END;");
}

void CimxmlStore::AddFilter(const std::string& name, int value1, int value2, int value3) {
  std::ostringstream sql;
  sql << "INSERT INTO indication_filters (Name, Value1, Value2, Value3) VALUES (" << Quote(name)
      << ", " << value1 << ", " << value2 << ", " << value3 << ");";
  Exec(sql.str());
}

void CimxmlStore::AddSubscription(const Record& record) {
  std::ostringstream sql;
  sql << "INSERT INTO indication_subscriptions"
         " (HandlerName, FilterName, Value1, Value2, Value3, Enabled) VALUES ("
      << Quote(record.handler) << ", " << Quote(record.filter) << ", " << record.value1 << ", "
      << record.value2 << ", " << record.value3 << ", " << record.enabled << ");";
  Exec(sql.str());
}

std::vector<CimxmlStore::Record> CimxmlStore::Subscriptions() const {
  Connection connection(path_);
  // Declared after the connection so that it is destroyed first; SQLite refuses to close a
  // connection that still has an unfinalized statement. The ORDER BY lets two snapshots be
  // compared as vectors, whatever order the rows were written in.
  Statement select(connection.db,
                   "SELECT HandlerName, FilterName, Value1, Value2, Value3, Enabled"
                   " FROM indication_subscriptions ORDER BY HandlerName, FilterName");
  std::vector<Record> records;
  while (sqlite3_step(select.stmt) == SQLITE_ROW) {
    records.push_back({select.Text(0), select.Text(1), sqlite3_column_int(select.stmt, 2),
                       sqlite3_column_int(select.stmt, 3), sqlite3_column_int(select.stmt, 4),
                       sqlite3_column_int(select.stmt, 5)});
  }
  return records;
}

int CimxmlStore::Writes() const {
  Connection connection(path_);
  Statement select(connection.db, "SELECT n FROM test_writes");
  if (sqlite3_step(select.stmt) != SQLITE_ROW) throw std::runtime_error("no write counter");
  return sqlite3_column_int(select.stmt, 0);
}

// ---- IPMI state ----------------------------------------------------------------

void IpmiState::Write(const std::string& text) const {
  // Truncates an existing file in place, so its inode stays the same. A snapshot must be taken
  // after this call, or the changed text would look like the provider's work.
  std::ofstream out(path_, std::ios::trunc);
  out << text;
  if (!out) throw std::runtime_error("cannot write " + path_);
}

std::string IpmiState::Text() const {
  // A file that cannot be opened reads as "", without an error.
  std::ifstream in(path_);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

ino_t IpmiState::Inode() const {
  struct stat info {};
  // 0 stands for a file that cannot be examined, so a state file that vanishes during a call still
  // shows up as a changed inode.
  if (::stat(path_.c_str(), &info) != 0) return 0;
  return info.st_ino;
}

std::vector<AlertEntry> IpmiState::Alerts() const {
  // Read past any failure the test asked for.
  std::optional<std::string> fail;
  if (const char* value = std::getenv("IPMI_FAIL")) fail = value;
  ::unsetenv("IPMI_FAIL");
  unsigned char session[IPMI_SESSION_RECORD_SIZE] = {};
  unsigned char table[IPMI_ALERT_TABLE_SIZE] = {};
  unsigned char count = 0;
  // The table is read only if the session was opened. The result is kept until the session is
  // closed and IPMI_FAIL restored, so that a failed read throws without leaving either one
  // altered.
  bool read = CreateIPMISession(session) == 0 && CIM_GetAlertTable(session, table, &count, 30) == 0;
  CloseIPMISession(session);
  if (fail) ::setenv("IPMI_FAIL", fail->c_str(), 1);
  if (!read) throw std::runtime_error("cannot read the alert table");
  std::vector<AlertEntry> entries;
  for (int i = 0; i < count; ++i) {
    // Three bytes an entry, numbered from 1 in the table but from 0 here: entry 2 is bytes 3 to 5
    // and lands at index 1.
    entries.push_back({table[3 * i], table[3 * i + 1], table[3 * i + 2]});
  }
  return entries;
}

std::string DefaultIpmiState() {
  return "# event filter 7: alert policy 3, group control selector 5 above it\n"
         "pef 7 c0 01 53 00 ff ff ff ff ff ff ff 00 00 00 00 00 00 00 00 00\n"
         "pef-entries 10\n"
         "# entry 1: policy 1, enabled, channel 9, destination 1\n"
         "alert 1 18 91 00\n"
         "alert-entries 4\n";
}

// ---- fixture -------------------------------------------------------------------

void SubscriptionTest::SetUp() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base != nullptr && base[0] != '\0' ? base : "/tmp") +
                        "/halvet-subscriptions-XXXXXX";
  // mkdtemp replaces the X's in the string itself. directory_ is set only once that has worked, so
  // TearDown never removes a directory that was not made here.
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  directory_ = pattern;
  ::unsetenv("IPMI_FAIL");
  ::unsetenv("PH_SUBSCRIPTION_FAIL");
  // PH_CreateDBHandle is given no path, so this variable must name the same file as store_, and
  // must be set before ResetStores has the library create the tables.
  SetEnv("PH_SUBSCRIPTION_STORE", directory_ + "/subscriptions.db");
  SetEnv("IPMI_STATE_FILE", directory_ + "/ipmi.state");
  store_ = std::make_unique<CimxmlStore>(directory_ + "/subscriptions.db");
  ipmi_ = std::make_unique<IpmiState>(directory_ + "/ipmi.state");
  ResetStores(DefaultIpmiState());
}

void SubscriptionTest::PresetStores() { store_->AddFilter(kCimxmlFilter, 11, 22, 33); }

// The old file must go first, since Prepare cannot create its counter table twice; on the first
// call there is nothing to remove, which is no error. PresetStores needs the tables from Prepare.
// It is virtual, so a derived fixture's records are added here too, even when SetUp of the base
// makes the call.
void SubscriptionTest::ResetStores(const std::string& ipmiState) {
  std::filesystem::remove(directory_ + "/subscriptions.db");
  store_->Prepare();
  PresetStores();
  ipmi_->Write(ipmiState);
}

testcimom::Fault FailCall(const char* function, CMPIrc rc, const char* message) {
  testcimom::Fault fault;
  fault.function = function;
  fault.rc = rc;
  fault.message = message;
  fault.times = 1;
  return fault;
}

void SubscriptionTest::TearDown() {
  // Every store handle and IPMI session the provider opened is closed again.
  EXPECT_EQ(PH_OpenHandleCount(), 0);
  EXPECT_EQ(IPMI_OpenSessionCount(), 0);
  for (const std::string& name : setVariables_) ::unsetenv(name.c_str());
  ::unsetenv("IPMI_FAIL");
  ::unsetenv("PH_SUBSCRIPTION_FAIL");
  // Empty when SetUp could not make the directory.
  if (!directory_.empty()) std::filesystem::remove_all(directory_);
}

void SubscriptionTest::SetEnv(const std::string& name, const std::string& value) {
  ::setenv(name.c_str(), value.c_str(), 1);
  // TearDown unsets every name listed here; it does not bring back a value from before the test. A
  // name listed twice is simply unset twice.
  setVariables_.push_back(name);
}

std::unique_ptr<testcimom::ObjectManager> SubscriptionTest::MakeObjectManager(
    const Subscription& subscription, const Repository& repository) const {
  auto om = std::make_unique<testcimom::ObjectManager>();
  auto add = [&](const char* name, const char* superClass, std::vector<std::string> keys) {
    testcimom::ClassDef def;
    def.name = name;
    def.superClass = superClass;
    def.nameSpace = kNamespace;
    def.keys = std::move(keys);
    om->AddClass(def);
  };
  add("CIM_IndicationFilter", "", {"Name"});
  add("CIM_ListenerDestination", "", {"Name"});
  add("CIM_ListenerDestinationCIMXML", "CIM_ListenerDestination", {});
  add("CIM_ListenerDestinationSNMP", "CIM_ListenerDestination", {});
  add("CIM_ListenerDestinationSMTP", "CIM_ListenerDestination", {});
  add("CIM_IndicationSubscription", "", {"Filter", "Handler"});

  auto addEnd = [&](const Path& path, const Value& name, bool hasName) {
    // No instance is added for a path without a Name key, nor for a class not declared above, so a
    // case may use an unknown class name. The classes must therefore be added before this runs.
    if (!hasName || !om->FindClass(kNamespace, path.className)) return;
    Instance instance;
    instance.path = path;
    instance.Set("Name", name);
    om->AddInstance(instance);
  };
  if (repository.filter) {
    addEnd(subscription.FilterPath(), subscription.filterName, subscription.filterReferenceHasName);
  }
  if (repository.handler) {
    addEnd(subscription.HandlerPath(), subscription.handlerName,
           subscription.handlerReferenceHasName);
  }
  if (repository.subscription) {
    // Works on a copy with the usual class and state 2, so a case with an odd class or no state
    // still meets an ordinary stored subscription. The Filter and Handler keys stay those of the
    // case.
    Subscription stored = subscription;
    stored.subscriptionClass = "CIM_IndicationSubscription";
    stored.state = Value::Uint16(2);
    om->AddInstance(stored.SubscriptionInstance());
  }
  return om;
}

Outcome SubscriptionTest::Run(Operation operation, const Subscription& subscription,
                              const Repository& repository,
                              const std::vector<testcimom::Fault>& faults,
                              std::optional<CMPIUint32> invocationFlags,
                              std::optional<testcimom::Value>* flagsAfter) {
  auto om = MakeObjectManager(subscription, repository);
  testcimom::Request request(*om);
  if (invocationFlags) request.SetInvocationFlags(*invocationFlags);
  CMPIObjectPath* op = om->NewPath(subscription.SubscriptionPath());
  CMPIInstance* inst = om->NewInstance(subscription.SubscriptionInstance());
  // Building the arguments comes before the reset, so up-call 1 is the first one counted for the
  // provider call. Fault positions and lastUpCalls_ both rest on this.
  om->ResetCounters();
  for (const testcimom::Fault& fault : faults) om->InjectFault(fault);

  CMPIStatus status{CMPI_RC_OK, nullptr};
  switch (operation) {
    case Operation::Create:
      status = CreateInstance_Association(nullptr, request.Context(), request.Result(), op, inst,
                                          om->Broker());
      break;
    case Operation::Modify:
      status = SetInstance_Association(nullptr, request.Context(), request.Result(), op, inst,
                                       nullptr, om->Broker());
      break;
    case Operation::Delete:
      status = DeleteInstance_Association(nullptr, request.Context(), request.Result(), op,
                                          om->Broker());
      break;
  }
  // Kept in members because the object manager ends with this call; RunCase and the fault sweep
  // use the counts to bound their loops.
  lastUpCalls_ = om->UpCalls();
  lastFaultsHit_ = om->FaultsHit();
  if (flagsAfter != nullptr) *flagsAfter = request.ContextEntry("CMPIInvocationFlags");
  // The text lives in the request's memory: read it before the request ends.
  return {status.rc, testcimom::StringText(status.msg)};
}

Outcome SubscriptionTest::RunCase(Operation operation, const CaseSetup& setup, Snapshot* before) {
  // Comes before the case's variables are set. In the search below the stores are made again with
  // those variables in force, which is why Prepare sets PH_SUBSCRIPTION_FAIL aside.
  ResetStores(setup.ipmiState);
  for (const auto& [name, value] : setup.env) SetEnv(name, value);
  if (!setup.nthFault) {
    *before = Take();
    // setup.faults is used only on this path; the search for an n-th call injects its own single
    // fault and ignores that list.
    return Run(operation, setup.subscription, setup.repository, setup.faults);
  }
  // Try the fault at every up-call in turn; the n-th try that strikes is the
  // n-th call of that name.
  const CaseSetup::NthFault& wanted = *setup.nthFault;
  int strikes = 0;
  for (std::uint64_t call = 1; call < 1000; ++call) {
    ResetStores(setup.ipmiState);
    *before = Take();
    testcimom::Fault fault = FailCall(wanted.function.c_str(), wanted.rc, wanted.message.c_str());
    fault.atCall = call;
    Outcome outcome = Run(operation, setup.subscription, setup.repository, {fault});
    // If the provider calls A, B, A and the second A is wanted, try 1 strikes (1), try 2 lands on
    // B and does not, and try 3 strikes (2) and is returned. Each earlier strike belonged to a run
    // of its own, so the returned run met just one fault.
    if (lastFaultsHit_ > 0 && ++strikes == wanted.n) return outcome;
    // A try beyond the last up-call cannot strike, and neither can later ones: with 5 up-calls the
    // search stops after try 6.
    if (call > lastUpCalls_) break;
  }
  ADD_FAILURE() << "no call " << wanted.n << " of " << wanted.function;
  // A default Outcome reads as success, so it is the failure added above that marks the test as
  // failed.
  return {};
}

Outcome SubscriptionTest::Create(const Subscription& subscription, const Repository& repository,
                                 const std::vector<testcimom::Fault>& faults) {
  return Run(Operation::Create, subscription, repository, faults);
}

Outcome SubscriptionTest::Modify(const Subscription& subscription, const Repository& repository,
                                 const std::vector<testcimom::Fault>& faults) {
  return Run(Operation::Modify, subscription, repository, faults);
}

Outcome SubscriptionTest::Delete(const Subscription& subscription, const Repository& repository,
                                 const std::vector<testcimom::Fault>& faults) {
  return Run(Operation::Delete, subscription, repository, faults);
}

SubscriptionTest::Snapshot SubscriptionTest::Take() const {
  // The values must follow the order of Snapshot's members.
  return {store_->Subscriptions(), store_->Writes(), ipmi_->Text(), ipmi_->Inode()};
}

void SubscriptionTest::ExpectUnchanged(const Snapshot& before) const {
  // Stricter than comparing contents: the write count and the inode also reveal a rewrite with
  // equal values. `before` must come from after the last ResetStores, because that starts the
  // count afresh.
  Snapshot now = Take();
  EXPECT_EQ(now.records, before.records);
  EXPECT_EQ(now.writes, before.writes) << "a subscription record was written";
  EXPECT_EQ(now.ipmiText, before.ipmiText);
  EXPECT_EQ(now.ipmiInode, before.ipmiInode) << "the IPMI state file was written";
}

// The entry is appended as a line of its own, which relies on DefaultIpmiState() ending in a
// newline.
std::string ExistingIpmiState() { return DefaultIpmiState() + "alert 2 30 a2 00\n"; }

void ExistingSubscriptionTest::SetUp() {
  SubscriptionTest::SetUp();
  // The base SetUp has just written the default state, so it is replaced here. The CIM-XML record
  // needs no such step, as it came in through the virtual PresetStores.
  ipmi_->Write(ExistingIpmiState());
}

void ExistingSubscriptionTest::PresetStores() {
  SubscriptionTest::PresetStores();
  // The values repeat those of the filter preset by the base, with enabled 0. This insert fires
  // the trigger, so Writes() starts at 1 in these tests.
  store_->AddSubscription({kCimxmlHandler, kCimxmlFilter, 11, 22, 33, 0});
}

CaseSetup ExistingSubscriptionTest::Existing() {
  CaseSetup setup;
  setup.repository = {true, true, true};
  // Needed besides SetUp, because RunCase and the fault sweep reset the stores from the setup's
  // text and would otherwise lose entry 2.
  setup.ipmiState = ExistingIpmiState();
  return setup;
}

}  // namespace subscriptions_test
