/* Association definitions: the row record in which the helper library delivers
   rows of table `association`, the global definition table of the exported
   engine, and the type, class-list and namespace helpers every layer uses. */
#ifndef HALVET_DEFINITIONS_H
#define HALVET_DEFINITIONS_H

#include "halvet/export.h"
#include "halvet/request.h"

HALVET_EXTERN_C_BEGIN

/* One row of table `association`, as get_association_data and
   assoc_get_global_data deliver it, in an array. Shared with the helper
   library: field order and sizes are fixed. The Reserved fields are the
   library's and never read by the provider. */
typedef struct AssociationRow {
  char NameSpace[HALVET_NAME_SIZE];
  void* Reserved1;
  char** PropertyNames; /* PropertyCount property names */
  char** PropertyTypes; /* PropertyCount CIM type names ("REF", ...) */
  void* Reserved2;
  int Reserved3;
  int PropertyCount;
  char ClassName[HALVET_NAME_SIZE];
  char LeftClass[HALVET_NAME_SIZE];
  char RightClass[HALVET_NAME_SIZE];
  char** StaticLeftClasses;
  char** StaticRightClasses;
  int StaticLeftCount;
  int StaticRightCount;
  char** DynamicLeftClassList;  /* texts; each a ";"-separated class list */
  char** DynamicRightClassList; /* entry i pairs with left entry i */
  int DynamicLeftCount;
  int DynamicRightCount;
  char StaticInstanceSource[HALVET_NAME_SIZE];
  void* Reserved4;
} AssociationRow;

/* One entry of the global definition table g_Association. The table owns its
   slot arrays, the four list arrays and every text in them. */
typedef struct AssociationEntry {
  char NameSpace[HALVET_NAME_SIZE];
  PropertySlot* Properties;
  int PropertyCount;
  char ClassName[HALVET_NAME_SIZE];
  char LeftClass[HALVET_NAME_SIZE];
  char RightClass[HALVET_NAME_SIZE];
  char** StaticLeftClasses;
  char** StaticRightClasses;
  int StaticLeftCount;
  int StaticRightCount;
  char** DynamicLeftClassList;
  char** DynamicRightClassList;
  int DynamicLeftCount;
  int DynamicRightCount;
  char StaticInstanceSource[HALVET_NAME_SIZE];
} AssociationEntry;

/* The global definition table: NULL until GetGlobalStructure builds it. */
HALVET_EXPORT extern AssociationEntry* g_Association;
HALVET_EXPORT extern int g_Association_Count;

/* Builds the table from every definition row: 0 when it exists afterwards,
   -1 on failure. Called with &g_Association. */
HALVET_EXPORT int GetGlobalStructure(AssociationEntry** table) HALVET_NOEXCEPT;
/* Releases the table and sets *table to NULL. Each of an entry's four lists
   is released text by text up to its count or its first NULL entry,
   whichever comes first, then the list array. */
HALVET_EXPORT void freeGlobalStructure(AssociationEntry** table) HALVET_NOEXCEPT;
/* Index of the last entry whose ClassName equals className (any letter case),
   or -1. */
HALVET_EXPORT int Map_Class(const char* className) HALVET_NOEXCEPT;
/* Copies entry `index`'s property slots into the request: 0, or -1 with
   errorCode 1 "Maximum property count reached" for 15 or more properties. */
HALVET_EXPORT int GetCurrentPropertyList(AssocRequest* request, int index) HALVET_NOEXCEPT;

/* CIM type name ("REF", "uint16", ... any letter case) to CMPI type code;
   0 for any other name or NULL. */
HALVET_EXPORT int GetCMPIDataType(const char* typeName) HALVET_NOEXCEPT;
/* Splits a ";"-separated class-list text into separately allocated names.
   0 on success (also for a NULL text: count 0, list untouched), -1 when memory
   runs out (the partly filled list is the caller's to release). */
HALVET_EXPORT int GetIndexedClassCount(const char* text, char*** list, int* count) HALVET_NOEXCEPT;
/* Releases a class list and empties both variables; nothing when *list is NULL. */
HALVET_EXPORT void FreeClassList(char*** list, int* count) HALVET_NOEXCEPT;
/* First character of text that is neither a space nor a tab. */
HALVET_EXPORT const char* SkipWhiteSpaces(const char* text) HALVET_NOEXCEPT;
/* "root/interop" for the nine interop classes, "root/cimv2" for all others. */
HALVET_EXPORT const char* CPL_GetNameSpace(const char* className) HALVET_NOEXCEPT;

HALVET_EXTERN_C_END

#endif
