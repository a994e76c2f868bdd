// The world the concurrency suite runs in: a small repository, definition rows
// with dynamic and stored association rows, a table of provider calls (the
// instance and association interfaces and the exported engine) each reduced to
// a comparable answer text, and a runner that calls a set of them from several
// threads at once over one loaded provider.
#ifndef HALVET_TESTS_CONCURRENCY_WORLD_H
#define HALVET_TESTS_CONCURRENCY_WORLD_H

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "scenario/isolated.h"
#include "scenario/provider_scenario.h"
#include "scenario/provider_session.h"

namespace concurrency_test {

// root/cimv2: CIM_Fan fan1 ("a"), fan2 ("b"), Halvet_FastFan fast1 ("a");
// CIM_Sensor sensor1 ("a"), sensor2 ("b"), sensor3 ("a"); the association
// classes Halvet_FanSensor and Halvet_FanLabel (keys Antecedent, Dependent).
// root/interop: the indication filter, listener destination and subscription
// classes, with the filter kCimxmlFilter and no destination.
extern const std::string_view kRepository;

// Halvet_FanSensor: fans and sensors paired by the pair-key plugin, plus two
// stored rows for the engine's static pass; Halvet_FanLabel: every fan with
// every sensor, the plugin filling its Label property.
std::string DatabaseSql();

using Scene = halvet::scenario::ProviderScene;

// Builds the database and runs `body` in a private namespace over the
// repository with the provider loaded and the client stand-in of `cimom` bound.
halvet::scenario::IsolatedResult RunWithProvider(
    const std::function<int(Scene&)>& body,
    halvet::scenario::ObjectManagerKind cimom = halvet::scenario::ObjectManagerKind::kSfcb);

// One provider call of the table: its name for reports and the call itself,
// answering a text that holds everything the caller sees (rc, message, every
// delivered item in order, whether the result was closed).
struct Operation {
  std::string name;
  std::function<std::string(Scene&)> run;
};

// The instance interface (EnumInstanceNames, EnumInstances, GetInstance) and
// the association interface (AssociatorNames, Associators, ReferenceNames,
// References), over both association classes, with answers that deliver, that
// deliver nothing and that fail.
std::vector<Operation> InterfaceOperations();
// The same seven operations through the exported engine, each prepared as an
// outside component prepares it (the global definition table built first).
std::vector<Operation> EngineOperations();

// What a concurrent run found.
struct ConcurrentReport {
  int calls = 0;
  // "<thread> <operation>: got ... expected ..." for the first few answers
  // that differed from the answer of the same call run alone.
  std::vector<std::string> mismatches;
  int mismatchCount = 0;
};

// Runs every operation once alone (the expected answers), calls `between`
// (when set), then starts `threads` threads at the same moment; each calls
// every operation `rounds` times, in an order of its own, and compares each
// answer with the expected one.
ConcurrentReport RunConcurrently(Scene& scene, const std::vector<Operation>& operations,
                                 int threads, int rounds,
                                 const std::function<void()>& between = {});

// Reports the result in the scene's Output: the number of calls, a failed
// check for each mismatch kept.
void Check(Scene& scene, const ConcurrentReport& report, int expectedCalls);

// The CIM-XML filter of the subscription tests, stored with values 11, 22, 33.
inline constexpr char kCimxmlFilter[] = "IndicationFilter:CIMXML-temperature";

}  // namespace concurrency_test

#endif
