/* CMPI 2.0 convenience calls: the CM* and CB* shorthands over the function
   tables, usable from C and C++ exactly as a CMPI programmer writes them. */
#ifndef CMPIMACS_H
#define CMPIMACS_H

#include "cmpidt.h"
#include "cmpift.h"

/* How a macro turns any integer into a return code in either language. */
#ifdef __cplusplus
#define CMPI_MACS_RC_(rc) static_cast<CMPIrc>(rc)
#else
/* The inner parentheses make the cast cover the whole argument: for a | b the combined value is
   converted, not a alone. The C++ branch uses static_cast, which also refuses a pointer passed by
   mistake. */
#define CMPI_MACS_RC_(rc) ((CMPIrc)(rc))
#endif

/* ------------------------------------------------------------------------
   Status: returning from an MI function and filling a status out-parameter.
   The CMSetStatus* forms do nothing when the status pointer is NULL, since
   the tables allow callers to pass NULL for it.
   ------------------------------------------------------------------------ */

/* Returns a status with code rc and no message from the current function. */
#define CMReturn(rc)                                            \
  do {                                                          \
    CMPIStatus cmpi_return_status_ = {CMPI_MACS_RC_(rc), NULL}; \
    return cmpi_return_status_;                                 \
  } while (0)

/* Returns a status with code rc and the message string str (not copied). */
#define CMReturnWithString(rc, str)                              \
  do {                                                           \
    CMPIStatus cmpi_return_status_ = {CMPI_MACS_RC_(rc), (str)}; \
    return cmpi_return_status_;                                  \
  } while (0)

/* Returns a status with code rc and a message made by broker b from chars;
   the message stays NULL when b is NULL or cannot make the string. */
#define CMReturnWithChars(b, rc, chars)                                            \
  do {                                                                             \
    const CMPIBroker* cmpi_return_broker_ = (b);                                   \
    CMPIStatus cmpi_return_status_ = {CMPI_MACS_RC_(rc), NULL};                    \
    if (cmpi_return_broker_)                                                       \
      cmpi_return_status_.msg =                                                    \
          cmpi_return_broker_->eft->newString(cmpi_return_broker_, (chars), NULL); \
    return cmpi_return_status_;                                                    \
  } while (0)

/* Sets *st to code rcp without message. */
#define CMSetStatus(st, rcp)                     \
  do {                                           \
    CMPIStatus* cmpi_set_status_ = (st);         \
    if (cmpi_set_status_) {                      \
      cmpi_set_status_->rc = CMPI_MACS_RC_(rcp); \
      cmpi_set_status_->msg = NULL;              \
    }                                            \
  } while (0)

/* Sets *st to code rcp with the message string (not copied). */
#define CMSetStatusWithString(st, rcp, string)   \
  do {                                           \
    CMPIStatus* cmpi_set_status_ = (st);         \
    if (cmpi_set_status_) {                      \
      cmpi_set_status_->rc = CMPI_MACS_RC_(rcp); \
      cmpi_set_status_->msg = (string);          \
    }                                            \
  } while (0)

/* Sets *st to code rcp with a message made by broker mb from chars. */
#define CMSetStatusWithChars(mb, st, rcp, chars)                                               \
  do {                                                                                         \
    const CMPIBroker* cmpi_set_broker_ = (mb);                                                 \
    CMPIStatus* cmpi_set_status_ = (st);                                                       \
    if (cmpi_set_status_) {                                                                    \
      cmpi_set_status_->rc = CMPI_MACS_RC_(rcp);                                               \
      cmpi_set_status_->msg =                                                                  \
          cmpi_set_broker_ ? cmpi_set_broker_->eft->newString(cmpi_set_broker_, (chars), NULL) \
                           : NULL;                                                             \
    }                                                                                          \
  } while (0)

/* ------------------------------------------------------------------------
   Data tests
   ------------------------------------------------------------------------ */

#define CMIsNullValue(v) (((v).state) & CMPI_nullValue)
/* The result is the masked bit and not 0 or 1, so test it for nonzero rather than comparing it
   with 1. v is the data structure itself, not a pointer to it. */
