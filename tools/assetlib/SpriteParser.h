#pragma once

#include "Image.h"
#include "ScriptError.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace blockfall::tools {

// One finished picture of a sprite script: written as <name>.png.
struct Picture {
    std::string name;
    Image image;
    int line = 0;  // where the script started it, for duplicate-name reports
};

struct SpriteParseResult {
    std::vector<Picture> pictures;
    std::optional<ScriptError> error;  // set: the file is bad, pictures is partial
};

// Reads the text pixel-art format documented at the top of SpriteParser.cpp: palette
// lines, hand-drawn frames (one per block or several side by side) and
// procedural `picture` blocks for backdrops, glows and panels.
class SpriteParser {
public:
    // Returns the contents of an included file, or nullopt if it cannot be read.
    using FileLoader = std::function<std::optional<std::string>(const std::string& path)>;

    // fileName is used in error positions and to resolve `include`, which
    // names a file in the same folder. The default loader reads from disk.
    static SpriteParseResult Parse(const std::string& fileName, std::string_view text, FileLoader loader = {});
};

}  // namespace blockfall::tools
