#pragma once
// `blockfall --check [LEVEL...]`: proves the shipped levels. For every level
// of the build list (or the ones named) it plays data/replays/N.replay in a
// child process of this binary (headless, deterministic, one game per
// process, as many at once as there are cores) and a "hold right" run, then
// prints one line per level and "N passed, N failed".
//
// A level fails when its solution is missing, malformed, recorded for another
// level or another version of the level file, is lost, does not finish, ends
// in the wrong scene, finishes in under SHORTCUT_SHARE of the par time (a
// shortcut), has no par time, or when holding right alone wins it (trivial).
// "Won" means the goal creature was reached ("Level time: ..." in the log).
#include <string>
#include <vector>

class LevelCheck {
public:
    struct Options {
        std::string binary;  // this program, run for each game
        std::string dataDir;
        std::string assetDir;
        std::vector<std::string> levels;  // build indices; empty = every level
        int jobs = 0;                     // games at once; 0 = one per core
    };
    // A solution faster than this share of par has found a way round the puzzle.
    static constexpr float SHORTCUT_SHARE = 0.6f;
    // Seconds of frame time the "hold right" run gets to reach the goal.
    static constexpr float HOLD_RIGHT_SECONDS = 30.0f;

    // Prints the report to stdout; the process exit status (0: every level passed).
    static int Run(const Options& options);
};
