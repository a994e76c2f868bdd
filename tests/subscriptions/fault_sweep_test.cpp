// Every broker up-call of a create, modify or delete failing in turn: each
// answer is either success with the store changed as without the fault, or a
// failure with both stores as they were, and no handle or session stays open.
#include <string>

#include "fixture.h"
#include "platform/ipmi/include/ipmi.h"
#include "platform/providerhelper/include/ProviderHelper.h"

namespace subscriptions_test {
namespace {

struct SweepCase {
  const char* name;
  Operation operation;
  bool cimxml;
};
void PrintTo(const SweepCase& c, std::ostream* out) { *out << c.name; }

class FaultSweepTest : public ExistingSubscriptionTest,
                       public ::testing::WithParamInterface<SweepCase> {};

TEST_P(FaultSweepTest, EveryUpCallFailureIsAnsweredCleanly) {
  const SweepCase& c = GetParam();
  CaseSetup setup = Existing();
  if (c.cimxml) setup.subscription = CimxmlSubscription(2);
  if (c.operation == Operation::Create) setup.repository.subscription = false;

  // Without a fault: success, and what the stores then hold.
  ResetStores(setup.ipmiState);
  ASSERT_EQ(Run(c.operation, setup.subscription, setup.repository, {}), (Outcome{CMPI_RC_OK, ""}));
  const Snapshot done = Take();
  const std::uint64_t calls = lastUpCalls_;
  ASSERT_GT(calls, 0u);

  for (std::uint64_t call = 1; call <= calls; ++call) {
    SCOPED_TRACE("up-call " + std::to_string(call));
    ResetStores(setup.ipmiState);
    const Snapshot before = Take();
    testcimom::Fault fault;
    fault.atCall = call;
    fault.rc = CMPI_RC_ERR_FAILED;
    fault.message = "swept";
    Outcome outcome = Run(c.operation, setup.subscription, setup.repository, {fault});
    EXPECT_EQ(lastFaultsHit_, 1u);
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
