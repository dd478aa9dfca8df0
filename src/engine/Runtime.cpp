/*
 * Owns the game's subsystems and drives them from start to exit. The constructor builds them,
 * Start reads the data files and loads the first scene, and Run repeats frames until a quit, a
 * time limit or the end of the recorded input. Each pass of Run takes a delta time and input from
 * a replay, a script or live events, records them if asked, and hands the delta to Frame, which
 * runs the update phases in a fixed order and draws last. Other code reaches the subsystems
 * through the free accessor functions, which follow the static current pointer and so need a live
 * Runtime.
 */
#include "engine/Runtime.h"

#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "engine/Assets.h"
#include "engine/Audio.h"
#include "engine/Http.h"
#include "engine/Input.h"
#include "engine/Layers.h"
#include "engine/Log.h"
#include "engine/Localization.h"
#include "engine/Prefs.h"
#include "engine/Renderer.h"
#include "engine/Tween.h"
#include "engine/ui/UiSystem.h"

namespace engine {

// Set by the constructor, by each Frame and by the destructor, so when several runtimes exist the
// accessors follow the one that last did any of these.
Runtime* Runtime::current = nullptr;

Time& CurrentTime() { return Runtime::Current()->time; }
PhysicsWorld& Physics() { return *Runtime::Current()->physics; }
SceneManager& Scenes() { return *Runtime::Current()->scenes; }
Renderer& Rendering() { return *Runtime::Current()->renderer; }
Random& Rng() { return Runtime::Current()->random; }
Application& App() { return Runtime::Current()->app; }
InputSystem& Input() { return *Runtime::Current()->input; }
TweenSystem& Tweens() { return *Runtime::Current()->tweens; }
PreferenceStore& Prefs() { return *Runtime::Current()->prefs; }
AudioDevice& Audio() { return *Runtime::Current()->audio; }
HttpClient& Http() { return *Runtime::Current()->http; }

namespace {
// Must stay equal to Replay::MAGIC, because recordings begin with this line and OpenReplay
// compares the whole first line with it.
const char* const REPLAY_MAGIC = "blockfall-replay 1";
// More fixed steps than this in one frame means the machine cannot keep up;
// the rest of the backlog is dropped so the game slows down instead of
// freezing.
constexpr int MAX_STEPS_PER_FRAME = 8;

std::string DefaultHome() {
    char* p = SDL_GetPrefPath("Blockfall", "Blockfall");
    // SDL returns the folder with a separator at the end; the loop below strips it so that callers
    // can append "/prefs.json". When SDL has no folder to offer, the working directory is used.
    std::string home = p ? p : ".";
    SDL_free(p);
    while (home.size() > 1 && home.back() == '/') home.pop_back();
    return home;
}
}  // namespace

Runtime::Runtime(RuntimeOptions o) : world("", -1), options(std::move(o)) {
    // Set before anything is built, so that code called from here can already use the accessors
    // whose members exist.
    current = this;
    if (!options.dataDir.empty()) Assets::SetDataDir(options.dataDir);
    if (!options.assetDir.empty()) Assets::SetAssetDir(options.assetDir);
    // A seed of 0 means none was given: headless runs then use 1 and repeat exactly, windowed runs
    // take the clock. OpenReplay later replaces this seed with the recorded one.
    random.Seed(options.seed ? options.seed
                             : options.headless ? 1
                                                : static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    Log::ToStdout(options.headless);
    Log::ToStderr(!options.headless);

    // The per-user folder is only touched when the run keeps files there.
    bool wantsHome = !options.memoryPrefs && !(options.headless && options.prefsPath.empty());
    // A given homeDir wins even for headless or in-memory runs. If home stays empty, no log file
    // is opened and, without a prefsPath, preferences stay in memory.
    home = !options.homeDir.empty() ? options.homeDir : wantsHome ? DefaultHome() : std::string();
    if (!home.empty()) {
        std::error_code ec;
        // The error_code form reports a failure without throwing, so a folder that cannot be made
        // does not stop the start.
        std::filesystem::create_directories(home, ec);
        if (!options.headless) Log::OpenFile(home + "/blockfall.log");
    }

    // The layer table is needed before any scene is built (tests build
    // scenes without Start); a bad one stops Start.
    if (!Layers::Load(Assets::DataPath("layers.json"), layerError)) Log::Error(layerError);
    else layerError.clear();

    input = std::make_unique<InputSystem>();
    physics = std::make_unique<PhysicsWorld>();
    tweens = std::make_unique<TweenSystem>();
    scenes = std::make_unique<SceneManager>(world);
    prefs = std::make_unique<PreferenceStore>();
    http = std::make_unique<HttpClient>();
    ui = std::make_unique<UiSystem>();
    // An explicit prefsPath comes first, even before memoryPrefs. The empty string left by the
    // second case is what tells Open to work without a file.
    std::string prefsFile = !options.prefsPath.empty() ? options.prefsPath
                            : (options.memoryPrefs || home.empty()) ? std::string()
                                                                    : home + "/prefs.json";
    prefs->Open(prefsFile);
    // The language follows the preferences: headless runs keep it in memory
    // unless given a per-user folder of their own.
    Localization::Instance().LoadCatalogues(Assets::AssetDir());
    bool languageInMemory = options.memoryPrefs || (options.headless && options.homeDir.empty());
    Localization::Instance().OpenSettings(languageInMemory ? std::string() : home);

    if (!options.headless) {
        // A failure only warns. The flag then keeps PumpEvents from polling and the destructor
        // from calling SDL_Quit.
        if (SDL_Init(SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER) == 0) sdlStarted = true;
        else Log::Warning(std::string("SDL: ") + SDL_GetError());
    }
    renderer = Renderer::Create(options.headless, app.productName, options.window);
    audio = AudioDevice::Create(options.headless);
}

// The order matters: the world goes first, while the accessors and every subsystem still work for
// objects being destroyed. Preferences are saved after that, so changes made during the teardown
// reach the file. The renderer must be gone before SDL_Quit, since it still has SDL resources to
// free.
Runtime::~Runtime() {
    current = this;
    world.DestroyAll();
    if (http) http->AbortAll();
    if (prefs) prefs->Save();
    audio.reset();
    renderer.reset();
    if (sdlStarted) SDL_Quit();
    Log::CloseFile();
    if (current == this) current = nullptr;
}

// Accepts a build index or a name: "12" is index 12, "Level 1" is looked up, and an empty option
// means the first scene. A name made only of digits is therefore taken as an index. Start treats a
// negative result as an unknown scene.
int Runtime::FirstSceneIndex() const {
    if (options.scene.empty()) return 0;
    bool digits = options.scene.find_first_not_of("0123456789") == std::string::npos;
    if (digits) return std::atoi(options.scene.c_str());
    return scenes->IndexOf(options.scene);
}

bool Runtime::Start() {
    if (!layerError.empty()) return false;  // logged when it was read
    std::string bindings = Assets::DataPath("input.json");
    if (!input->LoadBindings(bindings)) Log::Warning("Using the built-in input bindings");
    DataError err;
    if (!scenes->LoadBuildList(Assets::DataPath("build.json"), err)) {
        Log::Error(err.text);
        return false;
    }
    // Must come before FirstSceneIndex and before the recording header, because a replay
    // overwrites options.scene and the random seed.
    if (!options.replayPath.empty() && !OpenReplay()) return false;
    if (!options.inputScriptPath.empty() && !OpenInputScript()) return false;
    int first = FirstSceneIndex();
    if (first < 0) {
        Log::Error("Scene '" + options.scene + "' is not in the build list");
        return false;
    }
    if (!options.recordPath.empty()) {
        recordOut.open(options.recordPath);
        if (!recordOut) {
            Log::Error("Cannot write the replay file " + options.recordPath);
            return false;
        }
        // Writes the resolved index rather than the option text: OpenReplay reads the scene as a
        // single word, which a name with a space would not survive.
        recordOut << REPLAY_MAGIC << "\nscene " << first << "\nseed " << random.SeedValue() << "\n";
    }
    return scenes->LoadNow(first);
}

// Reads the three header lines (magic, scene, seed) and leaves the stream at the line after them,
// where NextReplayFrame carries on. Scene and seed are applied only once the header has been
// accepted.
bool Runtime::OpenReplay() {
    replayIn.open(options.replayPath);
    if (!replayIn) {
        Log::Error(options.replayPath + ": cannot read the file");
        return false;
    }
    std::string magic, line;
    std::getline(replayIn, magic);
    std::string sceneWord, seedWord;
    std::string scene;
    uint64_t seed = 0;
    std::getline(replayIn, line);
    std::istringstream(line) >> sceneWord >> scene;
    std::string seedLine;
    std::getline(replayIn, seedLine);
    std::istringstream(seedLine) >> seedWord >> seed;
    replayLine = 3;
    if (magic != REPLAY_MAGIC || sceneWord != "scene" || seedWord != "seed" || scene.empty()) {
        Log::Error(options.replayPath + ":1:1: not a replay file");
        return false;
    }
    options.scene = scene;
    random.Seed(seed);
    return true;
}

// Injects the input of the next recorded frame and sets dt to its delta time. False means either
// the end of the file or a bad line; replayFailed tells the two apart, and Run turns it into exit
// status 1.
bool Runtime::NextReplayFrame(float& dt) {
    std::string line;
    while (std::getline(replayIn, line)) {
        ++replayLine;
        if (line.empty()) continue;
        size_t space = line.find(' ');
        std::string dtText = line.substr(0, space);
        char* end = nullptr;
        dt = std::strtof(dtText.c_str(), &end);
        InputFrame frame;
        std::string error;
        // Rejects a line that does not begin with a number. Writing the test as !(dt >= 0) also
        // catches NaN, which dt < 0 would let through.
        if (end == dtText.c_str() || !(dt >= 0) ||
            !InputFrame::FromLine(space == std::string::npos ? "" : line.substr(space + 1), frame, error)) {
            Log::Error(options.replayPath + ":" + std::to_string(replayLine) + ":1: bad frame" + (error.empty() ? "" : ": " + error));
            replayFailed = true;
            return false;
        }
        input->Inject(frame);
        return true;
    }
    return false;
}

// An input script is a list of steps "SECONDS INPUT", where INPUT is a
// replay frame line ("h=1 b=Fire1"); '#' starts a comment. Each step holds
// its input for that many seconds of frame time; the run ends after the last.
// With --record it writes a replay a person would have produced by playing.
bool Runtime::OpenInputScript() {
    std::ifstream in(options.inputScriptPath);
    if (!in) {
        Log::Error(options.inputScriptPath + ": cannot read the file");
        return false;
    }
    std::string line;
    int lineNo = 0;
    double at = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        if (auto hash = line.find('#'); hash != std::string::npos) line.resize(hash);
        size_t start = line.find_first_not_of(" \t\r");
        if (start == std::string::npos) continue;
        line = line.substr(start);
        while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.pop_back();
        size_t space = line.find(' ');
        char* end = nullptr;
        std::string secondsText = line.substr(0, space);
        double seconds = std::strtod(secondsText.c_str(), &end);
        std::string frameText = space == std::string::npos ? "" : line.substr(space + 1);
        InputFrame frame;
        std::string error;
        // Checking *end refuses trailing characters, as in "1x", and !(seconds > 0) refuses zero,
        // negative values and NaN.
        if (end == secondsText.c_str() || *end || !(seconds > 0) || !InputFrame::FromLine(frameText, frame, error)) {
            Log::Error(options.inputScriptPath + ":" + std::to_string(lineNo) + ":1: bad step" + (error.empty() ? "" : ": " + error));
            return false;
        }
        at += seconds;
        // Steps store the time at which they end, not their length: "0.5 h=1" followed by "0.25
        // b=Fire1" gives 0.5 and 0.75. The input is kept as text that has just parsed, which is
        // why NextScriptFrame does not check the result when it parses it again.
        script.push_back({at, frameText});
    }
    return true;
}

// Picks the step by the time at which the coming frame starts, since Frame has not yet added its
// delta. With a first step ending at 0.5 and frames of 0.25, the frames starting at 0 and 0.25 use
// it and the one starting at 0.5 uses the next. A long frame may pass several steps at once.
bool Runtime::NextScriptFrame() {
    while (scriptStep < script.size() && time.unscaledTime >= script[scriptStep].until - 1e-9) ++scriptStep;
    if (scriptStep >= script.size()) return false;
    InputFrame frame;
    std::string error;
    InputFrame::FromLine(script[scriptStep].frame, frame, error);
    input->Inject(frame);
    return true;
}

void Runtime::RecordFrame(float dt) {
    if (recordOut) recordOut << FormatFloat(dt) << ' ' << input->Capture().ToLine() << '\n';
}

// Only notes the change; the next Frame passes it to the world. Several changes between two frames
// arrive as one call with the latest state.
void Runtime::SetFocus(bool focused) {
    if (time.focused == focused) return;
    time.focused = focused;
    focusChanged = true;
}

void Runtime::PumpEvents() {
    if (!sdlStarted) return;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT: app.Quit(); break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) SetFocus(true);
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) SetFocus(false);
                break;
            case SDL_KEYDOWN:
                // F11 and Alt+Enter switch between the window and fullscreen.
                if (!e.key.repeat && (e.key.keysym.sym == SDLK_F11 ||
                                      ((e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER) &&
                                       (e.key.keysym.mod & KMOD_ALT)))) {
                    // The continue below belongs to the event loop, so it skips HandleEvent and
                    // the game never sees that key press. F11 falls through and is still handed
                    // on.
                    renderer->ToggleFullscreen();
                    // Alt+Enter is not an Enter for the game.
                    if (e.key.keysym.sym != SDLK_F11) continue;
                }
                // F12 saves a screenshot in the per-user folder.
                if (e.key.keysym.sym == SDLK_F12 && !e.key.repeat) {
                    std::string dir = (home.empty() ? std::string(".") : home) + "/screenshots";
                    std::error_code ec;
                    std::filesystem::create_directories(dir, ec);
                    renderer->Screenshot(dir + "/blockfall-" + std::to_string(++screenshotCount) + ".png");
                }
                break;
            default: break;
        }
        input->HandleEvent(e);
    }
}

