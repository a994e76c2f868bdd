// One engine call as a row of a table: the definition rows, static tables and
// plugin records, the object manager, the call, and what must come back.
#ifndef HALVET_TESTS_ENGINE_CASES_H
#define HALVET_TESTS_ENGINE_CASES_H

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "world.h"

namespace engine_test {

struct Case {
  const char* name;
  std::string sql;
  std::string path = kFan1;
  host::EngineArguments arguments = {};
  std::vector<std::string> items = {};  // ItemsOf the result, in order
  int rc = 0;
  int errorCode = 0;
  std::optional<std::string> message = std::nullopt;
  Cimom cimom = Cimom::kSfcb;
  CMPIUint32 invocationFlags = 0;
  // Plugin calls as "<leftClass> <rightClass> <left key> <right key>"; unset:
  // not checked.
  std::optional<std::vector<std::string>> pluginCalls = std::nullopt;
};

inline void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// The arguments of an association call on `assocClass`.
host::EngineArguments Assoc(host::EngineOperation operation, std::string assocClass,
                            std::optional<std::string> resultClass = std::nullopt,
                            std::optional<std::string> role = std::nullopt,
                            std::optional<std::string> resultRole = std::nullopt);

// The plugin log lines in the short form of Case::pluginCalls.
std::vector<std::string> PluginCalls(const std::string& logFile);

// Runs the case in a scenario of its own and reports every mismatch as a test
// failure naming the case. Every case also checks that the far-end class list
// is empty and "CMPIInvocationFlags" restored after the call.
void RunCase(const Case& c);

struct CaseName {
  std::string operator()(const testing::TestParamInfo<Case>& param) const {
    return param.param.name;
  }
};

}  // namespace engine_test

#endif
