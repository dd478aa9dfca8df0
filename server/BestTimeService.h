#pragma once

#include "RecordStore.h"
#include "RecordWriter.h"
#include "ReplayBudget.h"
#include "ServerLog.h"
#include "SharedSecret.h"
#include "VerificationPool.h"

#include "common/BestTimeRequests.h"

#include <boost/asio/ip/address.hpp>
#include <boost/asio/thread_pool.hpp>

#include <functional>
#include <string>
#include <string_view>

namespace blockfall::server {

// What the server answers, independent of the connection it came on: the
// game's find, add, replace and table requests, and the page at "/".
class BestTimeService {
public:
    static constexpr std::string_view FIND_PATH = common::PathOf(common::FIND_TIME_TARGET);
    static constexpr std::string_view ADD_PATH = common::PathOf(common::ADD_TIME_TARGET);
    static constexpr std::string_view REPLACE_PATH = common::PathOf(common::REPLACE_TIME_TARGET);
    static constexpr std::string_view READ_PATH = common::PathOf(common::READ_TIME_TARGET);
    static constexpr std::string_view RUN_PATH = common::RUN_TARGET;  // followed by the level
    static constexpr std::string_view VERIFIED_PATH = common::VERIFIED_TARGET;
    // 200 "ok" when the store answers, 503 when it cannot be reached.
    static constexpr std::string_view HEALTH_PATH = "/healthz";

    // Views of the connection's own request, valid during Handle only.
    struct Request {
        std::string_view method;
        std::string_view target;  // Path and query, as on the request line.
        std::string_view body;
        // Whose request it is (see HttpSession::ClientOf): replays are
        // budgeted per client.
        boost::asio::ip::address client = {};
    };

    struct Reply {
        int status = 200;
        std::string_view contentType = "text/plain; charset=utf-8";  // Always a literal.
        std::string body;
        std::string allow;        // The Allow header of a 405.
        std::string note;         // Why it was refused, for the log line only.
        bool retryAfter = false;  // A 503 the client may try again after a second.
    };

    using Done = std::function<void(Reply)>;

    // Writes that may wait for the store's writer before new ones are
    // answered 503.
    static constexpr std::size_t DEFAULT_WRITE_QUEUE = 4096;

    // workerThreads run the reads that may block (a store that does not
    // answer from memory); writes go to the store's one writer.
    BestTimeService(RecordStore& store, SharedSecret secret, int maxLevel, unsigned workerThreads, const ServerLog& log,
                    std::size_t maxQueuedWrites = DEFAULT_WRITE_QUEUE);
    ~BestTimeService();
    BestTimeService(const BestTimeService&) = delete;
    BestTimeService& operator=(const BestTimeService&) = delete;

    // Submitted runs go to verifier (null: a run is answered "error"),
    // at most replaysPerClient of one client at once; with requireRun a
    // record without a run is refused. Call before serving.
    void UseVerifier(VerificationPool* verifier, bool requireRun,
                     std::size_t replaysPerClient = ReplayBudget::DEFAULT_PER_CLIENT);

    // Calls done exactly once: on this thread when the answer needs no
    // blocking work, else later on a worker thread.
    void Handle(const Request& request, Done done);

    // Waits for the store calls under way and the queued writes; later
    // requests get no answer.
    void Stop();

private:
    // Runs work, on a worker thread unless inline, and answers with its
    // reply; a store failure answers 500 "error", an unreachable store 503.
    void Run(bool inlineWork, std::function<Reply()> work, Done done);

    void Find(const class FormFields& form, Done done);
    void Submit(const FormFields& form, const boost::asio::ip::address& client, Done done);
    void Table(const FormFields& form, Done done);
    void Page(Done done);
    void ServeRun(std::string_view levelText, Done done);
    void ServeVerified(Done done);
    // Answers "refused: duplicate" when another holder's record has a run
    // with the same inputs, "kept" when record is no better than the stored
    // one, else queues its run for a replay under client's budget.
    void Replay(Record record, boost::asio::ip::address client, std::string timeText, Done done);
    void ServeHealth(Done done);
    // Stores record and answers storedText, "kept" when it did not beat
    // the record, or "refused: replayed" when its digest had been taken.
    void Store(Record record, const char* storedText, Done done);

    RecordStore& store;
    SharedSecret secret;
    int maxLevel;
    const ServerLog& log;
    VerificationPool* verifier = nullptr;
    bool requireRun = false;
    std::shared_ptr<ReplayBudget> budget;
    boost::asio::thread_pool workers;
    RecordWriter writer;
};

}  // namespace blockfall::server
