#pragma once
// One play of a level as it happens, from the level's load to its
// completion: the replay of it (scene, seed, clocks, every frame's delta
// and input) with the hero's position after each frame, stamped with the
// level file's hash, the rules version and the engine build (physics
// library and float mode) that played it. Kept in memory; the level
// controller stores it as the personal best's run and sends it as proof.
#include <cstddef>
#include <string>
#include <vector>

#include "common/RunField.h"
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"

class RunRecording {
public:
    // A run longer than this (about an hour of frames) is no proof any more
    // (the best-time server takes no longer one): the recording stops and
    // the run is dropped.
    static constexpr size_t MAX_BYTES = common::RunField::MAX_TEXT_BYTES;
    // What a frame counts towards MAX_BYTES besides its line (its position
    // and newline), and so the most frames a run can have: every line has
    // at least one character.
    static constexpr size_t FRAME_BYTES = 20;
    static constexpr size_t MAX_FRAMES = MAX_BYTES / (FRAME_BYTES + 1);

    void Begin(int levelID, const std::string& sceneHash, const engine::Runtime::LoadState& load, bool touch);
    // One frame: its delta (unscaled seconds), its input, the window size
    // and whether the window has the focus.
    void AddFrame(float deltaTime, const engine::InputFrame& input, int windowWidth, int windowHeight, bool focused);
    // The hero's position after the last frame added.
    void SetPosition(float x, float y);
    // The level was won in the last frame added: the run is whole.
    void Finish();

    bool Recording() const { return recording; }
    bool Complete() const { return complete; }
    size_t Frames() const { return frames.size(); }
    // The hero's position after the last frame added, as the run text
    // writes it (Replay::PositionText); "" when it has none.
    std::string LastPositionText() const;
    // The run text (complete runs only; "" otherwise).
    std::string Text() const;

private:
    struct Frame {
        size_t line;  // in `lines`
        bool hasPosition = false;
        float x = 0, y = 0;
    };
    // A line ("DELTA INPUT", focus or window; given with its newline) for
    // the next frame.
    void AddLine(std::string line);
    std::string header;
    // The distinct lines, without position or newline: repeated frames share one.
    std::vector<std::string> lines;
    std::vector<Frame> frames;
    int levelID = 0;
    int windowWidth = 0, windowHeight = 0;
    bool focused = true;
    size_t bytes = 0;
    // The last frame's delta and input and the line they make.
    bool lastLine = false;
    float lastDelta = 0;
    engine::InputFrame lastInput;
    size_t lastLineIndex = 0;
    bool recording = false, complete = false;
};
