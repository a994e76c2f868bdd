/* The record fields measured in the provider's public headers, compiled as C
   and together with the helper's header, whose declaration of the row record
   the provider's definition completes. */
#include "ProviderHelper.h"
#include "halvet/definitions.h"
#include "halvet/plugins.h"
#include "record_fields.h"

const PhRecordField phtest_provider_record_fields[PHTEST_RECORD_FIELD_COUNT] = {
    PHTEST_RECORD_FIELDS(PHTEST_MEASURE_FIELD, PHTEST_MEASURE_WHOLE, AssociationRow, PluginEntry)};
