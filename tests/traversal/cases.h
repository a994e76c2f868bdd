// One end-to-end case of an association operation, as a row of a table: the
// definition rows and plugin records, the object manager, the call, and what
// must come back.
#ifndef HALVET_TESTS_TRAVERSAL_CASES_H
#define HALVET_TESTS_TRAVERSAL_CASES_H

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "world.h"

namespace traversal_test {

struct Case {
  const char* name;
  std::string sql;  // definition rows and plugin records
  Operation operation = Operation::kAssociatorNames;
  std::string path = kFan1;
  halvet::scenario::AssocFilter filter = {};
  std::vector<std::string> items = {};  // ItemsOf the result, in order
  CMPIrc rc = CMPI_RC_OK;
  std::optional<std::string> message = std::nullopt;
  bool done = true;  // whether the result must be closed
  Cimom cimom = Cimom::kSfcb;
  halvet::scenario::PropertyList properties = std::nullopt;
  // Plugin calls as logged (see PluginCallLine); unset: not checked.
  std::optional<std::vector<std::string>> pluginCalls = std::nullopt;
};

// Prints the case's name, so that a failing case says which one it is.
inline void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// The log line a test plugin writes for one condition call.
std::string PluginCallLine(std::string_view rule, std::string_view className,
                           std::string_view leftClass, std::string_view rightClass,
                           std::string_view leftPath, std::string_view rightPath);

// Runs the case in a scenario of its own and reports every mismatch as a
// test failure naming the case.
void RunCase(const Case& c);

// gtest parameter name of a case.
struct CaseName {
  std::string operator()(const testing::TestParamInfo<Case>& param) const {
    return param.param.name;
  }
};

}  // namespace traversal_test

#endif
