// The real binary, headless: exit status, determinism, record and replay.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

#include "support/RunBlockfall.h"

namespace {

RunResult Blockfall(const std::string& args, int timeLimitSeconds = 0) { return RunBlockfall(args, timeLimitSeconds); }

// Binary mode keeps the bytes as they are, so an edited replay differs from its source only where
// the test changed it. A file that cannot be opened gives an empty text.
std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// A scene can be asked for by build index or by name, and both must reach the same one. The whole
// outputs are compared, so anything that varies between two processes, such as a clock reading or
// an address in a log line, would fail this test.
TEST(HeadlessRun, SameSceneSameLog) {
    RunResult a = Blockfall("--headless --scene 1 --seconds 4");
    RunResult b = Blockfall("--headless --scene \"Level 1\" --seconds 4");
    EXPECT_EQ(a.status, 0) << a.out;
    EXPECT_EQ(a.out, b.out);
    EXPECT_NE(a.out.find("LevelController Script starting"), std::string::npos);
    EXPECT_NE(a.out.find("Not connected to global time server!"), std::string::npos);
}

TEST(HeadlessRun, BadFirstSceneExitsWithStatusOne) {
    // The process id in the name keeps test processes that run at the same time out of each
    // other's folders.
    fs::path dir = fs::temp_directory_path() / ("blockfall-run-" + std::to_string(::getpid()));
    fs::create_directories(dir / "levels");
    std::ofstream(dir / "build.json") << R"({"scenes": [{"name": "Broken", "file": "levels/broken.level"}]})";
    // The bad cell is the third character of the file's second line, hence "2:3" in the expected
    // message. The shipped cells.json and layers.json are copied in so that this cell is the only
    // thing wrong with the folder.
    std::ofstream(dir / "levels" / "broken.level") << "grid:\n..q..\n";
    fs::copy_file(fs::path(BLOCKFALL_DATA_DIR) / "levels" / "cells.json", dir / "levels" / "cells.json");
    fs::copy_file(fs::path(BLOCKFALL_DATA_DIR) / "layers.json", dir / "layers.json");
    // A layer table asking for more layers than the physics filter holds.
    fs::path crowded = dir / "crowded";
    fs::create_directories(crowded);
    fs::copy_file(dir / "build.json", crowded / "build.json");
    {
        // The block closes the stream, which writes the table out before the program reads it.
        std::ofstream layers(crowded / "layers.json");
        layers << R"({"layers": [)";
        // Seventeen entries, numbered 0 to 16, are one more than the limit of 16, so the message
        // points at /layers/16, the first one too many.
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

// Unlike the test above, the first scene here is sound and the run is under way when the broken
// one is loaded. The failure must still reach the exit status instead of leaving the program
// running with no scene until its 5 seconds are over.
TEST(HeadlessRun, ABrokenSceneLaterInTheRunEndsItWithStatusOne) {
    fs::path dir = fs::temp_directory_path() / ("blockfall-later-" + std::to_string(::getpid()));
    fs::create_directories(dir / "levels");
    std::ofstream(dir / "build.json") << R"({"scenes": [{"name": "Boot", "file": "boot.json"},
        {"name": "01_Start Screen", "file": "levels/broken.level"}]})";
    // The splash controller moves on to the start screen after 0.2 s, well inside the 5 s run, and
    // the build list above gives that name to the broken level.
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
    // Only the file is passed: scene, seed, frames and length must all come out of the recording
    // for the two outputs to be equal.
    RunResult replayed = Blockfall("--replay " + file.string());
    EXPECT_EQ(replayed.status, 0);
    EXPECT_EQ(replayed.out, recorded.out);

    // A bad frame is found before the run starts.
    std::string text = ReadAll(file);
    // The bad frame goes in just before the end line, behind all the good ones, so only a reader
    // that checks the whole file first can refuse it without loading a scene.
    text.insert(text.rfind("end scene"), "0.016 h=banana\n");
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
    RunResult bad = Blockfall("--replay " + file.string());
    EXPECT_EQ(bad.status, 1);
    EXPECT_NE(bad.out.find(".replay:"), std::string::npos);
    // The line number depends on how many frames were recorded, so only the column and the reason
    // are compared.
    EXPECT_NE(bad.out.find(":1: bad frame"), std::string::npos) << bad.out;
    EXPECT_EQ(bad.out.find("Loaded scene"), std::string::npos) << bad.out;
    fs::remove(file);
}

