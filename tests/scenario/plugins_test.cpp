// The test plugins decide, fill and record as documented, and the broken ones
// are broken the way tests rely on.
#include <dlfcn.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "halvet/plugins.h"
#include "scenario/build_paths.h"
#include "scenario/plugin_log.h"
#include "scenario/temp_dir.h"
#include "testcimom/cmpi_bridge.h"
#include "testcimom/object_manager.h"

namespace {

using halvet::scenario::PluginCall;
using halvet::scenario::TempDir;
using halvet::scenario::TestPlugin;
using halvet::scenario::TestPluginPath;
using testcimom::Instance;
using testcimom::Value;

// Checks the test plugins by loading each one as a shared library and calling the condition
// function found in it. PluginTest::Call does this for a pair of instances built by End: it loads
// the plugin through LoadedPlugin, fills a request record by hand, and returns the answer together
// with slot 2 rendered by SlotText. The table-driven tests compare these results, and the log test
// reads back what the plugins recorded. The broken plugins are opened directly with dlopen,
// because for them the failure itself is the expected result.
struct CloseLibrary {
  void operator()(void* handle) const { ::dlclose(handle); }
};
using Library = std::unique_ptr<void, CloseLibrary>;

// Loads a plugin as the provider does and finds its condition.
class LoadedPlugin {
 public:
  explicit LoadedPlugin(TestPlugin plugin)
      : library_(::dlopen(TestPluginPath(plugin).c_str(), RTLD_LAZY)) {
    // Looked up only with a real handle, so condition() is null both when the library does not
    // load and when it lacks the symbol.
    if (library_) {
      const std::string symbol(halvet::scenario::kTestPluginSymbol);
      condition_ =
          reinterpret_cast<PluginConditionFunction>(::dlsym(library_.get(), symbol.c_str()));
    }
  }
  PluginConditionFunction condition() const { return condition_; }

 private:
  // Owns the handle: condition_ points into this library and must not be called after the object
  // is gone. unique_ptr skips its deleter for a null handle, so a failed dlopen is never passed to
  // dlclose.
  Library library_;
  PluginConditionFunction condition_ = nullptr;
};

// Builds one end of an association. The key is set both in the object path and as the "Name"
// property, so the two agree; `props` come after it and are moved out of the by-value parameter.
Instance End(const char* className, const char* key, std::vector<testcimom::Property> props = {}) {
  Instance instance;
  instance.path.nameSpace = "root/cimv2";
  instance.path.className = className;
  instance.path.SetKey("Name", Value::String(key));
  instance.Set("Name", Value::String(key));
  for (testcimom::Property& p : props) instance.Set(p.name, std::move(p.value));
  return instance;
}

// Slot 2's value as text, read straight from the record by its type.
std::string SlotText(const CMPIData& data) {
  // The type name goes in front of the value, so one string comparison checks both: "uint16 42"
  // differs from "uint32 42".
  switch (data.type) {
    case CMPI_string:
      return "string " + testcimom::StringText(data.value.string);
    case CMPI_boolean:
      return std::string("boolean ") + (data.value.boolean ? "true" : "false");
    case CMPI_uint8:
      // to_string promotes the 8-bit value to int, so it prints as a number and not as a
      // character.
      return "uint8 " + std::to_string(data.value.uint8);
    case CMPI_uint16:
      return "uint16 " + std::to_string(data.value.uint16);
    case CMPI_uint32:
      return "uint32 " + std::to_string(data.value.uint32);
    case CMPI_uint64:
      return "uint64 " + std::to_string(data.value.uint64);
    case CMPI_sint8:
      return "sint8 " + std::to_string(data.value.sint8);
    case CMPI_sint16:
      return "sint16 " + std::to_string(data.value.sint16);
    case CMPI_sint32:
      return "sint32 " + std::to_string(data.value.sint32);
    case CMPI_sint64:
      return "sint64 " + std::to_string(data.value.sint64);
    case CMPI_real64:
      // to_string prints a double with six decimals, so zero reads "real64 0.000000".
      return "real64 " + std::to_string(data.value.real64);
    default:
      return "type " + std::to_string(data.type);
  }
}

class PluginTest : public ::testing::Test {
 protected:
  // Calls `plugin` once for (left, right) within a request, with a request
  // record of `slots` property slots whose slot 2 has type `slotType`; the
  // text of slot 2 afterwards goes to *slotText when asked.
  int Call(TestPlugin plugin, const Instance& left, const Instance& right, int slots = 2,
           CMPIType slotType = CMPI_string, std::string* slotText = nullptr) {
    // Declared first and so destroyed last: the library stays loaded while the condition runs and
    // until the request has ended.
    LoadedPlugin loaded(plugin);
    EXPECT_NE(loaded.condition(), nullptr) << TestPluginPath(plugin);
    // The check above does not stop the function, so this return prevents a call through null. No
    // case expects -1, so the caller's comparison fails too.
    if (loaded.condition() == nullptr) return -1;
    testcimom::Request request(om_);
    // Starts zeroed, so a slot the plugin leaves alone reads as 0 afterwards.
    AssocRequest record{};
    record.broker = om_.Broker();
    record.context = request.Context();
    std::strcpy(record.className, "Halvet_TestAssociation");
    record.propertyCount = slots;
    // Typed even when `slots` is 2 and slot 2 lies outside the announced count; a plugin that
    // ignored propertyCount would then show up in the slot's text.
    record.properties[2].data.type = slotType;
    int answer = loaded.condition()(nullptr, &record, left.path.className.c_str(),
                                    right.path.className.c_str(), om_.NewInstance(left),
                                    om_.NewInstance(right));
    // Copied into a std::string while the request is still alive, since the slot may hold a CMPI
    // string.
    if (slotText != nullptr) *slotText = SlotText(record.properties[2].data);
    return answer;
  }

