// Behind a trusted proxy the client is the address its X-Forwarded-For
// names; from anyone else the header means nothing. The request log names
// the client either way.
#include "GameRequests.h"
#include "RawClient.h"
#include "ServerProcess.h"
#include "support/TempDirectory.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

namespace blockfall::server::test {
namespace {

const std::string SECRET = "forwarded secret";

// Each case makes one request and waits for its close before the next begins, so the log's lines
// can be matched to the cases by position. The server is stopped before the log is read, since
// lines may still be buffered until then.
TEST(ForwardedClientTest, TheLogNamesTheClientATrustedProxyForwardsFor) {
    TempDirectory directory;
    const std::string logPath = directory.File("requests.log");
    ServerProcess server(directory, {directory.File("records.sqlite"),
                                     SECRET,
                                     {"--log", logPath, "--trusted-proxy", "127.0.0.2", "--trusted-proxy=127.0.0.4"}});
    const int port = server.WaitForPort(logPath);
    ASSERT_NE(port, 0) << ReadFile(server.StderrPath());

    const struct {
        const char* from;
        std::vector<std::string> forwardedFor;  // One header field each.
        const char* client;
    } cases[] = {
        {"127.0.0.3", {"10.1.1.1"}, "127.0.0.3"},  // not a trusted proxy: ignored
        {"127.0.0.2", {}, "127.0.0.2"},
        {"127.0.0.2", {"10.1.1.1"}, "10.1.1.1"},
        {"127.0.0.2", {"10.9.9.9, 10.1.1.1"}, "10.1.1.1"},       // the left one is the client's own word
        {"127.0.0.2", {"10.1.1.1,127.0.0.4"}, "10.1.1.1"},       // a trusted hop is skipped
        {"127.0.0.2", {"10.1.1.1", " 127.0.0.4 "}, "10.1.1.1"},  // fields in order, as one list
        {"127.0.0.2", {"127.0.0.4"}, "127.0.0.4"},               // all trusted: the furthest
        {"127.0.0.2", {"not an address, 10.1.1.1"}, "10.1.1.1"},
        {"127.0.0.2", {"2001:db8::1"}, "2001:db8::1"},
        {"127.0.0.2", {"::ffff:10.1.1.1"}, "10.1.1.1"},
        {"127.0.0.2", {"10.1.1.1, not an address"}, "127.0.0.2"},  // malformed: the peer
        {"127.0.0.2", {"10.1.1.1:4000"}, "127.0.0.2"},
        {"127.0.0.2", {"[2001:db8::1]"}, "127.0.0.2"},
        {"127.0.0.2", {"10.1.1.1,,127.0.0.4"}, "127.0.0.2"},
        {"127.0.0.2", {""}, "127.0.0.2"},
    };
    for (const auto& c : cases) {
        // Connection: close lets the read below end with the connection instead of running into
        // its 30 second guard.
        std::string head = "GET /healthz HTTP/1.1\r\nHost: x\r\nConnection: close\r\n";
        for (const std::string& value : c.forwardedFor) head += "X-Forwarded-For: " + value + "\r\n";
        RawClient raw(static_cast<unsigned short>(port), c.from);
        ASSERT_TRUE(raw.Connected());
        raw.Send(head + "\r\n");
        bool closed = false;
        EXPECT_EQ(raw.Read(std::chrono::seconds(30), closed).substr(0, 15), "HTTP/1.1 200 OK");
    }
    const int status = server.Terminate();  // Writes out the buffered lines.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

    std::vector<std::string> lines;
    for (const std::string& line : Split(ReadFile(logPath), '\n')) {
        // Start and stop lines share the file; only the served health checks are kept.
        if (line.find(" GET /healthz 200 ") != std::string::npos) lines.push_back(line);
    }
    // Must stop the test on a mismatch, as the loop below indexes lines by case.
    ASSERT_EQ(lines.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const std::string& line = lines[i];
        SCOPED_TRACE(line);
        // The timestamp, then the client.
        const std::size_t at = line.find(' ') + 1;
        EXPECT_EQ(line.substr(at, line.find(' ', at) - at), cases[i].client) << cases[i].from;
    }
}

TEST(ForwardedClientTest, AProxyIsNotHeldToThePerClientCap) {
    TempDirectory directory;
    // The long head timeout keeps the silent connections below from being closed, which would free
    // their places before the third one arrives.
    ServerProcess server(directory, {directory.File("records.sqlite"),
                                     SECRET,
                                     {"--max-per-client", "2", "--trusted-proxy", "127.0.0.2", "--head-timeout", "60"}});
    const int port = server.WaitForPort();
    ASSERT_NE(port, 0) << ReadFile(server.StderrPath());
    const struct {
        const char* from;
        bool served;
    } cases[] = {{"127.0.0.2", true}, {"127.0.0.3", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from);
        std::vector<std::unique_ptr<RawClient>> held;
        // These two send nothing yet fill the cap of 2, so the third connection is over it unless
        // its address is exempt.
        for (int i = 0; i < 2; ++i) held.push_back(std::make_unique<RawClient>(static_cast<unsigned short>(port), c.from));
        RawClient third(static_cast<unsigned short>(port), c.from);
        third.Send("GET /healthz HTTP/1.1\r\nHost: x\r\n\r\n");
        bool closed = false;
        // Reads only to the end of the head, because a served connection is kept alive and would
        // not close.
        EXPECT_EQ(third.Read(std::chrono::seconds(30), closed, "\r\n\r\n").substr(0, 12),
                  c.served ? "HTTP/1.1 200" : "HTTP/1.1 503");
    }
}

}  // namespace
}  // namespace blockfall::server::test
