// GetInstance of a dynamic association class, end to end through the built
// provider: the requested path's two reference keys decide the pair.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "world.h"

namespace instances_test {
namespace {

namespace sc = halvet::scenario;
using sc::TestPlugin;

// A quoted path text inside a path text.
std::string Quoted(const std::string& path) {
  // Wraps the text in quotes and puts a backslash before each quote or backslash in it, so the
  // inner path's own quotes do not end the outer key value. For example
  // root/cimv2:CIM_Fan.DeviceID="fan1" becomes "root/cimv2:CIM_Fan.DeviceID=\"fan1\"".
  std::string out = "\"";
  for (char c : path) {
    if (c == '"' || c == '\\') out.push_back('\\');
    out.push_back(c);
  }
  out.push_back('"');
  return out;
}

// The id goes in as it stands, so it must hold no quote or backslash; Quoted escapes the finished
// path when it is nested in another.
std::string EndPath(const std::string& className, const std::string& id) {
  return "root/cimv2:" + className + ".DeviceID=\"" + id + "\"";
}

// The requested association path with the given reference keys.
std::string AssocPath(std::optional<std::string> antecedent, std::optional<std::string> dependent) {
  std::string path = "root/cimv2:Halvet_FanSensor";
  std::string keys;
  if (antecedent) keys += "Antecedent=" + Quoted(*antecedent);
  // The comma belongs only between two keys, so it is left out when Dependent stands alone.
  if (dependent) keys += std::string(keys.empty() ? "" : ",") + "Dependent=" + Quoted(*dependent);
  // Without keys the bare class path is returned, with no trailing dot.
  return keys.empty() ? path : path + "." + keys;
}

const std::string kFan1 = EndPath("CIM_Fan", "fan1");
// The repository has no fan9, so this path is well formed but its instance cannot be fetched.
const std::string kFan9 = EndPath("CIM_Fan", "fan9");
const std::string kPsu1 = EndPath("CIM_PowerSupply", "psu1");
const std::string kSensor1 = EndPath("CIM_Sensor", "sensor1");
const std::string kSensor2 = EndPath("CIM_Sensor", "sensor2");

// With this plugin the HalvetPairKey values in the repository decide: fan1 and sensor1 both carry
// "a" and are accepted, while sensor2 carries "b" and is refused with fan1.
const std::string kPairKeyPlugin = PluginSql("Halvet_FanSensor", TestPlugin::kPairKey);

// Expected rc "whatever non-zero rc the broker's failed call left".
constexpr int kBrokerRc = -1;

// Both arguments are the text of a JSON array of class names; the other fields keep the defaults
// of Definition.
Definition RuleOf(std::string left, std::string right) {
  Definition d;
  d.dynamicLeft = std::move(left);
  d.dynamicRight = std::move(right);
  return d;
}

// The defaults describe a call that succeeds with an empty, closed result and never reaches the
// plugin. A case states only where it differs, so one that sets just sql and path expects exactly
// that.
struct GetCase {
  const char* name;
  std::string sql{};
  std::string path{};
  int rc = CMPI_RC_OK;
  // Compared as "(none)" when unset, and not compared at all when rc is kBrokerRc.
  std::optional<std::string> message{};
  std::vector<std::string> pairs{};
  bool closed = true;
  // The plugin's class arguments, left first, one per call.
  std::vector<std::string> offers{};

