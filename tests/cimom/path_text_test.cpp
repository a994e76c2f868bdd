// Object path text in both directions, and when two paths name one object.
#include "fixture.h"

namespace cimomtest {
namespace {

using testcimom::ParsePathText;
using testcimom::ToText;
using testcimom::Value;

// One table row: text is parsed and printed, and the print must match expected exactly. The name
// becomes part of the gtest test name, so it must be unique and hold only letters, digits and
// underscores.
struct RoundTrip {
  const char* name;
  const char* text;      // as given
  const char* expected;  // as printed
};

// Names the case in test output.
void PrintTo(const RoundTrip& c, std::ostream* os) { *os << c.name; }

// The two texts differ only where printing normalises: keys are sorted by name whatever their
// letter case, TRUE becomes true, and a host is dropped. In the row with the host bmc, dropping
// "//bmc/" leaves the namespace "//odd". Printing that bare would make "odd" look like a host, so
// "///" (an empty host) goes in front and gives "/////odd:CIM_Fan". The last row is the same
// prefix before a class named "//".
const RoundTrip kRoundTrips[] = {
    {"keys", R"(root/cimv2:CIM_Fan.DeviceID="f1",SystemName="bmc")",
     R"(root/cimv2:CIM_Fan.DeviceID="f1",SystemName="bmc")"},
    {"keys_sorted_by_name", R"(root/cimv2:CIM_Fan.systemName="bmc",DeviceID="f1")",
     R"(root/cimv2:CIM_Fan.DeviceID="f1",systemName="bmc")"},
    {"class_path", "root/cimv2:CIM_Fan", "root/cimv2:CIM_Fan"},
    {"no_namespace", R"(CIM_Fan.DeviceID="f1")", R"(CIM_Fan.DeviceID="f1")"},
    {"nested_references",
     R"(root/cimv2:CIM_SystemDevice.GroupComponent="root/cimv2:CIM_ComputerSystem.Name=\"bmc\"",PartComponent="root/cimv2:CIM_Fan.DeviceID=\"f1\"")",
     R"(root/cimv2:CIM_SystemDevice.GroupComponent="root/cimv2:CIM_ComputerSystem.Name=\"bmc\"",PartComponent="root/cimv2:CIM_Fan.DeviceID=\"f1\"")"},
    {"escapes", R"(root/cimv2:X.Name="say \"hi\" \\ bye")",
     R"(root/cimv2:X.Name="say \"hi\" \\ bye")"},
    {"numbers_and_booleans_bare", "root/cimv2:X.Count=5,Enabled=TRUE,Offset=-3",
     "root/cimv2:X.Count=5,Enabled=true,Offset=-3"},
    {"odd_class_name", "root/cimv2:Halvet_Fan'Sensor", "root/cimv2:Halvet_Fan'Sensor"},
    {"host_dropped", R"(//bmc/root/cimv2:CIM_Fan.DeviceID="f1")",
     R"(root/cimv2:CIM_Fan.DeviceID="f1")"},
    {"namespace_beginning_with_two_slashes", "//bmc///odd:CIM_Fan", "/////odd:CIM_Fan"},
    {"class_beginning_with_two_slashes", "/////", "/////"},
};

class PathTextRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(PathTextRoundTrip, PrintsTheNormalFormAndParsesItBack) {
  std::string error;
  auto path = ParsePathText(GetParam().text, &error);
  ASSERT_TRUE(path) << error;
  EXPECT_EQ(ToText(*path), GetParam().expected);
  // Parses the printed form rather than the input, so a print that loses or changes a key fails
  // here even if the row's expected text has the same mistake.
  auto again = ParsePathText(ToText(*path), &error);
  ASSERT_TRUE(again) << error;
  EXPECT_TRUE(*again == *path);
}

INSTANTIATE_TEST_SUITE_P(Texts, PathTextRoundTrip, ::testing::ValuesIn(kRoundTrips),
                         [](const auto& row) { return std::string(row.param.name); });

