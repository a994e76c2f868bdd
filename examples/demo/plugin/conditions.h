// The demo plugin's condition functions, one per association class of
// examples/demo/association.sql.in, named there in table `plugins`.
//
// Each has the type PluginConditionFunction (halvet/plugins.h): 0 when the
// left and the right instance are associated, 1 when not. They read only the
// two instances (never the request or the table), keep no state, make and
// release no broker object, and print nothing, so the object manager may call
// them on several threads at once.
#ifndef HALVET_EXAMPLES_DEMO_PLUGIN_CONDITIONS_H
#define HALVET_EXAMPLES_DEMO_PLUGIN_CONDITIONS_H

#include "halvet/plugins.h"

#define HALVET_DEMO_PLUGIN_EXPORT __attribute__((visibility("default")))

extern "C" {

// CIM_SystemDevice: left a system, right a device. Associated when the
// device's SystemName key is the system's Name key.
HALVET_DEMO_PLUGIN_EXPORT int SystemDeviceCondition(AssociationEntry* table, AssocRequest* request,
                                                    const char* leftClass, const char* rightClass,
                                                    const CMPIInstance* leftInstance,
                                                    const CMPIInstance* rightInstance);

// CIM_AssociatedSensor: left a sensor, right the device it may watch.
// Associated when both belong to the same system (SystemName keys) and the
// sensor's MonitoredDeviceID property is the device's DeviceID key. A client
// property list that leaves MonitoredDeviceID out pairs the sensor with
// nothing.
HALVET_DEMO_PLUGIN_EXPORT int AssociatedSensorCondition(
    AssociationEntry* table, AssocRequest* request, const char* leftClass, const char* rightClass,
    const CMPIInstance* leftInstance, const CMPIInstance* rightInstance);

// CIM_ElementConformsToProfile: left a registered profile, right an element.
// Associated when the profile's RegisteredName is the profile of the
// element's own class: "Fan" for CIM_Fan, "Power Supply" for
// CIM_PowerSupply, "Sensors" for CIM_NumericSensor. Other profiles (Base
// Server) pair with nothing here; their elements are stored rows. A client
// property list that leaves RegisteredName out pairs the profile with nothing.
HALVET_DEMO_PLUGIN_EXPORT int ConformsToProfileCondition(
    AssociationEntry* table, AssocRequest* request, const char* leftClass, const char* rightClass,
    const CMPIInstance* leftInstance, const CMPIInstance* rightInstance);
}

#endif
