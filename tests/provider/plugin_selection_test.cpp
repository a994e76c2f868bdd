// The three rules by which the read paths choose a plugin entry, over plugin
// tables laid out by hand. The rules are compiled in from the provider's
// source; this file supplies the table, its count and the table as a request
// finds it, which loads a table laid out in advance when there is none.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "provider/plugin_selection.h"
#include "provider/plugin_table.h"

extern "C" {
PluginEntry* g_Plugins = nullptr;
}

namespace {

int table_count = 0;
// What a load made by a request publishes: a table and its count.
PluginEntry* table_to_load = nullptr;
int count_to_load = 0;
// The broker of each load a request made, in order.
std::vector<const CMPIBroker*> loads;

}  // namespace

namespace halvet {
int PluginCount() { return table_count; }

namespace plugins {
const PluginEntry* PluginsForRequest(const CMPIBroker* broker) {
  if (g_Plugins == nullptr && table_to_load != nullptr) {
    loads.push_back(broker);
    g_Plugins = table_to_load;
    table_count = count_to_load;
  }
  return g_Plugins;
}
}  // namespace plugins
}  // namespace halvet

namespace {

int AnyCondition(AssociationEntry*, AssocRequest*, const char*, const char*, const CMPIInstance*,
                 const CMPIInstance*) {
  return 0;
}

struct PluginRow {
  const char* className;
  const char* kind;
  bool condition;
};

struct SelectionCase {
  const char* label;
  std::vector<PluginRow> entries;
  const char* wanted;
  // Index of the entry each rule chooses; nullopt: none.
  std::optional<int> dynamic;
  std::optional<int> association;
  std::optional<int> getInstance;
};

class PluginChoice : public testing::TestWithParam<SelectionCase> {
 protected:
  void SetUp() override {
    for (const PluginRow& row : GetParam().entries) {
      PluginEntry& entry = table_.emplace_back();
      std::strncpy(entry.className, row.className, sizeof entry.className - 1);
      std::strncpy(entry.kind, row.kind, sizeof entry.kind - 1);
      entry.condition = row.condition ? AnyCondition : nullptr;
    }
    g_Plugins = table_.empty() ? nullptr : table_.data();
    table_count = static_cast<int>(table_.size());
  }
  void TearDown() override {
    g_Plugins = nullptr;
    table_count = 0;
  }

  std::optional<int> IndexOf(const PluginEntry* chosen) const {
    if (chosen == nullptr) return std::nullopt;
    return static_cast<int>(chosen - table_.data());
  }

