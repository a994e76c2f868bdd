// Subscriptions of SNMP and SMTP listeners: entries of the controller's IPMI
// alert policy table, created from an event filter, switched between enabled
// and disabled, and freed. Every function opens its own IPMI session and
// closes it on every path.
#include <algorithm>
#include <cstring>

#include "halvet/subscriptions.h"
#include "subscriptions/class_names.h"
#include "subscriptions/records.h"

namespace halvet::subscriptions {
namespace {

// An IPMI session in its 42-byte record. Closed when the guard goes out of
// scope once an open was tried, also when the open failed: libipmi wants the
// close after every use.
class IpmiSession {
 public:
  IpmiSession() = default;
  IpmiSession(const IpmiSession&) = delete;
  IpmiSession& operator=(const IpmiSession&) = delete;
  ~IpmiSession() {
    if (tried_) CloseIPMISession(record_);
  }

  bool Open() {
    tried_ = true;
    return CreateIPMISession(record_) == 0;
  }
  void* get() { return record_; }

 private:
  unsigned char record_[IPMI_SESSION_RECORD_SIZE] = {};
  bool tried_ = false;
};

// The alert policy table as libipmi delivers it: entries numbered from 1.
class AlertTable {
 public:
  bool Read(IpmiSession& session) {
    return CIM_GetAlertTable(session.get(), bytes_, &count_, kIpmiTimeout) == 0;
  }
  // Entries that can be used: the count the library reported, never more than
  // the buffer holds.
  int Count() const { return std::min<int>(count_, IPMI_ALERT_TABLE_ENTRIES); }
  unsigned char* Entry(int number) { return bytes_ + (number - 1) * IPMI_ALERT_ENTRY_SIZE; }

 private:
  unsigned char bytes_[IPMI_ALERT_TABLE_SIZE] = {};
  unsigned char count_ = 0;
};

// An entry whose destination bytes are both 0 belongs to no one.
bool IsFree(const unsigned char* entry) { return entry[1] == 0 && entry[2] == 0; }

// True when `entry` is the subscription's: its policy number, channel number
// and destination selector. A free entry belongs to no subscription, so a
// modify or delete of numbers that read as 0 (unreadable Names) can never
// touch free entries, in particular never turn one into an enabled entry.
// Each number is compared by its low four bits, the part of it that a create
// stores in its four-bit field: a wider number (channel 0x1a, destination 18)
// still finds the entry its create wrote, so its delete does not answer
// success while the entry stays in use.
bool BelongsTo(const unsigned char* entry, unsigned char policy, unsigned char channel,
               unsigned char destination) {
  if (IsFree(entry)) return false;
  return (entry[0] >> 4) == (policy & 0x0F) && (entry[1] >> 4) == (channel & 0x0F) &&
         (entry[1] & 0x0F) == (destination & 0x0F);
}

// The first free entry, counting from 1; 0 when the table is empty or full.
int FirstFreeEntry(AlertTable& table) {
  for (int number = 1; number <= table.Count(); ++number) {
    if (IsFree(table.Entry(number))) return number;
  }
  return 0;
}

bool WriteEntry(IpmiSession& session, int number, const unsigned char* value) {
  unsigned char entry[IPMI_ALERT_ENTRY_SIZE];
  std::memcpy(entry, value, sizeof entry);
  return CIM_SetAnAlertEntry(session.get(), static_cast<unsigned char>(number), entry,
                             kIpmiTimeout) == 0;
}

unsigned char EnableBit(int state) { return state == kStateEnabled ? kAlertEnabledBit : 0; }

unsigned char HighNibble(unsigned value) { return static_cast<unsigned char>((value & 0x0F) << 4); }

}  // namespace
}  // namespace halvet::subscriptions

using halvet::subscriptions::AlertTable;
using halvet::subscriptions::BelongsTo;
using halvet::subscriptions::EnableBit;
using halvet::subscriptions::FirstFreeEntry;
using halvet::subscriptions::HighNibble;
using halvet::subscriptions::IpmiSession;
using halvet::subscriptions::kPefAlertPolicyByte;
using halvet::subscriptions::WriteEntry;

extern "C" HALVET_EXPORT int Create_IndicationSubscriptionIPMI(unsigned char filterNumber,
                                                               int state, unsigned char channel,
                                                               unsigned char destination) {
  // Channel 0 with destination 0 gives an entry whose bytes 1 and 2 are zero:
  // it reads as free, the next create overwrites it and no modify or delete
  // finds it again. Such a subscription is refused before anything is written.
  if ((channel & 0x0F) == 0 && (destination & 0x0F) == 0) return -1;
  IpmiSession session;
  unsigned char filter[IPMI_PEF_ENTRY_SIZE] = {};
  AlertTable table;
  if (!session.Open()) return -1;
  if (CIM_GetPEFEntry(session.get(), filterNumber, filter, halvet::subscriptions::kIpmiTimeout) !=
      0) {
    return -1;
  }
  if (!table.Read(session)) return -1;

  // With no free entry the number stays 0, which libipmi refuses: a full table
  // fails the create.
  int number = FirstFreeEntry(table);
  unsigned char entry[IPMI_ALERT_ENTRY_SIZE] = {};
  entry[0] = static_cast<unsigned char>(HighNibble(filter[kPefAlertPolicyByte]) | EnableBit(state));
  entry[1] = static_cast<unsigned char>(HighNibble(channel) | (destination & 0x0F));
  entry[2] = 0;
  return WriteEntry(session, number, entry) ? 0 : -1;
}

extern "C" HALVET_EXPORT int Set_SubscriptionStateIPMI(unsigned char policy, unsigned char channel,
                                                       unsigned char destination, int state) {
  IpmiSession session;
  AlertTable table;
  if (!session.Open() || !table.Read(session) || table.Count() == 0) return -1;

  unsigned char wanted = EnableBit(state);
  int written = 0;
  for (int number = 1; number <= table.Count(); ++number) {
    unsigned char* entry = table.Entry(number);
    if (!BelongsTo(entry, policy, channel, destination)) continue;
    if ((entry[0] & halvet::subscriptions::kAlertEnabledBit) == wanted) continue;
    entry[0] = static_cast<unsigned char>(HighNibble(policy) | wanted);
    if (!WriteEntry(session, number, entry)) return -1;
    ++written;
  }
  // Nothing changed: the subscription is unknown or already in that state.
  return written > 0 ? 0 : -1;
}

extern "C" HALVET_EXPORT int Delete_SubscriptionIPMI(unsigned char policy, unsigned char channel,
                                                     unsigned char destination) {
  IpmiSession session;
  AlertTable table;
  if (!session.Open() || !table.Read(session)) return -1;

  for (int number = 1; number <= table.Count(); ++number) {
    unsigned char* entry = table.Entry(number);
    if (!BelongsTo(entry, policy, channel, destination)) continue;
    // Keep the policy number, disable, and free the destination.
    entry[0] = static_cast<unsigned char>(entry[0] & 0xF0);
    entry[1] = 0;
    entry[2] = 0;
    if (!WriteEntry(session, number, entry)) return -1;
  }
  return 0;
}
