// SPDX-License-Identifier: Apache-2.0
// Jobs done side by side come back in the order handed in, whichever finishes first; a pool
// ended with jobs still waiting ends without doing them.

#include "runtime/ordered_jobs.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace zur {
namespace {

struct Job {
    int number = 0;
    int result = 0;
};

TEST(OrderedJobsTest, JobsComeBackInTheOrderHandedInWhicheverIsDoneFirst) {
    for (const std::size_t threads : {1U, 3U, 8U}) {
        OrderedJobs<Job> jobs(threads, [](Job& job) {
            // The earlier jobs take longest, so that later ones are done before them.
            std::this_thread::sleep_for(std::chrono::microseconds((50 - job.number % 50) * 20));
            job.result = job.number * 2;
        });
        int had = 0;
        for (int i = 0; i < 200; ++i) {
            jobs.submit(std::make_unique<Job>(Job{i, 0}));
            if (jobs.pending() > 5) {
                const auto job = jobs.next();
                ASSERT_NE(job, nullptr);
                EXPECT_EQ(job->number, had);
                EXPECT_EQ(job->result, had * 2);
                ++had;
            }
        }
        while (const auto job = jobs.next()) {
            EXPECT_EQ(job->number, had);
            EXPECT_EQ(job->result, had * 2);
            ++had;
        }
        EXPECT_EQ(had, 200) << threads << " threads";
        EXPECT_EQ(jobs.pending(), 0U);
    }
}

TEST(OrderedJobsTest, EndingWithJobsWaitingDoesNotDoThem) {
    std::atomic<int> done{0};
    {
        OrderedJobs<Job> jobs(1, [&](Job&) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            ++done;
        });
        for (int i = 0; i < 10; ++i) {
            jobs.submit(std::make_unique<Job>());
        }
    }
    EXPECT_LT(done.load(), 10);
}

TEST(OrderedJobsTest, NothingHandedInIsNothingToHave) {
    OrderedJobs<Job> jobs(2, [](Job&) {});
    EXPECT_EQ(jobs.next(), nullptr);
}

} // namespace
} // namespace zur
