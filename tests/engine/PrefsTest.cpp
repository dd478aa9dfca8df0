/*
 * Checks a JSON preference store from the outside: values go in through the setters, Save or
 * SaveInBackground puts them into a file, and a second store opened on that file shows what really
 * got there. Broken files, leftover temp files, competing writers and a folder or pipe in the
 * file's place are set up by hand in a temporary folder. Beside return values the tests count
 * lines of the shared Log, so it is cleared before the step under test. Several stores live in an
 * inner block, since leaving it ends them before the file is read again.
 */
#include "engine/core/Prefs.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <sstream>
#include <thread>

#include "engine/core/Log.h"
#include "support/TempDirectory.h"
#include "support/WithoutWaiting.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// The order of the members matters: temp comes first, so dir can take its path, and temp is
// destroyed last.
struct PrefsTest : ::testing::Test {
    TempDirectory temp;
    fs::path dir = temp.Path();
    std::string file;

    void SetUp() override {
        file = (dir / "prefs.json").string();
        Log::Clear();
    }

    // Binary mode writes the bytes as given, zero bytes included. The stream closes on return, so
    // a store opened next sees the whole file.
    static void WriteFile(const std::string& path, const std::string& bytes) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    // A file that cannot be opened gives an empty text, not an error; fs::exists tells the two
    // apart.
    static std::string ReadFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

// Compares bit patterns because == calls 0.0 and -0.0 equal, and a lost sign would go unnoticed.
bool SameBits(float a, float b) { return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b); }

