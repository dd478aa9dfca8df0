#pragma once
// Inside the engine's render folder: the one way a text becomes pixels, shared
// by the window renderer and the headless measurement so both agree.
#include "engine/render/Renderer.h"

struct SDL_Surface;
typedef struct _TTF_Font TTF_Font;

namespace engine {

// The text of `request` in `font` (its size already `request.pixels`), with
// the outline around it; null on a fault. The caller frees the surface.
SDL_Surface* RenderTextSurface(TTF_Font* font, const TextRequest& request);

}  // namespace engine
