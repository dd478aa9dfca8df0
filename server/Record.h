#pragma once

#include <memory>
#include <string>

namespace blockfall::server {

// One level's global best: who holds it and in how many seconds.
struct Record {
    int level = 0;
    std::string name;   // The real name, UTF-8, unescaped.
    float time = 0.0f;  // Seconds, single precision as the game measures it.
    // Its run was replayed and completed the level in exactly this time.
    bool verified = false;
    // The verified run as it came, zlib-compressed; null for a plain record.
    // Shared, so copies of a record never copy a run. Find and Records of a
    // store that does not answer from memory leave it null (see FindRun).
    std::shared_ptr<const std::string> run;
    // The digest the add or replace was signed with (RecordDigest, lowercase
    // hex). Each is taken once (see RecordStore::SubmitResult::Replayed);
    // empty: nothing to check.
    std::string digest;
    // The digest of the run's inputs (RunInputs) for a verified record:
    // another holder's run with the same inputs is a copy. Empty otherwise.
    std::string inputDigest;
};

}  // namespace blockfall::server
