// The in-memory CIM object manager for tests and the command-line host: one
// include for the whole C++ interface.
#ifndef TESTCIMOM_TESTCIMOM_H
#define TESTCIMOM_TESTCIMOM_H

#include "testcimom/cmpi_bridge.h"
#include "testcimom/model.h"
#include "testcimom/object_manager.h"

#endif
