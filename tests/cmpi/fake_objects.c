/* Fake CMPI objects for the declaration tests: just enough behaviour to see
   which slot a convenience call reaches and what it passes. */
#include "fake_objects.h"

#include <string.h>

/* Hand-built function tables stand in for an object manager: a convenience call goes through an
   object's ft pointer into a small static function that notes its arguments in fake_log and
   returns a canned or stored answer. Apart from the string pool, each kind of object is a single
   static instance, so everything handed out for that kind is the same address and shares the same
   stored state. The fake_* accessors at the end fill in hdl and ft, so an object has to come from
   them, or from the broker's new calls, before it is used. fake_reset starts a fresh log and
   string pool between tests. */
FakeLog fake_log;

/* Limits that need no allocation: 16 strings between two resets, and 63 characters plus the
   terminator in each buffer. */
enum { kStrings = 16, kChars = 64 };

/* Strings keep their characters in hdl, as CMGetCharPtr expects. */
static char string_chars[kStrings][kChars];
static CMPIString strings[kStrings];
static int strings_used;

static CMPIObjectPath path;
static char path_class[kChars];
static char key_name[kChars];
static CMPIData key_data;

static CMPIInstance instance;
static CMPIContext context;
static CMPIResult result;
static CMPIData entry_data;

/* Callers may pass NULL when they don't want a status, so the write is guarded here once for all
   the slots. */
static void set_status(CMPIStatus* rc, CMPIrc code) {
  if (rc) {
    rc->rc = code;
    rc->msg = NULL;
  }
}

static CMPIStatus ok_status(void) {
  CMPIStatus st = {CMPI_RC_OK, NULL};
  return st;
}

static void note_release(const void* obj) {
  fake_log.releases++;
  fake_log.lastReleased = obj;
}

/* Keeps the pointers themselves, not copies, so a test can check that the very argument it passed
   arrived. They can be dereferenced only while the caller's name and value still live. */
static void note_setter(const char* name, const CMPIValue* value, CMPIType type) {
  fake_log.lastName = name;
  fake_log.lastValue = value;
  fake_log.lastType = type;
}

/* Copies only as many bytes as the type holds: callers may point at a plain
   variable of that type rather than at a whole CMPIValue. A CMPI_chars value
   pointer is the characters themselves. */
static CMPIValue copy_value(const CMPIValue* value, CMPIType type) {
  CMPIValue v;
  /* Default size for the types not listed in the switch, which are taken to hold a pointer, such
     as strings and references. */
  size_t size = sizeof(void*);
  /* Zeroing first gives the bytes beyond the copied size a known value: a CMPI_uint16 fills 2
     bytes and the rest of the union stays 0. */
  memset(&v, 0, sizeof v);
  if (type == CMPI_chars) {
    /* Only the pointer is stored, so the caller's text must outlive the copy. */
    v.chars = (char*)value;
    return v;
  }
  switch (type) {
    case CMPI_boolean:
    case CMPI_uint8:
    case CMPI_sint8:
      size = 1;
      break;
    case CMPI_char16:
    case CMPI_uint16:
    case CMPI_sint16:
      size = 2;
      break;
    case CMPI_uint32:
    case CMPI_sint32:
    case CMPI_real32:
      size = 4;
      break;
    case CMPI_uint64:
    case CMPI_sint64:
    case CMPI_real64:
      size = 8;
      break;
    default:
      break;
  }
  memcpy(&v, value, size);
  return v;
}

/* ---- strings ---- */

static CMPIStatus string_release(CMPIString* s) {
  /* Only counts the call. The slot is not handed back to the pool; fake_reset alone does that. */
  note_release(s);
  return ok_status();
}

static const char* string_chars_of(const CMPIString* s, CMPIStatus* rc) {
  set_status(rc, CMPI_RC_OK);
  return (const char*)s->hdl;
}

static const CMPIStringFT string_ft = {
    .ftVersion = CMPICurrentVersion,
    .release = string_release,
    .getCharPtr = string_chars_of,
};

/* Takes the next free slot. A full pool or a text of 64 or more characters gives NULL with
   CMPI_RC_ERR_FAILED and uses up no slot; 63 characters still fit. */
