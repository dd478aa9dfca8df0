// Records that come with a run: the verifier child processes, their queue,
// and what the service stores and answers for each verdict. A fake verifier
// (a shell script) stands in for the game's, its verdict chosen by the
// claimed time, so these cases do not depend on the game's simulation.
#include "BestTimeService.h"
#include "CachedRecordStore.h"
#include "GameRequests.h"
#include "HttpServer.h"
#include "PostgresRecordStore.h"
#include "RawClient.h"
#include "ReplyText.h"
#include "ScratchPostgres.h"
#include "SqliteRecordStore.h"
#include "VerificationPool.h"
#include "common/RunField.h"
#include "support/TempDirectory.h"

#include "common/Md5.h"
#include "common/UrlText.h"
#include "engine/net/Http.h"

#include "common/Compression.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <future>
#include <optional>
#include <random>
#include <sstream>
#include <thread>

namespace blockfall::server::test {
namespace {

// The service under test is built with this secret and the request builders sign with it, so both
// sides must use the same value. The run digest case that signs with another text gets a refusal.
const std::string SECRET = "run secret";

// Verdicts by claimed time. It insists on exactly the arguments the server
// must pass, and on not seeing the secret in its environment. Each start
// adds a line to "replays" beside it.
constexpr const char* FAKE_VERIFIER = R"(#!/bin/sh
echo "$2 $4" >> "$(dirname "$0")/replays"
if ! { [ $# -eq 4 ] || { [ $# -eq 6 ] && [ "$5" = --data ]; }; } || [ "$1" != --level ] || [ "$3" != --time ]; then
  echo "error: usage"; exit 2
fi
level=$2
run=$(cat)
if [ -n "$BLOCKFALL_SECRET" ]; then echo "saw the secret"; exit 0; fi
case "$4" in
  9.5) if [ "$run" = "run of level $level" ]; then echo verified; exit 0; fi
       echo "refused: wrong-level: that run is another level's"; exit 1 ;;
  8.5) echo "refused: wrong-time: won in 8.6"; exit 1 ;;
  7.5) exec sleep 60 ;;
  6.5) kill -SEGV $$ ;;
  5.5) echo "all good"; exit 0 ;;
  4.5) echo "refused: made-up-code"; exit 1 ;;
  3.5) while :; do echo verified; done ;;
  2.5) while [ ! -e "$(dirname "$0")/release" ]; do sleep 0.01; done; echo verified; exit 0 ;;
  1.5) echo "error: internal"; exit 2 ;;
  0.5) printf '%s' "$run" > "$(dirname "$0")/received"; echo verified; exit 0 ;;
  10.5) { ulimit -t; ulimit -v; } > "$(dirname "$0")/limits"; echo verified; exit 0 ;;
  11.5) kill -KILL $PPID; exec sleep 60 ;;
esac
echo "error: unexpected time $4"; exit 2
)";

// The script looks for "release" in its own folder, so a test that writes that file into the same
// directory lets the runs with time 2.5 go on.
std::string WriteFakeVerifier(const TempDirectory& directory) {
    const std::string path = directory.File("fake-verify");
    // The unnamed stream is closed at the end of this statement, which flushes the script to disk.
    // A file still open for writing could not be executed on Linux.
    std::ofstream(path) << FAKE_VERIFIER;
    ::chmod(path.c_str(), 0755);
    return path;
}

// How often the fake verifier was started.
int Replays(const TempDirectory& directory) {
    std::ifstream in(directory.File("replays"));
    int lines = 0;
    for (std::string line; std::getline(in, line);) ++lines;
    return lines;
}

// How runs start: spawned one by one, or forked by a fork server.
enum class Start { Spawned, Forked };

std::string StartName(const testing::TestParamInfo<Start>& info) { return info.param == Start::Forked ? "Forked" : "Spawned"; }

// The fake verifier as the pool starts it: forked, the program is a
// wrapper that starts the test fork server with the fake as its runs.
VerificationPool::Options FakeOptions(const std::string& program, Start start = Start::Spawned) {
    VerificationPool::Options options;
    options.program = program;
    options.forkServer = start == Start::Forked;
    if (options.forkServer) {
        options.program = program + "-server";
        std::ofstream(options.program) << "#!/bin/sh\nexec '" << BLOCKFALL_FAKE_VERIFY_SERVER << "' '" << program << "' \"$@\"\n";
        ::chmod(options.program.c_str(), 0755);
    }
    options.workers = 4;
    options.maxQueued = 16;
    options.timeout = std::chrono::seconds(20);
    return options;
}

// A run text as the pool takes it: compressed, as it came in its field.
std::shared_ptr<const std::string> Packed(const std::string& run) {
    return std::make_shared<const std::string>(common::ZlibCompress(run));
}

VerificationPool::Verdict VerifyNow(VerificationPool& verifier, int level, const std::string& time, const std::string& run) {
    auto verdict = std::make_shared<std::promise<VerificationPool::Verdict>>();
    EXPECT_TRUE(
        verifier.Queue(level, time, Packed(run), [verdict](VerificationPool::Verdict v) { verdict->set_value(std::move(v)); }));
    return verdict->get_future().get();
}

class VerificationPoolTest : public testing::TestWithParam<Start> {};

TEST_P(VerificationPoolTest, VerdictComesFromTheVerifiersLineAndExitStatus) {
    TempDirectory directory;
    ServerLog log{-1};
    VerificationPool::Options options = FakeOptions(WriteFakeVerifier(directory), GetParam());
    options.timeout = std::chrono::seconds(3);  // the one that hangs costs this long
    VerificationPool verifier(options, log);
    using Outcome = VerificationPool::Outcome;
    const struct {
        const char* what;
        int level;
        const char* time;
        std::string run;
        Outcome outcome;
        const char* code;  // Refused only
    } cases[] = {
        {"verified", 3, "9.5", "run of level 3", Outcome::Verified, ""},
        {"run for another level", 4, "9.5", "run of level 3", Outcome::Refused, "wrong-level"},
        {"refused with detail", 3, "8.5", "run", Outcome::Refused, "wrong-time"},
        {"large run through the pipe", 3, "9.5", std::string(3 << 20, 'x'), Outcome::Refused, "wrong-level"},
        {"empty run", 3, "8.5", "", Outcome::Refused, "wrong-time"},
        {"hangs past the time-out", 3, "7.5", "run", Outcome::Busy, ""},
        {"crashes", 3, "6.5", "run", Outcome::Failed, ""},
        {"prints garbage with exit 0", 3, "5.5", "run", Outcome::Failed, ""},
        {"unknown refusal code", 3, "4.5", "run", Outcome::Failed, ""},
        {"floods its output", 3, "3.5", "run", Outcome::Failed, ""},
        {"internal error", 3, "1.5", "run", Outcome::Failed, ""},
    };
    std::vector<std::future<VerificationPool::Verdict>> verdicts;
    for (const auto& c : cases) {
        auto verdict = std::make_shared<std::promise<VerificationPool::Verdict>>();
        verdicts.push_back(verdict->get_future());
        ASSERT_TRUE(verifier.Queue(c.level, c.time, Packed(c.run),
                                   [verdict](VerificationPool::Verdict v) { verdict->set_value(std::move(v)); }));
    }
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].what);
        const VerificationPool::Verdict verdict = verdicts[i].get();
        EXPECT_EQ(verdict.outcome, cases[i].outcome) << verdict.code;
        if (cases[i].outcome == Outcome::Refused) EXPECT_EQ(verdict.code, cases[i].code);
        if (cases[i].outcome == Outcome::Failed) EXPECT_FALSE(verdict.code.empty());
    }
}

