// Running one table case of an association operation.
#include <gtest/gtest.h>

#include "cases.h"

namespace traversal_test {

// Runs a table row as a scenario and compares the answer with what the row expects. RunCase
// gathers mismatches through the scenario's checks, then turns the overall outcome into one test
// failure. PluginCallLine builds expected log lines with a tab before each field after the rule,
// so an empty field keeps its column.
std::string PluginCallLine(std::string_view rule, std::string_view className,
                           std::string_view leftClass, std::string_view rightClass,
                           std::string_view leftPath, std::string_view rightPath) {
  std::string line(rule);
  for (std::string_view field : {className, leftClass, rightClass, leftPath, rightPath}) {
    line += '\t';
    line += field;
  }
  return line;
}

void RunCase(const Case& c) {
  const auto result = kWorld.Run(c.sql, c.cimom, [&](Scene& run) {
    const halvet::scenario::CallResult r =
        Call(run.session, c.operation, c.path, c.filter, c.properties);
    // Without a call there is no answer to compare, so the scenario ends here.
    if (!run.out.Check(r.called, "call made: " + r.setupError)) return 1;
    run.out.CheckEqual("rc", r.rc, c.rc);
    run.out.CheckEqual("message", r.message.value_or("(none)"), c.message.value_or("(none)"));
    run.out.CheckEqual("result closed", r.result.done, c.done);
    run.out.CheckEqual("items", JoinItems(ShortItems(r.result)), JoinItems(c.items));
    run.out.CheckEqual("result violations", JoinItems(r.result.violations), "");
    // An empty list is still compared and demands that no call was logged; only an unset one skips
    // the check.
    if (c.pluginCalls) {
      run.out.CheckEqual("plugin calls", JoinItems(ReadNonEmptyLines(run.pluginLog)),
                         JoinItems(*c.pluginCalls));
    }
    return 0;
  });
  EXPECT_TRUE(result.Succeeded()) << c.name << " under " << CimomName(c.cimom) << " ("
                                  << OperationName(c.operation)
                                  << "): " << halvet::scenario::Describe(result);
}

}  // namespace traversal_test
