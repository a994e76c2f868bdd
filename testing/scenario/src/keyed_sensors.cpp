// Sensors whose pair keys a test sets.
#include "scenario/keyed_sensors.h"

#include <cmpimacs.h>

#include <cstddef>

#include "scenario/build_paths.h"

namespace halvet::scenario {

// Supplies sensors whose pair key a test can change while the object manager runs.
// MoreSensorsRepository describes the extra sensors as JSON, starting with key "b", and KeySensors
// rewrites the key of every listed sensor through the broker. The names must agree in both;
// sensor1 and sensor2 are not in that JSON.
std::vector<std::string> KeyedSensorNames() {
  std::vector<std::string> names = {"sensor1", "sensor2"};
  for (int i = 1; i <= kMoreSensors; ++i) names.push_back("extra" + std::to_string(i));
  return names;
}

std::string MoreSensorsRepository() {
  std::string instances;
  for (int i = 1; i <= kMoreSensors; ++i) {
    if (!instances.empty()) instances += ",";
    instances += R"({"class": "CIM_Sensor", "properties": {"DeviceID": "extra)" +
                 std::to_string(i) + R"(", "HalvetPairKey": "b"}})";
  }
  return R"({"instances": [)" + instances + "]}";
}

std::string KeySensors(testcimom::ObjectManager& om, int matching) {
  testcimom::Request request(om);
  const std::string key(kPairKeyProperty);
  // The null-ended property list limits the modification to the pair key.
  const char* keyOnly[] = {key.c_str(), nullptr};
  const std::vector<std::string> names = KeyedSensorNames();
  for (std::size_t i = 0; i < names.size(); ++i) {
    testcimom::Instance sensor;
    sensor.path.nameSpace = "root/cimv2";
    sensor.path.className = "CIM_Sensor";
    sensor.path.SetKey("DeviceID", testcimom::Value::String(names[i]));
    sensor.Set("DeviceID", testcimom::Value::String(names[i]));
    // The order of the names decides: with `matching` 2, sensor1 and sensor2 get "a" and the extra
    // ones "b".
    sensor.Set(key, testcimom::Value::String(static_cast<int>(i) < matching ? "a" : "b"));
    const CMPIStatus rc = CBModifyInstance(om.Broker(), request.Context(), om.NewPath(sensor.path),
                                           om.NewInstance(sensor), keyOnly);
    // Stops at the first refusal; sensors before it keep their new keys.
    if (rc.rc != CMPI_RC_OK) return names[i] + ": rc " + std::to_string(rc.rc);
  }
  return "";
}

}  // namespace halvet::scenario
