// The host's command line: wbemcli's operation syntax, host options, object
// path prefixes and property values, read without loading anything.
#include "command_line.h"

#include <gtest/gtest.h>

#include "assignments.h"

namespace host {
namespace {

// Feeds the host's command-line reader lists of words, written without the program name, and
// compares what comes back. An accepted line gives an invocation, which the tests assert before
// reading through it; a refused line gives none and an error text. Lines that set many fields have
// plain tests, while tables of cases drive the parameterized ones. StripUrlPrefix and
// ParseAssignments are also called directly, apart from the command line.
ParseOutcome Parse(std::vector<std::string> args) { return ParseCommandLine(args); }

// Options stand on both sides of the command word, and the object path comes last.
TEST(HostCommandLine, ReadsAnAssociatorCallWithEveryFilter) {
  ParseOutcome p =
      Parse({"--repo", "r.json", "--repo=s.json", "ai", "-ac", "CIM_SystemDevice", "-arc",
             "CIM_Fan", "-ar", "GroupComponent", "-arr", "PartComponent", "-pl", "A,B",
             "--format=json", "http://localhost:5988/root/cimv2:CIM_ComputerSystem.Name=\"bmc\""});
  ASSERT_TRUE(p.invocation) << p.error;
  const Invocation& inv = *p.invocation;
  EXPECT_EQ(inv.command, Command::Associators);
  // A repeated --repo adds to the list in the order given, whether its value follows as a word or
  // after =.
  EXPECT_EQ(inv.options.repositories, (std::vector<std::string>{"r.json", "s.json"}));
  EXPECT_EQ(inv.options.format, OutputFormat::Json);
  EXPECT_EQ(inv.assocClass, "CIM_SystemDevice");
  EXPECT_EQ(inv.resultClass, "CIM_Fan");
  EXPECT_EQ(inv.role, "GroupComponent");
  EXPECT_EQ(inv.resultRole, "PartComponent");
  EXPECT_EQ(inv.propertyList, (std::vector<std::string>{"A", "B"}));
  // The URL loses its scheme, host and port, including the slash before root; the quotes around
  // the key value stay.
  EXPECT_EQ(inv.objectPath, "root/cimv2:CIM_ComputerSystem.Name=\"bmc\"");
}

TEST(HostCommandLine, TakesTheWbemcliPropertyListAfterThePath) {
  ParseOutcome p = Parse({"ei", "root/cimv2:CIM_SystemDevice", "GroupComponent,PartComponent"});
  ASSERT_TRUE(p.invocation) << p.error;
  // An absent list compares unequal to a vector, so this needs no separate check that the list is
  // present.
  EXPECT_EQ(p.invocation->propertyList,
            (std::vector<std::string>{"GroupComponent", "PartComponent"}));
  ParseOutcome all = Parse({"ei", "root/cimv2:CIM_SystemDevice"});
  ASSERT_TRUE(all.invocation);
  EXPECT_FALSE(all.invocation->propertyList);  // NULL: every property
}

TEST(HostCommandLine, ReadsCheckAndRegisterWithTheirOwnOptions) {
  // --plugins is followed directly by --repo, which must be read as the next option: taken as a
  // value, it would leave r.json as an operand, and check takes none.
  ParseOutcome check = Parse({"check", "--db", "d.sql", "--plugins", "--repo", "r.json"});
  ASSERT_TRUE(check.invocation) << check.error;
  EXPECT_EQ(check.invocation->command, Command::Check);
  EXPECT_TRUE(check.invocation->options.checkPlugins);
  EXPECT_EQ(check.invocation->options.database, "d.sql");

  ParseOutcome reg = Parse({"register", "--for=zor", "--namespace", "root/x", "--db", "d.db"});
  ASSERT_TRUE(reg.invocation) << reg.error;
  EXPECT_EQ(reg.invocation->command, Command::Register);
  EXPECT_EQ(reg.invocation->options.registerFor, RegisterFor::Zor);
  EXPECT_EQ(reg.invocation->options.registerNamespace, "root/x");
}

TEST(HostCommandLine, ReadsGraphWithTheClassesNamed) {
  // The option sits between the two class names, so an operand must not end the reading of
  // options, and both names must still be collected in order.
  ParseOutcome named =
      Parse({"--db", "d.sql", "graph", "CIM_SystemDevice", "--format=svg", "Halvet_Fan2"});
  ASSERT_TRUE(named.invocation) << named.error;
  EXPECT_EQ(named.invocation->command, Command::Graph);
  EXPECT_EQ(named.invocation->options.format, OutputFormat::Svg);
  EXPECT_EQ(named.invocation->graphClasses,
            (std::vector<std::string>{"CIM_SystemDevice", "Halvet_Fan2"}));
  ParseOutcome all = Parse({"graph", "--db", "d.sql", "--format", "dot"});
  ASSERT_TRUE(all.invocation) << all.error;
  EXPECT_EQ(all.invocation->options.format, OutputFormat::Dot);
  EXPECT_TRUE(all.invocation->graphClasses.empty());
}

TEST(HostCommandLine, TraceIsAnOptionOfEveryCommandThatLoadsTheProvider) {
  const std::vector<std::vector<std::string>> loading = {{"info"},
                                                         {"plugins"},
                                                         {"ein", "root/cimv2:X"},
                                                         {"engine", "ein", "root/cimv2:X"},
                                                         {"graph", "--db", "d.sql"}};
  // Copies each entry, because --trace is inserted into it below and the table is const.
  for (std::vector<std::string> args : loading) {
    ParseOutcome plain = Parse(args);
    ASSERT_TRUE(plain.invocation) << plain.error;
    EXPECT_FALSE(plain.invocation->options.trace) << args[0];
    // Moves the command word to index 1, which is why the last message prints args[1] and the
    // earlier one args[0].
    args.insert(args.begin(), "--trace");
    ParseOutcome traced = Parse(args);
    ASSERT_TRUE(traced.invocation) << traced.error;
    EXPECT_TRUE(traced.invocation->options.trace) << args[1];
  }
}

// A command line that must be refused and the complete error text it must give, wording included.
struct RefusedCase {
  std::vector<std::string> args;
  std::string error;
};

// GoogleTest finds PrintTo through the namespace of the argument, so it has to stay in the
// namespace of the struct.
void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.error; }

class HostCheckOptions : public testing::TestWithParam<RefusedCase> {};

TEST_P(HostCheckOptions, AreRefusedWhereTheyDoNotApply) {
  ParseOutcome p = Parse(GetParam().args);
  EXPECT_FALSE(p.invocation);
  EXPECT_EQ(p.error, GetParam().error);
}

// In --trace show-stores the option comes first, so whether it applies can be judged only once the
// command is known. dot and svg are known formats that fail outside graph, while png fails even
// with graph and gets a different message.
INSTANTIATE_TEST_SUITE_P(
    Refused, HostCheckOptions,
    testing::Values(
        RefusedCase{{"check"}, "check needs --db FILE"},
        RefusedCase{{"check", "--db", "d.sql", "extra"}, "check takes no operands"},
        RefusedCase{{"check", "--db", "d.sql", "--plugins=yes"}, "option --plugins takes no value"},
        RefusedCase{{"info", "--plugins"}, "--plugins does not apply to info"},
        RefusedCase{{"info", "--trace=yes"}, "option --trace takes no value"},
        RefusedCase{{"check", "--db", "d.sql", "--trace"}, "--trace does not apply to check"},
        RefusedCase{{"--trace", "show-stores"}, "--trace does not apply to show-stores"},
        RefusedCase{{"register", "--for", "sfcb", "--db", "d.sql", "--trace"},
                    "--trace does not apply to register"},
        RefusedCase{{"check", "--db", "d.sql", "--for", "sfcb"}, "--for does not apply to check"},
        RefusedCase{{"plugins", "--namespace", "root/x"}, "--namespace does not apply to plugins"},
        RefusedCase{{"register", "--db", "d.sql"}, "register needs --for sfcb or --for zor"},
        RefusedCase{{"register", "--for", "sfcb"}, "register needs --db FILE"},
        RefusedCase{{"register", "--for", "wbem", "--db", "d.sql"},
                    "--for must be sfcb or zor, not 'wbem'"},
        RefusedCase{{"graph"}, "graph needs --db FILE"},
        RefusedCase{{"graph", "--db", "d.sql", "9Lives"}, "graph: '9Lives' is not a class name"},
        RefusedCase{{"graph", "--db", "d.sql", "root/cimv2:CIM_Fan"},
                    "graph: 'root/cimv2:CIM_Fan' is not a class name"},
        RefusedCase{{"--format", "dot", "ein", "root/cimv2:X"},
                    "--format dot applies to graph only"},
        RefusedCase{{"--format", "svg", "check", "--db", "d.sql"},
                    "--format svg applies to graph only"},
        RefusedCase{{"--format", "png", "graph", "--db", "d.sql"},
                    "--format must be text or json (graph: also dot or svg), not 'png'"}));

struct UrlCase {
  std::string given;
  std::string expected;
};

void PrintTo(const UrlCase& c, std::ostream* os) { *os << c.given; }

class HostUrlPrefix : public testing::TestWithParam<UrlCase> {};

TEST_P(HostUrlPrefix, IsRemovedFromObjectPaths) {
  EXPECT_EQ(StripUrlPrefix(GetParam().given), GetParam().expected);
}

// The first three paths lose everything up to the slash before root, with or without a scheme. In
// the fourth, a:1/b inside the quoted key looks like host:port/ but belongs to the value, so the
// path must come back unchanged.
INSTANTIATE_TEST_SUITE_P(
    Paths, HostUrlPrefix,
    testing::Values(
        UrlCase{"http://localhost:5988/root/cimv2:CIM_Fan", "root/cimv2:CIM_Fan"},
        UrlCase{"https://u:p@bmc:5989/root/interop:X.Name=\"a\"", "root/interop:X.Name=\"a\""},
        UrlCase{"localhost:5988/root/cimv2:CIM_Fan", "root/cimv2:CIM_Fan"},
        UrlCase{"root/cimv2:CIM_Fan.Name=\"a:1/b\"", "root/cimv2:CIM_Fan.Name=\"a:1/b\""},
        UrlCase{"root/cimv2:CIM_Fan", "root/cimv2:CIM_Fan"}));

struct ValuesCase {
  std::string text;
  std::vector<Assignment> expected;
};

// Compares in order and includes the quoted flag, so a bare 2 and a quoted "2" count as different
// values. The size checks come first because the loops index b with the bounds of a.
bool SameAssignments(const std::vector<Assignment>& a, const std::vector<Assignment>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].name != b[i].name || a[i].typeName != b[i].typeName ||
        a[i].values.size() != b[i].values.size()) {
      return false;
    }
    for (std::size_t v = 0; v < a[i].values.size(); ++v) {
      if (a[i].values[v].text != b[i].values[v].text ||
          a[i].values[v].quoted != b[i].values[v].quoted) {
        return false;
      }
    }
  }
  return true;
}

