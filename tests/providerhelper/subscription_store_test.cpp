// The CIM-XML subscription store: filter lookups, subscription insert,
// replace, lookup and delete in the record layouts, failed writes, and the
// count of open handles.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ProviderHelper.h"
#include "fixture.h"
#include "settings.h"

namespace {

using phtest::QueryInt;
using phtest::TempDir;

// Sets an environment variable while it lives, then restores the old value.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    const char* old = getenv(name);
    if (old != nullptr) old_ = old;
    had_ = old != nullptr;
    if (value != nullptr) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (had_) {
      setenv(name_, old_.c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::string old_;
  bool had_ = false;
};

std::int32_t IntAt(const unsigned char* record, std::size_t offset) {
  std::int32_t value;
  std::memcpy(&value, record + offset, sizeof value);
  return value;
}

void SetIntAt(unsigned char* record, std::size_t offset, std::int32_t value) {
  std::memcpy(record + offset, &value, sizeof value);
}

struct Subscription {
  unsigned char bytes[PH_SUBSCRIPTION_RECORD_SIZE] = {};

  Subscription(const char* handler, const char* filter) {
    std::strcpy(reinterpret_cast<char*>(bytes), handler);
    std::strcpy(reinterpret_cast<char*>(bytes + 256), filter);
  }
  // Third filter value @512, first @516, second @520, enabled @524.
  Subscription& Values(std::int32_t first, std::int32_t second, std::int32_t third) {
    SetIntAt(bytes, 516, first);
    SetIntAt(bytes, 520, second);
    SetIntAt(bytes, 512, third);
    return *this;
  }
  Subscription& Enabled(std::int32_t enabled) {
    SetIntAt(bytes, 524, enabled);
    return *this;
  }
};

constexpr const char* kHandler = "CIMXMLListener:bmc:1";
constexpr const char* kFilter = "IndicationFilter:CIMXML-temperature";

class SubscriptionStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(PH_CreateDBHandle(&handle_), 0);
    ASSERT_NE(handle_, nullptr);
    phtest::ExecSql(store_, std::string("INSERT INTO indication_filters VALUES ('") + kFilter +
                                "', 11, 22, 33);");
  }
  void TearDown() override {
    if (handle_ != nullptr) {
      EXPECT_EQ(PH_CloseDBHandle(handle_), 0);
    }
    EXPECT_EQ(PH_OpenHandleCount(), 0) << "a store handle stayed open";
  }

  long long Rows() const {
    return QueryInt(store_, "SELECT count(*) FROM indication_subscriptions");
  }

  // The stored record of the key, read back through the store.
  bool Get(Subscription& record) {
    return db_get_indication_subscription(handle_, record.bytes) == 0;
  }

  TempDir dir_;
  std::string store_ = dir_.File("subscriptions.db");
  ScopedEnv storePath_{"PH_SUBSCRIPTION_STORE", store_.c_str()};
  ScopedEnv noFailure_{"PH_SUBSCRIPTION_FAIL", nullptr};
  void* handle_ = nullptr;
};

// Opening creates the store with its tables; the count follows open and close.
TEST_F(SubscriptionStoreTest, HandlesAreCounted) {
  EXPECT_EQ(PH_OpenHandleCount(), 1);
  void* second = nullptr;
  ASSERT_EQ(PH_CreateDBHandle(&second), 0);
  EXPECT_EQ(PH_OpenHandleCount(), 2);
  EXPECT_EQ(PH_CloseDBHandle(second), 0);
  EXPECT_EQ(PH_OpenHandleCount(), 1);
  EXPECT_EQ(QueryInt(store_, "SELECT count(*) FROM indication_filters"), 1);
  EXPECT_NE(PH_CloseDBHandle(nullptr), 0);
}

