#pragma once
// Small text helpers shared by the engine and the game.
#include <string>
#include <string_view>

namespace engine {

// Characters (code points) in a UTF-8 text.
size_t Utf8Length(std::string_view text);

}  // namespace engine
