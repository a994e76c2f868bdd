// Shared pieces of the provider frame tests: a scenario with a small
// definition database, and running a provider session inside it.
#ifndef HALVET_TESTS_PROVIDER_FRAME_SUPPORT_H
#define HALVET_TESTS_PROVIDER_FRAME_SUPPORT_H

#include <memory>
#include <string>

#include "scenario/build_paths.h"
#include "scenario/database.h"
#include "scenario/isolated.h"
#include "scenario/provider_session.h"
#include "scenario/temp_dir.h"
#include "testcimom/testcimom.h"

namespace frame_test {

// One definition and one plugin record for it.
inline std::string DefinitionSql() {
  return R"sql(
CREATE TABLE association (
  ClassName TEXT NOT NULL, NameSpace TEXT, LeftClass TEXT, RightClass TEXT,
  PropertyNames TEXT, PropertyTypes TEXT, StaticLeftClasses TEXT, StaticRightClasses TEXT,
  DynamicLeftClassList TEXT, DynamicRightClassList TEXT, StaticInstanceSource TEXT);
INSERT INTO association VALUES ('Halvet_FanSensor', 'root/cimv2', 'CIM_Fan', 'CIM_Sensor',
  '["Antecedent", "Dependent"]', '["REF", "REF"]', NULL, NULL, '["CIM_Fan"]', '["CIM_Sensor"]',
  NULL);
CREATE TABLE plugins (ClassName TEXT, Kind TEXT, Library TEXT, Symbol TEXT);
INSERT INTO plugins VALUES ('Halvet_FanSensor', 'Dynamic', ')sql" +
         halvet::scenario::TestPluginPath(halvet::scenario::TestPlugin::kAcceptAll) +
         "', 'HalvetTestCondition');\n";
}

// The fixture database in a directory of its own.
class Scenario {
 public:
  Scenario() {
    std::string error;
    database_ = dir_.File("association.db");
    ok_ = dir_.ok() && halvet::scenario::BuildDatabase(database_, DefinitionSql(), &error);
  }
  bool ok() const { return ok_; }
  const std::string& database() const { return database_; }
  halvet::scenario::ScenarioFiles Files() const {
    halvet::scenario::ScenarioFiles files;
    files.associationDatabase = database_;
    return files;
  }

 private:
  halvet::scenario::TempDir dir_;
  std::string database_;
  bool ok_ = false;
};

// A repository with the classes the calls name.
inline std::unique_ptr<testcimom::ObjectManager> Repository() {
  auto om = std::make_unique<testcimom::ObjectManager>();
  for (const char* name : {"CIM_Fan", "CIM_Sensor", "Halvet_FanSensor", "Halvet_Thing"}) {
    testcimom::ClassDef def;
    def.name = name;
    def.keys = {"Name"};
    om->AddClass(def);
  }
  return om;
}

// Opens a session over `om`, or reports why not.
inline std::unique_ptr<halvet::scenario::ProviderSession> OpenSession(
    halvet::scenario::Output& out, testcimom::ObjectManager& om,
    const halvet::scenario::SessionOptions& options = {}) {
  std::string error;
  auto session = halvet::scenario::ProviderSession::Open(om, &error, options);
  if (!session) out.Check(false, "provider session: " + error);
  return session;
}

}  // namespace frame_test

#endif
