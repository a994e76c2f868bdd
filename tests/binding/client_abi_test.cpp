// The function types through which the binding calls the client libraries
// are exactly the types the client stand-ins define: a call through another
// function type is undefined, however alike the two look.
#include <gtest/gtest.h>

#include <type_traits>

#include "cimom/client_library.h"
#include "testcimom/clients.h"

namespace {

namespace cimom = halvet::cimom;

static_assert(std::is_same_v<cimom::ZorClassListFunction, decltype(&zor_get_child_classes)>);
static_assert(std::is_same_v<cimom::ZorClassListFunction,
                             decltype(&zor_get_all_registered_classes_in_hierarchy)>);
static_assert(std::is_same_v<cimom::ObjectPathCompareFunction, decltype(&zor_compare_objpath)>);
static_assert(std::is_same_v<cimom::ZorNewStringFunction, decltype(&zor_newstring)>);
static_assert(std::is_same_v<cimom::ZorStringToPathFunction, decltype(&zor_string_to_objpath)>);
static_assert(std::is_same_v<cimom::ObjectPathCompareFunction, decltype(&objectpathCompare)>);
static_assert(std::is_same_v<cimom::SfcbGetObjectPathFunction, decltype(&getObjectPath)>);

// The checks above are made by the compiler; this names them in the suite.
TEST(ClientAbi, BindingCallsEachClientSymbolThroughItsOwnType) {
  EXPECT_TRUE((std::is_same_v<cimom::ZorNewStringFunction, decltype(&zor_newstring)>));
}

}  // namespace
