// Type names, class-list splitting, blank skipping and namespaces, as every
// layer of the provider reads definition rows with them.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "halvet/definitions.h"

namespace {

// Checks the text helpers that turn definition rows into CMPI type codes, class lists and
// namespaces, mostly through tables of inputs and expected answers. List cases go through
// SplitList, which copies what the splitter returned into owned strings and releases the list
// before anything is compared, so an expectation cannot touch freed memory. Tests about the
// caller's own variables call the splitter and the release directly, because SplitList hides both
// from them.
struct TypeCase {
  const char* name;
  int code;
};

class CimTypeNames : public testing::TestWithParam<TypeCase> {};

TEST_P(CimTypeNames, GiveTheirCmpiCode) {
  EXPECT_EQ(GetCMPIDataType(GetParam().name), GetParam().code) << GetParam().name;
}

// An array type is its element type's code plus 0x2000, chosen by a trailing A in either case:
// uint16 is 0x90 and uint16A is 0x2090. Unknown, empty and null names share the answer 0.
INSTANTIATE_TEST_SUITE_P(
    AnyLetterCase, CimTypeNames,
    testing::Values(TypeCase{"REF", 0x1100}, TypeCase{"ref", 0x1100}, TypeCase{"Ref", 0x1100},
                    TypeCase{"boolean", 2}, TypeCase{"BOOLEAN", 2}, TypeCase{"uint16", 0x90},
                    TypeCase{"uint32", 0xA0}, TypeCase{"UINT64", 0xB0}, TypeCase{"string", 0x1600},
                    TypeCase{"dateTime", 0x1800}, TypeCase{"DATETIME", 0x1800},
                    TypeCase{"datetime", 0x1800}, TypeCase{"uint16A", 0x2090},
                    TypeCase{"UINT16a", 0x2090}, TypeCase{"stringA", 0x3600},
                    // Whole-name comparison: prefixes and extensions are no type.
                    TypeCase{"REFERENCE", 0}, TypeCase{"REF ", 0}, TypeCase{"uint8", 0},
                    TypeCase{"uint16AB", 0}, TypeCase{"", 0}, TypeCase{nullptr, 0}));

// nullopt stands for a NULL entry of the list.
using Names = std::vector<std::optional<std::string>>;

Names SplitList(const char* text, int* result) {
  char** list = nullptr;
  // Starting at -1 makes the loop below run zero times if the splitter leaves the count unset.
  int count = -1;
  *result = GetIndexedClassCount(text, &list, &count);
  Names names;
  for (int i = 0; i < count && list != nullptr; ++i) {
    // The null test has to come first, since building a std::string from a null pointer is
    // undefined.
    names.push_back(list[i] != nullptr ? std::optional<std::string>{list[i]} : std::nullopt);
  }
  FreeClassList(&list, &count);
  // EXPECT rather than ASSERT, because a fatal assertion returns without a value and does not
  // compile in a function that returns Names.
  EXPECT_EQ(list, nullptr);
  return names;
}

struct SplitCase {
  // Becomes part of the test's name, so it must be unique and hold only letters, digits or
  // underscores.
  const char* label;
  const char* text;
  Names expected;
};

class ClassListTexts : public testing::TestWithParam<SplitCase> {};

TEST_P(ClassListTexts, SplitIntoNamesAndTrailingNullEntries) {
  int result = -1;
  EXPECT_EQ(SplitList(GetParam().text, &result), GetParam().expected);
  EXPECT_EQ(result, 0);
}

const std::nullopt_t kNull = std::nullopt;

// The count is the number of separators plus one, while empty pieces are skipped and leave NULL
// entries at the end. "CIM_A;;CIM_B" has two separators, hence three entries: two names, then
// NULL. A piece made of blanks is not empty when split, so it keeps its place and becomes "".
INSTANTIATE_TEST_SUITE_P(
    Examples, ClassListTexts,
    testing::Values(SplitCase{"ThreeNames", "CIM_A;CIM_B;CIM_C", {"CIM_A", "CIM_B", "CIM_C"}},
                    SplitCase{"DoubleSeparator", "CIM_A;;CIM_B", {"CIM_A", "CIM_B", kNull}},
                    SplitCase{"TrailingSeparator", "CIM_A;", {"CIM_A", kNull}},
                    SplitCase{"LeadingSeparator", ";CIM_A", {"CIM_A", kNull}},
                    SplitCase{"EmptyText", "", {kNull}},
                    SplitCase{"SeparatorsOnly", ";;", {kNull, kNull, kNull}},
                    SplitCase{"OneName", "CIM_A", {"CIM_A"}},
                    SplitCase{"BlankBeforeDroppedAfterKept", " CIM_A ; CIM_B", {"CIM_A ", "CIM_B"}},
                    SplitCase{"TabsBeforeName", "\t\tCIM_A;\t CIM_B", {"CIM_A", "CIM_B"}},
                    SplitCase{"BlanksOnlyName", "CIM_A;  ;CIM_B", {"CIM_A", "", "CIM_B"}}),
    [](const testing::TestParamInfo<SplitCase>& param) { return param.param.label; });

TEST(ClassListSplitting, NullTextGivesCountZeroAndLeavesTheListAlone) {
  // A non-null list and a count of 7 make a write to either visible. The list points at this stack
  // array, so it must not reach FreeClassList.
  char* sentinel[1] = {nullptr};
  char** list = sentinel;
  int count = 7;
  EXPECT_EQ(GetIndexedClassCount(nullptr, &list, &count), 0);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(list, sentinel);
}

TEST(ClassListSplitting, TextsOf2048OrMoreCharactersAreCutAt2047) {
  // 2046 characters of one name, then ";B": the cut keeps ";" but drops "B".
  std::string text(2046, 'A');
  // The text is now 2050 characters long. Its first 2047 hold one separator, so two entries are
  // counted and the second has no name left to fill it.
  text += ";B;C";
  int result = -1;
  Names names = SplitList(text.c_str(), &result);
  ASSERT_EQ(result, 0);
  // Fatal, because names[1] below would read past the end of a shorter list.
  ASSERT_EQ(names.size(), 2u);
  EXPECT_EQ(names[0], std::string(2046, 'A'));
  EXPECT_EQ(names[1], kNull);

  std::string longName(5000, 'x');
  names = SplitList(longName.c_str(), &result);
  ASSERT_EQ(names.size(), 1u);
  EXPECT_EQ(names[0], std::string(2047, 'x'));
}

TEST(ClassListRelease, SecondReleaseOfTheSameVariablesDoesNothing) {
  char** list = nullptr;
  int count = 0;
  ASSERT_EQ(GetIndexedClassCount("CIM_A;CIM_B", &list, &count), 0);
  FreeClassList(&list, &count);
  EXPECT_EQ(list, nullptr);
  EXPECT_EQ(count, 0);
  // Nonzero, so that a release which reset the count regardless of the list would show.
  count = 4;  // a NULL list keeps the count as it is
  FreeClassList(&list, &count);
  EXPECT_EQ(list, nullptr);
  EXPECT_EQ(count, 4);
}

TEST(BlankSkipping, StopsAtTheFirstCharacterThatIsNoSpaceOrTab) {
  const char* text = " \t \tCIM_A ";
  // Pointers are compared as addresses here: the result points into the caller's text, four blanks
  // on, and nothing is copied.
  EXPECT_EQ(SkipWhiteSpaces(text), text + 4);
  const char* blanks = " \t ";
  EXPECT_EQ(SkipWhiteSpaces(blanks), blanks + 3);
  EXPECT_EQ(*SkipWhiteSpaces(blanks), '\0');
  const char* newline = "\nCIM_A";
  EXPECT_EQ(SkipWhiteSpaces(newline), newline);
}

struct NameSpaceCase {
  const char* className;
  const char* nameSpace;
};

class ClassNameSpaces : public testing::TestWithParam<NameSpaceCase> {};

TEST_P(ClassNameSpaces, AreInteropForTheNineInteropClassesOnly) {
  EXPECT_STREQ(CPL_GetNameSpace(GetParam().className), GetParam().nameSpace)
      << GetParam().className;
}

// The class name is compared whole and without regard to case, so both the longer
// CIM_IndicationFilterX and the shorter CIM_Indication fall back to root/cimv2, as does the empty
// name.
INSTANTIATE_TEST_SUITE_P(
    Classes, ClassNameSpaces,
    testing::Values(NameSpaceCase{"CIM_ListenerDestinationSMTP", "root/interop"},
                    NameSpaceCase{"CIM_ListenerDestinationSNMP", "root/interop"},
                    NameSpaceCase{"CIM_ListenerDestinationCIMXML", "root/interop"},
                    NameSpaceCase{"CIM_IndicationServiceSettingData", "root/interop"},
                    NameSpaceCase{"CIM_IndicationService", "root/interop"},
                    NameSpaceCase{"CIM_IndicationServiceCapabilities", "root/interop"},
                    NameSpaceCase{"CIM_IndicationFilter", "root/interop"},
                    NameSpaceCase{"cim_indicationfilter", "root/interop"},
                    NameSpaceCase{"CIM_RegisteredProfile", "root/interop"},
                    NameSpaceCase{"CIM_ReferencedProfile", "root/interop"},
                    NameSpaceCase{"CIM_IndicationSubscription", "root/cimv2"},
                    NameSpaceCase{"CIM_IndicationFilterX", "root/cimv2"},
                    NameSpaceCase{"CIM_Indication", "root/cimv2"},
                    NameSpaceCase{"CIM_Fan", "root/cimv2"}, NameSpaceCase{"", "root/cimv2"}));

}  // namespace
