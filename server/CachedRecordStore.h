#pragma once

#include "RecordStore.h"

#include <map>
#include <memory>
#include <shared_mutex>

namespace blockfall::server {

// Keeps every record of a store that only this process writes in memory:
// finds and table reads never touch the disk, writes go through to the
// store first and update memory only once they are durable.
class CachedRecordStore final : public RecordStore {
public:
    // Reads all records of store, which must be the sole writer. Throws Failure.
    explicit CachedRecordStore(std::unique_ptr<RecordStore> store);

    std::optional<Record> Find(int level) override;
    std::vector<Record> Records(int maxLevel) override;
    std::shared_ptr<const std::string> FindRun(int level) override;
    bool RunHeldByAnother(const std::string& inputDigest, const std::string& holder) override;
    std::vector<SubmitResult> SubmitBatch(const std::vector<Record>& records) override;
    bool IsSoleWriter() const override { return true; }
    bool AnswersFromMemory() const override { return true; }

private:
    // Drops the input digest of a record about to be replaced; mutex held.
    void Forget(const Record& replaced);

    std::unique_ptr<RecordStore> store;
    std::shared_mutex mutex;
    std::map<int, Record> records;
    // The level of each verified record by its input digest.
    std::multimap<std::string, int> levelsByInputs;
};

}  // namespace blockfall::server