TEST_P(VerificationPoolTest, ChildGetsTheDataFolderAndNotTheSecret) {
    TempDirectory directory;
    ServerLog log{-1};
    VerificationPool::Options options = FakeOptions(WriteFakeVerifier(directory), GetParam());
    options.dataDirectory = directory.Path();
    // Set before the first run: a fork server started then must not pass it on either.
    setenv("BLOCKFALL_SECRET", "do not pass on", 1);
    VerificationPool verifier(options, log);
    for (int run = 0; run < 2; ++run) {
        const auto verdict = VerifyNow(verifier, 2, "9.5", "run of level 2");
        EXPECT_EQ(verdict.outcome, VerificationPool::Outcome::Verified) << "the child saw the secret: " << verdict.line;
    }
    unsetenv("BLOCKFALL_SECRET");
}

// Runs wait compressed and are inflated piece by piece into the child:
// a long one arrives whole and in order, and bytes that do not inflate
// never reach a verifier as some other run.
TEST_P(VerificationPoolTest, ChildReadsTheInflatedRunWhole) {
    TempDirectory directory;
    ServerLog log{-1};
    VerificationPool verifier(FakeOptions(WriteFakeVerifier(directory), GetParam()), log);
    // Several of the inflater's pieces and of the pipe's buffer, no two lines alike.
    std::string run;
    for (int frame = 0; run.size() < (3u << 20); ++frame) run += "0.016666668 h=1 m=" + std::to_string(frame) + ",0\n";
    run.pop_back();  // the fake's $(cat) drops the last newline
    EXPECT_EQ(VerifyNow(verifier, 2, "0.5", run).outcome, VerificationPool::Outcome::Verified);
    std::ifstream in(directory.File("received"), std::ios::binary);
    const std::string received((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(received.size(), run.size());
    EXPECT_TRUE(received == run) << "the run reached the child changed";

    std::string cut = common::ZlibCompress(run);
    cut.resize(cut.size() / 2);
    auto verdict = std::make_shared<std::promise<VerificationPool::Verdict>>();
    ASSERT_TRUE(verifier.Queue(2, "9.5", std::make_shared<const std::string>(cut),
                               [verdict](VerificationPool::Verdict v) { verdict->set_value(std::move(v)); }));
    const VerificationPool::Verdict failed = verdict->get_future().get();
    EXPECT_EQ(failed.outcome, VerificationPool::Outcome::Failed);
    EXPECT_EQ(failed.code, "the run does not inflate");
}

TEST_P(VerificationPoolTest, MissingVerifierFailsWithoutHarm) {
    TempDirectory directory;
    ServerLog log{-1};
    VerificationPool::Options options = FakeOptions(directory.File("no-such-verifier"), GetParam());
    options.program = directory.File("no-such-verifier");
    VerificationPool verifier(options, log);
    const auto verdict = VerifyNow(verifier, 1, "9.5", "run");
    EXPECT_EQ(verdict.outcome, VerificationPool::Outcome::Failed);
    EXPECT_NE(verdict.code.find("cannot start"), std::string::npos) << verdict.code;
}

TEST_P(VerificationPoolTest, QueueIsBoundedAndStopAnswersWhatWaits) {
    TempDirectory directory;
    const std::string program = WriteFakeVerifier(directory);
    ServerLog log{-1};
    const struct {
        unsigned workers;
        std::size_t maxQueued;
    } cases[] = {{1, 2}, {2, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.workers) + " workers, queue " + std::to_string(c.maxQueued));
        VerificationPool::Options options = FakeOptions(program, GetParam());
        options.workers = c.workers;
        options.maxQueued = c.maxQueued;
        VerificationPool verifier(options, log);
        std::vector<std::future<VerificationPool::Verdict>> verdicts;
        // Runs with 2.5 hold their worker until "release" exists (never).
        auto queue = [&] {
            auto verdict = std::make_shared<std::promise<VerificationPool::Verdict>>();
            const bool queued = verifier.Queue(1, "2.5", Packed("run"),
                                               [verdict](VerificationPool::Verdict v) { verdict->set_value(std::move(v)); });
            if (queued) verdicts.push_back(verdict->get_future());
            return queued;
        };
        for (unsigned i = 0; i < c.workers; ++i) ASSERT_TRUE(queue()) << "an idle worker refused a run";
        // Time for the workers to take theirs; then maxQueued may wait.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        for (std::size_t i = 0; i < c.maxQueued; ++i) ASSERT_TRUE(queue());
        EXPECT_FALSE(queue()) << "a run past the queue was taken";

        // Stopping kills the children under way and answers the waiting runs.
        verifier.Stop();
        for (auto& verdict : verdicts) EXPECT_EQ(verdict.get().outcome, VerificationPool::Outcome::Busy);
        EXPECT_FALSE(verifier.Queue(1, "9.5", Packed("run"), [](VerificationPool::Verdict) {}));
    }
}

// The limits are the child's own, whoever starts it: CPU seconds from the
// time-out (rounded up), the address space as given.
TEST_P(VerificationPoolTest, ChildRunsWithinItsLimits) {
    TempDirectory directory;
    ServerLog log{-1};
    VerificationPool::Options options = FakeOptions(WriteFakeVerifier(directory), GetParam());
    options.timeout = std::chrono::milliseconds(2'500);
    options.memoryBytes = std::size_t{512} << 20;
    VerificationPool verifier(options, log);
    ASSERT_EQ(VerifyNow(verifier, 1, "10.5", "run").outcome, VerificationPool::Outcome::Verified);
    std::ifstream in(directory.File("limits"));
    std::string cpu, memory;
    std::getline(in, cpu);
    std::getline(in, memory);
    EXPECT_EQ(cpu, "3");
#ifndef BLOCKFALL_SANITIZED
    EXPECT_EQ(memory, std::to_string(512 * 1024));
#endif
}

INSTANTIATE_TEST_SUITE_P(Starts, VerificationPoolTest, testing::Values(Start::Spawned, Start::Forked), StartName);

// A fork server that dies fails the runs it held, as a crashed verifier
// does; the next run is served by a new one.
TEST(VerificationForkServerTest, ServerThatDiesIsStartedAgain) {
    TempDirectory directory;
    ServerLog log{-1};
    VerificationPool verifier(FakeOptions(WriteFakeVerifier(directory), Start::Forked), log);
    EXPECT_EQ(VerifyNow(verifier, 1, "9.5", "run of level 1").outcome, VerificationPool::Outcome::Verified);
    const auto killed = VerifyNow(verifier, 1, "11.5", "run");
    EXPECT_EQ(killed.outcome, VerificationPool::Outcome::Failed);
    EXPECT_EQ(killed.code, "the verifier's fork server ended");
    EXPECT_EQ(VerifyNow(verifier, 1, "9.5", "run of level 1").outcome, VerificationPool::Outcome::Verified);
}

// The service with the fake verifier: what each submission answers and
// what it leaves stored.
class VerifiedRecordTest : public testing::Test {
protected:
    // The false lets plain records through beside those with a run. A test that needs another rule
    // calls UseVerifier again.
    VerifiedRecordTest()
        : store(std::make_unique<SqliteRecordStore>(directory.File("records.sqlite"))),
          verifier(FakeOptions(WriteFakeVerifier(directory)), log),
          service(store, *SharedSecret::FromText(SECRET), 50, 2, log) {
        service.UseVerifier(&verifier, false);
    }

    // The pool goes first because its Stop still answers waiting runs, and the service should be
    // there to receive those answers.
    ~VerifiedRecordTest() override {
        verifier.Stop();
        service.Stop();
    }

    // Hands a request straight to the service without a network and blocks until it answers, even
    // if the answer comes from a verifier thread. Capturing the local promise by reference works
    // because the function waits for the callback.
    BestTimeService::Reply Call(const std::string& method, std::string_view target, const std::string& body) {
        std::promise<BestTimeService::Reply> reply;
        service.Handle({method, std::string(target), body},
                       [&](BestTimeService::Reply answer) { reply.set_value(std::move(answer)); });
        return reply.get_future().get();
    }

    BestTimeService::Reply Post(std::string_view path, const Fields& fields) {
        return Call("POST", path, common::FormEncode(fields));
    }

    // Handles without waiting for the answer.
    std::future<BestTimeService::Reply> Send(std::string_view path, const Fields& fields) {
        auto reply = std::make_shared<std::promise<BestTimeService::Reply>>();
        auto answered = reply->get_future();
        const std::string body = common::FormEncode(fields);
        service.Handle({"POST", path, body}, [reply](BestTimeService::Reply answer) { reply->set_value(std::move(answer)); });
        return answered;
    }

    std::string Find(int level) { return common::UrlUnescape(Post(BestTimeService::FIND_PATH, FindFields(level, SECRET)).body); }

    // The order of these members matters. The directory is made first, as the store and the script
    // are put into it, and it is destroyed last, when the objects using its files are gone.
    TempDirectory directory;
    ServerLog log{-1};
    CachedRecordStore store;
    VerificationPool verifier;
    BestTimeService service;
};

// The steps share one store and build on each other, so their order is part of the test. A plain
// 20 is replaced by a verified 9.5, and a plain 9 finally beats that and takes level 3 off the
// verified list along with its run.
TEST_F(VerifiedRecordTest, VerdictDecidesWhatIsStoredAndServed) {
    // The refused and failed claims for level 3 use 8.5, 6.5 and 5.5, which would all beat the
    // stored 9.5. That the record stays at 9.5 therefore shows that nothing was stored, not merely
    // that the time was too slow.
    const struct {
        const char* what;
        std::string_view path;
        int level;
        const char* time;
        const char* run;  // null: a plain record
        int status;
        const char* body;
        const char* find;      // level 3 afterwards
        const char* verified;  // GET /verified afterwards
        int runStatus;         // GET /run/3 afterwards
    } steps[] = {
        {"plain record", BestTimeService::ADD_PATH, 3, "20", nullptr, 200, "ok", "3,Ann,20", "", 404},
        {"verified run", BestTimeService::REPLACE_PATH, 3, "9.5", "run of level 3", 200, "ok verified", "3,Ann,9.5", "3", 200},
        {"run for another level", BestTimeService::ADD_PATH, 4, "9.5", "run of level 3", 422, "refused: wrong-level", "3,Ann,9.5",
         "3", 200},
        {"run in another time", BestTimeService::REPLACE_PATH, 3, "8.5", "run of level 3", 422, "refused: wrong-time",
         "3,Ann,9.5", "3", 200},
        {"verifier crashes", BestTimeService::REPLACE_PATH, 3, "6.5", "run of level 3", 500, "error", "3,Ann,9.5", "3", 200},
        {"verifier prints garbage", BestTimeService::REPLACE_PATH, 3, "5.5", "run of level 3", 500, "error", "3,Ann,9.5", "3",
         200},
        {"verified but not better", BestTimeService::REPLACE_PATH, 3, "9.5", "run of level 3", 200, "kept", "3,Ann,9.5", "3",
         200},
        {"another level verified", BestTimeService::ADD_PATH, 1, "9.5", "run of level 1", 200, "ok verified", "3,Ann,9.5", "1,3",
         200},
        {"plain record beats the verified one", BestTimeService::REPLACE_PATH, 3, "9", nullptr, 200, "ok", "3,Ann,9", "1", 404},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        // A null run chooses the plain form, which lacks the run field and its digest.
        const Fields fields = step.run ? RunSubmitFields(step.level, "Ann", step.time, step.run, SECRET)
                                       : SubmitFields(step.level, "Ann", step.time, SECRET);
        const auto reply = Post(step.path, fields);
        EXPECT_EQ(reply.status, step.status);
        EXPECT_EQ(reply.body, step.body);
        // Level 3 is looked up even after steps for levels 4 and 1, which must leave it alone.
        EXPECT_EQ(Find(3), step.find);
        const auto verified = Call("GET", BestTimeService::VERIFIED_PATH, "");
        EXPECT_EQ(verified.status, 200);
        // The list is in order of level, not of arrival: level 1 is verified after level 3, yet
        // the reply is "1,3".
        EXPECT_EQ(verified.body, step.verified);
        const auto run = Call("GET", "/run/3", "");
        EXPECT_EQ(run.status, step.runStatus);
        EXPECT_EQ(run.body, step.runStatus == 200 ? "run of level 3" : "no run");
    }
    // The page marks the verified record, and only that one.
    const auto page = Call("GET", "/", "");
    // The search stops at the start of the title, so the wording of the mark can change freely.
    EXPECT_NE(page.body.find("<td>1</td><td>Ann</td><td class=\"time\">9.5</td><td class=\"mark\"><span title="),
              std::string::npos)
        << page.body;
    // Level 3 was verified earlier in the steps, but its record is now the plain 9, so the mark
    // must have gone with the old record.
    EXPECT_NE(page.body.find("<td>3</td><td>Ann</td><td class=\"time\">9</td><td class=\"mark\"></td>"), std::string::npos)
        << page.body;
}

// A captured request sent again and again: a time no better than the
// stored record is answered "kept" from the record alone, however many
// arrive at once, and never starts the verifier.
TEST_F(VerifiedRecordTest, NoBetterTimeIsKeptWithoutReplay) {
    ASSERT_EQ(Post(BestTimeService::ADD_PATH, RunSubmitFields(3, "Ann", "9.5", "run of level 3", SECRET)).body, "ok verified");
    ASSERT_EQ(Post(BestTimeService::ADD_PATH, SubmitFields(4, "Bob", "8", SECRET)).body, "ok");
    ASSERT_EQ(Replays(directory), 1);
    const struct {
        const char* what;
        std::string_view path;
        Fields fields;
    } cases[] = {
        {"the verified run again", BestTimeService::REPLACE_PATH, RunSubmitFields(3, "Ann", "9.5", "run of level 3", SECRET)},
        {"slower than the verified run", BestTimeService::ADD_PATH,
         RunSubmitFields(3, "Eve", "20", "Eve's run of level 3", SECRET)},
        {"as fast as a plain record", BestTimeService::REPLACE_PATH, RunSubmitFields(4, "Eve", "8", "run of level 4", SECRET)},
        {"slower than a plain record", BestTimeService::REPLACE_PATH, RunSubmitFields(4, "Eve", "9.5", "run of level 4", SECRET)},
    };
    // Far more than the workers and the queue hold, all from one client.
    constexpr int COPIES = 40;
    std::vector<std::future<BestTimeService::Reply>> replies;
    for (int copy = 0; copy < COPIES; ++copy) {
        for (const auto& c : cases) replies.push_back(Send(c.path, c.fields));
    }
    for (std::size_t i = 0; i < replies.size(); ++i) {
        SCOPED_TRACE(cases[i % std::size(cases)].what);
        const auto reply = replies[i].get();
        EXPECT_EQ(reply.status, 200);
        EXPECT_EQ(reply.body, "kept");
    }
    EXPECT_EQ(Replays(directory), 1) << "a run that could not win was replayed";
    EXPECT_EQ(Find(3), "3,Ann,9.5");
    EXPECT_EQ(Find(4), "4,Bob,8");
    EXPECT_EQ(Call("GET", BestTimeService::VERIFIED_PATH, "").body, "3");
}

// A run another holder's record was verified with, as GET /run serves it,
// filed under another name is refused as a copy on any level, without a
// replay; its holder sending it again is not a copy. A captured plain
// record moved to another level no longer holds back the verified run
// there. For either store.
class CopiedRunTest : public testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        if (GetParam()) {
            if (!ScratchPostgres::IsConfigured()) GTEST_SKIP() << ScratchPostgres::URL_VARIABLE << " not set";
            postgres.emplace();
            store = std::make_unique<PostgresRecordStore>(postgres->Url(), 4);
        } else {
            store = std::make_unique<CachedRecordStore>(std::make_unique<SqliteRecordStore>(directory.File("records.sqlite")));
        }
        verifier.emplace(FakeOptions(WriteFakeVerifier(directory)), log);
        service.emplace(*store, *SharedSecret::FromText(SECRET), 50, 2, log);
        service->UseVerifier(&*verifier, false);
    }

    void TearDown() override {
        if (verifier) verifier->Stop();
        if (service) service->Stop();
    }

    BestTimeService::Reply Call(const std::string& method, const std::string& target, const Fields& fields = {}) {
        std::promise<BestTimeService::Reply> reply;
        service->Handle({method, target, common::FormEncode(fields)},
                        [&](BestTimeService::Reply answer) { reply.set_value(std::move(answer)); });
        return reply.get_future().get();
    }

    std::string Find(int level) {
        return common::UrlUnescape(Call("POST", std::string(BestTimeService::FIND_PATH), FindFields(level, SECRET)).body);
    }

    TempDirectory directory;
    ServerLog log{-1};
    std::optional<ScratchPostgres> postgres;
    std::unique_ptr<RecordStore> store;
    std::optional<VerificationPool> verifier;
    std::optional<BestTimeService> service;
};

