// Blockfall: start the engine on the build list's first scene (or the one
// named on the command line) and run it.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

#include "Game.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/physics/Layers.h"
#include "levels/LevelCheck.h"
#include "levels/RulesVersion.h"
#include "platform/ExploreChecks.h"
#include "platform/ExploreInput.h"

namespace {

const char* const USAGE =
    "usage: blockfall [options]\n"
    "  --headless            no window, no audio device, fixed 1/60 s frames\n"
    "  --scene INDEX|NAME    start in this scene (default: build index 0)\n"
    "  --seconds S           stop after S seconds of frame time\n"
    "  --record FILE         write the scene, seed and every frame's input to FILE\n"
    "  --replay FILE         play FILE back headless, then stop\n"
    "  --input-script FILE   drive input from a script of \"SECONDS INPUT\" steps, then stop\n"
    "  --screenshot FILE     save the last frame as PNG (stops after --seconds, default 3)\n"
    "  --fullscreen          start fullscreen (F11 or Alt+Enter switch while playing)\n"
    "  --window              start in a window (the default)\n"
    "  --geometry WxH        window size in pixels (also the layout size of headless runs)\n"
    "  --touch               touch controls on any device (the left mouse button is a finger)\n"
    "  --exit-after-first-frame  stop after the first frame, printing when it was presented\n"
    "  --seed N              random seed\n"
    "  --data DIR            designer data folder\n"
    "  --assets DIR          rendered pictures and sounds\n"
    "  --home DIR            folder for preferences, log and screenshots\n"
    "  --prefs FILE          preference file\n"
    "  --check [LEVEL...]    play every level's solution (or the named ones) and report\n"
    "  --explore SEED        play headless with seeded random input, checking every frame\n"
    "                        (for --seconds, default $BLOCKFALL_EXPLORE_SECONDS or 60)\n"
    "  --explore-device D    the one device the explorer uses: keyboard (default), pad or touch\n"
    "  --version             print the version and the rules runs are played by, then stop\n";

// Used when o.seconds is negative and the environment variable is unset or not above zero.
constexpr double DEFAULT_EXPLORE_SECONDS = 60;

// The explorer plays for the whole budget: when its presses quit the game,
// the game is started again, as a player would, with the time left.
int Explore(engine::RuntimeOptions o, uint64_t seed, ExploreInput::Device device) {
    // A negative value means no duration was set, so --seconds 0 stays 0. atof gives 0 for text
    // that is no number: a variable of "90" plays 90 seconds, one of "abc" falls back to 60.
    if (o.seconds < 0) {
        const char* env = std::getenv("BLOCKFALL_EXPLORE_SECONDS");
        o.seconds = env && std::atof(env) > 0 ? std::atof(env) : DEFAULT_EXPLORE_SECONDS;
    }
    o.headless = true;
    // The touch explorer needs the touch controls; for the other devices --touch still counts.
    o.touch = o.touch || device == ExploreInput::Device::Touch;
    // Created once, before the loop, so that a restarted game goes on with the same input source.
    // A new one for each game would begin from the same seed again.
    o.inputSource = std::make_shared<ExploreInput>(seed, device);
    auto checks = std::make_shared<ExploreChecks>(seed, ExploreInput::NameOf(device));
    // The lambda holds its own reference to the checks. The same object serves every restart, so
    // the frame count and the summary below cover the whole exploration.
    o.checkFrame = [checks] { return checks->Check(); };
    // Seconds still to play over all restarts: with 60 given and a game that quits after 25, the
    // next one gets 35.
    double left = o.seconds;
    for (;;) {
        o.seconds = left;
        // The layers are reached through a static call and not through the runtime, so they are
        // reset before each new game registers.
        engine::Layers::Reset();
        engine::Runtime runtime(o);
        RegisterGame(runtime);
        if (!runtime.Start()) return 1;
        const int status = runtime.Run();
        // A failed run ends the exploration at once with its own status, without the summary.
        if (status != 0) return status;
        left -= runtime.time.unscaledTime;
        // Ends when the game stopped for another reason than a quit, or when less than one frame
        // is left. The remainder can fall below zero, and a negative o.seconds stands for "not
        // set" elsewhere in this program.
        if (!runtime.app.quitRequested || left < o.frameStep) break;
        engine::Log::Info("explore: the game quit at frame " + std::to_string(checks->Frames()) + "; starting it again");
    }
    engine::Log::Info(checks->Summary());
    return 0;
}

}  // namespace

