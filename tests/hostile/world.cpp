// The hostile-database world: repository, loose schema, row builder, the
// runners and the sweep over every operation that reads the database.
#include "world.h"

#include <cmpimacs.h>

#include <cstdlib>
#include <memory>

#include "scenario/database.h"
#include "testcimom/testcimom.h"

namespace hostile_test {

namespace {

// What the provider says when the helper library cannot read the definitions.
constexpr char kDefinitionsUnreadable[] = "Unable to read the association definitions";

}  // namespace

// The two fans and two sensors make four possible pairs for Halvet_FanSensor, while the single
// power supply and chassis make one for Halvet_Good. The expected answers further down spell these
// instances out, so adding or renaming one here changes them. Neither association class has
// instances of its own: their pairs come from the definition rows and plugins.
const std::string_view kRepository = R"({
  "classes": [
    {"name": "CIM_ManagedElement"},
    {"name": "CIM_LogicalDevice", "superclass": "CIM_ManagedElement", "registered": true,
     "keys": ["DeviceID"], "properties": ["DeviceID"]},
    {"name": "CIM_Fan", "superclass": "CIM_LogicalDevice", "registered": true},
    {"name": "CIM_Sensor", "superclass": "CIM_LogicalDevice", "registered": true},
    {"name": "CIM_PowerSupply", "superclass": "CIM_LogicalDevice", "registered": true},
    {"name": "CIM_Chassis", "superclass": "CIM_ManagedElement", "registered": true,
     "keys": ["Tag"], "properties": ["Tag"]},
    {"name": "Halvet_FanSensor", "registered": true, "keys": ["Antecedent", "Dependent"]},
    {"name": "Halvet_Good", "registered": true, "keys": ["Antecedent", "Dependent"]}
  ],
  "instances": [
    {"class": "CIM_Fan", "properties": {"DeviceID": "fan1"}},
    {"class": "CIM_Fan", "properties": {"DeviceID": "fan2"}},
    {"class": "CIM_Sensor", "properties": {"DeviceID": "sensor1"}},
    {"class": "CIM_Sensor", "properties": {"DeviceID": "sensor2"}},
    {"class": "CIM_PowerSupply", "properties": {"DeviceID": "psu1"}},
    {"class": "CIM_Chassis", "properties": {"Tag": "chassis1"}}
  ]
})";

// A reference key holds a whole object path as its value, so the quotes inside that path carry
// backslashes. In a raw string those backslashes are part of the text.
const std::string kFanSensorPath =
    R"(root/cimv2:Halvet_FanSensor.Antecedent="root/cimv2:CIM_Fan.DeviceID=\"fan1\"",)"
    R"(Dependent="root/cimv2:CIM_Sensor.DeviceID=\"sensor1\"")";

// The INSERT statements built below name no columns, so the column order here must agree with
// kColumns for `association` and with PluginSql for `plugins`.
const std::string_view kLooseSchemaSql = R"(
CREATE TABLE association (
  ClassName, NameSpace, LeftClass, RightClass, PropertyNames, PropertyTypes,
  StaticLeftClasses, StaticRightClasses, DynamicLeftClassList, DynamicRightClassList,
  StaticInstanceSource);
CREATE TABLE plugins (ClassName, Kind, Library, Symbol);
CREATE TABLE static_sources (Source, ClassName);
)";

// RowSql writes the values by position, so swapping two entries would put values into the wrong
// columns without any SQL error. The member pointers let a loop over this list read or replace one
// column of a Row at a time.
const std::vector<Column> kColumns = {
    {"ClassName", &Row::className},
    {"NameSpace", &Row::nameSpace},
    {"LeftClass", &Row::leftClass},
    {"RightClass", &Row::rightClass},
    {"PropertyNames", &Row::propertyNames},
    {"PropertyTypes", &Row::propertyTypes},
    {"StaticLeftClasses", &Row::staticLeft},
    {"StaticRightClasses", &Row::staticRight},
    {"DynamicLeftClassList", &Row::dynamicLeft},
    {"DynamicRightClassList", &Row::dynamicRight},
    {"StaticInstanceSource", &Row::staticSource},
};

// Each word must also be a key of the call table in Sweep; a word missing there is recorded as a
// failed check.
const std::vector<std::string> kSweepOperations = {"ein", "ei", "gi",         "ain",       "ai",
                                                   "rin", "ri", "engine-ain", "engine-rin"};