TEST_F(PrefsTest, EveryKindRoundTripsThroughTheFileExactly) {
    // The list covers what decimal text easily loses: 0.1f has no exact binary value, -0.0f has a
    // sign, denorm_min is the smallest positive float, and infinity and NaN have no JSON number at
    // all.
    const float floats[] = {12.34f,
                            0.1f,
                            -7.5f,
                            -0.0f,
                            3.14159274f,
                            std::numeric_limits<float>::max(),
                            std::numeric_limits<float>::min(),
                            std::numeric_limits<float>::denorm_min(),
                            std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity(),
                            std::numeric_limits<float>::quiet_NaN()};
    const std::string name = "Zoë 名前 🚀 \"Ann\" \\ O'Neil";
    const std::string oddKey = "Player Name ✓/~";
    {
        PreferenceStore store;
        ASSERT_TRUE(store.Open(file));
        store.SetInt("MaxLevel", 12);
        store.SetInt("Lowest", std::numeric_limits<int32_t>::min());
        store.SetInt("Highest", std::numeric_limits<int32_t>::max());
        for (size_t i = 0; i < std::size(floats); ++i) store.SetFloat("F" + std::to_string(i), floats[i]);
        store.SetString("PlayerName", name);
        store.SetString(oddKey, "");
        ASSERT_TRUE(store.Save());
    }
    // Widened to a double, 12.34f is 12.3400001..., so this text needs the float's own short
    // digits.
    EXPECT_NE(ReadFile(file).find("\"F0\": {\"float\": 12.34}"), std::string::npos) << "floats are written readably";

    PreferenceStore loaded;
    ASSERT_TRUE(loaded.Open(file));
    EXPECT_EQ(loaded.GetInt("MaxLevel"), 12);
    EXPECT_EQ(loaded.GetInt("Lowest"), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(loaded.GetInt("Highest"), std::numeric_limits<int32_t>::max());
    for (size_t i = 0; i < std::size(floats); ++i) {
        float f = loaded.GetFloat("F" + std::to_string(i), 99);
        // NaN is unequal even to itself, so the test asks just for some NaN; the default 99 would
        // show a lost key.
        if (std::isnan(floats[i])) EXPECT_TRUE(std::isnan(f));
        else EXPECT_TRUE(SameBits(f, floats[i])) << "F" << i << ": wrote " << floats[i] << ", read " << f;
    }
    EXPECT_EQ(loaded.GetString("PlayerName"), name);
    EXPECT_TRUE(loaded.HasKey(oddKey));
    EXPECT_EQ(loaded.GetString(oddKey, "default"), "");
    EXPECT_TRUE(Log::Lines().empty());
}

TEST_F(PrefsTest, AbsentKeysReadAsDefaultsStoredZerosExist) {
    PreferenceStore store;
    // A file that does not exist yet is a normal start: Open returns true and the store is empty.
    ASSERT_TRUE(store.Open(file));
    EXPECT_FALSE(store.HasKey("MusicToggle"));
    EXPECT_EQ(store.GetInt("MusicToggle"), 0);
    EXPECT_EQ(store.GetFloat("PersonalBest_3"), 0.0f);
    EXPECT_EQ(store.GetString("PlayerName"), "");
    EXPECT_EQ(store.GetInt("MusicToggle", 7), 7);

    // Zero is also what a missing key reads as, so storing it must still create the key. After the
    // reload a default of 7 separates the two: a stored 0 gives 0, a lost key would give 7.
    store.SetInt("MusicToggle", 0);
    store.SetFloat("PersonalBest_3", 0.0f);
    store.SetString("PlayerName", "");
    ASSERT_TRUE(store.Save());

    PreferenceStore loaded;
    ASSERT_TRUE(loaded.Open(file));
    EXPECT_TRUE(loaded.HasKey("MusicToggle"));
    EXPECT_EQ(loaded.GetInt("MusicToggle", 7), 0);
    EXPECT_TRUE(loaded.HasKey("PersonalBest_3"));
    EXPECT_EQ(loaded.GetFloat("PersonalBest_3", 7), 0.0f);
    EXPECT_TRUE(loaded.HasKey("PlayerName"));
    EXPECT_EQ(loaded.GetString("PlayerName", "x"), "");
    EXPECT_FALSE(loaded.HasKey("PersonalBest_4"));
}

// A key holds one value of one kind. The getter for another kind treats the key as absent and does
// not convert: after SetString, GetInt("k", -1) gives -1, not 5.
TEST_F(PrefsTest, SettingAnotherKindReplacesTheKey) {
    PreferenceStore store;
    ASSERT_TRUE(store.Open(file));
    store.SetInt("k", 5);
    store.SetString("k", "five");
    EXPECT_EQ(store.GetInt("k", -1), -1) << "the int is gone";
    EXPECT_EQ(store.GetString("k"), "five");
    store.SetFloat("k", 2.5f);
    EXPECT_EQ(store.GetString("k", "none"), "none");
    ASSERT_TRUE(store.Save());

    PreferenceStore loaded;
    ASSERT_TRUE(loaded.Open(file));
    EXPECT_EQ(loaded.GetFloat("k"), 2.5f);
    EXPECT_EQ(loaded.GetInt("k", -1), -1);
    EXPECT_EQ(loaded.GetString("k", "none"), "none");
}

TEST_F(PrefsTest, DeleteKeyAndDeleteAllLastAcrossASave) {
    PreferenceStore store;
    ASSERT_TRUE(store.Open(file));
    store.SetInt("MaxLevel", 3);
    store.SetFloat("PersonalBest_1", 9.5f);
    store.SetString("PlayerName", "Ann");
    ASSERT_TRUE(store.Save());

    store.DeleteKey("MaxLevel");
    EXPECT_FALSE(store.HasKey("MaxLevel"));
    EXPECT_TRUE(store.HasKey("PlayerName"));
    ASSERT_TRUE(store.Save());
    {
        PreferenceStore loaded;
        ASSERT_TRUE(loaded.Open(file));
        EXPECT_FALSE(loaded.HasKey("MaxLevel"));
        EXPECT_EQ(loaded.GetFloat("PersonalBest_1"), 9.5f);
    }

    store.DeleteAll();
    EXPECT_FALSE(store.HasKey("PersonalBest_1"));
    EXPECT_FALSE(store.HasKey("PlayerName"));
    ASSERT_TRUE(store.Save());
    PreferenceStore loaded;
    ASSERT_TRUE(loaded.Open(file));
    EXPECT_FALSE(loaded.HasKey("PersonalBest_1"));
    EXPECT_FALSE(loaded.HasKey("PlayerName"));
}

TEST_F(PrefsTest, SaveWritesOnlyWhenSomethingChanged) {
    PreferenceStore store;
    ASSERT_TRUE(store.Open(file));
    // Save returns true when there is nothing to write, so true does not mean that a file exists.
    EXPECT_TRUE(store.Save());
    EXPECT_FALSE(fs::exists(file)) << "nothing changed since the load";

    store.SetInt("MaxLevel", 4);
    EXPECT_TRUE(store.HasUnsavedChanges());
    ASSERT_TRUE(store.Save());
    EXPECT_FALSE(store.HasUnsavedChanges());
    ASSERT_TRUE(fs::exists(file));

    // Unchanged values and deleting what is not there are no changes.
    fs::remove(file);
    // The file was removed as a probe: had Save written, it would be there again. Setting 4 over 4
    // must therefore not mark the store as changed.
    store.SetInt("MaxLevel", 4);
    store.DeleteKey("NoSuchKey");
    EXPECT_TRUE(store.Save());
    EXPECT_FALSE(fs::exists(file));

    store.SetInt("MaxLevel", 5);
    ASSERT_TRUE(store.Save());
    EXPECT_TRUE(fs::exists(file));
    EXPECT_FALSE(fs::exists(file + ".tmp"));
}

// Save reports success although nothing is written, and the value can still be read after it. The
// folder starts empty, so a stray file would show.
TEST_F(PrefsTest, AStoreWithoutAFileKeepsValuesInMemory) {
    PreferenceStore store;
    ASSERT_TRUE(store.Open(""));
    store.SetString("PlayerName", "Ann");
    EXPECT_TRUE(store.Save());
    EXPECT_EQ(store.GetString("PlayerName"), "Ann");
    EXPECT_TRUE(fs::is_empty(dir));
}

TEST_F(PrefsTest, CorruptFilesAreLoggedOnceKeptAsideAndTheStoreStartsEmpty) {
    struct Case {
        const char* name;
        std::string bytes;
        const char* position;  // expected after the file name in the log line
    };
    // Faults in the JSON text are placed by line and column, faults in its meaning by the path of
    // the entry. The truncated text has 43 bytes, so its fault is at column 44, just past the end.
    // 3000000000 is above the int32 limit 2147483647 and is found at /MaxLevel/int, but 1e999 fits
    // no double and is refused at column 22, where the number begins. In the nesting case the
    // first bracket is at column 22 inside two objects, so column 84 is the 63rd bracket and level
    // 65.
    const Case cases[] = {
        {"garbage bytes", std::string("\x00\xff\xfe garbage", 11), ":1:1: "},
        {"empty file", "", ":1:1: "},
        {"truncated", "{\"MaxLevel\": {\"int\": 5}, \"PlayerName\": {\"te", ":1:44: "},
        {"bad number on line 3", "{\n  \"MaxLevel\": {\"int\": 5},\n  \"F\": {\"float\": 1.5e}\n}\n", ":3:22: "},
        {"not an object", "[1, 2]", ": top level: "},
        {"bare value", "{\"MaxLevel\": 5}", ": /MaxLevel: "},
        {"two kinds", "{\"A\": {\"int\": 1, \"text\": \"x\"}}", ": /A: "},
        {"unknown kind", "{\"A\": {\"bool\": true}}", ": /A: "},
        {"text as int", "{\"MaxLevel\": {\"int\": \"five\"}}", ": /MaxLevel/int: "},
        {"fraction as int", "{\"MaxLevel\": {\"int\": 1.5}}", ": /MaxLevel/int: "},
        {"int out of range", "{\"MaxLevel\": {\"int\": 3000000000}}", ": /MaxLevel/int: "},
        {"text as float", "{\"PersonalBest_1\": {\"float\": \"fast\"}}", ": /PersonalBest_1/float: "},
        {"number as text", "{\"PlayerName\": {\"text\": 7}}", ": /PlayerName/text: "},
        {"good entry, then a bad one", "{\"MaxLevel\": {\"int\": 5}, \"Zed\": {\"int\": \"x\"}}", ": /Zed/int: "},
        {"float out of range", "{\"PersonalBest_1\": {\"float\": 1e39}}", ":1:30: "},
        {"int out of any range", "{\"MaxLevel\": {\"int\": 1e999}}", ":1:22: "},
        {"nested too deeply", "{\"MaxLevel\": {\"int\": " + std::string(5000, '[') + std::string(5000, ']') + "}}", ":1:84: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the next bad file would go to .corrupt.1, because the plain name would
        // still be taken.
        fs::remove(file + ".corrupt");
        WriteFile(file, c.bytes);
        Log::Clear();

        PreferenceStore store;
        EXPECT_FALSE(store.Open(file));
        ASSERT_EQ(Log::Lines().size(), 1u);
        const std::string& line = Log::Lines()[0];
        // rfind with start 0 can match only at the front, so the line has to begin with the file
        // and the place.
        EXPECT_EQ(line.rfind(file + c.position, 0), 0u) << line;
        EXPECT_NE(line.find("moved aside to " + file + ".corrupt,"), std::string::npos) << line;

        // The bad file is moved, not copied, and its bytes stay as they were.
        EXPECT_FALSE(fs::exists(file));
        EXPECT_EQ(ReadFile(file + ".corrupt"), c.bytes);
        // Loading is all or nothing: in the case with a good entry before the bad one, MaxLevel
        // was readable but must not be kept.
        EXPECT_FALSE(store.HasKey("MaxLevel"));
        EXPECT_FALSE(store.HasKey("A"));
        EXPECT_FALSE(store.HasUnsavedChanges());

        // The store works on: the next save writes a fresh file.
        store.SetInt("MaxLevel", 2);
        ASSERT_TRUE(store.Save());
        PreferenceStore reloaded;
        EXPECT_TRUE(reloaded.Open(file));
        EXPECT_EQ(reloaded.GetInt("MaxLevel"), 2);
        fs::remove(file);
    }
}

// The first copy keeps the plain .corrupt name and later ones take the next number, so the third
// ends as .corrupt.2 and none is overwritten.
TEST_F(PrefsTest, EarlierCorruptCopiesAreKept) {
    const char* contents[] = {"first {", "second {", "third {"};
    for (const char* bytes : contents) {
        WriteFile(file, bytes);
        PreferenceStore store;
        EXPECT_FALSE(store.Open(file));
    }
    EXPECT_EQ(ReadFile(file + ".corrupt"), "first {");
    EXPECT_EQ(ReadFile(file + ".corrupt.1"), "second {");
    EXPECT_EQ(ReadFile(file + ".corrupt.2"), "third {");
    EXPECT_EQ(Log::Lines().size(), 3u);
}

TEST_F(PrefsTest, AStaleTempFileFromAnInterruptedWriteIsIgnored) {
    {
        PreferenceStore store;
        ASSERT_TRUE(store.Open(file));
        store.SetInt("MaxLevel", 7);
        ASSERT_TRUE(store.Save());
    }
    // A write that died before its rename: half a file beside the good one.
    WriteFile(file + ".tmp", "{\"MaxLevel\": {\"int\": 8}, \"Pla");

    // Open reads the real file alone: 7 comes from the finished save, 8 from the broken one. The
    // leftover gives no log line and does not hinder the save of 9 below.
    PreferenceStore store;
    EXPECT_TRUE(store.Open(file));
    EXPECT_EQ(store.GetInt("MaxLevel"), 7);
    EXPECT_TRUE(Log::Lines().empty());
    EXPECT_FALSE(fs::exists(file + ".corrupt"));

    store.SetInt("MaxLevel", 9);
    ASSERT_TRUE(store.Save());
    PreferenceStore reloaded;
    ASSERT_TRUE(reloaded.Open(file));
    EXPECT_EQ(reloaded.GetInt("MaxLevel"), 9);
}

TEST_F(PrefsTest, AFailedSaveLeavesWhatWasThereAndTriesAgain) {
    // Nothing can be renamed over a folder that is not empty, whoever runs the test.
    fs::create_directories(dir / "prefs.json" / "kept");
    for (bool background : {false, true}) {
        SCOPED_TRACE(background ? "in the background" : "at once");
        Log::Clear();
        PreferenceStore store;
        EXPECT_FALSE(store.Open(file)) << "a folder is not a preference file";
        // Open has moved the folder aside as it would a bad file; moving it back makes the saves
        // below fail.
        fs::rename(file + ".corrupt", file);
        store.SetInt("MaxLevel", 2);
        // The second value is set after the first hand-over. Whatever the writer did with 2, the
        // save that succeeds later has to write 3.
        if (background) {
            store.SaveInBackground();
            store.SetInt("MaxLevel", 3);
            store.SaveInBackground();
        } else {
            EXPECT_FALSE(store.Save());
        }
        // Nothing was set since the last attempt, yet Save tries again and fails again, because
        // the values still count as unsaved.
        EXPECT_FALSE(store.Save());
        // Open has logged a line of its own, so just the lines that begin with the save message
        // are counted.
        EXPECT_EQ(std::count_if(Log::Lines().begin(), Log::Lines().end(),
                                [&](auto& l) { return l.rfind(file + ": could not save preferences: ", 0) == 0; }),
                  1)
            << "one line per failing streak";
        EXPECT_TRUE(fs::is_directory(dir / "prefs.json" / "kept"));
        EXPECT_TRUE(store.HasUnsavedChanges());
        for (auto& entry : fs::directory_iterator(dir))
            EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path() << " left behind";

        // With the way free, Save writes the kept value without another SetInt.
        fs::rename(file, dir / "elsewhere");
        EXPECT_TRUE(store.Save());
        PreferenceStore reloaded;
        ASSERT_TRUE(reloaded.Open(file));
        EXPECT_EQ(reloaded.GetInt("MaxLevel"), background ? 3 : 2);
        // Puts the obstacle back for the next pass. The saved file must go first, since a folder
        // cannot be renamed over a file.
        fs::remove(file);
        fs::rename(dir / "elsewhere", file);
    }
}

// The runtime saves after every frame that changed something; the write and
// its flush to disk happen on the store's own thread.
TEST_F(PrefsTest, BackgroundSavesAreSeenAtOnceAndOnDiskBeforeTheStoreGoes) {
    {
        PreferenceStore store;
        ASSERT_TRUE(store.Open(file));
        for (int level = 1; level <= 20; ++level) {
            store.SetInt("MaxLevel", level);
            store.SaveInBackground();
            EXPECT_EQ(store.GetInt("MaxLevel"), level);
        }
        store.SetString("PlayerName", "Ann");
        store.SaveInBackground();
        // Values handed to the writer no longer count as unsaved. Leaving the block destroys the
        // store, which has to finish the pending writes before the file is opened below.
        EXPECT_FALSE(store.HasUnsavedChanges());
    }
    PreferenceStore loaded;
    ASSERT_TRUE(loaded.Open(file));
    EXPECT_EQ(loaded.GetInt("MaxLevel"), 20);
    EXPECT_EQ(loaded.GetString("PlayerName"), "Ann");

    // Opening again waits for the writer, so it reads what was handed over.
    loaded.SetInt("MaxLevel", 21);
    loaded.SaveInBackground();
    ASSERT_TRUE(loaded.Open(file));
    EXPECT_EQ(loaded.GetInt("MaxLevel"), 21);
    EXPECT_TRUE(Log::Lines().empty());
}

// Two running copies of the game save the same file; neither may break the
// other's save, and neither removes the other's temp file.
TEST_F(PrefsTest, TwoCopiesSavingAtOnceBothSucceed) {
    PreferenceStore a, b;
    ASSERT_TRUE(a.Open(file));
    ASSERT_TRUE(b.Open(file));
    std::atomic<int> failures{0};
    // Each thread has a store of its own and shares just the file and the atomic counter. The
    // value changes in each round, so no Save can return early for want of changes.
    auto run = [&](PreferenceStore& store, const char* key) {
        for (int i = 0; i < 40; ++i) {
            store.SetInt(key, i);
            if (!store.Save()) ++failures;
        }
    };
    std::thread first(run, std::ref(a), "A");
    std::thread second(run, std::ref(b), "B");
    first.join();
    second.join();
    EXPECT_EQ(failures.load(), 0);
    PreferenceStore loaded;
    EXPECT_TRUE(loaded.Open(file));
    // Neither store had loaded the other's key, so the last save may leave one of them out; what
    // counts is one whole, readable file.
    EXPECT_TRUE(loaded.HasKey("A") || loaded.HasKey("B"));

    // Temp files: a live copy's stay, a dead one's go.
    pid_t dead = fork();
    // _exit skips the exit handlers and the flush of output buffers copied from the parent, which
    // could print test output twice.
    if (dead == 0) _exit(0);
    // Until it is waited for, a finished child still holds its process id and would look alive.
    waitpid(dead, nullptr, 0);
    // The number in the name is the writer's process id. This process is running, so its file must
    // stay; the child is gone, so its file must be cleared away.
    const std::string live = file + ".tmp-" + std::to_string(getpid()) + "-AAAAAA";
    const std::string stale = file + ".tmp-" + std::to_string(dead) + "-BBBBBB";
    WriteFile(live, "another copy's write");
    WriteFile(stale, "{\"Max");
    PreferenceStore store;
    EXPECT_TRUE(store.Open(file));
    store.SetInt("MaxLevel", 1);
    EXPECT_TRUE(store.Save());
    EXPECT_EQ(ReadFile(live), "another copy's write");
    EXPECT_FALSE(fs::exists(stale));
}

// Opening a preference file that is a named pipe would wait for a writer
// for ever; it is refused as not a regular file.
TEST_F(PrefsTest, ANamedPipeOrAFolderInPlaceOfTheFileIsNotWaitedFor) {
    for (bool pipe : {true, false}) {
        SCOPED_TRACE(pipe ? "pipe" : "folder");
        // The first pass leaves a regular file and a .corrupt pipe behind; remove_all takes files
        // and folders and accepts a missing path.
        fs::remove_all(file);
        fs::remove_all(file + ".corrupt");
        if (pipe) ASSERT_EQ(mkfifo(file.c_str(), 0600), 0);
        else fs::create_directory(file);
        Log::Clear();
        auto store = std::make_unique<PreferenceStore>();
        // Starts as true so that the check below fails unless Open really returned false.
        bool opened = true;
        if (!ReturnsWithoutWaiting(file, [&] { opened = store->Open(file); })) {
            ADD_FAILURE() << "opening the store waited for a writer";
            continue;
        }
        EXPECT_FALSE(opened);
        ASSERT_EQ(Log::Lines().size(), 1u);
        EXPECT_EQ(Log::Lines()[0].rfind(
                      file + ": cannot read preferences (not a regular file); moved aside to " + file + ".corrupt", 0),
                  0u)
            << Log::Lines()[0];
        // Moving the pipe or folder aside has freed the name, so this save can create an ordinary
        // file there.
        store->SetInt("MaxLevel", 1);
        EXPECT_TRUE(store->Save());
        EXPECT_TRUE(fs::is_regular_file(file));
    }
}

}  // namespace
