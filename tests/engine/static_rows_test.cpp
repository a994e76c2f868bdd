// The static pass: stored association rows converted by property type,
// checked against the static class lists and answered for each operation,
// directly and through the driver.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cases.h"
#include "scenario/file_opens.h"

namespace engine_test {
namespace {

namespace sc = halvet::scenario;
using host::EngineOperation;

// Runs stored association rows through the provider in isolated children and compares what was
// delivered with expected text. The builders turn a Definition and its rows into SQL, and
// kWorld.Run starts a child on that SQL. There, RunAssociate or a test's own run hook passes the
// prepared request to Associate, and the parent asserts on the result that comes back. The
// parameterized cases at the end leave the whole operation to RunCase instead. Definition, column
// list and rows must agree by position, and one table name serves both the definition's source and
// the SQL.
constexpr const char kTable[] = "fan_sensor_rows";
// Order matters: Row fills its values by these positions, and the name and type lists in
// StaticFanSensor follow the same order. A new column needs a value in Row and an entry in both
// lists.
const std::vector<std::string> kColumns = {"Antecedent", "Dependent", "Count", "Total",  "Label",
                                           "Since",      "Levels",    "Speed", "Present"};

// The arguments are the class lists that decide which references a stored row may hold on each
// side; the defaults accept a fan as Antecedent and a sensor as Dependent. The dynamic pairing
// lists keep Definition's own defaults, and the driver cases depend on those, since empty lists
// deliver nothing there.
Definition StaticFanSensor(std::string staticLeft = R"(["CIM_Fan"])",
                           std::string staticRight = R"(["CIM_Sensor"])") {
  Definition d;
  d.propertyNames =
      R"(["Antecedent", "Dependent", "Count", "Total", "Label", "Since", "Levels", "Speed", "Present"])";
  // One type per name above, by position: Levels is the seventh name and takes uint16A, an array
  // type.
  d.propertyTypes =
      R"(["REF", "REF", "uint16", "uint64", "string", "dateTime", "uint16A", "uint32", "boolean"])";
  d.staticLeft = std::move(staticLeft);
  d.staticRight = std::move(staticRight);
  d.staticSource = kTable;
  return d;
}

// Since, Speed and Present are the same in each row built here, so rows differ only in their
// references, numbers, label and levels.
StaticRow Row(std::string_view fan, std::string_view sensor, std::string count, std::string total,
              std::string label, std::string levels) {
  return {RefText("Antecedent", "root/cimv2:CIM_Fan.DeviceID=\"" + std::string(fan) + "\""),
          RefText("Dependent", "root/cimv2:CIM_Sensor.DeviceID=\"" + std::string(sensor) + "\""),
          std::move(count),
          std::move(total),
          std::move(label),
          std::string("20240131120000.000000+000"),
          std::move(levels),
          std::string("77"),
          std::string("true")};
}

// Row 1 and 2 are plain; row 3 has its references in swapped roles; row 4
// has a reference column without "="; row 5 names a sensor that does not
// exist.
std::vector<StaticRow> StoredRows() {
  // The "x" references are placeholders overwritten by the next two lines: a sensor goes into the
  // Antecedent slot and a fan into the Dependent slot, which the default class lists refuse.
  StaticRow swapped = Row("x", "x", "1", "1", "swapped", "");
  swapped[0] = RefText("Antecedent", kSensor1);
  swapped[1] = RefText("Dependent", kFan1);
  StaticRow noEquals = Row("fan2", "sensor1", "1", "1", "no equals", "");
  // Stored as the bare path instead of the form RefText gives. The row stays out even when both
  // class lists are widened, so it is refused for its text and not for its classes.
  noEquals[0] = std::string(kFan2);
  // The numbers sit at limits: 18446744073709551615 is the largest uint64, which a signed 64-bit
  // conversion could not hold, and 70000 does not fit in uint16. Keep the order of the rows,
  // because tests index the delivered items and compare them as one joined text.
  return {Row("fan1", "sensor1", "3", "18446744073709551615", "front fan", "1,2,3"),
          Row("fan2", "sensor2", "70000", "5", "rear fan", ""), swapped, noEquals,
          Row("fan1", "sensor9", "9", "9", "gone", "4")};
}

// The class name stored with the rows is taken from the definition, so the rows belong to the
// class being asked for. The test for another class builds its SQL by hand to break this link.
std::string StaticSql(const Definition& definition) {
  return DefinitionSql(definition) +
         StaticTableSql(kTable, definition.className, kColumns, StoredRows());
}

// An instance operation served by Associate alone, as an outside component
// calls it for the stored rows of a class.
host::EngineOutcome RunAssociate(Scene& scene, std::string_view path, EngineOperation operation,
                                 int* associateRc = nullptr) {
  auto associate = Function<int (*)(AssocRequest*)>(scene, "Associate");
  host::EngineArguments arguments;
  arguments.operation = operation;
  host::EngineCallOptions options;
  // RunEngineCall hands the prepared request to this hook, so Associate runs without the driver in
  // front of it. The hook captures locals by reference and must not be kept beyond this function.
  options.run = [&](host::EngineRequest& engine) {
    const int rc = associate(&engine.request());
    // Handed out separately for callers that check Associate's own code, such as GetInstance
    // without a matching row, where it is -1.
    if (associateRc != nullptr) *associateRc = rc;
    return rc;
  };
  return host::RunEngineCall(scene.session, path, arguments, options);
}

// Puts the type before the value, as in "uint16 3", so a right value of the wrong type also fails
// the comparison. A missing property gives "(absent)" and so shows up as a readable mismatch.
std::string PropertyText(const testcimom::Instance& instance, std::string_view name) {
  const testcimom::Value* value = instance.Get(name);
  if (value == nullptr) return "(absent)";
  return testcimom::TypeName(value->type) + " " + testcimom::ToText(*value);
}

// Of the five stored rows, 3 and 4 are dropped without failing the call. Row 5 is delivered
// although sensor9 does not exist, so enumeration does not depend on the referenced objects being
// there.
TEST(StaticRows, EveryTypeConvertedByItsSlot) {
  sc::IsolatedResult r = kWorld.Run(StaticSql(StaticFanSensor()), Cimom::kSfcb, [](Scene& scene) {
    host::EngineOutcome outcome =
        RunAssociate(scene, "root/cimv2:Halvet_FanSensor", EngineOperation::EnumInstances);
    if (!scene.out.Check(outcome.setupError.empty(), outcome.setupError)) return 1;
    scene.out.CheckEqual("rc", outcome.rc, 0);
    scene.out.CheckEqual("items", JoinItems(ShortItems(outcome.result)),
                         "Halvet_FanSensor(Antecedent=fan1,Dependent=sensor1), "
                         "Halvet_FanSensor(Antecedent=fan2,Dependent=sensor2), "
                         "Halvet_FanSensor(Antecedent=fan1,Dependent=sensor9)");
    // Ends the child before items[0] and items[1] are indexed; the check above has already
    // reported the difference.
    if (outcome.result.items.size() != 3) return 1;
    const testcimom::Instance& first = outcome.result.items[0].instance;
    struct Expected {
      const char* name;
      const char* text;
    };
    // These are the delivered values, not the stored texts: the row holds 77 for Speed and true
    // for Present, while the expected results are uint32 0 and boolean false.
    for (const Expected& e :
         {Expected{"Count", "uint16 3"}, Expected{"Total", "uint64 18446744073709551615"},
          Expected{"Label", "string \"front fan\""},
          Expected{"Since", "datetime \"20240131120000.000000+000\""},
          Expected{"Levels", "uint16[] {1,2,3}"}, Expected{"Speed", "uint32 0"},
          Expected{"Present", "boolean false"}}) {
      scene.out.CheckEqual(std::string("row 1 ") + e.name, PropertyText(first, e.name), e.text);
    }
    const testcimom::Instance& second = outcome.result.items[1].instance;
    // 70000 - 65536 = 4464: the value keeps its low 16 bits instead of being clamped to 65535 or
    // costing the row.
    scene.out.CheckEqual("row 2 Count kept in 16 bits", PropertyText(second, "Count"),
                         "uint16 4464");
    // An empty column still yields the property, as an array without elements; a property left out
    // would read "(absent)".
    scene.out.CheckEqual("row 2 empty array", PropertyText(second, "Levels"), "uint16[] {}");
    scene.out.CheckEqual("namespace", first.path.nameSpace, "root/cimv2");
    CheckLeftClean(scene, "enumeration", outcome);
    return 0;
  });
  EXPECT_TRUE(r.Succeeded()) << sc::Describe(r);
}

TEST(StaticRows, InstanceNamesOnePathPerUsableRow) {
  sc::IsolatedResult r = kWorld.Run(StaticSql(StaticFanSensor()), Cimom::kSfcb, [](Scene& scene) {
    host::EngineOutcome outcome =
        RunAssociate(scene, "root/cimv2:Halvet_FanSensor", EngineOperation::EnumInstanceNames);
    scene.out.CheckEqual("rc", outcome.rc, 0);
    scene.out.CheckEqual("items", JoinItems(ShortItems(outcome.result)),
                         "Halvet_FanSensor(Antecedent=fan1,Dependent=sensor1), "
                         "Halvet_FanSensor(Antecedent=fan2,Dependent=sensor2), "
                         "Halvet_FanSensor(Antecedent=fan1,Dependent=sensor9)");
    // The joined text looks the same for paths and instances, as the enumeration test expects the
    // identical string, so the kind has to be checked on its own.
    for (const testcimom::Delivered& item : outcome.result.items) {
      scene.out.Check(item.kind == testcimom::Delivered::Kind::ObjectPath,
                      "not a path: " + item.text);
    }
    return 0;
  });
  EXPECT_TRUE(r.Succeeded()) << sc::Describe(r);
}

// Listing each class on both sides lets the swapped row through.
TEST(StaticRows, SwappedReferencesPassOnlyWhenBothSidesListBothClasses) {
  // With both classes on each side, the swapped row 3 passes and arrives third, in stored order.
  // Row 4 still stays out.
  const Definition both =
      StaticFanSensor(R"(["CIM_Fan", "CIM_Sensor"])", R"(["CIM_Sensor", "CIM_Fan"])");
  sc::IsolatedResult r = kWorld.Run(StaticSql(both), Cimom::kSfcb, [](Scene& scene) {
    host::EngineOutcome outcome =
        RunAssociate(scene, "root/cimv2:Halvet_FanSensor", EngineOperation::EnumInstanceNames);
    scene.out.CheckEqual("items", JoinItems(ShortItems(outcome.result)),
                         "Halvet_FanSensor(Antecedent=fan1,Dependent=sensor1), "
                         "Halvet_FanSensor(Antecedent=fan2,Dependent=sensor2), "
                         "Halvet_FanSensor(Antecedent=sensor1,Dependent=fan1), "
                         "Halvet_FanSensor(Antecedent=fan1,Dependent=sensor9)");
    return 0;
  });
  EXPECT_TRUE(r.Succeeded()) << sc::Describe(r);
}

TEST(StaticRows, GetInstanceWithAndWithoutMatchingRow) {
  sc::IsolatedResult r = kWorld.Run(StaticSql(StaticFanSensor()), Cimom::kSfcb, [](Scene& scene) {
    // Starts at 1, a value neither check expects, so a call that never reached Associate cannot
    // pass for a match.
    int rc = 1;
    host::EngineOutcome found =
        RunAssociate(scene, FanSensorPath("fan2", "sensor2"), EngineOperation::GetInstance, &rc);
    scene.out.CheckEqual("match: Associate", rc, 0);
    scene.out.CheckEqual("match: items", JoinItems(ShortItems(found.result)),
                         "Halvet_FanSensor(Antecedent=fan2,Dependent=sensor2)");
    if (found.result.items.size() == 1) {
      scene.out.CheckEqual("match: Label", PropertyText(found.result.items[0].instance, "Label"),
                           "string \"rear fan\"");
    }
    // fan1 and sensor2 both occur in stored rows, but no row pairs them, so a lookup that compared
    // just one of the references would be caught here.
    host::EngineOutcome missing =
        RunAssociate(scene, FanSensorPath("fan1", "sensor2"), EngineOperation::GetInstance, &rc);
    scene.out.CheckEqual("no match: Associate", rc, -1);
    scene.out.Check(missing.result.items.empty(), "no match: something was delivered");
    // The missing row is told by the return code alone, without an error code beside it.
    scene.out.CheckEqual("no match: errorCode", missing.errorCode, 0);
    return 0;
  });
  EXPECT_TRUE(r.Succeeded()) << sc::Describe(r);
}

// Stored rows of another class are never read: the first row fails and the
// walk stops.
TEST(StaticRows, RowsStoredForAnotherClassDeliverNothing) {
  const Definition d = StaticFanSensor();
  const std::string sql =
      DefinitionSql(d) + StaticTableSql(kTable, "Halvet_Other", kColumns, StoredRows());
  sc::IsolatedResult r = kWorld.Run(sql, Cimom::kSfcb, [](Scene& scene) {
    host::EngineOutcome outcome =
        RunAssociate(scene, "root/cimv2:Halvet_FanSensor", EngineOperation::EnumInstanceNames);
    // The stopped walk still ends as a success for the caller: rc 0 with no items.
    scene.out.CheckEqual("rc", outcome.rc, 0);
    scene.out.Check(outcome.result.items.empty(), "something was delivered");
    return 0;
  });
  EXPECT_TRUE(r.Succeeded()) << sc::Describe(r);
}

// Columns past the fifteenth slot are ignored; a text longer than the column
// buffer arrives cut, never read past its end.
TEST(StaticRows, SurplusColumnsIgnoredAndLongTextsCut) {
  Definition d;
  std::vector<std::string> columns = {"Antecedent", "Dependent"};
  std::string names = R"(["Antecedent", "Dependent")";
  std::string types = R"(["REF", "REF")";
  // Adds Text2 to Text13, which makes 14 declared properties together with the two references.
  // Names and types grow in step, and their closing brackets follow after the loop.
  for (int i = 2; i < 14; ++i) {
    columns.push_back("Text" + std::to_string(i));
    names += ", \"Text" + std::to_string(i) + "\"";
    types += ", \"string\"";
  }
  // Extra14 to Extra17 exist in the table but in neither list, which gives 18 columns against 14
  // declared names.
  for (int i = 14; i < 18; ++i) columns.push_back("Extra" + std::to_string(i));
  d.propertyNames = names + "]";
  d.propertyTypes = types + "]";
  d.staticLeft = R"(["CIM_Fan"])";
  d.staticRight = R"(["CIM_Sensor"])";
  d.staticSource = kTable;
  StaticRow row = {RefText("Antecedent", kFan1), RefText("Dependent", kSensor1)};
  // Each text column holds 300 copies of its own letter, c for column 2 up to n for column 13 and
  // on into the extras, so a value that lands in the wrong property is visible.
  for (std::size_t i = 2; i < columns.size(); ++i) row.push_back(std::string(300, 'a' + i % 26));
  const std::string sql = DefinitionSql(d) + StaticTableSql(kTable, d.className, columns, {row});
  sc::IsolatedResult r = kWorld.Run(sql, Cimom::kSfcb, [](Scene& scene) {
    host::EngineOutcome outcome =
        RunAssociate(scene, "root/cimv2:Halvet_FanSensor", EngineOperation::EnumInstances);
    scene.out.CheckEqual("rc", outcome.rc, 0);
    if (!scene.out.CheckEqual("items", static_cast<long long>(outcome.result.items.size()), 1))
      return 1;
    const testcimom::Instance& instance = outcome.result.items[0].instance;
    const testcimom::Value* last = instance.Get("Text13");
    // 'a' + 13 is n, so the expected text is 255 times n out of the 300 stored. Text13 is the last
    // declared property, right before the surplus columns.
    scene.out.Check(last != nullptr && last->text == std::string(255, 'a' + 13 % 26),
                    "Text13 not the first 255 characters of its column");
    scene.out.Check(instance.Get("Extra14") == nullptr, "a surplus column became a property");
    return 0;
  });
  EXPECT_TRUE(r.Succeeded()) << sc::Describe(r);
}

// A far end that can no longer be fetched is passed over, and the error pair
// an earlier layer left is cleared.
TEST(StaticRows, AssociatorsPassOverVanishedFarEndAndClearTheErrorPair) {
  sc::IsolatedResult r = kWorld.Run(StaticSql(StaticFanSensor()), Cimom::kSfcb, [](Scene& scene) {
    auto associate = Function<int (*)(AssocRequest*)>(scene, "Associate");
    // Declared outside the hook because resultClass receives a pointer into this buffer, which
    // must stay alive until RunEngineCall returns.
    std::string farClass = "CIM_Sensor";
    host::EngineCallOptions options;
    options.run = [&](host::EngineRequest& engine) {
      AssocRequest& request = engine.request();
      // With the left side marked as matched, the rows of fan1 are followed to their Dependent.
      // The error pair is preset to a failure so that the checks below can tell clearing from
      // never having been set.
      request.leftMatched = 1;
      request.resultClass = farClass.data();
      request.errorCode = CMPI_RC_ERR_FAILED;
      request.errorMessage = "earlier failure";
      return associate(&request);
    };
    host::EngineOutcome outcome = host::RunEngineCall(
        scene.session, kFan1, Assoc(EngineOperation::Associators, "Halvet_FanSensor"), options);
    scene.out.CheckEqual("rc", outcome.rc, 0);
    // fan1 has two usable rows, 1 and 5. sensor1 is fetched and delivered; sensor9 is not in the
    // repository and is skipped without changing rc.
    scene.out.CheckEqual("items", JoinItems(ShortItems(outcome.result)), "CIM_Sensor:sensor1");
    scene.out.CheckEqual("errorCode", outcome.errorCode, 0);
    scene.out.Check(!outcome.errorMessage, "the error message was not cleared");
    return 0;
  });
  EXPECT_TRUE(r.Succeeded()) << sc::Describe(r);
}

// The number a child reported on its line "opens <n>"; -1 without one.
long ReportedOpens(const sc::IsolatedResult& r) {
  const std::string marker = "opens ";
  // Accepts the marker only at the start of the report or right after a newline. With "watch:
  // opens 9" on one line and "opens 4" on the next, the first hit is skipped and the result is 4.
  for (std::size_t at = r.report.find(marker); at != std::string::npos;
       at = r.report.find(marker, at + 1)) {
    if (at != 0 && r.report[at - 1] != '\n') continue;
    return std::stol(r.report.substr(at + marker.size()));
  }
  return -1;
}

// The stored rows are read in one pass: a walk over 40 rows opens the
// database as often as one over 2 (once to count them, once to list their
// columns with their values), not once per row or per value.
TEST(StaticRows, OpensTheDatabaseAsOftenForManyRowsAsForFew) {
  std::vector<long> opensBySize;
  for (const int rows : {2, 40}) {
    // Identical rows leave their number as the one difference between the two runs. Duplicates are
    // delivered one by one, not merged, so the delivered count must equal rows.
    const std::vector<StaticRow> stored(static_cast<std::size_t>(rows),
                                        Row("fan1", "sensor1", "1", "1", "same", "1"));
    const std::string sql = DefinitionSql(StaticFanSensor()) +
                            StaticTableSql(kTable, "Halvet_FanSensor", kColumns, stored);
    sc::IsolatedResult r = kWorld.Run(sql, Cimom::kSfcb, [&](Scene& scene) {
      auto associate = Function<int (*)(AssocRequest*)>(scene, "Associate");
      host::EngineArguments arguments;
      arguments.operation = EngineOperation::EnumInstanceNames;
      host::EngineCallOptions options;
      std::string watchError;
      long opens = -1;
      options.run = [&](host::EngineRequest& engine) {
        // Created directly before the call, so opens made while the session was set up are not
        // counted. The path must be the file the provider opens; otherwise the check for more than
        // zero fails.
        sc::FileOpens watch("/tmp/Association.db");
        if (!watch.ok()) {
          watchError = watch.error();
          return -2;
        }
        const int rc = associate(&engine.request());
        opens = watch.Take();
        return rc;
      };
      host::EngineOutcome outcome =
          host::RunEngineCall(scene.session, "root/cimv2:Halvet_FanSensor", arguments, options);
      // Checked first, because after a failed watch the hook returns without calling Associate and
      // the later checks would only hide the cause.
      if (!scene.out.Check(watchError.empty(), "watch: " + watchError)) return 1;
      scene.out.CheckEqual("rc", outcome.rc, 0);
      scene.out.CheckEqual("delivered", static_cast<long long>(outcome.result.items.size()), rows);
      scene.out.Check(opens > 0, "the watch saw no open at all");
      // The child's answer travels back through its report.
      scene.out.Line("opens " + std::to_string(opens));
      return 0;
    });
    // ASSERT leaves the test at once, so both entries exist when opensBySize is indexed after the
    // loop.
    ASSERT_TRUE(r.Succeeded()) << rows << " rows\n" << sc::Describe(r);
    opensBySize.push_back(ReportedOpens(r));
    EXPECT_GT(opensBySize.back(), 0) << rows << " rows\n" << sc::Describe(r);
  }
  EXPECT_EQ(opensBySize[0], opensBySize[1]) << "2 rows against 40 rows";
}

// The association operations through the driver: no plugin, so only the
// stored rows deliver.
const std::string kDriverSql = StaticSql(StaticFanSensor());

// The same stored rows under a definition without pairing rules, and under
// one whose only rule has an empty partner text: neither gives the driver a
// far end, so it never reaches the stored rows.
Definition WithRules(std::string left, std::string right) {
  // Replaces just the pairing lists. The class lists and the table stay as they are, so an empty
  // delivery comes from the rules and not from the rows.
  Definition d = StaticFanSensor();
  d.dynamicLeft = std::move(left);
  d.dynamicRight = std::move(right);
  return d;
}
const std::string kNoRulesSql = StaticSql(WithRules("[]", "[]"));
const std::string kEmptyPartnerSql = StaticSql(WithRules(R"(["CIM_Fan"])", R"([""])"));

// Cases without a path use the default of Case, and their expected items are the far ends of fan1.
// Its stored rows name sensor1 and sensor9: AssociatorNames delivers both, while Associators drops
// sensor9, which cannot be fetched. The array copies the SQL strings during static initialization,
// so they must stay defined above it.
const Case kDriverCases[] = {
    {.name = "AssociatorNamesFromLeft",
     .sql = kDriverSql,
     .arguments = Assoc(EngineOperation::AssociatorNames, "Halvet_FanSensor", {}, "Antecedent"),
     .items = {"CIM_Sensor:sensor1", "CIM_Sensor:sensor9"}},
    {.name = "AssociatorsPassOverVanishedFarEnd",
     .sql = kDriverSql,
     .arguments = Assoc(EngineOperation::Associators, "Halvet_FanSensor", {}, "Antecedent"),
     .items = {"CIM_Sensor:sensor1"}},
    {.name = "AssociatorNamesFromRightThroughRightPass",
     .sql = kDriverSql,
     .path = kSensor1,
     .arguments = Assoc(EngineOperation::AssociatorNames, "Halvet_FanSensor"),
     .items = {"CIM_Fan:fan1"}},
    {.name = "AssociatorNamesWithResultClass",
     .sql = kDriverSql,
     .path = kFan2,
     .arguments =
         Assoc(EngineOperation::AssociatorNames, "Halvet_FanSensor", "CIM_Sensor", "Antecedent"),
     .items = {"CIM_Sensor:sensor2"}},
    {.name = "ReferenceNamesFromRight",
     .sql = kDriverSql,
     .path = kSensor1,
     .arguments = Assoc(EngineOperation::ReferenceNames, "Halvet_FanSensor", {}, "Dependent"),
     .items = {"Halvet_FanSensor(Antecedent=fan1,Dependent=sensor1)"}},
    {.name = "ReferencesFromLeft",
     .sql = kDriverSql,
     .path = kFan2,
     .arguments = Assoc(EngineOperation::References, "Halvet_FanSensor", {}, "Antecedent"),
     .items = {"Halvet_FanSensor(Antecedent=fan2,Dependent=sensor2)"}},
    {.name = "NoPairingRulesNoStoredRows",
     .sql = kNoRulesSql,
     .arguments = Assoc(EngineOperation::AssociatorNames, "Halvet_FanSensor"),
     .items = {},
     .rc = -1},
    {.name = "EmptyPartnerTextNoStoredRows",
     .sql = kEmptyPartnerSql,
     .arguments = Assoc(EngineOperation::AssociatorNames, "Halvet_FanSensor", {}, "Antecedent"),
     .items = {},
     .rc = -1},
};

class StaticThroughDriver : public testing::TestWithParam<Case> {};

TEST_P(StaticThroughDriver, DeliversStoredRows) { RunCase(GetParam()); }

// Googletest needs the generated names to be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, StaticThroughDriver, testing::ValuesIn(kDriverCases), CaseName());

}  // namespace
}  // namespace engine_test