#define CMIsKeyValue(v) (((v).state) & CMPI_keyValue)
/* This looks at type where the two tests above look at state. An array type is its element type
   with the CMPI_ARRAY bit added, so the mask answers nonzero whatever the elements are. */
#define CMIsArray(v) (((v).type) & CMPI_ARRAY)

/* ------------------------------------------------------------------------
   Calls that need a conversion in C: macros for C, inline functions for C++.
   - CMRelease releases any encapsulated object, also one held by a pointer
     to const (the release slot itself takes a non-const handle).
   - CMGetCharPtr reads a string's characters straight from its hdl.
   - The value setters take a pointer to the value: a CMPIValue, a variable
     of the matching scalar type, or for CMPI_chars the characters themselves.
   ------------------------------------------------------------------------ */

#ifndef __cplusplus

#define CMRelease(obj) ((obj)->ft->release((void*)(obj)))
/* This bypasses the function table, so there is no status and s must not be NULL. The result
   points at the string's own characters, not at a copy, and must not be used after the string is
   released. */
#define CMGetCharPtr(s) ((char*)(s)->hdl)
/* An encapsulated object begins with its hdl, so reading its first pointer works without knowing
   its type. o is expanded twice: an argument that makes a call, such as CMGetNext, can run twice
   here, which the C++ function avoids. */
#define CMIsNullObject(o) ((o) == NULL || *((void* const*)(o)) == NULL)

/* The cast works because the members of a union start at the same address. With n a CMPIUint32
   holding 7, passing &n and CMPI_uint32 lets the slot read the uint32 member straight from n and
   find 7. The compiler cannot check the pair, so type must describe what value points at. */
#define CMAddKey(op, key, value, type) \
  ((op)->ft->addKey((op), (key), (const CMPIValue*)(value), (type)))
#define CMSetProperty(inst, name, value, type) \
  ((inst)->ft->setProperty((inst), (name), (const CMPIValue*)(value), (type)))
#define CMAddArg(args, name, value, type) \
  ((args)->ft->addArg((args), (name), (const CMPIValue*)(value), (type)))
#define CMSetArrayElementAt(array, index, value, type) \
  ((array)->ft->setElementAt((array), (index), (const CMPIValue*)(value), (type)))
/* Despite its name this does not leave the calling function, unlike CMReturn. It hands one value
   to the result object, and the MI function goes on to CMReturnDone and its own return. */
#define CMReturnData(rslt, value, type) \
  ((rslt)->ft->returnData((rslt), (const CMPIValue*)(value), (type)))
#define CMAddContextEntry(ctx, name, value, type) \
  ((ctx)->ft->addEntry((ctx), (name), (const CMPIValue*)(value), (type)))
/* Goes through the broker's bft, so it addresses the instance named by op in the broker.
   CMSetProperty goes through the instance's own ft and changes just the object in memory. */
#define CBSetProperty(mb, ctx, op, name, value, type) \
  ((mb)->bft->setProperty((mb), (ctx), (op), (name), (const CMPIValue*)(value), (type)))

#else /* __cplusplus */

