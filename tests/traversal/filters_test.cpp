// The filters of the association operations, end to end: role and result
// role, the result-class filter (with the object manager's registered
// classes), the association-class filter in the candidate query, quoting,
// and queries too long to run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cases.h"

namespace traversal_test {
namespace {

using halvet::scenario::AssocFilter;
using halvet::scenario::TestPlugin;

// Runs filtered association calls from tables of Case values and compares the items, return code,
// message and whether the result was closed. Three builders, one per kind of filter, combine SQL
// for definition and plugin rows with an operation, a source path and a Filter, and a
// parameterised suite per builder hands each Case to RunCase. A case that names no path starts
// from fan1, one that names no cimom runs under sfcb, and done = false marks a call that ends with
// its result left open. The SQL strings are constants shared by the cases, so no case depends on
// another having run.
constexpr const char kInvalidRole[] = "Invalid Role for the instance";
// The associator operations answer with this text even when just one of the two roles was given;
// the reference operations answer with kInvalidRole.
constexpr const char kInvalidRoles[] = "Invalid Role/ResultRole for the instance";
constexpr const char kInvalidResultClass[] = "Invalid Result/Referenced Class";
constexpr const char kQueryTooLong[] = "Association query too long for the given class names";

// The pair-key plugin accepts a pair when its keys match, so fan1 yields sensor1 and not sensor2.
// A filter case that lists one sensor relies on this.
const std::string kFanSensor =
    DefinitionSql(FanSensor()) + PluginSql("Halvet_FanSensor", TestPlugin::kPairKey);
// This plugin accepts whatever it is offered, so chassis1 shows up in a result as soon as a filter
// lets this row through. That makes the row a useful second candidate beside kFanSensor.
const std::string kFanChassis =
    DefinitionSql(FanChassis()) + PluginSql("Halvet_FanChassis", TestPlugin::kAcceptAll);
// 64 characters.
constexpr const char kLongPrefix[] =
    "Halvet_AssociationWithANameThatRunsOnPastSixtyFourCharactersLong";
// The ends stand in definition order, so the same text is expected whether the call starts at fan1
// or at sensor1.
const std::string kFanToSensor1 = "Halvet_FanSensor(Antecedent=fan1,Dependent=sensor1)";

// A reflexive profile link whose end classes fit no source: only the
// "RegisteredProfile" shortcut makes it apply.
std::string ProfileLink() {
  Definition d;
  d.className = "Halvet_ProfileLink";
  d.leftClass = "CIM_Chassis";
  d.rightClass = "CIM_Chassis";
  d.propertyNames = R"(["Left", "Right"])";
  // Both lists name the same class, so a profile stands at both ends of the entry. From p1 the far
  // ends p1 and p2 are therefore delivered twice, once for each direction.
  d.dynamicLeft = R"(["CIM_RegisteredProfile"])";
  d.dynamicRight = R"(["CIM_RegisteredProfile"])";
  return DefinitionSql(d) + PluginSql("Halvet_ProfileLink", TestPlugin::kAcceptAll);
}

// The class name holds a single quote, which has to survive both the loading of the row and the
// candidate query. With the accept-all plugin, fan1 gets a reference to each of the two sensors.
std::string QuotedClassRow() {
  Definition d = FanSensor();
  d.className = "Halvet_O'FanSensor";
  return DefinitionSql(d) + PluginSql("Halvet_O'FanSensor", TestPlugin::kAcceptAll);
}

std::vector<Case> RoleCases() {
  using Op = Operation;
  std::vector<Case> cases;
  cases.push_back({.name = "RoleNamingTheSourceEndPasses",
                   .sql = kFanSensor,
                   .operation = Op::kReferenceNames,
                   .filter = Filter{.role = "Antecedent"},
                   .items = {kFanToSensor1}});
  // The source is sensor1, which stands at the Dependent end, so this role fits here although the
  // same role fails for fan1.
  cases.push_back({.name = "RoleIsComparedInAnyLetterCase",
                   .sql = kFanSensor,
                   .operation = Op::kReferences,
                   .path = kSensor1,
                   .filter = Filter{.role = "DEPENDENT"},
                   .items = {kFanToSensor1}});
  // From fan1 the role must name the end where fan1 itself stands, Antecedent. Dependent names the
  // sensor's end, so no row is left and the call reports an error, yet the result is still closed.
  cases.push_back({.name = "ReferenceNamesRoleOfTheFarEndFailsAndCloses",
                   .sql = kFanSensor,
                   .operation = Op::kReferenceNames,
                   .filter = Filter{.role = "Dependent"},
                   .rc = CMPI_RC_ERR_FAILED,
                   .message = kInvalidRole});
  cases.push_back({.name = "ReferencesRoleOfTheFarEndFailsAndCloses",
                   .sql = kFanSensor,
                   .operation = Op::kReferences,
                   .path = kSensor1,
                   .filter = Filter{.role = "Antecedent"},
                   .rc = CMPI_RC_ERR_FAILED,
                   .message = kInvalidRole});
  cases.push_back({.name = "RoleAndResultRoleBothFittingPass",
                   .sql = kFanSensor,
                   .filter = Filter{.role = "antecedent", .resultRole = "Dependent"},
                   .items = {"CIM_Sensor:sensor1"}});
  // From fan1 the result role must name the far end, Dependent. No role is given here, and the
  // message is still the one that speaks of both.
  cases.push_back({.name = "ResultRoleOfTheSourceEndFailsAndCloses",
                   .sql = kFanSensor,
                   .operation = Op::kAssociators,
                   .filter = Filter{.resultRole = "Antecedent"},
                   .rc = CMPI_RC_ERR_FAILED,
                   .message = kInvalidRoles});
  // The result class fits the row, so the role is what fails. With a result class in play the call
  // stops at that row and leaves the result open, unlike the role failures above, which close it.
  cases.push_back({.name = "RoleFailingWithResultClassStopsWithoutClosing",
                   .sql = kFanSensor,
                   .filter = Filter{.resultClass = "CIM_Sensor", .role = "Dependent"},
                   .rc = CMPI_RC_ERR_FAILED,
                   .message = kInvalidRoles,
                   .done = false,
                   .cimom = Cimom::kZor});
  // What was delivered before the stop stays delivered: the first row names
  // its left reference "Dependent", the second does not.
  cases.push_back({.name = "RoleStopKeepsWhatEarlierRowsDelivered",
                   .sql =
                       [] {
                         Definition d = FanChassis();
                         // Swapping the names puts Dependent at fan1's end in this row. The second
                         // row keeps the usual names, where that end is Part, so the role fails
                         // there after chassis1 has already gone out. Both rows have the same
                         // class and share one plugin entry.
                         d.propertyNames = R"(["Dependent", "Antecedent"])";
                         return DefinitionSql(d) + DefinitionSql(FanChassis()) +
                                PluginSql("Halvet_FanChassis", TestPlugin::kAcceptAll);
                       }(),
                   .filter = Filter{.resultClass = "CIM_Chassis", .role = "Dependent"},
                   .items = {"CIM_Chassis:chassis1"},
                   .rc = CMPI_RC_ERR_FAILED,
                   .message = kInvalidRoles,
                   .done = false,
                   .cimom = Cimom::kZor});
  return cases;
}

std::vector<Case> ResultClassCases() {
  using Op = Operation;
  std::vector<Case> cases;
  // CIM_Chassis fits neither end of the only row, so no row applies. That is an error, whereas a
  // row that applies but yields nothing is not.
  cases.push_back({.name = "ResultClassFittingNoRowFailsAndCloses",
                   .sql = kFanSensor,
                   .filter = Filter{.resultClass = "CIM_Chassis"},
                   .rc = CMPI_RC_ERR_FAILED,
                   .message = kInvalidResultClass});
  cases.push_back({.name = "ResultClassMessageComesBeforeRoleMessage",
                   .sql = kFanSensor,
                   .operation = Op::kAssociators,
                   .filter = Filter{.resultClass = "CIM_Chassis", .role = "Antecedent"},
                   .rc = CMPI_RC_ERR_FAILED,
                   .message = kInvalidResultClass,
                   .cimom = Cimom::kZor});
  cases.push_back({.name = "ResultClassServedThroughZorRegisteredClasses",
                   .sql = kFanSensor,
                   .filter = Filter{.resultClass = "CIM_Sensor"},
                   .items = {"CIM_Sensor:sensor1"},
                   .cimom = Cimom::kZor});
  // The filter fits the row, so there is no error, but under sfcb there are no registered classes
  // to look up far ends with. The same call under Zor delivers sensor1; here the result is empty
  // and closed.
  cases.push_back({.name = "ResultClassUnderSfcbHasNoRegisteredClasses",
                   .sql = kFanSensor,
                   .operation = Op::kAssociators,
                   .filter = Filter{.resultClass = "CIM_Sensor"}});
  cases.push_back({.name = "ResultClassWithoutClientHasNoRegisteredClasses",
                   .sql = kFanSensor,
                   .filter = Filter{.resultClass = "CIM_Sensor"},
                   .cimom = Cimom::kNone});
  cases.push_back({.name = "RegisteredProfileShortcutAppliesWithoutClassQuery",
                   .sql = ProfileLink(),
                   .path = kProfile1,
                   .filter = Filter{.resultClass = "CIM_RegisteredProfile"},
                   .items = {"CIM_RegisteredProfile:p1", "CIM_RegisteredProfile:p2",
                             "CIM_RegisteredProfile:p1", "CIM_RegisteredProfile:p2"},
                   .cimom = Cimom::kZor});
  // CIM_Chassis is the declared class of both ends, yet the row does not apply: the source is a
  // profile, and without CIM_RegisteredProfile as result class the shortcut is not taken.
  cases.push_back({.name = "RegisteredProfileShortcutNeedsTheResultClassToo",
                   .sql = ProfileLink(),
                   .path = kProfile1,
                   .filter = Filter{.resultClass = "CIM_Chassis"},
                   .rc = CMPI_RC_ERR_FAILED,
                   .message = kInvalidResultClass,
                   .cimom = Cimom::kZor});
  // A row with no pairing entry applies all the same: no error, nothing.
  cases.push_back({.name = "RowWithoutEntriesAppliesButDeliversNothing",
                   .sql =
                       [] {
                         Definition d = FanSensor();
                         d.dynamicLeft = "[]";
                         // The right list still names the source class, so the empty answer shows
                         // that a right entry without a left partner is not served.
                         d.dynamicRight = R"(["CIM_Fan"])";
                         return DefinitionSql(d) +
                                PluginSql("Halvet_FanSensor", TestPlugin::kAcceptAll);
                       }(),
                   .filter = Filter{.resultClass = "CIM_Sensor"}});
  return cases;
}

std::vector<Case> AssociationClassCases() {
  using Op = Operation;
  const std::string longName(300, 'L');
  std::vector<Case> cases;
  // The filter is matched as a part of the class name: "FanSensor" occurs in Halvet_FanSensor and
  // not in Halvet_FanChassis, so chassis1 stays out.
  cases.push_back({.name = "AssocClassFilterSelectsRowsContainingIt",
                   .sql = kFanSensor + kFanChassis,
                   .filter = Filter{.assocClass = "FanSensor"},
                   .items = {"CIM_Sensor:sensor1"}});
  // Class names are case-blind, in the candidate query as elsewhere.
  cases.push_back({.name = "AssocClassFilterIsMatchedInAnyLetterCase",
                   .sql = kFanSensor + kFanChassis,
                   .filter = Filter{.assocClass = "halvet_FANSENSOR"},
                   .items = {"CIM_Sensor:sensor1"}});
  // Neither association class name contains CIM_Dependency, so the row is found only through the
  // classes the object manager has registered for the filter. Halvet_FanChassis is not among them.
  cases.push_back({.name = "AssocClassFilterTakesRegisteredClassesUnderZor",
                   .sql = kFanSensor + kFanChassis,
                   .filter = Filter{.assocClass = "CIM_Dependency"},
                   .items = {"CIM_Sensor:sensor1"},
                   .cimom = Cimom::kZor});
  // Without registered classes the query looks for the filter's own text alone. No row contains
  // it, and having no candidate rows is no error but leaves the result open.
  cases.push_back({.name = "AssocClassFilterUnderSfcbUsesOnlyItsOwnName",
                   .sql = kFanSensor + kFanChassis,
                   .filter = Filter{.assocClass = "CIM_Dependency"},
                   .done = false});
  // Registered classes that agree with the filter in their first 64
  // characters are taken for the filter itself and add no alternative.
  cases.push_back({.name = "RegisteredClassesSharingTheFilters64CharactersAddNothing",
                   .sql =
                       [] {
                         Definition d = FanSensor();
                         // This name and the filter differ only after the shared 64 characters,
                         // "_Twin" against "_Base". If the class were added as an alternative, the
                         // row would be found and sensors delivered.
                         d.className = std::string(kLongPrefix) + "_Twin";
                         return DefinitionSql(d) + PluginSql(d.className, TestPlugin::kAcceptAll);
                       }(),
                   .filter = Filter{.assocClass = std::string(kLongPrefix) + "_Base"},
                   .done = false,
                   .cimom = Cimom::kZor});
  // For the reference operations the result class names the association, not the far end, so it
  // narrows the candidate rows just as assocClass does for the associators.
  cases.push_back({.name = "ReferenceNamesResultClassFiltersTheAssociationClass",
                   .sql = kFanSensor + kFanChassis,
                   .operation = Op::kReferenceNames,
                   .filter = Filter{.resultClass = "Halvet_FanChassis"},
                   .items = {"Halvet_FanChassis(Part=fan1,Whole=chassis1)"},
                   .cimom = Cimom::kZor});
  cases.push_back({.name = "FilterWithSingleQuoteIsQuoted",
                   .sql = QuotedClassRow() + kFanChassis,
                   .operation = Op::kReferenceNames,
                   .filter = Filter{.resultClass = "O'Fan"},
                   .items = {"Halvet_O'FanSensor(Antecedent=fan1,Dependent=sensor1)",
                             "Halvet_O'FanSensor(Antecedent=fan1,Dependent=sensor2)"}});
  // Pasted into the query unquoted, this text would close the literal and add a condition that is
  // true for both rows. Taken as plain text it occurs in no class name, so nothing is delivered.
  cases.push_back({.name = "FilterTextCannotWidenTheQuery",
                   .sql = kFanSensor + kFanChassis,
                   .filter = Filter{.assocClass = "' OR ''='"},
                   .done = false});
  // The 300 characters do not fit the filter clause. The call must fail here, since a shortened
  // filter could match other rows.
  cases.push_back({.name = "FilterTooLongForTheClauseIsRefused",
                   .sql = kFanSensor,
                   .filter = Filter{.assocClass = longName},
                   .rc = CMPI_RC_ERR_FAILED,
                   .message = kQueryTooLong,
                   .done = false});
  // No filter is set, so the source class name of 2007 characters is what makes the query too
  // long. The path keeps a key, because a path without keys is refused with another message.
  cases.push_back({.name = "SourceClassTooLongForTheQueryIsRefused",
                   .sql = kFanSensor,
                   .operation = Op::kReferences,
                   .path = "root/cimv2:CIM_Fan" + std::string(2000, 'X') + ".DeviceID=\"fan1\"",
                   .rc = CMPI_RC_ERR_FAILED,
                   .message = kQueryTooLong,
                   .done = false});
  return cases;
}

// The fixtures hold no state. They are separate types so that each table runs as a suite of its
// own.
class Roles : public testing::TestWithParam<Case> {};
class ResultClass : public testing::TestWithParam<Case> {};
class AssociationClass : public testing::TestWithParam<Case> {};

TEST_P(Roles, PassOrFailWithTheirMessage) { RunCase(GetParam()); }
TEST_P(ResultClass, NarrowsTheFarEnds) { RunCase(GetParam()); }
TEST_P(AssociationClass, NarrowsTheCandidateRows) { RunCase(GetParam()); }

// CaseName() supplies the test names. Within a suite gtest needs them unique and made of letters,
// digits and underscores, which a new case has to respect.
INSTANTIATE_TEST_SUITE_P(Traversal, Roles, testing::ValuesIn(RoleCases()), CaseName());
INSTANTIATE_TEST_SUITE_P(Traversal, ResultClass, testing::ValuesIn(ResultClassCases()), CaseName());
INSTANTIATE_TEST_SUITE_P(Traversal, AssociationClass, testing::ValuesIn(AssociationClassCases()),
                         CaseName());

}  // namespace
}  // namespace traversal_test