  std::vector<PluginEntry> table_;
};

TEST_P(PluginChoice, FollowsTheRuleOfEachCaller) {
  const SelectionCase& c = GetParam();
  EXPECT_EQ(IndexOf(halvet::SelectDynamicPlugin(c.wanted, nullptr)), c.dynamic) << "enumeration";
  EXPECT_EQ(IndexOf(halvet::SelectAssociationPlugin(c.wanted, nullptr)), c.association)
      << "association operations";
  EXPECT_EQ(IndexOf(halvet::SelectGetInstancePlugin(c.wanted, nullptr)), c.getInstance)
      << "GetInstance";
}

constexpr std::nullopt_t kNone = std::nullopt;

INSTANTIATE_TEST_SUITE_P(
    Tables, PluginChoice,
    testing::Values(
        SelectionCase{"OneDynamicEntry", {{"Halvet_A", "Dynamic", true}}, "Halvet_A", 0, 0, 0},
        SelectionCase{"LetterCaseOfClassAndKindIgnored",
                      {{"halvet_a", "DYNAMIC", true}},
                      "HALVET_A",
                      0,
                      0,
                      0},
        // The first entry of the class decides for the association operations
        // and GetInstance, even without condition; enumerations skip it.
        SelectionCase{"FirstEntryWithoutCondition",
                      {{"Halvet_A", "Dynamic", false}, {"Halvet_A", "Dynamic", true}},
                      "Halvet_A",
                      1,
                      kNone,
                      kNone},
        // Another kind than "Dynamic": ignored by enumerations only.
        SelectionCase{"OtherKindFirst",
                      {{"Halvet_A", "Static", true}, {"Halvet_A", "Dynamic", true}},
                      "Halvet_A",
                      1,
                      0,
                      0},
        SelectionCase{"OnlyOtherKind", {{"Halvet_A", "Custom", true}}, "Halvet_A", kNone, 0, 0},
        SelectionCase{"OtherClassesPassedOver",
                      {{"Halvet_B", "Dynamic", true}, {"Halvet_A", "Dynamic", true}},
                      "Halvet_A",
                      1,
                      1,
                      1},
        SelectionCase{
            "NoEntryForTheClass", {{"Halvet_B", "Dynamic", true}}, "Halvet_A", kNone, kNone, kNone},
        SelectionCase{"ClassNameIsComparedWhole",
                      {{"Halvet_AB", "Dynamic", true}},
                      "Halvet_A",
                      kNone,
                      kNone,
                      kNone},
        SelectionCase{
            "KindIsComparedWhole", {{"Halvet_A", "Dynamic2", true}}, "Halvet_A", kNone, 0, 0},
        SelectionCase{"NoTable", {}, "Halvet_A", kNone, kNone, kNone},
        SelectionCase{
            "NoClassName", {{"Halvet_A", "Dynamic", true}}, nullptr, kNone, kNone, kNone}),
    [](const testing::TestParamInfo<SelectionCase>& param) { return param.param.label; });

TEST(PluginChoiceCount, EntriesPastThePluginCountAreNotSeen) {
  PluginEntry table[2] = {};
  std::strcpy(table[0].className, "Halvet_B");
  std::strcpy(table[1].className, "Halvet_A");
  std::strcpy(table[1].kind, "Dynamic");
  table[1].condition = AnyCondition;
  g_Plugins = table;
  table_count = 1;
  EXPECT_EQ(halvet::SelectDynamicPlugin("Halvet_A", nullptr), nullptr);
  EXPECT_EQ(halvet::SelectAssociationPlugin("Halvet_A", nullptr), nullptr);
  table_count = 0;
  EXPECT_EQ(halvet::SelectGetInstancePlugin("Halvet_B", nullptr), nullptr);
  table_count = 2;
  EXPECT_EQ(halvet::SelectGetInstancePlugin("Halvet_A", nullptr), &table[1]);
  g_Plugins = nullptr;
  table_count = 0;
}

using Rule = const PluginEntry* (*)(const char*, const CMPIBroker*);

// Each rule takes the table as a request finds it: with none loaded, the
// request's own load (made with its broker) gives the table the rule chooses
// from.
class PluginChoiceWithoutTable : public testing::TestWithParam<Rule> {};

TEST_P(PluginChoiceWithoutTable, ChoosesFromTheTableTheRequestLoads) {
  PluginEntry table[1] = {};
  std::strcpy(table[0].className, "Halvet_A");
  std::strcpy(table[0].kind, "Dynamic");
  table[0].condition = AnyCondition;
  table_to_load = table;
  count_to_load = 1;
  loads.clear();
  int brokerStandIn = 0;
  const auto* broker = reinterpret_cast<const CMPIBroker*>(&brokerStandIn);

  EXPECT_EQ(GetParam()("Halvet_A", broker), &table[0]);
  EXPECT_EQ(loads, std::vector<const CMPIBroker*>{broker});
  EXPECT_EQ(GetParam()("Halvet_A", nullptr), &table[0]) << "the loaded table is used again";
  EXPECT_EQ(loads.size(), 1u) << "a loaded table is not loaded again";

  g_Plugins = nullptr;
  table_count = 0;
  table_to_load = nullptr;
  count_to_load = 0;
}

std::string RuleName(const testing::TestParamInfo<Rule>& info) {
  if (info.param == &halvet::SelectDynamicPlugin) return "Enumeration";
  if (info.param == &halvet::SelectAssociationPlugin) return "AssociationOperations";
  return "GetInstance";
}

INSTANTIATE_TEST_SUITE_P(Rules, PluginChoiceWithoutTable,
                         testing::Values(&halvet::SelectDynamicPlugin,
                                         &halvet::SelectAssociationPlugin,
                                         &halvet::SelectGetInstancePlugin),
                         RuleName);

}  // namespace
