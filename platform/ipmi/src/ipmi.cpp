// The libipmi entry points of the stand-in: sessions, event filter entries and
// the alert policy table, answered from the state file (see README.md).
#include <atomic>
#include <cstring>

#include "c_boundary.h"
#include "fail_switch.h"
#include "state_file.h"

// The declarations of the fixed header are the library's exported names.
#pragma GCC visibility push(default)
#include "ipmi.h"
#pragma GCC visibility pop

namespace {

using ipmi_standin::AlertEntry;
using ipmi_standin::State;

// Sessions open now, across the process. Constant-initialised: nothing runs
// at load time.
std::atomic<int> g_openSessions{0};

// What the stand-in writes into the caller's 42-byte session record: a mark
// that tells an open record from a zeroed or closed one.
constexpr unsigned char kSessionMark[4] = {'S', 'I', 'P', 'M'};
constexpr std::size_t kOpenFlag = sizeof kSessionMark;

bool SessionOpen(const void* session) {
  if (session == nullptr) return false;
  const auto* bytes = static_cast<const unsigned char*>(session);
  return std::memcmp(bytes, kSessionMark, sizeof kSessionMark) == 0 && bytes[kOpenFlag] == 1;
}

// Loads the state for a call on an open session and applies the fault seam.
// False when the call must answer failure.
bool PrepareCall(const void* session, const char* call, State& state) {
  if (!SessionOpen(session)) return false;
  if (!ipmi_standin::LoadState(state)) return false;
  return !ipmi_standin::CallFails(call, state.failingCalls);
}

// The bodies of the entry points that can throw; each runs behind the
// boundary guard.

int OpenSession(void* session) {
  if (session == nullptr) return -1;
  // The state file is the controller: a session opens only when it can be
  // read, and stays out of the caller's record otherwise.
  State state;
  if (!ipmi_standin::LoadState(state)) return -1;
  if (ipmi_standin::CallFails("CreateIPMISession", state.failingCalls)) return -1;
  auto* bytes = static_cast<unsigned char*>(session);
  std::memset(bytes, 0, IPMI_SESSION_RECORD_SIZE);
  std::memcpy(bytes, kSessionMark, sizeof kSessionMark);
  bytes[kOpenFlag] = 1;
  g_openSessions.fetch_add(1);
  return 0;
}

int ReadPefEntry(void* session, unsigned char filterNumber, unsigned char* entry) {
  if (entry == nullptr) return -1;
  State state;
  if (!PrepareCall(session, "CIM_GetPEFEntry", state)) return -1;
  // Filter number 0 is reserved in the event filter table.
  if (filterNumber < 1 || filterNumber > state.pefCount) return -1;
  std::memcpy(entry, state.pef[filterNumber].data(), IPMI_PEF_ENTRY_SIZE);
  return 0;
}

int ReadAlertTable(void* session, unsigned char* table, unsigned char* count) {
  if (table == nullptr || count == nullptr) return -1;
  State state;
  if (!PrepareCall(session, "CIM_GetAlertTable", state)) return -1;
  std::memset(table, 0, IPMI_ALERT_TABLE_SIZE);
  for (int number = 1; number <= state.alertCount; ++number) {
    std::memcpy(table + (number - 1) * IPMI_ALERT_ENTRY_SIZE, state.alert[number].data(),
                IPMI_ALERT_ENTRY_SIZE);
  }
  *count = static_cast<unsigned char>(state.alertCount);
  return 0;
}

int WriteAlertEntry(void* session, unsigned char entryNumber, const unsigned char* entry) {
  if (entry == nullptr) return -1;
  State state;
  if (!PrepareCall(session, "CIM_SetAnAlertEntry", state)) return -1;
  // Entry number 0 is not an entry of the alert policy table.
  if (entryNumber < 1 || entryNumber > state.alertCount) return -1;
  AlertEntry value{entry[0], entry[1], entry[2]};
  return ipmi_standin::StoreAlertEntry(state, entryNumber, value) ? 0 : -1;
}

}  // namespace

extern "C" {

int CreateIPMISession(void* session) {
  return ipmi_standin::AtCBoundary(-1, [&] { return OpenSession(session); });
}

int CloseIPMISession(void* session) {
  // Closing a record that never opened (or is closed already) is answered
  // with failure and changes nothing, so the open count stays exact.
  if (!SessionOpen(session)) return -1;
  static_cast<unsigned char*>(session)[kOpenFlag] = 0;
  g_openSessions.fetch_sub(1);
  return 0;
}

int CIM_GetPEFEntry(void* session, unsigned char filterNumber, unsigned char* entry,
                    int /*timeout*/) {
  return ipmi_standin::AtCBoundary(-1, [&] { return ReadPefEntry(session, filterNumber, entry); });
}

int CIM_GetAlertTable(void* session, unsigned char* table, unsigned char* count, int /*timeout*/) {
  return ipmi_standin::AtCBoundary(-1, [&] { return ReadAlertTable(session, table, count); });
}

int CIM_SetAnAlertEntry(void* session, unsigned char entryNumber, unsigned char* entry,
                        int /*timeout*/) {
  return ipmi_standin::AtCBoundary(-1,
                                   [&] { return WriteAlertEntry(session, entryNumber, entry); });
}

int IPMI_OpenSessionCount(void) { return g_openSessions.load(); }

}  // extern "C"
