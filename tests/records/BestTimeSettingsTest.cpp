// Where the best-time server and its secret come from: the per-user
// settings file, with the environment over it.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "engine/core/Log.h"
#include "engine/net/Settings.h"
#include "support/WithoutWaiting.h"

using engine::Log;
using engine::Settings;

namespace {

// An unusual text, so that finding it in a log line can only mean that the secret was written
// there.
const char* const FILE_SECRET = "file-secret-4711";

class BestTimeSettingsTest : public ::testing::Test {
protected:
    // Gives each test an empty folder and an environment without the two variables, so that the
    // settings of the person running the tests cannot change a result.
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "blockfall-settings-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        home = pattern;
        for (const char* name : {Settings::SERVER_VARIABLE, Settings::SECRET_VARIABLE}) {
            const char* value = getenv(name);
            // Keeps "not set" (nullopt) apart from "set but empty", and copies the text because
            // unsetenv may make the pointer from getenv invalid.
            saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
            unsetenv(name);
        }
    }
    void TearDown() override {
        // Puts the environment back for the tests that follow in the same process. A variable that
        // was not set before is removed, not set to an empty text.
        for (const auto& [name, value] : saved) {
            if (value) setenv(name, value->c_str(), 1);
            else unsetenv(name);
        }
        std::filesystem::remove_all(home);
    }

    // Replaces any earlier file. The stream closes on return, so a Load after it reads the whole
    // text.
    void WriteFile(const std::string& text) {
        std::ofstream out(home + "/settings.json");
        out << text;
    }

    std::string home;
    std::vector<std::pair<const char*, std::optional<std::string>>> saved;
};

