// CIM_SystemDevice: a device belongs to the system its SystemName key names.
#include "conditions.h"
#include "instance_values.h"

extern "C" int SystemDeviceCondition(AssociationEntry* /*table*/, AssocRequest* /*request*/,
                                     const char* /*leftClass*/, const char* /*rightClass*/,
                                     const CMPIInstance* leftInstance,
                                     const CMPIInstance* rightInstance) {
  const auto system = demo::KeyText(leftInstance, "Name");
  const auto owner = demo::KeyText(rightInstance, "SystemName");
  // System names are compared exactly: they are key values, not class names.
  return system && owner && *system == *owner ? 0 : 1;
}
