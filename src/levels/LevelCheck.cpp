/*
 * Plays levels in child processes and judges them by exit status and log text. Run reads the build
 * list, and Prepare turns each level into a row, noting any problem that can be found without
 * playing. Worker threads then run two games for every row without a problem and store the results
 * in it. Only after all workers have joined does Judge read the rows, so the report needs no lock
 * and comes out in list order.
 */
#include "levels/LevelCheck.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstdio>
#include <optional>
#include <thread>

#include "engine/core/Data.h"
#include "engine/core/Log.h"
#include "engine/input/Replay.h"
#include "levels/LevelFile.h"

extern char** environ;

namespace {

// What one child process leaves behind: how it ended and everything it printed.
struct Game {
    int status = -1;  // exit status; -1 when it could not start or was killed
    std::string log;
    bool Says(const std::string& line) const { return log.find(line) != std::string::npos; }
};

// Runs this binary with `args`, `input` on its standard input, and collects
// its output. No shell: paths from the command line stay arguments.
Game Play(const std::string& binary, const std::vector<std::string>& args, const std::string& input) {
    Game g;
    // The child writes its output into `out` and reads its input from `in`; index 0 is the reading
    // end of each.
    int out[2], in[2];
    // Close-on-exec, so a game started by another thread never holds these.
    if (pipe2(out, O_CLOEXEC) != 0) return g;
    // The first pipe is already open here, so it has to be closed by hand before giving up.
    if (pipe2(in, O_CLOEXEC) != 0) {
        close(out[0]);
        close(out[1]);
        return g;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The duplicates on 0, 1 and 2 don't inherit close-on-exec, so they survive into the child
    // while the original descriptors close.
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    // Errors share the output pipe, so a single read loop drains both and neither can fill up and
    // stall the child.
    posix_spawn_file_actions_adddup2(&actions, out[1], 2);
    std::vector<std::string> all{binary};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // These pointers reach into the strings of `all`, which must stay unchanged until the spawn;
    // the list has to end with a null.
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    int spawned = posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    // The parent must give up its own writing end, or the read loop below would never see the end
    // of the output.
    close(out[1]);
    if (spawned == 0 && !input.empty()) {
        // A few bytes: they fit the pipe, so this never waits on the child.
        ssize_t ignored = write(in[1], input.data(), input.size());
        (void)ignored;
    }
    // Closing this end gives the child an end of input, at once when `input` is empty.
    close(in[1]);
    char buf[8192];
    // Reads to the end before waiting for the child: waiting first could hang for ever, with the
    // child blocked on a full pipe.
    for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) g.log.append(buf, static_cast<size_t>(n));
    close(out[0]);
    if (spawned != 0) {
        g.log = "cannot start " + binary;
        return g;
    }
    int raw = 0;
    // A child ended by a signal has no exit status, so -1 stays and FirstError reports a crash.
    if (waitpid(pid, &raw, 0) == pid && WIFEXITED(raw)) g.status = WEXITSTATUS(raw);
    return g;
}

// The first "error: ..." line of a game's log, without the prefix.
std::string FirstError(const Game& g) {
    // The prefix counts only at the start of a line: the rfind tests the very beginning of the
    // log, the find every later line.
    size_t at = g.log.rfind("error: ", 0) == 0 ? 0 : g.log.find("\nerror: ");
    if (at == std::string::npos) return g.status == -1 ? "the game crashed" : "exit status " + std::to_string(g.status);
    // 7 is the length of "error: ". In "ok\nerror: no goal\n" the match is at 2, the prefix at 3
    // and the text from 10 up to the newline: "no goal".
    at = g.log.find("error: ", at) + 7;
    return g.log.substr(at, g.log.find('\n', at) - at);
}

// Takes the last such line of the log. Empty when there is none or no number follows it, which the
// callers read as not won.
std::optional<float> LastLevelTime(const Game& g) {
    const std::string key = "Level time: ";
    size_t at = g.log.rfind(key);
    if (at == std::string::npos) return std::nullopt;
    at += key.size();
    float t = 0;
    auto r = std::from_chars(g.log.data() + at, g.log.data() + g.log.size(), t);
    if (r.ec != std::errc()) return std::nullopt;
    return t;
}

std::string Seconds(float s) {
    char out[32];
    std::snprintf(out, sizeof out, "%.2f s", s);
    return out;
}

// One row of the report. The two games are separate members, so two workers can fill the same row
// at once.
struct Level {
    int index = 0;
    std::string name;
    std::string problem;  // set before any game runs: the level fails with it
    std::optional<float> par;
    // Build index of the scene that must follow; -1 when the level names one that the build list
    // lacks.
    int expectedNext = -1;
    std::string replayPath;
    Game solution, holdRight;
};

// The build list's scenes: name and file.
bool ReadBuildList(const std::string& dataDir, std::vector<std::pair<std::string, std::string>>& scenes, std::string& error) {
    const std::string path = dataDir + "/build.json";
    engine::DataError err;
    std::optional<nlohmann::json> read = engine::ReadJsonFile(path, err);
    if (!read) {
        error = err.text;
        return false;
    }
    nlohmann::json& doc = *read;
    // On a non-const document, looking up a missing key yields null, so an absent "scenes" fails
    // the array test instead of being undefined behaviour.
    if (!doc.is_object() || !doc["scenes"].is_array()) {
        error = path + ": expected {\"scenes\": [...]}";
        return false;
    }
    for (auto& s : doc["scenes"]) {
        if (!s.is_object() || !s["name"].is_string() || !s["file"].is_string()) {
            error = path + ": every scene needs a \"name\" and a \"file\"";
            return false;
        }
        // The order is kept because a scene's position in this list is its build index.
        scenes.emplace_back(s["name"].get<std::string>(), s["file"].get<std::string>());
    }
    return true;
}

// The size must exceed 6, so a bare ".level" with no name before it doesn't count.
bool IsLevelFile(const std::string& file) { return file.size() > 6 && file.compare(file.size() - 6, 6, ".level") == 0; }

// Reads the level file and its solution replay: everything that can fail
// before a game is played.
void Prepare(Level& level, const std::string& dataDir, const std::string& file,
             const std::vector<std::pair<std::string, std::string>>& scenes) {
    const std::string levelPath = dataDir + "/" + file;
    std::string text;
    if (!engine::ReadTextFile(levelPath, text)) {
        level.problem = levelPath + ": cannot read the file";
        return;
    }
    engine::DataError err;
    auto header = LevelFile::ReadHeader(levelPath, text, err);
    if (!header) {
        level.problem = err.text;
        return;
    }
    level.par = header->par;
    // Without a named successor the next build index is expected: level 4 hands over to 5.
    level.expectedNext = level.index + 1;
    if (!header->next.empty()) {
        auto named = std::find_if(scenes.begin(), scenes.end(), [&](auto& s) { return s.first == header->next; });
        level.expectedNext = named == scenes.end() ? -1 : static_cast<int>(named - scenes.begin());
    }
    level.replayPath = dataDir + "/replays/" + std::to_string(level.index) + ".replay";
    std::string replayText, error;
    if (!engine::ReadTextFile(level.replayPath, replayText)) {
        level.problem = "no solution: " + level.replayPath + " cannot be read";
        return;
    }
    engine::Replay replay;
    if (!engine::Replay::Parse(replayText, level.replayPath, replay, error)) {
        level.problem = "malformed solution: " + error;
        return;
    }
    // A replay may name its level by build index or by scene name.
    const bool forThisLevel = replay.scene == std::to_string(level.index) || replay.scene == level.name;
    if (!forThisLevel) {
        level.problem = level.replayPath + ": recorded for scene " + replay.scene + ", not level " + std::to_string(level.index);
        return;
    }
    // Hashes the level text just read, so a solution recorded against different content is turned
    // down before any game is spent on it.
    const std::string hash = engine::Replay::ContentHash(text);
    if (replay.sceneHash != hash) {
        level.problem = level.replayPath + ": recorded for " +
                        (replay.sceneHash.empty() ? std::string("an unstamped version") : "another version") + " of " + file +
                        " (record it again with scripts/record-replays.sh)";
        return;
    }
    if (!replay.ending) {
        level.problem = level.replayPath + ": no end line";
        return;
    }
    if (replay.ending->scene != level.expectedNext) {
        level.problem = "wrong next scene: the solution ends in scene " + std::to_string(replay.ending->scene) +
                        ", the level hands over to " + std::to_string(level.expectedNext);
        return;
    }
    // Judge dereferences the par time of every row without a problem, so a missing one has to be
    // recorded here.
    if (!level.par) level.problem = levelPath + ": no par time (\"par = SECONDS\")";
}

// The verdict on one level: "" when it passed, else why not. `detail` gets
// the finish time against par when there is one.
std::string Judge(const Level& level, std::string& detail) {
    if (!level.problem.empty()) return level.problem;
    const Game& g = level.solution;
    const std::optional<float> time = LastLevelTime(g);
    if (time) detail = Seconds(*time) + " (par " + Seconds(*level.par) + ")";
    // The goal was reached: the controller logs the finish time.
    const bool won = time.has_value();
    // A finish time in the log shows the goal was reached, so a failing status is then put down to
    // what came after it.
    if (g.status != 0) {
        if (won) return "won, but wrong next scene: " + FirstError(g);
        return g.Says("did not end as recorded") ? "did not finish: " + FirstError(g) : FirstError(g);
    }
    if (!won) {
        // The closing space keeps scene 1 from matching "Loaded scene 12 ". The first load is the
        // start of the game; a second means the level was reloaded, which counts as lost.
        const std::string reload = "Loaded scene " + std::to_string(level.index) + " ";
        size_t first = g.log.find(reload);
        return first != std::string::npos && g.log.find(reload, first + 1) != std::string::npos ? "lost" : "did not finish";
    }
    // With a par of 20 s the limit is 12 s: a win in 11.5 s is a shortcut, one in 13 s passes.
    if (*time < LevelCheck::SHORTCUT_SHARE * *level.par)
        return "shortcut: won in under " + std::to_string(static_cast<int>(LevelCheck::SHORTCUT_SHARE * 100)) + "% of par";
    // Only a logged finish time matters here; the exit status of this run is ignored.
    if (LastLevelTime(level.holdRight)) return "trivial: holding right wins it";
    return "";
}

}  // namespace

