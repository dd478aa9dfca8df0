#pragma once

#include "ScriptError.h"
#include "SoundScript.h"

#include <optional>
#include <string>
#include <string_view>

namespace blockfall::tools {

struct SoundParseResult {
    SoundScript script;
    std::optional<ScriptError> error;  // set: the file is bad and must not be rendered
};

// Reads a sound effect script (data/sounds/*.sound).
class SoundParser {
public:
    static SoundParseResult Parse(const std::string& fileName, std::string_view text);
};

}  // namespace blockfall::tools