  // googletest finds this overload by argument lookup and prints the case name in place of the raw
  // bytes of the struct.
  friend void PrintTo(const GetCase& c, std::ostream* os) { *os << c.name; }
};

std::vector<GetCase> Cases() {
  // The default rule admits CIM_Fan with CIM_Sensor in either role and does not admit
  // CIM_PowerSupply, as the cases below expect.
  const std::string plain = DefinitionSql(Definition{});
  // The offers tell apart failures with the same rc and message: a refused pair has one plugin
  // call, while a missing plugin or condition has none. In the two substring cases the key class
  // is searched for in the rule text, so CIM_Fan is found in ["CIM_FanModule"] but not in
  // ["cim_fan"].
  return {
      {.name = "AcceptedPairIsDelivered",
       .sql = plain + kPairKeyPlugin,
       .path = AssocPath(kFan1, kSensor1),
       .pairs = {"fan1-sensor1"},
       .offers = {"CIM_Fan CIM_Sensor"}},
      {.name = "KeysInSwappedRolesPassTheRuleAndKeepTheirOrder",
       .sql = plain + kPairKeyPlugin,
       .path = AssocPath(kSensor1, kFan1),
       .pairs = {"sensor1-fan1"},
       .offers = {"CIM_Sensor CIM_Fan"}},
      {.name = "RefusedPairDoesNotExist",
       .sql = plain + kPairKeyPlugin,
       .path = AssocPath(kFan1, kSensor2),
       .rc = CMPI_RC_ERR_FAILED,
       .message = "Instance does not exist",
       .closed = false,
       .offers = {"CIM_Fan CIM_Sensor"}},
      {.name = "MissingKeyReturnsTheBrokersRcAndLeavesTheResultOpen",
       .sql = plain + kPairKeyPlugin,
       .path = AssocPath(kFan1, std::nullopt),
       .rc = kBrokerRc,
       .closed = false},
      {.name = "KeyClassesInNoRuleGiveAnEmptyResult",
       .sql = plain + kPairKeyPlugin,
       .path = AssocPath(kPsu1, kSensor1)},
      {.name = "RuleTestIsACaseSensitiveSubstringTest",
       .sql = DefinitionSql(RuleOf(R"(["cim_fan"])", R"(["CIM_Sensor"])")) + kPairKeyPlugin,
       .path = AssocPath(kFan1, kSensor1)},
      {.name = "KeyClassThatBeginsAListedClassPassesTheRule",
       .sql = DefinitionSql(RuleOf(R"(["CIM_FanModule"])", R"(["CIM_Sensor"])")) + kPairKeyPlugin,
       .path = AssocPath(kFan1, kSensor1),
       .pairs = {"fan1-sensor1"},
       .offers = {"CIM_Fan CIM_Sensor"}},
      {.name = "MissingEndInstanceReturnsTheBrokersRc",
       .sql = plain + kPairKeyPlugin,
       .path = AssocPath(kFan9, kSensor1),
       .rc = kBrokerRc,
       .closed = false},
      {.name = "NoPluginMeansTheInstanceDoesNotExist",
       .sql = plain,
       .path = AssocPath(kFan1, kSensor1),
       .rc = CMPI_RC_ERR_FAILED,
       .message = "Instance does not exist",
       .closed = false},
      {.name = "FirstPluginOfAnyKindDecides",
       .sql = plain + PluginSql("Halvet_FanSensor", TestPlugin::kPairKey, "Static") +
              PluginSql("Halvet_FanSensor", TestPlugin::kRefuseAll),
       .path = AssocPath(kFan1, kSensor1),
       .pairs = {"fan1-sensor1"},
       .offers = {"CIM_Fan CIM_Sensor"}},
      {.name = "FirstPluginWithoutConditionMeansTheInstanceDoesNotExist",
       .sql = plain + PluginSql("Halvet_FanSensor", TestPlugin::kNoSymbol) +
              PluginSql("Halvet_FanSensor", TestPlugin::kAcceptAll),
       .path = AssocPath(kFan1, kSensor1),
       .rc = CMPI_RC_ERR_FAILED,
       .message = "Instance does not exist",
       .closed = false},
      {.name = "ClassWithoutDefinitionGivesAnEmptyResult",
       .sql = plain + kPairKeyPlugin,
       .path = "root/cimv2:Halvet_Unknown.Antecedent=" + Quoted(kFan1) +
               ",Dependent=" + Quoted(kSensor1)},
  };
}

// The class arguments of every plugin call, "<left> <right>".
std::vector<std::string> OfferedClasses(const std::string& log) {
  std::vector<std::string> offers;
  for (const std::string& line : ReadNonEmptyLines(log)) {
    // rule, className, leftClass, rightClass, left path, right path
    std::vector<std::string> fields;
    std::string::size_type start = 0;
    for (;;) {
      auto tab = line.find('\t', start);
      // For the last field tab is npos, and the huge count that results is cut by substr to the
      // end of the line.
      fields.push_back(line.substr(start, tab - start));
      // The test comes after the push, so the text behind the last tab still counts as a field.
      if (tab == std::string::npos) break;
      start = tab + 1;
    }
    // A line with fewer than four fields is passed on whole, so a malformed log entry shows up in
    // the failed comparison and is not dropped.
    offers.push_back(fields.size() > 3 ? fields[2] + " " + fields[3] : line);
  }
  return offers;
}

class GetInstanceTest : public testing::TestWithParam<GetCase> {};

TEST_P(GetInstanceTest, AnswersFromTheReferenceKeys) {
  const GetCase& c = GetParam();
  // The lambda runs in the scenario's child, so its checks go to run.out and not to EXPECT macros,
  // whose failures would stay in the child. The parent asserts once, on the result.
  auto result = kWorld.Run(c.sql, [&](Scene& run) {
    sc::CallResult r = run.session.GetInstance(c.path);
    run.out.Check(r.called, "called: " + r.setupError);
    // The broker's code is not fixed here, so any failure code will do and the message is left
    // unchecked.
    if (c.rc == kBrokerRc) {
      run.out.Check(r.rc != CMPI_RC_OK, "a non-zero rc, got " + r.Describe());
    } else {
      run.out.CheckEqual("rc", r.rc, c.rc);
      run.out.CheckEqual("message", r.message.value_or("(none)"), c.message.value_or("(none)"));
    }
    // Joining both lists compares order and number as well as content; a failed get must therefore
    // deliver no pair.
    run.out.CheckEqual("pairs", JoinItems(PairsOf(r.result)), JoinItems(c.pairs));
    // Checked in both directions: a failed call that closes its result is as wrong as a successful
    // one that leaves it open.
    run.out.Check(r.result.done == c.closed, c.closed ? "result closed" : "result left open");
    run.out.CheckEqual("violations", JoinItems(r.result.violations), "");
    for (const testcimom::Delivered& item : r.result.items) {
      run.out.Check(item.kind == testcimom::Delivered::Kind::Instance, "an instance: " + item.text);
    }
    // An empty expected list proves that the plugin was not called, since each call leaves a line
    // in the log.
    run.out.CheckEqual("plugin calls", JoinItems(OfferedClasses(run.pluginLog)),
                       JoinItems(c.offers));
    return 0;
  });
  EXPECT_TRUE(result.Succeeded()) << sc::Describe(result);
}

INSTANTIATE_TEST_SUITE_P(Cases, GetInstanceTest, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<GetCase>& p) {
                           // The name becomes part of the test's name, so it must be unique among
                           // the cases and hold only letters, digits and underscores.
                           return std::string(p.param.name);
                         });

// The delivered instance honours the client's property list; the references
// are always kept.
TEST(GetInstanceProperties, PropertyListKeepsTheReferences) {
  Definition d;
  d.propertyNames = R"(["Antecedent", "Dependent", "Label", "Count"])";
  d.propertyTypes = R"(["REF", "REF", "string", "uint32"])";
  // The pair fetched below has unlike keys, "a" for fan1 and "b" for sensor2, so the pair-key
  // plugin would refuse it; this test needs a plugin that accepts it.
  const std::string sql = DefinitionSql(d) + PluginSql("Halvet_FanSensor", TestPlugin::kFillSlot);
  auto result = kWorld.Run(sql, [](Scene& run) {
    sc::CallResult r =
        run.session.GetInstance(AssocPath(kFan1, kSensor2), std::vector<std::string>{"Label"});
    run.out.CheckEqual("rc", r.rc, CMPI_RC_OK);
    run.out.CheckEqual("items", static_cast<long long>(r.result.items.size()), 1);
    // The checks below read the first item, so the child stops here when there is none.
    if (r.result.items.empty()) return 1;
    const testcimom::Instance& inst = r.result.items[0].instance;
    run.out.Check(inst.Get("Antecedent") != nullptr, "Antecedent kept");
    run.out.Check(inst.Get("Dependent") != nullptr, "Dependent kept");
    run.out.Check(inst.Get("Label") != nullptr, "Label kept");
    // Count is in the definition but not in the requested list, which shows that the filter works
    // and the references are an exception to it.
    run.out.Check(inst.Get("Count") == nullptr, "Count filtered out");
    return 0;
  });
  EXPECT_TRUE(result.Succeeded()) << sc::Describe(result);
}

// A definition with more properties than slots is refused before anything is
// fetched; the result stays open as for every failed get.
TEST(GetInstanceProperties, MorePropertiesThanSlotsAreRefused) {
  Definition d;
  // Both arrays stay open until the loop has added its entries; the brackets are closed after it.
  d.propertyNames = R"(["Antecedent", "Dependent")";
  d.propertyTypes = R"(["REF", "REF")";
  // Adds P2 to P15, fourteen entries, which with the two references makes sixteen properties.
  // Names and types grow together so that both lists keep the same length.
  for (int i = 2; i < 16; ++i) {
    d.propertyNames += ", \"P" + std::to_string(i) + "\"";
    d.propertyTypes += ", \"uint16\"";
  }
  d.propertyNames += "]";
  d.propertyTypes += "]";
  auto result = kWorld.Run(DefinitionSql(d) + kPairKeyPlugin, [](Scene& run) {
    sc::CallResult r = run.session.GetInstance(AssocPath(kFan1, kSensor1));
    run.out.CheckEqual("rc", r.rc, CMPI_RC_ERR_FAILED);
    run.out.CheckEqual("message", r.message.value_or("(none)"), "Maximum property count reached");
    run.out.Check(!r.result.done && r.result.items.empty(), "nothing delivered, result open");
    return 0;
  });
  EXPECT_TRUE(result.Succeeded()) << sc::Describe(result);
}

}  // namespace
}  // namespace instances_test
