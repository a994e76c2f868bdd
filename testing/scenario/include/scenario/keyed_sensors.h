// Sensors whose pair keys a test sets, so that the same ends are offered in
// every call and only the pairs the pair-key plugin accepts change: the
// scenario world's sensor1 and sensor2 and kMoreSensors more.
#ifndef HALVET_SCENARIO_KEYED_SENSORS_H
#define HALVET_SCENARIO_KEYED_SENSORS_H

#include <string>
#include <vector>

#include "testcimom/object_manager.h"

namespace halvet::scenario {

inline constexpr int kMoreSensors = 18;
// The sensors keyed to match in a call that accepts few pairs, and in one
// that accepts them all.
inline constexpr int kFewKeyed = 2;
inline constexpr int kAllKeyed = 2 + kMoreSensors;

// The sensors in order: sensor1, sensor2, then extra1 .. extra<kMoreSensors>.
std::vector<std::string> KeyedSensorNames();

// The extra sensors (pair key "b") as a repository text to load.
std::string MoreSensorsRepository();

// Gives the first `matching` sensors of KeyedSensorNames() the pair key "a"
// and the others "b", through the broker's modifyInstance in a request of
// its own, so that nothing made for it stays alive. Answers "" or what failed.
std::string KeySensors(testcimom::ObjectManager& om, int matching);

}  // namespace halvet::scenario

#endif
