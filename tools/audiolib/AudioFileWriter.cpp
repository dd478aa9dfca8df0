/*
 * Encodes a finished buffer to disk, with the path's ending choosing the format. Write refuses a
 * bad ending or an empty sound before it opens anything, then converts the samples, hands them to
 * libsndfile and compares the frames taken with the frames offered. Both formats work on a clamped
 * copy, so the caller's buffer stays unchanged.
 */
#include "AudioFileWriter.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace blockfall::tools {

namespace {

// The size test comes first because the subtraction would wrap for a text shorter than the suffix.
// Case counts, so "A.WAV" does not match ".wav".
bool EndsWith(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Vorbis quality 0..1; 0.4 is transparent for these simple waves at about
// 110 kbit/s stereo.
constexpr double VORBIS_QUALITY = 0.4;

}  // namespace

bool AudioFileWriter::Write(const AudioBuffer& buffer, const std::string& path, std::string& error) {
    bool ogg = EndsWith(path, ".ogg");
    if (!ogg && !EndsWith(path, ".wav")) {
        error = "output must end in .wav or .ogg";
        return false;
    }
    if (buffer.Frames() == 0) {
        error = "the sound is empty";
        return false;
    }
    SF_INFO info{};
    info.samplerate = buffer.sampleRate;
    info.channels = buffer.channels;
    info.format = ogg ? (SF_FORMAT_OGG | SF_FORMAT_VORBIS) : (SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr) {
        // A failed open leaves no handle to ask, so the null argument fetches the library's global
        // error.
        error = sf_strerror(nullptr);
        return false;
    }
    sf_count_t frames = static_cast<sf_count_t>(buffer.Frames());
    sf_count_t written = 0;
    if (ogg) {
        double quality = VORBIS_QUALITY;
        // The quality has to be set before the first samples are written.
        sf_command(file, SFC_SET_VBR_ENCODING_QUALITY, &quality, sizeof(quality));
        std::vector<float> clipped(buffer.samples.size());
        std::transform(buffer.samples.begin(), buffer.samples.end(), clipped.begin(),
                       [](float s) { return std::clamp(s, -1.0f, 1.0f); });
        // In blocks: libvorbis crashes when one write hands it minutes of sound.
        constexpr sf_count_t BLOCK = 4096;
        // 10000 frames go out as 4096, 4096 and 1808; a short write ends the loop and shows up in
        // the total below.
        for (sf_count_t at = 0; at < frames;) {
            sf_count_t n = std::min(BLOCK, frames - at);
            sf_count_t done = sf_writef_float(file, clipped.data() + at * buffer.channels, n);
            written += done;
            if (done != n) break;
            at += n;
        }
    } else {
        // Own rounding rather than libsndfile's, so the bytes are fixed.
        std::vector<int16_t> pcm(buffer.samples.size());
        // Scaling by 32767 keeps both ends inside 16 bits: 1.0 gives 32767, -1.0 gives -32767 and
        // 0.5 gives 16384.
        std::transform(buffer.samples.begin(), buffer.samples.end(), pcm.begin(),
                       [](float s) { return static_cast<int16_t>(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f)); });
        written = sf_writef_short(file, pcm.data(), frames);
    }
    if (written != frames) {
        // The message must be read before the close, which invalidates the handle.
        error = sf_strerror(file);
        sf_close(file);
        return false;
    }
    // Closing still flushes and completes the file, so its failure counts as a failed write.
    if (sf_close(file) != 0) {
        error = "cannot finish the file";
        return false;
    }
    return true;
}

}  // namespace blockfall::tools
