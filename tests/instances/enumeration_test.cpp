// EnumerateInstanceNames and EnumerateInstances of a dynamic association
// class, end to end through the built provider: which pairs the plugin is
// offered and which association instances come back.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "world.h"

namespace instances_test {
namespace {

namespace sc = halvet::scenario;
using sc::TestPlugin;

// Runs the two enumeration calls of the provider against a small world of fans, sensors and other
// instances, and compares the pairs, status and plugin offers with what is expected. Each test
// composes SQL from definition rows and plugin records, passes it to kWorld.Run, and makes its
// checks inside the callback, whose outcome is then asserted outside. One table varies
// definitions, plugins and request paths, a second one injects broker failures. The single tests
// look at what a list of pairs cannot show, such as references, unfilled slots, property lists and
// context flags.
const std::string kAcceptPlugin = PluginSql("Halvet_FanSensor", TestPlugin::kAcceptAll);
// Under this plugin fan1 goes with sensor1 and fan2 with sensor2, so a test can tell the plugin's
// choice from plain pairing of all ends.
const std::string kPairKeyPlugin = PluginSql("Halvet_FanSensor", TestPlugin::kPairKey);

// Both arguments are JSON arrays, matched by position: entry 0 on the left pairs with entry 0 on
// the right. One entry may name several classes separated by semicolons. The arrays may be given
// different lengths to make a broken definition.
Definition Rule(std::string left, std::string right) {
  Definition d;
  d.dynamicLeft = std::move(left);
  d.dynamicRight = std::move(right);
  return d;
}

// A definition with `count` properties: the two references, then uint16s.
Definition WithProperties(int count) {
  // The two arrays stay without their closing bracket until the loop has added its entries.
  Definition d;
  d.propertyNames = R"(["Antecedent", "Dependent")";
  d.propertyTypes = R"(["REF", "REF")";
  // Starts at 2 because the references count as properties 0 and 1. A count of 4 adds P2 and P3; a
  // count below 2 still leaves the two references.
  for (int i = 2; i < count; ++i) {
    d.propertyNames += ", \"P" + std::to_string(i) + "\"";
    d.propertyTypes += ", \"uint16\"";
  }
  d.propertyNames += "]";
  d.propertyTypes += "]";
  return d;
}

// One definition and plugin setup, the path to enumerate and the expected outcome. Defaults stand
// for a successful enumeration that delivers nothing. Initializers in the table must keep the
// member order, which puts path after the expected message and offers last.
struct EnumCase {
  const char* name;
  std::string sql{};  // definition rows and plugin records
  // Compared in failing cases too: pairs delivered before an error remain in the result.
  std::vector<std::string> pairs{};
  CMPIrc rc = CMPI_RC_OK;
  // No value means that the status must carry no message, not that the message is ignored.
  std::optional<std::string> message{};
  std::string path = "root/cimv2:Halvet_FanSensor";
  // Offers the plugin must have seen; -1: not checked.
  int offers = -1;

