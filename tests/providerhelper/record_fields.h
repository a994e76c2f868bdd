/* The fields of the records the helper library fills for the provider, listed
   once, so that the helper's definition of a record and the provider's can be
   measured field by field, each in a translation unit of its own: the two
   definitions of the row record share their tag and cannot meet in one.
   Included from C and C++. */
#ifndef PHTEST_RECORD_FIELDS_H
#define PHTEST_RECORD_FIELDS_H

#include <stddef.h>

/* Where one field of a record lies and how large it is; the entry whose field
   is "(whole record)" gives the size of the record. */
typedef struct PhRecordField {
  const char* record;
  const char* field;
  size_t offset;
  size_t size;
} PhRecordField;

/* FIELD(type, record, field) for every field of each record in order, then
   WHOLE(type, record); Row and Plugin name the two records' types in the
   definition measured. */
#define PHTEST_RECORD_FIELDS(FIELD, WHOLE, Row, Plugin) \
  FIELD(Row, "AssociationRow", NameSpace)               \
  FIELD(Row, "AssociationRow", Reserved1)               \
  FIELD(Row, "AssociationRow", PropertyNames)           \
  FIELD(Row, "AssociationRow", PropertyTypes)           \
  FIELD(Row, "AssociationRow", Reserved2)               \
  FIELD(Row, "AssociationRow", Reserved3)               \
  FIELD(Row, "AssociationRow", PropertyCount)           \
  FIELD(Row, "AssociationRow", ClassName)               \
  FIELD(Row, "AssociationRow", LeftClass)               \
  FIELD(Row, "AssociationRow", RightClass)              \
  FIELD(Row, "AssociationRow", StaticLeftClasses)       \
  FIELD(Row, "AssociationRow", StaticRightClasses)      \
  FIELD(Row, "AssociationRow", StaticLeftCount)         \
  FIELD(Row, "AssociationRow", StaticRightCount)        \
  FIELD(Row, "AssociationRow", DynamicLeftClassList)    \
  FIELD(Row, "AssociationRow", DynamicRightClassList)   \
  FIELD(Row, "AssociationRow", DynamicLeftCount)        \
  FIELD(Row, "AssociationRow", DynamicRightCount)       \
  FIELD(Row, "AssociationRow", StaticInstanceSource)    \
  FIELD(Row, "AssociationRow", Reserved4)               \
  WHOLE(Row, "AssociationRow")                          \
  FIELD(Plugin, "PluginEntry", handle)                  \
  FIELD(Plugin, "PluginEntry", className)               \
  FIELD(Plugin, "PluginEntry", kind)                    \
  FIELD(Plugin, "PluginEntry", symbol)                  \
  FIELD(Plugin, "PluginEntry", library)                 \
  FIELD(Plugin, "PluginEntry", condition)               \
  WHOLE(Plugin, "PluginEntry")

#define PHTEST_MEASURE_FIELD(type, record, field) \
  {record, #field, offsetof(type, field), sizeof(((type*)0)->field)},
#define PHTEST_MEASURE_WHOLE(type, record) {record, "(whole record)", 0, sizeof(type)},

#define PHTEST_COUNT_FIELD(type, record, field) +1
#define PHTEST_COUNT_WHOLE(type, record) +1
#define PHTEST_RECORD_FIELD_COUNT \
  (0 PHTEST_RECORD_FIELDS(PHTEST_COUNT_FIELD, PHTEST_COUNT_WHOLE, void, void))

#ifdef __cplusplus
extern "C" {
#endif

/* The list measured in the helper's own layouts (helper_record_layouts.cpp). */
extern const PhRecordField phtest_helper_record_fields[PHTEST_RECORD_FIELD_COUNT];
/* The list measured in the provider's public headers as a C caller sees them
   (provider_record_layouts.c). */
extern const PhRecordField phtest_provider_record_fields[PHTEST_RECORD_FIELD_COUNT];

#ifdef __cplusplus
}
#endif

#endif