// Reads the whole command line into o, then takes one path: the level check first, else the
// explorer, else a single game. A bad command line returns 2, a game that cannot start returns 1,
// and otherwise the chosen path's own status is returned.
int main(int argc, char** argv) {
    // Nothing in the program reads the log back: a session of hours keeps
    // no list that grows with every reload.
    engine::Log::KeepLines(0);
    engine::RuntimeOptions o;
    // Built-in folders, in force unless --data or --assets replaces them.
    o.dataDir = BLOCKFALL_DATA_DIR;
    o.assetDir = BLOCKFALL_ASSETS_DIR;
    bool check = false;
    std::vector<std::string> checkLevels;
    bool explore = false;
    uint64_t exploreSeed = 0;
    ExploreInput::Device exploreDevice = ExploreInput::Device::Keyboard;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Takes the argument after the current option and, as i is captured by reference, moves
        // the loop past it. At the end of the line it exits with 2.
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "%s needs a value\n%s", a.c_str(), USAGE);
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--headless") o.headless = true;
        else if (a == "--scene") o.scene = value();
        else if (a == "--seconds") o.seconds = std::atof(value().c_str());
        else if (a == "--record") o.recordPath = value();
        else if (a == "--replay") o.replayPath = value();
        else if (a == "--input-script") o.inputScriptPath = value();
        else if (a == "--screenshot") o.screenshotPath = value();
        else if (a == "--fullscreen") o.window.fullscreen = true;
        else if (a == "--window") o.window.fullscreen = false;
        else if (a == "--touch") o.touch = true;
        else if (a == "--exit-after-first-frame") o.exitAfterFirstFrame = true;
        else if (a == "--geometry") {
            std::string g = value();
            int w = 0, h = 0;
            char x = 0, extra = 0;
            // The fourth conversion is there to catch trailing text: "800x600" fills three values
            // and passes, "800x600px" fills four and "800x" only two, so both are refused.
            if (std::sscanf(g.c_str(), "%d%c%d%c", &w, &x, &h, &extra) != 3 || (x != 'x' && x != 'X') || w < 64 || h < 64 ||
                w > 16384 || h > 16384) {
                std::fprintf(stderr, "--geometry needs WIDTHxHEIGHT (64 to 16384 pixels each), got %s\n%s", g.c_str(), USAGE);
                return 2;
            }
            o.window.width = w;
            o.window.height = h;
        } else if (a == "--seed") o.seed = std::strtoull(value().c_str(), nullptr, 10);
        else if (a == "--data") o.dataDir = value();
        else if (a == "--assets") o.assetDir = value();
        else if (a == "--home") o.homeDir = value();
        else if (a == "--prefs") o.prefsPath = value();
        else if (a == "--check") {
            // Takes names up to the next argument that starts with "--": "--check 3 7 --data d"
            // gives the levels 3 and 7. With no names the list stays empty, which stands for every
            // level.
            check = true;
            while (i + 1 < argc && std::strncmp(argv[i + 1], "--", 2) != 0) checkLevels.push_back(argv[++i]);
        } else if (a == "--explore") {
            explore = true;
            exploreSeed = std::strtoull(value().c_str(), nullptr, 10);
        } else if (a == "--explore-device") {
            std::string d = value();
            if (!ExploreInput::ParseDevice(d, exploreDevice)) {
                std::fprintf(stderr, "--explore-device needs keyboard, pad or touch, got %s\n%s", d.c_str(), USAGE);
                return 2;
            }
        } else if (a == "--help" || a == "-h") {
            std::fputs(USAGE, stdout);
            return 0;
        } else if (a == "--version") {
            // Leaves at once; later arguments are not read. The rules number is printed because a
            // run recorded under other rules does not verify.
            std::printf("blockfall %s (rules %d)\n", engine::BuildVersion(), RULES_VERSION);
            return 0;
        } else {
            std::fprintf(stderr, "unknown option %s\n%s", a.c_str(), USAGE);
            return 2;
        }
    }
    // Decided only after the loop, so a --data or --assets that follows --check still counts.
    // Apart from the level names, those two folders are the only options handed on; --seed or
    // --seconds change nothing here.
    if (check) {
        // Each game of the check is a child process of this same binary.
        char self[4096];
        // readlink adds no terminating zero, so the string is built from the returned length. If
        // the link cannot be read, the name the program was started by has to do.
        ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
        std::string binary = n > 0 ? std::string(self, static_cast<size_t>(n)) : std::string(argv[0]);
        return LevelCheck::Run({binary, o.dataDir, o.assetDir, checkLevels, 0});
    }
    if (explore) return Explore(o, exploreSeed, exploreDevice);
    // A replay is a headless run by definition.
    if (!o.replayPath.empty()) o.headless = true;
    // Without a limit the run would have no set last frame to save. An explicit --seconds 10 is
    // kept.
    if (!o.screenshotPath.empty() && o.seconds < 0) o.seconds = 3;

    engine::Runtime runtime(o);
    // The game is registered before Start, in the same order as in Explore.
    RegisterGame(runtime);
    if (!runtime.Start()) return 1;
    return runtime.Run();
}