  // Lets the test framework print a case by its name instead of its bytes.
  friend void PrintTo(const EnumCase& c, std::ostream* os) { *os << c.name; }
};

// Two fans times two sensors, with the right end changing fastest. The world's fast1, of a
// subclass of CIM_Fan, is not among them.
const std::vector<std::string> kFanSensorPairs = {"fan1-sensor1", "fan1-sensor2", "fan2-sensor1",
                                                  "fan2-sensor2"};

// Builds the table of definition and plugin cases. Where offers are given they separate two
// reasons for an empty result: a pair that was never shown to the plugin counts 0, while a plugin
// that refuses everything still sees 4.
std::vector<EnumCase> Cases() {
  const std::string plain = DefinitionSql(Definition{});
  // Requested as Halvet_FanSensor, this row must not be found: the quote is part of the name.
  Definition quoted;
  quoted.className = "Halvet_Fan'Sensor";
  // The two end paths are references whatever type the row gives the first
  // two properties: a path must never be handed over as a string.
  Definition misTyped;
  misTyped.propertyTypes = R"(["string", "dateTime"])";
  Definition lowerCase;
  lowerCase.className = "halvet_fansensor";
  // A subclass instance acts differently on each side. On the left fast1 is passed over and both
  // fans still pair, which gives 4 offers. On the right it ends the row for the current left
  // instance, so each sensor gets fan1 but not fan2. For the longest name, 1986 characters plus 61
  // of query text make 2047, and the terminating NUL fills byte 2048; 1987 characters would need
  // 2049. The slot limit counts the two references: 15 properties pass, 16 are refused before any
  // offer.
  return {
      {.name = "RuleNamingTwoLeftClassesPairsEachWithTheRight",
       .sql = DefinitionSql(Rule(R"(["CIM_Fan;CIM_PowerSupply"])", R"(["CIM_Sensor"])")) +
              kAcceptPlugin,
       .pairs = {"fan1-sensor1", "fan1-sensor2", "fan2-sensor1", "fan2-sensor2", "psu1-sensor1",
                 "psu1-sensor2"}},
      {.name = "EveryPairingRuleIsWalkedInOrder",
       .sql = DefinitionSql(
                  Rule(R"(["CIM_PowerSupply", "CIM_Fan"])", R"(["CIM_Sensor", "CIM_Sensor"])")) +
              kAcceptPlugin,
       .pairs = {"psu1-sensor1", "psu1-sensor2", "fan1-sensor1", "fan1-sensor2", "fan2-sensor1",
                 "fan2-sensor2"}},
      {.name = "PluginDecidesWhichPairsAreAssociated",
       .sql = plain + kPairKeyPlugin,
       .pairs = {"fan1-sensor1", "fan2-sensor2"}},
      {.name = "SubclassInstanceIsNotOfferedUnderItsParentsName",
       .sql = plain + kAcceptPlugin,
       .pairs = kFanSensorPairs,
       .offers = 4},
      {.name = "SubclassInstanceOnTheRightEndsTheOffersForThatLeftInstance",
       .sql = DefinitionSql(Rule(R"(["CIM_Sensor"])", R"(["CIM_Fan"])")) + kAcceptPlugin,
       .pairs = {"sensor1-fan1", "sensor2-fan1"}},
      {.name = "SubclassPairsUnderItsOwnName",
       .sql = DefinitionSql(Rule(R"(["Halvet_FastFan"])", R"(["CIM_Sensor"])")) + kAcceptPlugin,
       .pairs = {"fast1-sensor1", "fast1-sensor2"}},
      {.name = "PairWithBothEndsOutsideTheRequestNamespaceIsNeverOffered",
       .sql = DefinitionSql(
                  Rule(R"(["CIM_IndicationFilter"])", R"(["CIM_ListenerDestinationCIMXML"])")) +
              kAcceptPlugin,
       .offers = 0},
      {.name = "PairWithOneEndInTheRequestNamespaceIsOffered",
       .sql =
           DefinitionSql(Rule(R"(["CIM_IndicationFilter"])", R"(["CIM_Sensor"])")) + kAcceptPlugin,
       .pairs = {"filter1-sensor1", "filter1-sensor2"}},
      {.name = "RequestNamespaceSelectsThePairs",
       .sql = DefinitionSql(Rule(R"(["CIM_Fan", "CIM_IndicationFilter"])",
                                 R"(["CIM_Sensor", "CIM_ListenerDestinationCIMXML"])")) +
              kAcceptPlugin,
       .pairs = {"filter1-dest1"},
       .path = "root/interop:Halvet_FanSensor",
       .offers = 1},
      {.name = "NoDynamicPluginDeliversNothing",
       .sql = plain + PluginSql("Halvet_FanSensor", TestPlugin::kAcceptAll, "Static")},
      {.name = "NoPluginRecordDeliversNothing", .sql = plain},
      {.name = "PluginWithoutConditionIsPassedOver",
       .sql = plain + PluginSql("Halvet_FanSensor", TestPlugin::kNoSymbol) +
              PluginSql("Halvet_FanSensor", TestPlugin::kNotALibrary) + kPairKeyPlugin,
       .pairs = {"fan1-sensor1", "fan2-sensor2"}},
      {.name = "PluginClassIsMatchedInAnyLetterCase",
       .sql = plain + PluginSql("HALVET_fansensor", TestPlugin::kAcceptAll, "dynamic"),
       .pairs = kFanSensorPairs},
      // Class names are case-blind: the row defines the class requested in
      // another letter case.
      {.name = "DefinitionClassIsMatchedInAnyLetterCase",
       .sql = DefinitionSql(lowerCase) + kAcceptPlugin,
       .pairs = kFanSensorPairs},
      {.name = "PluginOfAnotherClassIsNotUsed",
       .sql = plain + PluginSql("Halvet_Other", TestPlugin::kAcceptAll)},
      {.name = "PluginThatRefusesEverythingIsOfferedEveryPair",
       .sql = plain + PluginSql("Halvet_FanSensor", TestPlugin::kRefuseAll),
       .offers = 4},
      {.name = "ClassWithoutDefinitionDeliversNothing",
       .sql = plain + kAcceptPlugin,
       .path = "root/cimv2:Halvet_Unknown",
       .offers = 0},
      {.name = "OnlyTheFirstDefinitionRowIsUsed",
       .sql = plain + DefinitionSql(Rule(R"(["CIM_PowerSupply"])", R"(["CIM_Sensor"])")) +
              kAcceptPlugin,
       .pairs = kFanSensorPairs},
      {.name = "BlanksAndEmptyNamesInAClassListArePassedOver",
       .sql = DefinitionSql(Rule(R"(["  CIM_Fan;;"])", R"([";\tCIM_Sensor"])")) + kAcceptPlugin,
       .pairs = kFanSensorPairs},
      {.name = "ClassWithoutInstancesGivesNoOffers",
       .sql = DefinitionSql(Rule(R"(["CIM_Chassis;CIM_PowerSupply"])", R"(["CIM_Sensor"])")) +
              kAcceptPlugin,
       .pairs = {"psu1-sensor1", "psu1-sensor2"}},
      {.name = "UnknownClassIsSkipped",
       .sql = DefinitionSql(Rule(R"(["Halvet_NoSuchClass;CIM_PowerSupply"])",
                                 R"(["CIM_Sensor;Halvet_NoSuchClass"])")) +
              kAcceptPlugin,
       .pairs = {"psu1-sensor1", "psu1-sensor2"}},
      {.name = "DefinitionWithoutPairingRuleIsInvalid",
       .sql = DefinitionSql(Rule("[]", "[]")) + kAcceptPlugin,
       .rc = CMPI_RC_ERR_FAILED,
       .message = "Invalid association record"},
      {.name = "DefinitionWithoutLeftListIsInvalid",
       .sql = DefinitionSql(Rule("", R"(["CIM_Sensor"])")) + kAcceptPlugin,
       .rc = CMPI_RC_ERR_FAILED,
       .message = "Invalid association record"},
      {.name = "MissingRightEntryFailsAfterTheEarlierRulesDelivered",
       .sql = DefinitionSql(Rule(R"(["CIM_Fan", "CIM_PowerSupply"])", R"(["CIM_Sensor"])")) +
              kAcceptPlugin,
       .pairs = kFanSensorPairs,
       .rc = CMPI_RC_ERR_FAILED,
       .message = "Invalid association record in DB"},
      {.name = "QuoteInADefinitionsClassNameIsNoWildcard",
       .sql = DefinitionSql(quoted) + kAcceptPlugin,
       .path = "root/cimv2:Halvet_FanSensor"},
      // The query text is 61 characters around the name (the select, two
      // quotes and the case-blind collation): a name of 1986 characters
      // fills the 2048-character buffer, one more does not.
      {.name = "LongestClassNameThatFitsTheQueryIsLookedUp",
       .sql = plain + kAcceptPlugin,
       .path = "root/cimv2:Halvet_" + std::string(1986 - 7, 'L')},
      {.name = "ClassNameTooLongForTheQueryIsRefused",
       .sql = plain + kAcceptPlugin,
       .rc = CMPI_RC_ERR_FAILED,
       .message = "Association class name too long for the definition query",
       .path = "root/cimv2:Halvet_" + std::string(1987 - 7, 'L')},
      {.name = "FifteenPropertiesFitTheSlots",
       .sql = DefinitionSql(WithProperties(15)) + kAcceptPlugin,
       .pairs = kFanSensorPairs},
      {.name = "EndPathsAreReferencesWhateverTypeTheRowDeclares",
       .sql = DefinitionSql(misTyped) + kAcceptPlugin,
       .pairs = kFanSensorPairs},
      {.name = "MorePropertiesThanSlotsAreRefused",
       .sql = DefinitionSql(WithProperties(16)) + kAcceptPlugin,
       .rc = CMPI_RC_ERR_FAILED,
       .message = "Maximum property count reached",
       .offers = 0},
  };
}

class EnumerationTest : public testing::TestWithParam<EnumCase> {};

// Both enumerations deliver the same pairs (paths for the names, instances
// otherwise), close the result once, and report the expected status.
TEST_P(EnumerationTest, DeliversTheAcceptedPairs) {
  const EnumCase& c = GetParam();
  auto result = kWorld.Run(c.sql, [&](Scene& run) {
    // Both calls run in the same scene, so the plugin log gathers the offers of the two of them.
    for (bool names : {true, false}) {
      const std::string what = names ? "names: " : "instances: ";
      sc::CallResult r = names ? run.session.EnumerateInstanceNames(c.path)
                               : run.session.EnumerateInstances(c.path);
      // Tells a call that could not be made from one that returned an error, which the next check
      // looks at.
      run.out.Check(r.called, what + r.setupError);
      run.out.CheckEqual(what + "rc", r.rc, c.rc);
      // The placeholder text makes a missing message comparable, so an unexpected message fails
      // the check just as a wrong one does.
      run.out.CheckEqual(what + "message", r.message.value_or("(none)"),
                         c.message.value_or("(none)"));
      // Checked whatever the status is. With a missing right entry, the first rule's four pairs
      // are expected along with the error.
      run.out.CheckEqual(what + "pairs", JoinItems(PairsOf(r.result)), JoinItems(c.pairs));
      // Holds for failed enumerations as well. The count catches a second close, which the flag
      // alone would hide.
      run.out.Check(r.result.done && r.result.doneCount == 1, what + "result closed once");
      run.out.CheckEqual(what + "violations", JoinItems(r.result.violations), "");
      for (const testcimom::Delivered& item : r.result.items) {
        const auto kind =
            names ? testcimom::Delivered::Kind::ObjectPath : testcimom::Delivered::Kind::Instance;
        run.out.Check(item.kind == kind, what + "kind of " + item.text);
      }
    }
    // The log has one line per offered pair. For a case with 4 offers, 8 lines are expected after
    // the two enumerations.
    if (c.offers >= 0) {
      // Two enumerations, each offering the same pairs.
      run.out.CheckEqual("offers", static_cast<long long>(ReadNonEmptyLines(run.pluginLog).size()),
                         2LL * c.offers);
    }
    return 0;
  });
  EXPECT_TRUE(result.Succeeded()) << sc::Describe(result);
}

// The case name becomes part of the test name, so it must be unique in the table and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, EnumerationTest, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<EnumCase>& p) {
                           return std::string(p.param.name);
                         });

