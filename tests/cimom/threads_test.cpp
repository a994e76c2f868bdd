// Several threads calling through one object manager at once, each in its
// own request.
#include <thread>

#include "fixture.h"

namespace cimomtest {
namespace {

TEST_F(CimomTest, ConcurrentRequestsKeepTheirOwnMemoryAndOneCount) {
  constexpr int kThreads = 8;
  constexpr int kRounds = 50;
  om_->ResetCounters();
  std::vector<std::thread> threads;
  std::vector<int> delivered(kThreads, 0);
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([this, t, &delivered] {
      for (int round = 0; round < kRounds; ++round) {
        testcimom::Request request(*om_);
        CMPIStatus rc{};
        CMPIObjectPath* op = CMNewObjectPath(broker_, "root/cimv2", "CIM_Fan", &rc);
        CMPIEnumeration* en = CBEnumInstanceNames(broker_, request.Context(), op, &rc);
        while (CMHasNext(en, &rc)) CMReturnObjectPath(request.Result(), CMGetNext(en, &rc).value.ref);
        CMRelease(en);
        delivered[t] += static_cast<int>(request.Recorded().items.size());
      }
    });
  }
  for (auto& th : threads) th.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(delivered[t], 2 * kRounds);
  // Per round: newObjectPath, enumerateInstanceNames, 3 hasNext, 2 getNext,
  // 2 returnObjectPath, release.
  EXPECT_EQ(om_->UpCalls(), static_cast<std::uint64_t>(kThreads * kRounds * 10));
}

}  // namespace
}  // namespace cimomtest
