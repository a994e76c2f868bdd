// Test fixture of the subscription suite: a private directory with the CIM-XML
// subscription store and the IPMI state file, a small repository of filters,
// listener destinations and subscriptions in the in-memory object manager, and
// the provider's create, modify and delete called with its broker.
#ifndef HALVET_TESTS_SUBSCRIPTIONS_FIXTURE_H
#define HALVET_TESTS_SUBSCRIPTIONS_FIXTURE_H

#include <gtest/gtest.h>
#include <sys/types.h>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "testcimom/testcimom.h"

namespace subscriptions_test {

inline constexpr char kNamespace[] = "root/interop";

// What a provider call answered.
struct Outcome {
  CMPIrc rc = CMPI_RC_OK;
  std::string message;  // "" when the status had none
  bool operator==(const Outcome&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Outcome& outcome);

// The subscription a test creates, modifies or deletes, and how its object
// path and instance are made. The defaults describe a valid SNMP subscription
// on IPMI event filter 7 (policy 3), channel 0x0a, destination 2, enabled.
struct Subscription {
  std::string subscriptionClass = "CIM_IndicationSubscription";
  std::string filterClass = "CIM_IndicationFilter";
  testcimom::Value filterName = testcimom::Value::String("IndicationFilter:IPMIPEF-3-7");
  std::string handlerClass = "CIM_ListenerDestinationSNMP";
  testcimom::Value handlerName = testcimom::Value::String("snmp:0a:2");
  // Keys of the subscription path.
  bool withFilterKey = true;
  bool withHandlerKey = true;
  bool filterKeyIsText = false;  // the Filter key holds a string, not a reference
  // Keys of the two references: "Name", or "SystemName" instead.
  bool filterReferenceHasName = true;
  bool handlerReferenceHasName = true;
  // SubscriptionState of the instance handed to create and modify.
  std::optional<testcimom::Value> state = testcimom::Value::Uint16(2);

  testcimom::Path FilterPath() const;
  testcimom::Path HandlerPath() const;
  testcimom::Path SubscriptionPath() const;
  testcimom::Instance SubscriptionInstance() const;
};

// What the repository holds besides the classes.
struct Repository {
  bool filter = true;         // the filter instance of the subscription
  bool handler = true;        // the handler instance
  bool subscription = false;  // the subscription instance itself
};

// The CIM-XML subscription store file, read and preset with SQL. Every insert,
// update and delete of a subscription record is counted (a trigger kept in the
// test's copy of the store), so a test can tell "not written" from "written
// with the same values".
class CimxmlStore {
 public:
  struct Record {
    std::string handler;
    std::string filter;
    int value1 = 0;
    int value2 = 0;
    int value3 = 0;
    int enabled = 0;
    bool operator==(const Record&) const = default;
  };

  explicit CimxmlStore(std::string path);
  // Creates the store's tables (through the helper library) and the counter.
  void Prepare();
  void AddFilter(const std::string& name, int value1, int value2, int value3);
  void AddSubscription(const Record& record);
  std::vector<Record> Subscriptions() const;
  // Subscription records written since Prepare (the test's own inserts count).
  int Writes() const;

 private:
  void Exec(const std::string& sql) const;
  std::string path_;
};
std::ostream& operator<<(std::ostream& out, const CimxmlStore::Record& record);

using AlertEntry = std::array<std::uint8_t, 3>;

// The IPMI state file of the libipmi stand-in.
class IpmiState {
 public:
  explicit IpmiState(std::string path) : path_(std::move(path)) {}
  void Write(const std::string& text) const;
  std::string Text() const;
  // Changes with every write of the stand-in (it renames a new file in).
  ino_t Inode() const;
  // The alert policy table as libipmi reads it (entries 1..count).
  std::vector<AlertEntry> Alerts() const;

