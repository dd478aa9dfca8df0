// What the programs answer on their own command line: --version, and the
// shipped server config file read by the real server.
#include "ServerProcess.h"
#include "levels/RulesVersion.h"
#include "support/TempDirectory.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <regex>

namespace blockfall::server::test {
namespace {

struct Output {
    int status = -1;
    std::string text;  // Standard output.
};

// With errors, standard error is read as well.
Output RunCommand(const std::string& command, bool errors = false) {
    Output output;
    FILE* pipe = popen((command + (errors ? " 2>&1" : " 2>/dev/null")).c_str(), "r");
    if (!pipe) return output;
    char buffer[4096];
    for (std::size_t read; (read = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.text.append(buffer, read);
    output.status = pclose(pipe);
    return output;
}

// One line, "NAME VERSION (rules N)", the version being the project's and,
// built from a checkout, its commit; exit 0.
TEST(CommandLineTest, EveryProgramPrintsItsVersionAndRules) {
    const struct {
        const char* name;
        const char* binary;
    } programs[] = {
        {"blockfall-server", BLOCKFALL_SERVER_BINARY},
#ifdef BLOCKFALL_VERIFY_BINARY
        {"blockfall-verify", BLOCKFALL_VERIFY_BINARY},
        {"blockfall", BLOCKFALL_BINARY},
#endif
    };
    const std::regex line(std::string("(\\S+) ") + std::regex_replace(BLOCKFALL_PROJECT_VERSION, std::regex("\\."), "\\.") +
                          "(\\+[0-9a-f]+)? \\(rules (\\d+)\\)\n");
    std::string versions;
    for (const auto& program : programs) {
        SCOPED_TRACE(program.name);
        const Output output = RunCommand(std::string("'") + program.binary + "' --version");
        EXPECT_TRUE(WIFEXITED(output.status) && WEXITSTATUS(output.status) == 0) << output.status;
        std::smatch match;
        ASSERT_TRUE(std::regex_match(output.text, match, line)) << output.text;
        EXPECT_EQ(match[1], program.name);
        EXPECT_EQ(match[3], std::to_string(RULES_VERSION));
        if (versions.empty()) versions = match[2];
        EXPECT_EQ(match[2], versions) << "the programs of one build tell one version";
    }
}

// The sample config the systemd unit reads is one the server takes, alone
// and with the unit's flags, and the server starts on it.
TEST(PackagingTest, TheConfigFileIsOneTheServerTakes) {
    const std::string config = std::string(BLOCKFALL_PACKAGING_DIR) + "/blockfall-server.conf";
    const Output check = RunCommand(std::string("'") + BLOCKFALL_SERVER_BINARY + "' --config '" + config +
                                    "' --secret-file /run/credentials/blockfall-server.service/secret --check-config");
    EXPECT_TRUE(WIFEXITED(check.status) && WEXITSTATUS(check.status) == 0) << check.status;
    EXPECT_EQ(check.text, "blockfall-server: options good in " + config + "\n");

    // Its paths are the installed system's; flags put them here.
    TempDirectory directory;
    ServerProcess server(directory, {directory.File("records.sqlite"),
                                     "packaged config secret",
                                     {"--config", config, "--port", "0", "--log", directory.File("requests.log")}});
    EXPECT_NE(server.WaitForPort(directory.File("requests.log")), 0) << ReadFile(server.StderrPath());
}

// systemd's own check of the unit finds no unknown key, bad specifier or
// missing program (the server's path rewritten to this build's).
TEST(PackagingTest, TheServiceUnitPassesSystemdsCheck) {
    if (RunCommand("command -v systemd-analyze").status != 0) GTEST_SKIP() << "no systemd-analyze here";
    std::string unit = ReadFile(std::string(BLOCKFALL_PACKAGING_DIR) + "/blockfall-server.service");
    const std::string installed = "/usr/local/bin/blockfall-server";
    const std::size_t at = unit.find("ExecStart=" + installed);
    ASSERT_NE(at, std::string::npos) << "the unit starts the server elsewhere";
    unit.replace(at + 10, installed.size(), BLOCKFALL_SERVER_BINARY);
    TempDirectory directory;
    const std::string path = directory.File("blockfall-server.service");
    std::ofstream(path) << unit;
    const Output verified = RunCommand("systemd-analyze verify '" + path + "'", true);
    EXPECT_TRUE(WIFEXITED(verified.status) && WEXITSTATUS(verified.status) == 0) << verified.text;
    EXPECT_EQ(verified.text, "");
}

}  // namespace
}  // namespace blockfall::server::test
