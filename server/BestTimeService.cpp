#include "BestTimeService.h"

#include "FormFields.h"
#include "PlayerName.h"
#include "RecordDigest.h"
#include "RecordPage.h"
#include "ReplyText.h"
#include "RunInputs.h"

#include "common/RunField.h"
#include "common/TimeText.h"
#include "common/UrlText.h"

#include <boost/asio/post.hpp>

#include <charconv>

namespace blockfall::server {

namespace {

// The note carries the reason for the log, while the body stays the general failure text unless
// the caller replaces it afterwards.
BestTimeService::Reply Refuse(int status, std::string note) {
    BestTimeService::Reply reply;
    reply.status = status;
    reply.body = ReplyText::FAILED;
    reply.note = std::move(note);
    return reply;
}

// A refusal the game reads: "refused: CODE".
BestTimeService::Reply RefuseRecord(int status, const std::string& code, std::string note) {
    BestTimeService::Reply reply = Refuse(status, std::move(note));
    reply.body = ReplyText::Refused(code);
    return reply;
}

BestTimeService::Reply Text(std::string body) {
    BestTimeService::Reply reply;
    reply.body = std::move(body);
    return reply;
}

// Plain decimal digits only: no sign, no blanks, nothing after them.
std::optional<int> ParseLevel(std::string_view text, int maxLevel) {
    // Nine digits reach at most 999999999, which fits a 32-bit int, so from_chars cannot overflow
    // and its result needs no check. Leading zeros pass: "007" is level 7.
    if (text.empty() || text.size() > 9) return std::nullopt;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
    }
    int level = 0;
    std::from_chars(text.data(), text.data() + text.size(), level);
    if (level < 1 || level > maxLevel) return std::nullopt;
    return level;
}

// The database is down or restarting: the client may try again shortly.
BestTimeService::Reply Unavailable() {
    BestTimeService::Reply reply = Refuse(503, "store unavailable");
    reply.retryAfter = true;
    return reply;
}

}  // namespace

BestTimeService::BestTimeService(RecordStore& store, SharedSecret secret, int maxLevel, unsigned workerThreads,
                                 const ServerLog& log, std::size_t maxQueuedWrites)
    : store(store),
      secret(std::move(secret)),
      maxLevel(maxLevel),
      log(log),
      workers(workerThreads == 0 ? 1 : workerThreads),
      writer(store, maxQueuedWrites, log) {}

// Waits while the members still exist, because queued work holds this and uses the store and the
// log.
BestTimeService::~BestTimeService() { Stop(); }

void BestTimeService::Stop() {
    writer.Stop();
    workers.join();
}

void BestTimeService::UseVerifier(VerificationPool* verifier, bool requireRun, std::size_t replaysPerClient) {
    this->verifier = verifier;
    this->requireRun = requireRun;
    budget = ReplayBudget::Make(replaysPerClient);
}

void BestTimeService::Handle(const Request& request, Done done) {
    const std::string_view target(request.target);
    const std::string_view path = target.substr(0, target.find('?'));
    const bool page = path == "/";
    const bool run = path.rfind(RUN_PATH, 0) == 0;
    const bool verified = path == VERIFIED_PATH;
    const bool health = path == HEALTH_PATH;
    if (page || run || verified || health) {
        if (request.method != "GET") {
            Reply reply = Refuse(405, "method not allowed");
            reply.allow = "GET";
            return done(std::move(reply));
        }
        if (run) return ServeRun(path.substr(std::string_view(RUN_PATH).size()), std::move(done));
        if (verified) return ServeVerified(std::move(done));
        if (health) return ServeHealth(std::move(done));
        return Page(std::move(done));
    }
    const bool find = path == FIND_PATH;
    const bool submit = path == ADD_PATH || path == REPLACE_PATH;
    const bool table = path == READ_PATH;
    if (!find && !submit && !table) {
        Reply reply = Refuse(404, "unknown path");
        reply.body = "not found";
        return done(std::move(reply));
    }
    if (request.method != "POST") {
        Reply reply = Refuse(405, "method not allowed");
        reply.allow = "POST";
        return done(std::move(reply));
    }
    const auto form = FormFields::Parse(request.body);
    if (!form) return done(Refuse(400, "malformed form"));
    if (find) return Find(*form, std::move(done));
    if (submit) return Submit(*form, request.client, std::move(done));
    return Table(*form, std::move(done));
}

void BestTimeService::Find(const FormFields& form, Done done) {
    const std::string* levelPost = form.Get(common::LEVEL_FIELD);
    const std::string* hashPost = form.Get(common::HASH_FIELD);
    if (!levelPost || !hashPost) return done(Refuse(400, "missing field"));
    if (!secret.Signs(common::FindSignedText(*levelPost), *hashPost)) return done(Refuse(403, "digest mismatch"));
    const auto level = ParseLevel(*levelPost, maxLevel);
    if (!level) return done(Refuse(400, "bad level"));
    Run(
        store.AnswersFromMemory(), [this, level = *level] { return Text(ReplyText::Find(store.Find(level))); }, std::move(done));
}

