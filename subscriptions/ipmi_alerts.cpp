// Subscriptions of SNMP and SMTP listeners: entries of the controller's IPMI
// alert policy table, created from an event filter, switched between enabled
// and disabled, and freed, all found by one rule. Every function opens its own
// IPMI session and closes it on every path.
#include "subscriptions/ipmi_alerts.h"

#include <algorithm>
#include <cstring>

#include "halvet/subscriptions.h"
#include "support/c_boundary.h"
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

unsigned char Nibble(unsigned value) { return static_cast<unsigned char>(value & 0x0F); }

// Byte 1 of an alert entry: the channel number in bits 7-4, the destination
// selector in bits 3-0, each number cut to the four bits its field holds (a
// wider number, channel 0x1a or destination 18, still finds the entry its
// create wrote).
unsigned char DestinationByte(unsigned char channel, unsigned char destination) {
  return static_cast<unsigned char>((Nibble(channel) << 4) | Nibble(destination));
}

// What an alert entry of a subscription carries to say whose it is.
struct AlertOwner {
  unsigned char policy = 0;       // bits 7-4 of byte 0, four bits
  unsigned char destination = 0;  // byte 1, as DestinationByte makes it
};

AlertOwner OwnerOf(unsigned char policy, unsigned char channel, unsigned char destination) {
  return {Nibble(policy), DestinationByte(channel, destination)};
}

// The one rule that places a subscription in the alert table, for create,
// modify and delete alike: the policy number is the one event filter
// `eventFilter` raises (low four bits of byte 2 of its entry), never the
// number a filter Name carries; channel and destination selector are the
// handler's. False when the event filter entry cannot be read.
bool ReadOwner(IpmiSession& session, unsigned char eventFilter, unsigned char channel,
               unsigned char destination, AlertOwner& owner) {
  unsigned char filter[IPMI_PEF_ENTRY_SIZE] = {};
  if (CIM_GetPEFEntry(session.get(), eventFilter, filter, kIpmiTimeout) != 0) return false;
  owner = OwnerOf(filter[kPefAlertPolicyByte], channel, destination);
  return true;
}

// True when `entry` is in use and its byte 1 is `destination`.
bool OnDestination(const unsigned char* entry, unsigned char destination) {
  return !IsFree(entry) && entry[1] == destination;
}

// True when `entry` is the owner's. A free entry belongs to no subscription,
// so numbers that read as 0 (unreadable Names) can never touch free entries,
// in particular never turn one into an enabled entry.
bool BelongsTo(const unsigned char* entry, const AlertOwner& owner) {
  return OnDestination(entry, owner.destination) && (entry[0] >> 4) == owner.policy;
}

// True when some entry in use has `destination` as its byte 1, with whatever
// policy number.
bool AnyEntryOnDestination(AlertTable& table, unsigned char destination) {
  for (int number = 1; number <= table.Count(); ++number) {
    if (OnDestination(table.Entry(number), destination)) return true;
  }
  return false;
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

// Byte 0 of an entry of `owner` in `state`, policy action 0.
unsigned char PolicyByte(const AlertOwner& owner, int state) {
  return static_cast<unsigned char>((owner.policy << 4) | EnableBit(state));
}

// Writes each of the owner's entries whose enabled bit differs from `state`'s.
// Returns the number written, or -1 as soon as a write fails.
int SwitchEntries(IpmiSession& session, AlertTable& table, const AlertOwner& owner, int state) {
  int written = 0;
  for (int number = 1; number <= table.Count(); ++number) {
    unsigned char* entry = table.Entry(number);
    if (!BelongsTo(entry, owner)) continue;
    if ((entry[0] & kAlertEnabledBit) == EnableBit(state)) continue;
    entry[0] = PolicyByte(owner, state);
    if (!WriteEntry(session, number, entry)) return -1;
    ++written;
  }
  return written;
}

// Frees each of the owner's entries: the policy number stays, the entry is
// disabled and its destination bytes become 0. False as soon as a write fails.
bool FreeEntries(IpmiSession& session, AlertTable& table, const AlertOwner& owner) {
  for (int number = 1; number <= table.Count(); ++number) {
    unsigned char* entry = table.Entry(number);
    if (!BelongsTo(entry, owner)) continue;
    entry[0] = static_cast<unsigned char>(entry[0] & 0xF0);
    entry[1] = 0;
    entry[2] = 0;
    if (!WriteEntry(session, number, entry)) return false;
  }
  return true;
}

enum class Located { kOwner, kNoEntry, kFailed };

// The owner of the subscription's entries in `table`. kNoEntry when the table
// cannot hold one: the Name has no event filter number, or no entry in use
// sends to its channel and destination (whatever its policy), so the event
// filter entry need not even be readable. kFailed when it must be read and
// cannot.
Located Locate(IpmiSession& session, AlertTable& table, const IpmiSubscription& subscription,
               AlertOwner& owner) {
  const HandlerNumbers& handler = subscription.handler;
  if (!subscription.eventFilter ||
      !AnyEntryOnDestination(table, DestinationByte(handler.channel, handler.destination))) {
    return Located::kNoEntry;
  }
  if (!ReadOwner(session, *subscription.eventFilter, handler.channel, handler.destination, owner)) {
    return Located::kFailed;
  }
  return Located::kOwner;
}

}  // namespace

