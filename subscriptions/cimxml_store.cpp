// Subscriptions of CIM-XML listeners: records of the helper library's CIM-XML
// subscription store, created, switched between enabled and disabled, and
// removed. Every function opens its own store handle and closes it on every
// path.
#include <cstring>

#include "halvet/subscriptions.h"
#include "support/c_boundary.h"
#include "support/text.h"
#include "subscriptions/class_names.h"
#include "subscriptions/records.h"

namespace halvet::subscriptions {
namespace {

// A store handle, closed when the guard goes out of scope whenever the store
// handed one out (also when it reported failure along with it).
class StoreHandle {
 public:
  StoreHandle() = default;
  StoreHandle(const StoreHandle&) = delete;
  StoreHandle& operator=(const StoreHandle&) = delete;
  ~StoreHandle() {
    if (handle_ != nullptr) PH_CloseDBHandle(handle_);
  }

  // True when the store is open.
  bool Open() { return PH_CreateDBHandle(&handle_) == 0 && handle_ != nullptr; }
  void* get() const { return handle_; }

 private:
  void* handle_ = nullptr;
};

std::int32_t EnabledValue(int state) { return state == kStateEnabled ? 1 : 0; }

// True when both names fit the store's record fields whole. A name that does
// not is refused rather than cut: cut, it would name another record, or one
// that a delete by the full name never finds.
bool NamesFitTheRecord(const char* filterName, const char* handlerName) {
  return halvet::FitsFixed(filterName, kRecordNameSize) &&
         halvet::FitsFixed(handlerName, kRecordNameSize);
}

}  // namespace
}  // namespace halvet::subscriptions

using halvet::CopyFixed;
using halvet::subscriptions::EnabledValue;
using halvet::subscriptions::FilterRecord;
using halvet::subscriptions::NamesFitTheRecord;
using halvet::subscriptions::StoreHandle;
using halvet::subscriptions::SubscriptionRecord;

namespace {

int CreateStored(const char* filterName, const char* handlerName, int state) {
  if (!NamesFitTheRecord(filterName, handlerName)) return -1;
  StoreHandle store;
  if (!store.Open()) return -1;

  FilterRecord filter;
  std::memset(&filter, 0, sizeof filter);
  CopyFixed(filter.name, filterName);
  if (db_get_indication_filter_cimxml(store.get(), &filter) != 0) return -1;

  SubscriptionRecord subscription;
  std::memset(&subscription, 0, sizeof subscription);
  CopyFixed(subscription.handlerName, handlerName);
  CopyFixed(subscription.filterName, filterName);
  subscription.thirdValue = filter.thirdValue;
  subscription.firstValue = filter.firstValue;
  subscription.secondValue = filter.secondValue;
  subscription.enabled = EnabledValue(state);
  return db_set_indication_subscription(store.get(), &subscription) == 0 ? 0 : -1;
}

int SetStoredState(const char* filterName, const char* handlerName, int state) {
  if (!NamesFitTheRecord(filterName, handlerName)) return -1;
  StoreHandle store;
  if (!store.Open()) return -1;

  SubscriptionRecord subscription;
  std::memset(&subscription, 0, sizeof subscription);
  CopyFixed(subscription.handlerName, handlerName);
  CopyFixed(subscription.filterName, filterName);
  if (db_get_indication_subscription(store.get(), &subscription) != 0) return -1;

  // A modify is a transition: asking for the state the record already has is
  // refused, and the record is not written.
  std::int32_t enabled = EnabledValue(state);
  if (subscription.enabled == enabled) return -1;
  subscription.enabled = enabled;
  return db_set_indication_subscription(store.get(), &subscription) == 0 ? 0 : -1;
}

int DeleteStored(const char* filterName, const char* handlerName) {
  StoreHandle store;
  if (!store.Open()) return -1;
  return db_delete_indication_subscription(store.get(), filterName, handlerName) == 0 ? 0 : -1;
}

}  // namespace

extern "C" HALVET_EXPORT int Create_IndicationSubscriptionCIMXML(const char* filterName,
                                                                 const char* handlerName,
                                                                 int state) noexcept {
  return halvet::AtCBoundary(-1, [&] { return CreateStored(filterName, handlerName, state); });
}

extern "C" HALVET_EXPORT int Set_SubscriptionStateCIMXML(const char* filterName,
                                                         const char* handlerName,
                                                         int state) noexcept {
  return halvet::AtCBoundary(-1, [&] { return SetStoredState(filterName, handlerName, state); });
}

extern "C" HALVET_EXPORT int Delete_SubscriptionCIMXML(const char* filterName,
                                                       const char* handlerName) noexcept {
  return halvet::AtCBoundary(-1, [&] { return DeleteStored(filterName, handlerName); });
}