void BestTimeService::Submit(const FormFields& form, const boost::asio::ip::address& client, Done done) {
    const std::string* levelPost = form.Get(common::LEVEL_FIELD);
    const std::string* namePost = form.Get(common::NAME_FIELD);
    const std::string* timePost = form.Get(common::TIME_FIELD);
    const std::string* hashPost = form.Get(common::HASH_FIELD);
    if (!levelPost || !namePost || !timePost || !hashPost) return done(Refuse(400, "missing field"));
    // The game signs the name as it sent it, still escaped once.
    if (!secret.Signs(common::RecordSignedText(*namePost, *timePost), *hashPost)) return done(Refuse(403, "digest mismatch"));
    const auto level = ParseLevel(*levelPost, maxLevel);
    if (!level) return done(Refuse(400, "bad level"));
    // Only the game's own text: a name and a time cannot be shifted into
    // each other under one digest (the digest has no separator).
    const auto time = common::TimeText::ParseWire(*timePost);
    if (!time) return done(Refuse(400, "bad time"));
    auto name = common::UrlUnescapeStrict(*namePost);
    if (!name) return done(Refuse(400, "name is not escaped properly"));
    const char* reason = nullptr;
    if (!PlayerName::IsValid(*name, reason)) return done(Refuse(400, reason));

    Record record;
    record.level = *level;
    record.name = std::move(*name);
    record.time = *time;
    // The digest names the request whatever its level, and whatever name
    // and time it is split into: a plain record under one taken before is
    // refused as replayed (see Store).
    record.digest = RecordDigest::Of(secret, *namePost, *timePost);
    const std::string* runPost = form.Get(common::RUN_FIELD);
    if (!runPost) {
        if (requireRun) return done(RefuseRecord(403, "run-required", "no run"));
        return Store(std::move(record), ReplyText::STORED, std::move(done));
    }
    const std::string* runHashPost = form.Get(common::RUN_HASH_FIELD);
    if (!runHashPost || !secret.Signs(common::RunSignedText(*levelPost, *namePost, *timePost, *runPost), *runHashPost)) {
        return done(RefuseRecord(400, "bad-run", "run digest mismatch"));
    }
    auto run = common::RunField::Decode(*runPost);
    if (!run) return done(RefuseRecord(400, "bad-run", "run does not decode"));
    if (!verifier) return done(Refuse(500, "no verifier"));

    record.verified = true;
    record.run = std::make_shared<const std::string>(std::move(run->compressed));
    record.inputDigest = RunInputs::Digest(run->text);
    // The run's text is dropped here: it waits for its replay compressed.
    if (store.AnswersFromMemory()) return Replay(std::move(record), client, *timePost, std::move(done));
    // The look at the stored record may block: off the network thread.
    boost::asio::post(workers,
                      [this, record = std::move(record), client, timeText = *timePost, done = std::move(done)]() mutable {
                          Replay(std::move(record), client, std::move(timeText), std::move(done));
                      });
}

void BestTimeService::Replay(Record record, boost::asio::ip::address client, std::string timeText, Done done) {
    // A time no better than the stored one is kept whatever its run
    // proves, so it costs a look-up, never a replay: a captured request
    // sent again and again cannot keep the verifiers busy. A better record
    // may still be stored while this one is replayed; the store's compare
    // as it writes decides then (see Store).
    // A run another holder's record was verified with (one served by GET
    // /run, filed under another name) is refused at the same cost, whatever
    // level it claims: its stamps tie a run to its level, so elsewhere it
    // would only be refused after a replay.
    std::optional<Record> stored;
    bool copied = false;
    try {
        copied = store.RunHeldByAnother(record.inputDigest, record.name);
        if (!copied) stored = store.Find(record.level);
    } catch (const RecordStore::Unavailable&) {
        return done(Unavailable());  // Logged once by the store, when it went away.
    } catch (const std::exception& failure) {
        log.Message(std::string("store failed: ") + failure.what());
        return done(Refuse(500, "store failed"));
    }
    if (copied) return done(RefuseRecord(422, "duplicate", "run of another holder"));
    if (stored && !(record.time < stored->time)) {
        Reply kept = Text(ReplyText::KEPT);
        kept.note = "not better, not replayed";
        return done(std::move(kept));
    }
    // Past its budget a client is refused at once, while other clients'
    // runs still find room in the queue.
    auto slot = budget->Take(client);
    if (!slot) {
        Reply busy = Refuse(503, "client's replays at their limit");
        busy.body = ReplyText::BUSY;
        return done(std::move(busy));
    }
    // done is only moved from once the run is queued.
    auto answer = std::make_shared<Done>(std::move(done));
    auto held = std::make_shared<std::unique_ptr<ReplayBudget::Slot>>(std::move(slot));
    const int level = record.level;
    std::shared_ptr<const std::string> run = record.run;
    auto judged = [this, record = std::move(record), answer, held](VerificationPool::Verdict verdict) mutable {
        // The replay is over: its place is free before the client can hear
        // the answer and send its next run.
        held->reset();
        switch (verdict.outcome) {
            case VerificationPool::Outcome::Verified: return Store(std::move(record), ReplyText::VERIFIED, std::move(*answer));
            case VerificationPool::Outcome::Refused:
                return (*answer)(RefuseRecord(422, verdict.code, "run refused: " + verdict.code));
            case VerificationPool::Outcome::Failed: return (*answer)(Refuse(500, "verifier failed: " + verdict.code));
            case VerificationPool::Outcome::Busy: {
                // The game offers to send it again: the run may well be good.
                Reply busy = Refuse(503, "not verified: " + verdict.code);
                busy.body = ReplyText::BUSY;
                return (*answer)(std::move(busy));
            }
        }
    };
    const bool queued = verifier->Queue(level, std::move(timeText), std::move(run), std::move(judged));
    if (queued) return;
    held->reset();
    // Past the bounded queue a run is refused at once, never left waiting.
    Reply busy = Refuse(503, "verification queue full");
    busy.body = ReplyText::BUSY;
    (*answer)(std::move(busy));
}

