// SPDX-License-Identifier: Apache-2.0
// Jobs done side by side come back in the order handed in, whichever finishes first; a pool
// ended with jobs still waiting ends without doing them.

#include "runtime/ordered_jobs.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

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
        std::vector<Job> made(200);
        int had = 0;
        for (int i = 0; i < 200; ++i) {
            made[static_cast<std::size_t>(i)].number = i;
            jobs.submit(&made[static_cast<std::size_t>(i)]);
            // Once more than five jobs are outstanding, the earliest one is taken. next() must
            // return it even if later jobs finished first.
            if (jobs.pending() > 5) {
                Job* const job = jobs.next();
                ASSERT_NE(job, nullptr);
                EXPECT_EQ(job->number, had);
                EXPECT_EQ(job->result, had * 2);
                ++had;
            }
        }
        // After close(), next() keeps returning the remaining jobs in order, then null once none
        // are left.
        jobs.close();
        while (Job* const job = jobs.next()) {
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
    // The jobs outlive the pool's block, so the pointers handed in stay valid while the pool is
    // destroyed.
    std::vector<Job> made(10);
    {
        // One thread at 20 ms per job needs about 200 ms for all ten jobs. The block ends right
        // after the jobs are handed in, with neither close() nor next() called, and the pool's end
        // must leave some jobs undone.
        OrderedJobs<Job> jobs(1, [&](Job&) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            ++done;
        });
        for (Job& job : made) {
            jobs.submit(&job);
        }
    }
    EXPECT_LT(done.load(), 10);
}

TEST(OrderedJobsTest, JobsHandedInFromAnotherThreadAreHadUntilThePoolIsClosed) {
    OrderedJobs<Job> jobs(2, [](Job& job) { job.result = job.number + 1; });
    std::vector<Job> made(100);
    // Jobs are handed in from this thread, with short pauses, while the main thread takes results.
    // The main thread's next() must wait for each job rather than end early.
    std::thread handing([&] {
        for (std::size_t i = 0; i < made.size(); ++i) {
            made[i].number = static_cast<int>(i);
            jobs.submit(&made[i]);
            if (i % 10 == 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
        // Closing from the handing thread is what lets the main loop's next() return null after
        // the hundredth job.
        jobs.close();
    });
    int had = 0;
    while (Job* const job = jobs.next()) {
        EXPECT_EQ(job->number, had);
        EXPECT_EQ(job->result, had + 1);
        ++had;
    }
    handing.join();
    EXPECT_EQ(had, 100);
}

} // namespace
} // namespace zur
