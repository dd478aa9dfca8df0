#pragma once

#include "AudioBuffer.h"
#include "SoundScript.h"

namespace blockfall::tools {

// Mixes a sound script's voices into one mono clip, adds the echo, trims the
// silent tail and normalises the loudness.
class SoundRenderer {
public:
    static AudioBuffer Render(const SoundScript& script, int sampleRate = 44100);
};

}  // namespace blockfall::tools