 private:
  std::string path_;
};

// A usual state: event filter 7 with alert policy 3 (byte 2 is 0x53: group
// control selector 5 in bits 6-4, which must not leak into the entry), alert
// entry 1 in use by another subscription, entries 2..4 free.
std::string DefaultIpmiState();

// Everything a table case may change before its call.
struct CaseSetup {
  Subscription subscription;
  Repository repository;
  std::vector<std::pair<std::string, std::string>> env;
  std::vector<testcimom::Fault> faults;
  std::string ipmiState = DefaultIpmiState();
  // Fail the n-th up-call named `function` with rc and message (found by
  // trying the fault at each call in turn).
  struct NthFault {
    std::string function;
    int n = 1;
    CMPIrc rc = CMPI_RC_ERR_FAILED;
    std::string message;
  };
  std::optional<NthFault> nthFault;
};

// A fault on the first up-call named `function`.
testcimom::Fault FailCall(const char* function, CMPIrc rc, const char* message);

enum class Operation { Create, Modify, Delete };

class SubscriptionTest : public ::testing::Test {
 protected:
  // Everything both stores hold, to show that a call changed nothing.
  struct Snapshot {
    std::vector<CimxmlStore::Record> records;
    int writes = 0;
    std::string ipmiText;
    ino_t ipmiInode = 0;
  };

  void SetUp() override;
  void TearDown() override;
  // What both stores hold before a test: the CIM-XML filter kCimxmlFilter
  // (values 11, 22, 33). Fixtures of existing subscriptions add theirs.
  virtual void PresetStores();
  // Both stores as new: the store file made again, PresetStores, and
  // `ipmiState` in the state file.
  void ResetStores(const std::string& ipmiState);

  // A fresh object manager holding the classes and what `repository` asks.
  std::unique_ptr<testcimom::ObjectManager> MakeObjectManager(const Subscription& subscription,
                                                              const Repository& repository) const;

  // One provider call in a request of its own, after injecting `faults`.
  Outcome Create(const Subscription& subscription, const Repository& repository = {},
                 const std::vector<testcimom::Fault>& faults = {});
  Outcome Modify(const Subscription& subscription,
                 const Repository& repository = {true, true, true},
                 const std::vector<testcimom::Fault>& faults = {});
  Outcome Delete(const Subscription& subscription,
                 const Repository& repository = {true, true, true},
                 const std::vector<testcimom::Fault>& faults = {});
  // The same for `operation`. With `invocationFlags` the request's context
  // brings them as "CMPIInvocationFlags"; `flagsAfter`, when given, receives
  // that entry as the call left it (nullopt when absent).
  Outcome Run(Operation operation, const Subscription& subscription, const Repository& repository,
              const std::vector<testcimom::Fault>& faults,
              std::optional<CMPIUint32> invocationFlags = std::nullopt,
              std::optional<testcimom::Value>* flagsAfter = nullptr);
  // Runs a table case: its stores, variables and faults, and with nthFault the
  // search for that call (stores made again before every try). Returns the
  // outcome; `before` receives both stores as they were before the call.
  Outcome RunCase(Operation operation, const CaseSetup& setup, Snapshot* before);

  // Sets a variable for the rest of the test.
  void SetEnv(const std::string& name, const std::string& value);

  Snapshot Take() const;
  void ExpectUnchanged(const Snapshot& before) const;

  std::string directory_;
  std::unique_ptr<CimxmlStore> store_;
  std::unique_ptr<IpmiState> ipmi_;

  // Of the last Run: up-calls made and injected faults that struck.
  std::uint64_t lastUpCalls_ = 0;
  std::uint64_t lastFaultsHit_ = 0;

 private:
  std::vector<std::string> setVariables_;
};

// The state of ExistingSubscriptionTest: DefaultIpmiState() plus alert entry 2
// of the default subscription (policy 3, channel 0x0a, destination 2),
// disabled.
std::string ExistingIpmiState();

// Subscriptions that exist: the repository holds them (Existing()), the
// CIM-XML store holds the disabled record of CimxmlSubscription(), the alert
// table the disabled entry 2 of Subscription().
class ExistingSubscriptionTest : public SubscriptionTest {
 protected:
  void SetUp() override;
  void PresetStores() override;
  static CaseSetup Existing();
};

// The filter and handler Names of the CIM-XML subscription used by the tests.
inline constexpr char kCimxmlFilter[] = "IndicationFilter:CIMXML-temperature";
inline constexpr char kCimxmlHandler[] = "http://listener.example:5988";
Subscription CimxmlSubscription(int state = 2);

}  // namespace subscriptions_test

#endif
