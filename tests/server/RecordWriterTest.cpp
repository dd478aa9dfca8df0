// The store's one writer: writes that queue while a batch syncs go together
// into the next one, nobody hears of a write before its batch is stored,
// and a full queue refuses at once.
#include "GatedStore.h"
#include "RecordWriter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>

namespace blockfall::server::test {
namespace {

using Result = std::optional<RecordStore::SubmitResult>;

// The store and log belong to the fixture and each writer to a test body, so a writer is always
// destroyed before the store it writes to.
class RecordWriterTest : public testing::Test {
protected:
    // Queues a write whose result arrives in the returned future.
    std::future<Result> Queue(RecordWriter& writer, Record record) {
        // A promise can only be moved; sharing it keeps the callback copyable and lets this
        // function fulfil it too.
        auto promise = std::make_shared<std::promise<Result>>();
        auto result = promise->get_future();
        const bool queued = writer.Queue(std::move(record), [promise](Result r) { promise->set_value(r); });
        // A refused write never gets its callback, so the future is filled here. A refused write
        // and a failed one therefore both read as nullopt.
        if (!queued) promise->set_value(std::nullopt);
        return result;
    }

    static bool IsDone(std::future<Result>& result) {
        // A wait of zero only looks and never blocks.
        return result.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    }

    ServerLog log{-1};
    GatedStore store;
};

// Ann's 20 is held at the gate as a batch of one, and the four writes queued behind it form the
// second batch. Within that batch, records for one level are judged in order: 15 beats 20, 18
// loses to 15, and 12 beats 15.
TEST_F(RecordWriterTest, WritesQueuedDuringASyncShareTheNextBatch) {
    RecordWriter writer(store, 100, log);
    store.Close();
    auto first = Queue(writer, {1, "Ann", 20.0f});
    // Without this wait the later writes could join Ann's batch, and the sizes would not be 1 and
    // 4.
    store.WaitForBatchAtGate();
    // The first batch is "syncing": these wait, and nobody is answered.
    std::vector<std::future<Result>> waiting;
    const float times[] = {15.0f, 18.0f, 12.0f};  // level 1: better, worse, better
    for (float time : times) waiting.push_back(Queue(writer, {1, "Bob", time}));
    waiting.push_back(Queue(writer, {2, "Cid", 9.0f}));
    EXPECT_FALSE(IsDone(first));
    for (auto& result : waiting) EXPECT_FALSE(IsDone(result));

    store.Open();
    EXPECT_EQ(first.get(), RecordStore::SubmitResult::Stored);
    const RecordStore::SubmitResult expected[] = {RecordStore::SubmitResult::Stored, RecordStore::SubmitResult::Kept,
                                                  RecordStore::SubmitResult::Stored, RecordStore::SubmitResult::Stored};
    for (std::size_t i = 0; i < waiting.size(); ++i) EXPECT_EQ(waiting[i].get(), expected[i]) << i;
    EXPECT_EQ(store.BatchSizes(), (std::vector<std::size_t>{1, 4}));
    EXPECT_EQ(store.Find(1)->time, 12.0f);
}

TEST_F(RecordWriterTest, AFullQueueRefusesAtOnceAndTheQueuedStillLand) {
    // Room for two waiting writes. The batch already taken by the writer does not count, so Ann is
    // at the gate while Bob and Cid fill the queue.
    RecordWriter writer(store, 2, log);
    store.Close();
    auto syncing = Queue(writer, {1, "Ann", 5.0f});
    // Ann must have left the queue first, or Cid could be the one refused.
    store.WaitForBatchAtGate();
    auto second = Queue(writer, {2, "Bob", 5.0f});
    auto third = Queue(writer, {3, "Cid", 5.0f});
    // No room: refused while the writer is still stuck.
    EXPECT_FALSE(writer.Queue({4, "Dee", 5.0f}, [](Result) { ADD_FAILURE() << "a refused write was answered"; }));
    store.Open();
    // get blocks until each result arrives, so the queue is empty before the next write is tried.
    for (auto* result : {&syncing, &second, &third}) EXPECT_EQ(result->get(), RecordStore::SubmitResult::Stored);
    EXPECT_FALSE(store.Find(4).has_value());
    // Room again once the batch is out.
    EXPECT_EQ(Queue(writer, {4, "Dee", 5.0f}).get(), RecordStore::SubmitResult::Stored);
}

// The store fails any batch that holds "Bad" as a whole. For Bob and Cid to come out stored, the
// writer has to submit them again apart from it.
TEST_F(RecordWriterTest, ARecordTheStoreRefusesFailsAloneNotItsWholeBatch) {
    RecordWriter writer(store, 100, log);
    store.Refuse("Bad");
    store.Close();
    auto first = Queue(writer, {1, "Ann", 5.0f});
    store.WaitForBatchAtGate();
    auto good = Queue(writer, {2, "Bob", 5.0f});
    auto bad = Queue(writer, {3, "Bad", 5.0f});
    auto alsoGood = Queue(writer, {4, "Cid", 5.0f});
    store.Open();
    EXPECT_EQ(first.get(), RecordStore::SubmitResult::Stored);
    EXPECT_EQ(good.get(), RecordStore::SubmitResult::Stored);
    // A write the store failed is still answered, with nullopt, so its caller is not left waiting.
    EXPECT_EQ(bad.get(), std::nullopt);
    EXPECT_EQ(alsoGood.get(), RecordStore::SubmitResult::Stored);
    EXPECT_FALSE(store.Find(3).has_value());
}

TEST_F(RecordWriterTest, StopWritesWhatIsQueuedAndRefusesLaterWrites) {
    std::vector<std::future<Result>> results;
    {
        RecordWriter writer(store, 100, log);
        store.Close();
        results.push_back(Queue(writer, {1, "Ann", 5.0f}));
        store.WaitForBatchAtGate();
        for (int level = 2; level <= 5; ++level) results.push_back(Queue(writer, {level, "Bob", 5.0f}));
        // The gate is opened from a second thread because this one may be blocked in Stop until
        // the queue is written. The short sleep lets Stop begin while the batch is still held.
        std::thread opener([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            store.Open();
        });
        writer.Stop();
        opener.join();
        EXPECT_FALSE(writer.Queue({9, "Late", 1.0f}, [](Result) { ADD_FAILURE() << "answered after Stop"; }));
    }
    // The writer is gone by now, so each result must have been delivered before it went.
    for (auto& result : results) EXPECT_EQ(result.get(), RecordStore::SubmitResult::Stored);
    // Levels 1 to 5 and not 9: the late write left nothing behind.
    EXPECT_EQ(store.Records(50).size(), 5u);
}

}  // namespace
}  // namespace blockfall::server::test