std::string Literal(std::string_view text) { return sc::SqlLiteral(text); }

// Row{} gives VALUES ('Halvet_FanSensor', 'root/cimv2', 'CIM_Fan', and so on, ending in a bare
// NULL for the static source.
std::string RowSql(const Row& row) {
  std::string sql = "INSERT INTO association VALUES (";
  for (std::size_t i = 0; i < kColumns.size(); ++i) {
    // An unset member becomes the keyword NULL, while a set but empty string still goes through
    // Literal. The two stay different cases in the database.
    const std::optional<std::string>& value = row.*kColumns[i].field;
    sql += (i == 0 ? "" : ", ") + (value ? Literal(*value) : std::string("NULL"));
  }
  return sql + ");\n";
}

// Items are put between quotes as they stand, so a quote or backslash in one must already be
// escaped if the list is to be valid JSON. The items a and b give ["a", "b"], and no items give
// [].
std::string JsonList(const std::vector<std::string>& items) {
  std::string text = "[";
  for (std::size_t i = 0; i < items.size(); ++i) {
    text += (i == 0 ? "\"" : ", \"") + items[i] + "\"";
  }
  return text + "]";
}

std::string PluginSql(std::string_view className, std::string_view library, std::string_view symbol,
                      std::string_view kind) {
  // The kind is the last parameter, so that it can have a default, but it is the second column of
  // the table.
  return "INSERT INTO plugins VALUES (" + Literal(className) + ", " + Literal(kind) + ", " +
         Literal(library) + ", " + Literal(symbol) + ");\n";
}

// The kind is left to the default of the longer overload, so these records are of kind "Dynamic".
std::string PluginSql(std::string_view className, sc::TestPlugin plugin) {
  return PluginSql(className, sc::TestPluginPath(plugin), sc::kTestPluginSymbol);
}

// The five members set here differ from the defaults of Row; namespace, property names and types,
// the empty static lists and the NULL source are kept. No definition row for Halvet_FanSensor is
// added, even when its plugin is: the case has to append one.
std::string BaseSql(bool fanSensorPlugin) {
  Row good;
  good.className = "Halvet_Good";
  good.leftClass = "CIM_PowerSupply";
  good.rightClass = "CIM_Chassis";
  good.dynamicLeft = R"(["CIM_PowerSupply"])";
  good.dynamicRight = R"(["CIM_Chassis"])";
  // The schema comes first because the INSERT statements after it need its tables.
  return std::string(kLooseSchemaSql) + RowSql(good) +
         PluginSql("Halvet_Good", sc::TestPlugin::kAcceptAll) +
         (fanSensorPlugin ? PluginSql("Halvet_FanSensor", sc::TestPlugin::kAcceptAll) : "");
}

namespace {

// Opens the provider over the repository inside the child, as the shared
// scenario runner does, and runs `body`.
int OpenAndRun(sc::Output& out, const std::string& pluginLog,
               const std::function<int(Scene&)>& body) {
  // The variable is set before the provider is opened, so that code loaded from then on can find
  // it. The name is copied into a string first because setenv needs a terminated one.
  setenv(std::string(sc::kPluginLogVariable).c_str(), pluginLog.c_str(), 1);
  std::string why;
  std::unique_ptr<testcimom::ObjectManager> om =
      testcimom::ObjectManager::FromJson(kRepository, &why);
  if (!out.Check(om != nullptr, "repository: " + why)) return 1;
  om->MakeCurrent();
  // The session is declared after the object manager and so is destroyed before it. Both live
  // until `body` has returned.
  std::unique_ptr<sc::ProviderSession> session = sc::ProviderSession::Open(*om, &why);
  if (!out.Check(session != nullptr, "provider: " + why)) return 1;
  Scene scene{*session, *om, out, pluginLog};
  return body(scene);
}

// The brackets are written even when nothing was delivered, so an empty result shows as [].
std::string Items(const testcimom::RecordedResult& result) {
  std::string items(1, '[');
  items += sc::JoinItems(sc::ShortItems(result));
  items += ']';
  return items;
}

// True when the call answered that the definition rows could not be read:
// the one failure on which an enumeration leaves its result open.
bool AnsweredUnreadable(const sc::CallResult& r) {
  // Both the code and the text must match. Another failure with rc 1, such as 'Instance does not
  // exist', does not count, and an enumeration answering it must still close its result.
  return r.rc == CMPI_RC_ERR_FAILED && r.message.has_value() &&
         *r.message == kDefinitionsUnreadable;
}

}  // namespace