// A broker failure at the first call of a kind, and what the enumeration
// makes of it.
struct FailureCase {
  const char* name = "";
  // The broker call to break, written as function table and function name. The exact spelling
  // matters: a name that matches no call leaves the hit count at 0.
  const char* function = "";
  // The status the enumeration should end with. The code put into the broker is the same for all
  // cases and is set in the test.
  CMPIrc rc = CMPI_RC_OK;
  std::optional<std::string> message{};
  std::vector<std::string> pairs{};
  // How many calls of `function` fail (-1: all), and how many failures are met.
  int times = 1;
  // Differs from times when that is -1, as the number of failures then depends on how many calls
  // the enumeration makes.
  long long hits = 1;

  friend void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }
};

class EnumerationFailureTest : public testing::TestWithParam<FailureCase> {};

TEST_P(EnumerationFailureTest, EndsAsTheFailureDemands) {
  const FailureCase& c = GetParam();
  // With two left classes, skipping a class and ending the enumeration look different: after a
  // skip of CIM_Fan the two psu1 pairs still arrive, after an abort there are none.
  const std::string sql =
      DefinitionSql(Rule(R"(["CIM_Fan;CIM_PowerSupply"])", R"(["CIM_Sensor"])")) + kAcceptPlugin;
  auto result = kWorld.Run(sql, [&](Scene& run) {
    sc::CallOptions options;
    options.prepare = [&](testcimom::Request& request) {
      testcimom::Fault fault;
      fault.function = c.function;
      // Differs from the provider's own CMPI_RC_ERR_FAILED. The expected code therefore shows
      // whether the broker's status was passed on or replaced, as for an unreadable left element.
      fault.rc = CMPI_RC_ERR_NOT_FOUND;
      fault.message = "no such thing";
      fault.times = c.times;
      request.Manager().InjectFault(fault);
    };
    sc::CallResult r = run.session.EnumerateInstanceNames("root/cimv2:Halvet_FanSensor", options);
    // Ends the fault before the checks. The hit count is read after this, so clearing must leave
    // it as it is.
    run.om.ClearFaults();
    // Proves that the failure was really met. Without it a case expecting rc 0 could pass with the
    // broker undisturbed.
    run.out.CheckEqual("faults hit", static_cast<long long>(run.om.FaultsHit()), c.hits);
    run.out.CheckEqual("rc", r.rc, c.rc);
    run.out.CheckEqual("message", r.message.value_or("(none)"), c.message.value_or("(none)"));
    run.out.CheckEqual("pairs", JoinItems(PairsOf(r.result)), JoinItems(c.pairs));
    // A failure must not leave the result open, even when the class name or namespace could not be
    // read.
    run.out.Check(r.result.done && r.result.doneCount == 1, "result closed once");
    return 0;
  });
  EXPECT_TRUE(result.Succeeded()) << sc::Describe(result);
}

