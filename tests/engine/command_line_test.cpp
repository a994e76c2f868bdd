// The operands of `assoc-host engine`, read without loading anything.
#include "command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace engine_test {
namespace {

// One command line and what the parser must make of it. A row with an error needs no more than its
// first three fields, because the test returns before it looks at the others.
struct Line {
  const char* name;
  std::vector<std::string> args;
  // Expected usage error ("" when the line is valid).
  std::string error;
  host::Command operation = host::Command::Help;
  std::string path = "";
  std::optional<std::vector<std::string>> propertyList = std::nullopt;
};

// Lets gtest print a failing row by its name instead of dumping its bytes.
void PrintTo(const Line& l, std::ostream* os) { *os << l.name; }

// Must stay above kLines: both are set up at run time in the order of their definition, and the
// table copies this string.
const std::string kPath = R"(root/cimv2:CIM_Fan.DeviceID="fan1")";

// The valid rows move the object path and the options around, and one even puts -pl before the
// word engine, so order among them must not matter. "Label,Since" has to come out as two names.
// The refused rows pin the complete error text, including the list of operations in it.
const Line kLines[] = {
    {"AssociatorNames",
     {"engine", "ain", "-ac", "Halvet_FanSensor", kPath},
     "",
     host::Command::AssociatorNames,
     kPath},
    {"AssociatorsWithPropertyListOperand",
     {"engine", "ai", kPath, "Label,Since", "-ac", "X"},
     "",
     host::Command::Associators,
     kPath,
     std::vector<std::string>{"Label", "Since"}},
    {"ReferencesWithPl",
     {"-pl", "Label", "engine", "ri", "-ac", "X", "-ar", "Antecedent", kPath},
     "",
     host::Command::References,
     kPath,
     std::vector<std::string>{"Label"}},
    {"GetInstanceTakesThePathsClass",
     {"engine", "gi", "root/cimv2:Halvet_FanSensor"},
     "",
     host::Command::GetInstance,
     "root/cimv2:Halvet_FanSensor"},
    {"UrlPrefixRemoved",
     {"engine", "ein", "http://localhost:5988/root/cimv2:Halvet_FanSensor"},
     "",
     host::Command::EnumInstanceNames,
     "root/cimv2:Halvet_FanSensor"},
    {"NoOperation",
     {"engine"},
     "engine needs an operation (ain, ai, rin, ri, ein, ei, gi) and an object path"},
    {"UnknownOperation",
     {"engine", "ci", kPath},
     "engine: unknown operation 'ci' (ain, ai, rin, ri, ein, ei, gi)"},
    {"NoPath", {"engine", "ain", "-ac", "X"}, "engine ain needs an object path"},
    {"AssociationOperationWithoutClass",
     {"engine", "ain", kPath},
     "engine ain needs the association class (-ac CLASS)"},
    {"PropertyListWhereNoneApplies",
     {"engine", "ain", "-ac", "X", "-pl", "A", kPath},
     "-pl does not apply to engine ain"},
    {"PropertyListTwice",
     {"engine", "ai", "-ac", "X", "-pl", "A", kPath, "B"},
     "engine ai: property list given twice (-pl and operand)"},
    {"InstanceOperationWithRole",
     {"engine", "gi", "-ar", "Antecedent", kPath},
     "engine gi takes no -arc, -ar or -arr"},
    {"QueryLanguageRefused",
     {"engine", "ain", "-ac", "X", "-ql", "CQL", kPath},
     "-ql does not apply to engine"},
    {"TooManyOperands",
     {"engine", "rin", "-ac", "X", kPath, "extra"},
     "engine rin takes one object path"},
};

class EngineCommandLine : public testing::TestWithParam<Line> {};

TEST_P(EngineCommandLine, ReadsOrRefuses) {
  const Line& l = GetParam();
  host::ParseOutcome parsed = host::ParseCommandLine(l.args);
  // A refused line must give no invocation at all, not a half-filled one beside the error.
  if (!l.error.empty()) {
    EXPECT_FALSE(parsed.invocation.has_value());
    EXPECT_EQ(parsed.error, l.error);
    return;
  }
  // ASSERT rather than EXPECT, because the checks below dereference the optional.
  ASSERT_TRUE(parsed.invocation.has_value()) << parsed.error;
  // The command stays Engine for all these lines; the short operation word is held apart, so "ain"
  // arrives as AssociatorNames in engineOperation.
  EXPECT_EQ(parsed.invocation->command, host::Command::Engine);
  EXPECT_EQ(parsed.invocation->engineOperation, l.operation);
  EXPECT_EQ(parsed.invocation->objectPath, l.path);
  // Both sides are optionals, so a row without a property list also checks that the parser did not
  // produce an empty one.
  EXPECT_EQ(parsed.invocation->propertyList, l.propertyList);
}

// The row name becomes part of the test name, so it must be unique in the table and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Lines, EngineCommandLine, testing::ValuesIn(kLines),
                         [](const testing::TestParamInfo<Line>& p) { return p.param.name; });

}  // namespace
}  // namespace engine_test