TEST_F(BestTimeSettingsTest, FileThenEnvironment) {
    const std::string good = std::string(R"({"server": "http://a.test:1", "secret": ")") + FILE_SECRET + "\"}";
    // In file, nullopt means no file at all. For the two environment fields nullptr means the
    // variable is not set, while "" sets it to an empty text.
    struct Case {
        const char* what;
        std::optional<std::string> file;
        const char* envServer;
        const char* envSecret;
        std::string server, secret;
        int logLines;
    };
    // A file with any error counts as a whole for nothing: with the unknown key "sever" the valid
    // server beside it is dropped too. The environment still applies then, as the case with the
    // file "{" shows. The 100000 open brackets would exhaust the stack of a parser that recursed
    // without a limit. In the last case the server address is kept, yet one line is logged.
    const Case cases[] = {
        {"nothing anywhere", std::nullopt, nullptr, nullptr, "", "", 0},
        {"file", good, nullptr, nullptr, "http://a.test:1", FILE_SECRET, 0},
        {"environment server over the file", good, "http://b.test:2", nullptr, "http://b.test:2", FILE_SECRET, 0},
        {"environment secret over the file", good, nullptr, "env-secret", "http://a.test:1", "env-secret", 0},
        {"empty environment values do not count", good, "", "", "http://a.test:1", FILE_SECRET, 0},
        {"environment alone", std::nullopt, "http://b.test:2/", "env-secret", "http://b.test:2", "env-secret", 0},
        {"trailing slashes dropped", R"({"server": "http://a.test:1/base//", "secret": "s"})", nullptr, nullptr,
         "http://a.test:1/base", "s", 0},
        {"not JSON", std::string(R"({"server": "http://a.test:1", "secret": ")") + FILE_SECRET + "\" oops}", nullptr, nullptr, "",
         "", 1},
        {"not an object", R"(["http://a.test:1"])", nullptr, nullptr, "", "", 1},
        {"unknown key", R"({"server": "http://a.test:1", "secret": "s", "sever": "x"})", nullptr, nullptr, "", "", 1},
        {"not a text", R"({"server": 8080, "secret": "s"})", nullptr, nullptr, "", "", 1},
        {"number out of range", R"({"server": "http://a.test:1", "secret": 1e999})", nullptr, nullptr, "", "", 1},
        {"nested too deeply", R"({"server": "http://a.test:1", "secret": )" + std::string(100000, '[') + "}", nullptr, nullptr,
         "", "", 1},
        {"bad file, environment still counts", "{", "http://b.test:2", "env-secret", "http://b.test:2", "env-secret", 1},
        {"server without secret", R"({"server": "http://a.test:1"})", nullptr, nullptr, "http://a.test:1", "", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Takes away the file of the case before, as "environment alone" must find none. Removing
        // a file that is not there is no error.
        std::filesystem::remove(home + "/settings.json");
        if (c.file) WriteFile(*c.file);
        // Both variables are written in every round. Otherwise the b.test server of the third case
        // would still be set in the fourth, which expects a.test.
        for (auto [name, value] :
             {std::pair{Settings::SERVER_VARIABLE, c.envServer}, std::pair{Settings::SECRET_VARIABLE, c.envSecret}}) {
            if (value) setenv(name, value, 1);
            else unsetenv(name);
        }
        // The log gathers lines across cases, and the count below is for this one Load.
        Log::Clear();
        const Settings settings = Settings::Load(home);
        EXPECT_EQ(settings.server, c.server);
        EXPECT_EQ(settings.secret, c.secret);
        // An address alone is not enough: both values must be filled before the server counts as
        // set.
        EXPECT_EQ(settings.HasServer(), !c.server.empty() && !c.secret.empty());
        EXPECT_EQ(static_cast<int>(Log::Lines().size()), c.logLines);
        // No message may quote a secret, not even for the "not JSON" case, where the error comes
        // right after it.
        for (const auto& line : Log::Lines()) {
            EXPECT_EQ(line.find(FILE_SECRET), std::string::npos) << line;
            EXPECT_EQ(line.find("env-secret"), std::string::npos) << line;
        }
    }
}

TEST_F(BestTimeSettingsTest, BadFileNamesItsPosition) {
    // The parser stops at the end of the token it did not expect.
    WriteFile("{\n  \"server\": \"http://a.test:1\",\n  \"secret\" \"s\"\n}\n");
    Log::Clear();
    Settings::Load(home);
    ASSERT_EQ(Log::Lines().size(), 1u);
    EXPECT_EQ(Log::Lines()[0], home + "/settings.json:3:14: not valid JSON; no best-time server");

    WriteFile("{\"secret\": 1e999}");
    Log::Clear();
    Settings::Load(home);
    // Here the column is the start of the number: the brace is column 1, the key takes 2 to 9, the
    // colon is 10 and 1e999 begins at 12.
    EXPECT_EQ(Log::Lines(), std::vector<std::string>{home + "/settings.json:1:12: number out of range; no best-time server"});
}

// A named pipe in place of the file would make a plain open wait for a writer.
TEST_F(BestTimeSettingsTest, APipeOrAFolderInPlaceOfTheFileIsNotWaitedFor) {
    const std::string path = home + "/settings.json";
    for (bool pipe : {true, false}) {
        SCOPED_TRACE(pipe ? "pipe" : "folder");
        // remove_all, because the second round must clear away the pipe and make a folder under
        // the same name.
        std::filesystem::remove_all(path);
        if (pipe) ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
        else std::filesystem::create_directory(path);
        Log::Clear();
        Settings loaded;
        // When the load had to wait, its result says nothing about the settings, so the round ends
        // there and the other kind is still tried.
        if (!ReturnsWithoutWaiting(path, [&] { loaded = Settings::Load(home); })) {
            ADD_FAILURE() << "loading the settings waited for a writer";
            continue;
        }
        EXPECT_FALSE(loaded.HasServer());
        EXPECT_EQ(Log::Lines(),
                  std::vector<std::string>{path + ": cannot read the file (not a regular file); no best-time server"});
    }
}

// The maker's links of the info screen sit beside the server address; each
// one left out keeps its default.
TEST_F(BestTimeSettingsTest, MakerLinksComeFromTheFileOrKeepTheirDefaults) {
    // Built without Load, so it holds the plain defaults to compare with.
    const Settings defaults;
    WriteFile(R"({"server": "http://a.test:1", "secret": "s", "website": "https://w.test/", "email": "me@w.test"})");
    const Settings settings = Settings::Load(home);
    EXPECT_TRUE(settings.HasServer());
    EXPECT_EQ(settings.website, "https://w.test/");
    EXPECT_EQ(settings.email, "me@w.test");
    EXPECT_EQ(settings.profile, defaults.profile);
    // Without these checks the profile comparison above would also pass if both sides were empty.
    EXPECT_FALSE(defaults.website.empty());
    EXPECT_FALSE(defaults.profile.empty());
    EXPECT_FALSE(defaults.email.empty());
}

TEST_F(BestTimeSettingsTest, NoFolderMeansEnvironmentOnly) {
    setenv(Settings::SERVER_VARIABLE, "http://b.test:2", 1);
    setenv(Settings::SECRET_VARIABLE, "env-secret", 1);
    // An empty folder name is a valid argument: the environment alone then gives a complete
    // setting.
    const Settings settings = Settings::Load("");
    EXPECT_EQ(settings.server, "http://b.test:2");
    EXPECT_TRUE(settings.HasServer());
}

}  // namespace
