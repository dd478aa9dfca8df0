#pragma once

#include "MusicScript.h"
#include "ScriptError.h"

#include <optional>
#include <string>
#include <string_view>

namespace blockfall::tools {

struct MusicParseResult {
    MusicScript script;
    std::optional<ScriptError> error;  // set: the file is bad and must not be rendered
};

// Reads a looping music script (data/music/*.music).
class MusicParser {
public:
    static MusicParseResult Parse(const std::string& fileName, std::string_view text);
};

}  // namespace blockfall::tools