TEST_P(CopiedRunTest, RunOfAnotherHolderIsADuplicate) {
    const std::string path(BestTimeService::ADD_PATH);
    ASSERT_EQ(Call("POST", path, RunSubmitFields(3, "Ann", "9.5", "run of level 3", SECRET)).body, "ok verified");
    const std::string served = Call("GET", "/run/3").body;
    ASSERT_EQ(served, "run of level 3");
    const struct {
        const char* what;
        Fields fields;
        const char* reply;
        int replays;  // the verifier's starts so far
    } steps[] = {
        {"filed under another name", RunSubmitFields(3, "Eve", "9.5", served, SECRET), "refused: duplicate", 1},
        {"and claimed faster", RunSubmitFields(3, "Eve", "8.5", served, SECRET), "refused: duplicate", 1},
        {"on another level", RunSubmitFields(4, "Eve", "9.5", served, SECRET), "refused: duplicate", 1},
        {"with other line ends and a position", RunSubmitFields(3, "Eve", "9.5", served + " at=1.000,2.000\r\n", SECRET),
         "refused: duplicate", 1},
        {"its holder again", RunSubmitFields(3, "Ann", "9.5", served, SECRET), "kept", 1},
        {"its holder on another level", RunSubmitFields(4, "Ann", "9.5", served, SECRET), "refused: wrong-level", 2},
        {"another run", RunSubmitFields(4, "Eve", "9.5", "run of level 4", SECRET), "ok verified", 3},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        EXPECT_EQ(Call("POST", path, step.fields).body, step.reply);
        EXPECT_EQ(Replays(directory), step.replays);
    }
    EXPECT_EQ(Find(3), "3,Ann,9.5");
    EXPECT_EQ(Find(4), "4,Eve,9.5");
    EXPECT_EQ(Call("POST", path, RunSubmitFields(5, "Eve", "9.5", served, SECRET)).status, 422);
}