// The inner path's quotes are escaped once within the outer value. Parsing must undo that escaping
// and then split the inner text into a path of its own. The lookup by "groupcomponent" also shows
// that Key ignores letter case.
TEST(PathText, NestedReferenceIsAReferenceKeyWithItsOwnKeys) {
  auto path = ParsePathText(
      R"(root/cimv2:CIM_SystemDevice.GroupComponent="root/cimv2:CIM_ComputerSystem.Name=\"bmc\"",PartComponent="root/cimv2:CIM_Fan.DeviceID=\"f1\"")");
  ASSERT_TRUE(path);
  const Value* group = path->Key("groupcomponent");
  ASSERT_NE(group, nullptr);
  // Fatal on purpose: the lines below follow ref, which is meaningful only for a reference value.
  ASSERT_EQ(group->type, CMPI_ref);
  EXPECT_EQ(group->ref->className, "CIM_ComputerSystem");
  ASSERT_NE(group->ref->Key("Name"), nullptr);
  EXPECT_EQ(group->ref->Key("Name")->text, "bmc");
}

TEST(PathText, EscapedValueIsUnescaped) {
  auto path = ParsePathText(R"(root/cimv2:X.Name="a\"b\\c")");
  ASSERT_TRUE(path);
  EXPECT_EQ(path->Key("Name")->type, CMPI_string);
  EXPECT_EQ(path->Key("Name")->text, "a\"b\\c");
}

// A quoted value becomes a reference only when it reads as a complete object path.
// "CIM_Fan.DeviceID" gives a key name without a value, and "ns:Class" has a namespace but no keys,
// so both stay plain strings.
TEST(PathText, QuotedTextThatIsNoFullPathStaysAString) {
  auto path = ParsePathText(R"(root/cimv2:X.Name="CIM_Fan.DeviceID",Other="ns:Class")");
  ASSERT_TRUE(path);
  EXPECT_EQ(path->Key("Name")->type, CMPI_string);
  EXPECT_EQ(path->Key("Other")->type, CMPI_string);
}

TEST(PathText, RejectsMalformedText) {
  // The rows cover empty text, a missing class, key, equals sign or value, an unclosed quote, a
  // key given twice, text left over after a number, a space in a class name, and NaN with and
  // without a sign.
  for (const char* bad : {"", "root/cimv2:", "CIM_Fan.", "CIM_Fan.DeviceID", "CIM_Fan.DeviceID=",
                          R"(CIM_Fan.DeviceID="f1)", "CIM_Fan.A=1,A=2", "CIM_Fan.A=1 2",
                          "root/cimv2:CIM Fan", "CIM_Fan.A=nan", "CIM_Fan.A=-NaN"}) {
    // Declared inside the loop so that a reason left by an earlier row cannot satisfy the check
    // for this one.
    std::string error;
    EXPECT_FALSE(ParsePathText(bad, &error)) << bad;
    EXPECT_FALSE(error.empty()) << bad;
  }
}

TEST(PathText, RejectsANulInsideABareValue) {
  using namespace std::string_view_literals;
  // The sv suffix keeps the full length, including the NULs. As plain C strings these would end at
  // the first NUL, and "CIM_Fan.A=1" is well formed, so the test would prove nothing.
  for (std::string_view bad :
       {"CIM_Fan.A=1\0junk"sv, "CIM_Fan.A=-0\0\0e5"sv, "CIM_Fan.A=1.5\0"sv}) {
    std::string error;
    EXPECT_FALSE(ParsePathText(bad, &error)) << bad.substr(0, bad.find('\0'));
    EXPECT_FALSE(error.empty());
  }
}

struct Equality {
  const char* a;
  const char* b;
  bool same;
};

