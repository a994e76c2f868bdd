// Live-object counting by CMPI type: how many objects of a type are alive now
// and the most that were alive at once since the counters were reset.
#include <thread>
#include <vector>

#include "fixture.h"

namespace cimomtest {
namespace {

using testcimom::Request;

class LiveObjects : public CimomTest {
 protected:
  // Makes an empty array that the live Request owns, so a test may drop the pointer without a
  // leak.
  CMPIArray* NewArray() {
    CMPIStatus rc{};
    CMPIArray* array = CMNewArray(broker_, 0, CMPI_instance, &rc);
    EXPECT_EQ(rc.rc, CMPI_RC_OK);
    return array;
  }
};

TEST_F(LiveObjects, ReleaseLowersTheCountButNotThePeak) {
  Request request(*om_);
  om_->ResetCounters();
  CMPIArray* first = NewArray();
  CMPIArray* second = NewArray();
  EXPECT_EQ(om_->ObjectsAlive("CMPIArray"), 2u);
  CMRelease(first);
  CMRelease(second);
  // The count has gone 2, 1, 0 and is now 1 again; the peak stays at the 2 reached before the
  // releases.
  NewArray();
  EXPECT_EQ(om_->ObjectsAlive("CMPIArray"), 1u);
  EXPECT_EQ(om_->PeakObjectsAlive("CMPIArray"), 2u);
  EXPECT_EQ(om_->PeakObjectsAlive("CMPIEnumeration"), 0u);
}

TEST_F(LiveObjects, ObjectsDieWithTheirRequest) {
  {
    Request request(*om_);
    NewArray();
    NewArray();
    EXPECT_EQ(om_->ObjectsAlive("CMPIArray"), 2u);
  }
  EXPECT_EQ(om_->ObjectsAlive("CMPIArray"), 0u);
  EXPECT_EQ(om_->PeakObjectsAlive("CMPIArray"), 2u);
}

TEST_F(LiveObjects, ResetStartsThePeakAtTheObjectsAliveThen) {
  Request request(*om_);
  CMPIArray* first = NewArray();
  NewArray();
  NewArray();
  CMRelease(first);
  // Three arrays were alive at once before this, but one was released, so the new peak starts at 2
  // and the next array lifts it to 3.
  om_->ResetCounters();
  EXPECT_EQ(om_->PeakObjectsAlive("CMPIArray"), 2u);
  NewArray();
  EXPECT_EQ(om_->PeakObjectsAlive("CMPIArray"), 3u);
}

TEST_F(LiveObjects, AnArrayHandedOutByAnEnumerationGoesWithIt) {
  Request request(*om_);
  om_->ResetCounters();
  CMPIStatus rc{};
  CMPIEnumeration* fans =
      CBEnumInstances(broker_, request.Context(), Path("root/cimv2:CIM_Fan"), nullptr, &rc);
  ASSERT_EQ(rc.rc, CMPI_RC_OK);
  // The array belongs to the enumeration, so it must not be released on its own; releasing `fans`
  // below ends both.
  ASSERT_NE(CMToArray(fans, &rc), nullptr);
  EXPECT_EQ(om_->ObjectsAlive("CMPIEnumeration"), 1u);
  EXPECT_EQ(om_->ObjectsAlive("CMPIArray"), 1u);
  CMRelease(fans);
  EXPECT_EQ(om_->ObjectsAlive("CMPIEnumeration"), 0u);
  EXPECT_EQ(om_->ObjectsAlive("CMPIArray"), 0u);
  EXPECT_EQ(om_->PeakObjectsAlive("CMPIArray"), 1u);
}

TEST_F(LiveObjects, CountsEachTypeApartAndKnowsNoOtherName) {
  Request request(*om_);
  om_->ResetCounters();
  CMPIStatus rc{};
  CMNewString(broker_, "x", &rc);
  NewArray();
  EXPECT_EQ(om_->ObjectsAlive("CMPIString"), 1u);
  EXPECT_EQ(om_->ObjectsAlive("CMPIArray"), 1u);
  EXPECT_EQ(om_->ObjectsAlive("CMPIInstance"), 0u);
  // Counters go by the full CMPI type name; a name without a counter, the empty name included,
  // gives 0.
  EXPECT_EQ(om_->ObjectsAlive("Array"), 0u);
  EXPECT_EQ(om_->PeakObjectsAlive(""), 0u);
}

TEST_F(LiveObjects, ConcurrentRequestsCountEveryObject) {
  constexpr int kThreads = 4;
  constexpr int kArraysEach = 50;
  om_->ResetCounters();
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([this] {
      Request request(*om_);
      for (int i = 0; i < kArraysEach; ++i) CMNewArray(broker_, 0, CMPI_instance, nullptr);
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(om_->ObjectsAlive("CMPIArray"), 0u);
  // Each thread keeps its arrays until its Request ends, so one thread alone reaches 50. How far
  // the threads overlap is left to the scheduler; all four together can reach at most 4 * 50 =
  // 200.
  EXPECT_GE(om_->PeakObjectsAlive("CMPIArray"), static_cast<std::size_t>(kArraysEach));
  EXPECT_LE(om_->PeakObjectsAlive("CMPIArray"), static_cast<std::size_t>(kThreads * kArraysEach));
}

}  // namespace
}  // namespace cimomtest
