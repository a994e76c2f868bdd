/* The symbols of the two object manager client library stand-ins,
   libzorclient.so and libsfcbclient.so, as the provider looks them up. Both
   answer from the object manager that made the broker or objects passed in, or
   from the current object manager (ObjectManager::Current) when a call carries
   none. Objects they make are request-scoped like any broker object. Each call
   is an up-call under its own name and can be made to fail by a Fault. */
#ifndef TESTCIMOM_CLIENTS_H
#define TESTCIMOM_CLIENTS_H

#include <cmpidt.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ---- libzorclient.so ---- */

/* All classes derived from className (all generations) in nameSpace, as an
   array of CMPI_string; NULL when the class is unknown there. */
CMPIArray* zor_get_child_classes(const CMPIBroker* broker, const CMPIContext* context,
                                 const char* className, const char* nameSpace);
/* The classes of className's hierarchy (the class itself, then its
   descendants) that carry the registered mark, as an array of CMPI_string;
   NULL when the class is unknown. */
CMPIArray* zor_get_all_registered_classes_in_hierarchy(const CMPIBroker* broker,
                                                       const CMPIContext* context,
                                                       const char* className,
                                                       const char* nameSpace);
/* 0 when both paths name the same object (case-blind names, any key order),
   1 otherwise or when either is NULL. */
int zor_compare_objpath(const CMPIObjectPath* a, const CMPIObjectPath* b);
/* A string handle (a CMPIString of the current object manager) holding text;
   rc 0 on success, CMPI_RC_ERR_INVALID_PARAMETER for NULL text. */
CMPIString* zor_newstring(const char* text, CMPIStatus* rc);
/* Parses the handle's text into an object path; rc 0 on success,
   CMPI_RC_ERR_INVALID_PARAMETER (path NULL) when the text is no path. */
CMPIObjectPath* zor_string_to_objpath(const CMPIString* handle, CMPIStatus* rc);

/* ---- libsfcbclient.so ---- */

/* 0 when both paths name the same object, 1 otherwise. */
int objectpathCompare(const CMPIObjectPath* a, const CMPIObjectPath* b);
/* Parses path text; NULL with *msg set to a constant message on failure. */
CMPIObjectPath* getObjectPath(const char* text, char** msg);

#ifdef __cplusplus
}
#endif

#endif