void PrintTo(const ValuesCase& c, std::ostream* os) { *os << "'" << c.text << "'"; }

class HostPropertyValues : public testing::TestWithParam<ValuesCase> {};

TEST_P(HostPropertyValues, AreReadAsWbemcliWritesThem) {
  std::string error;
  auto parsed = ParseAssignments(GetParam().text, error);
  // A failed reading differs from an empty result: empty text must parse and give no assignments,
  // so success is asserted before the contents are compared.
  ASSERT_TRUE(parsed) << error;
  EXPECT_TRUE(SameAssignments(*parsed, GetParam().expected)) << GetParam().text;
}

// A comma separates values as well as assignments. In N=25,49,12,S=... the items 49 and 12 carry
// no name and so join N, while S= starts a new assignment. A comma inside quotes splits nothing,
// and an escaped quote becomes a plain one. The type after the colon, as in State:uint16, goes
// into typeName, which is empty otherwise.
INSTANTIATE_TEST_SUITE_P(
    Values, HostPropertyValues,
    testing::Values(ValuesCase{"SubscriptionState=2", {{"SubscriptionState", "", {{"2", false}}}}},
                    ValuesCase{"A=\"x, y\",B=true",
                               {{"A", "", {{"x, y", true}}}, {"B", "", {{"true", false}}}}},
                    ValuesCase{"N=25,49,12,S=\"a\\\"b\"",
                               {{"N", "", {{"25", false}, {"49", false}, {"12", false}}},
                                {"S", "", {{"a\"b", true}}}}},
                    ValuesCase{"State:uint16=4", {{"State", "uint16", {{"4", false}}}}},
                    ValuesCase{"", {}}));

