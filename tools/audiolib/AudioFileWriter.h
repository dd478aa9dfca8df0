#pragma once

#include "AudioBuffer.h"

#include <string>

namespace blockfall::tools {

// Writes a buffer with libsndfile: ".wav" as 16-bit PCM (bit-exact from run
// to run), ".ogg" as Ogg Vorbis for the long music loops.
class AudioFileWriter {
public:
    // False (and a reason in error) when the file cannot be written or the
    // extension is neither .wav nor .ogg.
    static bool Write(const AudioBuffer& buffer, const std::string& path, std::string& error);
};

}  // namespace blockfall::tools
