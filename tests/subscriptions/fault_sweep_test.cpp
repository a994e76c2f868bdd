// Every broker up-call of a create, modify or delete failing in turn, by each
// kind of fault (once with each of several rcs, or from that call on): each
// answer is either success with the store changed as without the fault, or a
// failure with both stores as they were; no handle or session stays open and
// the context's invocation flags stay as the call brought them.
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "fixture.h"
#include "scenario/fault_points.h"
#include "ipmi.h"
#include "ProviderHelper.h"

namespace subscriptions_test {
namespace {

struct SweepCase {
  const char* name;
  Operation operation;
  bool cimxml;
};
void PrintTo(const SweepCase& c, std::ostream* out) { *out << c.name; }

// The invocation flags every swept call brings.
constexpr CMPIUint32 kCallFlags = CMPI_FLAG_IncludeQualifiers;

class FaultSweepTest : public ExistingSubscriptionTest,
                       public ::testing::WithParamInterface<SweepCase> {};

bool FlagsKept(const std::optional<testcimom::Value>& flags) {
  return flags && flags->type == CMPI_uint32 && !flags->null && flags->u == kCallFlags;
}

TEST_P(FaultSweepTest, EveryUpCallFailureIsAnsweredCleanly) {
  const SweepCase& c = GetParam();
  CaseSetup setup = Existing();
  if (c.cimxml) setup.subscription = CimxmlSubscription(2);
  if (c.operation == Operation::Create) setup.repository.subscription = false;

  // Without a fault: success, and what the stores then hold.
  ResetStores(setup.ipmiState);
  std::optional<testcimom::Value> flags;
  ASSERT_EQ(Run(c.operation, setup.subscription, setup.repository, {}, kCallFlags, &flags),
            (Outcome{CMPI_RC_OK, ""}));
  EXPECT_TRUE(FlagsKept(flags));
  const Snapshot done = Take();
  const std::uint64_t calls = lastUpCalls_;
  ASSERT_GT(calls, 0u);
  std::printf("%s: %llu failure points\n", c.name, static_cast<unsigned long long>(calls));

  for (const halvet::scenario::FaultKind& kind : halvet::scenario::FaultKinds()) {
    const bool lasting = kind.span == halvet::scenario::FaultSpan::kFromThenOn;
    for (std::uint64_t call = 1; call <= calls; ++call) {
      SCOPED_TRACE(std::string(kind.name) + ": up-call " + std::to_string(call));
      ResetStores(setup.ipmiState);
      const Snapshot before = Take();
      const testcimom::Fault fault = halvet::scenario::FaultOfKind(kind, call);
      Outcome outcome =
          Run(c.operation, setup.subscription, setup.repository, {fault}, kCallFlags, &flags);
      // A lasting fault fails the chosen call and every later one.
      if (lasting) {
        EXPECT_EQ(lastFaultsHit_, lastUpCalls_ - call + 1);
      } else {
        EXPECT_EQ(lastFaultsHit_, 1u);
      }
      EXPECT_TRUE(FlagsKept(flags))
          << "CMPIInvocationFlags now " << (flags ? testcimom::ToText(*flags) : "absent");
      if (outcome.rc == CMPI_RC_OK) {
        const Snapshot now = Take();
        EXPECT_EQ(now.records, done.records);
        EXPECT_EQ(now.ipmiText, done.ipmiText);
      } else {
        ExpectUnchanged(before);
      }
      EXPECT_EQ(PH_OpenHandleCount(), 0);
      EXPECT_EQ(IPMI_OpenSessionCount(), 0);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Subscriptions, FaultSweepTest,
                         ::testing::Values(SweepCase{"CreateCimxml", Operation::Create, true},
                                           SweepCase{"CreateIpmi", Operation::Create, false},
                                           SweepCase{"ModifyCimxml", Operation::Modify, true},
                                           SweepCase{"ModifyIpmi", Operation::Modify, false},
                                           SweepCase{"DeleteCimxml", Operation::Delete, true},
                                           SweepCase{"DeleteIpmi", Operation::Delete, false}),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace subscriptions_test
