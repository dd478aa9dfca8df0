#pragma once
// Input made up while the run goes, one frame at a time (a seeded explorer,
// a driver that looks at the screen), where an input script is fixed in
// advance. The runtime asks it once per frame, before the frame runs, and
// injects what it gives as the frame's whole input.
#include "engine/input/Input.h"

namespace engine {

class InputSource {
public:
    virtual ~InputSource() = default;
    // This frame's input; false ends the run (as the end of a script does).
    virtual bool NextFrame(InputFrame& frame) = 0;
};

}  // namespace engine
