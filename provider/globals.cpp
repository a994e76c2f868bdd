// Process-wide state of the provider frame: the broker of the last factory
// call and the helper library's function table.
#include "provider/globals.h"

extern "C" {
const CMPIBroker* _broker = nullptr;
unsigned char g_fp[PH_FUNCTION_TABLE_SIZE] = {};
}