// Runs as many fixed steps as the scaled time covers and carries the rest to the next frame. With
// a step of 0.02, a frame of 0.05 runs two and leaves 0.01. At a time scale of 0 nothing is added,
// so physics stands still.
void Runtime::FixedSteps() {
    fixedAccumulator += time.frameDeltaTime;
    int steps = 0;
    // A small tolerance keeps float rounding from dropping a step.
    while (fixedAccumulator >= Time::FIXED_DELTA_TIME - 1e-6) {
        fixedAccumulator -= Time::FIXED_DELTA_TIME;
        // Eight steps run; when a ninth is due, the whole backlog is cleared instead.
        if (++steps > MAX_STEPS_PER_FRAME) {
            fixedAccumulator = 0;
            break;
        }
        time.inFixedStep = true;
        world.RunFixedUpdate();
        physics->Step(Time::FIXED_DELTA_TIME);
        time.fixedTime += Time::FIXED_DELTA_TIME;
        time.inFixedStep = false;
        // Done after each step rather than once per frame, so that the next step does not work
        // with objects destroyed in this one, and new objects get their start call first.
        world.FlushDestroyed();
        world.RunStarts();
    }
}

// One full frame. The raw delta drives unscaledTime, the interface and audio, while the scaled one
// drives time and the fixed steps, so a time scale of 0 pauses play but leaves menus and sound
// running.
void Runtime::Frame(float unscaledDelta) {
    current = this;
    time.unscaledDeltaTime = unscaledDelta;
    time.frameDeltaTime = unscaledDelta * time.timeScale;
    time.unscaledTime += unscaledDelta;
    time.time += time.frameDeltaTime;
    ++time.frameCount;

    if (focusChanged) {
        focusChanged = false;
        world.RunFocus(time.focused);
    }
    world.RunStarts();
    FixedSteps();
    world.RunStarts();
    ui->Update(world, *input, unscaledDelta);
    world.RunUpdate();
    world.RunRoutines(time.frameCount, time.time, time.unscaledTime);
    tweens->Update(time.frameDeltaTime, unscaledDelta);
    world.RunLateUpdate();
    world.RunDelayedDestroys(time.time);
    world.FlushDestroyed();
    http->Poll();
    audio->Update(unscaledDelta);
    // Pending scene work waits until the update phases are over, so no phase has the scene changed
    // under it. Saving and drawing follow and see the result.
    scenes->ApplyPending();
    prefs->Save();
    renderer->Draw(world);
}

