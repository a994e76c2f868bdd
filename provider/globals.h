// Process-wide state of the provider frame, written only by the factories and
// clean-up functions and read by requests without a lock.
#ifndef HALVET_PROVIDER_GLOBALS_H
#define HALVET_PROVIDER_GLOBALS_H

#include <cmpidt.h>

#include "platform/providerhelper/include/ProviderHelper.h"

extern "C" {
// The broker of the last factory call.
extern const CMPIBroker* _broker;
// The helper library's function table, filled at every factory call; never
// read by the provider.
extern unsigned char g_fp[PH_FUNCTION_TABLE_SIZE];
}

#endif