// The first row changes the letter case of namespace, class and key names as well as the key
// order, and is still the same object. Each later row changes one thing that counts: the case of a
// value, the namespace, the number of keys, or a number 5 against the string "5".
const Equality kEqualities[] = {
    {R"(root/cimv2:CIM_Fan.DeviceID="f1",SystemName="bmc")",
     R"(ROOT/CIMV2:cim_fan.systemname="bmc",DEVICEID="f1")", true},
    {R"(root/cimv2:CIM_Fan.DeviceID="f1")", R"(root/cimv2:CIM_Fan.DeviceID="F1")", false},
    {R"(root/cimv2:CIM_Fan.DeviceID="f1")", R"(root/interop:CIM_Fan.DeviceID="f1")", false},
    {R"(root/cimv2:CIM_Fan.DeviceID="f1")", R"(root/cimv2:CIM_Fan.DeviceID="f1",SystemName="bmc")",
     false},
    {"root/cimv2:X.Count=5", R"(root/cimv2:X.Count="5")", false},
};

TEST(PathText, SameObjectComparesNamesCaseBlindAndValuesExactly) {
  for (const auto& row : kEqualities) {
    auto a = ParsePathText(row.a);
    auto b = ParsePathText(row.b);
    ASSERT_TRUE(a && b) << row.a << " / " << row.b;
    EXPECT_EQ(*a == *b, row.same) << row.a << " / " << row.b;
  }
}

// The paths are built by hand so that the integer width of each key can be chosen. Equality goes
// by the numeric value: 5 in 32 bits equals 5 in 64 bits, while -5 differs.
TEST(PathText, NumbersOfDifferentWidthsAreEqual) {
  testcimom::Path a, b;
  a.nameSpace = b.nameSpace = "root/cimv2";
  a.className = b.className = "X";
  a.SetKey("Count", Value::Uint32(5));
  b.SetKey("count", Value::Uint64(5));
  EXPECT_TRUE(a == b);
  b.SetKey("count", Value::Sint64(-5));
  EXPECT_FALSE(a == b);
}

class PathObjectText : public CimomTest {};

TEST_F(PathObjectText, ReferenceKeyAddedThroughCmpiIsPrintedNested) {
  testcimom::Request request(*om_);
  CMPIStatus rc{};
  CMPIObjectPath* part = CMNewObjectPath(broker_, "root/cimv2", "CIM_Fan", &rc);
  CMAddKey(part, "DeviceID", "f1", CMPI_chars);
  // The name is b"mc. Its quote is escaped once in the path's own text and again when that text is
  // nested as a key value, which gives the \\\" in the expected text.
  CMPIObjectPath* group = Path(R"(root/cimv2:CIM_ComputerSystem.Name="b\"mc")");
  CMPIObjectPath* assoc = CMNewObjectPath(broker_, "root/cimv2", "CIM_SystemDevice", &rc);
  // For CMPI_ref the macro takes the address of the path pointer, whereas CMPI_chars above takes
  // the characters themselves. PartComponent is added first but printed second, because keys are
  // sorted.
  CMAddKey(assoc, "PartComponent", &part, CMPI_ref);
  CMAddKey(assoc, "GroupComponent", &group, CMPI_ref);
  const char* expected =
      R"(root/cimv2:CIM_SystemDevice.GroupComponent="root/cimv2:CIM_ComputerSystem.Name=\"b\\\"mc\"",PartComponent="root/cimv2:CIM_Fan.DeviceID=\"f1\"")";
  EXPECT_EQ(testcimom::PathToText(assoc), expected);
  // The broker's own string function has to agree with the test library's PathToText, character
  // for character.
  CMPIString* text = CMObjectPathToString(assoc, &rc);
  ASSERT_EQ(rc.rc, CMPI_RC_OK);
  EXPECT_STREQ(CMGetCharPtr(text), expected);
  auto parsed = ParsePathText(expected);
  ASSERT_TRUE(parsed);
  EXPECT_TRUE(*parsed == testcimom::ToModel(assoc));
}

}  // namespace
}  // namespace cimomtest