  testcimom::ObjectManager om_;
};

// Accept and refuse answer the same for every pair; pair key compares the two
// "HalvetPairKey" values by type and value.
TEST_F(PluginTest, ConditionAnswersByItsRule) {
  struct Case {
    const char* name;
    TestPlugin plugin;
    std::vector<testcimom::Property> left, right;
    int expected;
  };
  const std::string key(halvet::scenario::kPairKeyProperty);
  // An answer of 0 accepts the pair and 1 refuses it. Numbers match across types, as Uint32(5)
  // with Sint64(5) gives 0, but the string "5" and the number 5 give 1. A missing key or a NULL
  // value on one side also refuses.
  const Case cases[] = {
      {"accept", TestPlugin::kAcceptAll, {}, {}, 0},
      {"refuse", TestPlugin::kRefuseAll, {}, {}, 1},
      {"fill slot accepts", TestPlugin::kFillSlot, {}, {}, 0},
      {"equal strings",
       TestPlugin::kPairKey,
       {{key, Value::String("a")}},
       {{key, Value::String("a")}},
       0},
      {"different strings",
       TestPlugin::kPairKey,
       {{key, Value::String("a")}},
       {{key, Value::String("b")}},
       1},
      {"strings differ in case",
       TestPlugin::kPairKey,
       {{key, Value::String("a")}},
       {{key, Value::String("A")}},
       1},
      {"same number, other widths and signs",
       TestPlugin::kPairKey,
       {{key, Value::Uint32(5)}},
       {{key, Value::Sint64(5)}},
       0},
      {"different numbers",
       TestPlugin::kPairKey,
       {{key, Value::Uint8(5)}},
       {{key, Value::Uint8(6)}},
       1},
      {"string and number",
       TestPlugin::kPairKey,
       {{key, Value::String("5")}},
       {{key, Value::Uint32(5)}},
       1},
      {"equal booleans",
       TestPlugin::kPairKey,
       {{key, Value::Boolean(true)}},
       {{key, Value::Boolean(true)}},
       0},
      {"left has no key", TestPlugin::kPairKey, {}, {{key, Value::String("a")}}, 1},
      {"right value NULL",
       TestPlugin::kPairKey,
       {{key, Value::String("a")}},
       {{key, Value::Null(CMPI_string)}},
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Call(c.plugin, End("CIM_Left", "l", c.left), End("CIM_Right", "r", c.right)),
              c.expected);
  }
}

// Slot 2 gets a value by its type when the request has it; other slots and
// types are left alone.
TEST_F(PluginTest, FillSlotWritesSlotTwoByType) {
  struct Case {
    const char* name;
    int slots;
    CMPIType type;
    const char* expected;
  };
  // With 3 slots the indexes are 0 to 2, so slot 2 exists and is filled; with 2 slots it must keep
  // its initial "uint32 0". The real64 row has the slot but a type the plugin does not fill.
  const Case cases[] = {
      {"string", 3, CMPI_string, "string CIM_Left/CIM_Right"},
      {"uint16", 3, CMPI_uint16, "uint16 42"},
      {"sint32", 4, CMPI_sint32, "sint32 42"},
      {"uint64", 3, CMPI_uint64, "uint64 42"},
      {"boolean", 3, CMPI_boolean, "boolean true"},
      {"two slots only", 2, CMPI_uint32, "uint32 0"},
      {"real64 untouched", 3, CMPI_real64, "real64 0.000000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string slot;
    // The answer is 0 in the untouched rows too: having nothing to fill does not refuse the pair.
    EXPECT_EQ(Call(TestPlugin::kFillSlot, End("CIM_Left", "l"), End("CIM_Right", "r"), c.slots,
                   c.type, &slot),
              0);
    EXPECT_EQ(slot, c.expected);
  }
}

// With HALVET_PLUGIN_LOG set, each call appends its arguments in order.
TEST_F(PluginTest, CallsAreRecordedInArgumentOrder) {
  TempDir dir;
  ASSERT_TRUE(dir.ok()) << dir.error();
  const std::string log = dir.File("calls.log");
  const std::string variable(halvet::scenario::kPluginLogVariable);
  // This changes the environment of the whole test process. The calls below use EXPECT, which
  // continues after a failure, so the unsetenv is still reached and later tests do not log.
  ASSERT_EQ(::setenv(variable.c_str(), log.c_str(), 1), 0);
  const Instance left = End("CIM_Left", "l1");
  const Instance right = End("CIM_Right", "r1");
  EXPECT_EQ(Call(TestPlugin::kAcceptAll, left, right), 0);
  // The ends are swapped here, so a log that stored them in a fixed order instead of argument
  // order would not match.
  EXPECT_EQ(Call(TestPlugin::kRefuseAll, right, left), 1);
  // Neither end has the pair key, so the answer is 1; the call must be logged all the same.
  EXPECT_EQ(Call(TestPlugin::kPairKey, left, right), 1);
  EXPECT_EQ(Call(TestPlugin::kFillSlot, left, right), 0);
  ::unsetenv(variable.c_str());
  EXPECT_EQ(Call(TestPlugin::kAcceptAll, left, right), 0);  // no longer recorded

  const std::string l = "root/cimv2:CIM_Left.Name=\"l1\"";
  const std::string r = "root/cimv2:CIM_Right.Name=\"r1\"";
  const std::vector<PluginCall> expected = {
      {"accept", "Halvet_TestAssociation", "CIM_Left", "CIM_Right", l, r},
      {"refuse", "Halvet_TestAssociation", "CIM_Right", "CIM_Left", r, l},
      {"pairkey", "Halvet_TestAssociation", "CIM_Left", "CIM_Right", l, r},
      {"fillslot", "Halvet_TestAssociation", "CIM_Left", "CIM_Right", l, r},
  };
  const std::vector<PluginCall> calls = halvet::scenario::ReadPluginLog(log);
  // Must stop the test on a mismatch, because the loop indexes `expected` by the size of `calls`.
  // Four entries also prove that the fifth call, made after unsetenv, left no record.
  ASSERT_EQ(calls.size(), expected.size());
  for (size_t i = 0; i < calls.size(); ++i) {
    EXPECT_EQ(calls[i], expected[i]) << "call " << i << ": " << calls[i].rule << " "
                                     << calls[i].leftPath << " " << calls[i].rightPath;
  }
}

// The library without the symbol loads but has no condition; the text file
// has a library's name and cannot be loaded. Both pass the ownership rule
// the provider applies (regular, not writable by others).
TEST(BrokenPlugins, FailTheWayTestsRelyOn) {
  for (TestPlugin plugin : {TestPlugin::kNoSymbol, TestPlugin::kNotALibrary}) {
    const std::string& path = TestPluginPath(plugin);
    SCOPED_TRACE(path);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    // 022 is the write bit of group and others: mode 0755 gives 0 and passes, 0775 gives 020 and
    // fails.
    EXPECT_EQ(st.st_mode & 022, 0u);
  }
  Library noSymbol(::dlopen(TestPluginPath(TestPlugin::kNoSymbol).c_str(), RTLD_LAZY));
  // The library has to load first, otherwise the missing symbol below would prove nothing.
  ASSERT_TRUE(noSymbol) << ::dlerror();
  const std::string symbol(halvet::scenario::kTestPluginSymbol);
  EXPECT_EQ(::dlsym(noSymbol.get(), symbol.c_str()), nullptr);
  Library notALibrary(::dlopen(TestPluginPath(TestPlugin::kNotALibrary).c_str(), RTLD_LAZY));
  EXPECT_FALSE(notALibrary);
}

}  // namespace