void BestTimeService::Store(Record record, const char* storedText, Done done) {
    // done is only moved from when the write is queued.
    auto answer = std::make_shared<Done>(std::move(done));
    const int level = record.level;
    const float time = record.time;
    std::string name = record.name;
    const bool queued = writer.Queue(std::move(record), [this, answer, storedText, level, time, name = std::move(name)](
                                                            std::optional<RecordStore::SubmitResult> result) {
        if (!result) return (*answer)(store.Reachable() ? Refuse(500, "store failed") : Unavailable());
        switch (*result) {
            case RecordStore::SubmitResult::Stored: return (*answer)(Text(storedText));
            case RecordStore::SubmitResult::Kept: return (*answer)(Text(ReplyText::KEPT));
            case RecordStore::SubmitResult::Replayed:
                // The record that took the digest, still the level's: a
                // resend after a lost answer (the game's Try again) hears
                // what the first send did. Nothing changes either way.
                return Run(
                    store.AnswersFromMemory(),
                    [this, storedText, level, time, name] {
                        const std::optional<Record> held = store.Find(level);
                        if (held && held->name == name && held->time == time) return Text(storedText);
                        return RefuseRecord(409, "replayed", "digest taken before");
                    },
                    [answer](Reply reply) { (*answer)(std::move(reply)); });
        }
    });
    // Past the bounded queue a write is refused at once, never left waiting.
    if (!queued) (*answer)(Refuse(503, "write queue full"));
}

void BestTimeService::ServeRun(std::string_view levelText, Done done) {
    const auto level = ParseLevel(levelText, maxLevel);
    if (!level) {
        Reply reply = Refuse(404, "no such level");
        reply.body = ReplyText::NO_RUN;
        return done(std::move(reply));
    }
    Run(
        store.AnswersFromMemory(),
        [this, level = *level] {
            const auto compressed = store.FindRun(level);
            if (!compressed) {
                Reply reply = Refuse(404, "no verified record");
                reply.body = ReplyText::NO_RUN;
                return reply;
            }
            auto text = common::RunField::Inflate(*compressed);
            if (!text) {
                log.Message("stored run of level " + std::to_string(level) + " does not inflate");
                return Refuse(500, "stored run unreadable");
            }
            return Text(std::move(*text));
        },
        std::move(done));
}

void BestTimeService::ServeVerified(Done done) {
    Run(
        store.AnswersFromMemory(), [this] { return Text(ReplyText::VerifiedLevels(store.Records(maxLevel))); }, std::move(done));
}

void BestTimeService::ServeHealth(Done done) {
    Run(
        store.AnswersFromMemory(),
        [this] {
            store.Check();
            return Text("ok");
        },
        std::move(done));
}

void BestTimeService::Table(const FormFields& form, Done done) {
    const std::string* hashPost = form.Get(common::HASH_FIELD);
    if (!hashPost) return done(Refuse(400, "missing field"));
    if (!secret.SignsTable(*hashPost)) return done(Refuse(403, "digest mismatch"));
    Run(
        store.AnswersFromMemory(), [this] { return Text(ReplyText::Table(store.Records(maxLevel))); }, std::move(done));
}

void BestTimeService::Page(Done done) {
    Run(
        store.AnswersFromMemory(),
        [this] {
            Reply reply;
            reply.contentType = "text/html; charset=utf-8";
            reply.body = RecordPage::Render(store.Records(maxLevel));
            return reply;
        },
        std::move(done));
}

void BestTimeService::Run(bool inlineWork, std::function<Reply()> work, Done done) {
    auto answer = [this, work = std::move(work), done = std::move(done)] {
        Reply reply;
        try {
            reply = work();
        } catch (const RecordStore::Unavailable&) {
            reply = Unavailable();  // Logged once by the store, when it went away.
        } catch (const std::exception& failure) {
            log.Message(std::string("store failed: ") + failure.what());
            reply = Refuse(500, "store failed");
        }
        done(std::move(reply));
    };
    if (inlineWork) {
        answer();
    } else {
        boost::asio::post(workers, std::move(answer));
    }
}

}  // namespace blockfall::server