bool SwitchIpmiSubscription(const IpmiSubscription& subscription, int state) {
  IpmiSession session;
  AlertTable table;
  AlertOwner owner;
  if (!session.Open() || !table.Read(session)) return false;
  if (Locate(session, table, subscription, owner) != Located::kOwner) return false;
  return SwitchEntries(session, table, owner, state) > 0;
}

bool RemoveIpmiSubscription(const IpmiSubscription& subscription) {
  IpmiSession session;
  AlertTable table;
  AlertOwner owner;
  if (!session.Open() || !table.Read(session)) return false;
  switch (Locate(session, table, subscription, owner)) {
    case Located::kNoEntry:
      return true;
    case Located::kFailed:
      return false;
    case Located::kOwner:
      break;
  }
  return FreeEntries(session, table, owner);
}

}  // namespace halvet::subscriptions

using halvet::subscriptions::AlertOwner;
using halvet::subscriptions::AlertTable;
using halvet::subscriptions::FirstFreeEntry;
using halvet::subscriptions::FreeEntries;
using halvet::subscriptions::IpmiSession;
using halvet::subscriptions::OwnerOf;
using halvet::subscriptions::PolicyByte;
using halvet::subscriptions::ReadOwner;
using halvet::subscriptions::SwitchEntries;
using halvet::subscriptions::WriteEntry;

namespace {

int CreateAlert(unsigned char filterNumber, int state, unsigned char channel,
                unsigned char destination) {
  // Channel 0 with destination 0 gives an entry whose bytes 1 and 2 are zero:
  // it reads as free, the next create overwrites it and no modify or delete
  // finds it again. Such a subscription is refused before anything is written.
  if ((channel & 0x0F) == 0 && (destination & 0x0F) == 0) return -1;
  IpmiSession session;
  AlertOwner owner;
  AlertTable table;
  if (!session.Open()) return -1;
  if (!ReadOwner(session, filterNumber, channel, destination, owner)) return -1;
  if (!table.Read(session)) return -1;

  // With no free entry the number stays 0, which libipmi refuses: a full table
  // fails the create.
  int number = FirstFreeEntry(table);
  unsigned char entry[IPMI_ALERT_ENTRY_SIZE] = {};
  entry[0] = PolicyByte(owner, state);
  entry[1] = owner.destination;
  entry[2] = 0;
  return WriteEntry(session, number, entry) ? 0 : -1;
}

int SetAlertState(unsigned char policy, unsigned char channel, unsigned char destination,
                  int state) {
  IpmiSession session;
  AlertTable table;
  if (!session.Open() || !table.Read(session)) return -1;
  // Nothing changed: the subscription is unknown or already in that state.
  return SwitchEntries(session, table, OwnerOf(policy, channel, destination), state) > 0 ? 0 : -1;
}

int DeleteAlert(unsigned char policy, unsigned char channel, unsigned char destination) {
  IpmiSession session;
  AlertTable table;
  if (!session.Open() || !table.Read(session)) return -1;
  return FreeEntries(session, table, OwnerOf(policy, channel, destination)) ? 0 : -1;
}

}  // namespace

extern "C" HALVET_EXPORT int Create_IndicationSubscriptionIPMI(unsigned char filterNumber,
                                                               int state, unsigned char channel,
                                                               unsigned char destination) noexcept {
  return halvet::AtCBoundary(
      -1, [&] { return CreateAlert(filterNumber, state, channel, destination); });
}

// The caller names the policy number of the entries itself.
extern "C" HALVET_EXPORT int Set_SubscriptionStateIPMI(unsigned char policy, unsigned char channel,
                                                       unsigned char destination,
                                                       int state) noexcept {
  return halvet::AtCBoundary(-1,
                             [&] { return SetAlertState(policy, channel, destination, state); });
}

extern "C" HALVET_EXPORT int Delete_SubscriptionIPMI(unsigned char policy, unsigned char channel,
                                                     unsigned char destination) noexcept {
  return halvet::AtCBoundary(-1, [&] { return DeleteAlert(policy, channel, destination); });
}
