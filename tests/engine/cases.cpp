// Running one table row of an engine call.
#include "cases.h"

#include <sstream>

namespace engine_test {

namespace sc = halvet::scenario;

namespace {

// The first key value of a path text as the object manager writes it.
std::string KeyOf(const std::string& pathText) {
  // Text that does not parse, or a path without keys, gives "?" rather than an error, so a bad
  // path in the log shows up as a mismatch in the comparison instead of ending the run.
  std::optional<testcimom::Path> path = testcimom::ParsePathText(pathText);
  if (!path || path->keys.empty()) return "?";
  const testcimom::Value& value = path->keys.front().value;
  // A string key is taken as its bare text, so the expected lists can say fan1; a key of another
  // type goes through ToText.
  return value.type == CMPI_string ? value.text : testcimom::ToText(value);
}

}  // namespace

host::EngineArguments Assoc(host::EngineOperation operation, std::string assocClass,
                            std::optional<std::string> resultClass, std::optional<std::string> role,
                            std::optional<std::string> resultRole) {
  // Fields not named here, such as the table options and the property list, keep the defaults of
  // EngineArguments; callers set them afterwards.
  host::EngineArguments arguments;
  arguments.operation = operation;
  arguments.assocClass = std::move(assocClass);
  arguments.resultClass = std::move(resultClass);
  arguments.role = std::move(role);
  arguments.resultRole = std::move(resultRole);
  return arguments;
}

std::vector<std::string> PluginCalls(const std::string& logFile) {
  std::vector<std::string> calls;
  for (const std::string& line : ReadNonEmptyLines(logFile)) {
    std::vector<std::string> fields;
    std::stringstream in(line);
    // getline yields no field after a closing tab, so a line whose sixth field is empty counts
    // five fields and ends up as malformed.
    for (std::string field; std::getline(in, field, '\t');) fields.push_back(field);
    if (fields.size() != 6) {
      // The bad line stays in the list, so it breaks the comparison and is shown in the failure
      // text.
      calls.push_back("malformed: " + line);
      continue;
    }
    // The first two fields are left out. Two class names and two path texts become, for example,
    // "CIM_Fan CIM_Sensor fan1 sensor1".
    calls.push_back(fields[2] + " " + fields[3] + " " + KeyOf(fields[4]) + " " + KeyOf(fields[5]));
  }
  return calls;
}

void RunCase(const Case& c) {
  sc::IsolatedResult r = kWorld.Run(c.sql, c.cimom, [&](Scene& scene) {
    host::EngineCallOptions options;
    options.invocationFlags = c.invocationFlags;
    host::EngineOutcome outcome = host::RunEngineCall(scene.session, c.path, c.arguments, options);
    // A call that was not set up has no results worth comparing, so the scenario ends here with a
    // failing code.
    if (!scene.out.Check(outcome.setupError.empty(), "setup: " + outcome.setupError)) return 1;
    scene.out.Check(outcome.called, "the engine was not called");
    scene.out.CheckEqual("rc", outcome.rc, c.rc);
    scene.out.CheckEqual("errorCode", outcome.errorCode, c.errorCode);
    // An unset message is compared as "(none)", so a row without a message also demands that the
    // engine left none.
    scene.out.CheckEqual("errorMessage", outcome.errorMessage.value_or("(none)"),
                         c.message.value_or("(none)"));
    // Both sides are joined in order, so a changed order or a duplicate item fails as well as a
    // wrong one.
    scene.out.CheckEqual("items", JoinItems(ShortItems(outcome.result)), JoinItems(c.items));
    scene.out.Check(outcome.result.violations.empty(), "result rule broken");
    // An unset list skips the check, while an empty list demands that the plugin was not called at
    // all.
    if (c.pluginCalls) {
      scene.out.CheckEqual("plugin calls", JoinItems(PluginCalls(scene.pluginLog)),
                           JoinItems(*c.pluginCalls));
    }
    CheckLeftClean(scene, c.name, outcome, c.invocationFlags);
    return 0;
  });
  EXPECT_TRUE(r.Succeeded()) << c.name << "\n" << sc::Describe(r);
}

}  // namespace engine_test
