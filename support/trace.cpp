// The trace level, the per-request counts and the trace up-call.
#include "support/trace.h"

#include <atomic>

namespace halvet::trace {
namespace {

std::atomic<Level> traced_level{Level::kOff};

// One request runs on one thread: its counts are that thread's.
thread_local Counts request_counts;

}  // namespace

void SetLevel(Level level) { traced_level.store(level, std::memory_order_relaxed); }

Level CurrentLevel() { return traced_level.load(std::memory_order_relaxed); }

void Send(const CMPIBroker* broker, Level level, const std::string& text) noexcept {
  if (broker == nullptr || broker->eft == nullptr || broker->eft->trace == nullptr) return;
  broker->eft->trace(broker, static_cast<CMPILevel>(level), kComponent, text.c_str(), nullptr);
}

void CountRows(long rows) {
  if (On(Level::kInfo)) request_counts.rows += rows;
}
void CountOffered() {
  if (On(Level::kInfo)) ++request_counts.offered;
}
void CountAccepted() {
  if (On(Level::kInfo)) ++request_counts.accepted;
}
void CountDelivered() {
  if (On(Level::kInfo)) ++request_counts.delivered;
}

// A request made inside another (a plugin's up-call that reaches the
// provider again) counts on its own and leaves the outer counts as they were.
RequestScope::RequestScope() : outer_(request_counts) { request_counts = {}; }

RequestScope::~RequestScope() { request_counts = outer_; }

Counts RequestScope::Counts() { return request_counts; }

std::string Quoted(const char* text) {
  if (text == nullptr) return "(null)";
  return "\"" + std::string(text) + "\"";
}

}  // namespace halvet::trace
