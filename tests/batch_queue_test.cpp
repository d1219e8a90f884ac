// SPDX-License-Identifier: Apache-2.0
// Batches handed between two threads: every batch sent arrives once, in order, however the two
// sides' speeds differ; either side stopping frees the other from its wait.

#include "runtime/batch_queue.h"

#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace zur {
namespace {

struct Numbers {
    std::vector<int> values;
};

TEST(BatchQueueTest, EveryBatchSentArrivesInOrderThroughTheFewThatGoRound) {
    BatchQueue<Numbers> queue(2);
    std::thread filling([&] {
        for (int i = 0; i < 1000; ++i) {
            Numbers* batch = queue.empty();
            ASSERT_NE(batch, nullptr);
            batch->values.assign({i, i + 1});
            queue.send(batch);
        }
        queue.close();
    });
    std::vector<int> had;
    while (Numbers* batch = queue.next()) {
        had.push_back(batch->values.front());
        queue.giveBack(batch);
    }
    filling.join();
    ASSERT_EQ(had.size(), 1000U);
    for (int i = 0; i < 1000; ++i) {
        EXPECT_EQ(had[static_cast<std::size_t>(i)], i);
    }
    EXPECT_FALSE(queue.stopped());
}

TEST(BatchQueueTest, StoppingFreesTheFillingSideWaitingForABatch) {
    BatchQueue<Numbers> queue(1);
    queue.send(queue.empty()); // the only batch, never given back
    std::thread filling([&] { EXPECT_EQ(queue.empty(), nullptr); });
    queue.stop();
    filling.join();
    EXPECT_EQ(queue.next(), nullptr); // a stopped queue hands on nothing more
}

TEST(BatchQueueTest, StoppingFreesTheEmptyingSideWaitingForABatch) {
    BatchQueue<Numbers> queue(1);
    std::thread emptying([&] { EXPECT_EQ(queue.next(), nullptr); });
    queue.stop();
    emptying.join();
    EXPECT_TRUE(queue.stopped());
    EXPECT_EQ(queue.empty(), nullptr);
}

} // namespace
} // namespace zur
