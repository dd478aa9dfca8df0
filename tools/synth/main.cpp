// synth: renders a sound effect script (.sound) or a music script (.music)
// into an audio file. Usage: synth [--stats] INPUT OUTPUT
// OUTPUT ends in .wav (16-bit PCM) or .ogg (Vorbis). A bad script prints one
// "file:line:col: message" line, writes nothing and exits with 1.
// --stats prints the length, peak and loudness of the result.

#include "AudioFileWriter.h"
#include "Loudness.h"
#include "MusicParser.h"
#include "MusicRenderer.h"
#include "SoundParser.h"
#include "SoundRenderer.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

using namespace blockfall::tools;

namespace {

constexpr int SAMPLE_RATE = 44100;

bool EndsWith(const std::string& text, const std::string& suffix) {
    // The size test must come first: with a shorter text the subtraction would wrap round and
    // compare would throw. Case counts, so "A.WAV" doesn't end in ".wav".
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    bool stats = false;
    std::vector<std::string> paths;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--stats") {
            // The option may stand before, between or after the two paths.
            stats = true;
        } else if (!arg.empty() && arg[0] == '-') {
            std::cerr << "synth: unknown option '" << arg << "'\n";
            return 2;
        } else {
            paths.push_back(arg);
        }
    }
    // Usage mistakes exit with 2, while failures with the files themselves exit with 1.
    if (paths.size() != 2) {
        std::cerr << "usage: synth [--stats] INPUT.sound|INPUT.music OUTPUT.wav|OUTPUT.ogg\n";
        return 2;
    }
    const std::string& input = paths[0];
    const std::string& output = paths[1];

    // Binary mode hands the parser the bytes as stored, with no line-ending translation on
    // Windows.
    std::ifstream in(input, std::ios::binary);
    if (!in) {
        std::cerr << input << ":1:1: cannot read file\n";
        return 1;
    }
    std::ostringstream text;
    text << in.rdbuf();

    AudioBuffer buffer;
    // The input's suffix alone picks the parser and renderer. Each failure in this chain returns
    // before the output path is touched, so a bad script leaves an earlier result in place.
    if (EndsWith(input, ".music")) {
        MusicParseResult result = MusicParser::Parse(input, text.str());
        if (result.error) {
            std::cerr << result.error->Describe() << "\n";
            return 1;
        }
        buffer = MusicRenderer::Render(result.script, SAMPLE_RATE);
    } else if (EndsWith(input, ".sound")) {
        SoundParseResult result = SoundParser::Parse(input, text.str());
        if (result.error) {
            std::cerr << result.error->Describe() << "\n";
            return 1;
        }
        buffer = SoundRenderer::Render(result.script, SAMPLE_RATE);
    } else {
        std::cerr << input << ":1:1: expected a .sound or .music file\n";
        return 1;
    }

    std::error_code ec;
    std::filesystem::path parent = std::filesystem::path(output).parent_path();
    // A bare name such as "a.wav" has an empty parent, so there is no directory to create. Passing
    // ec keeps a failure from throwing.
    if (!parent.empty()) {
        std::filesystem::create_directories(parent, ec);
    }
    std::string error;
    if (!AudioFileWriter::Write(buffer, output, error)) {
        std::cerr << input << ":1:1: cannot write '" << output << "': " << error << "\n";
        // Clears away whatever a failed write left, so a later step can't take it for a finished
        // result. A file that isn't there is no error for remove.
        std::filesystem::remove(output, ec);
        return 1;
    }
    // Measured on the rendered buffer, not on the encoded file. The 0.2 passed to MaxWindow must
    // match the "200 ms" in the text.
    if (stats) {
        std::printf("%s: %.3f s, %d ch, peak %.1f dBFS, loudest 200 ms %.1f LUFS, whole %.1f LUFS\n", input.c_str(),
                    buffer.Seconds(), buffer.channels, Loudness::PeakDb(buffer), Loudness::MaxWindow(buffer, 0.2),
                    Loudness::Integrated(buffer));
    }
    return 0;
}