/* Plain C++ linkage, also when the header is included inside extern "C". */
extern "C++" {

/* C++ needs one overload per type because void* does not convert implicitly to an object pointer,
   which the C macro relies on. The static type of obj picks the overload, so a new encapsulated
   type needs its own here. Each one dereferences obj, so NULL is not allowed. */
inline CMPIStatus CMRelease(const CMPIContext* obj) {
  return obj->ft->release(const_cast<CMPIContext*>(obj));
}
inline CMPIStatus CMRelease(const CMPIResult* obj) {
  return obj->ft->release(const_cast<CMPIResult*>(obj));
}
inline CMPIStatus CMRelease(const CMPIError* obj) {
  return obj->ft->release(const_cast<CMPIError*>(obj));
}
inline CMPIStatus CMRelease(const CMPIInstance* obj) {
  return obj->ft->release(const_cast<CMPIInstance*>(obj));
}
inline CMPIStatus CMRelease(const CMPIObjectPath* obj) {
  return obj->ft->release(const_cast<CMPIObjectPath*>(obj));
}
inline CMPIStatus CMRelease(const CMPISelectExp* obj) {
  return obj->ft->release(const_cast<CMPISelectExp*>(obj));
}
inline CMPIStatus CMRelease(const CMPISelectCond* obj) {
  return obj->ft->release(const_cast<CMPISelectCond*>(obj));
}
inline CMPIStatus CMRelease(const CMPISubCond* obj) {
  return obj->ft->release(const_cast<CMPISubCond*>(obj));
}
inline CMPIStatus CMRelease(const CMPIPredicate* obj) {
  return obj->ft->release(const_cast<CMPIPredicate*>(obj));
}
inline CMPIStatus CMRelease(const CMPIArgs* obj) {
  return obj->ft->release(const_cast<CMPIArgs*>(obj));
}
inline CMPIStatus CMRelease(const CMPIString* obj) {
  return obj->ft->release(const_cast<CMPIString*>(obj));
}
inline CMPIStatus CMRelease(const CMPIArray* obj) {
  return obj->ft->release(const_cast<CMPIArray*>(obj));
}
inline CMPIStatus CMRelease(const CMPIEnumeration* obj) {
  return obj->ft->release(const_cast<CMPIEnumeration*>(obj));
}
inline CMPIStatus CMRelease(const CMPIDateTime* obj) {
  return obj->ft->release(const_cast<CMPIDateTime*>(obj));
}

/* The constness of s covers the hdl pointer and not the characters behind it, which is why a plain
   static_cast yields a writable char*. Like the C macro it reads hdl without asking the function
   table. */
inline char* CMGetCharPtr(const CMPIString* s) { return static_cast<char*>(s->hdl); }

/* True for a NULL handle or a handle without implementation (hdl NULL). */
inline bool CMIsNullObject(const void* o) {
  /* The NULL test has to come first, since the second test dereferences o. Reading through void*
     const* fetches the first member, so o must point to a structure that starts with hdl; const
     void* accepts other pointers without complaint. */
  return o == nullptr || *static_cast<void* const*>(o) == nullptr;
}

/* The const void* parameter does the work of the macro's cast at the call: &n, a CMPIValue* and a
   character pointer all convert to it implicitly. op is not const here, unlike the handles of the
   other setters below. */
inline CMPIStatus CMAddKey(CMPIObjectPath* op, const char* key, const void* value, CMPIType type) {
  return op->ft->addKey(op, key, static_cast<const CMPIValue*>(value), type);
}
inline CMPIStatus CMSetProperty(const CMPIInstance* inst, const char* name, const void* value,
                                CMPIType type) {
  return inst->ft->setProperty(inst, name, static_cast<const CMPIValue*>(value), type);
}
inline CMPIStatus CMAddArg(const CMPIArgs* args, const char* name, const void* value,
                           CMPIType type) {
  return args->ft->addArg(args, name, static_cast<const CMPIValue*>(value), type);
}
inline CMPIStatus CMSetArrayElementAt(const CMPIArray* array, CMPICount index, const void* value,
                                      CMPIType type) {
  return array->ft->setElementAt(array, index, static_cast<const CMPIValue*>(value), type);
}
inline CMPIStatus CMReturnData(const CMPIResult* rslt, const void* value, CMPIType type) {
  return rslt->ft->returnData(rslt, static_cast<const CMPIValue*>(value), type);
}
inline CMPIStatus CMAddContextEntry(const CMPIContext* ctx, const char* name, const void* value,
                                    CMPIType type) {
  return ctx->ft->addEntry(ctx, name, static_cast<const CMPIValue*>(value), type);
}
inline CMPIStatus CBSetProperty(const CMPIBroker* mb, const CMPIContext* ctx,
                                const CMPIObjectPath* op, const char* name, const void* value,
                                CMPIType type) {
  return mb->bft->setProperty(mb, ctx, op, name, static_cast<const CMPIValue*>(value), type);
}

} /* extern "C++" */

#endif /* __cplusplus */

