/* Example condition plugin: a computer system and a device are associated
   when the device's SystemName key names the system (its Name key); the
   association's "Description" property, when its definition has one, says so.

   Build it against the installed headers:
     cc -std=c11 -shared -fPIC -Wall -Wextra -Wpedantic -Werror \
        $(pkg-config --cflags halvet-association-provider) \
        -o libsystemdevice.so system_device_plugin.c
   and name it in table `plugins`:
     ('CIM_SystemDevice', 'Dynamic', '/path/to/libsystemdevice.so',
      'SystemDeviceCondition') */
#include <stdio.h>
#include <string.h>
#include <strings.h>

#include <cmpidt.h>
#include <cmpift.h>
#include <cmpimacs.h>

#include <halvet/plugins.h>

/* The text of the string key `name` in the instance's object path, or NULL.
   Keys are read from the path, not from the instance's properties: a client's
   property list may leave properties out of the end instances, never keys.
   The text belongs to the broker (the request's memory). */
static const char* KeyText(const CMPIInstance* instance, const char* name) {
  CMPIStatus rc = {CMPI_RC_OK, NULL};
  const CMPIObjectPath* path = CMGetObjectPath(instance, &rc);
  if (path == NULL || rc.rc != CMPI_RC_OK) return NULL;
  CMPIData key = CMGetKey(path, name, &rc);
  if (rc.rc != CMPI_RC_OK || (key.state & (CMPI_nullValue | CMPI_notFound)) != 0) return NULL;
  if (key.type != CMPI_string || key.value.string == NULL) return NULL;
  return CMGetCharsPtr(key.value.string, NULL);
}

/* The property slot named `name` (any letter case), or NULL. Slots 0 and 1
   are the two references, which the provider fills: only later slots are
   looked at. */
static PropertySlot* FindSlot(AssocRequest* request, const char* name) {
  for (int i = 2; i < request->propertyCount && i < HALVET_PROPERTY_SLOTS; ++i) {
    if (strcasecmp(request->properties[i].name, name) == 0) return &request->properties[i];
  }
  return NULL;
}

/* The condition function: 0 when the two instances are associated, 1 when
   not. It keeps no state between calls and touches nothing but its arguments
   and the broker, so calls on several threads at once are safe. */
__attribute__((visibility("default"))) int SystemDeviceCondition(
    AssociationEntry* table, AssocRequest* request, const char* leftClass, const char* rightClass,
    const CMPIInstance* leftInstance, const CMPIInstance* rightInstance) {
  (void)table;
  (void)leftClass;
  if (request == NULL || leftInstance == NULL || rightInstance == NULL) return 1;

  const char* system = KeyText(leftInstance, "Name");
  const char* owner = KeyText(rightInstance, "SystemName");
  if (system == NULL || owner == NULL || strcmp(system, owner) != 0) return 1;

  /* The value goes into the delivered association instance. A string made
     through the broker belongs to the request; the plugin never releases it. */
  PropertySlot* description = FindSlot(request, "Description");
  if (description != NULL && description->data.type == CMPI_string && request->broker != NULL) {
    char text[HALVET_NAME_SIZE];
    snprintf(text, sizeof text, "%s of %s", rightClass != NULL ? rightClass : "device", system);
    description->data.value.string = CMNewString(request->broker, text, NULL);
  }
  return 0;
}
