// What the shipped libraries offer: the function table, the exported names of
// libProviderHelper.so, the quoting helper, and the declining OEM hooks.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "OEMProviderHelper.h"
#include "ProviderHelper.h"
#include "sql_quote.h"

namespace {

// The table holds the library's functions first and zeros after them.
TEST(FunctionTable, HoldsTheLibraryFunctionsThenZeros) {
  unsigned char table[PH_FUNCTION_TABLE_SIZE];
  std::memset(table, 0xAB, sizeof table);
  ASSERT_EQ(Get_Function_Pointer(table), 0);
  void* slots[PH_FUNCTION_TABLE_SIZE / sizeof(void*)];
  std::memcpy(slots, table, sizeof slots);
  EXPECT_EQ(slots[0], reinterpret_cast<void*>(&get_association_data));
  EXPECT_EQ(slots[4], reinterpret_cast<void*>(&PH_GetInstArray));
  EXPECT_EQ(slots[16], reinterpret_cast<void*>(&db_delete_indication_subscription));
  for (std::size_t i = 17; i < sizeof slots / sizeof slots[0]; ++i) {
    EXPECT_EQ(slots[i], nullptr) << "slot " << i;
  }
  EXPECT_NE(Get_Function_Pointer(nullptr), 0);
}

// The shipped library exports every declared call and keeps its internals,
// the test seams among them, to itself.
TEST(SharedLibrary, ExportsTheDeclaredNamesOnly) {
  void* library = dlopen(PROVIDERHELPER_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  for (const char* name :
       {"get_association_data", "FreeDBData", "assoc_get_global_data", "load_plugins",
        "PH_GetInstArray", "PH_GetArrayCount", "get_static_instances", "GetColumnNames",
        "free_column_names", "GetColumnValues", "Get_Function_Pointer", "PH_CreateDBHandle",
        "PH_CloseDBHandle", "db_get_indication_filter_cimxml", "db_get_indication_subscription",
        "db_set_indication_subscription", "db_delete_indication_subscription",
        "PH_OpenHandleCount"}) {
    EXPECT_NE(dlsym(library, name), nullptr) << name;
  }
  EXPECT_EQ(dlsym(library, "_ZN14providerhelper36SetAssociationDatabasePathForTestingEPKc"),
            nullptr);
  EXPECT_EQ(dlsym(library,
                  "_ZN14providerhelper8QuoteSqlB5cxx11ESt17basic_string_viewIcSt11char_"
                  "traitsIcEENS_8SqlQuoteE"),
            nullptr);
  dlclose(library);
}

struct QuoteCase {
  const char* text;
  providerhelper::SqlQuote kind;
  const char* quoted;
};

class SqlQuoteTest : public ::testing::TestWithParam<QuoteCase> {};

// Identifiers go in double quotes, literals in single quotes, the quote
// character doubled inside; nothing else changes.
TEST_P(SqlQuoteTest, DoublesTheQuoteCharacter) {
  EXPECT_EQ(providerhelper::QuoteSql(GetParam().text, GetParam().kind), GetParam().quoted);
}

using providerhelper::SqlQuote;
INSTANTIATE_TEST_SUITE_P(
    Texts, SqlQuoteTest,
    ::testing::Values(QuoteCase{"fan_rows", SqlQuote::Identifier, "\"fan_rows\""},
                      QuoteCase{"odd \"name", SqlQuote::Identifier, "\"odd \"\"name\""},
                      QuoteCase{"it's", SqlQuote::Identifier, "\"it's\""},
                      QuoteCase{"", SqlQuote::Identifier, "\"\""},
                      QuoteCase{"O'Brien", SqlQuote::Literal, "'O''Brien'"},
                      QuoteCase{"x'; DROP TABLE t; --", SqlQuote::Literal,
                                "'x''; DROP TABLE t; --'"},
                      QuoteCase{"say \"hi\"", SqlQuote::Literal, "'say \"hi\"'"}));

// Every OEM hook declines with rc 7 and no message.
TEST(OemHooks, EveryHookDeclines) {
  const CMPIStatus answers[] = {
      PH_OEM_CreateInstance_Association(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
      PH_OEM_SetInstance_Association(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
      PH_OEM_DeleteInstance_Association(nullptr, nullptr, nullptr, nullptr, nullptr),
      PH_OEM_ExecQuery_Association(nullptr, nullptr, nullptr, nullptr, "SELECT * FROM x", "WQL",
                                   nullptr),
  };
  for (const CMPIStatus& answer : answers) {
    EXPECT_EQ(answer.rc, CMPI_RC_ERR_NOT_SUPPORTED);
    EXPECT_EQ(answer.msg, nullptr);
  }
}

}  // namespace
