// The record fields measured in the helper's own layouts; this file sees no
// header of the provider.
#include "record_fields.h"
#include "shared_records.h"

extern "C" const PhRecordField phtest_helper_record_fields[PHTEST_RECORD_FIELD_COUNT] = {
    PHTEST_RECORD_FIELDS(PHTEST_MEASURE_FIELD, PHTEST_MEASURE_WHOLE, AssociationRow,
                         providerhelper::PluginRecord)};