/* ------------------------------------------------------------------------
   Any encapsulated object
   ------------------------------------------------------------------------ */

/* A copy of obj that the caller owns and releases. */
#define CMClone(obj, rc) ((obj)->ft->clone((obj), (rc)))

/* ------------------------------------------------------------------------
   Broker factories and type services
   ------------------------------------------------------------------------ */

#define CMNewInstance(b, op, rc) ((b)->eft->newInstance((b), (op), (rc)))
/* ns comes before cn. Both are character pointers, so swapping them still compiles and gives a
   path with namespace and class exchanged. */
#define CMNewObjectPath(b, ns, cn, rc) ((b)->eft->newObjectPath((b), (ns), (cn), (rc)))
#define CMNewArgs(b, rc) ((b)->eft->newArgs((b), (rc)))
#define CMNewString(b, data, rc) ((b)->eft->newString((b), (data), (rc)))
#define CMNewArray(b, count, type, rc) ((b)->eft->newArray((b), (count), (type), (rc)))
#define CMNewDateTime(b, rc) ((b)->eft->newDateTime((b), (rc)))
/* binTime is in microseconds. With interval 0 it counts from the start of 1970 in UTC; otherwise
   it is a length of time, so 90000000 then means 90 seconds. */
#define CMNewDateTimeFromBinary(b, binTime, interval, rc) \
  ((b)->eft->newDateTimeFromBinary((b), (binTime), (interval), (rc)))
/* No interval flag is needed, because the CIM text form carries it: a colon after the microseconds
   marks an interval, a plus or minus sign a point in time. */
#define CMNewDateTimeFromChars(b, chars, rc) ((b)->eft->newDateTimeFromChars((b), (chars), (rc)))
#define CMNewSelectExp(b, query, lang, projection, rc) \
  ((b)->eft->newSelectExp((b), (query), (lang), (projection), (rc)))
#define CMClassPathIsA(b, op, type, rc) ((b)->eft->classPathIsA((b), (op), (type), (rc)))
#define CDToString(b, obj, rc) ((b)->eft->toString((b), (obj), (rc)))
#define CDIsOfType(b, obj, type, rc) ((b)->eft->isOfType((b), (obj), (type), (rc)))
#define CDGetType(b, obj, rc) ((b)->eft->getType((b), (obj), (rc)))
#define CMLogMessage(b, severity, id, text, string) \
  ((b)->eft->logMessage((b), (severity), (id), (text), (string)))
#define CMTraceMessage(b, level, component, text, string) \
  ((b)->eft->trace((b), (level), (component), (text), (string)))

/* ------------------------------------------------------------------------
   Object paths
   ------------------------------------------------------------------------ */

#define CMGetNameSpace(op, rc) ((op)->ft->getNameSpace((op), (rc)))
/* The path setters return their CMPIStatus, whereas the getters return the value and report
   through rc. A caller that drops a setter's result loses the error. */
#define CMSetNameSpace(op, ns) ((op)->ft->setNameSpace((op), (ns)))
#define CMGetHostname(op, rc) ((op)->ft->getHostname((op), (rc)))
#define CMSetHostname(op, hn) ((op)->ft->setHostname((op), (hn)))
#define CMGetClassName(op, rc) ((op)->ft->getClassName((op), (rc)))
#define CMSetClassName(op, cn) ((op)->ft->setClassName((op), (cn)))
#define CMGetKey(op, key, rc) ((op)->ft->getKey((op), (key), (rc)))
/* Reads keys by position: with a CMGetKeyCount of 3 the valid indexes are 0, 1 and 2. name is an
   out-parameter for the key's name, which CMGetKey does not need because its caller supplies it. */
#define CMGetKeyAt(op, index, name, rc) ((op)->ft->getKeyAt((op), (index), (name), (rc)))
#define CMGetKeyCount(op, rc) ((op)->ft->getKeyCount((op), (rc)))
#define CMSetNameSpaceFromObjectPath(op, src) ((op)->ft->setNameSpaceFromObjectPath((op), (src)))
#define CMSetHostAndNameSpaceFromObjectPath(op, src) \
  ((op)->ft->setHostAndNameSpaceFromObjectPath((op), (src)))
