// Control of the frame doubles module: OEM hooks and own write functions whose
// answers a test chooses and whose calls it can inspect. The module is loaded
// with RTLD_GLOBAL before the provider, so its definitions win.
#ifndef HALVET_TESTS_PROVIDER_FRAME_DOUBLES_H
#define HALVET_TESTS_PROVIDER_FRAME_DOUBLES_H

#include <cmpidt.h>

extern "C" {

// One function of the module: how often it was called and with what.
struct FrameDoubleCall {
  int calls;
  const void* mi;
  const CMPIContext* context;
  const CMPIResult* result;
  const CMPIObjectPath* path;
  const CMPIInstance* instance;
  const char** properties;
  const char* query;
  const char* language;
  const CMPIBroker* broker;
};

// The functions, by index.
enum FrameDoubleFunction {
  kHookCreate = 0,
  kHookModify,
  kHookDelete,
  kHookQuery,
  kOwnCreate,
  kOwnModify,
  kOwnDelete,
  kFrameDoubleFunctions
};

// What every function of the module answers from now on: the rc, with a
// message made by the broker it was handed (none when `message` is NULL).
// Clears the recorded calls.
typedef void (*FrameDoublesConfigureFunction)(int function, int rc, const char* message);
// The record of one function.
typedef const FrameDoubleCall* (*FrameDoublesCallFunction)(int function);
// Clears every record and makes every function answer rc 7 without message.
typedef void (*FrameDoublesResetFunction)(void);

}  // extern "C"

#endif
