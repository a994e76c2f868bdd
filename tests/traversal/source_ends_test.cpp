// Where the source object stands in a pairing entry, end to end through the
// built provider: at the left end, at the right end, at both ends of a
// reflexive entry, and the substring rules that decide an occurrence.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cases.h"

namespace traversal_test {
namespace {

using halvet::scenario::TestPlugin;

// Checks which end of a pairing entry the source object is taken to stand at, by the pairs the
// plugin is offered and the associations that come out. Each case loads definition and plugin
// rows, and one parameterised suite passes it to RunCase. The pair-key row shows the plain left
// and right ends, while rows from Peer use an accept-all plugin, so every direction that is served
// becomes visible in the items. The expected lists are ordered: rows first, then entries, then
// left before right. A source class is looked for as text inside an entry, and the later cases pin
// down when such an occurrence counts.
const std::string kFanSensor =
    DefinitionSql(FanSensor()) + PluginSql("Halvet_FanSensor", TestPlugin::kPairKey);

// The arguments are JSON lists whose elements pair up by position, left entry 0 with right entry 0
// and so on. One element may name several classes separated by semicolons.
std::string Peer(std::string left, std::string right) {
  Definition d = FanPeer();
  d.dynamicLeft = std::move(left);
  d.dynamicRight = std::move(right);
  return DefinitionSql(d) + PluginSql("Halvet_FanPeer", TestPlugin::kAcceptAll);
}

const std::string kFan1Text = R"(root/cimv2:CIM_Fan.DeviceID="fan1")";
const std::string kFan2Text = R"(root/cimv2:CIM_Fan.DeviceID="fan2")";
const std::string kSensor1Text = R"(root/cimv2:CIM_Sensor.DeviceID="sensor1")";
const std::string kSensor2Text = R"(root/cimv2:CIM_Sensor.DeviceID="sensor2")";

// Builds the log line expected for one offered pair. The arguments are the left and right ends of
// the definition, not source and far end, and the fixed "pairkey" ties it to kFanSensor.
std::string Offer(const std::string& left, const std::string& right) {
  return PluginCallLine("pairkey", "Halvet_FanSensor", "CIM_Fan", "CIM_Sensor", left, right);
}

// The reflexive entry's four associations of fan1: first as left end (far
// ends fan1, fan2), then as right end.
const std::vector<std::string> kBothDirections = {
    "Halvet_FanPeer(Peer1=fan1,Peer2=fan1)", "Halvet_FanPeer(Peer1=fan1,Peer2=fan2)",
    "Halvet_FanPeer(Peer1=fan1,Peer2=fan1)", "Halvet_FanPeer(Peer1=fan2,Peer2=fan1)"};
// The first half of kBothDirections: the entry is served with fan1 as left end and not as right
// end, so Peer1=fan2,Peer2=fan1 is missing.
const std::vector<std::string> kLeftDirectionOnly = {"Halvet_FanPeer(Peer1=fan1,Peer2=fan1)",
                                                     "Halvet_FanPeer(Peer1=fan1,Peer2=fan2)"};

// The first list is taken by value, so appending to it leaves the shared constants unchanged, even
// when the same constant is passed twice.
std::vector<std::string> Concat(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

std::vector<Case> Cases() {
  using Op = Operation;
  std::vector<Case> cases;
  // Source at the left end: the far ends come from the right entry, the
  // plugin sees (source, far).
  cases.push_back({.name = "LeftEndAssociatorNamesDeliverFarEndPaths",
                   .sql = kFanSensor,
                   .items = {"CIM_Sensor:sensor1"},
                   .pluginCalls = std::vector<std::string>{Offer(kFan1Text, kSensor1Text),
                                                           Offer(kFan1Text, kSensor2Text)}});
  cases.push_back({.name = "LeftEndAssociatorsDeliverFarEndInstances",
                   .sql = kFanSensor,
                   .operation = Op::kAssociators,
                   .items = {"CIM_Sensor:sensor1"}});
  cases.push_back({.name = "LeftEndReferenceNamesNameSourceThenFarEnd",
                   .sql = kFanSensor,
                   .operation = Op::kReferenceNames,
                   .items = {"Halvet_FanSensor(Antecedent=fan1,Dependent=sensor1)"}});
  cases.push_back({.name = "LeftEndReferencesDeliverAssociationInstances",
                   .sql = kFanSensor,
                   .operation = Op::kReferences,
                   .items = {"Halvet_FanSensor(Antecedent=fan1,Dependent=sensor1)"}});
  // Source at the right end: the far ends come from the left entry, the
  // plugin sees (far, source) and the references keep definition order.
  cases.push_back({.name = "RightEndPluginReceivesFarThenSource",
                   .sql = kFanSensor,
                   .path = kSensor1,
                   .items = {"CIM_Fan:fan1"},
                   .pluginCalls = std::vector<std::string>{Offer(kFan1Text, kSensor1Text),
                                                           Offer(kFan2Text, kSensor1Text)}});
  cases.push_back({.name = "RightEndAssociatorsDeliverLeftInstance",
                   .sql = kFanSensor,
                   .operation = Op::kAssociators,
                   .path = kSensor1,
                   .items = {"CIM_Fan:fan1"}});
  // The call starts at sensor1, yet Antecedent=fan1 comes first: the source fills the right
  // reference and does not move to the front.
  cases.push_back({.name = "RightEndReferenceNamesKeepDefinitionOrder",
                   .sql = kFanSensor,
                   .operation = Op::kReferenceNames,
                   .path = kSensor1,
                   .items = {"Halvet_FanSensor(Antecedent=fan1,Dependent=sensor1)"}});
  // Both ends: a reflexive entry is served in both directions, left first.
  cases.push_back({.name = "ReflexiveEntryReferenceNamesBothDirectionsInOrder",
                   .sql = Peer(R"(["CIM_Fan"])", R"(["CIM_Fan"])"),
                   .operation = Op::kReferenceNames,
                   .items = kBothDirections});
  // Nothing is merged: fan1 and fan2 come once from the right entry and once more from the left
  // one, and fan1 is delivered as its own partner.
  cases.push_back({.name = "ReflexiveEntryAssociatorNamesBothDirections",
                   .sql = Peer(R"(["CIM_Fan"])", R"(["CIM_Fan"])"),
                   .items = {"CIM_Fan:fan1", "CIM_Fan:fan2", "CIM_Fan:fan1", "CIM_Fan:fan2"}});
  // Substring semantics.
  cases.push_back({.name = "LongerLeftClassNameContainingSourceCountsAsLeftEnd",
                   .sql =
                       [] {
                         Definition d = FanSensor();
                         // CIM_Fan occurs inside CIM_FanModule, and for the left end that is
                         // enough, whatever follows it. The right end is stricter, as the next
                         // cases show.
                         d.dynamicLeft = R"(["CIM_FanModule"])";
                         return DefinitionSql(d) +
                                PluginSql("Halvet_FanSensor", TestPlugin::kPairKey);
                       }(),
                   .items = {"CIM_Sensor:sensor1"}});
  // The first CIM_Fan in the right entry is followed by "Module", not by a separator or the end,
  // so the right end is refused. The exact name further on is not considered for this, though it
  // still supplies fan1 and fan2 as far ends.
  cases.push_back({.name = "FirstRightOccurrenceInsideLongerNameDoesNotCount",
                   .sql = Peer(R"(["CIM_Fan"])", R"(["CIM_FanModule;CIM_Fan"])"),
                   .operation = Op::kReferenceNames,
                   .items = kLeftDirectionOnly});
  // With the order turned round, the first occurrence is followed by a semicolon and counts, so
  // four associations come out instead of two.
  cases.push_back({.name = "RightOccurrenceBeforeSeparatorCounts",
                   .sql = Peer(R"(["CIM_Fan"])", R"(["CIM_Fan;CIM_FanModule"])"),
                   .operation = Op::kReferenceNames,
                   .items = kBothDirections});
  // The first entry matches at both ends and sets the flag. The second has the right text that is
  // refused on its own, but with the flag set it counts as well, giving 4 + 4 items.
  cases.push_back(
      {.name = "LooseMatchFlagCarriesToLaterEntries",
       .sql = Peer(R"(["CIM_Fan", "CIM_Fan"])", R"(["CIM_Fan", "CIM_FanModule;CIM_Fan"])"),
       .operation = Op::kReferenceNames,
       .items = Concat(kBothDirections, kBothDirections)});
  // Here the refused entry comes first, before anything has set the flag, so it gives its two
  // left-end items and the second entry gives four. The order of entries thus changes the outcome.
  cases.push_back(
      {.name = "LooseMatchFlagDoesNotReachEarlierEntries",
       .sql = Peer(R"(["CIM_Fan", "CIM_Fan"])", R"(["CIM_FanModule;CIM_Fan", "CIM_Fan"])"),
       .operation = Op::kReferenceNames,
       .items = Concat(kLeftDirectionOnly, kBothDirections)});
  cases.push_back(
      {.name = "LooseMatchFlagCarriesToLaterRows",
       .sql = Peer(R"(["CIM_Fan"])", R"(["CIM_Fan"])") +
              [] {
                Definition d = FanChassis();
                d.dynamicLeft = R"(["CIM_Fan;CIM_Chassis"])";
                // The flag set by the Peer row makes CIM_Fan inside CIM_FanModule count as the
                // right end of this row too. As left end fan1 meets chassis1; as right end it
                // meets fan1, fan2 and chassis1 from the left entry.
                d.dynamicRight = R"(["CIM_FanModule;CIM_Chassis"])";
                return DefinitionSql(d) + PluginSql("Halvet_FanChassis", TestPlugin::kAcceptAll);
              }(),
       .operation = Op::kReferenceNames,
       .items = Concat(kBothDirections, {"Halvet_FanChassis(Part=fan1,Whole=chassis1)",
                                         "Halvet_FanChassis(Part=fan1,Whole=fan1)",
                                         "Halvet_FanChassis(Part=fan2,Whole=fan1)",
                                         "Halvet_FanChassis(Part=chassis1,Whole=fan1)"})});
  // The row is the one from the previous case, loaded alone. With no earlier row to set the flag,
  // the three right-end associations disappear and one is left.
  cases.push_back({.name = "WithoutLooseMatchTheSameRowServesTheLeftEndOnly",
                   .sql =
                       [] {
                         Definition d = FanChassis();
                         d.dynamicLeft = R"(["CIM_Fan;CIM_Chassis"])";
                         d.dynamicRight = R"(["CIM_FanModule;CIM_Chassis"])";
                         return DefinitionSql(d) +
                                PluginSql("Halvet_FanChassis", TestPlugin::kAcceptAll);
                       }(),
                   .operation = Op::kReferenceNames,
                   .items = {"Halvet_FanChassis(Part=fan1,Whole=chassis1)"}});
  // Rows, then entries, in order; each row's own association class.
  cases.push_back({.name = "RowsAreServedInQueryOrderWithTheirOwnClass",
                   .sql = kFanSensor + DefinitionSql(FanChassis()) +
                          PluginSql("Halvet_FanChassis", TestPlugin::kAcceptAll),
                   .operation = Op::kReferenceNames,
                   .items = {"Halvet_FanSensor(Antecedent=fan1,Dependent=sensor1)",
                             "Halvet_FanChassis(Part=fan1,Whole=chassis1)"}});
  return cases;
}

class SourceEnds : public testing::TestWithParam<Case> {};

TEST_P(SourceEnds, DeliversWhatTheEntryRulesSay) { RunCase(GetParam()); }

// Each Case becomes a test of its own, so a wrong expectation in one does not keep the others from
// running.
INSTANTIATE_TEST_SUITE_P(Traversal, SourceEnds, testing::ValuesIn(Cases()), CaseName());

}  // namespace
}  // namespace traversal_test
