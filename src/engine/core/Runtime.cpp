#include "engine/core/Runtime.h"

#include <SDL.h>

#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <future>
#include <sstream>

#include "engine/audio/Audio.h"
#include "engine/core/Assets.h"
#include "engine/core/Data.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/Tween.h"
#include "engine/input/Input.h"
#include "engine/input/InputScript.h"
#include "engine/input/InputSource.h"
#include "engine/input/Replay.h"
#include "engine/interface/Localization.h"
#include "engine/interface/UiSystem.h"
#include "engine/net/Http.h"
#include "engine/physics/Layers.h"
#include "engine/render/NullRenderer.h"
#include "engine/render/Renderer.h"

namespace engine {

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
// More fixed steps than this in one frame means the machine cannot keep up;
// the rest of the backlog is dropped so the game slows down instead of
// freezing.
constexpr int MAX_STEPS_PER_FRAME = 8;
// Milliseconds of real time a headless frame waits for replies in flight.
constexpr int HEADLESS_REPLY_WAIT_MS = 2000;

std::string DefaultHome() {
    char* p = SDL_GetPrefPath("Blockfall", "Blockfall");
    std::string home = p ? p : ".";
    SDL_free(p);
    while (home.size() > 1 && home.back() == '/') home.pop_back();
    return home;
}
}  // namespace

