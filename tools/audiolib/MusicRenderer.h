#pragma once

#include "AudioBuffer.h"
#include "MusicScript.h"

namespace blockfall::tools {

// Plays a music script's notes into a stereo loop exactly totalSteps long:
// whatever rings past the end (releases, echoes) is added onto the start, so
// the loop joins without a gap or a click.
class MusicRenderer {
public:
    static AudioBuffer Render(const MusicScript& script, int sampleRate = 44100);
    // Frames of one loop at the sample rate.
    static size_t LoopFrames(const MusicScript& script, int sampleRate);
};

}  // namespace blockfall::tools
