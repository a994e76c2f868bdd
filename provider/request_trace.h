// The trace of one request as the frame sees it: the operation and the class
// it names when it starts, its rc and message when it ends, and the summary
// line of what it did. Nothing of it runs while tracing is off.
#ifndef HALVET_PROVIDER_REQUEST_TRACE_H
#define HALVET_PROVIDER_REQUEST_TRACE_H

#include <cmpidt.h>
#include <cmpift.h>

#include <string>

#include "support/trace.h"

namespace halvet::frame {

// The setting that switches tracing on, read by the factories: unset, empty,
// "0" or "off" leave it off; "1" or "info" trace the outcome of each request;
// "2" or "verbose" every decision too.
inline constexpr char kTraceSetting[] = "HALVET_ASSOCIATION_TRACE";

// Reads kTraceSetting from the environment and sets the trace level.
void ReadTraceSetting();

// "<operation> <class>" of a request's path, read only while tracing.
std::string DescribeRequest(const char* operation, const CMPIObjectPath* path);

// "<description>: rc <rc>[ "<message>"]".
std::string DescribeOutcome(const std::string& description, const CMPIStatus& status);

// "summary: rows <n>, offered <n>, accepted <n>, delivered <n>".
std::string DescribeCounts(const trace::Counts& counts);

// Runs the body of a read slot in a request scope of its own and traces its
// start, outcome and summary at the info level.
template <typename Body>
CMPIStatus Traced(const CMPIBroker* broker, const char* operation, const CMPIObjectPath* path,
                  Body&& body) {
  if (!trace::On(trace::Level::kInfo)) return body();
  const trace::RequestScope scope(broker);
  const std::string description = DescribeRequest(operation, path);
  trace::Info(broker, [&] { return description; });
  const CMPIStatus status = body();
  trace::Info(broker, [&] { return DescribeOutcome(description, status); });
  trace::Info(broker, [&] { return DescribeCounts(trace::RequestScope::Counts()); });
  return status;
}

}  // namespace halvet::frame

#endif