Runtime::Runtime(RuntimeOptions o) : world("", -1), options(std::move(o)) {
    current = this;
    if (!options.dataDir.empty()) Assets::SetDataDir(options.dataDir);
    if (!options.assetDir.empty()) Assets::SetAssetDir(options.assetDir);
    random.Seed(options.seed       ? options.seed
                : options.headless ? 1
                                   : static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    Log::ToStdout(options.headless);
    Log::ToStderr(!options.headless);

    // The per-user folder is only touched when the run keeps files there.
    bool wantsHome = !options.memoryPrefs && !(options.headless && options.prefsPath.empty());
    home = !options.homeDir.empty() ? options.homeDir : wantsHome ? DefaultHome() : std::string();
    if (!home.empty()) {
        std::error_code ec;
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
    // Input held into a new scene was meant for the old one: it reads idle
    // there until released. A run's first scene keeps its input as given (a
    // replay's "before" line is already what that scene began with).
    scenes->onSwitch = [this] { input->HoldAllUntilReleased(); };
    std::string prefsFile = !options.prefsPath.empty()              ? options.prefsPath
                            : (options.memoryPrefs || home.empty()) ? std::string()
                                                                    : home + "/prefs.json";
    prefs->Open(prefsFile);
    // The language follows the preferences: headless runs keep it in memory
    // unless given a per-user folder of their own.
    Localization::Instance().LoadCatalogues(Assets::AssetDir());
    bool languageInMemory = options.memoryPrefs || (options.headless && options.homeDir.empty());
    Localization::Instance().OpenSettings(languageInMemory ? std::string() : home);

    if (!options.headless) {
        if (SDL_Init(SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER) == 0) sdlStarted = true;
        else Log::Warning(std::string("SDL: ") + SDL_GetError());
    }
    // The sound device opens beside the window (each takes tens of
    // milliseconds); nothing reaches it before the join below.
    std::future<std::unique_ptr<AudioDevice>> audioOpening;
    if (!options.headless) audioOpening = std::async(std::launch::async, [] { return AudioDevice::Create(false); });
    renderer = Renderer::Create(options.headless, app.productName, options.window);
    // SDL types into every window from the start; only text fields ask for it.
    input->StopTextInput();
    audio = audioOpening.valid() ? audioOpening.get() : AudioDevice::Create(true);
    // SDL knows the touch screens once the video subsystem is up.
    app.touchControls = options.touch || (sdlStarted && SDL_GetNumTouchDevices() > 0);
    input->SetMouseActsAsTouch(options.touch);
}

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

int Runtime::FirstSceneIndex() const {
    if (options.scene.empty()) return 0;
    int index = -1;
    auto r = std::from_chars(options.scene.data(), options.scene.data() + options.scene.size(), index);
    if (r.ec == std::errc() && r.ptr == options.scene.data() + options.scene.size()) return index;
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
    if ((!options.replayPath.empty() || !options.replayText.empty()) && !OpenReplay()) return false;
    if (!options.inputScriptPath.empty() && !OpenInputScript()) return false;
    int first = FirstSceneIndex();
    if (first < 0) {
        Log::Error("Scene '" + options.scene + "' is not in the build list");
        return false;
    }
    // Replays are stamped with the first scene's file: a level edited after
    // recording would replay different physics, so it fails with a reason.
    std::string sceneText, sceneHash;
    if (ReadTextFile(Assets::DataPath(scenes->FileOf(first)), sceneText)) sceneHash = Replay::ContentHash(sceneText);
    if (replay && !replay->sceneHash.empty() && replay->sceneHash != sceneHash) {
        Log::Error(options.replayPath + ": recorded for another version of " + scenes->FileOf(first) + " (scene-hash " +
                   replay->sceneHash + ", the file now hashes to " + (sceneHash.empty() ? "nothing" : sceneHash) + ")");
        return false;
    }
    if (replay && replay->clock) {
        time.time = replay->clock->time;
        time.unscaledTime = replay->clock->unscaledTime;
        time.fixedTime = replay->clock->fixedTime;
        fixedAccumulator = replay->clock->fixedRemainder;
    }
    // A state to begin in, not a change: nothing hears of it.
    if (replay && replay->unfocused) time.focused = false;
    // The first frame's "previous" input, so its presses and releases are the recorded ones.
    if (replay && replay->before) input->Inject(*replay->before);
    if (!options.recordPath.empty()) {
        recordOut.open(options.recordPath);
        if (!recordOut) {
            Log::Error("Cannot write the replay file " + options.recordPath);
            return false;
        }
        recordOut << Replay::HeaderText(std::to_string(first), random.SeedValue(), app.touchControls, sceneHash);
    }
    lastLoad = CaptureLoadState();
    return scenes->LoadNow(first);
}

Runtime::LoadState Runtime::CaptureLoadState() const {
    return {random.SeedForState(), {time.time, time.unscaledTime, time.fixedTime, fixedAccumulator}, time.focused};
}

namespace {
// The whole of a file named on the command line (a pipe is fine there).
bool ReadArgumentFile(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    text = ss.str();
    return !in.bad();
}
}  // namespace

bool Runtime::OpenReplay() {
    // The text is kept in the options and played from there: a run is held
    // once, and read a frame at a time.
    if (options.replayText.empty() && !ReadArgumentFile(options.replayPath, options.replayText)) {
        Log::Error(options.replayPath + ": cannot read the file");
        return false;
    }
    // Checked whole before the first frame: a bad line never cuts a run short.
    ReplayReader check(options.replayText, options.replayPath);
    Replay::Frame f;
    while (check.Next(f)) {}
    if (!check.Error().empty()) {
        Log::Error(check.Error());
        return false;
    }
    auto r = std::make_unique<Replay>(check.Header());
    replayFrames = check.FramesRead();
    if (!r->ending) Log::Warning(options.replayPath + ": no end line (an older recording); its ending is not checked");
    options.scene = r->scene;
    random.Seed(r->seed);
    if (r->touch) app.touchControls = true;
    replay = std::move(r);
    replayReader = std::make_unique<ReplayReader>(options.replayText, options.replayPath);
    return true;
}

bool Runtime::ReplayEndedAsRecorded() {
    if (!replay->ending) return true;
    auto describe = [this](const Replay::Ending& e) {
        std::string name = scenes->NameOf(e.scene);
        return "scene " + std::to_string(e.scene) + (name.empty() ? "" : " \"" + name + "\"") + " after " +
               std::to_string(e.loads) + (e.loads == 1 ? " scene load" : " scene loads");
    };
    const Replay::Ending ended{world.BuildIndex(), scenes->LoadCount()};
    std::string problem;
    if (replayFrame < replayFrames)
        problem = "the run stopped after " + std::to_string(replayFrame) + " of " + std::to_string(replayFrames) +
                  " frames, in " + describe(ended);
    else if (!(ended == *replay->ending)) problem = "the run ended in " + describe(ended);
    if (problem.empty()) return true;
    Log::Error(options.replayPath + ": did not end as recorded: " + problem + "; the recording ended in " +
               describe(*replay->ending));
    return false;
}

bool Runtime::OpenInputScript() {
    std::string text, error;
    if (!ReadArgumentFile(options.inputScriptPath, text)) {
        Log::Error(options.inputScriptPath + ": cannot read the file");
        return false;
    }
    auto s = std::make_unique<InputScript>();
    if (!InputScript::Parse(text, options.inputScriptPath, *s, error)) {
        Log::Error(error);
        return false;
    }
    script = std::move(s);
    return true;
}

bool Runtime::NextScriptFrame() {
    const auto& steps = script->steps;
    while (scriptStep < steps.size() && time.unscaledTime >= steps[scriptStep].until - 1e-9) ++scriptStep;
    if (scriptStep >= steps.size()) return false;
    InputFrame frame = steps[scriptStep].input;
    // Held input repeats every frame of a step; typed and pasted text is typed once.
    if (scriptStep == lastScriptStep) {
        frame.text.clear();
        frame.paste.clear();
    }
    lastScriptStep = scriptStep;
    input->Inject(frame);
    return true;
}

bool Runtime::NextReplayFrame(float& dt) {
    if (replayFrame >= replayFrames || !replayReader->Next(replayCurrent)) return false;
    ++replayFrame;
    const Replay::Frame& f = replayCurrent;
    dt = f.deltaTime;
    // Lay out and hit-test in the window the frame was recorded in.
    if (auto* null = dynamic_cast<NullRenderer*>(renderer.get());
        null && (null->Width() != f.windowWidth || null->Height() != f.windowHeight))
        null->Resize(f.windowWidth, f.windowHeight);
    input->Inject(f.input);
    // A focus change pauses the game: it is played back where it happened.
    SetFocus(f.focused);
    return true;
}

void Runtime::RecordFrame(float dt) {
    if (!recordOut) return;
    int w = renderer->Width(), h = renderer->Height();
    if (w != recordedWidth || h != recordedHeight) {
        recordOut << Replay::WindowLine(w, h);
        recordedWidth = w;
        recordedHeight = h;
    }
    if (time.focused != recordedFocus) {
        recordOut << Replay::FocusLine(time.focused);
        recordedFocus = time.focused;
    }
    recordOut << Replay::FrameLine(dt, input->Capture());
}

void Runtime::SetFocus(bool focused) {
    if (time.focused == focused) return;
    time.focused = focused;
    focusChanged = true;
}

void Runtime::PumpEvents() {
    if (!sdlStarted) return;
    input->SetPointerScale(renderer->PixelsPerPoint());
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
                if (!e.key.repeat &&
                    (e.key.keysym.sym == SDLK_F11 ||
                     ((e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER) && (e.key.keysym.mod & KMOD_ALT)))) {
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

void Runtime::FixedSteps() {
    fixedAccumulator += time.frameDeltaTime;
    int steps = 0;
    // A small tolerance keeps float rounding from dropping a step.
    while (fixedAccumulator >= Time::FIXED_DELTA_TIME - Time::FIXED_STEP_TOLERANCE) {
        fixedAccumulator -= Time::FIXED_DELTA_TIME;
        if (++steps > MAX_STEPS_PER_FRAME) {
            fixedAccumulator = 0;
            break;
        }
        time.inFixedStep = true;
        world.RunFixedUpdate();
        physics->Step(Time::FIXED_DELTA_TIME);
        time.fixedTime += Time::FIXED_DELTA_TIME;
        time.inFixedStep = false;
        world.FlushDestroyed();
        world.RunStarts();
    }
}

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
    // Taken before every switch: the scene's own Awake may already draw
    // random numbers.
    lastLoad = CaptureLoadState();
    scenes->ApplyPending();
    prefs->SaveInBackground();
    renderer->Draw(world);
}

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
    bool replaying = replay != nullptr;
    bool timeUp = false;
    bool screenshotTaken = false;
    while (!app.quitRequested) {
        if (options.seconds >= 0 && time.unscaledTime >= options.seconds - 1e-9) {
            timeUp = true;
            break;
        }
        input->BeginFrame();
        float dt = options.frameStep;
        if (replaying) {
            if (!NextReplayFrame(dt)) break;
        } else if (script) {
            if (!NextScriptFrame()) break;
        } else if (options.inputSource) {
            InputFrame frame;
            if (!options.inputSource->NextFrame(frame)) break;
            input->Inject(frame);
        } else if (!options.headless) {
            PumpEvents();
            auto now = Clock::now();
            dt = std::chrono::duration<float>(now - last).count();
            last = now;
            dt = std::min(dt, Time::MAX_FRAME_DELTA);
        }
        // Headless frames take no real time, so without this whether a reply
        // has come depends on the machine's load; bounded, for a silent server.
        if (options.headless) http->Settle(HEADLESS_REPLY_WAIT_MS);
        RecordFrame(dt);
        if (!options.screenshotPath.empty() && options.seconds >= 0 && time.unscaledTime + dt >= options.seconds - 1e-9) {
            renderer->Screenshot(options.screenshotPath);
            screenshotTaken = true;
        }
        Frame(dt);
        if (options.checkFrame && !options.checkFrame()) {
            app.Quit(1);
            break;
        }
        if (replaying && options.stopAfterFrame && options.stopAfterFrame()) {
            timeUp = true;
            break;
        }
        if (options.exitAfterFirstFrame) {
            timespec now{};
            clock_gettime(CLOCK_REALTIME, &now);
            std::printf("first frame presented at %lld\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
            std::fflush(stdout);
            break;
        }
        if (!options.headless && app.vSyncCount == 0 && app.targetFrameRate > 0) {
            auto spent = std::chrono::duration<double>(Clock::now() - last).count();
            double budget = 1.0 / app.targetFrameRate;
            if (spent < budget) SDL_Delay(static_cast<Uint32>((budget - spent) * 1000));
        }
    }
    // A script or replay that ends before --seconds still leaves its last frame.
    // (A window saves its picture at its next draw.)
    if (!options.screenshotPath.empty() && !screenshotTaken) {
        renderer->Screenshot(options.screenshotPath);
        if (!options.headless) renderer->Draw(world);
    }
    if (recordOut) {
        recordOut << Replay::EndingLine({world.BuildIndex(), scenes->LoadCount()});
        recordOut.flush();
    }
    // A run cut short by --seconds is not the recorded run, and a run that
    // failed has said why; nothing to compare.
    if (replaying && !timeUp && app.exitStatus == 0 && !ReplayEndedAsRecorded()) return 1;
    return app.exitStatus;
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

void Application::SetVSync(int count) {
    vSyncCount = count;
    Rendering().SetVSync(count > 0);
}

void Application::ShowCursor(bool visible) { Rendering().ShowCursor(visible); }
bool Application::CursorVisible() const { return Rendering().CursorVisible(); }

}  // namespace engine
