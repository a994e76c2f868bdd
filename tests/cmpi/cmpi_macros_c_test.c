/* The CM* and CB* convenience calls from C: the same calls a C provider writes,
   checked against the fake objects. Exits non-zero on the first failure. */
#include <cmpimacs.h>

#include <stdio.h>
#include <string.h>

#include "fake_objects.h"

/* Shared by both groups of checks. A failed check only adds one, so later checks still run, and
   main turns the total into the exit code. */
static int failures;

/* The do/while wrapper makes the macro a single statement, so it takes a semicolon and works under
   an unbraced if. */
#define CHECK(cond)                                                            \
  do {                                                                         \
    if (!(cond)) {                                                             \
      fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond); \
      failures++;                                                              \
    }                                                                          \
  } while (0)

/* CMReturn leaves the function that contains it, so it needs a function of its own returning
   CMPIStatus. */
static CMPIStatus return_plain(int rc) { CMReturn(rc); }

static CMPIStatus return_with_chars(const CMPIBroker* b, const char* text) {
  CMReturnWithChars(b, CMPI_RC_ERR_FAILED, text);
}

static void status_forms(const CMPIBroker* broker) {
  CMPIStatus st = return_plain(CMPI_RC_ERR_NOT_FOUND);
  CMPIStatus* none = NULL;
  CHECK(st.rc == CMPI_RC_ERR_NOT_FOUND && st.msg == NULL);

  st = return_with_chars(broker, "no such row");
  CHECK(st.rc == CMPI_RC_ERR_FAILED && st.msg != NULL);
  /* CHECK does not leave the function, so the st.msg test in front keeps strcmp from running on a
     null message. */
  CHECK(st.msg && strcmp(CMGetCharPtr(st.msg), "no such row") == 0);

  CMSetStatusWithChars(broker, &st, CMPI_RC_ERR_INVALID_PARAMETER, "bad role");
  CHECK(st.rc == CMPI_RC_ERR_INVALID_PARAMETER);
  CHECK(st.msg && strcmp(CMGetCharsPtr(st.msg, NULL), "bad role") == 0);
  CMSetStatus(&st, CMPI_RC_OK);
  CHECK(st.rc == CMPI_RC_OK && st.msg == NULL);
  /* No CHECK follows: getting past this call with a null status is the result being tested. */
  CMSetStatus(none, CMPI_RC_ERR_FAILED);
}

static void object_calls(const CMPIBroker* broker) {
  /* Starts as a failure, so the later CMPI_RC_OK shows that the call really wrote the status. */
  CMPIStatus rc = {CMPI_RC_ERR_FAILED, NULL};
  CMPIObjectPath* op = CMNewObjectPath(broker, "root/cimv2", "CIM_Fan", &rc);
  const CMPIInstance* inst = fake_instance();
  CMPIUint32 flags = CMPI_FLAG_LocalOnly;
  const char* text = "Fan 1";

  CHECK(op != NULL && rc.rc == CMPI_RC_OK);
  CHECK(strcmp(CMGetCharPtr(CMGetClassName(op, &rc)), "CIM_Fan") == 0);

  CMAddKey(op, "Name", text, CMPI_chars);
  CHECK(strcmp(CMGetKey(op, "Name", &rc).value.chars, "Fan 1") == 0);
  CHECK(CMGetKeyCount(op, NULL) == 1);

  CMSetProperty(inst, "ElementName", text, CMPI_chars);
  /* Compares addresses, not text: for CMPI_chars the setter receives the character pointer itself. */
  CHECK((const void*)fake_log.lastValue == (const void*)text);
  CMSetProperty(inst, "Flags", &flags, CMPI_uint32);
  CHECK(fake_log.lastValue->uint32 == CMPI_FLAG_LocalOnly && fake_log.lastType == CMPI_uint32);
  CMAddContextEntry(fake_context(), CMPIInvocationFlags, &flags, CMPI_uint32);
  CHECK(CMGetContextEntry(fake_context(), CMPIInvocationFlags, NULL).value.uint32 ==
        CMPI_FLAG_LocalOnly);

  CMReturnObjectPath(fake_result(), op);
  CHECK(fake_log.lastReturned == op);
  CMReturnDone(fake_result());
  CHECK(fake_log.done == 1);

  CHECK(CBEnumInstanceNames(broker, fake_context(), op, &rc) == NULL);
  CHECK(rc.rc == CMPI_RC_ERR_NOT_SUPPORTED && fake_log.lastUpcallPath == op);

  CMRelease(inst);
  CHECK(fake_log.lastReleased == inst);
  CMRelease(op);
  /* Two releases, inst and op. The count is exact because main resets the log before this
     function. */
  CHECK(fake_log.lastReleased == op && fake_log.releases == 2);
}

int main(void) {
  fake_reset();
  status_forms(fake_broker());
  fake_reset();
  object_calls(fake_broker());
  fake_reset();
  if (failures) fprintf(stderr, "%d check(s) failed\n", failures);
  /* Any number of failures becomes 1, as a raw count of 256 would wrap to a successful exit status
     on POSIX systems. */
  return failures ? 1 : 0;
}