// A filter record gets the three values at 768, 772 and 776 and its store
// part zeroed; an unknown Name is not found.
TEST_F(SubscriptionStoreTest, FindsFilterRecordsByName) {
  unsigned char filter[PH_FILTER_RECORD_SIZE];
  std::memset(filter, 0xEE, sizeof filter);
  std::strcpy(reinterpret_cast<char*>(filter), kFilter);
  ASSERT_EQ(db_get_indication_filter_cimxml(handle_, filter), 0);
  EXPECT_STREQ(reinterpret_cast<char*>(filter), kFilter);
  EXPECT_EQ(IntAt(filter, 768), 11);
  EXPECT_EQ(IntAt(filter, 772), 22);
  EXPECT_EQ(IntAt(filter, 776), 33);
  for (std::size_t i = 256; i < 768; ++i) ASSERT_EQ(filter[i], 0) << "byte " << i;

  unsigned char unknown[PH_FILTER_RECORD_SIZE] = {};
  std::strcpy(reinterpret_cast<char*>(unknown), "IndicationFilter:CIMXML-unknown");
  EXPECT_NE(db_get_indication_filter_cimxml(handle_, unknown), 0);
}

// Insert, read back, replace under the same two Names, delete.
TEST_F(SubscriptionStoreTest, InsertsReplacesFindsAndDeletes) {
  Subscription written{kHandler, kFilter};
  written.Values(11, 22, 33).Enabled(1);
  ASSERT_EQ(db_set_indication_subscription(handle_, written.bytes), 0);

  Subscription read{kHandler, kFilter};
  ASSERT_TRUE(Get(read));
  EXPECT_EQ(IntAt(read.bytes, 512), 33);
  EXPECT_EQ(IntAt(read.bytes, 516), 11);
  EXPECT_EQ(IntAt(read.bytes, 520), 22);
  EXPECT_EQ(IntAt(read.bytes, 524), 1);
  EXPECT_EQ(QueryInt(store_,
                     "SELECT Value1 * 10000 + Value2 * 100 + Value3 FROM "
                     "indication_subscriptions"),
            112233);

  Subscription replaced{kHandler, kFilter};
  replaced.Values(11, 22, 33).Enabled(0);
  ASSERT_EQ(db_set_indication_subscription(handle_, replaced.bytes), 0);
  Subscription reread{kHandler, kFilter};
  ASSERT_TRUE(Get(reread));
  EXPECT_EQ(IntAt(reread.bytes, 524), 0);
  EXPECT_EQ(Rows(), 1);

  Subscription otherHandler{"SNMPListener:0a:2", kFilter};
  EXPECT_FALSE(Get(otherHandler));

  EXPECT_EQ(db_delete_indication_subscription(handle_, kFilter, kHandler), 0);
  EXPECT_EQ(Rows(), 0);
  EXPECT_FALSE(Get(reread));
  EXPECT_NE(db_delete_indication_subscription(handle_, kFilter, kHandler), 0);
}

// Delete takes the filter Name first: swapped Names remove nothing.
TEST_F(SubscriptionStoreTest, DeleteMatchesBothNamesInTheirPlaces) {
  Subscription written{kHandler, kFilter};
  ASSERT_EQ(db_set_indication_subscription(handle_, written.bytes), 0);
  EXPECT_NE(db_delete_indication_subscription(handle_, kHandler, kFilter), 0);
  EXPECT_EQ(Rows(), 1);
}

// A Name that fills all 256 bytes of its field is refused, never read past.
TEST_F(SubscriptionStoreTest, RefusesUnterminatedNames) {
  Subscription record{kHandler, kFilter};
  std::memset(record.bytes, 'h', 256);
  EXPECT_NE(db_set_indication_subscription(handle_, record.bytes), 0);
  EXPECT_NE(db_get_indication_subscription(handle_, record.bytes), 0);
  EXPECT_EQ(Rows(), 0);
}

struct FailedWrite {
  const char* call;
  bool presetRecord;  // a record under the same Names exists before the write
};

class FailedWriteTest : public SubscriptionStoreTest,
                        public ::testing::WithParamInterface<FailedWrite> {};