// A call that was not made ends here, as there is no result to judge. The later checks record a
// failure and go on, so the caller still gets the answer to print and compare.
std::string Answer(Scene& scene, const std::string& op, const sc::CallResult& r, bool enumeration) {
  sc::Output& out = scene.out;
  if (!out.Check(r.called, op + ": not called: " + r.setupError)) return "not called";
  out.Check(r.result.violations.empty(),
            op + ": result rules broken: " + sc::JoinItems(r.result.violations));
  out.Check(r.rc == CMPI_RC_OK || (r.message && !r.message->empty()),
            op + ": failure without a message: " + r.Describe());
  // Zero passes here, because a result left open is a fault for enumerations alone, which the next
  // check covers.
  out.Check(r.result.doneCount <= 1, op + ": result closed more than once");
  if (enumeration && !AnsweredUnreadable(r)) {
    out.Check(r.result.done, op + ": enumeration left its result open");
  }
  // An unreadable database gives "rc 1 'Unable to read the association definitions' open []". The
  // expected answers are compared with this text as a whole, so a change to the format must be
  // made in them too.
  std::string text = "rc " + std::to_string(r.rc);
  if (r.message) text += " '" + *r.message + "'";
  if (!r.result.done) text += " open";
  return text + " " + Items(r.result);
}

namespace {

std::string EngineAnswer(Scene& scene, const std::string& op, const host::EngineOutcome& o) {
  // A setup error comes back as the answer without any check recorded, since a case may expect it,
  // as NoDatabaseAnswers does.
  if (!o.setupError.empty()) return "setup: " + o.setupError;
  scene.out.Check(o.farEndEmpty, op + ": far-end class list left behind");
  scene.out.Check(o.result.violations.empty(),
                  op + ": result rules broken: " + sc::JoinItems(o.result.violations));
  // The message is demanded by the error code and not by rc, because a sound engine call answers
  // rc -1 with code 0.
  scene.out.Check(o.errorCode == 0 || o.errorMessage.has_value(),
                  op + ": error code without a message");
  std::string text = "rc " + std::to_string(o.rc) + " code " + std::to_string(o.errorCode);
  if (o.errorMessage) text += " '" + *o.errorMessage + "'";
  return text + " " + Items(o.result);
}

// The remaining arguments keep their defaults, so the call sets neither a role nor a result role,
// on which the -1 in SoundAnswers depends.
host::EngineArguments EngineCall(host::EngineOperation operation, std::string assocClass) {
  host::EngineArguments arguments;
  arguments.operation = operation;
  arguments.assocClass = std::move(assocClass);
  return arguments;
}

}  // namespace

sc::IsolatedResult RunWithFile(const std::optional<std::string>& database,
                               const std::function<int(Scene&)>& body,
                               const PrepareNamespace& prepare) {
  // This directory holds the plugin log. It is a local of this function, so it is removed after
  // RunIsolated has returned.
  sc::TempDir dir;
  sc::IsolatedResult failed;
  if (!dir.ok()) {
    failed.report = "temporary directory: " + dir.error();
    return failed;
  }
  sc::ScenarioFiles files = sc::ObjectManagerFiles(sc::ObjectManagerKind::kSfcb);
  files.associationDatabase = database;
  const std::string pluginLog = dir.File("plugin.log");
  return sc::RunIsolated(files, [&](sc::Output& out) {
    // An empty function tests false, so the default skips this step. A preparation that fails ends
    // the child with 1 before the provider is opened.
    if (prepare && !prepare(out)) return 1;
    return OpenAndRun(out, pluginLog, body);
  });
}

// The database is built before the isolated run starts, so an SQL error is reported as such and no
// provider is started. The directory here holds the database and stays until the run is over;
// RunWithFile makes another for the log.
sc::IsolatedResult RunWithSql(std::string_view sql, const std::function<int(Scene&)>& body) {
  sc::TempDir dir;
  sc::IsolatedResult failed;
  if (!dir.ok()) {
    failed.report = "temporary directory: " + dir.error();
    return failed;
  }
  const std::string database = dir.File("Association.db");
  std::string error;
  if (!sc::BuildDatabase(database, sql, &error)) {
    failed.report = "database: " + error;
    return failed;
  }
  return RunWithFile(database, body);
}

