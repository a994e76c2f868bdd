// CIM_AssociatedSensor: a sensor watches the device of its own system whose
// DeviceID its MonitoredDeviceID property names.
#include "conditions.h"
#include "instance_values.h"

extern "C" int AssociatedSensorCondition(AssociationEntry* /*table*/, AssocRequest* /*request*/,
                                         const char* /*leftClass*/, const char* /*rightClass*/,
                                         const CMPIInstance* leftInstance,
                                         const CMPIInstance* rightInstance) {
  const auto watched = demo::PropertyText(leftInstance, "MonitoredDeviceID");
  const auto device = demo::KeyText(rightInstance, "DeviceID");
  if (!watched || !device || *watched != *device) return 1;
  // DeviceIDs are unique within one system only.
  const auto sensorSystem = demo::KeyText(leftInstance, "SystemName");
  const auto deviceSystem = demo::KeyText(rightInstance, "SystemName");
  return sensorSystem && deviceSystem && *sensorSystem == *deviceSystem ? 0 : 1;
}
