// The two users the scenario tests run their isolated children as: the
// caller itself, and "nobody" when the caller is root.
#ifndef HALVET_TESTS_SCENARIO_RUN_AS_H
#define HALVET_TESTS_SCENARIO_RUN_AS_H

#include <pwd.h>
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

#include "scenario/isolated.h"

namespace scenario_test {

enum class RunAs { kCaller, kNobody };

inline std::string RunAsName(const ::testing::TestParamInfo<RunAs>& param) {
  return param.param == RunAs::kCaller ? "AsCaller" : "AsNobody";
}

// Fills `options` for `runAs`. False when that user cannot be chosen: an
// ordinary caller cannot become nobody (and needs not: it is one already).
inline bool ChooseUser(RunAs runAs, halvet::scenario::RunOptions* options) {
  if (runAs == RunAs::kCaller) return true;
  if (::geteuid() != 0) return false;
  const passwd* nobody = ::getpwnam("nobody");
  options->uid = nobody != nullptr ? nobody->pw_uid : 65534;
  options->gid = nobody != nullptr ? nobody->pw_gid : 65534;
  return true;
}

}  // namespace scenario_test

// Skips the test when the machine cannot make the namespace at all, else
// expects the child to have succeeded.
#define EXPECT_RAN(result)                                                                      \
  do {                                                                                          \
    if ((result).outcome == halvet::scenario::IsolatedResult::Outcome::kNamespaceUnavailable) { \
      GTEST_SKIP() << "this machine refuses the namespace: " << (result).report;                \
    }                                                                                           \
    EXPECT_TRUE((result).Succeeded()) << halvet::scenario::Describe(result);                    \
  } while (0)

#endif