static CMPIString* make_string(const char* text, CMPIStatus* rc) {
  if (strings_used == kStrings || strlen(text) >= kChars) {
    set_status(rc, CMPI_RC_ERR_FAILED);
    return NULL;
  }
  strcpy(string_chars[strings_used], text);
  strings[strings_used].hdl = string_chars[strings_used];
  strings[strings_used].ft = &string_ft;
  set_status(rc, CMPI_RC_OK);
  return &strings[strings_used++];
}

/* ---- object path ---- */

static CMPIStatus path_release(CMPIObjectPath* op) {
  note_release(op);
  return ok_status();
}

static CMPIObjectPath* path_clone(const CMPIObjectPath* op, CMPIStatus* rc) {
  (void)op;
  set_status(rc, CMPI_RC_OK);
  /* The clone is the original itself, so releasing either one records the same address in
     lastReleased. */
  return &path;
}

static CMPIStatus path_set_class(CMPIObjectPath* op, const char* cn) {
  (void)op;
  /* Copies at most 63 bytes; the last byte of the static buffer is never written and stays the
     terminator. strncpy also pads with zeros, so a shorter name leaves nothing of a longer one
     behind. */
  strncpy(path_class, cn, kChars - 1);
  return ok_status();
}

static CMPIString* path_get_class(const CMPIObjectPath* op, CMPIStatus* rc) {
  (void)op;
  /* Each call uses one more of the 16 string slots, even when the class has not changed. */
  return make_string(path_class, rc);
}

/* Keeps one key. */
static CMPIStatus path_add_key(CMPIObjectPath* op, const char* name, const CMPIValue* value,
                               const CMPIType type) {
  (void)op;
  /* The log gets the caller's own pointers, while key_data below holds a copy that getKey can
     return later. A second key replaces the first. */
  note_setter(name, value, type);
  strncpy(key_name, name, kChars - 1);
  key_data.type = type;
  key_data.state = CMPI_keyValue;
  key_data.value = copy_value(value, type);
  return ok_status();
}

static CMPIData path_get_key(const CMPIObjectPath* op, const char* name, CMPIStatus* rc) {
  CMPIData none = {CMPI_null, CMPI_notFound, {0}};
  (void)op;
  if (strcmp(name, key_name) != 0) {
    set_status(rc, CMPI_RC_ERR_NOT_FOUND);
    return none;
  }
  set_status(rc, CMPI_RC_OK);
  return key_data;
}

static CMPICount path_key_count(const CMPIObjectPath* op, CMPIStatus* rc) {
  (void)op;
  set_status(rc, CMPI_RC_OK);
  /* An empty name marks the absence of a key, which is how fake_reset drops it without touching
     key_data. */
  return key_name[0] ? 1u : 0u;
}

/* Slots not named here, as in the other tables, are NULL, so a test that reaches a further call
   needs its slot filled in first. */
static const CMPIObjectPathFT path_ft = {
    .ftVersion = CMPICurrentVersion,
    .release = path_release,
    .clone = path_clone,
    .setClassName = path_set_class,
    .getClassName = path_get_class,
    .addKey = path_add_key,
    .getKey = path_get_key,
    .getKeyCount = path_key_count,
};

/* ---- instance ---- */

static CMPIStatus instance_release(CMPIInstance* inst) {
  note_release(inst);
  return ok_status();
}

static CMPIStatus instance_set_property(const CMPIInstance* inst, const char* name,
                                        const CMPIValue* value, CMPIType type) {
  (void)inst;
  note_setter(name, value, type);
  return ok_status();
}

static const CMPIInstanceFT instance_ft = {
    .ftVersion = CMPICurrentVersion,
    .release = instance_release,
    .setProperty = instance_set_property,
};

/* ---- context ---- */

static CMPIStatus context_add_entry(const CMPIContext* ctx, const char* name,
                                    const CMPIValue* value, const CMPIType type) {
  (void)ctx;
  note_setter(name, value, type);
  entry_data.type = type;
  entry_data.state = CMPI_goodValue;
  entry_data.value = copy_value(value, type);
  return ok_status();
}

/* Answers with the entry added last, whatever name is asked for; tests check the name through
   fake_log.lastName. */
