// The check reads definition rows without loading the provider; these cases
// hold its reading rules against the built provider's own functions, so the
// two can never drift apart.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "definition_rules.h"
#include "scenario/build_paths.h"

namespace hosttest {
namespace {

using TypeFunction = int (*)(const char*);
using NamespaceFunction = const char* (*)(const char*);
using SplitFunction = int (*)(const char*, char***, int*);
using FreeListFunction = void (*)(char***, int*);

// Each test gets a fresh instance, so the library is opened and closed around each test and a
// handle never passes from one to the next.
class ProviderRules : public testing::Test {
 protected:
  void SetUp() override {
    // RTLD_NOW resolves the undefined functions at once, so a missing dependency fails here and
    // not in the middle of a test. RTLD_LOCAL keeps the provider's symbols out of the global
    // scope; the tests reach them through this handle.
    handle_ = ::dlopen(halvet::scenario::DefaultProviderLibrary().c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle_, nullptr) << ::dlerror();
  }
  void TearDown() override {
    // TearDown also runs when the assertion in SetUp has failed, and the handle is null then.
    if (handle_ != nullptr) ::dlclose(handle_);
  }
  template <typename F>
  F Find(const char* name) {
    auto f = reinterpret_cast<F>(::dlsym(handle_, name));
    // A function that returns a value cannot use ASSERT, so this only records the missing name;
    // callers must assert on the result before they call it.
    EXPECT_NE(f, nullptr) << name;
    return f;
  }
  void* handle_ = nullptr;
};

TEST_F(ProviderRules, TypeNamesAreKnownExactlyWhenTheProviderKnowsThem) {
  auto provider = Find<TypeFunction>("GetCMPIDataType");
  ASSERT_NE(provider, nullptr);
  for (const char* name :
       {"REF",    "ref",       "boolean",  "uint16",  "UINT16",  "uint32", "uint64",
        "string", "dateTime",  "DATETIME", "uint16A", "stringA", "uint8",  "sint16",
        "real64", "REFERENCE", "uint16 ",  "",        "char16",  "uint32A"}) {
    EXPECT_EQ(host::IsKnownTypeName(name), provider(name) != 0) << "'" << name << "'";
    EXPECT_EQ(host::IsReferenceTypeName(name), provider(name) == 0x1100) << "'" << name << "'";
  }
}

TEST_F(ProviderRules, ClassesAreEnumeratedInTheProvidersNamespace) {
  auto provider = Find<NamespaceFunction>("CPL_GetNameSpace");
  ASSERT_NE(provider, nullptr);
  for (const char* name :
       {"CIM_Fan", "CIM_IndicationFilter", "cim_indicationfilter", "CIM_RegisteredProfile",
        "CIM_ReferencedProfile", "CIM_IndicationSubscription", "CIM_ListenerDestinationCIMXML",
        "CIM_IndicationFilterX", "CIM_IndicationService", ""}) {
    EXPECT_EQ(std::string(host::NamespaceOfClass(name)), provider(name)) << "'" << name << "'";
  }
}

TEST_F(ProviderRules, ClassListsSplitAsTheProviderSplitsThem) {
  auto split = Find<SplitFunction>("GetIndexedClassCount");
  auto release = Find<FreeListFunction>("FreeClassList");
  ASSERT_NE(split, nullptr);
  ASSERT_NE(release, nullptr);
  // 2040 characters plus the 8 of ";CIM_Cut" make 2048, or 2049 bytes with the terminator. The
  // case fixes no answer, only that both sides treat so long a list alike.
  const std::string longList = std::string(2040, 'x') + ";CIM_Cut";
  for (const std::string& text : std::vector<std::string>{
           "CIM_Fan", "CIM_Fan;CIM_Sensor", "CIM_Fan;;CIM_Sensor", ";;", ";CIM_Fan;", "",
           " \tCIM_Fan ;  CIM_Sensor", "  ", "a; ;b", longList}) {
    char** list = nullptr;
    int count = 0;
    ASSERT_EQ(split(text.c_str(), &list, &count), 0) << text;
    std::vector<std::string> provider;
    for (int i = 0; i < count; ++i) {
      // Null entries are left out, and the others are copied because the list is released before
      // the comparison.
      if (list[i] != nullptr) provider.emplace_back(list[i]);
    }
    release(&list, &count);
    EXPECT_EQ(host::SplitClassList(text), provider) << "'" << text << "'";
  }
}

}  // namespace
}  // namespace hosttest