int LevelCheck::Run(const Options& o) {
    std::vector<std::pair<std::string, std::string>> scenes;
    std::string error;
    if (!ReadBuildList(o.dataDir, scenes, error)) {
        std::printf("%s\n0 passed, 1 failed\n", error.c_str());
        return 1;
    }
    std::vector<Level> levels;
    // An unknown level still gets a row, so it shows up as failed in the report and in the exit
    // status.
    auto add = [&](int index, const std::string& asked) {
        Level l;
        l.index = index;
        if (index < 0 || index >= static_cast<int>(scenes.size()) || !IsLevelFile(scenes[index].second)) {
            l.name = asked;
            l.problem = "not a level of the build list";
        } else {
            l.name = scenes[index].first;
            Prepare(l, o.dataDir, scenes[index].second, scenes);
        }
        levels.push_back(std::move(l));
    };
    if (o.levels.empty()) {
        for (size_t i = 0; i < scenes.size(); ++i)
            if (IsLevelFile(scenes[i].second)) add(static_cast<int>(i), scenes[i].first);
    } else {
        for (const std::string& asked : o.levels) {
            int index = -1;
            auto r = std::from_chars(asked.data(), asked.data() + asked.size(), index);
            // The whole argument must be a number to be an index: "12" is index 12, while "12a" is
            // looked up as a scene name.
            if (r.ec != std::errc() || r.ptr != asked.data() + asked.size()) {
                auto named = std::find_if(scenes.begin(), scenes.end(), [&](auto& s) { return s.first == asked; });
                index = named == scenes.end() ? -1 : static_cast<int>(named - scenes.begin());
            }
            add(index, asked);
        }
    }

    // Two games per level; each is its own process, so they share nothing.
    struct Job {
        Level* level;
        bool solution;
    };
    // Jobs point into `levels`, so they are built only once that vector has stopped growing.
    std::vector<Job> jobs;
    for (Level& l : levels) {
        if (!l.problem.empty()) continue;
        jobs.push_back({&l, true});
        jobs.push_back({&l, false});
    }
    const std::vector<std::string> dirs{"--data", o.dataDir, "--assets", o.assetDir};
    // Gives "30.000000 h=1" and a newline, a script of one line.
    const std::string holdRight = std::to_string(HOLD_RIGHT_SECONDS) + " h=1\n";
    std::atomic<size_t> nextJob{0};
    auto worker = [&] {
        // The atomic increment hands each job to exactly one worker; a worker stops when its
        // number is past the end.
        for (size_t j; (j = nextJob++) < jobs.size();) {
            Level& l = *jobs[j].level;
            std::vector<std::string> args = dirs;
            if (jobs[j].solution) {
                args.insert(args.end(), {"--replay", l.replayPath});
                l.solution = Play(o.binary, args, "");
            } else {
                // The script comes on standard input: no temporary file to clean up.
                args.insert(args.end(),
                            {"--headless", "--seed", "1", "--scene", std::to_string(l.index), "--input-script", "/dev/stdin"});
                l.holdRight = Play(o.binary, args, holdRight);
            }
        }
    };
    // hardware_concurrency may return 0 when the count is unknown, hence the floor of one.
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    // No more threads than jobs: three playable levels make 6 jobs, so 8 cores start 6 threads,
    // and without jobs none start.
    const size_t threads = std::min<size_t>(o.jobs > 0 ? static_cast<size_t>(o.jobs) : cores, jobs.size());
    std::vector<std::thread> pool;
    for (size_t i = 0; i < threads; ++i) pool.emplace_back(worker);
    // Judge reads what the workers wrote, so all must have finished first.
    for (auto& t : pool) t.join();

    int passed = 0, failed = 0;
    for (const Level& l : levels) {
        std::string detail;
        const std::string why = Judge(l, detail);
        std::string line = "level " + std::to_string(l.index) + " \"" + l.name + "\": ";
        if (why.empty()) {
            ++passed;
            line += "won in " + detail;
        } else {
            ++failed;
            // A time that was reached is shown beside the failure too, so a shortcut can be
            // compared with par.
            line += "FAILED: " + why + (detail.empty() ? "" : "; " + detail);
        }
        std::printf("%s\n", line.c_str());
    }
    std::printf("%d passed, %d failed\n", passed, failed);
    std::fflush(stdout);
    return failed == 0 ? 0 : 1;
}