// Runs whole frames of frameStep, so it may overshoot: 0.05 seconds at a step of 0.02 takes three
// frames. The 1e-9 keeps rounding in the summed time from adding one more. frameStep must be above
// zero for the loop to end.
void Runtime::Advance(double seconds) {
    double end = time.unscaledTime + seconds - 1e-9;
    while (time.unscaledTime < end) {
        input->BeginFrame();
        Frame(options.frameStep);
    }
}

int Runtime::Run() {
    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    bool replaying = replayIn.is_open();
    while (!app.quitRequested) {
        // A negative seconds option means no time limit.
        if (options.seconds >= 0 && time.unscaledTime >= options.seconds - 1e-9) break;
        input->BeginFrame();
        float dt = options.frameStep;
        if (replaying) {
            if (!NextReplayFrame(dt)) break;
        } else if (!script.empty()) {
            if (!NextScriptFrame()) break;
        } else if (!options.headless) {
            PumpEvents();
            auto now = Clock::now();
            dt = std::chrono::duration<float>(now - last).count();
            last = now;
            // A long stall (window dragged, debugger) must not teleport the game.
            dt = std::min(dt, 0.1f);
        }
        // Comes after the input for this frame is in place and before Frame uses it, so the
        // recorded line holds what the game is about to see.
        RecordFrame(dt);
        // The picture is taken while Frame draws, so it must be requested beforehand, on the frame
        // that will reach the limit: with a limit of 1 and dt 0.25, that is the frame starting at
        // 0.75.
        if (!options.screenshotPath.empty() && options.seconds >= 0 && time.unscaledTime + dt >= options.seconds - 1e-9)
            renderer->Screenshot(options.screenshotPath);
        Frame(dt);
        // The limiter applies only with vsync off. At 60 frames per second the budget is about
        // 16.7 ms; after 6 ms of work it waits 10 ms, the fraction being cut off.
        if (!options.headless && app.vSyncCount == 0 && app.targetFrameRate > 0) {
            auto spent = std::chrono::duration<double>(Clock::now() - last).count();
            double budget = 1.0 / app.targetFrameRate;
            if (spent < budget) SDL_Delay(static_cast<Uint32>((budget - spent) * 1000));
        }
    }
    if (recordOut) recordOut.flush();
    return replayFailed ? 1 : app.exitStatus;
}

// ---------------------------------------------------------------- application

void Application::OpenURL(const std::string& url) {
    Log::Info("Opening " + url);
    // A headless run (tests, replays) never starts a browser or mail program.
    const Runtime* runtime = Runtime::Current();
    if (runtime && runtime->Options().headless) return;
    if (SDL_OpenURL(url.c_str()) != 0) Log::Warning("Cannot open " + url + ": " + SDL_GetError());
}

int Application::RefreshRate() const { return Rendering().RefreshRate(); }

// The count is kept for the frame limiter in Run; the renderer only learns on or off, so 1 and 2
// mean the same to it.
void Application::SetVSync(int count) {
    vSyncCount = count;
    Rendering().SetVSync(count > 0);
}

void Application::ShowCursor(bool visible) { Rendering().ShowCursor(visible); }
bool Application::CursorVisible() const { return Rendering().CursorVisible(); }

}  // namespace engine