TEST(HostPropertyValues, MayFollowThePathAfterABlank) {
  // One word holds both path and values. The blank inside "a b" belongs to the key; the first
  // blank outside the quotes is the split.
  ParseOutcome p = Parse({"mi", "root/interop:X.Name=\"a b\" SubscriptionState=4"});
  ASSERT_TRUE(p.invocation) << p.error;
  EXPECT_EQ(p.invocation->objectPath, "root/interop:X.Name=\"a b\"");
  ASSERT_EQ(p.invocation->assignments.size(), 1u);
  EXPECT_EQ(p.invocation->assignments[0].name, "SubscriptionState");
}

// Unlike RefusedCase, this holds a fragment of the error, so the rest of the wording may change
// without breaking a case.
struct UsageCase {
  std::vector<std::string> args;
  std::string errorPart;
};

void PrintTo(const UsageCase& c, std::ostream* os) {
  *os << "assoc-host";
  for (const std::string& a : c.args) *os << " '" << a << "'";
}

class HostUsageError : public testing::TestWithParam<UsageCase> {};

TEST_P(HostUsageError, IsRefusedWithAReason) {
  ParseOutcome p = Parse(GetParam().args);
  EXPECT_FALSE(p.invocation);
  EXPECT_NE(p.error.find(GetParam().errorPart), std::string::npos) << p.error;
}

