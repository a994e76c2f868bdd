// Doubles of the OEM hooks and of the provider's own create, modify and delete
// functions, for the tests of the write and query wrappers.
#include <cmpift.h>

#include "frame_doubles.h"
#include "OEMProviderHelper.h"

// Stands in for C functions the provider calls, returning a preset status and keeping the
// arguments of the latest call for inspection. The doubles pass their arguments and an index to
// Answered, which updates that index's slot in records and builds the status from the matching
// slot in answers. A test configures an index first, lets the provider run, then reads the record,
// because configuring also wipes it. C linkage and default visibility keep the plain names in the
// dynamic symbol table, where lookup by name and symbol interposition need them.
#define FRAME_DOUBLES_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// The default rc is the same 7 that FrameDoublesReset sets, so a freshly loaded module answers as
// a reset one does. The message is a borrowed pointer: the string passed to FrameDoublesConfigure
// has to stay alive as long as calls may use it.
struct Answer {
  int rc = CMPI_RC_ERR_NOT_SUPPORTED;
  const char* message = nullptr;
};

// Both arrays are indexed by FrameDoubleFunction, so an index has to lie from 0 to
// kFrameDoubleFunctions - 1.
Answer answers[kFrameDoubleFunctions];
FrameDoubleCall records[kFrameDoubleFunctions];

// The callers pass 0 for calls, and the stored count plus one replaces it: a second query call
// finds 1 in records[kHookQuery] and stores 2. The other fields are overwritten, so just the
// latest arguments remain, as borrowed pointers.
CMPIStatus Answered(int function, FrameDoubleCall call) {
  call.calls = records[function].calls + 1;
  records[function] = call;
  CMPIString* message = nullptr;
  const Answer& answer = answers[function];
  if (answer.message != nullptr && call.broker != nullptr) {
    // Made anew for the call by the broker that came with it, so a test can trace the message back
    // to that broker. Without a broker the rc is still returned, with a null message.
    message = call.broker->eft->newString(call.broker, answer.message, nullptr);
  }
  return {static_cast<CMPIrc>(answer.rc), message};
}

}  // namespace

FRAME_DOUBLES_EXPORT void FrameDoublesConfigure(int function, int rc, const char* message) {
  // Replaces the whole answer, so a null message also drops one set earlier.
  answers[function] = {rc, message};
  records[function] = FrameDoubleCall{};
}

// The pointer leads into the live array, so later calls and resets show through it; copy the
// record to compare before and after.
FRAME_DOUBLES_EXPORT const FrameDoubleCall* FrameDoublesCall(int function) {
  return &records[function];
}

FRAME_DOUBLES_EXPORT void FrameDoublesReset() {
  for (int i = 0; i < kFrameDoubleFunctions; ++i) FrameDoublesConfigure(i, 7, nullptr);
}

// The braces fill FrameDoubleCall by position, here and in the other doubles, so a field added or
// moved in that struct means changing them all.
FRAME_DOUBLES_EXPORT CMPIStatus PH_OEM_CreateInstance_Association(
    CMPIInstanceMI* mi, const CMPIContext* ctx, const CMPIResult* rslt, const CMPIObjectPath* op,
    const CMPIInstance* inst, const CMPIBroker* broker) {
  return Answered(kHookCreate, {0, mi, ctx, rslt, op, inst, nullptr, nullptr, nullptr, broker});
}

FRAME_DOUBLES_EXPORT CMPIStatus PH_OEM_SetInstance_Association(
    CMPIInstanceMI* mi, const CMPIContext* ctx, const CMPIResult* rslt, const CMPIObjectPath* op,
    const CMPIInstance* inst, const char** properties, const CMPIBroker* broker) {
  return Answered(kHookModify, {0, mi, ctx, rslt, op, inst, properties, nullptr, nullptr, broker});
}

FRAME_DOUBLES_EXPORT CMPIStatus PH_OEM_DeleteInstance_Association(CMPIInstanceMI* mi,
                                                                  const CMPIContext* ctx,
                                                                  const CMPIResult* rslt,
                                                                  const CMPIObjectPath* op,
                                                                  const CMPIBroker* broker) {
  // A delete carries no instance, properties or query, so those fields are recorded as null.
  return Answered(kHookDelete, {0, mi, ctx, rslt, op, nullptr, nullptr, nullptr, nullptr, broker});
}

FRAME_DOUBLES_EXPORT CMPIStatus PH_OEM_ExecQuery_Association(
    CMPIInstanceMI* mi, const CMPIContext* ctx, const CMPIResult* rslt, const CMPIObjectPath* op,
    const char* query, const char* lang, const CMPIBroker* broker) {
  return Answered(kHookQuery, {0, mi, ctx, rslt, op, nullptr, nullptr, query, lang, broker});
}

// The provider's own functions: the provider calls them through its exported
// names, so these definitions, loaded first, are the ones it reaches.
FRAME_DOUBLES_EXPORT CMPIStatus CreateInstance_Association(
    CMPIInstanceMI* mi, const CMPIContext* ctx, const CMPIResult* rslt, const CMPIObjectPath* op,
    const CMPIInstance* inst, const CMPIBroker* broker) {
  // Uses an index of its own rather than kHookCreate, so a test can tell whether the provider
  // reached its own function or the OEM hook.
  return Answered(kOwnCreate, {0, mi, ctx, rslt, op, inst, nullptr, nullptr, nullptr, broker});
}

FRAME_DOUBLES_EXPORT CMPIStatus SetInstance_Association(
    CMPIInstanceMI* mi, const CMPIContext* ctx, const CMPIResult* rslt, const CMPIObjectPath* op,
    const CMPIInstance* inst, const char** properties, const CMPIBroker* broker) {
  return Answered(kOwnModify, {0, mi, ctx, rslt, op, inst, properties, nullptr, nullptr, broker});
}

FRAME_DOUBLES_EXPORT CMPIStatus DeleteInstance_Association(CMPIInstanceMI* mi,
                                                           const CMPIContext* ctx,
                                                           const CMPIResult* rslt,
                                                           const CMPIObjectPath* op,
                                                           const CMPIBroker* broker) {
  return Answered(kOwnDelete, {0, mi, ctx, rslt, op, nullptr, nullptr, nullptr, nullptr, broker});
}
