/* libProviderHelper: the controller's helper library as the provider relies on
   it. Definition rows, plugin records, instance arrays, static association
   rows, array-text splitting and the CIM-XML subscription store. The stand-in
   in this folder implements it on SQLite; a controller image replaces it. */
#ifndef PROVIDERHELPER_H
#define PROVIDERHELPER_H

#include <cmpidt.h>
#include <cmpift.h>

/* One row of table `association`, delivered in arrays by the calls below. The
   record's fields (fixed order and sizes) are defined by its reader, the
   provider; this header only names it. */
struct AssociationRow;

#ifdef __cplusplus
extern "C" {
#endif

/* Size of the helper's function table g_fp. */
#define PH_FUNCTION_TABLE_SIZE 1624

/* Definition rows. The query is a select on table `association`; the rows
   come in query order. Returns 1 on failure. */
int get_association_data(struct AssociationRow** rows, const char* query, int* rowCount);
/* Releases an answer of get_association_data or assoc_get_global_data
   (NULL rows and count 0 allowed); sets *rows to NULL. */
void FreeDBData(struct AssociationRow** rows, int rowCount);
/* Every definition row; every block of the answer is a separate heap block the
   caller owns. Returns 0 on success. */
int assoc_get_global_data(struct AssociationRow** rows, int* rowCount);
/* Plugin records in the PluginEntry layout (only the four texts filled), read
   from the database at databasePath; the caller frees the array with free().
   Returns 1 on failure. */
int load_plugins(void** records, int* count, const char* databasePath);
/* Instances of the path's class in its namespace, through the broker's
   instance enumeration; NULL on failure. The caller releases the array. */
CMPIArray* PH_GetInstArray(const CMPIObjectPath* classPath, const CMPIBroker* broker,
                           const CMPIContext* context, const char** propertyList);
/* Splits a stored array text into separately allocated item texts; the caller
   frees each item and the array. Returns 0 on success. */
int PH_GetArrayCount(const char* text, char*** items, unsigned short* count);

/* Static association rows stored under `source`: the row count and, in the
   256-byte buffer className, the association class they belong to. 0 on
   success. */
int get_static_instances(const char* source, int* rowCount, char* className);

/* One column of a static table: 128 bytes of library data (the column name)
   followed by the link to the next column; NULL ends the list. */
typedef struct PH_ColumnName {
  char name[128];
  struct PH_ColumnName* next;
} PH_ColumnName;

/* Column list of the static rows stored under `source`, in slot order; 0 on
   success. Released with free_column_names. The rows are read together with
   the list, in one pass, and kept until the list is released. */
int GetColumnNames(void** columns, const char* source, const char* className);
void free_column_names(void* columns);
/* Value of `column` in static row `row` (from 1) as text, into the 256-byte
   buffer `text`. 0 on success. Asked with a record of a list that
   GetColumnNames made for the same `source` text, the value comes from the
   rows read with that list, without opening the database; any other record
   (one the caller made, say) is read from the database on its own. */
int GetColumnValues(const char* source, char* text, void* column, const char* className, int row);

/* Fills the PH_FUNCTION_TABLE_SIZE-byte function table. */
int Get_Function_Pointer(void* table);

/* CIM-XML subscription store. Records are laid out as the provider writes
   them: filter record 780 bytes, subscription record 528 bytes. */
#define PH_FILTER_RECORD_SIZE 780
#define PH_SUBSCRIPTION_RECORD_SIZE 528
int PH_CreateDBHandle(void** handle);
int PH_CloseDBHandle(void* handle);
int db_get_indication_filter_cimxml(void* handle, void* filterRecord);
int db_get_indication_subscription(void* handle, void* subscriptionRecord);
int db_set_indication_subscription(void* handle, void* subscriptionRecord);
int db_delete_indication_subscription(void* handle, const char* filterName,
                                      const char* handlerName);

/* Stand-in only: the number of store handles open now (tests check it returns
   to zero). */
int PH_OpenHandleCount(void);

#ifdef __cplusplus
}
#endif

#endif
