// The world the hostile-database tests run in: a small repository, a loose
// schema that lets a database hold anything (no NOT NULL, any column type),
// definition rows whose every column may be NULL or any text, and a sweep
// that puts every operation reading the database (the instance and the
// association interface, the exported engine) to the built provider and
// checks that each answers cleanly, followed by requests on a sound
// definition that must still work.
#ifndef HALVET_TESTS_HOSTILE_WORLD_H
#define HALVET_TESTS_HOSTILE_WORLD_H

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine_request.h"
#include "scenario/build_paths.h"
#include "scenario/isolated.h"
#include "scenario/provider_scenario.h"
#include "scenario/provider_session.h"
#include "scenario/temp_dir.h"

namespace hostile_test {

namespace sc = halvet::scenario;

// root/cimv2 under SFCB:
//   CIM_ManagedElement
//     CIM_LogicalDevice (keys DeviceID)
//       CIM_Fan fan1, fan2;  CIM_Sensor sensor1, sensor2;  CIM_PowerSupply psu1
//     CIM_Chassis (keys Tag) chassis1
//   Halvet_FanSensor, Halvet_Good (keys Antecedent, Dependent)
extern const std::string_view kRepository;

inline constexpr const char kFan1[] = R"(root/cimv2:CIM_Fan.DeviceID="fan1")";
inline constexpr const char kPsu1[] = R"(root/cimv2:CIM_PowerSupply.DeviceID="psu1")";
// The Halvet_FanSensor instance of fan1 and sensor1.
extern const std::string kFanSensorPath;

// Tables `association` (no constraints: any column may be NULL), `plugins`
// and `static_sources`, as a firmware engineer might write them carelessly.
extern const std::string_view kLooseSchemaSql;

// One row of table `association`; std::nullopt is NULL. The defaults are the
// sound definition of Halvet_FanSensor (CIM_Fan with CIM_Sensor).
struct Row {
  std::optional<std::string> className = "Halvet_FanSensor";
  std::optional<std::string> nameSpace = "root/cimv2";
  std::optional<std::string> leftClass = "CIM_Fan";
  std::optional<std::string> rightClass = "CIM_Sensor";
  std::optional<std::string> propertyNames = R"(["Antecedent", "Dependent"])";
  std::optional<std::string> propertyTypes = R"(["REF", "REF"])";
  std::optional<std::string> staticLeft = "[]";
  std::optional<std::string> staticRight = "[]";
  std::optional<std::string> dynamicLeft = R"(["CIM_Fan"])";
  std::optional<std::string> dynamicRight = R"(["CIM_Sensor"])";
  std::optional<std::string> staticSource = std::nullopt;
};

// The eleven columns of table `association` in table order, each with the
// member of Row that feeds it.
struct Column {
  const char* name;
  std::optional<std::string> Row::*field;
};
extern const std::vector<Column> kColumns;

// The INSERT statement of `row`.
std::string RowSql(const Row& row);
// An SQL literal of `text` (single quotes doubled).
std::string Literal(std::string_view text);
// A JSON list text of `items` (each a JSON string).
std::string JsonList(const std::vector<std::string>& items);
// The INSERT statement of a plugin record of kind "Dynamic".
std::string PluginSql(std::string_view className, sc::TestPlugin plugin);
std::string PluginSql(std::string_view className, std::string_view library, std::string_view symbol,
                      std::string_view kind = "Dynamic");

// The loose schema, the sound definition of Halvet_Good (CIM_PowerSupply with
// CIM_Chassis) and accept-all plugins for Halvet_Good and (unless told
// otherwise) Halvet_FanSensor; a case appends its hostile rows.
std::string BaseSql(bool fanSensorPlugin = true);

using Scene = sc::ProviderScene;

// Builds the database from `sql` and runs `body` over the provider in a
// private namespace (SFCB present).
sc::IsolatedResult RunWithSql(std::string_view sql, const std::function<int(Scene&)>& body);
// Work done inside the private namespace before the provider is opened (to
// put files at or beside "/tmp/Association.db", say). Returns false, with the
// reason recorded in `out`, when it could not be done.
using PrepareNamespace = std::function<bool(sc::Output& out)>;

// The same with `database` (a file of the caller's, or none: no file at
// "/tmp/Association.db") bound as the association database, and `prepare`
// (when set) run before the provider is opened.
sc::IsolatedResult RunWithFile(const std::optional<std::string>& database,
                               const std::function<int(Scene&)>& body,
                               const PrepareNamespace& prepare = {});

// The operations of the sweep, by the host's command words: the instance
// interface on Halvet_FanSensor ("ein", "ei", "gi" of kFanSensorPath), the
// association interface from fan1 ("ain", "ai", "rin", "ri"), and the
// exported engine's associator names and reference names from fan1 over
// Halvet_FanSensor ("engine-ain", "engine-rin").
extern const std::vector<std::string> kSweepOperations;

// What each operation answered, in a short form:
//   "rc <n>[ '<message>'][ open] [<items>]" for an MI call (open: the result
//   was not closed; items in sc::ShortPathForm), and
//   "rc <n> code <errorCode>[ '<message>'] [<items>]" or "setup: <why>" for
//   the engine.
using Answers = std::map<std::string, std::string>;

// The short answer of one MI call, after the checks every call must pass
// (see Sweep); `enumeration` also demands a closed result, unless the call
// answered that the definition rows could not be read (UnreadableAnswer()).
std::string Answer(Scene& scene, const std::string& op, const sc::CallResult& r, bool enumeration);

// Runs each of `operations` (by default the whole sweep) once, checks that
// each answered cleanly (the call was made, no rule of the result was broken,
// a failure carries a message, an enumeration closed its result unless the
// rows could not be read, the engine left no far-end class list), prints
// "<op>: <answer>" lines and returns the answers.
Answers Sweep(Scene& scene, const std::vector<std::string>& operations = kSweepOperations);

// Checks the answers named in `expected` (the others only had to be clean).
void CheckAnswers(Scene& scene, const Answers& answers, const Answers& expected);

// The requests on Halvet_Good that must work whatever else the database
// holds: its enumeration, the associators of psu1 and, when `engineToo`
// (the engine reads every row, so one unreadable row anywhere disables it),
// the engine's associator names of psu1.
void CheckSoundDefinitionWorks(Scene& scene, bool engineToo);

// The answer of an MI call of the sweep when the helper library cannot read
// the definition rows: rc 1 with the provider's message, result open, nothing
// delivered.
std::string UnreadableAnswer();

// Answers every operation of the sweep gives when the helper library can read
// no definition and no plugin at all (missing, unreadable or refused file):
// every MI call answers UnreadableAnswer(), never rc 0 as for a class without
// definition, and the engine has no table.
Answers NoDatabaseAnswers();

// What the MI calls of the sweep answer when the helper library reads the
// database but finds no definition of Halvet_FanSensor: rc 0 and nothing (the
// association operations leave the result open). The engine's answers
// depend on the other rows and are not named.
Answers NoDefinitionAnswers();

// What every operation of the sweep answers for the sound definition of
// Halvet_FanSensor (Row{}) with its accept-all plugin.
Answers SoundAnswers();
// `base` with the answers of `changes` replacing its own.
Answers Override(Answers base, const Answers& changes);
// What the sweep answers when Halvet_FanSensor has no usable plugin: the
// sound answers, but no pair is accepted.
Answers NoPluginAnswers();

// How much of the sound definition of Halvet_Good must still work.
enum class Soundness {
  kEverythingWorks,  // the instance and association interface and the engine
  kEngineDisabled,   // all but the engine: a row it cannot read disables it
  kNothingWorks,     // no definition is readable at all
};

// The body of most cases: the operations named in `expected` run and checked
// against it (SoundAnswers() and NoDatabaseAnswers() name them all), then the
// sound definition checked as `sound` says. Returns 0 (failures are recorded
// in the scene's Output).
int SweepAndCheck(Scene& scene, const Answers& expected, Soundness sound);

// A text of `size` characters: `seed` repeated and cut.
std::string LongText(std::string_view seed, std::size_t size);

}  // namespace hostile_test

#endif
