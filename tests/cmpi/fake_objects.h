/* A tiny set of fake CMPI objects (broker, context, result, object path,
   instance, string) that record what the convenience calls hand them, so the
   C and the C++ tests can check where each call lands. */
#ifndef HALVET_TESTS_CMPI_FAKE_OBJECTS_H
#define HALVET_TESTS_CMPI_FAKE_OBJECTS_H

#include <cmpidt.h>
#include <cmpift.h>

#ifdef __cplusplus
extern "C" {
#endif

/* What the fakes saw last. Cleared by fake_reset. */
typedef struct FakeLog {
  int releases;                         /* release calls on any fake object */
  const void* lastReleased;             /* handle of the last release */
  const char* lastName;                 /* name given to the last setter */
  const CMPIValue* lastValue;           /* value pointer given to the last setter */
  CMPIType lastType;                    /* type given to the last setter */
  const void* lastReturned;             /* object or value handed to the result */
  int done;                             /* returnDone calls */
  const CMPIObjectPath* lastUpcallPath; /* path of the last broker up-call */
} FakeLog;

extern FakeLog fake_log;

/* Clears the log and frees every fake string; objects made before are void. */
void fake_reset(void);

/* The fake broker: newString and newObjectPath work, the enumeration
   up-calls answer NULL with CMPI_RC_ERR_NOT_SUPPORTED. */
const CMPIBroker* fake_broker(void);
CMPIContext* fake_context(void);
CMPIResult* fake_result(void);
/* An object path of the given class with no key yet; the fakes share one
   path, so a second call renames the first. */
CMPIObjectPath* fake_object_path(const char* className);
CMPIInstance* fake_instance(void);

#ifdef __cplusplus
}
#endif

#endif