TEST_P(CopiedRunTest, ReplayedPlainRecordDoesNotHoldBackAVerifiedRun) {
    const std::string path(BestTimeService::ADD_PATH);
    const Fields captured = SubmitFields(2, "Ada", "34.56789", SECRET);
    ASSERT_EQ(Call("POST", path, captured).body, "ok");
    const Fields resplit = {{"levelPost", "3"}, {"namePost", "Ada3"}, {"timePost", "4.56789"}, captured[3]};
    const auto forged = Call("POST", path, resplit);
    EXPECT_EQ(forged.status, 409);
    EXPECT_EQ(forged.body, "refused: replayed");
    EXPECT_EQ(Call("POST", path, RunSubmitFields(3, "Ann", "9.5", "run of level 3", SECRET)).body, "ok verified");
    EXPECT_EQ(Find(3), "3,Ann,9.5");
    // The same name and time again on another level, with its run, is
    // taken: the run proves it.
    EXPECT_EQ(Call("POST", path, RunSubmitFields(5, "Ann", "9.5", "run of level 5", SECRET)).body, "ok verified");
    // Its plain part alone is not.
    EXPECT_EQ(Call("POST", path, SubmitFields(6, "Ann", "9.5", SECRET)).body, "refused: replayed");
}

INSTANTIATE_TEST_SUITE_P(Stores, CopiedRunTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Postgres" : "CachedSqlite"; });

// A store read off the network threads, as PostgreSQL is, whose reads
// may fail.
class ReadOffThreadStore final : public RecordStore {
public:
    explicit ReadOffThreadStore(const std::string& path) : inner(path) {}
    std::optional<Record> Find(int level) override {
        if (failReads) throw Failure("the database is gone");
        return inner.Find(level);
    }
    std::vector<Record> Records(int maxLevel) override { return inner.Records(maxLevel); }
    std::shared_ptr<const std::string> FindRun(int level) override { return inner.FindRun(level); }
    bool RunHeldByAnother(const std::string& inputDigest, const std::string& holder) override {
        if (failReads) throw Failure("the database is gone");
        return inner.RunHeldByAnother(inputDigest, holder);
    }
    std::vector<SubmitResult> SubmitBatch(const std::vector<Record>& records) override { return inner.SubmitBatch(records); }
    bool IsSoleWriter() const override { return true; }

    std::atomic<bool> failReads{false};

private:
    SqliteRecordStore inner;
};

// With a store that may block, the look at the record happens on a worker
// and decides the same; a look that fails replays nothing either.
TEST(VerifiedRecordOffThreadTest, NoBetterTimeIsKeptWithoutReplay) {
    TempDirectory directory;
    ServerLog log{-1};
    ReadOffThreadStore store(directory.File("records.sqlite"));
    VerificationPool verifier(FakeOptions(WriteFakeVerifier(directory)), log);
    BestTimeService service(store, *SharedSecret::FromText(SECRET), 50, 2, log);
    service.UseVerifier(&verifier, false);
    auto send = [&](const Fields& fields) {
        auto reply = std::make_shared<std::promise<BestTimeService::Reply>>();
        auto answered = reply->get_future();
        const std::string body = common::FormEncode(fields);
        service.Handle({"POST", BestTimeService::REPLACE_PATH, body},
                       [reply](BestTimeService::Reply answer) { reply->set_value(std::move(answer)); });
        return answered;
    };
    ASSERT_EQ(send(RunSubmitFields(3, "Ann", "9.5", "run of level 3", SECRET)).get().body, "ok verified");
    std::vector<std::future<BestTimeService::Reply>> replies;
    for (int copy = 0; copy < 40; ++copy) replies.push_back(send(RunSubmitFields(3, "Ann", "9.5", "run of level 3", SECRET)));
    for (auto& reply : replies) EXPECT_EQ(reply.get().body, "kept");
    EXPECT_EQ(Replays(directory), 1);
    // A better time is still replayed (and here refused by the verifier).
    EXPECT_EQ(send(RunSubmitFields(3, "Eve", "8.5", "Eve's run of level 3", SECRET)).get().body, "refused: wrong-time");
    EXPECT_EQ(Replays(directory), 2);
    store.failReads = true;
    const auto failed = send(RunSubmitFields(3, "Eve", "8.5", "Eve's run of level 3", SECRET)).get();
    EXPECT_EQ(failed.status, 500);
    EXPECT_EQ(failed.body, "error");
    EXPECT_EQ(Replays(directory), 2);
    verifier.Stop();
    service.Stop();
}

// The look before the replay does not decide alone: a better record
// stored while a run is replayed still wins when the verified one is
// written.
TEST_F(VerifiedRecordTest, RecordStoredDuringTheReplayIsComparedAtTheWrite) {
    auto replayed = Send(BestTimeService::ADD_PATH, RunSubmitFields(6, "Ann", "2.5", "run", SECRET));  // waits for "release"
    EXPECT_EQ(Post(BestTimeService::ADD_PATH, SubmitFields(6, "Bob", "2", SECRET)).body, "ok");
    std::ofstream(directory.File("release")) << "go";
    const auto reply = replayed.get();
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body, "kept");
    EXPECT_EQ(Find(6), "6,Bob,2");
    EXPECT_EQ(Replays(directory), 1);
}