// A fault that strikes once hits the first call of its kind. For an end enumeration or a class
// path that is the one for CIM_Fan, hence the psu1 pairs that remain. The last case fails for all
// left instances: fan1, fan2, the subclass instance fast1 and psu1 make the 4 hits, and no right
// end is reached.
INSTANTIATE_TEST_SUITE_P(
    Cases, EnumerationFailureTest,
    testing::Values(FailureCase{.name = "ClassNameOfTheRequestUnreadable",
                                .function = "ObjectPath.getClassName",
                                .rc = CMPI_RC_ERR_NOT_FOUND,
                                .message = "no such thing"},
                    FailureCase{.name = "NamespaceOfTheRequestUnreadable",
                                .function = "ObjectPath.getNameSpace",
                                .rc = CMPI_RC_ERR_NOT_FOUND,
                                .message = "no such thing"},
                    FailureCase{.name = "LeftElementUnreadable",
                                .function = "Array.getElementAt",
                                .rc = CMPI_RC_ERR_FAILED,
                                .message = "Error in CreateInstances"},
                    FailureCase{.name = "FailedEndEnumerationSkipsThatClass",
                                .function = "Broker.enumerateInstances",
                                .pairs = {"psu1-sensor1", "psu1-sensor2"}},
                    FailureCase{.name = "ClassPathThatCannotBeMadeSkipsThatClass",
                                .function = "Enc.newObjectPath",
                                .pairs = {"psu1-sensor1", "psu1-sensor2"}},
                    // Every left instance is passed over; the enumeration itself succeeds,
                    // and only the rc of the status is reset: the last failure's message
                    // stays beside rc 0.
                    FailureCase{.name = "UnreadableLeftPathsPassEveryLeftInstanceOver",
                                .function = "Instance.getObjectPath",
                                .message = "no such thing",
                                .times = -1,
                                .hits = 4}),
    [](const testing::TestParamInfo<FailureCase>& p) { return std::string(p.param.name); });