#define CMObjectPathToString(op, rc) ((op)->ft->toString((op), (rc)))

/* ------------------------------------------------------------------------
   Instances
   ------------------------------------------------------------------------ */

#define CMGetProperty(inst, name, rc) ((inst)->ft->getProperty((inst), (name), (rc)))
#define CMGetPropertyAt(inst, index, name, rc) \
  ((inst)->ft->getPropertyAt((inst), (index), (name), (rc)))
#define CMGetPropertyCount(inst, rc) ((inst)->ft->getPropertyCount((inst), (rc)))
#define CMGetObjectPath(inst, rc) ((inst)->ft->getObjectPath((inst), (rc)))
#define CMSetObjectPath(inst, op) ((inst)->ft->setObjectPath((inst), (op)))
/* Set the filter before the properties: it governs later CMSetProperty calls, and properties
   outside the list are then left out. properties and keys are arrays of names ended by a NULL
   pointer. */
#define CMSetPropertyFilter(inst, properties, keys) \
  ((inst)->ft->setPropertyFilter((inst), (properties), (keys)))

/* ------------------------------------------------------------------------
   Arguments, strings, arrays, enumerations, date-times, contexts
   ------------------------------------------------------------------------ */

#define CMGetArg(args, name, rc) ((args)->ft->getArg((args), (name), (rc)))
#define CMGetArgAt(args, index, name, rc) ((args)->ft->getArgAt((args), (index), (name), (rc)))
#define CMGetArgCount(args, rc) ((args)->ft->getArgCount((args), (rc)))

/* The name differs by one letter from CMGetCharPtr, but this one goes through the string's
   function table and can report a status. st is the string here, not a status pointer as in
   CMSetStatus. */
#define CMGetCharsPtr(st, rc) ((st)->ft->getCharPtr((st), (rc)))

#define CMGetArrayCount(array, rc) ((array)->ft->getSize((array), (rc)))
#define CMGetArrayType(array, rc) ((array)->ft->getSimpleType((array), (rc)))
#define CMGetArrayElementAt(array, index, rc) ((array)->ft->getElementAt((array), (index), (rc)))

#define CMGetNext(en, rc) ((en)->ft->getNext((en), (rc)))
#define CMHasNext(en, rc) ((en)->ft->hasNext((en), (rc)))
#define CMToArray(en, rc) ((en)->ft->toArray((en), (rc)))

#define CMGetStringFormat(dt, rc) ((dt)->ft->getStringFormat((dt), (rc)))
#define CMGetBinaryFormat(dt, rc) ((dt)->ft->getBinaryFormat((dt), (rc)))
#define CMIsInterval(dt, rc) ((dt)->ft->isInterval((dt), (rc)))

#define CMGetContextEntry(ctx, name, rc) ((ctx)->ft->getEntry((ctx), (name), (rc)))
#define CMGetContextEntryAt(ctx, index, name, rc) \
  ((ctx)->ft->getEntryAt((ctx), (index), (name), (rc)))
#define CMGetContextEntryCount(ctx, rc) ((ctx)->ft->getEntryCount((ctx), (rc)))

/* ------------------------------------------------------------------------
   Results
   ------------------------------------------------------------------------ */

#define CMReturnInstance(rslt, inst) ((rslt)->ft->returnInstance((rslt), (inst)))
#define CMReturnObjectPath(rslt, ref) ((rslt)->ft->returnObjectPath((rslt), (ref)))
/* Comes last, after the instances, paths or data have been handed over, and tells the result
   object that nothing follows. It does not end the MI function, which still returns a status with
   CMReturn or one of its variants. */
#define CMReturnDone(rslt) ((rslt)->ft->returnDone((rslt)))
#define CMReturnError(rslt, er) ((rslt)->ft->returnError((rslt), (er)))

/* ------------------------------------------------------------------------
   Broker up-calls
   ------------------------------------------------------------------------ */

