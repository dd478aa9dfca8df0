// The command line and the shared secret's sources.
#include "ServerOptions.h"
#include "SharedSecret.h"
#include "support/TempDirectory.h"

#include "common/Md5.h"
#include "common/UrlText.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace blockfall::server::test {
namespace {

// Checks how settings reach the server: from the command line, from a config file named there,
// and, for the shared secret, from a file or the environment. ServerOptions::Parse and
// SharedSecret::Load work alike: each returns an optional and, when that is empty, leaves a
// message in the error argument. The tests therefore assert that a result has a value before they
// read its fields. Files are written to a temporary directory, and the secret tests also change
// the process environment.
TEST(ServerOptionsTest, DefaultsAndFlags) {
    std::string error;
    // The argument list does not include the program name, so an empty list means no flags. This
    // result is kept for the whole test, to compare defaults with the values given below.
    const auto defaults = ServerOptions::Parse({}, error);
    ASSERT_TRUE(defaults.has_value());
    EXPECT_EQ(defaults->bind, "127.0.0.1");
    EXPECT_EQ(defaults->maxLevel, 50);
    EXPECT_EQ(defaults->secretFile, "");

    // Mixes both spellings, a value as the next argument and a value after an equals sign. The
    // --require-run switch comes last and takes no value.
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
    // Port 0 is accepted as given and not replaced by a default.
    EXPECT_EQ(given->port, 0);
    EXPECT_EQ(given->bind, "::1");
    EXPECT_EQ(given->database, "postgresql://u:pw@h/db");
    EXPECT_EQ(given->secretFile, "/etc/bf/secret");
    EXPECT_EQ(given->maxLevel, 120);
    EXPECT_EQ(given->threads, 3u);
    EXPECT_EQ(given->verifier, "/opt/bf/verify");
    EXPECT_EQ(given->dataDirectory, "/opt/bf/data");
    EXPECT_EQ(given->verifyWorkers, 2u);
    // Zero is a valid queue length, and a valid memory figure below, whereas
    // BadCommandLinesAreRefused expects zero workers, a zero timeout and zero per client to be
    // refused.
    EXPECT_EQ(given->verifyQueue, 0u);
    EXPECT_EQ(given->verifyPerClient, 5u);
    // The default of 2 differs from the 5 given above, which shows that the flag took effect.
    EXPECT_EQ(defaults->verifyPerClient, 2u);
    EXPECT_EQ(given->verifySeconds, 5u);
    EXPECT_EQ(given->verifyMemoryMiB, 0u);
    EXPECT_TRUE(given->requireRun);
    EXPECT_FALSE(defaults->requireRun);

    // The log size and the head timeout take fractions. 0.5 and 0.25 are exact in binary, so the
    // plain equality checks below need no tolerance.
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

    // A repeated --trusted-proxy adds to the list in the order given, in either spelling. IPv6
    // addresses are written without brackets.
    const auto proxied =
        ServerOptions::Parse({"--trusted-proxy", "10.0.0.7", "--trusted-proxy=2001:db8::7", "--body-memory", "16"}, error);
    ASSERT_TRUE(proxied.has_value()) << error;
    EXPECT_EQ(proxied->trustedProxies, (std::vector<std::string>{"10.0.0.7", "2001:db8::7"}));
    EXPECT_EQ(proxied->bodyMemoryMiB, 16u);
    EXPECT_TRUE(defaults->trustedProxies.empty());
    // The word off is not taken as a file name: it sets logOff and leaves logFile empty.
    const auto quiet = ServerOptions::Parse({"--log", "off"}, error);
    ASSERT_TRUE(quiet.has_value()) << error;
    EXPECT_TRUE(quiet->logOff);
    EXPECT_EQ(quiet->logFile, "");
}

// Covers values just outside the range (65536 for a port), trailing characters (80x, 5s), a
// missing or empty value, a value given to a switch, unknown or shortened flags, and arguments
// that are no flag at all. nan and inf need rows of their own because number parsers commonly
// accept them.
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
        {"--por", "1"},  // no guessing at a longer flag
        {"-x"},
        {"--config"},
        {"--config="},
        {"--trusted-proxy="},
        {"--version=1"},
        {"--body-memory", "0"},
        {"--trusted-proxy", "10.0.0.0/8"},  // addresses, not networks
        {"--trusted-proxy", "10.0.0.7:8080"},
        {"--trusted-proxy", "[2001:db8::7]"},
        {"--trusted-proxy", "fe80::1%lo"},
        {"--trusted-proxy", "proxy.example"},
    };
    for (const auto& arguments : cases) {
        // Declared inside the loop so that a message left by an earlier row cannot satisfy the
        // check that this row set one.
        std::string error;
        // The failure text reads the first argument, so a row must never be an empty list.
        EXPECT_FALSE(ServerOptions::Parse(arguments, error).has_value()) << arguments[0];
        EXPECT_FALSE(error.empty());
    }
}