Answers Sweep(Scene& scene, const std::vector<std::string>& operations) {
  sc::ProviderSession& s = scene.session;
  const std::string ein = "root/cimv2:Halvet_FanSensor";
  using Op = host::EngineOperation;
  // The table holds functions and not answers, so building it calls nothing and an operation that
  // was not asked for never runs. The lambdas refer to locals of Sweep and must not outlive it.
  // The flag is true for "ein" and "ei" alone, the two that must close their result.
  const std::map<std::string, std::function<std::string()>> calls = {
      {"ein", [&] { return Answer(scene, "ein", s.EnumerateInstanceNames(ein), true); }},
      {"ei", [&] { return Answer(scene, "ei", s.EnumerateInstances(ein), true); }},
      {"gi", [&] { return Answer(scene, "gi", s.GetInstance(kFanSensorPath), false); }},
      {"ain", [&] { return Answer(scene, "ain", s.AssociatorNames(kFan1), false); }},
      {"ai", [&] { return Answer(scene, "ai", s.Associators(kFan1), false); }},
      {"rin", [&] { return Answer(scene, "rin", s.ReferenceNames(kFan1), false); }},
      {"ri", [&] { return Answer(scene, "ri", s.References(kFan1), false); }},
      {"engine-ain",
       [&] {
         return EngineAnswer(
             scene, "engine-ain",
             host::RunEngineCall(s, kFan1, EngineCall(Op::AssociatorNames, "Halvet_FanSensor")));
       }},
      {"engine-rin",
       [&] {
         return EngineAnswer(
             scene, "engine-rin",
             host::RunEngineCall(s, kFan1, EngineCall(Op::ReferenceNames, "Halvet_FanSensor")));
       }},
  };
  Answers answers;
  for (const std::string& op : operations) {
    auto call = calls.find(op);
    // An unknown word gets no entry in the answers, so CheckAnswers would also show it as "(not
    // run)" if it were expected.
    if (!scene.out.Check(call != calls.end(), "no operation " + op)) continue;
    answers[op] = call->second();
    scene.out.Line(op + ": " + answers[op]);
  }
  return answers;
}

// The loop goes over the expected answers, so an answer nobody named is not compared, while a
// named one that is missing fails with "(not run)".
void CheckAnswers(Scene& scene, const Answers& answers, const Answers& expected) {
  for (const auto& [op, want] : expected) {
    auto found = answers.find(op);
    scene.out.CheckEqual(op, found != answers.end() ? found->second : "(not run)", want);
  }
}

// psu1 and chassis1 are the single instances of their classes, so one pair and one associator are
// the whole answer. Fans and sensors play no part, which keeps these requests apart from the rows
// under test.
void CheckSoundDefinitionWorks(Scene& scene, bool engineToo) {
  sc::ProviderSession& s = scene.session;
  scene.out.CheckEqual(
      "sound ein",
      Answer(scene, "sound ein", s.EnumerateInstanceNames("root/cimv2:Halvet_Good"), true),
      "rc 0 [Halvet_Good(Antecedent=psu1,Dependent=chassis1)]");
  scene.out.CheckEqual("sound ain", Answer(scene, "sound ain", s.AssociatorNames(kPsu1), false),
                       "rc 0 [CIM_Chassis:chassis1]");
  if (!engineToo) return;
  // The -1 has the same cause as in SoundAnswers: the left pass delivers chassis1 and the right
  // pass finds nothing from a power supply.
  scene.out.CheckEqual(
      "sound engine",
      EngineAnswer(
          scene, "sound engine",
          host::RunEngineCall(s, kPsu1,
                              EngineCall(host::EngineOperation::AssociatorNames, "Halvet_Good"))),
      "rc -1 code 0 [CIM_Chassis:chassis1]");
}

std::string UnreadableAnswer() {
  // Spelled as Answer writes it: CMPI_RC_ERR_FAILED is 1, and " open" stands before the items.
  return std::string("rc 1 '") + kDefinitionsUnreadable + "' open []";
}

