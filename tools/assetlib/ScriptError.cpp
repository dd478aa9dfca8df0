/*
 * Compose formats the position and message for both what() and Describe, so the two texts agree.
 */
#include "ScriptError.h"

namespace blockfall::tools {

namespace {
std::string Compose(const std::string& fileName, int line, int column, const std::string& message) {
    return fileName + ":" + std::to_string(line) + ":" + std::to_string(column) + ": " + message;
}
}  // namespace

// The base class is initialised first, so Compose reads fileName_ before the move into the member
// empties it.
ScriptError::ScriptError(std::string fileName_, int line_, int column_, const std::string& message_)
    : std::runtime_error(Compose(fileName_, line_, column_, message_)),
      fileName(std::move(fileName_)),
      line(line_),
      column(column_),
      message(message_) {}

std::string ScriptError::Describe() const { return Compose(fileName, line, column, message); }

}  // namespace blockfall::tools