TEST(HeadlessRun, InputHeldIntoANewSceneOrUsedByTheInterfaceWaitsForItsRelease) {
    // Scripts of the real game; each one's log, and its recording's replay
    // says the same (the holds replay exactly).
    struct Case {
        const char* what;
        const char* scene;
        const char* script;
        std::vector<std::string> says, never;
    } cases[] = {
        {"Escape held to skip the intro: released in level 1, it does not pause",
         "03_Intro",
         "0.5\n0.5 k=Escape b=Cancel\n2\n",
         {"Loaded scene 1 \"Level 1\""},
         {"Cancel pressed"}},
        {"pad A resumes from the pause and is no punch while held",
         "1",
         "0.5\n2.5 h=1\n0.1\n0.1 b=Cancel\n0.3\n0.1 b=Submit,Fire1\n0.6 b=Submit,Fire1 v=-1\n0.5\n",
         {"Cancel pressed"},
         {"Punch Time", "Loaded scene 1 \"Level 1\"\nLevelController"}},
        {"released, the next press punches (the game did resume)",
         "1",
         "0.5\n2.5 h=1\n0.1\n0.1 b=Cancel\n0.3\n0.1 b=Submit,Fire1\n0.6 b=Submit,Fire1 v=-1\n0.1 v=-1\n0.6 b=Fire1 v=-1\n",
         {"Cancel pressed", "Punch Time"},
         {}},
    };
    fs::path dir = fs::temp_directory_path() / ("blockfall-held-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // The last two scripts differ in the release. In the second, Fire1 stays down from the press
    // that resumes the game until the input ends, so no punch may follow. The third has a step
    // without Fire1 before pressing it again, and that new press must punch, which also proves
    // that the pause was left.
    for (const Case& c : cases) {
        // The temporary stream is closed at the end of this statement, so the script is complete
        // on disk before the program starts.
        std::ofstream(dir / "steps.script", std::ios::trunc) << c.script;
        RunResult r = Blockfall("--headless --scene " + std::string(c.scene) + " --input-script " +
                                (dir / "steps.script").string() + " --record " + (dir / "steps.replay").string());
        ASSERT_EQ(r.status, 0) << c.what << "\n" << r.out;
        // Drops whatever was logged before the first scene load, so the text begins with that
        // load's own line.
        const std::string played = r.out.substr(r.out.find("Loaded scene"));
        for (const std::string& line : c.says) EXPECT_NE(played.find(line), std::string::npos) << c.what << "\n" << played;
        // The search starts at 1 to pass over the first scene load at position 0. Without that,
        // the row that forbids "Loaded scene 1" followed by "LevelController" would match the
        // normal start of the level; from 1 on, a match means that the level was loaded again.
        for (const std::string& line : c.never) EXPECT_EQ(played.find(line, 1), std::string::npos) << c.what << "\n" << played;
        RunResult replayed = Blockfall("--replay " + (dir / "steps.replay").string());
        EXPECT_EQ(replayed.status, 0) << c.what;
        EXPECT_EQ(replayed.out, r.out) << c.what;
    }
    fs::remove_all(dir);
}

TEST(HeadlessRun, WindowFlagsAreListedAndABadGeometryIsRefused) {
    RunResult help = Blockfall("--help");
    EXPECT_EQ(help.status, 0);
    for (const char* flag : {"--fullscreen", "--window", "--geometry WxH"})
        EXPECT_NE(help.out.find(flag), std::string::npos) << flag;
    // The first value has the right form and is refused all the same; the others lack a height,
    // have a third number, have no number, or have a negative height. Status 2 sets a bad command
    // line apart from a run that failed, which gives 1.
    for (const char* bad : {"10x10", "1920", "1920x1080x2", "wide", "1920x-5"}) {
        RunResult r = Blockfall(std::string("--headless --seconds 0.1 --geometry ") + bad);
        EXPECT_EQ(r.status, 2) << bad;
        EXPECT_NE(r.out.find("--geometry needs WIDTHxHEIGHT"), std::string::npos) << r.out;
    }
    EXPECT_EQ(Blockfall("--headless --seconds 0.1 --window --geometry 1920x1080").status, 0);
}

// A replay must end the way its recording did: in the same scene, after the
// same scene loads. Each row edits the shipped solution of level 1 (which
// wins and hands over to level 2).
TEST(HeadlessRun, AReplayThatDoesNotEndAsRecordedFails) {
    const std::string solution = ReadAll(fs::path(BLOCKFALL_DATA_DIR) / "replays" / "1.replay");
    // These checks guard the edits below: std::string::replace throws when its position is npos,
    // so a changed solution file should fail here with a clear message first.
    ASSERT_NE(solution.find("\nscene 1\n"), std::string::npos);
    ASSERT_NE(solution.find("\nend scene 2 loads 2\n"), std::string::npos);
    // The same without its level stamp, as recorded before stamps existed.
    std::string unstamped = solution;
    // Without the stamp a replay made for another level gets past the hash check and is played, so
    // the comparison of endings has to catch it. Started in level 2, the run also ends in scene 2,
    // and only the number of loads, 1 against 2, gives it away.
    const size_t stamp = unstamped.find("\nscene-hash ");
    ASSERT_NE(stamp, std::string::npos);
    // Erases from the line break before the stamp up to, but not including, the one after it, so
    // one whole line goes and its neighbours stay separate lines.
    unstamped.erase(stamp, unstamped.find('\n', stamp + 1) - stamp);
    // Changes the first match only, in a copy, so each row starts from the untouched solution or
    // from the text passed in. An empty text stands for the solution, and `from` must occur in it.
    auto replace = [&](const std::string& from, const std::string& to, std::string text = "") {
        if (text.empty()) text = solution;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    // The solution without its second half of frames.
    std::string cut = solution.substr(0, solution.size() / 2);
    // Cuts back to the last complete line and puts the end line on again. The file is then well
    // formed, and only playing it can show that its moves do not lead to the recorded ending.
    cut = cut.substr(0, cut.rfind('\n') + 1) + "end scene 2 loads 2\n";
    struct Case {
        const char* what;
        std::string text;
        int status;
        std::string expected;  // a line of the log
    } cases[] = {
        {"as recorded", solution, 0, "Loaded scene 2 "},
        {"the level by its scene name", replace("\nscene 1\n", "\nscene Level 1\n"), 0, "Loaded scene 2 \"Level 2\""},
        {"another level's header", replace("\nscene 1\n", "\nscene Level 2\n"), 1,
         ": recorded for another version of levels/02.level (scene-hash "},
        {"another level's header, unstamped", replace("\nscene 1\n", "\nscene Level 2\n", unstamped), 1,
         "did not end as recorded: the run ended in scene 2 \"Level 2\" after 1 scene load; the recording ended in scene 2 "
         "\"Level 2\" after 2 scene loads"},
        {"half the moves", cut, 1,
         "did not end as recorded: the run ended in scene 1 \"Level 1\" after 1 scene load; the recording ended in scene 2"},
        {"an older file without an end line", replace("end scene 2 loads 2\n", ""), 0, "its ending is not checked"},
        {"a frame after the end", solution + "0.016666668 h=0\n", 1, ": nothing may follow the end line"},
        {"a bad end line", replace("end scene 2 loads 2", "end scene two"), 1, ": expected \"end scene N loads N\""},
        {"no scene", replace("\nscene 1\n", "\nscene \n"), 1, ":2:1: expected \"scene INDEX\" or \"scene NAME\""},
        {"a bad stamp", replace("\nscene-hash ", "\nscene-hash XYZ"), 1, ":4:1: expected \"scene-hash HEX\""},
        {"a bad seed", replace("\nseed 1\n", "\nseed one\n"), 1, ":3:1: expected \"seed N\""},
        {"an endless frame", replace("\n0.016666668 h=0", "\ninf h=0"), 1,
         ":5:1: bad frame: expected a delta time from 0 to 1 seconds"},
    };
    fs::path file = fs::temp_directory_path() / ("blockfall-ending-" + std::to_string(::getpid()) + ".replay");
    for (const Case& c : cases) {
        std::ofstream(file, std::ios::binary | std::ios::trunc) << c.text;
        RunResult r = Blockfall("--replay " + file.string());
        EXPECT_EQ(r.status, c.status) << c.what;
        // On failure only the last 600 characters of the log are shown. The size is tested first
        // because the subtraction is unsigned and would wrap around for a shorter log.
        EXPECT_NE(r.out.find(c.expected), std::string::npos) << c.what << ":\n"
                                                             << r.out.substr(r.out.size() > 600 ? r.out.size() - 600 : 0);
    }
    fs::remove(file);
}

// Hand-edited files in the per-user folder and in the data folder, each
// bad in one way, played by the real binary: one clear line naming the file,
// and the run goes on (user files) or ends with status 1 (a level that cannot
// be built), never an abort or a hang.
TEST(HeadlessRun, BadFilesAreOneLineNeverAnAbortOrAHang) {
    const fs::path root = fs::temp_directory_path() / ("blockfall-bad-" + std::to_string(::getpid()));
    const fs::path home = root / "home", data = root / "data";
    // 1e999 is written as a correct JSON number but is larger than a double can hold, so these
    // rows test the range and not the syntax. The reported column is that of the number's first
    // digit: in {"secret": 1e999} it is the 12th character.
    struct Case {
        const char* what;
        std::string file;  // under root
        std::string text;  // empty: a named pipe
        const char* args;
        int status;
        std::string expected;
    } cases[] = {
        {"settings number", "home/settings.json", R"({"secret": 1e999})", "--scene 1", 0,
         "settings.json:1:12: number out of range; no best-time server"},
        {"settings pipe", "home/settings.json", "", "--scene 1", 0,
         "settings.json: cannot read the file (not a regular file); no best-time server"},
        {"prefs number", "home/prefs.json", R"({"MaxLevel": {"int": 1e999}})", "--scene 1", 0,
         "prefs.json:1:22: not valid JSON (number out of range); moved aside to "},
        {"prefs pipe", "home/prefs.json", "", "--scene 1", 0,
         "prefs.json: cannot read preferences (not a regular file); moved aside to "},
        {"scene number", "data/scenes/00_Splash.json", R"({"objects": [{"position": [1e999, 0]}]})", "--scene 0", 1,
         "00_Splash.json:1:28: number out of range"},
        {"scene name type", "data/scenes/00_Splash.json", R"({"objects": [{"name": 5}]})", "--scene 0", 1,
         "00_Splash.json: objects[0].name: expected a text"},
        {"legend type", "data/levels/cells-hazards.json", R"({"~": {"prefab": "spike", "single": "yes"}})", "--scene 1", 1,
         "cells-hazards.json: \"~\".single: expected true or false"},
        {"template in itself", "data/prefabs/ground.json", R"({"name": "Ground", "children": [{"prefab": "ground"}]})",
         "--scene 1", 1, "prefab: template \"ground\" contains itself (ground -> ground)"},
        {"bindings number", "data/input.json",
         R"({"axes": {"Horizontal": {"negative": [], "positive": [], "deadZone": 1e999}}, "buttons": {}})", "--scene 1", 0,
         "input.json:1:70: number out of range"},
        {"stored run frame", "home/runs/1.run", "blockfall-replay 1\nscene 1\nseed 1\nrules 1\n0.5 h=1 at=1,x\n", "--scene 1", 0,
         "runs/1.run:5:1: bad frame: expected \"at=X,Y\" (world units); moved to "},
        {"stored run pipe", "home/runs/1.run", "", "--scene 1", 0, "runs/1.run: not a regular file; no ghost of the best run"},
        {"build list type", "data/build.json", R"({"scenes": [{"name": 5, "file": "x.json"}]})", "--scene 1", 1,
         "build.json: scenes[0]: expected {\"name\": ..., \"file\": ...}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row gets a fresh home and a fresh copy of the shipped data, so its one bad file is
        // the only difference. Files that an earlier run changed or moved aside cannot affect the
        // next row.
        fs::remove_all(root);
        fs::create_directories(home);
        fs::copy(BLOCKFALL_DATA_DIR, data, fs::copy_options::recursive);
        const fs::path file = root / c.file;
        fs::create_directories(file.parent_path());
        // mkfifo fails on a path that already exists, so clearing it lets a pipe row name a copied
        // data file too.
        fs::remove(file);
        // No process ever writes to this pipe. Opening it for reading in the ordinary way would
        // block for good, so the program has to look at the kind of file before it reads.
        if (c.text.empty()) ASSERT_EQ(mkfifo(file.c_str(), 0600), 0);
        else std::ofstream(file, std::ios::binary) << c.text;
        // The limit of 20 seconds, far above the 2 that are played, is there so that a hang shows
        // up as a failed row and does not stall the whole test program.
        RunResult r = Blockfall("--headless --seconds 2 --home " + home.string() + " --data " + data.string() + " " + c.args, 20);
        EXPECT_EQ(r.status, c.status) << r.out.substr(0, 2000);
        EXPECT_NE(r.out.find(c.expected), std::string::npos) << r.out.substr(0, 2000);
        // The rows that expect status 0 all start level 1, so this line proves that the level
        // really began in spite of the bad file.
        if (c.status == 0) {
            EXPECT_NE(r.out.find("LevelController Script starting"), std::string::npos);
        }
    }
    fs::remove_all(root);
}

}  // namespace
