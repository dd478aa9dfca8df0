#pragma once
// A store in memory whose writes wait at a gate the test opens, so a test
// can hold the writer in the middle of a batch (a slow disk) and look at
// what queues meanwhile.
#include "RecordStore.h"

#include <condition_variable>
#include <map>
#include <mutex>
#include <set>

namespace blockfall::server::test {

class GatedStore final : public RecordStore {
public:
    std::optional<Record> Find(int level) override;
    std::vector<Record> Records(int maxLevel) override;
    std::shared_ptr<const std::string> FindRun(int level) override;
    bool RunHeldByAnother(const std::string&, const std::string&) override { return false; }
    std::vector<SubmitResult> SubmitBatch(const std::vector<Record>& records) override;
    bool IsSoleWriter() const override { return true; }
    bool AnswersFromMemory() const override { return true; }

    // Batches wait in SubmitBatch until Open; Close makes later ones wait.
    void Open();
    void Close();
    // Waits until a batch is waiting at the closed gate.
    void WaitForBatchAtGate();
    bool IsBatchAtGate();
    // A batch holding a record with this name fails as a whole.
    void Refuse(const std::string& name);

    // The size of each batch submitted, in order.
    std::vector<std::size_t> BatchSizes();

private:
    std::mutex mutex;
    std::condition_variable changed;
    bool open = true;
    bool batchAtGate = false;
    std::set<std::string> refused;
    std::map<int, Record> records;
    std::vector<std::size_t> batchSizes;
};

}  // namespace blockfall::server::test
