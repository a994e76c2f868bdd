// The records the helper fills and the provider reads: the helper's layouts
// and the provider's agree field for field.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "record_fields.h"

namespace {

// Every field of the row and plugin records lies at the same offset with the
// same size in both definitions, and each record has the same size: a field
// moved, resized or added on one side shows here (one dropped already fails
// the build).
TEST(SharedRecords, HelperLayoutsMatchTheProviders) {
  for (std::size_t i = 0; i < PHTEST_RECORD_FIELD_COUNT; ++i) {
    const PhRecordField& helper = phtest_helper_record_fields[i];
    const PhRecordField& provider = phtest_provider_record_fields[i];
    SCOPED_TRACE(std::string(provider.record) + "." + provider.field);
    EXPECT_EQ(helper.offset, provider.offset);
    EXPECT_EQ(helper.size, provider.size);
  }
}

}  // namespace
