// The game's HTTP client against the real server on a loopback port, for
// each store backend.
#include "BestTimeService.h"
#include "GameRequests.h"
#include "HttpServer.h"
#include "RecordStore.h"
#include "ScratchPostgres.h"
#include "support/TempDirectory.h"

#include "common/Md5.h"
#include "common/UrlText.h"
#include "engine/net/Http.h"

#include <gtest/gtest.h>

#include <boost/asio/write.hpp>

#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <regex>
#include <thread>

namespace blockfall::server::test {
namespace {

const std::string SECRET = "correct horse";

enum class Backend { Sqlite, Postgres };

// Runs the server inside the test process, with a fresh store, log and port for each test, and
// talks to it through the game's client.
class EndpointTest : public testing::TestWithParam<Backend> {
protected:
    // Builds from the bottom up: the service works on the store and the server on the service, and
    // both write to the log. A skip returns before any of them exists.
    void SetUp() override {
        std::string database = directory.File("records.sqlite");
        if (GetParam() == Backend::Postgres) {
            if (!ScratchPostgres::IsConfigured()) GTEST_SKIP() << ScratchPostgres::URL_VARIABLE << " not set";
            postgres.emplace();
            database = postgres->Url();
        }
        logFile = ::open(directory.File("server.log").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        log.emplace(logFile);
        store = RecordStore::Open(database, 4);
        service = std::make_unique<BestTimeService>(*store, *SharedSecret::FromText(SECRET), 50, 4, *log);
        // Port 0 lets the system choose a free port, so tests can run side by side; the real
        // number is asked for after Start().
        server = std::make_unique<HttpServer>(*service, *log, "127.0.0.1", 0, 2);
        server->Start();
        base = "http://127.0.0.1:" + std::to_string(server->Port());
    }

    // Runs after a skip as well, hence the checks for null. The server stops before the service it
    // calls, and each object is destroyed before the one it refers to. The log's descriptor is
    // closed last, as requests are logged until the server is gone.
    void TearDown() override {
        if (server) server->Stop();
        if (service) service->Stop();
        server.reset();
        service.reset();
        store.reset();
        if (logFile >= 0) ::close(logFile);
    }

    // Returns the request once it has finished, without judging it: some tests want a refusal, so
    // checking the status or error is left to the caller.
    std::shared_ptr<engine::HttpRequest> Post(const std::string& path, const Fields& fields) {
        auto request = client.PostForm(base + path, fields);
        WaitFor(client, request);
        return request;
    }

    // The game's find, its reply unescaped as the game does.
    std::string Find(int level) {
        const auto reply = Post("/zarvel/find_time.php?", FindFields(level, SECRET));
        EXPECT_EQ(reply->Error(), "");
        return common::UrlUnescape(reply->Text());
    }

    // The reply is compared as received; "ok" and "kept" hold nothing that would need unescaping.
    std::string Submit(const char* path, int level, const std::string& name, const std::string& timeText) {
        const auto reply = Post(path, SubmitFields(level, name, timeText, SECRET));
        EXPECT_EQ(reply->Error(), "");
        return reply->Text();
    }

    // Members are destroyed in reverse order, so the directory and the scratch database outlive
    // everything that uses them.
    TempDirectory directory;
    std::optional<ScratchPostgres> postgres;
    int logFile = -1;
    std::optional<ServerLog> log;
    std::unique_ptr<RecordStore> store;
    std::unique_ptr<BestTimeService> service;
    std::unique_ptr<HttpServer> server;
    engine::HttpClient client;
    std::string base;
};

// Both paths keep the better time; the tests use each of them for first records and for later
// ones.
constexpr const char* ADD = "/zarvel/add_time.php?";
constexpr const char* REPLACE = "/zarvel/replace_time.php?";

// The steps build on each other: each reply depends on the record the earlier steps left at level
// 4, so they cannot be reordered. Only a strictly smaller time gets "ok".
TEST_P(EndpointTest, FindAddAndReplaceKeepTheBestRecord) {
    EXPECT_EQ(Find(4), "zero");
    const struct {
        const char* path;
        const char* name;
        const char* time;
        const char* reply;
        const char* find;  // The record afterwards.
    } steps[] = {
        {ADD, "Ann", "20", "ok", "4,Ann,20"},
        {REPLACE, "Bob", "12.5", "ok", "4,Bob,12.5"},    // better
        {REPLACE, "Cid", "13", "kept", "4,Bob,12.5"},    // worse
        {ADD, "Dee", "30", "kept", "4,Bob,12.5"},        // a late add cannot undo a record
        {REPLACE, "Eve", "12.5", "kept", "4,Bob,12.5"},  // a tie keeps the holder
        {REPLACE, "Fay", "7.123457", "ok", "4,Fay,7.123457"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(std::string(step.path) + " " + step.name);
        EXPECT_EQ(Submit(step.path, 4, step.name, step.time), step.reply);
        EXPECT_EQ(Find(4), step.find);
    }
    // The writes to level 4 have not touched its neighbour.
    EXPECT_EQ(Find(3), "zero");
}

// Level 3 is submitted before level 1 to show that the order comes from the level and not from
// insertion. Level 2 has no record and appears as "2--;", and the table ends at the highest level
// that has one.
TEST_P(EndpointTest, TableListsLevelsInOrderWithEmptyRowsForGaps) {
    const auto empty = Post("/zarvel/read_time.php", TableFields(SECRET));
    EXPECT_EQ(empty->Error(), "");
    EXPECT_EQ(empty->Text(), "");

    Submit(ADD, 3, "Bob", "7.25");
    Submit(ADD, 1, "Ann", "12.5");
    const auto table = Post("/zarvel/read_time.php", TableFields(SECRET));
    EXPECT_EQ(table->Error(), "");
    EXPECT_EQ(common::UrlUnescape(table->Text()), "1-Ann-12.5;2--;3-Bob-7.25;");
}

TEST_P(EndpointTest, NamesWithSpacesAndPercentComeBackAsTyped) {
    // Each name holds something form encoding could spoil: a space, the escape character itself, a
    // plus sign that must not come back as a space, and a two-byte UTF-8 letter. None has a comma,
    // so the reply splits into exactly three fields.
    const std::string names[] = {"Ann Lee", "100% sure", "a+b", "Zo\xC3\xAB"};
    int level = 1;
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Submit(ADD, level, name, "9.5"), "ok");
        const auto fields = Split(Find(level), ',');
        ASSERT_EQ(fields.size(), 3u);
        EXPECT_EQ(fields[1], name);
        ++level;
    }
}

TEST_P(EndpointTest, WrongDigestIsRefusedAndChangesNothing) {
    Submit(ADD, 2, "Ann", "20");
    // Matched by index with the paths below. The forged time of 1 would beat Ann's 20, so the
    // final Find would show it if it had been stored.
    const Fields forged[] = {
        SubmitFields(2, "Mallory", "1", "guessed"),
        FindFields(2, "guessed"),
        TableFields("guessed"),
    };
    const char* paths[] = {REPLACE, "/zarvel/find_time.php?", "/zarvel/read_time.php"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(paths[i]);
        const auto reply = Post(paths[i], forged[i]);
        EXPECT_EQ(reply->Status(), 403);
        EXPECT_EQ(reply->Text(), "error");
        // The client reports a refusal as an error, yet still hands over the status and the body.
        EXPECT_EQ(reply->Error(), "The requested URL returned error: 403");
    }
    EXPECT_EQ(Find(2), "2,Ann,20");
}

TEST_P(EndpointTest, BadRequestsGetAClearStatusAndTheServerCarriesOn) {
    // Raw requests over a socket of our own: the client library would not
    // send most of these.
    const struct {
        const char* what;
        std::string request;
        const char* statusLine;
    } cases[] = {
        {"unknown path", "POST /zarvel/drop.php HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\n\r\n", "HTTP/1.1 404"},
        {"wrong method", "GET /zarvel/find_time.php? HTTP/1.1\r\nHost: x\r\n\r\n", "HTTP/1.1 405"},
        {"oversized body", "POST /zarvel/find_time.php? HTTP/1.1\r\nHost: x\r\nContent-Length: 100000\r\n\r\n", "HTTP/1.1 413"},
        {"oversized body with a run", "POST /zarvel/add_time.php? HTTP/1.1\r\nHost: x\r\nContent-Length: 2000000\r\n\r\n",
         "HTTP/1.1 413"},
        {"malformed request line", "POST\r\n\r\n", "HTTP/1.1 400"},
        {"malformed form", "POST /zarvel/find_time.php? HTTP/1.1\r\nHost: x\r\nContent-Length: 9\r\n\r\nlevel=%ZZ",
         "HTTP/1.1 400"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        boost::asio::io_context io;
        boost::asio::ip::tcp::socket socket(io);
        socket.connect({boost::asio::ip::make_address("127.0.0.1"), server->Port()});
        boost::asio::write(socket, boost::asio::buffer(c.request));
        std::string answer;
        boost::system::error_code error;
        // The status line may arrive in pieces, so reading goes on until its line end. A closed
        // connection sets the error and ends the loop too.
        while (!error && answer.find("\r\n") == std::string::npos) {
            char chunk[256];
            answer.append(chunk, socket.read_some(boost::asio::buffer(chunk), error));
        }
        // Twelve characters are "HTTP/1.1 " and the three digits of the status; the reason phrase
        // is not compared.
        EXPECT_EQ(answer.substr(0, 12), c.statusLine) << answer;
    }
    // After all the bad requests an ordinary one is still served, and no record has appeared.
    EXPECT_EQ(Find(1), "zero");
}

TEST_P(EndpointTest, HealthCheckAnswersOkWhileTheStoreAnswers) {
    const auto health = client.Get(base + "/healthz", 1024);
    WaitFor(client, health);
    EXPECT_EQ(health->Status(), 200);
    EXPECT_EQ(health->Text(), "ok");
    // The health check answers GET only.
    const auto posted = Post("/healthz", {});
    EXPECT_EQ(posted->Status(), 405);
}

TEST_P(EndpointTest, OneLogLinePerRequestWithoutSecretOrDigest) {
    // Kept in a variable so that the value of its second field can be searched for in the log
    // below.
    const Fields find = FindFields(5, SECRET);
    Post("/zarvel/find_time.php?", find);
    Post(ADD, SubmitFields(5, "Ann", "3.5", SECRET));
    Post("/zarvel/read_time.php", TableFields("wrong"));
    // A line is written once its reply is out, so it may trail the reply.
    std::vector<std::string> lines;
    // The deadline turns a missing line into a failed ASSERT instead of an endless wait.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (lines.size() < 3 && std::chrono::steady_clock::now() < giveUp) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // The file is read from its start each time, so the lines of the previous round must go or
        // they would be counted twice.
        lines.clear();
        std::ifstream in(directory.File("server.log"));
        for (std::string line; std::getline(in, line);) lines.push_back(line);
    }
    ASSERT_EQ(lines.size(), 3u);
    const std::regex shape(R"(\S+ 127\.0\.0\.1 (POST|GET) /\S* \d{3} \d+\.\d{3} ms( \(.*\))?)");
    for (const std::string& line : lines) {
        EXPECT_TRUE(std::regex_match(line, shape)) << line;
        EXPECT_EQ(line.find(SECRET), std::string::npos) << line;
        EXPECT_EQ(line.find(find[1].second), std::string::npos) << line;
        EXPECT_EQ(line.find("Ann"), std::string::npos) << line;
    }
    // The path is logged without the "?" it was posted with.
    EXPECT_NE(lines[0].find("POST /zarvel/find_time.php 200"), std::string::npos) << lines[0];
    EXPECT_NE(lines[2].find("POST /zarvel/read_time.php 403"), std::string::npos) << lines[2];
}

// Names the test instances, which would otherwise be numbered. GoogleTest requires these names to
// be unique and free of punctuation, so a further backend needs its own name here and its own
// branch in SetUp.
std::string BackendName(const testing::TestParamInfo<Backend>& info) {
    return info.param == Backend::Sqlite ? "Sqlite" : "Postgres";
}

INSTANTIATE_TEST_SUITE_P(Backends, EndpointTest, testing::Values(Backend::Sqlite, Backend::Postgres), BackendName);

}  // namespace
}  // namespace blockfall::server::test
