/* The plugin table: one entry per plugin record of the definition database,
   loaded once at the first factory call, and the condition function a plugin
   supplies for an association class. This is the header a plugin author
   builds against. */
#ifndef HALVET_PLUGINS_H
#define HALVET_PLUGINS_H

#include <cmpidt.h>

#include "halvet/definitions.h"
#include "halvet/export.h"
#include "halvet/request.h"

HALVET_EXTERN_C_BEGIN

/* Decides whether one left and one right instance are associated: 0 means
   associated, anything else means not. `table` is the current g_Association
   (NULL unless an outside caller built it); `request` is the request in
   progress, valid only during the call. A plugin may fill the values of
   property slots other than 0 and 1: the delivered instance carries them. */
typedef int (*PluginConditionFunction)(AssociationEntry* table, AssocRequest* request,
                                       const char* leftClass, const char* rightClass,
                                       const CMPIInstance* leftInstance,
                                       const CMPIInstance* rightInstance);

/* One loaded plugin. load_plugins delivers records of the same layout, of
   which only the four texts are read. */
typedef struct PluginEntry {
  void* handle;                      /* opened library, NULL when not opened */
  char className[HALVET_NAME_SIZE];  /* association class served */
  char kind[HALVET_NAME_SIZE];       /* "Dynamic" for enumerated pairs */
  char symbol[HALVET_NAME_SIZE];     /* condition function; empty when not opened */
  char library[HALVET_NAME_SIZE];    /* path of the plugin library */
  PluginConditionFunction condition; /* NULL when not found */
} PluginEntry;

/* The plugin table, in record order; NULL until loaded. */
HALVET_EXPORT extern PluginEntry* g_Plugins;

/* Loads the table once: 0 when it exists afterwards, -1 when nothing could be
   loaded. Called with &g_Plugins. */
HALVET_EXPORT int LoadPlugins(PluginEntry** table) HALVET_NOEXCEPT;
/* Closes every opened library, releases the table, sets *table to NULL. */
HALVET_EXPORT int UnloadPlugins(PluginEntry** table) HALVET_NOEXCEPT;

HALVET_EXTERN_C_END

#endif
