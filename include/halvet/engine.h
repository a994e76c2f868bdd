/* The exported association engine: a second traversal engine, driven from the
   global definition table g_Association, that also serves stored (static)
   association rows. See docs/engine.md for the calling sequence. */
#ifndef HALVET_ENGINE_H
#define HALVET_ENGINE_H

#include <cmpidt.h>

#include "halvet/export.h"
#include "halvet/request.h"

HALVET_EXTERN_C_BEGIN

/* Set to 1 each time a request passes the end check; never cleared. */
HALVET_EXPORT extern unsigned char validClass;

/* Runs the association of g_Association[request->recordIndex] for the source
   object: 0 when a pass ran to its end, -1 otherwise (error pair recorded on
   the failures that have one). Does not close the result. */
HALVET_EXPORT int GetAssociatedInstances(AssocRequest* request,
                                         const char* resultClass) HALVET_NOEXCEPT;
/* Maps role and result role onto the reference properties: 0 source on the
   left, 1 on the right, 2 both ends tried, -1 inconsistent. */
HALVET_EXPORT int CheckRoleAndResultRole(AssocRequest* request, const char* leftName,
                                         const char* rightName) HALVET_NOEXCEPT;

/* Far-end class lists for the source at the left / right end: 0 when the
   request holds a non-empty list, -1 otherwise. Each starts by setting the
   request's list to NULL (count 0) without releasing what it held: a caller
   that resolves twice releases the first list itself (FreeClassList). */
HALVET_EXPORT int GetResultClassListFromLeftReference(AssocRequest* request,
                                                      const char* resultClass) HALVET_NOEXCEPT;
HALVET_EXPORT int GetResultClassListFromRightReference(AssocRequest* request,
                                                       const char* resultClass) HALVET_NOEXCEPT;

/* The dynamic pass: 0 every pair handed on, 2 stopped early, other on failure. */
HALVET_EXPORT int CreateDynamicInstances_Associations(AssocRequest* request) HALVET_NOEXCEPT;
/* Class names on each end of the pass; see the engine documentation. */
HALVET_EXPORT int GetClassCountForDynamic(AssocRequest* request, char*** leftList,
                                          char*** rightList, int* rightCount, int* leftCount,
                                          int* ownership) HALVET_NOEXCEPT;
/* A new one-element instance array holding the source instance, or NULL. */
HALVET_EXPORT CMPIArray* GetCMPIArray(AssocRequest* request) HALVET_NOEXCEPT;

/* The static pass over stored association rows. */
HALVET_EXPORT int Associate(AssocRequest* request) HALVET_NOEXCEPT;
HALVET_EXPORT int GetLeftRight(const char* source, AssocRequest* request, int rowNumber,
                               const char* tableName) HALVET_NOEXCEPT;
HALVET_EXPORT int ASSOC_GetKeyValue(const char* source, AssocRequest* request, void* column,
                                    int rowNumber, const char* tableName,
                                    int slotIndex) HALVET_NOEXCEPT;
HALVET_EXPORT int CheckForClassList(const char* leftClassName, const char* rightClassName,
                                    int entryIndex) HALVET_NOEXCEPT;
HALVET_EXPORT int InstanceCalls(AssocRequest* request) HALVET_NOEXCEPT;
HALVET_EXPORT int AssociationCalls(AssocRequest* request) HALVET_NOEXCEPT;
HALVET_EXPORT int ReturnInstances(AssocRequest* request, const CMPIObjectPath* farPath,
                                  const char* endClass) HALVET_NOEXCEPT;
HALVET_EXPORT int CheckInstanceForGetInstance(AssocRequest* request) HALVET_NOEXCEPT;

HALVET_EXTERN_C_END

#endif
