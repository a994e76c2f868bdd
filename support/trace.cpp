// The trace level, the per-request counts and the trace up-call.
#include "support/trace.h"

#include <cmpimacs.h>

#include <atomic>

#include "support/cmpi_read.h"

namespace halvet::trace {
namespace {

// One request runs on one thread: its counts and broker are that thread's.
// Initial-exec: a few bytes of the static block the loader keeps for
// libraries opened later, read without a call into the loader.
thread_local __attribute__((tls_model("initial-exec"))) Counts request_counts;
thread_local __attribute__((tls_model("initial-exec"))) const CMPIBroker* request_broker = nullptr;

void TraceDelivery(const char* what, const CMPIObjectPath* path) {
  Verbose(request_broker, [&] {
    const char* text = nullptr;
    if (path != nullptr && path->hdl != nullptr)
      text = cmpi::CharsOf(CMObjectPathToString(path, nullptr));
    return std::string("delivered ") + what + " " + (text != nullptr ? text : "(no path)");
  });
}

}  // namespace

constinit std::atomic<Level> detail::traced_level{Level::kOff};

void SetLevel(Level level) { detail::traced_level.store(level, std::memory_order_relaxed); }

void Send(const CMPIBroker* broker, Level level, const std::string& text) noexcept {
  if (broker == nullptr || broker->eft == nullptr || broker->eft->trace == nullptr) return;
  broker->eft->trace(broker, static_cast<CMPILevel>(level), kComponent, text.c_str(), nullptr);
}

void CountRows(long rows) {
  if (On(Level::kInfo)) request_counts.rows += rows;
}
void detail::AddOffered() { ++request_counts.offered; }
void detail::AddAccepted() { ++request_counts.accepted; }
void Delivered(const CMPIObjectPath* path) {
  if (!On(Level::kInfo)) return;
  ++request_counts.delivered;
  TraceDelivery("path", path);
}

void Delivered(const CMPIInstance* instance) {
  if (!On(Level::kInfo)) return;
  ++request_counts.delivered;
  if (!On(Level::kVerbose)) return;
  const CMPIObjectPath* path = nullptr;
  if (instance != nullptr && instance->hdl != nullptr) path = CMGetObjectPath(instance, nullptr);
  TraceDelivery("instance", path);
}

// A request made inside another (a plugin's up-call that reaches the
// provider again) counts on its own and leaves the outer counts as they were.
RequestScope::RequestScope(const CMPIBroker* broker)
    : outer_(request_counts), outerBroker_(request_broker) {
  request_counts = {};
  request_broker = broker;
}

RequestScope::~RequestScope() {
  request_counts = outer_;
  request_broker = outerBroker_;
}

Counts RequestScope::Counts() { return request_counts; }

std::string Quoted(const char* text) {
  if (text == nullptr) return "(null)";
  std::string quoted;
  quoted.reserve(std::char_traits<char>::length(text) + 2);
  quoted.push_back('"');
  quoted.append(text);
  quoted.push_back('"');
  return quoted;
}

}  // namespace halvet::trace
