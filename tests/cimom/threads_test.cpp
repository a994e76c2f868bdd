// Several threads calling through one object manager at once, each in its
// own request, and the broker's own thread services.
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
        while (CMHasNext(en, &rc))
          CMReturnObjectPath(request.Result(), CMGetNext(en, &rc).value.ref);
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

// A thread body: answers the address one past its argument.
void* OnePast(void* parm) { return static_cast<char*>(parm) + 1; }

TEST_F(CimomTest, ThreadServicesStartAndJoinAThread) {
  char text[] = "ab";
  CMPI_THREAD_TYPE thread = broker_->xft->newThread(OnePast, text, 0);
  ASSERT_NE(thread, nullptr);
  void* result = nullptr;
  EXPECT_EQ(broker_->xft->joinThread(thread, &result), 0);
  EXPECT_EQ(result, text + 1);
}

}  // namespace
}  // namespace cimomtest
