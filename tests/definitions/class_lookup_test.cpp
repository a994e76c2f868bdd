// Finding a class in the global definition table and copying its properties
// into a request, over small tables laid out by hand.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "halvet/definitions.h"

namespace {

// Installs a table of entries with the given class names as g_Association for
// the lifetime of the fixture, and puts the previous table back afterwards.
class DefinitionTable : public testing::Test {
 protected:
  // Replaces all entries with zeroed ones, so properties have to be given after this call. At most
  // HALVET_NAME_SIZE - 1 bytes are copied, which leaves the last byte zero and the name
  // terminated.
  void Install(const std::vector<std::string>& classNames) {
    entries_.assign(classNames.size(), AssociationEntry{});
    for (std::size_t i = 0; i < classNames.size(); ++i) {
      std::strncpy(entries_[i].ClassName, classNames[i].c_str(), HALVET_NAME_SIZE - 1);
    }
    g_Association = entries_.data();
    g_Association_Count = static_cast<int>(entries_.size());
  }

  // Names count from P0, and the first two slots are references: a count of 3 gives P0 and P1 as
  // CMPI_ref and P2 as CMPI_string. The entry points into slots_, which keeps the slots alive;
  // growth of the outer vector moves the inner vectors without moving their elements.
  void GiveProperties(std::size_t entry, int count) {
    auto& slots = slots_.emplace_back(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
      std::snprintf(slots[i].name, sizeof slots[i].name, "P%d", i);
      slots[i].data.type = i < 2 ? CMPI_ref : CMPI_string;
    }
    entries_[entry].Properties = slots.data();
    entries_[entry].PropertyCount = count;
  }

  // Runs before the members are destroyed, so the globals never point at freed entries.
  void TearDown() override {
    g_Association = saved_;
    g_Association_Count = savedCount_;
  }

  std::vector<AssociationEntry> entries_;
  std::vector<std::vector<PropertySlot>> slots_;
  // Initialized when the fixture is constructed, before a test can call Install, so this holds the
  // table from before the test.
  AssociationEntry* saved_ = g_Association;
  int savedCount_ = g_Association_Count;
};

struct MapCase {
  std::vector<std::string> classNames;
  const char* wanted;
  // Position expected from Map_Class, or -1 when nothing matches.
  int index;
};

class ClassMapping : public DefinitionTable, public testing::WithParamInterface<MapCase> {};

TEST_P(ClassMapping, FindsTheLastEntryOfTheClassInAnyLetterCase) {
  Install(GetParam().classNames);
  EXPECT_EQ(Map_Class(GetParam().wanted), GetParam().index);
}

// With CIM_A at 0 and 2 the answer is 2, the last one. "CIM_" shows that a prefix is no match. An
// empty name finds nothing even though entry 0 has an empty name, and a null name gives -1 as
// well.
INSTANTIATE_TEST_SUITE_P(Tables, ClassMapping,
                         testing::Values(MapCase{{"CIM_A", "CIM_B"}, "CIM_B", 1},
                                         MapCase{{"CIM_A", "CIM_B", "CIM_A"}, "CIM_A", 2},
                                         MapCase{{"CIM_A", "CIM_B"}, "cim_b", 1},
                                         MapCase{{"cim_a", "CIM_B"}, "CIM_A", 0},
                                         MapCase{{"CIM_A", "CIM_B"}, "CIM_C", -1},
                                         MapCase{{"CIM_A", "CIM_B"}, "CIM_", -1},
                                         MapCase{{"", "CIM_A"}, "", -1},
                                         MapCase{{"CIM_A"}, nullptr, -1}));

// Takes away the count and the pointer in turn, leaving the other in place, so each has to be
// checked by itself.
TEST_F(DefinitionTable, NoTableOrNoEntriesFindNothing) {
  Install({"CIM_A"});
  g_Association_Count = 0;
  EXPECT_EQ(Map_Class("CIM_A"), -1);
  g_Association_Count = 1;
  g_Association = nullptr;
  EXPECT_EQ(Map_Class("CIM_A"), -1);
}

// The largest count accepted; slot 13 is the last one filled.
TEST_F(DefinitionTable, FourteenPropertiesAreCopiedWhole) {
  Install({"CIM_A"});
  GiveProperties(0, 14);
  AssocRequest request{};
  ASSERT_EQ(GetCurrentPropertyList(&request, 0), 0);
  EXPECT_EQ(request.propertyCount, 14);
  EXPECT_STREQ(request.properties[13].name, "P13");
  EXPECT_EQ(request.properties[0].data.type, CMPI_ref);
  EXPECT_EQ(request.properties[13].data.type, CMPI_string);
  EXPECT_EQ(request.errorCode, 0);
}

// One more than fits: the list is refused as a whole and not cut to 14, and the reason is left in
// the request.
TEST_F(DefinitionTable, FifteenPropertiesAreRefusedAndNothingIsCopied) {
  Install({"CIM_A"});
  GiveProperties(0, 15);
  AssocRequest request{};
  EXPECT_EQ(GetCurrentPropertyList(&request, 0), -1);
  EXPECT_EQ(request.errorCode, CMPI_RC_ERR_FAILED);
  EXPECT_STREQ(request.errorMessage, "Maximum property count reached");
  EXPECT_EQ(request.propertyCount, 0);
  EXPECT_STREQ(request.properties[0].name, "");
}

TEST_F(DefinitionTable, AnEntryWithoutPropertiesCopiesNothing) {
  Install({"CIM_A", "CIM_B"});
  GiveProperties(0, 3);
  AssocRequest request{};
  // A stale count, which the copy has to reset to 0 even though there is nothing to copy.
  request.propertyCount = 9;
  ASSERT_EQ(GetCurrentPropertyList(&request, 1), 0);
  EXPECT_EQ(request.propertyCount, 0);
  EXPECT_STREQ(request.properties[0].name, "");
}

// Index 1 is just past the single entry. Unlike the refusal of 15 properties, this one leaves
// errorCode at 0, so a caller has only the return value to go by.
TEST_F(DefinitionTable, AnIndexOutsideTheTableIsRefused) {
  Install({"CIM_A"});
  AssocRequest request{};
  EXPECT_EQ(GetCurrentPropertyList(&request, 1), -1);
  EXPECT_EQ(GetCurrentPropertyList(&request, -1), -1);
  EXPECT_EQ(request.errorCode, 0);
}

}  // namespace
