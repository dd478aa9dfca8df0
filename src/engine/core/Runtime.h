#pragma once
// The running engine: owns the clocks, input, physics, tweens, scenes,
// renderer, audio, preferences and random numbers, and drives the frame.
//
// One frame, in order:
//   input (window events or a replayed frame), focus changes
//   Start of behaviours that woke since the last frame
//   fixed steps that fit the scaled time so far: FixedUpdate, physics step,
//     collision and trigger reports
//   interface: pointer, selection, navigation, text entry (their events)
//   Update, timed routines, tweens, LateUpdate
//   delayed and end-of-frame destroys, HTTP replies, audio, a pending scene switch
//     (what is held then reads idle in the new scene until released)
//   preferences saved when changed, drawing
// Headless runs use the same frame with a fixed 1/60 s step, no window and
// no audio device.
#include <cstdint>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/input/Replay.h"
#include "engine/physics/Physics.h"
#include "engine/render/Renderer.h"

namespace engine {

class InputSystem;
class InputScript;
class InputSource;
class Replay;
class HttpClient;
class TweenSystem;
class PreferenceStore;
class AudioDevice;
class Renderer;
class UiSystem;
struct InputFrame;

struct RuntimeOptions {
    bool headless = false;
    std::string scene;       // build index or name; empty = index 0
    double seconds = -1;     // stop after this much frame time (< 0: run on)
    std::string recordPath;  // write the run's frames to this replay file
    std::string replayPath;  // play a replay file back, then stop
    std::string replayText;  // or this replay text (replayPath then only names it in messages)
    // Asked after every frame of a replay: true stops the run there (the
    // recorded ending is then not compared).
    std::function<bool()> stopAfterFrame;
    std::string inputScriptPath;  // drive input from a script, then stop (see Runtime.cpp)
    // Or from input made up frame by frame (InputSource.h); a script wins.
    std::shared_ptr<InputSource> inputSource;
    // Asked after every frame that ran: false stops the run there with exit
    // status 1 (the check has logged why).
    std::function<bool()> checkFrame;
    std::string screenshotPath;      // save the last frame as PNG, then stop
    std::string dataDir;             // designer data (scenes, levels, bindings)
    std::string assetDir;            // rendered pictures and sounds
    std::string homeDir;             // per-user folder for preferences and the log
    std::string prefsPath;           // explicit preference file ("" = default)
    bool memoryPrefs = false;        // keep preferences in memory only
    uint64_t seed = 0;               // 0 = from the clock (windowed) / 1 (headless)
    float frameStep = 1.0f / 60.0f;  // headless frame delta
    WindowOptions window;            // size and fullscreen; headless runs lay out at this size too
    bool touch = false;              // touch controls on any device; the left mouse button acts as a finger
    // Stop once the first frame is drawn (presented, in a window), printing
    // "first frame presented at NS" (CLOCK_REALTIME nanoseconds) on stdout:
    // how start-up time is measured from outside.
    bool exitAfterFirstFrame = false;
};

class Runtime {
public:
    explicit Runtime(RuntimeOptions options);
    ~Runtime();
    Runtime(const Runtime&) = delete;

    static Runtime* Current() { return current; }

    // Loads bindings and the build list, then the first scene. False (with a
    // log line) when the run cannot start.
    bool Start();
    // Runs frames until quit, the time limit or the end of a replay; returns
    // the process exit status.
    int Run();
    // One frame of `unscaledDelta` seconds of real time.
    void Frame(float unscaledDelta);
    // Frames of the headless step until `seconds` of frame time have passed.
    void Advance(double seconds);

    // Time scale and focus, for behaviours and tests.
    void SetFocus(bool focused);

    const RuntimeOptions& Options() const { return options; }

    // What a replay of a run that starts with the scene loaded last needs
    // to begin where that scene began: the seed that reproduces the random
    // generator and the clocks, both as they were just before the load.
    struct LoadState {
        uint64_t seed = 0;
        Replay::Clock clock;
        bool focused = true;
    };
    const LoadState& LastLoad() const { return lastLoad; }
    // The replay's frame played last (in the frame now ending); null before
    // the first and when no replay plays.
    const Replay::Frame* ReplayFrame() const { return replay && replayFrame > 0 ? &replayCurrent : nullptr; }
    const std::string& HomeDir() const { return home; }

    Time time;
    Application app;
    Random random;
    Scene world;
    std::unique_ptr<InputSystem> input;
    std::unique_ptr<PhysicsWorld> physics;
    std::unique_ptr<TweenSystem> tweens;
    std::unique_ptr<SceneManager> scenes;
    std::unique_ptr<Renderer> renderer;
    std::unique_ptr<AudioDevice> audio;
    std::unique_ptr<PreferenceStore> prefs;
    std::unique_ptr<HttpClient> http;
    std::unique_ptr<UiSystem> ui;

private:
    void PumpEvents();
    void FixedSteps();
    bool OpenReplay();
    bool OpenInputScript();
    bool NextScriptFrame();
    bool NextReplayFrame(float& dt);
    void RecordFrame(float dt);
    LoadState CaptureLoadState() const;
    int FirstSceneIndex() const;

    static Runtime* current;
    RuntimeOptions options;
    std::string home;
    std::string layerError;  // why data/layers.json could not be used
    double fixedAccumulator = 0;
    bool pendingFocus = true;
    bool focusChanged = false;
    bool sdlStarted = false;
    // The end of a replay: false (logged) when it did not end as recorded.
    bool ReplayEndedAsRecorded();

    LoadState lastLoad;
    std::unique_ptr<Replay> replay;  // its header; the frames are read as they are played
    std::unique_ptr<ReplayReader> replayReader;
    Replay::Frame replayCurrent;
    size_t replayFrames = 0;
    size_t replayFrame = 0;
    std::unique_ptr<InputScript> script;
    size_t scriptStep = 0;
    size_t lastScriptStep = static_cast<size_t>(-1);
    std::ofstream recordOut;
    // The window size the recorded frames are in.
    int recordedWidth = Replay::DEFAULT_WINDOW_WIDTH, recordedHeight = Replay::DEFAULT_WINDOW_HEIGHT;
    bool recordedFocus = true;
    int screenshotCount = 0;
};

InputSystem& Input();
TweenSystem& Tweens();
PreferenceStore& Prefs();
AudioDevice& Audio();
HttpClient& Http();

}  // namespace engine
