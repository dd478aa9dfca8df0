#include "records/RunRecording.h"

#include <bit>
#include <cstdint>

#include "engine/core/Runtime.h"
#include "engine/input/Replay.h"
#include "levels/RulesVersion.h"

void RunRecording::Begin(int level, const std::string& sceneHash, const engine::Runtime::LoadState& load, bool touch) {
    levelID = level;
    frames.clear();
    lines.clear();
    lastLine = false;
    complete = false;
    // A level without a readable file cannot be proven: nothing to record.
    recording = !sceneHash.empty();
    header = engine::Replay::HeaderText(std::to_string(level), load.seed, false, sceneHash) +
             engine::Replay::RulesLine(RULES_VERSION) + engine::Replay::EngineLine() + (touch ? "touch\n" : "") +
             (load.focused ? "" : "unfocused\n");
    // Begun inside the switch: the input now is the last frame's, the first frame's "previous".
    const engine::InputFrame held = engine::Input().Capture();
    if (!(held.ToLine() == engine::InputFrame{}.ToLine())) header += engine::Replay::BeforeLine(held);
    if (!(load.clock == engine::Replay::Clock{})) header += engine::Replay::ClockLine(load.clock);
    focused = load.focused;
    windowWidth = engine::Replay::DEFAULT_WINDOW_WIDTH;
    windowHeight = engine::Replay::DEFAULT_WINDOW_HEIGHT;
    bytes = header.size();
}

void RunRecording::AddLine(std::string line) {
    line.pop_back();  // the newline
    lines.push_back(std::move(line));
    frames.push_back({lines.size() - 1, false, 0, 0});
}

void RunRecording::AddFrame(float deltaTime, const engine::InputFrame& input, int width, int height, bool hasFocus) {
    if (!recording) return;
    if (hasFocus != focused) {
        focused = hasFocus;
        AddLine(engine::Replay::FocusLine(hasFocus));
    }
    if (width != windowWidth || height != windowHeight) {
        // The window line rides on the frame it applies to.
        windowWidth = width;
        windowHeight = height;
        AddLine(engine::Replay::WindowLine(width, height));
    }
    // Most frames repeat the last one (the same step, nothing pressed
    // anew): they share its line instead of writing it again.
    const bool repeated =
        lastLine && std::bit_cast<uint32_t>(deltaTime) == std::bit_cast<uint32_t>(lastDelta) && input.WritesSameLine(lastInput);
    if (!repeated) {
        lastLine = true;
        lastDelta = deltaTime;
        lastInput = input;
        AddLine(engine::Replay::FrameLine(deltaTime, input));
        lastLineIndex = frames.back().line;
    } else {
        frames.push_back({lastLineIndex, false, 0, 0});
    }
    bytes += lines[lastLineIndex].size() + FRAME_BYTES;
    if (bytes > MAX_BYTES) {
        recording = false;
        frames.clear();
        lines.clear();
        lastLine = false;
    }
}

void RunRecording::SetPosition(float x, float y) {
    // Once per frame, also for the winning frame after Finish.
    if (frames.empty() || frames.back().hasPosition || !(recording || complete)) return;
    frames.back().hasPosition = true;
    frames.back().x = x;
    frames.back().y = y;
}

std::string RunRecording::LastPositionText() const {
    if (frames.empty() || !frames.back().hasPosition) return {};
    return engine::Replay::PositionText(frames.back().x, frames.back().y);
}

void RunRecording::Finish() {
    if (!recording) return;
    recording = false;
    complete = true;
}

std::string RunRecording::Text() const {
    if (!complete) return {};
    std::string text = header;
    text.reserve(bytes + 64);
    for (const Frame& f : frames) {
        text += lines[f.line];
        if (f.hasPosition) text += engine::Replay::PositionText(f.x, f.y);
        text += '\n';
    }
    return text + engine::Replay::EndingLine({levelID, 1});
}
