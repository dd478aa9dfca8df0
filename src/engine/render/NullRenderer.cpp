#include "engine/render/NullRenderer.h"

#include "engine/core/Log.h"
#include "engine/core/Text.h"

namespace engine {

bool NullRenderer::Screenshot(const std::string& path) {
    Log::Warning("No window to take a screenshot of: " + path);
    return false;
}

std::shared_ptr<RenderedText> NullRenderer::Rasterise(const TextRequest& request) {
    // A size estimate from the character count: half a line height per character.
    auto t = std::make_shared<RenderedText>();
    t->w = static_cast<int>(Utf8Length(request.text)) * request.pixels / 2;
    t->h = request.pixels;
    return t;
}

}  // namespace engine