// Property values may follow a blank in the path word or come as a word of their own, but not
// both, so A=1 and then B=2 is refused; -pl A with a trailing B fails likewise. A lone 2 has no
// earlier name to join, unlike the 49 in the values table. A closing --repo or -ac has no word
// left to take as its value.
INSTANTIATE_TEST_SUITE_P(
    Cases, HostUsageError,
    testing::Values(
        UsageCase{{}, "no command given"},
        UsageCase{{"frobnicate"}, "unknown command 'frobnicate'"},
        UsageCase{{"ein"}, "ein needs an object path"},
        UsageCase{{"ein", "root/cimv2:X", "more"}, "ein takes one object path"},
        UsageCase{{"rin", "-ac", "CIM_X", "root/cimv2:X.K=1"}, "-ac does not apply to rin"},
        UsageCase{{"rin", "-arr", "R", "root/cimv2:X.K=1"}, "-arr does not apply to rin"},
        UsageCase{{"ein", "-pl", "A", "root/cimv2:X"}, "-pl does not apply to ein"},
        UsageCase{{"ei", "-pl", "A", "root/cimv2:X", "B"}, "property list given twice"},
        UsageCase{{"--cimom", "pegasus", "info"}, "--cimom must be zor, sfcb or none"},
        UsageCase{{"--format", "xml", "info"}, "--format must be text or json"},
        UsageCase{{"info", "--repo"}, "--repo needs a value"},
        UsageCase{{"--colour", "info"}, "unknown option --colour"},
        UsageCase{{"-x", "info"}, "unknown option -x"},
        UsageCase{{"info", "extra"}, "info takes no operands"},
        UsageCase{{"eq", "root/cimv2:X"}, "eq needs an object path and a query"},
        UsageCase{{"ci", "root/interop:X.K=1", "A=\"open"}, "unterminated quote"},
        UsageCase{{"ci", "root/interop:X.K=1 A=1", "B=2"}, "property values given twice"},
        UsageCase{{"mi", "root/interop:X.K=1", "2"}, "must start with Name=value"},
        UsageCase{{"mi", "root/interop:X.K=1", "=2"}, "empty property name"},
        UsageCase{{"mi", "root/interop:X.K=1", "A:=2"}, "empty type name"},
        UsageCase{{"ai", "-ac"}, "-ac needs a value"}));

}  // namespace
}  // namespace host
