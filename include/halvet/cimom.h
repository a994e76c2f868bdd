/* Object manager client binding: which object manager hosts the provider, and
   the class-hierarchy and object-path services taken from its client library. */
#ifndef HALVET_CIMOM_H
#define HALVET_CIMOM_H

#include <cmpidt.h>

#include "halvet/export.h"

HALVET_EXTERN_C_BEGIN

/* Values of g_interface. */
typedef enum CimomKind { CIMOM_NONE = 0, CIMOM_ZOR = 1, CIMOM_SFCB = 2 } CimomKind;

HALVET_EXPORT extern int g_interface;
HALVET_EXPORT extern void* g_handle;

/* Detects the object manager and opens its client library: 0 when a client is
   bound, -1 when not. Called with &g_interface, &g_handle. */
HALVET_EXPORT int get_cimom_interface(int* kind, void** handle) HALVET_NOEXCEPT;
/* Classes derived from className: an array of class-name strings (possibly
   empty), or NULL when the zor client lacks the symbol. */
HALVET_EXPORT CMPIArray* GetAllChildClasses(const CMPIBroker* broker, const CMPIContext* context,
                                            const char* className,
                                            const char* nameSpace) HALVET_NOEXCEPT;
/* Classes registered in className's hierarchy (zor only; empty otherwise). */
HALVET_EXPORT CMPIArray* GetAllRegisteredClasses(const CMPIBroker* broker,
                                                 const CMPIContext* context, const char* className,
                                                 const char* nameSpace) HALVET_NOEXCEPT;
/* 0 when the classes are equal or one derives from the other, -1 otherwise. */
HALVET_EXPORT int CheckForClassInHierarchy(const CMPIBroker* broker, const CMPIContext* context,
                                           const char* nameSpace, const char* firstClass,
                                           const char* secondClass) HALVET_NOEXCEPT;
/* 0 when both paths name the same object, non-zero otherwise. */
HALVET_EXPORT int CompareObjectPath(const CMPIObjectPath* a,
                                    const CMPIObjectPath* b) HALVET_NOEXCEPT;
/* Parses the text form of an object path; NULL on failure, with a constant
   message stored through `message` on some failures. */
HALVET_EXPORT CMPIObjectPath* ConvertStringToObjectPath(const char* text,
                                                        char** message) HALVET_NOEXCEPT;

HALVET_EXTERN_C_END

#endif
