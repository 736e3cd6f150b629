// The worker pool: every item done exactly once by a worker in range, errors carried to the caller, and
// a pool resized or torn down between calls keeps working or stops cleanly.
#include "engine/core/job_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <vector>

namespace rumble {
namespace {

class JobPoolTest : public ::testing::TestWithParam<int> {};

TEST_P(JobPoolTest, EveryItemOnceByAWorkerInRange) {
  JobPool pool(GetParam());
  ASSERT_EQ(pool.workers(), GetParam());
  for (std::size_t count : {std::size_t{1}, std::size_t{7}, std::size_t{1000}, std::size_t{4099}}) {
    std::vector<std::atomic<int>> hits(count);
    std::atomic<bool> badWorker{false};
    // Many calls back to back, as one frame of the crowd makes them.
    for (int round = 0; round < 20; ++round)
      pool.parallelFor(count, 16, [&](std::size_t b, std::size_t e, int w) {
        if (w < 0 || w >= pool.workers()) badWorker = true;
        for (std::size_t i = b; i < e; ++i) hits[i].fetch_add(1);
      });
    for (std::size_t i = 0; i < count; ++i) ASSERT_EQ(hits[i].load(), 20) << "item " << i << " of " << count;
    EXPECT_FALSE(badWorker);
  }
}

TEST_P(JobPoolTest, AnErrorInAJobReachesTheCallerAfterTheOtherItems) {
  JobPool pool(GetParam());
  std::atomic<int> done{0};
  EXPECT_THROW(pool.parallelFor(200, 1,
                                [&](std::size_t b, std::size_t, int) {
                                  if (b == 50) throw std::runtime_error("bad item");
                                  ++done;
                                }),
               std::runtime_error);
  EXPECT_EQ(done.load(), 199);
  // And the pool still works afterwards.
  std::atomic<int> again{0};
  pool.parallelFor(100, 4, [&](std::size_t b, std::size_t e, int) { again += static_cast<int>(e - b); });
  EXPECT_EQ(again.load(), 100);
}

INSTANTIATE_TEST_SUITE_P(Workers, JobPoolTest, ::testing::Values(1, 2, 8));

TEST(JobPool, ResizedBetweenCallsAndDestroyedWhileIdle) {
  JobPool pool(4);
  for (int workers : {1, 3, 8, 2}) {
    pool.resize(workers);
    EXPECT_EQ(pool.workers(), workers);
    std::atomic<int> sum{0};
    pool.parallelFor(500, 8, [&](std::size_t b, std::size_t e, int) { sum += static_cast<int>(e - b); });
    EXPECT_EQ(sum.load(), 500);
  }
  // Created and dropped at once: the helpers must still stop and join.
  for (int i = 0; i < 20; ++i) JobPool(6);
}

}  // namespace
}  // namespace rumble