// A config file takes every flag's key without the dashes; flags given as
// well win, whichever comes first.
TEST(ServerOptionsTest, ConfigFileTakesTheFlagsKeysAndFlagsWin) {
    TempDirectory directory;
    const std::string path = directory.File("server.conf");
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before Parse opens it. The text mixes keys with and without blanks around the equals
    // sign, a blank line, a full-line comment and a comment after a value.
    std::ofstream(path) << "# the shared server\n"
                           "port = 9090\n"
                           "bind=0.0.0.0   # every address\n"
                           "\n"
                           "db = postgresql://u:pw@h/db\n"
                           "secret-file = /etc/bf/secret\n"
                           "max-level = 120\n"
                           "threads = 3\n"
                           "verifier = /opt/bf/verify\n"
                           "data = /opt/bf/data\n"
                           "verify-workers = 2\n"
                           "verify-queue = 0\n"
                           "verify-per-client = 5\n"
                           "verify-timeout = 5\n"
                           "verify-memory = 0\n"
                           "require-run = true\n"
                           "log = /var/log/bf.log\n"
                           "log-max-mb = 0.5\n"
                           "write-queue = 16\n"
                           "max-connections = 100\n"
                           "max-per-client = 8\n"
                           "head-timeout = 0.25\n"
                           "body-memory = 32\n"
                           "trusted-proxy = 10.0.0.1\n"
                           "trusted-proxy = 10.0.0.2\n";
    std::string error;
    const auto file = ServerOptions::Parse({"--config", path}, error);
    ASSERT_TRUE(file.has_value()) << error;
    // The path itself is kept in the options along with what was read from it.
    EXPECT_EQ(file->configFile, path);
    // 9090 is not the default, which the small file further down shows to be 8080, so the value
    // must come from the file.
    EXPECT_EQ(file->port, 9090);
    EXPECT_EQ(file->bind, "0.0.0.0");
    EXPECT_EQ(file->database, "postgresql://u:pw@h/db");
    EXPECT_EQ(file->secretFile, "/etc/bf/secret");
    EXPECT_EQ(file->maxLevel, 120);
    EXPECT_EQ(file->bodyMemoryMiB, 32u);
    EXPECT_EQ(file->threads, 3u);
    EXPECT_EQ(file->verifier, "/opt/bf/verify");
    EXPECT_EQ(file->dataDirectory, "/opt/bf/data");
    EXPECT_EQ(file->verifyWorkers, 2u);
    EXPECT_EQ(file->verifyQueue, 0u);
    EXPECT_EQ(file->verifyPerClient, 5u);
    EXPECT_EQ(file->verifySeconds, 5u);
    EXPECT_EQ(file->verifyMemoryMiB, 0u);
    EXPECT_TRUE(file->requireRun);
    EXPECT_EQ(file->logFile, "/var/log/bf.log");
    EXPECT_EQ(file->logMaxMegabytes, 0.5);
    EXPECT_EQ(file->writeQueue, 16u);
    EXPECT_EQ(file->maxConnections, 100u);
    EXPECT_EQ(file->maxPerClient, 8u);
    EXPECT_EQ(file->headTimeoutSeconds, 0.25);
    // A list key is repeated on lines of its own, one address each, and the file's order is kept.
    EXPECT_EQ(file->trustedProxies, (std::vector<std::string>{"10.0.0.1", "10.0.0.2"}));

    // Before or after --config, a flag wins; a repeated list flag replaces
    // the file's list rather than adding to it.
    const auto flags = ServerOptions::Parse(
        {"--port=7000", "--config", path, "--log", "off", "--trusted-proxy", "::1", "--trusted-proxy=10.9.9.9"}, error);
    ASSERT_TRUE(flags.has_value()) << error;
    // The --port flag stands before --config here, so Parse must not let the file overwrite flags
    // it has already seen.
    EXPECT_EQ(flags->port, 7000);
    EXPECT_TRUE(flags->logOff);
    // The file named a log path. The off flag has to clear that as well as set logOff, or both
    // would hold at once.
    EXPECT_EQ(flags->logFile, "");
    EXPECT_EQ(flags->threads, 3u) << "what no flag names stays the file's";
    EXPECT_EQ(flags->trustedProxies, (std::vector<std::string>{"::1", "10.9.9.9"}));

    // Only what the file names changes; a switch may be turned off there.
    std::ofstream(directory.File("small.conf")) << "require-run = no  # off again\n";
    // --check-config is a switch that shows up as a field of the result; Parse still returns the
    // options as usual.
    const auto small = ServerOptions::Parse({"--config", directory.File("small.conf"), "--check-config"}, error);
    ASSERT_TRUE(small.has_value()) << error;
    EXPECT_TRUE(small->checkConfig);
    // The word no is taken as false even with a comment behind it. In the file a switch needs a
    // word, while on the command line --require-run=yes is refused.
    EXPECT_FALSE(small->requireRun);
    // These are the built-in port and database, which stay because the file names neither.
    EXPECT_EQ(small->port, 8080);
    EXPECT_EQ(small->database, "besttimes.sqlite");
    EXPECT_TRUE(small->trustedProxies.empty());
}