static CMPIData context_get_entry(const CMPIContext* ctx, const char* name, CMPIStatus* rc) {
  (void)ctx;
  (void)name;
  set_status(rc, CMPI_RC_OK);
  return entry_data;
}

static const CMPIContextFT context_ft = {
    .ftVersion = CMPICurrentVersion,
    .getEntry = context_get_entry,
    .addEntry = context_add_entry,
};

/* ---- result ---- */

static CMPIStatus result_data(const CMPIResult* rslt, const CMPIValue* value, const CMPIType type) {
  (void)rslt;
  /* Returned data has no name, so lastName becomes NULL and any name from an earlier setter is
     wiped. */
  note_setter(NULL, value, type);
  fake_log.lastReturned = value;
  return ok_status();
}

static CMPIStatus result_instance(const CMPIResult* rslt, const CMPIInstance* inst) {
  (void)rslt;
  /* Touches lastReturned only; lastValue and lastType still show the previous setter or returnData
     call. */
  fake_log.lastReturned = inst;
  return ok_status();
}

static CMPIStatus result_path(const CMPIResult* rslt, const CMPIObjectPath* ref) {
  (void)rslt;
  fake_log.lastReturned = ref;
  return ok_status();
}

static CMPIStatus result_done(const CMPIResult* rslt) {
  (void)rslt;
  fake_log.done++;
  return ok_status();
}

static const CMPIResultFT result_ft = {
    .ftVersion = CMPICurrentVersion,
    .returnData = result_data,
    .returnInstance = result_instance,
    .returnObjectPath = result_path,
    .returnDone = result_done,
};

/* ---- broker ---- */

static CMPIString* broker_new_string(const CMPIBroker* mb, const char* data, CMPIStatus* rc) {
  (void)mb;
  return make_string(data, rc);
}

static CMPIObjectPath* broker_new_path(const CMPIBroker* mb, const char* ns, const char* cn,
                                       CMPIStatus* rc) {
  (void)mb;
  (void)ns;
  set_status(rc, CMPI_RC_OK);
  return fake_object_path(cn);
}

static CMPIEnumeration* broker_enum_names(const CMPIBroker* mb, const CMPIContext* ctx,
                                          const CMPIObjectPath* op, CMPIStatus* rc) {
  (void)mb;
  (void)ctx;
  /* Recorded before the failure is reported, so a test can see which path arrived although no
     enumeration comes back. */
  fake_log.lastUpcallPath = op;
  set_status(rc, CMPI_RC_ERR_NOT_SUPPORTED);
  return NULL;
}

static const CMPIBrokerFT broker_ft = {
    .brokerCapabilities = 0,
    .brokerVersion = CMPICurrentVersion,
    .brokerName = "fake",
    .enumerateInstanceNames = broker_enum_names,
};

static const CMPIBrokerEncFT broker_eft = {
    .ftVersion = CMPICurrentVersion,
    .newObjectPath = broker_new_path,
    .newString = broker_new_string,
};

static const CMPIBroker broker = {NULL, &broker_ft, &broker_eft, NULL, NULL};

/* ---- access ---- */

void fake_reset(void) {
  memset(&fake_log, 0, sizeof fake_log);
  memset(string_chars, 0, sizeof string_chars);
  /* Slots are reused from 0, so a string pointer kept from before the reset would show the text of
     a later string. */
  strings_used = 0;
  key_name[0] = '\0';
  path_class[0] = '\0';
}

const CMPIBroker* fake_broker(void) { return &broker; }

CMPIContext* fake_context(void) {
  context.hdl = &context;
  context.ft = &context_ft;
  return &context;
}

CMPIResult* fake_result(void) {
  result.hdl = &result;
  result.ft = &result_ft;
  return &result;
}

CMPIObjectPath* fake_object_path(const char* className) {
  path.hdl = &path;
  path.ft = &path_ft;
  /* Goes through the same function as the setClassName slot, so both ways of naming the class cut
     it at 63 characters. */
  path_set_class(&path, className);
  return &path;
}

CMPIInstance* fake_instance(void) {
  instance.hdl = &instance;
  instance.ft = &instance_ft;
  return &instance;
}
