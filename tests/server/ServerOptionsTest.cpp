// The command line and the shared secret's sources.
#include "ServerOptions.h"
#include "SharedSecret.h"
#include "support/TempDirectory.h"

#include "engine/net/Md5.h"
#include "engine/net/UrlText.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace blockfall::server::test {
namespace {

TEST(ServerOptionsTest, DefaultsAndFlags) {
    std::string error;
    const auto defaults = ServerOptions::Parse({}, error);
    ASSERT_TRUE(defaults.has_value());
    EXPECT_EQ(defaults->bind, "127.0.0.1");
    EXPECT_EQ(defaults->maxLevel, 50);
    EXPECT_EQ(defaults->secretFile, "");

    const auto given = ServerOptions::Parse({"--port",
                                             "0",
                                             "--bind=::1",
                                             "--db",
                                             "postgresql://u:pw@h/db",
                                             "--secret-file",
                                             "/etc/bf/secret",
                                             "--max-level=120",
                                             "--threads",
                                             "3",
                                             "--verifier",
                                             "/opt/bf/verify",
                                             "--data=/opt/bf/data",
                                             "--verify-workers",
                                             "2",
                                             "--verify-queue",
                                             "0",
                                             "--verify-per-client=5",
                                             "--verify-timeout=5",
                                             "--verify-memory",
                                             "0",
                                             "--require-run"},
                                            error);
    ASSERT_TRUE(given.has_value()) << error;
    EXPECT_EQ(given->port, 0);
    EXPECT_EQ(given->bind, "::1");
    EXPECT_EQ(given->database, "postgresql://u:pw@h/db");
    EXPECT_EQ(given->secretFile, "/etc/bf/secret");
    EXPECT_EQ(given->maxLevel, 120);
    EXPECT_EQ(given->threads, 3u);
    EXPECT_EQ(given->verifier, "/opt/bf/verify");
    EXPECT_EQ(given->dataDirectory, "/opt/bf/data");
    EXPECT_EQ(given->verifyWorkers, 2u);
    EXPECT_EQ(given->verifyQueue, 0u);
    EXPECT_EQ(given->verifyPerClient, 5u);
    EXPECT_EQ(defaults->verifyPerClient, 2u);
    EXPECT_EQ(given->verifySeconds, 5u);
    EXPECT_EQ(given->verifyMemoryMiB, 0u);
    EXPECT_TRUE(given->requireRun);
    EXPECT_FALSE(defaults->requireRun);

    const auto load = ServerOptions::Parse({"--log", "/var/log/bf.log", "--log-max-mb=0.5", "--write-queue", "16",
                                            "--max-connections", "100", "--max-per-client", "8", "--head-timeout", "0.25"},
                                           error);
    ASSERT_TRUE(load.has_value()) << error;
    EXPECT_EQ(load->logFile, "/var/log/bf.log");
    EXPECT_FALSE(load->logOff);
    EXPECT_EQ(load->logMaxMegabytes, 0.5);
    EXPECT_EQ(load->writeQueue, 16u);
    EXPECT_EQ(load->maxConnections, 100u);
    EXPECT_EQ(load->maxPerClient, 8u);
    EXPECT_EQ(load->headTimeoutSeconds, 0.25);
    EXPECT_EQ(defaults->maxPerClient, 0u) << "from the connection limit";

    const auto proxied =
        ServerOptions::Parse({"--trusted-proxy", "10.0.0.7", "--trusted-proxy=2001:db8::7", "--body-memory", "16"}, error);
    ASSERT_TRUE(proxied.has_value()) << error;
    EXPECT_EQ(proxied->trustedProxies, (std::vector<std::string>{"10.0.0.7", "2001:db8::7"}));
    EXPECT_EQ(proxied->bodyMemoryMiB, 16u);
    EXPECT_TRUE(defaults->trustedProxies.empty());
    const auto quiet = ServerOptions::Parse({"--log", "off"}, error);
    ASSERT_TRUE(quiet.has_value()) << error;
    EXPECT_TRUE(quiet->logOff);
    EXPECT_EQ(quiet->logFile, "");
}

TEST(ServerOptionsTest, BadCommandLinesAreRefused) {
    const std::vector<std::string> cases[] = {
        {"--port", "65536"},
        {"--port", "-1"},
        {"--port", "80x"},
        {"--max-level", "0"},
        {"--max-level"},
        {"--threads", "0"},
        {"--db="},
        {"--verbose"},
        {"extra"},
        {"--verify-workers", "0"},
        {"--verify-timeout", "0"},
        {"--verify-per-client", "0"},
        {"--verifier="},
        {"--require-run=yes"},
        {"--log="},
        {"--log-max-mb", "0"},
        {"--log-max-mb", "-1"},
        {"--write-queue", "0"},
        {"--max-connections", "0"},
        {"--max-per-client", "x"},
        {"--head-timeout", "0"},
        {"--head-timeout", "nan"},
        {"--head-timeout", "inf"},
        {"--head-timeout", "5s"},
        {"--body-memory", "0"},
        {"--trusted-proxy", "10.0.0.0/8"},  // addresses, not networks
        {"--trusted-proxy", "10.0.0.7:8080"},
        {"--trusted-proxy", "[2001:db8::7]"},
        {"--trusted-proxy", "fe80::1%lo"},
        {"--trusted-proxy", "proxy.example"},
        {"--trusted-proxy="},
    };
    for (const auto& arguments : cases) {
        std::string error;
        EXPECT_FALSE(ServerOptions::Parse(arguments, error).has_value()) << arguments[0];
        EXPECT_FALSE(error.empty());
    }
}

TEST(SharedSecretTest, FileWinsOverEnvironmentAndLosesItsLineBreak) {
    TempDirectory directory;
    const std::string path = directory.File("secret");
    std::ofstream(path) << "file secret \r\n";
    setenv(SharedSecret::ENVIRONMENT_VARIABLE, "environment secret", 1);
    std::string error;
    const auto fromFile = SharedSecret::Load(path, error);
    const auto fromEnvironment = SharedSecret::Load("", error);
    unsetenv(SharedSecret::ENVIRONMENT_VARIABLE);
    ASSERT_TRUE(fromFile.has_value());
    ASSERT_TRUE(fromEnvironment.has_value());
    // Only the line break goes; a trailing blank is part of the secret.
    EXPECT_TRUE(fromFile->Signs("1", engine::Md5Hex("1file secret ")));
    EXPECT_TRUE(fromFile->SignsTable(engine::Md5Hex(engine::UrlEscape("file secret "))));
    EXPECT_TRUE(fromEnvironment->Signs("1", engine::Md5Hex("1environment secret")));
    EXPECT_TRUE(fromEnvironment->Signs("1", "B3CA20911073F485D918C9DFC148FBCD"));  // either hex case
    EXPECT_FALSE(fromEnvironment->Signs("1", engine::Md5Hex("1environment secret").substr(1)));
}

TEST(SharedSecretTest, MissingSecretIsAnErrorThatNamesNoSecret) {
    TempDirectory directory;
    std::ofstream(directory.File("empty")) << "\n";
    unsetenv(SharedSecret::ENVIRONMENT_VARIABLE);
    for (const std::string& file : {std::string(), directory.File("empty"), directory.File("absent")}) {
        std::string error;
        EXPECT_FALSE(SharedSecret::Load(file, error).has_value()) << file;
        EXPECT_FALSE(error.empty());
    }
}

}  // namespace
}  // namespace blockfall::server::test
