// Quotes and LIKE wildcards in names: in the definition rows and in what a
// client asks. A name is always taken for its own characters: a quote never
// ends a text of a query, and "%", "_" and the escape character never match
// anything but themselves.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>

#include "world.h"

namespace hostile_test {
namespace {

// A definition of `className` pairing fans with `far`, with an accept-all
// plugin.
std::string FanDefinition(std::string className, std::string far) {
  Row row;
  row.className = className;
  row.rightClass = far;
  row.dynamicRight = JsonList({far});
  return RowSql(row) + PluginSql(className, sc::TestPlugin::kAcceptAll);
}

struct NameCase {
  std::string name;
  std::string sql;  // appended to BaseSql()
  std::function<sc::CallResult(sc::ProviderSession&)> call;
  std::string expected;
};

void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }

class NameTest : public testing::TestWithParam<NameCase> {};

TEST_P(NameTest, NameIsTakenLiterally) {
  const NameCase& c = GetParam();
  auto r = RunWithSql(BaseSql() + c.sql, [&](Scene& scene) {
    scene.out.CheckEqual(c.name, Answer(scene, c.name, c.call(scene.session), false), c.expected);
    CheckSoundDefinitionWorks(scene, true);
    return 0;
  });
  EXPECT_TRUE(r.Succeeded()) << sc::Describe(r);
}

// Associator names of fan1 through association classes whose name contains
// `assocClass`.
std::function<sc::CallResult(sc::ProviderSession&)> FanAssociatorsVia(std::string assocClass) {
  return [assocClass](sc::ProviderSession& s) {
    sc::AssocFilter filter;
    filter.assocClass = assocClass;
    return s.AssociatorNames(kFan1, filter);
  };
}

const std::string kSensors = "[CIM_Sensor:sensor1, CIM_Sensor:sensor2]";

std::vector<NameCase> Cases() {
  // Beside Halvet_FanSensor (fans with sensors) a class whose name differs
  // in one character pairs fans with the chassis.
  const std::string lookalike = FanDefinition("Halvet_FanSensor", "CIM_Sensor") +
                                FanDefinition("HalvetXFanSensor", "CIM_Chassis");
  return {
      // "_" in the filter matches "_" only, not the "X" of the lookalike.
      {"UnderscoreInFilter", lookalike, FanAssociatorsVia("Halvet_FanSensor"), "rc 0 " + kSensors},
      // No association class contains "%": no candidate row at all.
      {"PercentInFilter", lookalike, FanAssociatorsVia("%"), "rc 0 open []"},
      {"PercentInsideFilter", lookalike, FanAssociatorsVia("Halvet%Sensor"), "rc 0 open []"},
      // The escape character stands for itself, also before a wildcard.
      {"EscapeCharacterInFilter",
       FanDefinition("Halvet_Fan\\Sensor", "CIM_Sensor") +
           FanDefinition("Halvet_FanXSensor", "CIM_Chassis"),
       FanAssociatorsVia("Fan\\Sensor"), "rc 0 " + kSensors},
      {"EscapedWildcardInFilter",
       FanDefinition("Halvet_Fan\\_Sensor", "CIM_Sensor") +
           FanDefinition("Halvet_Fan\\XSensor", "CIM_Chassis"),
       FanAssociatorsVia("Fan\\_Sensor"), "rc 0 " + kSensors},
      {"QuotesInFilter",
       FanDefinition("Halvet_Fan'Sen\"sor", "CIM_Sensor") +
           FanDefinition("Halvet_FanXSensor", "CIM_Chassis"),
       FanAssociatorsVia("Fan'Sen\"sor"), "rc 0 " + kSensors},
      {"QuoteEndingTheFilter", lookalike, FanAssociatorsVia("Sensor') OR ('1'='1"), "rc 0 open []"},
      // A class asked for by its exact name: wildcards and quotes in it find
      // no other class.
      {"WildcardsInRequestedClass", FanDefinition("Halvet_FanSensor", "CIM_Sensor"),
       [](sc::ProviderSession& s) { return s.EnumerateInstanceNames("root/cimv2:Halvet_%"); },
       "rc 0 []"},
      {"QuoteInRequestedClass", FanDefinition("Halvet_FanSensor", "CIM_Sensor"),
       [](sc::ProviderSession& s) {
         return s.EnumerateInstanceNames("root/cimv2:Halvet_FanSensor'--");
       },
       "rc 0 []"},
      // A request in a namespace of quotes and wildcards: no end lives there.
      {"OddNamespaceOfRequest", "",
       [](sc::ProviderSession& s) {
         return s.EnumerateInstanceNames("root/o'c%_\\\\:Halvet_FanSensor");
       },
       "rc 0 []"},
  };
}

std::string NameOf(const testing::TestParamInfo<NameCase>& param) { return param.param.name; }

INSTANTIATE_TEST_SUITE_P(QuotesAndWildcards, NameTest, testing::ValuesIn(Cases()), NameOf);

}  // namespace
}  // namespace hostile_test