// A class name with a single quote is looked up literally: the path is made
// directly (the path text form has no quotes in class names) and handed to
// the MI function as an object manager would.
TEST(EnumerationLookup, ClassNameWithAQuoteIsLookedUpLiterally) {
  Definition quoted;
  quoted.className = "Halvet_Fan'Sensor";
  auto result = kWorld.Run(
      DefinitionSql(quoted) + PluginSql(quoted.className, TestPlugin::kAcceptAll), [](Scene& run) {
        // Takes the place of the session's call helper: it supplies the context and result and
        // records what the provider delivers.
        testcimom::Request request(run.om);
        testcimom::Path path;
        path.nameSpace = "root/cimv2";
        // Has to equal the class name of the definition and of the plugin record, quote included,
        // or the lookup finds no row.
        path.className = "Halvet_Fan'Sensor";
        CMPIInstanceMI* mi = run.session.InstanceMI();
        if (!run.out.Check(mi != nullptr, "instance MI")) return 1;
        // Goes through the MI's own function table, so the path reaches the provider without being
        // parsed from text.
        CMPIStatus rc = mi->ft->enumerateInstanceNames(mi, request.Context(), request.Result(),
                                                       run.om.NewPath(path));
        run.out.CheckEqual("rc", rc.rc, CMPI_RC_OK);
        const testcimom::RecordedResult recorded = request.Recorded();
        // The definition differs from the default one in its class name alone, so the usual four
        // pairs are expected.
        run.out.CheckEqual("pairs", JoinItems(PairsOf(recorded)), JoinItems(kFanSensorPairs));
        run.out.Check(recorded.done, "result closed");
        return 0;
      });
  EXPECT_TRUE(result.Succeeded()) << sc::Describe(result);
}

