#pragma once
// A recorded run, played back headless frame by frame:
//
//   blockfall-replay 1
//   scene Level 1                 the first scene: build index or name (the rest of the line)
//   seed 7                        the random seed
//   touch                         (optional) the run had the touch controls on
//   0.016666668 h=1 v=0 m=0,0 p=0,0   one line per frame: its delta time in
//   ...                           seconds (0 to 1), then its input (InputFrame::ToLine)
//   window 1920 1080              the window size (pixels) of the frames after it,
//                                 when not 1280x720: recorded clicks then hit
//                                 the same controls in a headless playback
//   end scene 2 loads 2           how the run ended: the scene it was in and
//                                 how many scenes it loaded, the first included
//
// A replay that does not end as recorded fails. Files recorded before the
// "end" line existed play back without that check.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/Input.h"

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
    };
    struct Ending {
        int scene = -1;  // build index
        int loads = 0;
        bool operator==(const Ending&) const = default;
    };

    std::string scene;
    uint64_t seed = 0;
    bool touch = false;  // the touch layer changes the scenes, so a replay names it
    std::vector<Frame> frames;
    std::optional<Ending> ending;

    // Reads a whole replay file's text; false with `error` as
    // "origin:line:col: message" for the first fault.
    static bool Parse(const std::string& text, const std::string& origin, Replay& out, std::string& error);

    // The lines a recording writes, each with its newline.
    static std::string HeaderText(const std::string& scene, uint64_t seed, bool touch = false);
    static std::string FrameLine(float deltaTime, const InputFrame& input);
    static std::string WindowLine(int width, int height);
    static std::string EndingLine(const Ending& ending);
};

}  // namespace engine
