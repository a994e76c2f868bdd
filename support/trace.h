// The provider's trace: messages about the decisions a request makes, sent
// through the object manager's trace up-call with the component name
// "Halvet_AssociationProvider". Tracing is off unless the frame switched it
// on at factory time; while it is off no message is formatted and no up-call
// is made, so a request makes exactly the broker calls it makes untraced.
#ifndef HALVET_SUPPORT_TRACE_H
#define HALVET_SUPPORT_TRACE_H

#include <cmpidt.h>
#include <cmpift.h>

#include <atomic>
#include <new>
#include <string>

namespace halvet::trace {

inline constexpr char kComponent[] = "Halvet_AssociationProvider";

// The outcome of a request is traced at kInfo, every decision inside it
// (rows, entries, plugins, pairs, deliveries) at kVerbose.
enum class Level { kOff = 0, kInfo = CMPI_LEV_INFO, kVerbose = CMPI_LEV_VERBOSE };

namespace detail {
// The level SetLevel set last; read inline, so that a request asks it on
// every pair without a call.
extern constinit std::atomic<Level> traced_level;
}  // namespace detail

// The most detailed level traced from now on, for requests on any thread.
void SetLevel(Level level);
inline Level CurrentLevel() { return detail::traced_level.load(std::memory_order_relaxed); }

inline bool On(Level level) {
  return level != Level::kOff && static_cast<int>(CurrentLevel()) >= static_cast<int>(level);
}

// Sends `text` at `level` through `broker`'s trace up-call. Does nothing
// without a broker that has one; never fails the request.
void Send(const CMPIBroker* broker, Level level, const std::string& text) noexcept;

// Sends what `make` returns (a std::string) when `level` is traced; `make`
// is not called otherwise. A text that cannot get memory is not sent.
template <typename Make>
void Emit(const CMPIBroker* broker, Level level, Make&& make) noexcept {
  if (!On(level)) return;
  try {
    Send(broker, level, make());
  } catch (const std::bad_alloc&) {
    return;
  }
}

template <typename Make>
void Info(const CMPIBroker* broker, Make&& make) noexcept {
  Emit(broker, Level::kInfo, static_cast<Make&&>(make));
}

template <typename Make>
void Verbose(const CMPIBroker* broker, Make&& make) noexcept {
  Emit(broker, Level::kVerbose, static_cast<Make&&>(make));
}

// What one request did, for the summary line that ends its trace: definition
// rows selected, pairs offered to a plugin, pairs it accepted, objects
// delivered. Counted on the request's thread while tracing is on.
struct Counts {
  long rows = 0;
  long offered = 0;
  long accepted = 0;
  long delivered = 0;
};

namespace detail {
void AddOffered();
void AddAccepted();
}  // namespace detail

void CountRows(long rows);
inline void CountOffered() {
  if (On(Level::kInfo)) detail::AddOffered();
}
inline void CountAccepted() {
  if (On(Level::kInfo)) detail::AddAccepted();
}

// One object handed to the request's result: counted, and traced with its
// path at the verbose level through the broker of the request in progress.
void Delivered(const CMPIObjectPath* path);
void Delivered(const CMPIInstance* instance);

// The counts of one request: a scope resets them on the request's thread
// when it starts, and keeps the request's broker for the traces of code that
// is not handed one; Counts() reads them so far.
class RequestScope {
 public:
  explicit RequestScope(const CMPIBroker* broker);
  RequestScope(const RequestScope&) = delete;
  RequestScope& operator=(const RequestScope&) = delete;
  ~RequestScope();

  static trace::Counts Counts();

 private:
  trace::Counts outer_;
  const CMPIBroker* outerBroker_;
};

// "text" with its quotes, or "(null)" for a missing text.
std::string Quoted(const char* text);

}  // namespace halvet::trace

#endif
