// Splitting stored array texts with PH_GetArrayCount.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "ProviderHelper.h"

namespace {

// Feeds comma-separated texts to PH_GetArrayCount and checks the returned array, its count and its
// ownership: the caller frees each item and then the array. The parameterised cases cover
// splitting and blanks, and a separate test covers the 16-bit limit and refused input.
struct SplitCase {
  const char* name;
  std::string text;
  std::vector<std::string> items;
};

class ArrayTextTest : public ::testing::TestWithParam<SplitCase> {};

// Items are split at every ",", blanks around each item dropped; a text of
// blanks only is the empty array.
TEST_P(ArrayTextTest, SplitsIntoSeparateItems) {
  const SplitCase& c = GetParam();
  char** items = nullptr;
  // Starts at a value no case expects, so a count left unwritten is noticed.
  unsigned short count = 99;
  ASSERT_EQ(PH_GetArrayCount(c.text.c_str(), &items, &count), 0);
  // Must stop the test on a mismatch, because the loop below trusts the count as the array's
  // bound.
  ASSERT_EQ(count, c.items.size());
  std::vector<std::string> got;
  for (unsigned short i = 0; i < count; ++i) {
    got.emplace_back(items[i]);
    free(items[i]);
  }
  free(items);
  EXPECT_EQ(got, c.items);
  // An empty array comes back as a null pointer, not as an allocated block of length 0.
  if (c.items.empty()) {
    EXPECT_EQ(items, nullptr);
  }
}

INSTANTIATE_TEST_SUITE_P(Texts, ArrayTextTest,
                         ::testing::Values(SplitCase{"Three", "1,2,3", {"1", "2", "3"}},
                                           SplitCase{"One", "7", {"7"}},
                                           SplitCase{"Blanks", " 4 ,\t5 ", {"4", "5"}},
                                           SplitCase{"EmptyItem", "1,,2", {"1", "", "2"}},
                                           SplitCase{"TrailingComma", "1,", {"1", ""}},
                                           SplitCase{"Empty", "", {}},
                                           SplitCase{"OnlyBlanks", "  \t", {}}),
                         [](const auto& test) { return std::string(test.param.name); });

// The count is 16 bits: 65535 items fit, 65536 are refused; a NULL text is
// refused.
TEST(ArrayTextLimits, CountMustFitSixteenBits) {
  auto items_of = [](std::size_t n) {
    // Starts with one item and appends n - 1 more, so n = 3 gives "1,1,1".
    std::string text = "1";
    for (std::size_t i = 1; i < n; ++i) text += ",1";
    return text;
  };
  char** items = nullptr;
  unsigned short count = 0;
  ASSERT_EQ(PH_GetArrayCount(items_of(65535).c_str(), &items, &count), 0);
  EXPECT_EQ(count, 65535);
  for (unsigned short i = 0; i < count; ++i) free(items[i]);
  free(items);

  // Both outputs hold leftovers here, so the checks show that a refusal clears them.
  count = 5;
  EXPECT_NE(PH_GetArrayCount(items_of(65536).c_str(), &items, &count), 0);
  EXPECT_EQ(items, nullptr);
  EXPECT_EQ(count, 0);
  EXPECT_NE(PH_GetArrayCount(nullptr, &items, &count), 0);
  EXPECT_EQ(items, nullptr);
}

}  // namespace
