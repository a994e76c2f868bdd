// What every association operation answers before and after the matching:
// refused paths, no candidate rows, candidate rows that cannot be read, a
// missing source instance, the plugin chosen for a class, and the property
// slots of delivered references.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cases.h"

namespace traversal_test {
namespace {

using halvet::scenario::TestPlugin;

constexpr const char kDefinitionsUnreadable[] = "Unable to read the association definitions";

constexpr Operation kAllOperations[] = {Operation::kAssociatorNames, Operation::kAssociators,
                                        Operation::kReferenceNames, Operation::kReferences};

const std::string kFanSensor =
    DefinitionSql(FanSensor()) + PluginSql("Halvet_FanSensor", TestPlugin::kAcceptAll);

// What each operation delivers for fan1 with kFanSensor.
std::vector<std::string> AcceptedFor(Operation operation) {
  if (operation == Operation::kAssociatorNames || operation == Operation::kAssociators) {
    return {"CIM_Sensor:sensor1", "CIM_Sensor:sensor2"};
  }
  return {"Halvet_FanSensor(Antecedent=fan1,Dependent=sensor1)",
          "Halvet_FanSensor(Antecedent=fan1,Dependent=sensor2)"};
}

// The same situation under each of the four operations.
std::vector<Case> ForEachOperation(const Case& pattern, bool sameItems = true) {
  std::vector<Case> cases;
  for (Operation operation : kAllOperations) {
    Case c = pattern;
    c.operation = operation;
    if (!sameItems) c.items = AcceptedFor(operation);
    cases.push_back(c);
  }
  return cases;
}

std::string Suffixed(const char* name, Operation operation) {
  return std::string(name) + "_" + OperationName(operation);
}

std::vector<Case> Cases() {
  std::vector<Case> cases;
  auto add = [&](const std::vector<Case>& more) {
    cases.insert(cases.end(), more.begin(), more.end());
  };
  add(ForEachOperation({.name = "PathWithoutKeysIsRefused",
                        .sql = kFanSensor,
                        .path = "root/cimv2:CIM_Fan",
                        .rc = CMPI_RC_ERR_FAILED,
                        .message = "Key Property Missing",
                        .done = false}));
  add(ForEachOperation({.name = "NoCandidateRowsLeavesResultOpen",
                        .sql = kFanSensor,
                        .path = kChassis1,
                        .done = false,
                        .cimom = Cimom::kZor}));
  // A candidate row whose list is no list fails the helper library's read
  // as a whole: a failure, never the rc 0 of a source without candidates.
  add(ForEachOperation({.name = "UnreadableCandidateRowIsReported",
                        .sql =
                            [] {
                              Definition d = FanSensor();
                              d.propertyNames = "Antecedent, Dependent";
                              return DefinitionSql(d) +
                                     PluginSql("Halvet_FanSensor", TestPlugin::kAcceptAll);
                            }(),
                        .rc = CMPI_RC_ERR_FAILED,
                        .message = kDefinitionsUnreadable,
                        .done = false}));
  add(ForEachOperation({.name = "MissingSourceInstanceIsReported",
                        .sql = kFanSensor,
                        .path = R"(root/cimv2:CIM_Fan.DeviceID="fan9")",
                        .rc = CMPI_RC_ERR_FAILED,
                        .message = "Given instance does not exist",
                        .done = false}));
  add(ForEachOperation(
      {.name = "NoPluginDeliversNothingWithoutError", .sql = DefinitionSql(FanSensor())}));
  add(ForEachOperation({.name = "FirstPluginEntryWithoutConditionDecides",
                        .sql = DefinitionSql(FanSensor()) +
                               PluginSql("Halvet_FanSensor", TestPlugin::kNoSymbol) +
                               PluginSql("Halvet_FanSensor", TestPlugin::kAcceptAll)}));
  add(ForEachOperation({.name = "PluginOfAnyKindIsUsed",
                        .sql = DefinitionSql(FanSensor()) +
                               PluginSql("halvet_fansensor", TestPlugin::kAcceptAll, "Static"),
                        .cimom = Cimom::kNone},
                       false));
  add(ForEachOperation(
      {.name = "RefusingPluginDeliversNothing",
       .sql = DefinitionSql(FanSensor()) + PluginSql("Halvet_FanSensor", TestPlugin::kRefuseAll)}));
  // The two end paths are references whatever type the row gives the first
  // two properties: a path must never be handed over as a string or dateTime.
  add(ForEachOperation({.name = "EndPathsAreReferencesWhateverTypeTheRowDeclares",
                        .sql =
                            [] {
                              Definition d = FanSensor();
                              d.propertyTypes = R"(["string", "dateTime"])";
                              return DefinitionSql(d) +
                                     PluginSql("Halvet_FanSensor", TestPlugin::kAcceptAll);
                            }()},
                       false));
  // A definition with more properties than the request has slots cannot be
  // delivered as a reference; the associators do not need the slots.
  add(ForEachOperation({.name = "TooManyPropertiesForTheSlots", .sql = [] {
                          Definition d = FanSensor();
                          d.propertyNames = R"(["Antecedent", "Dependent")";
                          d.propertyTypes = R"(["REF", "REF")";
                          for (int i = 2; i < 16; ++i) {
                            d.propertyNames += ", \"P" + std::to_string(i) + "\"";
                            d.propertyTypes += ", \"uint16\"";
                          }
                          d.propertyNames += "]";
                          d.propertyTypes += "]";
                          return DefinitionSql(d) +
                                 PluginSql("Halvet_FanSensor", TestPlugin::kAcceptAll);
                        }()}));
  for (Case& c : cases) {
    if (std::string(c.name) != "TooManyPropertiesForTheSlots") continue;
    if (c.operation == Operation::kAssociatorNames || c.operation == Operation::kAssociators) {
      c.items = AcceptedFor(c.operation);
    }
  }
  return cases;
}

class FrontEnd : public testing::TestWithParam<Case> {};

TEST_P(FrontEnd, AnswersAsTheOutcomeSays) { RunCase(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Traversal, FrontEnd, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<Case>& param) {
                           return Suffixed(param.param.name, param.param.operation);
                         });

// References carry the definition's other properties as the slots hold them
// (a plugin filled slot 2 here), filtered by the client's property list;
// the references themselves are never filtered out.
TEST(References, CarryFilledSlotsAndHonourThePropertyList) {
  Definition d = FanSensor();
  d.propertyNames = R"(["Antecedent", "Dependent", "Label"])";
  d.propertyTypes = R"(["REF", "REF", "string"])";
  const std::string sql = DefinitionSql(d) + PluginSql("Halvet_FanSensor", TestPlugin::kFillSlot);
  const auto result = kWorld.Run(sql, Cimom::kSfcb, [&](Scene& run) {
    const auto all = run.session.References(kSensor1);
    run.out.CheckEqual("rc", all.rc, CMPI_RC_OK);
    run.out.CheckEqual("all items", JoinItems(ShortItems(all.result)),
                       "Halvet_FanSensor(Antecedent=fan1,Dependent=sensor1), "
                       "Halvet_FanSensor(Antecedent=fan2,Dependent=sensor1)");
    for (const testcimom::Delivered& item : all.result.items) {
      const testcimom::Value* label = item.instance.Get("Label");
      run.out.CheckEqual("label", label != nullptr ? label->text : "(absent)",
                         "CIM_Fan/CIM_Sensor");
    }
    const auto filtered =
        run.session.References(kSensor1, {}, std::vector<std::string>{"Dependent"});
    run.out.CheckEqual("filtered items", JoinItems(ShortItems(filtered.result)),
                       JoinItems(ShortItems(all.result)));
    for (const testcimom::Delivered& item : filtered.result.items) {
      run.out.Check(item.instance.Get("Label") == nullptr, "Label left out by the list");
      run.out.Check(item.instance.Get("Antecedent") != nullptr, "Antecedent kept");
    }
    return 0;
  });
  EXPECT_TRUE(result.Succeeded()) << halvet::scenario::Describe(result);
}

}  // namespace
}  // namespace traversal_test