// The association instance carries both references to the pair's ends and is
// made in the definition's namespace, of its class.
TEST(EnumerationInstances, CarryBothReferencesAndTheDefinitionsClass) {
  // The pair key plugin accepts two pairs, and the first of them, fan1 with sensor1, is the one
  // examined below.
  auto result = kWorld.Run(DefinitionSql(Definition{}) + kPairKeyPlugin, [](Scene& run) {
    sc::CallResult r = run.session.EnumerateInstances("root/cimv2:Halvet_FanSensor");
    run.out.CheckEqual("rc", r.rc, CMPI_RC_OK);
    run.out.CheckEqual("items", static_cast<long long>(r.result.items.size()), 2);
    // The next line takes the first item, which needs a result that is not empty.
    if (r.result.items.empty()) return 1;
    const testcimom::Instance& inst = r.result.items[0].instance;
    run.out.CheckEqual("class", inst.path.className, "Halvet_FanSensor");
    run.out.CheckEqual("namespace", inst.path.nameSpace, "root/cimv2");
    const testcimom::Value* left = inst.Get("Antecedent");
    const testcimom::Value* right = inst.Get("Dependent");
    run.out.Check(left != nullptr && left->ref != nullptr, "Antecedent is a reference");
    run.out.Check(right != nullptr && right->ref != nullptr, "Dependent is a reference");
    // The checks above record a failure but do not stop the test, so it ends here before a missing
    // reference is used.
    if (left == nullptr || right == nullptr || !left->ref || !right->ref) return 1;
    // Compares the whole path text, so the end's namespace, class and key are checked together.
    run.out.CheckEqual("left end", testcimom::ToText(*left->ref),
                       R"(root/cimv2:CIM_Fan.DeviceID="fan1")");
    run.out.CheckEqual("right end", testcimom::ToText(*right->ref),
                       R"(root/cimv2:CIM_Sensor.DeviceID="sensor1")");
    return 0;
  });
  EXPECT_TRUE(result.Succeeded()) << sc::Describe(result);
}

// Property slots: Label is filled by the plugin, Count by nobody (delivered as
// 0), Since is a NULL dateTime (left out). The client's property list keeps
// the references always and the listed properties in any letter case.
TEST(EnumerationInstances, PropertyFilterAndUnfilledSlots) {
  // The two references come first, followed by one property for each way a slot can end up:
  // filled, zero and NULL.
  Definition d;
  d.propertyNames = R"(["Antecedent", "Dependent", "Label", "Count", "Since"])";
  d.propertyTypes = R"(["REF", "REF", "string", "uint32", "dateTime"])";
  const std::string sql = DefinitionSql(d) + PluginSql("Halvet_FanSensor", TestPlugin::kFillSlot);
  // A property list to send, and the names that must and must not be found in each delivered
  // instance.
  struct FilterCase {
    sc::PropertyList list;
    std::vector<std::string> present;
    std::vector<std::string> absent;
  };
  // No list and an empty list are different requests: the first delivers all properties that have
  // a value to show, the second just the references. In the third case Since stays absent although
  // it is named, because its dateTime is NULL.
  const std::vector<FilterCase> filters = {
      {std::nullopt, {"Antecedent", "Dependent", "Label", "Count"}, {"Since"}},
      {std::vector<std::string>{"Label"}, {"Antecedent", "Dependent", "Label"}, {"Count", "Since"}},
      {std::vector<std::string>{"count", "SINCE"},
       {"Antecedent", "Dependent", "Count"},
       {"Label", "Since"}},
      {std::vector<std::string>{}, {"Antecedent", "Dependent"}, {"Label", "Count", "Since"}},
  };
  auto result = kWorld.Run(sql, [&](Scene& run) {
    for (const FilterCase& f : filters) {
      sc::CallResult r = run.session.EnumerateInstances("root/cimv2:Halvet_FanSensor", f.list);
      run.out.CheckEqual("rc", r.rc, CMPI_RC_OK);
      // The filter takes properties out of an instance and must not take away pairs: four are
      // expected for each list.
      run.out.CheckEqual("pairs", JoinItems(PairsOf(r.result)), JoinItems(kFanSensorPairs));
      for (const testcimom::Delivered& item : r.result.items) {
        for (const std::string& name : f.present) {
          run.out.Check(item.instance.Get(name) != nullptr, name + " present in " + item.text);
        }
        for (const std::string& name : f.absent) {
          run.out.Check(item.instance.Get(name) == nullptr, name + " absent from " + item.text);
        }
        // Looks at the value only where Count was delivered; whether it should be there is settled
        // by the two lists above.
        if (const testcimom::Value* count = item.instance.Get("Count")) {
          run.out.Check(count->type == CMPI_uint32 && !count->null && count->u == 0,
                        "Count is uint32 0 in " + item.text);
        }
        // The plugin writes the names of both end classes into the slot, joined by a slash.
        if (const testcimom::Value* label = item.instance.Get("Label")) {
          run.out.CheckEqual("Label", label->text, "CIM_Fan/CIM_Sensor");
        }
      }
    }
    return 0;
  });
  EXPECT_TRUE(result.Succeeded()) << sc::Describe(result);
}