TEST_F(VerifiedRecordTest, BrokenRunFieldsAreRefusedAsBadRun) {
    std::string noise(common::RunField::MAX_COMPRESSED_BYTES + 3, '\0');
    std::mt19937 random(7);
    for (char& c : noise) c = static_cast<char>(random());
    const std::string good = common::RunField::Encode("run of level 2");
    const struct {
        const char* what;
        Fields fields;
    } cases[] = {
        {"not base64", RunFieldSubmitFields(2, "Ann", "9.5", "@@@@", SECRET)},
        {"base64 without its padding", RunFieldSubmitFields(2, "Ann", "9.5", good.substr(0, good.find('=')), SECRET)},
        {"base64 with a line break", RunFieldSubmitFields(2, "Ann", "9.5", good.substr(0, 4) + "\n" + good.substr(4), SECRET)},
        {"not zlib", RunFieldSubmitFields(2, "Ann", "9.5", "aGVsbG8gd29ybGQ=", SECRET)},
        {"zlib cut short",
         RunFieldSubmitFields(2, "Ann", "9.5", common::RunField::Encode(std::string(1000, 'r')).substr(0, 12), SECRET)},
        {"empty", RunFieldSubmitFields(2, "Ann", "9.5", "", SECRET)},
        {"inflates past 4 MiB", RunSubmitFields(2, "Ann", "9.5", std::string(common::RunField::MAX_TEXT_BYTES + 1, '0'), SECRET)},
        {"over 256 KiB compressed", RunSubmitFields(2, "Ann", "9.5", noise, SECRET)},
        {"run digest with another secret",
         [&] {
             Fields fields = RunSubmitFields(2, "Ann", "9.5", "run of level 2", SECRET);
             fields.back() = RunSubmitFields(2, "Ann", "9.5", "run of level 2", "guessed").back();
             return fields;
         }()},
        {"run digest without separators",
         [&] {
             Fields fields = RunSubmitFields(2, "Ann", "9.5", "run of level 2", SECRET);
             fields.back().second = common::Md5Hex("2Ann9.5" + good + SECRET);
             return fields;
         }()},
        {"run without its digest",
         [&] {
             Fields fields = RunSubmitFields(2, "Ann", "9.5", "run of level 2", SECRET);
             fields.pop_back();
             return fields;
         }()},
        {"run digest for another level",
         [&] {
             Fields fields = RunSubmitFields(3, "Ann", "9.5", "run of level 2", SECRET);
             Fields other = RunSubmitFields(2, "Ann", "9.5", "run of level 2", SECRET);
             other.back() = fields.back();
             return other;
         }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto reply = Post(BestTimeService::ADD_PATH, c.fields);
        EXPECT_EQ(reply.status, 400);
        EXPECT_EQ(reply.body, "refused: bad-run");
    }
    EXPECT_EQ(Find(2), "zero");
    // The same run, sent properly, is taken: the cases above failed for
    // their one fault alone.
    EXPECT_EQ(Post(BestTimeService::ADD_PATH, RunSubmitFields(2, "Ann", "9.5", "run of level 2", SECRET)).body, "ok verified");
}

TEST_F(VerifiedRecordTest, RequireRunRefusesPlainRecordsOnly) {
    // Replaces the fixture's setting: with true, a submission without a run is turned away with
    // 403.
    service.UseVerifier(&verifier, true);
    const auto plain = Post(BestTimeService::ADD_PATH, SubmitFields(5, "Ann", "20", SECRET));
    EXPECT_EQ(plain.status, 403);
    EXPECT_EQ(plain.body, "refused: run-required");
    EXPECT_EQ(Find(5), "zero");
    EXPECT_EQ(Post(BestTimeService::ADD_PATH, RunSubmitFields(5, "Ann", "9.5", "run of level 5", SECRET)).body, "ok verified");
    EXPECT_EQ(Find(5), "5,Ann,9.5");
    // A forged plain record cannot clear the verified one either.
    EXPECT_EQ(Post(BestTimeService::REPLACE_PATH, SubmitFields(5, "Eve", "1", SECRET)).status, 403);
    EXPECT_EQ(Call("GET", BestTimeService::VERIFIED_PATH, "").body, "5");
}

// A replay cut off before its verdict (time-out, stop) says nothing of the
// run: the game hears busy and may send it again; nothing is stored.
TEST_F(VerifiedRecordTest, ReplayCutOffAnswersBusy) {
    auto reply = Send(BestTimeService::ADD_PATH, RunSubmitFields(5, "Ann", "2.5", "run of level 5", SECRET));
    while (Replays(directory) == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    verifier.Stop();
    const BestTimeService::Reply cut = reply.get();
    EXPECT_EQ(cut.status, 503);
    EXPECT_EQ(cut.body, ReplyText::BUSY);
    EXPECT_EQ(Find(5), "zero");
}

// Without a verifier a run cannot be checked. It must not be stored as a plain record instead, so
// the level stays empty.
TEST_F(VerifiedRecordTest, ServiceWithoutVerifierAnswersErrorForRuns) {
    service.UseVerifier(nullptr, false);
    const auto reply = Post(BestTimeService::ADD_PATH, RunSubmitFields(5, "Ann", "9.5", "run of level 5", SECRET));
    EXPECT_EQ(reply.status, 500);
    EXPECT_EQ(Find(5), "zero");
}

// Over the network: a full verification queue answers 503 at once while
// finds keep being answered, and the queued runs complete afterwards.
TEST(VerifyEndpointTest, FullQueueAnswersBusyWhileFindsAreServed) {
    TempDirectory directory;
    // The test owns this descriptor. It is closed after the inner block, when the log and
    // everything writing to it are gone, and the file is read only after that.
    const int logFile = ::open(directory.File("server.log").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    {
        ServerLog log(logFile);
        CachedRecordStore store(std::make_unique<SqliteRecordStore>(directory.File("records.sqlite")));
        VerificationPool::Options options = FakeOptions(WriteFakeVerifier(directory));
        options.workers = 1;
        options.maxQueued = 1;
        // It has to outlast everything up to the writing of "release", or the two held runs would
        // fail instead of being verified.
        options.timeout = std::chrono::seconds(30);
        VerificationPool verifier(options, log);
        BestTimeService service(store, *SharedSecret::FromText(SECRET), 50, 2, log);
        service.UseVerifier(&verifier, false);
        // Port 0 lets the system pick a free port, which is why the address is put together only
        // after Start.
        HttpServer server(service, log, "127.0.0.1", 0, 2);
        server.Start();
        const std::string base = "http://127.0.0.1:" + std::to_string(server.Port());
        engine::HttpClient client;
        // Returns before the answer is there. The request makes progress only while the client is
        // polled, through pollFor or WaitFor.
        auto post = [&](const std::string& path, const Fields& fields) { return client.PostForm(base + path, fields); };
        // The client sends only while polled: give a request time to arrive.
        auto pollFor = [&](std::chrono::milliseconds span) {
            const auto until = std::chrono::steady_clock::now() + span;
            while (std::chrono::steady_clock::now() < until) {
                client.Poll();
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        };

        // Level 1's run holds the one worker (the fake waits for "release"),
        // level 2's fills the queue.
        const auto first = post("/zarvel/add_time.php?", RunSubmitFields(1, "Ann", "2.5", "run", SECRET));
        // Gives the worker time to take level 1's run before level 2's arrives. Otherwise both
        // could compete for the single waiting place, and it would not be certain that the third
        // is the one refused.
        pollFor(std::chrono::milliseconds(300));
        const auto second = post("/zarvel/add_time.php?", RunSubmitFields(2, "Bob", "2.5", "run", SECRET));
        pollFor(std::chrono::milliseconds(300));
        const auto third = post("/zarvel/add_time.php?", RunSubmitFields(3, "Cid", "2.5", "run", SECRET));
        WaitFor(client, third);
        EXPECT_EQ(third->Status(), 503);
        EXPECT_EQ(third->Text(), "busy");
        // Still open, so the 503 was given while both earlier runs were pending and not after one
        // had finished.
        EXPECT_FALSE(first->IsDone());
        EXPECT_FALSE(second->IsDone());
        // Levels 1 and 2 are pending and level 3 was turned away, so none of them has a record
        // yet.
        for (int level : {1, 2, 3}) {
            const auto find = post("/zarvel/find_time.php?", FindFields(level, SECRET));
            WaitFor(client, find);
            EXPECT_EQ(find->Status(), 200);
            EXPECT_EQ(find->Text(), "zero");
        }
        // A run near the size the game may send gets through to a
        // verdict (its body is far past the limit of other requests).
        std::string bigRun;
        // Random numbers keep the run from compressing to almost nothing. The text ends just past
        // 150000 characters, below the 256 KiB limit even if it did not shrink.
        std::mt19937 random(11);
        while (bigRun.size() < 150'000) bigRun += std::to_string(random()) + " h=0\n";
        const auto big = post("/zarvel/replace_time.php?", RunSubmitFields(5, "Eve", "8.5", bigRun, SECRET));
        WaitFor(client, big);
        // Busy rather than a complaint about size: the large body was read and got as far as the
        // queue.
        EXPECT_EQ(big->Status(), 503) << "the queue is still full";
        EXPECT_EQ(big->Text(), "busy");

        // Plain records do not wait for the verifier either.
        const auto plain = post("/zarvel/add_time.php?", SubmitFields(4, "Dee", "30", SECRET));
        WaitFor(client, plain);
        EXPECT_EQ(plain->Text(), "ok");

        // Frees both runs. The worker finishes level 1's and then starts level 2's, whose script
        // finds the file already there.
        std::ofstream(directory.File("release")) << "go";
        WaitFor(client, first);
        WaitFor(client, second);
        EXPECT_EQ(first->Text(), "ok verified");
        EXPECT_EQ(second->Text(), "ok verified");
        // The same request again, now with the queue empty. A refusal for the time can only come
        // from the verifier, so the large run did reach it.
        const auto bigAgain = post("/zarvel/replace_time.php?", RunSubmitFields(5, "Eve", "8.5", bigRun, SECRET));
        WaitFor(client, bigAgain);
        EXPECT_EQ(bigAgain->Status(), 422);
        EXPECT_EQ(bigAgain->Text(), "refused: wrong-time");
        // Requests are cut off first, then the pool answers what it still holds, and the service
        // that receives those answers stops last.
        server.Stop();
        verifier.Stop();
        service.Stop();
    }
    ::close(logFile);

    // One line per verdict, with level and result, and never the run's
    // field or its digest.
    const Fields sent = RunSubmitFields(1, "Ann", "2.5", "run", SECRET);
    std::ifstream in(directory.File("server.log"));
    std::stringstream text;
    text << in.rdbuf();
    const std::string logText = text.str();
    EXPECT_NE(logText.find("verify level 1: verified"), std::string::npos) << logText;
    EXPECT_NE(logText.find("verify level 2: verified"), std::string::npos) << logText;
    // The requests turned away as busy leave a trace in the log too.
    EXPECT_NE(logText.find("503"), std::string::npos) << logText;
    // Fields 4 and 5 are the encoded run and its digest. They are rebuilt from the values of the
    // first request, so they match what was sent for level 1.
    EXPECT_EQ(logText.find(sent[4].second), std::string::npos) << logText;
    EXPECT_EQ(logText.find(sent[5].second), std::string::npos) << logText;
}

// One address sending many runs that would each beat the record holds at
// most its budget of replays and hears "busy" for the rest at once, while
// another player's upload is still queued and verified.
TEST(VerifyEndpointTest, OneClientsFloodLeavesRoomForOthers) {
    TempDirectory directory;
    ServerLog log{-1};
    CachedRecordStore store(std::make_unique<SqliteRecordStore>(directory.File("records.sqlite")));
    VerificationPool verifier(FakeOptions(WriteFakeVerifier(directory)), log);
    BestTimeService service(store, *SharedSecret::FromText(SECRET), 50, 2, log);
    service.UseVerifier(&verifier, false, 2);
    HttpServer server(service, log, "127.0.0.1", 0, 2);
    server.Start();
    auto rawPost = [](const Fields& fields) {
        const std::string body = common::FormEncode(fields);
        return "POST /zarvel/add_time.php? HTTP/1.1\r\nHost: x\r\nContent-Type: application/x-www-form-urlencoded\r\n"
               "Connection: close\r\nContent-Length: " +
               std::to_string(body.size()) + "\r\n\r\n" + body;
    };

    // Runs of 2.5 hold their replay until "release" exists: the flood's
    // first two hold the flooder's whole budget.
    constexpr std::size_t FLOOD = 50;
    const std::string flood = rawPost(RunSubmitFields(7, "Eve", "2.5", "run", SECRET));
    std::vector<std::unique_ptr<RawClient>> flooders;
    for (std::size_t i = 0; i < FLOOD; ++i) {
        flooders.push_back(std::make_unique<RawClient>(server.Port(), "127.0.0.2"));
        ASSERT_TRUE(flooders.back()->Connected());
        flooders.back()->Send(flood);
    }
    std::vector<std::string> replies(FLOOD);
    std::vector<bool> answered(FLOOD, false);
    std::size_t busy = 0;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);  // a hang, not a speed check
    while (busy < FLOOD - 2 && std::chrono::steady_clock::now() < giveUp) {
        for (std::size_t i = 0; i < FLOOD; ++i) {
            if (answered[i]) continue;
            bool closed = false;
            replies[i] += flooders[i]->Read(std::chrono::milliseconds(1), closed);
            if (!closed) continue;
            answered[i] = true;
            EXPECT_EQ(replies[i].substr(0, 12), "HTTP/1.1 503") << replies[i];
            EXPECT_EQ(replies[i].substr(replies[i].size() - 4), "busy") << replies[i];
            ++busy;
        }
    }
    EXPECT_EQ(busy, FLOOD - 2);

    // Another address is served while the flood is held.
    engine::HttpClient client;
    const std::string base = "http://127.0.0.1:" + std::to_string(server.Port());
    const auto honest =
        client.PostForm(base + "/zarvel/add_time.php?", RunSubmitFields(8, "Dee", "9.5", "run of level 8", SECRET));
    WaitFor(client, honest);
    EXPECT_EQ(honest->Status(), 200);
    EXPECT_EQ(honest->Text(), "ok verified");

    // Released, the flood's two replays end: one stores, the other is no
    // longer better; and the flooder's budget is free again.
    std::ofstream(directory.File("release")) << "go";
    std::vector<std::string> held;
    for (std::size_t i = 0; i < FLOOD; ++i) {
        if (answered[i]) continue;
        bool closed = false;
        const std::string reply = replies[i] + flooders[i]->Read(std::chrono::seconds(30), closed);
        EXPECT_TRUE(closed);
        held.push_back(reply.substr(reply.rfind("\r\n\r\n") + 4));
    }
    std::sort(held.begin(), held.end());
    EXPECT_EQ(held, (std::vector<std::string>{"kept", "ok verified"}));
    RawClient again(server.Port(), "127.0.0.2");
    again.Send(rawPost(RunSubmitFields(9, "Eve", "9.5", "run of level 9", SECRET)));
    bool closed = false;
    EXPECT_NE(again.Read(std::chrono::seconds(30), closed, "ok verified").find("ok verified"), std::string::npos);
    EXPECT_EQ(Replays(directory), 4) << "the flood started more replays than its budget";
    server.Stop();
    verifier.Stop();
    service.Stop();
}

// Behind a trusted proxy the budget is the forwarded client's: two players
// behind it each have their own, and a flooder cannot borrow more by
// naming itself in a header sent straight to the server.
TEST(VerifyEndpointTest, TheReplayBudgetFollowsTheAddressATrustedProxyForwards) {
    TempDirectory directory;
    ServerLog log{-1};
    CachedRecordStore store(std::make_unique<SqliteRecordStore>(directory.File("records.sqlite")));
    VerificationPool::Options options = FakeOptions(WriteFakeVerifier(directory));
    options.workers = 8;  // Every held replay runs; the budget alone answers busy.
    VerificationPool verifier(options, log);
    BestTimeService service(store, *SharedSecret::FromText(SECRET), 50, 2, log);
    service.UseVerifier(&verifier, false, 2);
    HttpServer server(service, log, "127.0.0.1", 0, 2, {}, {boost::asio::ip::make_address("127.0.0.2")});
    server.Start();
    auto rawPost = [](const Fields& fields, const std::string& forwardedFor) {
        const std::string body = common::FormEncode(fields);
        return "POST /zarvel/add_time.php? HTTP/1.1\r\nHost: x\r\nContent-Type: application/x-www-form-urlencoded\r\n"
               "X-Forwarded-For: " +
               forwardedFor + "\r\nConnection: close\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    };
    const struct {
        const char* from;
        std::string forwardedFor;
        int level;
        const char* time;  // 2.5 holds its replay until "release"; 9.5 is verified at once.
        const char* reply;
    } steps[] = {
        {"127.0.0.2", "10.0.0.1", 7, "2.5", nullptr},  // 10.0.0.1's whole budget, held
        {"127.0.0.2", "10.0.0.1", 6, "2.5", nullptr},
        {"127.0.0.2", "10.0.0.1", 8, "9.5", "busy"},
        {"127.0.0.2", "10.0.0.9, 10.0.0.1", 8, "9.5", "busy"},  // what it says of itself changes nothing
        {"127.0.0.2", "10.0.0.2", 8, "9.5", "ok verified"},     // another player behind the proxy
        {"127.0.0.3", "10.0.0.1", 11, "2.5", nullptr},          // not a proxy: its own budget,
        {"127.0.0.3", "10.0.0.2", 9, "2.5", nullptr},
        {"127.0.0.3", "10.0.0.3", 10, "9.5", "busy"},      // whatever it forwards
        {"127.0.0.2", "2001:db8::1", 12, "2.5", nullptr},  // an IPv6 client owns its /64
        {"127.0.0.2", "2001:db8::2", 13, "2.5", nullptr},
        {"127.0.0.2", "2001:db8::ffff:3", 14, "9.5", "busy"},
        {"127.0.0.2", "2001:db8:0:1::1", 14, "9.5", "ok verified"},
    };
    std::vector<std::unique_ptr<RawClient>> held;
    for (const auto& step : steps) {
        SCOPED_TRACE(std::string(step.from) + " for " + step.forwardedFor);
        auto raw = std::make_unique<RawClient>(server.Port(), step.from);
        ASSERT_TRUE(raw->Connected());
        raw->Send(rawPost(RunSubmitFields(step.level, "Eve", step.time, "run of level " + std::to_string(step.level), SECRET),
                          step.forwardedFor));
        bool closed = false;
        const std::string reply = raw->Read(step.reply ? std::chrono::seconds(30) : std::chrono::milliseconds(300), closed);
        if (!step.reply) {
            EXPECT_FALSE(closed) << reply;
            held.push_back(std::move(raw));
            continue;
        }
        EXPECT_TRUE(closed);
        EXPECT_EQ(reply.substr(reply.rfind("\r\n\r\n") + 4), step.reply) << reply;
    }
    std::ofstream(directory.File("release")) << "go";
    for (auto& raw : held) {
        bool closed = false;
        EXPECT_NE(raw->Read(std::chrono::seconds(30), closed).find("ok verified"), std::string::npos);
    }
    server.Stop();
    verifier.Stop();
    service.Stop();
}

}  // namespace
}  // namespace blockfall::server::test