Answers NoDatabaseAnswers() {
  const std::string unreadable = UnreadableAnswer();
  return {
      {"ein", unreadable},
      {"ei", unreadable},
      {"gi", unreadable},
      {"ain", unreadable},
      {"ai", unreadable},
      {"rin", unreadable},
      {"ri", unreadable},
      {"engine-ain", "setup: GetGlobalStructure found no definitions"},
      {"engine-rin", "setup: GetGlobalStructure found no definitions"},
  };
}

// Since the engine operations are not named, SweepAndCheck does not run them either. Note that
// "gi" gives rc 0 here, but an error when a definition exists and its plugin accepts nothing.
Answers NoDefinitionAnswers() {
  return {
      {"ein", "rc 0 []"},      {"ei", "rc 0 []"},      {"gi", "rc 0 []"},
      {"ain", "rc 0 open []"}, {"ai", "rc 0 open []"}, {"rin", "rc 0 open []"},
      {"ri", "rc 0 open []"},
  };
}

Answers SoundAnswers() {
  // Requests from fan1 see its two pairs, while the enumerations see two fans times two sensors,
  // four pairs. The texts are compared whole, so the items must stand in the order in which
  // sc::ShortItems gives them.
  const std::string pairs =
      "Halvet_FanSensor(Antecedent=fan1,Dependent=sensor1), "
      "Halvet_FanSensor(Antecedent=fan1,Dependent=sensor2)";
  const std::string allPairs = pairs +
                               ", Halvet_FanSensor(Antecedent=fan2,Dependent=sensor1), "
                               "Halvet_FanSensor(Antecedent=fan2,Dependent=sensor2)";
  const std::string sensors = "[CIM_Sensor:sensor1, CIM_Sensor:sensor2]";
  return {
      {"ein", "rc 0 [" + allPairs + "]"},
      {"ei", "rc 0 [" + allPairs + "]"},
      {"gi", "rc 0 [Halvet_FanSensor(Antecedent=fan1,Dependent=sensor1)]"},
      {"ain", "rc 0 " + sensors},
      {"ai", "rc 0 " + sensors},
      {"rin", "rc 0 [" + pairs + "]"},
      {"ri", "rc 0 [" + pairs + "]"},
      // With neither role nor result role the engine answers by its right
      // pass, which finds nothing from a fan: -1 after the left pass
      // delivered.
      {"engine-ain", "rc -1 code 0 " + sensors},
      {"engine-rin", "rc -1 code 0 [" + pairs + "]"},
  };
}

Answers Override(Answers base, const Answers& changes) {
  // An operation that `base` lacks is added, so a change can also widen the set that SweepAndCheck
  // runs.
  for (const auto& [op, answer] : changes) base[op] = answer;
  return base;
}

Answers NoPluginAnswers() {
  // Unlike a missing definition, a missing plugin leaves the association results closed and makes
  // "gi" fail.
  return Override(SoundAnswers(), {{"ein", "rc 0 []"},
                                   {"ei", "rc 0 []"},
                                   {"gi", "rc 1 'Instance does not exist' open []"},
                                   {"ain", "rc 0 []"},
                                   {"ai", "rc 0 []"},
                                   {"rin", "rc 0 []"},
                                   {"ri", "rc 0 []"},
                                   {"engine-ain", "rc -1 code 0 []"},
                                   {"engine-rin", "rc -1 code 0 []"}});
}

// The operations run in the order of the map, by name ("ai", "ain", "ei" and so on), not in that
// of kSweepOperations. The sound definition is asked afterwards in the same session, so it also
// shows that the sweep left the provider working.
int SweepAndCheck(Scene& scene, const Answers& expected, Soundness sound) {
  std::vector<std::string> operations;
  for (const auto& [op, answer] : expected) operations.push_back(op);
  CheckAnswers(scene, Sweep(scene, operations), expected);
  if (sound != Soundness::kNothingWorks) {
    CheckSoundDefinitionWorks(scene, sound == Soundness::kEverythingWorks);
  }
  return 0;
}

// The seed must not be empty unless `size` is 0, as the loop ends only by growth. The seed "ab"
// with size 5 grows to "ababab" and is cut to "ababa"; the reserve covers that overshoot of less
// than one seed.
std::string LongText(std::string_view seed, std::size_t size) {
  std::string text;
  text.reserve(size + seed.size());
  while (text.size() < size) text.append(seed);
  text.resize(size);
  return text;
}

}  // namespace hostile_test