// A write that fails (after its statement ran, before the commit) leaves the
// store exactly as it was.
TEST_P(FailedWriteTest, LeavesTheStoreUnchanged) {
  Subscription original{kHandler, kFilter};
  original.Values(1, 2, 3).Enabled(1);
  if (GetParam().presetRecord) {
    ASSERT_EQ(db_set_indication_subscription(handle_, original.bytes), 0);
  }
  const long long before = Rows();
  {
    ScopedEnv fail{"PH_SUBSCRIPTION_FAIL", GetParam().call};
    Subscription changed{kHandler, kFilter};
    changed.Values(7, 8, 9).Enabled(0);
    if (std::string(GetParam().call) == "db_delete_indication_subscription") {
      EXPECT_NE(db_delete_indication_subscription(handle_, kFilter, kHandler), 0);
    } else {
      EXPECT_NE(db_set_indication_subscription(handle_, changed.bytes), 0);
    }
  }
  EXPECT_EQ(Rows(), before);
  Subscription read{kHandler, kFilter};
  EXPECT_EQ(Get(read), GetParam().presetRecord);
  if (GetParam().presetRecord) {
    EXPECT_EQ(IntAt(read.bytes, 516), 1);
    EXPECT_EQ(IntAt(read.bytes, 524), 1);
  }
  // The store still takes writes afterwards: no transaction was left open.
  Subscription later{"Later:1", kFilter};
  EXPECT_EQ(db_set_indication_subscription(handle_, later.bytes), 0);
}

INSTANTIATE_TEST_SUITE_P(Writes, FailedWriteTest,
                         ::testing::Values(FailedWrite{"db_set_indication_subscription", false},
                                           FailedWrite{"db_set_indication_subscription", true},
                                           FailedWrite{"db_delete_indication_subscription", true}),
                         [](const auto& test) {
                           return std::string(test.param.call) +
                                  (test.param.presetRecord ? "_Existing" : "_New");
                         });

// The failure seam reaches every store call it names, one or several at once.
TEST_F(SubscriptionStoreTest, FailureSeamNamesCalls) {
  ScopedEnv fail{"PH_SUBSCRIPTION_FAIL",
                 "db_get_indication_subscription,PH_CreateDBHandle,"
                 "db_get_indication_filter_cimxml"};
  void* refused = &refused;
  EXPECT_NE(PH_CreateDBHandle(&refused), 0);
  EXPECT_EQ(refused, nullptr);
  EXPECT_EQ(PH_OpenHandleCount(), 1);
  unsigned char filter[PH_FILTER_RECORD_SIZE] = {};
  std::strcpy(reinterpret_cast<char*>(filter), kFilter);
  EXPECT_NE(db_get_indication_filter_cimxml(handle_, filter), 0);
  Subscription record{kHandler, kFilter};
  ASSERT_EQ(db_set_indication_subscription(handle_, record.bytes), 0);
  EXPECT_FALSE(Get(record));
}

// The store path is the helper's setting: PH_SUBSCRIPTION_STORE, or the
// default when it is unset or empty. A store that cannot be created fails.
TEST(SubscriptionStoreSettings, PathComesFromTheEnvironment) {
  {
    ScopedEnv unset{"PH_SUBSCRIPTION_STORE", nullptr};
    EXPECT_EQ(providerhelper::SubscriptionStorePath(), "/var/lib/providerhelper/subscriptions.db");
  }
  {
    ScopedEnv empty{"PH_SUBSCRIPTION_STORE", ""};
    EXPECT_EQ(providerhelper::SubscriptionStorePath(), "/var/lib/providerhelper/subscriptions.db");
  }
  TempDir dir;
  const std::string missingDir = dir.File("no/such/dir/store.db");
  ScopedEnv elsewhere{"PH_SUBSCRIPTION_STORE", missingDir.c_str()};
  EXPECT_EQ(providerhelper::SubscriptionStorePath(), missingDir);
  void* handle = &handle;
  EXPECT_NE(PH_CreateDBHandle(&handle), 0);
  EXPECT_EQ(handle, nullptr);
  EXPECT_EQ(PH_OpenHandleCount(), 0);
}

}  // namespace
