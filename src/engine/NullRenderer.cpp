/*
 * Answers a screenshot request with a warning and false, writing nothing.
 */
#include "engine/NullRenderer.h"

#include "engine/Log.h"

namespace engine {

bool NullRenderer::Screenshot(const std::string& path) {
    Log::Warning("No window to take a screenshot of: " + path);
    return false;
}

}  // namespace engine