// A bad config file is one line naming the file and the line (and the key
// when there is one), never quoting a value: the database's may hold a
// password.
TEST(ServerOptionsTest, BadConfigFilesNameTheFileAndLine) {
    const struct {
        const char* text;
        const char* error;  // After "PATH".
    } cases[] = {
        {"port = 8080\n\nbogus = 1\n", ":3: unknown key bogus"},
        {"port = 8080\n# port = x\nthreads = 0\n", ":3: bad value for threads"},
        {"head-timeout = nan\n", ":1: bad value for head-timeout"},
        {"port = 80 80\n", ":1: bad value for port"},
        {"port =\n", ":1: bad value for port"},
        {"require-run = maybe\n", ":1: bad value for require-run"},
        {"db = postgresql://u:pw-3d9@h/db\nmax-level = 0\n", ":2: bad value for max-level"},
        {"port = 8080\npostgresql://u:pw-3d9@h/db\n", ":2: not a KEY = VALUE line"},
        {"[server]\nport = 1\n", ":2: unknown key server.port"},
        {"config = other.conf\n", ":1: unknown key config"},
        {"--port = 1\n", ":1: unknown key --port"},
    };
    TempDirectory directory;
    const std::string path = directory.File("server.conf");
    for (const auto& c : cases) {
        // Every row reuses the same path, and truncating removes the text of the row before.
        std::ofstream(path, std::ios::trunc) << c.text;
        std::string error;
        EXPECT_FALSE(ServerOptions::Parse({"--config", path}, error).has_value()) << c.text;
        // The whole message is compared, so any change of wording in Parse has to be made in the
        // table too.
        EXPECT_EQ(error, path + c.error) << c.text;
        // Two rows hold this password: one in a valid db line ahead of the bad line, the other in
        // a line without an equals sign, where the entire line is at fault and must still not be
        // quoted.
        EXPECT_EQ(error.find("pw-3d9"), std::string::npos) << error;
    }
    // The second entry is the directory itself. On Linux a directory can often be opened as a
    // stream and fails only when read, so a check on opening alone would not be enough.
    for (const std::string& unreadable : {directory.File("absent.conf"), directory.Path()}) {
        std::string error;
        EXPECT_FALSE(ServerOptions::Parse({"--config", unreadable}, error).has_value()) << unreadable;
        EXPECT_EQ(error, "cannot read config file " + unreadable);
    }
    // --help and --version answer whatever the file holds.
    std::ofstream(path, std::ios::trunc) << "bogus = 1\n";
    std::string error;
    // The same file without --version would be refused for its unknown key.
    const auto version = ServerOptions::Parse({"--config", path, "--version"}, error);
    ASSERT_TRUE(version.has_value()) << error;
    EXPECT_TRUE(version->version);
}