#define CBGetClassification(mb) ((mb)->bft->brokerCapabilities)
#define CBBrokerName(mb) ((mb)->bft->brokerName)
#define CBBrokerVersion(mb) ((mb)->bft->brokerVersion)

/* The thread calls form a sequence. The existing thread prepares a new context, the new thread
   passes that context to CBAttachThread before its other broker calls, and hands it to
   CBDetachThread when it has finished. */
#define CBPrepareAttachThread(mb, ctx) ((mb)->bft->prepareAttachThread((mb), (ctx)))
#define CBAttachThread(mb, ctx) ((mb)->bft->attachThread((mb), (ctx)))
#define CBDetachThread(mb, ctx) ((mb)->bft->detachThread((mb), (ctx)))
#define CBDeliverIndication(mb, ctx, ns, ind) \
  ((mb)->bft->deliverIndication((mb), (ctx), (ns), (ind)))

#define CBEnumInstanceNames(mb, ctx, op, rc) \
  ((mb)->bft->enumerateInstanceNames((mb), (ctx), (op), (rc)))
#define CBEnumInstances(mb, ctx, op, properties, rc) \
  ((mb)->bft->enumerateInstances((mb), (ctx), (op), (properties), (rc)))
#define CBGetInstance(mb, ctx, op, properties, rc) \
  ((mb)->bft->getInstance((mb), (ctx), (op), (properties), (rc)))
/* A successful create yields the object path of the new instance, with failure reported in rc.
   CBModifyInstance has no object to yield and so returns a CMPIStatus. */
#define CBCreateInstance(mb, ctx, op, inst, rc) \
  ((mb)->bft->createInstance((mb), (ctx), (op), (inst), (rc)))
#define CBModifyInstance(mb, ctx, op, inst, properties) \
  ((mb)->bft->modifyInstance((mb), (ctx), (op), (inst), (properties)))
/* The 1.x name of CBModifyInstance. */
#define CBSetInstance(mb, ctx, op, inst, properties) \
  ((mb)->bft->modifyInstance((mb), (ctx), (op), (inst), (properties)))
#define CBDeleteInstance(mb, ctx, op) ((mb)->bft->deleteInstance((mb), (ctx), (op)))
#define CBExecQuery(mb, ctx, op, query, lang, rc) \
  ((mb)->bft->execQuery((mb), (ctx), (op), (query), (lang), (rc)))
/* assocClass, resultClass, role and resultRole are four character pointers in a row, so an
   exchanged pair still compiles. NULL in one of them drops that restriction. role concerns the end
   that op stands on, resultRole the far end. */
#define CBAssociators(mb, ctx, op, assocClass, resultClass, role, resultRole, properties, rc)   \
  ((mb)->bft->associators((mb), (ctx), (op), (assocClass), (resultClass), (role), (resultRole), \
                          (properties), (rc)))
#define CBAssociatorNames(mb, ctx, op, assocClass, resultClass, role, resultRole, rc) \
  ((mb)->bft->associatorNames((mb), (ctx), (op), (assocClass), (resultClass), (role), \
                              (resultRole), (rc)))
/* This yields the association instances themselves and not the objects at the far end, so there is
   no assocClass or resultRole: resultClass names the association class here. */
#define CBReferences(mb, ctx, op, resultClass, role, properties, rc) \
  ((mb)->bft->references((mb), (ctx), (op), (resultClass), (role), (properties), (rc)))
#define CBReferenceNames(mb, ctx, op, resultClass, role, rc) \
  ((mb)->bft->referenceNames((mb), (ctx), (op), (resultClass), (role), (rc)))
/* in carries the input arguments and out is filled by the method, so create both with CMNewArgs
   beforehand. The expression gives the method's return value, while rc tells whether the call
   itself worked. */
#define CBInvokeMethod(mb, ctx, op, method, in, out, rc) \
  ((mb)->bft->invokeMethod((mb), (ctx), (op), (method), (in), (out), (rc)))
#define CBGetProperty(mb, ctx, op, name, rc) \
  ((mb)->bft->getProperty((mb), (ctx), (op), (name), (rc)))

#endif /* CMPIMACS_H */
