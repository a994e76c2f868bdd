// The records the subscription code exchanges with the CIM-XML subscription
// store and with libipmi, laid out byte for byte as both sides expect.
#ifndef HALVET_SUBSCRIPTIONS_RECORDS_H
#define HALVET_SUBSCRIPTIONS_RECORDS_H

#include <cstddef>
#include <cstdint>

#include "ipmi.h"
#include "ProviderHelper.h"

namespace halvet::subscriptions {

inline constexpr std::size_t kRecordNameSize = 256;

// A filter of the CIM-XML store. The provider writes the Name as the lookup
// key; the store fills the rest. The three values travel on into the
// subscription record; their meaning is the store's.
struct FilterRecord {
  char name[kRecordNameSize];
  unsigned char storeData[512];
  std::int32_t firstValue;
  std::int32_t secondValue;
  std::int32_t thirdValue;
};
static_assert(sizeof(FilterRecord) == PH_FILTER_RECORD_SIZE);
static_assert(offsetof(FilterRecord, storeData) == 256);
static_assert(offsetof(FilterRecord, firstValue) == 768);
static_assert(offsetof(FilterRecord, secondValue) == 772);
static_assert(offsetof(FilterRecord, thirdValue) == 776);

// A subscription of the CIM-XML store, keyed by its handler and filter Names.
struct SubscriptionRecord {
  char handlerName[kRecordNameSize];
  char filterName[kRecordNameSize];
  std::int32_t thirdValue;
  std::int32_t firstValue;
  std::int32_t secondValue;
  std::int32_t enabled;  // 1 enabled, 0 disabled
};
static_assert(sizeof(SubscriptionRecord) == PH_SUBSCRIPTION_RECORD_SIZE);
static_assert(offsetof(SubscriptionRecord, filterName) == 256);
static_assert(offsetof(SubscriptionRecord, thirdValue) == 512);
static_assert(offsetof(SubscriptionRecord, firstValue) == 516);
static_assert(offsetof(SubscriptionRecord, secondValue) == 520);
static_assert(offsetof(SubscriptionRecord, enabled) == 524);

// The last argument of every libipmi call.
inline constexpr int kIpmiTimeout = 30;

// IPMI 2.0 alert policy table entry, 3 bytes:
//   byte 0: bits 7-4 policy number, bit 3 enabled, bits 2-0 policy action
//   byte 1: bits 7-4 channel number, bits 3-0 destination selector
//   byte 2: alert string key
inline constexpr unsigned char kAlertEnabledBit = 0x08;
// Byte 2 of an IPMI 2.0 event filter table entry holds the alert policy
// number in its low four bits.
inline constexpr std::size_t kPefAlertPolicyByte = 2;

}  // namespace halvet::subscriptions

#endif