TEST(SharedSecretTest, FileWinsOverEnvironmentAndLosesItsLineBreak) {
    TempDirectory directory;
    const std::string path = directory.File("secret");
    // The blank before CR LF is deliberate: it tells removing the line break apart from trimming
    // all white space.
    std::ofstream(path) << "file secret \r\n";
    // The variable is set for the whole process while both loads run, so the first load really has
    // two sources to choose from.
    setenv(SharedSecret::ENVIRONMENT_VARIABLE, "environment secret", 1);
    std::string error;
    const auto fromFile = SharedSecret::Load(path, error);
    // An empty path means that no file was given, which leaves the environment as the source.
    const auto fromEnvironment = SharedSecret::Load("", error);
    // Unset before the assertions, since a failed ASSERT returns at once and would leave the
    // variable set for later tests in this process.
    unsetenv(SharedSecret::ENVIRONMENT_VARIABLE);
    ASSERT_TRUE(fromFile.has_value());
    ASSERT_TRUE(fromEnvironment.has_value());
    // Only the line break goes; a trailing blank is part of the secret.
    EXPECT_TRUE(fromFile->Signs("1", common::Md5Hex("1file secret ")));
    // The table signature covers no level: it is the MD5 of the secret alone, URL-escaped first.
    // Signs below hashes its text followed directly by the unescaped secret, so "1" gives the MD5
    // of "1environment secret".
    EXPECT_TRUE(fromFile->SignsTable(common::Md5Hex(common::UrlEscape("file secret "))));
    EXPECT_TRUE(fromEnvironment->Signs("1", common::Md5Hex("1environment secret")));
    EXPECT_TRUE(fromEnvironment->Signs("1", "B3CA20911073F485D918C9DFC148FBCD"));  // either hex case
    // Dropping the first digit leaves 31 of 32, and a partial digest must not match.
    EXPECT_FALSE(fromEnvironment->Signs("1", common::Md5Hex("1environment secret").substr(1)));
}

TEST(SharedSecretTest, MissingSecretIsAnErrorThatNamesNoSecret) {
    TempDirectory directory;
    // Holds nothing but a line break, so no secret remains once that is removed, and Load must
    // treat the file like a missing one.
    std::ofstream(directory.File("empty")) << "\n";
    // Needed for the first case: with an empty path Load would otherwise take whatever the
    // surrounding environment holds.
    unsetenv(SharedSecret::ENVIRONMENT_VARIABLE);
    // The three cases are no source at all, a file without a secret in it and a file that does not
    // exist. Each must fail with a message.
    for (const std::string& file : {std::string(), directory.File("empty"), directory.File("absent")}) {
        std::string error;
        EXPECT_FALSE(SharedSecret::Load(file, error).has_value()) << file;
        EXPECT_FALSE(error.empty());
    }
}

}  // namespace
}  // namespace blockfall::server::test
