#pragma once
// A recorded run, played back headless frame by frame:
//
//   blockfall-replay 1
//   scene Level 1                 the first scene: build index or name (the rest of the line)
//   seed 7                        the random seed
//   scene-hash 3f2a…              optional: content hash of the first scene's
//                                 file (ContentHash); a replay whose scene file
//                                 has changed since fails before it starts
//   rules 1                       optional: the rules version of the build that
//                                 recorded it (runs carry it; see RulesVersion.h)
//   engine box2d-2.4.1 x86_64-sse2,fp-contract=off
//                                 optional: the physics library and float mode
//                                 of the build that recorded it (PhysicsBuild)
//   touch                         (optional) the run had the touch controls on
//   unfocused                     (optional) the window was out of focus at the start
//   before h=1 v=0 b=Cancel ...   optional: the input of the frame before the first
//                                 (a button released in the first frame is a release)
//   clock 12.5 13 12.48 0.0033    optional: the clocks when the first scene was
//                                 loaded (scaled, unscaled and physics seconds,
//                                 and the physics step's carried remainder), for
//                                 a run that began in the middle of a session
//   0.016666668 h=1 v=0 m=0,0 p=0,0   one line per frame: its delta time in
//   ...                           seconds (0 to 1), then its input (InputFrame::ToLine),
//                                 optionally " at=X,Y": the hero's position after
//                                 the frame (drawn by ghosts, never played back)
//   window 1920 1080              the window size (pixels) of the frames after it,
//                                 when not 1280x720: recorded clicks then hit
//                                 the same controls in a headless playback
//   focus 0                       the window lost (0) or regained (1) the focus
//                                 before the frames after it (the game pauses)
//   end scene 2 loads 2           how the run ended: the scene it was in and
//                                 how many scenes it loaded, the first included
//
// A replay that does not end as recorded fails. Files recorded before the
// "end" line existed play back without that check.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/Input.h"

namespace engine {

class Replay {
public:
    static constexpr const char* MAGIC = "blockfall-replay 1";
    static constexpr int DEFAULT_WINDOW_WIDTH = 1280, DEFAULT_WINDOW_HEIGHT = 720;
    static constexpr int MAX_WINDOW_SIZE = 16384;

    struct Frame {
        float deltaTime = 0;
        InputFrame input;
        int windowWidth = DEFAULT_WINDOW_WIDTH, windowHeight = DEFAULT_WINDOW_HEIGHT;
        bool focused = true;
        bool hasPosition = false;
        float x = 0, y = 0;  // world units, when hasPosition
    };
    // The engine's clocks at the moment the first scene was loaded.
    struct Clock {
        double time = 0, unscaledTime = 0, fixedTime = 0;
        double fixedRemainder = 0;  // scaled seconds not yet stepped by physics
        bool operator==(const Clock&) const = default;
    };
    struct Ending {
        int scene = -1;  // build index
        int loads = 0;
        bool operator==(const Ending&) const = default;
    };

    std::string scene;
    uint64_t seed = 0;
    std::string sceneHash;  // "" in recordings made before the stamp existed
    int rules = -1;         // -1: no rules line
    // The engine line's words; "" in runs made before it existed.
    std::string physicsVersion, floatMode;
    bool touch = false;                // the touch layer changes the scenes, so a replay names it
    bool unfocused = false;            // the run began without the focus (no focus change then)
    std::optional<InputFrame> before;  // the input of the frame before the first
    std::optional<Clock> clock;
    std::vector<Frame> frames;
    std::optional<Ending> ending;

    // Reads a whole replay file's text; false with `error` as
    // "origin:line:col: message" for the first fault.
    static bool Parse(const std::string& text, const std::string& origin, Replay& out, std::string& error);

    // The lines a recording writes, each with its newline.
    static std::string HeaderText(const std::string& scene, uint64_t seed, bool touch = false, const std::string& sceneHash = "");
    static std::string FrameLine(float deltaTime, const InputFrame& input);
    // The same line with the hero's position after the frame.
    static std::string FrameLine(float deltaTime, const InputFrame& input, float x, float y);
    // " at=X,Y", 3 decimals: the end of such a frame line.
    static std::string PositionText(float x, float y);
    static std::string RulesLine(int rules);
    // "engine PHYSICS FLOATMODE": this build's, from PhysicsBuild.
    static std::string EngineLine();
    static std::string ClockLine(const Clock& clock);
    static std::string WindowLine(int width, int height);
    static std::string FocusLine(bool focused);
    static std::string BeforeLine(const InputFrame& input);
    static std::string EndingLine(const Ending& ending);

    // 16 lowercase hex digits of the 64-bit FNV-1a hash of `text`'s bytes:
    // stable across builds and machines, enough to tell two versions apart.
    static std::string ContentHash(const std::string& text);
};

// Reads a replay's text a line at a time, one frame per call, so a run
// of any length costs the memory of one frame (what Parse keeps is
// hundreds of bytes a frame). The text must outlive the reader.
class ReplayReader {
public:
    ReplayReader(std::string_view text, std::string origin);
    // The next frame; false at the end of the text or at the first
    // fault (Error() then says which, as Parse does).
    bool Next(Replay::Frame& frame);
    const std::string& Error() const { return error; }
    // What the lines read so far set: the header, and the ending once
    // it is read. Its frames stay empty.
    const Replay& Header() const { return r; }
    size_t FramesRead() const { return framesRead; }

private:
    bool ReadLine(std::string& line);
    bool Fail(const std::string& message);
    std::string_view text;
    std::string origin;
    size_t pos = 0;
    int lineNo = 0;
    bool started = false, failed = false;
    Replay r;
    size_t framesRead = 0;
    int windowWidth = Replay::DEFAULT_WINDOW_WIDTH, windowHeight = Replay::DEFAULT_WINDOW_HEIGHT;
    bool focused = true;
    std::string line, error;
};

}  // namespace engine