// Slots nobody filled: numbers, booleans, strings and arrays are set all the
// same (0, false, NULL); a NULL dateTime and a slot of an unknown type are
// left out.
// A plugin that looks at the reference slots must never find a path there
// whose instance the provider has released: a left class listed twice makes
// the second pass start after the first pass's end arrays are gone.
TEST(EnumerationInstances, ReferenceSlotsHoldNoReleasedPathAtThePluginCall) {
  Definition d;
  // The repeated name makes one rule enumerate CIM_Fan twice, so a second pass runs with the slots
  // left from the first.
  d.dynamicLeft = R"(["CIM_Fan;CIM_Fan"])";
  const std::string sql = DefinitionSql(d) + PluginSql("Halvet_FanSensor", TestPlugin::kFillSlot);
  auto result = kWorld.Run(sql, [&](Scene& run) {
    sc::CallResult r = run.session.EnumerateInstanceNames("root/cimv2:Halvet_FanSensor");
    run.out.CheckEqual("rc", r.rc, CMPI_RC_OK);
    // A class named twice delivers its pairs twice: 4 and 4 make 8, with no removal of duplicates.
    std::vector<std::string> twice = kFanSensorPairs;
    twice.insert(twice.end(), kFanSensorPairs.begin(), kFanSensorPairs.end());
    run.out.CheckEqual("pairs", JoinItems(PairsOf(r.result)), JoinItems(twice));
    return 0;
  });
  EXPECT_TRUE(result.Succeeded()) << sc::Describe(result);
}

// Covers nine declared types after the two references, with a plugin that accepts the pairs and
// leaves the slots alone. Seven of the types are delivered with a zero or NULL value; D and X must
// be missing.
TEST(EnumerationInstances, UnfilledSlotsByType) {
  Definition d;
  d.propertyNames =
      R"(["Antecedent", "Dependent", "B", "U16", "U32", "U64", "S", "D", "U16A", "SA", "X"])";
  // Types go with names by position, so the two lists have to be changed together: U16A is entry 8
  // in both. The adjacent literals form one string.
  d.propertyTypes = R"(["REF", "REF", "boolean", "uint16", "uint32", "uint64", "string",)"
                    R"( "dateTime", "uint16A", "stringA", "real32"])";
  auto result = kWorld.Run(DefinitionSql(d) + kAcceptPlugin, [](Scene& run) {
    sc::CallResult r = run.session.EnumerateInstances("root/cimv2:Halvet_FanSensor");
    run.out.CheckEqual("rc", r.rc, CMPI_RC_OK);
    // One instance is enough to look at, but there has to be one.
    if (!run.out.Check(!r.result.items.empty(), "instances delivered")) return 1;
    const testcimom::Instance& inst = r.result.items[0].instance;
    // What is wanted of one slot: its declared type, and whether it arrives as NULL or as a plain
    // zero.
    struct Expected {
      const char* name;
      CMPIType type;
      bool null;
    };
    for (const Expected& e :
         {Expected{"B", CMPI_boolean, false}, Expected{"U16", CMPI_uint16, false},
          Expected{"U32", CMPI_uint32, false}, Expected{"U64", CMPI_uint64, false},
          Expected{"S", CMPI_string, true}, Expected{"U16A", CMPI_uint16A, true},
          Expected{"SA", CMPI_stringA, true}}) {
      const testcimom::Value* v = inst.Get(e.name);
      // Goes on to the next type when one is missing, so a single run reports each gap and no null
      // pointer is used.
      if (!run.out.Check(v != nullptr,
                         std::string(e.name) + " present in " + r.result.items[0].text)) {
        continue;
      }
      run.out.CheckEqual(std::string(e.name) + " type", v->type, e.type);
      // For the types delivered as NULL the number behind the flag has to be 0 too.
      run.out.Check(v->null == e.null && v->u == 0, std::string(e.name) + " is zero or NULL");
    }
    run.out.Check(inst.Get("D") == nullptr, "NULL dateTime left out");
    // The declared type real32 is the unknown one. The slot is dropped while the rest of the
    // instance is still delivered.
    run.out.Check(inst.Get("X") == nullptr, "slot of an unknown type left out");
    return 0;
  });
  EXPECT_TRUE(result.Succeeded()) << sc::Describe(result);
}

