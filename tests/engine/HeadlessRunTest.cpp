// The real binary, headless: exit status, determinism, record and replay.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>

namespace fs = std::filesystem;

namespace {

struct RunResult {
    int status = -1;
    std::string out;
};

RunResult Blockfall(const std::string& args) {
    RunResult r;
    std::string cmd = std::string(BLOCKFALL_BINARY) + " " + args + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf;
    while (size_t n = fread(buf.data(), 1, buf.size(), p)) r.out.append(buf.data(), n);
    int raw = pclose(p);
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return r;
}

TEST(HeadlessRun, SameSceneSameLog) {
    RunResult a = Blockfall("--headless --scene 1 --seconds 4");
    RunResult b = Blockfall("--headless --scene \"Level 1\" --seconds 4");
    EXPECT_EQ(a.status, 0) << a.out;
    EXPECT_EQ(a.out, b.out);
    EXPECT_NE(a.out.find("LevelController Script starting"), std::string::npos);
    EXPECT_NE(a.out.find("Not connected to global time server!"), std::string::npos);
}

TEST(HeadlessRun, BadFirstSceneExitsWithStatusOne) {
    fs::path dir = fs::temp_directory_path() / ("blockfall-run-" + std::to_string(::getpid()));
    fs::create_directories(dir / "levels");
    std::ofstream(dir / "build.json") << R"({"scenes": [{"name": "Broken", "file": "levels/broken.level"}]})";
    std::ofstream(dir / "levels" / "broken.level") << "grid:\n..q..\n";
    fs::copy_file(fs::path(BLOCKFALL_DATA_DIR) / "levels" / "cells.json", dir / "levels" / "cells.json");
    fs::copy_file(fs::path(BLOCKFALL_DATA_DIR) / "layers.json", dir / "layers.json");
    // A layer table asking for more layers than the physics filter holds.
    fs::path crowded = dir / "crowded";
    fs::create_directories(crowded);
    fs::copy_file(dir / "build.json", crowded / "build.json");
    {
        std::ofstream layers(crowded / "layers.json");
        layers << R"({"layers": [)";
        for (int i = 0; i < 17; ++i) layers << (i ? "," : "") << R"({"name": "L)" << i << R"(", "why": "test"})";
        layers << "]}";
    }
    struct Case {
        std::string args;
        std::string expected;
    } cases[] = {
        {"--headless --seconds 5 --scene 99", "Scene with build index 99 is not in the build list"},
        {"--headless --seconds 5 --data " + crowded.string(), "layers.json: /layers/16: more than 16 layers"},
        {"--headless --seconds 5 --scene Nowhere", "Scene 'Nowhere' is not in the build list"},
        {"--headless --seconds 5 --data " + dir.string(), "broken.level:2:3: unknown cell 'q'"},
        {"--replay " + (dir / "missing.replay").string(), "missing.replay: cannot read the file"},
    };
    for (const Case& c : cases) {
        RunResult r = Blockfall(c.args);
        EXPECT_EQ(r.status, 1) << c.args;
        EXPECT_NE(r.out.find(c.expected), std::string::npos) << r.out;
    }
    fs::remove_all(dir);
}

TEST(HeadlessRun, ABrokenSceneLaterInTheRunEndsItWithStatusOne) {
    fs::path dir = fs::temp_directory_path() / ("blockfall-later-" + std::to_string(::getpid()));
    fs::create_directories(dir / "levels");
    std::ofstream(dir / "build.json") << R"({"scenes": [{"name": "Boot", "file": "boot.json"},
        {"name": "01_Start Screen", "file": "levels/broken.level"}]})";
    std::ofstream(dir / "boot.json") << R"({"objects": [{"name": "Boot", "components": [
        {"type": "SceneLoader"}, {"type": "SplashController", "loadStartScreenDelay": 0.2}]}]})";
    std::ofstream(dir / "levels" / "broken.level") << "trim = 1\ngrid:\nH.T\n#%#\n";
    fs::copy_file(fs::path(BLOCKFALL_DATA_DIR) / "levels" / "cells.json", dir / "levels" / "cells.json");
    fs::copy_file(fs::path(BLOCKFALL_DATA_DIR) / "layers.json", dir / "layers.json");
    RunResult r = Blockfall("--headless --seconds 5 --data " + dir.string());
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find("broken.level:4:2: unknown cell '%'"), std::string::npos) << r.out;
    fs::remove_all(dir);
}

TEST(HeadlessRun, ReplayPlaysTheRecordedRunBack) {
    fs::path file = fs::temp_directory_path() / ("blockfall-" + std::to_string(::getpid()) + ".replay");
    RunResult recorded = Blockfall("--headless --scene 1 --seconds 3.5 --seed 7 --record " + file.string());
    ASSERT_EQ(recorded.status, 0) << recorded.out;
    std::ifstream in(file);
    std::string magic, scene, seed;
    std::getline(in, magic);
    std::getline(in, scene);
    std::getline(in, seed);
    EXPECT_EQ(magic, "blockfall-replay 1");
    EXPECT_EQ(scene, "scene 1");
    EXPECT_EQ(seed, "seed 7");
    RunResult replayed = Blockfall("--replay " + file.string());
    EXPECT_EQ(replayed.status, 0);
    EXPECT_EQ(replayed.out, recorded.out);

    std::ofstream(file, std::ios::app) << "0.016 h=banana\n";
    RunResult bad = Blockfall("--replay " + file.string());
    EXPECT_EQ(bad.status, 1);
    EXPECT_NE(bad.out.find(".replay:"), std::string::npos);
    EXPECT_NE(bad.out.find(":1: bad frame"), std::string::npos) << bad.out.substr(bad.out.size() > 300 ? bad.out.size() - 300 : 0);
    fs::remove(file);
}

}  // namespace
