// Databases of a size no one tests by hand: 10,000 candidate rows, class
// lists of 1,000 classes, 1,000 pairing rules, 1,000 stored association
// rows. Every operation must answer as for a small database, within a few
// seconds.
#include <gtest/gtest.h>

#include <ostream>

#include "world.h"

namespace hostile_test {
namespace {

constexpr int kManyRows = 10000;
constexpr int kManyClasses = 1000;

// Class names no repository holds: Halvet_C0000, Halvet_C0001, ...
std::string Unknown(int i) {
  std::string digits = std::to_string(i);
  return "Halvet_C" + std::string(4 - digits.size(), '0') + digits;
}

// `count` unknown class names joined with ";".
std::string UnknownClassList(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    if (i > 0) text += ';';
    text += Unknown(i);
  }
  return text;
}

struct ScaleCase {
  std::string name;
  std::string sql;  // appended to BaseSql()
  Answers expected;
  Soundness sound = Soundness::kEverythingWorks;
};

void PrintTo(const ScaleCase& c, std::ostream* os) { *os << c.name; }

class ScaleTest : public testing::TestWithParam<ScaleCase> {};

TEST_P(ScaleTest, EveryOperationAnswersAsForASmallDatabase) {
  const ScaleCase& c = GetParam();
  auto r = RunWithSql(BaseSql() + c.sql,
                      [&](Scene& scene) { return SweepAndCheck(scene, c.expected, c.sound); });
  EXPECT_TRUE(r.Succeeded()) << sc::Describe(r);
}

// 10,000 definitions of classes without plugin that all pair fans with
// sensors, then the sound one.
std::string ManyCandidateRows() {
  std::string sql = "BEGIN;\n";
  for (int i = 0; i < kManyRows; ++i) {
    Row row;
    row.className = "Halvet_Many" + std::to_string(i);
    sql += RowSql(row);
  }
  return sql + RowSql(Row{}) + "COMMIT;\n";
}

// The sound definition, then 10,000 more rows of the same class that pair
// chassis with power supplies.
std::string ManyRowsOfOneClass() {
  std::string sql = "BEGIN;\n" + RowSql(Row{});
  Row other;
  other.leftClass = "CIM_Chassis";
  other.dynamicLeft = R"(["CIM_Chassis"])";
  other.dynamicRight = R"(["CIM_PowerSupply"])";
  for (int i = 0; i < kManyRows; ++i) sql += RowSql(other);
  return sql + "COMMIT;\n";
}

Row WithRule(std::string left, std::string right) {
  Row row;
  row.dynamicLeft = JsonList({std::move(left)});
  row.dynamicRight = JsonList({std::move(right)});
  return row;
}

// 1,000 pairing rules of unknown classes, then the sound one.
Row ManyRules() {
  std::vector<std::string> left, right;
  for (int i = 0; i < kManyClasses; ++i) {
    left.push_back(Unknown(i));
    right.push_back(Unknown(kManyClasses + i));
  }
  left.push_back("CIM_Fan");
  right.push_back("CIM_Sensor");
  Row row;
  row.dynamicLeft = JsonList(left);
  row.dynamicRight = JsonList(right);
  return row;
}

// One operation of each kind that reads the rows differently.
const std::vector<std::string> kOnePerKind = {"ein", "gi", "rin", "engine-rin"};

// The answers of `operations` only.
Answers Only(const Answers& answers, const std::vector<std::string>& operations) {
  Answers only;
  for (const std::string& op : operations) only[op] = answers.at(op);
  return only;
}

std::vector<ScaleCase> Cases() {
  const std::string many = UnknownClassList(kManyClasses);
  return {
      // Each association operation over 10,000 candidate rows takes about
      // 1.5 s in a debug build (mostly the object manager's class queries),
      // so only one operation of each kind is asked.
      {"TenThousandCandidateRows", ManyCandidateRows(), Only(SoundAnswers(), kOnePerKind)},
      // The instance interface works from the first row of the class (the
      // others pair chassis with power supplies, which no fan request
      // meets); the engine's table keeps the last row of a class.
      {"TenThousandRowsOfOneClass", ManyRowsOfOneClass(),
       Only(Override(SoundAnswers(),
                     {{"engine-ain", "rc -1 code 0 []"}, {"engine-rin", "rc -1 code 0 []"}}),
            kOnePerKind)},
      {"ThousandClassesAfterTheEndClasses",
       RowSql(WithRule("CIM_Fan;" + many, "CIM_Sensor;" + many)), SoundAnswers()},
      // A class list is read up to 2047 characters: end classes listed after
      // 1,000 others are never enumerated, neither as ends of the
      // enumeration nor as far ends of a fan.
      {"ThousandClassesBeforeTheEndClasses",
       RowSql(WithRule(many + ";CIM_Fan", many + ";CIM_Sensor")),
       Override(SoundAnswers(), {{"ein", "rc 0 []"},
                                 {"ei", "rc 0 []"},
                                 {"ain", "rc 0 []"},
                                 {"ai", "rc 0 []"},
                                 {"rin", "rc 0 []"},
                                 {"ri", "rc 0 []"},
                                 {"engine-ain", "rc -1 code 0 []"},
                                 {"engine-rin", "rc -1 code 0 []"}})},
      {"ThousandPairingRules", RowSql(ManyRules()), SoundAnswers()},
  };
}

std::string NameOf(const testing::TestParamInfo<ScaleCase>& param) { return param.param.name; }

INSTANTIATE_TEST_SUITE_P(Large, ScaleTest, testing::ValuesIn(Cases()), NameOf);

}  // namespace
}  // namespace hostile_test
