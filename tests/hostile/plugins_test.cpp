// Plugin records that name no usable plugin: no library, a directory, a file
// that is no library, a library others may write, a missing symbol, texts
// too long for their fields. Loading the table must survive them, and every
// operation must then answer as for a class without plugin, while the sound
// plugin of another class keeps working.
#include "halvet/plugins.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <ostream>

#include "world.h"

namespace hostile_test {
namespace {

struct PluginCase {
  std::string name;
  // The plugin records of Halvet_FanSensor; `dir` is a private directory
  // the records may name files in.
  std::function<std::string(const sc::TempDir& dir)> records;
  Answers expected = NoPluginAnswers();
};

void PrintTo(const PluginCase& c, std::ostream* os) { *os << c.name; }

class PluginRecordTest : public testing::TestWithParam<PluginCase> {};

TEST_P(PluginRecordTest, TableLoadsAndOperationsAnswer) {
  const PluginCase& c = GetParam();
  sc::TempDir dir;
  ASSERT_TRUE(dir.ok()) << dir.error();
  auto r = RunWithSql(BaseSql(false) + RowSql(Row{}) + c.records(dir), [&](Scene& scene) {
    scene.out.Check(scene.session.Symbol<PluginEntry*>("g_Plugins") != nullptr &&
                        *scene.session.Symbol<PluginEntry*>("g_Plugins") != nullptr,
                    "no plugin table after the factories");
    return SweepAndCheck(scene, c.expected, Soundness::kEverythingWorks);
  });
  EXPECT_TRUE(r.Succeeded()) << sc::Describe(r);
}

std::string Accept() { return sc::TestPluginPath(sc::TestPlugin::kAcceptAll); }

std::string FanSensorRecord(std::string_view library,
                            std::string_view symbol = sc::kTestPluginSymbol,
                            std::string_view kind = "Dynamic") {
  return PluginSql("Halvet_FanSensor", library, symbol, kind);
}

// A copy of the accept-all plugin in `dir` with `mode`. A plugin that cannot
// be read or copied fails the test: its record would name an empty or no
// library, and the case would pass as EmptyLibrary does.
std::string CopyOfAccept(const sc::TempDir& dir, unsigned mode) {
  std::ifstream in(Accept(), std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.empty()) ADD_FAILURE() << "accept-all plugin not read: " << Accept();
  const std::string copy = dir.WriteFile("libcopy.so", bytes, mode);
  if (copy.empty()) ADD_FAILURE() << "accept-all plugin not copied into " << dir.path();
  return copy;
}

std::vector<PluginCase> Cases() {
  using Dir = const sc::TempDir&;
  return {
      {"EmptyLibrary", [](Dir) { return FanSensorRecord(""); }},
      {"AllColumnsNull",
       [](Dir) { return std::string("INSERT INTO plugins VALUES (NULL, NULL, NULL, NULL);\n"); }},
      {"NullLibrary",
       [](Dir) {
         return std::string(
             "INSERT INTO plugins VALUES ('Halvet_FanSensor', 'Dynamic', NULL, "
             "'HalvetTestCondition');\n");
       }},
      {"Directory", [](Dir d) { return FanSensorRecord(d.path()); }},
      {"FileThatIsNoLibrary",
       [](Dir) { return FanSensorRecord(sc::TestPluginPath(sc::TestPlugin::kNotALibrary)); }},
      {"MissingFile", [](Dir d) { return FanSensorRecord(d.File("libmissing.so")); }},
      {"BareNameOfNoLibrary", [](Dir) { return FanSensorRecord("libhalvet_no_such_plugin.so"); }},
      {"LibraryWritableByOthers", [](Dir d) { return FanSensorRecord(CopyOfAccept(d, 0666)); }},
      {"LibraryWritableByGroup", [](Dir d) { return FanSensorRecord(CopyOfAccept(d, 0664)); }},
      {"LibraryWithoutTheSymbol",
       [](Dir) { return FanSensorRecord(sc::TestPluginPath(sc::TestPlugin::kNoSymbol)); }},
      {"EmptySymbol", [](Dir) { return FanSensorRecord(Accept(), ""); }},
      {"UnknownSymbol", [](Dir) { return FanSensorRecord(Accept(), "NoSuchCondition"); }},
      {"HugeLibraryPath",
       [](Dir) {
         std::string path(1, '/');
         path += LongText("plugins/", 100000);
         path += "lib.so";
         return FanSensorRecord(path);
       }},
      {"HugeSymbol", [](Dir) { return FanSensorRecord(Accept(), LongText("Halvet", 100000)); }},
      {"HugeClassName",
       [](Dir) {
         return PluginSql(LongText("Halvet_FanSensor", 100000), Accept(), sc::kTestPluginSymbol);
       }},
      // A sound library that its owner alone may write is loaded.
      {"PrivateCopyOfALibrary", [](Dir d) { return FanSensorRecord(CopyOfAccept(d, 0600)); },
       SoundAnswers()},
      // Enumerations and the engine's pairing take only "Dynamic" plugins;
      // get instance and the association interface any kind.
      {"KindNotDynamic",
       [](Dir) { return FanSensorRecord(Accept(), sc::kTestPluginSymbol, "Static"); },
       Override(SoundAnswers(), {{"ein", "rc 0 []"},
                                 {"ei", "rc 0 []"},
                                 {"engine-ain", "rc -1 code 0 []"},
                                 {"engine-rin", "rc -1 code 0 []"}})},
      // An odd first record for the class decides for the operations that
      // take the first; enumerations and the engine look on for a usable
      // "Dynamic" one.
      {"OddRecordBeforeASoundOne",
       [](Dir) { return FanSensorRecord("") + FanSensorRecord(Accept()); },
       Override(NoPluginAnswers(), {{"ein", SoundAnswers()["ein"]},
                                    {"ei", SoundAnswers()["ei"]},
                                    {"engine-ain", SoundAnswers()["engine-ain"]},
                                    {"engine-rin", SoundAnswers()["engine-rin"]}})},
  };
}

std::string NameOf(const testing::TestParamInfo<PluginCase>& param) { return param.param.name; }

INSTANTIATE_TEST_SUITE_P(OddRecords, PluginRecordTest, testing::ValuesIn(Cases()), NameOf);

}  // namespace
}  // namespace hostile_test
