#pragma once
// An input script drives a run like a player would: a list of steps
// "SECONDS INPUT", where INPUT is a replay frame line ("h=1 b=Fire1") and
// '#' starts a comment. Each step holds its input for that many seconds of
// frame time (above 0, at most an hour), its typed ("t=") and pasted
// ("paste=") text only in its first frame; the run ends after the last. With
// --record it writes a replay a person would have produced by playing.
#include <string>
#include <vector>

#include "engine/input/Input.h"

namespace engine {

class InputScript {
public:
    static constexpr double MAX_STEP_SECONDS = 3600;

    struct Step {
        double until = 0;  // frame time at which the step ends
        InputFrame input;
    };
    std::vector<Step> steps;

    // Reads a script's text; false with `error` as "origin:line:col: message".
    static bool Parse(const std::string& text, const std::string& origin, InputScript& out, std::string& error);
};

}  // namespace engine
