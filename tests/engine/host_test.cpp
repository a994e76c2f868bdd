// `assoc-host engine` end to end: the built host prepares the request the way
// an outside component does and prints what the engine delivered, its answer
// and the error pair.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "run_host.h"
#include "scenario/temp_dir.h"
#include "world.h"

namespace engine_test {
namespace {

namespace sc = halvet::scenario;

// SetUp puts this first in the script it builds, so the tables exist before the statements
// appended after it run.
constexpr const char kSchema[] = R"(
CREATE TABLE association (
  ClassName TEXT NOT NULL, NameSpace TEXT, LeftClass TEXT, RightClass TEXT,
  PropertyNames TEXT, PropertyTypes TEXT, StaticLeftClasses TEXT, StaticRightClasses TEXT,
  DynamicLeftClassList TEXT, DynamicRightClassList TEXT, StaticInstanceSource TEXT);
CREATE TABLE plugins (ClassName TEXT, Kind TEXT, Library TEXT, Symbol TEXT);
CREATE TABLE static_sources (Source TEXT, ClassName TEXT);
)";

// A world with one stored row fan2 -> sensor2 and the accept-all plugin for
// the dynamic pairs.
class EngineHost : public testing::Test {
 protected:
  // The host is given SQL text and a repository text as plain files, so no database has to be
  // built here. A failed ASSERT in SetUp makes gtest skip the test body, so no test runs the host
  // without its directory.
  void SetUp() override {
    ASSERT_TRUE(dir_.ok()) << dir_.error();
    Definition d;
    d.propertyNames = R"(["Antecedent", "Dependent", "Label"])";
    d.propertyTypes = R"(["REF", "REF", "string"])";
    d.staticLeft = R"(["CIM_Fan"])";
    d.staticRight = R"(["CIM_Sensor"])";
    // Must equal the table name handed to StaticTableSql below, which is how the definition and
    // its stored row meet.
    d.staticSource = "rows";
    const std::string sql =
        std::string(kSchema) + DefinitionSql(d) +
        PluginSql("Halvet_FanSensor", sc::TestPlugin::kPairKey) +
        StaticTableSql("rows", "Halvet_FanSensor", {"Antecedent", "Dependent", "Label"},
                       {{RefText("Antecedent", kFan2), RefText("Dependent", kSensor2),
                         std::string("stored")}});
    database_ = dir_.File("defs.sql");
    repository_ = dir_.File("repo.json");
    // Both streams are temporaries, closed at the end of their statement, so the files are
    // complete before a test starts the host.
    std::ofstream(database_) << sql;
    std::ofstream(repository_) << kRepository;
  }

  // Puts the two file options ahead of the caller's words. The caller may therefore begin with
  // further options, as the JSON tests do with --format, before the word engine.
  hosttest::HostRun Run(std::vector<std::string> args) {
    std::vector<std::string> all = {"--repo", repository_, "--db", database_};
    all.insert(all.end(), args.begin(), args.end());
    return hosttest::RunHost(all);
  }

  sc::TempDir dir_;
  std::string database_;
  std::string repository_;
};

// Exit code 0 goes with the engine's answer 0. The comparison covers the whole output, so an extra
// line or another order fails as well.
TEST_F(EngineHost, PrintsDeliveriesAnswerAndErrorPair) {
  hosttest::HostRun run =
      Run({"engine", "ain", "-ac", "Halvet_FanSensor", "-ar", "Antecedent", kFan2});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  // The plugin pairs fan2 with sensor2; the stored row delivers it again.
  EXPECT_EQ(run.OutLines(),
            (std::vector<std::string>{kSensor2, kSensor2, "GetAssociatedInstances: 0",
                                      "errorCode: 0", "errorMessage: (none)"}));
}

// Owner is none of the three property names in the definition, so the engine refuses the role. No
// item line may come before the answer.
TEST_F(EngineHost, EngineRefusalIsReportedWithExitOne) {
  hosttest::HostRun run = Run({"engine", "ain", "-ac", "Halvet_FanSensor", "-ar", "Owner", kFan1});
  EXPECT_EQ(run.exitCode, 1) << run.err;
  EXPECT_EQ(run.OutLines(),
            (std::vector<std::string>{"GetAssociatedInstances: -1", "errorCode: 4",
                                      "errorMessage: InValid Role or ResultRole Parameter(s)"}));
}

// The host does not stop when it finds no definition: it passes index -1 on and prints the
// engine's own refusal.
TEST_F(EngineHost, ClassWithoutDefinitionPassesIndexMinusOne) {
  hosttest::HostRun run = Run({"--format", "json", "engine", "ri", "-ac", "Halvet_Nothing", kFan1});
  EXPECT_EQ(run.exitCode, 1) << run.err;
  // The false turns parse exceptions off. Bad output then gives a discarded value, which the
  // ASSERT stops at before any key is read.
  nlohmann::json doc = nlohmann::json::parse(run.out, nullptr, false);
  ASSERT_FALSE(doc.is_discarded()) << run.out;
  EXPECT_EQ(doc["operation"], "ri");
  EXPECT_EQ(doc["index"], -1);
  EXPECT_EQ(doc["result"], -1);
  EXPECT_EQ(doc["errorCode"], 5);
  EXPECT_EQ(doc["errorMessage"], "Association Class Not Found");
  EXPECT_TRUE(doc["items"].empty());
}

// Starts from the sensor's end, so both the dynamic pair and the stored row fan2 -> sensor2 match,
// which makes two items.
TEST_F(EngineHost, ReferencesCarryStoredProperties) {
  hosttest::HostRun run = Run({"--format", "json", "engine", "ri", "-ac", "Halvet_FanSensor", "-ar",
                               "Dependent", kSensor2});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  nlohmann::json doc = nlohmann::json::parse(run.out, nullptr, false);
  ASSERT_FALSE(doc.is_discarded()) << run.out;
  // An ASSERT, because the check below reads item 1, the stored row, which comes after the dynamic
  // pair.
  ASSERT_EQ(doc["items"].size(), 2u) << run.out;
  // The dynamic pair carries no Label (a NULL string); the stored row does.
  EXPECT_EQ(doc["items"][1]["properties"]["Label"]["value"], "stored") << run.out;
}

}  // namespace
}  // namespace engine_test