// The client's property list also filters the end instances the plugin sees:
// a plugin that reads an end property finds it only when the list names it.
TEST(EnumerationInstances, PropertyListReachesTheEndEnumerations) {
  auto result = kWorld.Run(DefinitionSql(Definition{}) + kPairKeyPlugin, [](Scene& run) {
    const std::string path = "root/cimv2:Halvet_FanSensor";
    // Label is no property the plugin decides by. Without HalvetPairKey in the list the ends reach
    // it stripped of that value, and it accepts none of the pairs.
    sc::CallResult without =
        run.session.EnumerateInstances(path, std::vector<std::string>{"Label"});
    run.out.CheckEqual("pairs without the pair key", JoinItems(PairsOf(without.result)), "");
    // The same request with the key named as well, which brings back the two usual pairs. The
    // difference comes from the list alone.
    sc::CallResult with =
        run.session.EnumerateInstances(path, std::vector<std::string>{"Label", "HalvetPairKey"});
    run.out.CheckEqual("pairs with the pair key", JoinItems(PairsOf(with.result)),
                       "fan1-sensor1, fan2-sensor2");
    return 0;
  });
  EXPECT_TRUE(result.Succeeded()) << sc::Describe(result);
}

// Each end enumeration runs with the deep-inheritance flag added and puts the
// request's own flags back afterwards.
TEST(EnumerationFlags, DeepInheritanceIsSetAroundEachEndEnumerationAndRestored) {
  // Two left classes make the flags change several times in one request, so a restore that works
  // once but not again would show.
  const std::string sql =
      DefinitionSql(Rule(R"(["CIM_Fan;CIM_PowerSupply"])", R"(["CIM_Sensor"])")) + kAcceptPlugin;
  auto result = kWorld.Run(sql, [](Scene& run) {
    sc::CallOptions options;
    // A flag other than the deep-inheritance one. Afterwards it tells a real restore from flags
    // that were cleared or left with the extra bit set.
    options.invocationFlags = CMPI_FLAG_LocalOnly;
    // Counts from here on, so that context entries added while the request was set up stay out of
    // the total.
    options.prepare = [](testcimom::Request& request) { request.Manager().ResetCounters(); };
    std::optional<testcimom::Value> after;
    std::uint64_t adds = 0;
    // Copies the flags and the count out while the request is at hand; the checks below work on
    // these copies.
    options.inspect = [&](testcimom::Request& request, const CMPIStatus&) {
      after = request.ContextEntry("CMPIInvocationFlags");
      adds = request.Manager().CallCount("Context.addEntry");
    };
    sc::CallResult r = run.session.EnumerateInstanceNames("root/cimv2:Halvet_FanSensor", options);
    run.out.CheckEqual("rc", r.rc, CMPI_RC_OK);
    // Two fans and one power supply with two sensors each give 6 pairs, which shows that the
    // enumerations counted below really ran.
    run.out.CheckEqual("pairs", static_cast<long long>(r.result.items.size()), 6);
    run.out.Check(after.has_value() && after->type == CMPI_uint32, "flags entry is a uint32");
    if (after)
      run.out.CheckEqual("flags after", static_cast<long long>(after->u), CMPI_FLAG_LocalOnly);
    // Two left classes, each followed by one right class: four enumerations,
    // each with one set and one restore.
    run.out.CheckEqual("context updates", static_cast<long long>(adds), 8);
    return 0;
  });
  EXPECT_TRUE(result.Succeeded()) << sc::Describe(result);
}

}  // namespace
}  // namespace instances_test
