// The rules by which the read paths choose a plugin entry, over plugin tables
// laid out by hand. (The table a request finds, loaded by the request when
// there is none, is the concurrency suite's and the plugin table test's.)
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <vector>

#include "definitions/plugin_selection.h"

namespace {

// Never called by the tests here: its address only makes an entry's condition non-null.
int AnyCondition(AssociationEntry*, AssocRequest*, const char*, const char*, const CMPIInstance*,
                 const CMPIInstance*) {
  return 0;
}

// One row of a hand-made table; `condition` says whether the entry gets a callable condition or a
// null one.
struct PluginRow {
  const char* className;
  const char* kind;
  bool condition;
};

// A table, the class asked for, and the choice expected for each caller. An expected value is a
// position in `entries`, so 0 means the first row and not "none".
struct SelectionCase {
  const char* label;
  std::vector<PluginRow> entries;
  // May be null, for a caller without a class name; nothing is chosen then.
  const char* wanted;
  // Index of the entry each rule chooses; nullopt: none.
  std::optional<int> dynamic;
  std::optional<int> association;
  std::optional<int> getInstance;
};

// Builds the table of the current case before each test and turns a chosen entry back into its row
// number.
class PluginChoice : public testing::TestWithParam<SelectionCase> {
 protected:
  void SetUp() override {
    for (const PluginRow& row : GetParam().entries) {
      PluginEntry& entry = table_.emplace_back();
      // The new entry starts zeroed and the copy stops one byte short of the array, so the name
      // stays terminated even when it is cut.
      std::strncpy(entry.className, row.className, sizeof entry.className - 1);
      std::strncpy(entry.kind, row.kind, sizeof entry.kind - 1);
      entry.condition = row.condition ? AnyCondition : nullptr;
    }
    // Taken only after the last row is added, because a growing vector moves its entries and would
    // leave the view pointing at freed memory. A case without rows gives a null table with count
    // 0.
    view_ = {table_.empty() ? nullptr : table_.data(), static_cast<int>(table_.size())};
  }

  // `chosen` must point into `table_` itself, as the subtraction is meaningless for a copy. With
  // two rows, a pointer to the second gives 1; null gives nullopt.
  std::optional<int> IndexOf(const PluginEntry* chosen) const {
    if (chosen == nullptr) return std::nullopt;
    return static_cast<int>(chosen - table_.data());
  }

  std::vector<PluginEntry> table_;
  halvet::PluginTableView view_;
};

TEST_P(PluginChoice, FollowsTheRuleOfEachCaller) {
  const SelectionCase& c = GetParam();
  EXPECT_EQ(IndexOf(halvet::ChooseDynamicPlugin(view_, c.wanted)), c.dynamic) << "enumeration";
  EXPECT_EQ(IndexOf(halvet::ChooseFirstCallablePlugin(view_, c.wanted)), c.association)
      << "association operations";
  // Both expectations go through the same function, so `association` and `getInstance` must be
  // equal in every row.
  EXPECT_EQ(IndexOf(halvet::ChooseFirstCallablePlugin(view_, c.wanted)), c.getInstance)
      << "GetInstance";
}

constexpr std::nullopt_t kNone = std::nullopt;

// The label becomes part of the test's name, so it must be unique and hold only letters, digits
// and underscores.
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

// The matching entry lies in memory just behind a count of 1, so a search that ignored the count
// would find it.
TEST(PluginChoiceCount, EntriesPastThePluginCountAreNotSeen) {
  PluginEntry table[2] = {};
  std::strcpy(table[0].className, "Halvet_B");
  std::strcpy(table[1].className, "Halvet_A");
  std::strcpy(table[1].kind, "Dynamic");
  table[1].condition = AnyCondition;
  EXPECT_EQ(halvet::ChooseDynamicPlugin({table, 1}, "Halvet_A"), nullptr);
  EXPECT_EQ(halvet::ChooseFirstCallablePlugin({table, 1}, "Halvet_A"), nullptr);
  EXPECT_EQ(halvet::ChooseFirstCallablePlugin({table, 0}, "Halvet_B"), nullptr);
  // The counterpart: with count 2 the same entry is chosen, so the null results for "Halvet_A"
  // above come from the count alone.
  EXPECT_EQ(halvet::ChooseFirstCallablePlugin({table, 2}, "Halvet_A"), &table[1]);
}

}  // namespace
