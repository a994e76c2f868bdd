/* The per-request record shared by every read path, the property slot, the
   operation codes and the error convention.

   One AssocRequest lives on the stack of each MI call (or is prepared by an
   outside caller of the exported engine), zeroed whole before the first field is
   set. Its address is handed through every layer and to every plugin condition
   call. A layer that meets a failure the client must see sets errorCode to a
   CMPI rc and errorMessage to a constant text and returns its failure value;
   the MI function turns the pair into the returned status when both are set. */
#ifndef HALVET_REQUEST_H
#define HALVET_REQUEST_H

#include <cmpidt.h>

#include "halvet/export.h"

HALVET_EXTERN_C_BEGIN

/* The slot table holds this many properties and no more. */
#define HALVET_PROPERTY_SLOTS 15
#define HALVET_NAME_SIZE 256
#define HALVET_PROPERTY_NAME_SIZE 128

/* One property of the association class. Slot 0 is the left reference, slot 1
   the right reference. data.type is the CMPI type made from the property's type
   name; data.state stays 0; data.value holds, for slots 0 and 1, the object
   paths of the two ends as CMPI references, for other slots whatever a plugin
   or the static-row reader put there. */
typedef struct PropertySlot {
  char name[HALVET_PROPERTY_NAME_SIZE];
  CMPIData data;
} PropertySlot;

/* The operation in progress, stored in AssocRequest.operation. */
typedef enum AssocOperation {
  ASSOC_OP_ASSOCIATOR_NAMES = 0,
  ASSOC_OP_ASSOCIATORS = 1,
  ASSOC_OP_REFERENCE_NAMES = 2,
  ASSOC_OP_REFERENCES = 3,
  ASSOC_OP_ENUM_INSTANCE_NAMES = 4,
  ASSOC_OP_ENUM_INSTANCES = 5,
  ASSOC_OP_GET_INSTANCE = 6
} AssocOperation;

struct AssociationRow;

typedef struct AssocRequest {
  const CMPIBroker* broker;
  const CMPIContext* context;
  const CMPIResult* result;
  const CMPIObjectPath* objectPath;
  CMPIStatus* status;
  int recordIndex;
  int isAssociationCall;
  int matchPath;
  int namesOnly;
  char* sourceClass;
  char* resultClass;
  char** resultClassList;
  int resultClassCount;
  const char* role;
  const char* resultRole;
  const char** propertyList;
  struct AssociationRow* records;
  unsigned char operation;
  unsigned char leftMatched;
  unsigned char rightMatched;
  char className[HALVET_NAME_SIZE];
  PropertySlot properties[HALVET_PROPERTY_SLOTS];
  int propertyCount;
  int errorCode;
  const char* errorMessage;
  unsigned char roleMatched;
  unsigned char classMatched;
} AssocRequest;

HALVET_EXTERN_C_END

#endif
