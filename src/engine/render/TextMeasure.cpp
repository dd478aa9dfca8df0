/*
 * Renders a text request to an SDL surface and works out how large it is and where it lands in the
 * window. The size is found by really rendering the text, reading the surface's width and height
 * and freeing it. For a world label, the camera and the owner's scale give the pixel size, and the
 * measured size then gives the rectangle. Opened fonts stay cached for later calls, under a lock.
 */
#include "engine/render/TextMeasure.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/render/SdlRenderer.h"
#include "engine/render/TextSurface.h"

namespace engine {

// Align and outline are settings of the font itself, so two threads must not use one font here at
// once. If the outline pass fails, the plain fill is returned.
SDL_Surface* RenderTextSurface(TTF_Font* font, const TextRequest& req) {
    TTF_SetFontWrappedAlign(font, req.align == 1   ? TTF_WRAPPED_ALIGN_CENTER
                                  : req.align == 2 ? TTF_WRAPPED_ALIGN_RIGHT
                                                   : TTF_WRAPPED_ALIGN_LEFT);
    const SDL_Color white{255, 255, 255, 255};
    // The small margin keeps whole shares whole (14 pixels at 1/14 give 1).
    int o = req.outline ? std::max(1, static_cast<int>(req.pixels * req.outlineWidth + 1e-3f)) : 0;
    // The outline grows the picture by o on each side; wrap the fill so both fit.
    Uint32 wrap = req.wrapWidth > 0 ? static_cast<Uint32>(std::max(1, req.wrapWidth - 2 * o)) : 0;
    SDL_Surface* fill = TTF_RenderUTF8_Blended_Wrapped(font, req.text.c_str(), white, wrap);
    if (!fill || o == 0) return fill;
    const Color& c = req.outlineColor;
    auto byte = [](float v) { return static_cast<Uint8>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    TTF_SetFontOutline(font, o);
    SDL_Surface* back =
        TTF_RenderUTF8_Blended_Wrapped(font, req.text.c_str(), SDL_Color{byte(c.r), byte(c.g), byte(c.b), byte(c.a)}, wrap);
    // The font is reused, so an outline left on would thicken the next text's fill.
    TTF_SetFontOutline(font, 0);
    if (!back) return fill;
    // With 28 pixels at 1/14, o is 2: a 100x30 fill sits at (2, 2) in a 104x34 picture.
    SDL_Rect at{o, o, fill->w, fill->h};
    SDL_SetSurfaceBlendMode(fill, SDL_BLENDMODE_BLEND);
    SDL_BlitSurface(fill, nullptr, back, &at);
    SDL_FreeSurface(fill);
    return back;
}

std::optional<TextSize> MeasureText(const TextRequest& request) {
    // Fonts by pixel size, opened once; measuring may run off the main thread.
    static std::mutex lock;
    static std::map<int, TTF_Font*> fonts;
    // Held until return, as rendering changes the shared font.
    std::lock_guard<std::mutex> hold(lock);
    if (TTF_WasInit() == 0 && TTF_Init() != 0) {
        Log::Warning(std::string("No text measurement: ") + TTF_GetError());
        return std::nullopt;
    }
    auto it = fonts.find(request.pixels);
    if (it == fonts.end()) {
        TTF_Font* f = SdlRenderer::FontFile().empty() ? nullptr : TTF_OpenFont(SdlRenderer::FontFile().c_str(), request.pixels);
        // A failed open is stored as null too, so that size is not tried again.
        it = fonts.emplace(request.pixels, f).first;
    }
    if (!it->second) return std::nullopt;
    SDL_Surface* s = RenderTextSurface(it->second, request);
    if (!s) return std::nullopt;
    TextSize size{s->w, s->h};
    SDL_FreeSurface(s);
    return size;
}

TextRequest WorldLabelRequest(const TextLabel& label, const Camera& camera) {
    TextRequest req;
    // Height 0.5 at 64 pixels per unit and y scale -1 gives 32; fabs keeps flipped owners
    // positive.
    req.pixels = std::max(
        6, static_cast<int>(std::lround(label.height * camera.PixelsPerUnit() * std::fabs(label.Owner().LossyScale().y))));
    req.align = static_cast<int>(label.align);
    req.outline = label.outline;
    req.outlineColor = label.outlineColor;
    req.outlineWidth = label.outlineWidth;
    return req;
}

Camera::PixelRect WorldLabelRect(const TextLabel& label, const Camera& camera, int w, int h) {
    Vec2 sc = camera.WorldToScreen(label.Owner().Position().xy());
    // With sc.x 300 and w 80, x is 300, 220 or 260 for left, right or centre.
    float x = label.align == TextLabel::Align::Left ? sc.x : label.align == TextLabel::Align::Right ? sc.x - w : sc.x - w / 2.0f;
    float y = sc.y - h / 2.0f;
    return {std::round(x), std::round(y), static_cast<float>(w), static_cast<float>(h)};
}

std::optional<Camera::PixelRect> MeasureWorldLabel(const TextLabel& label, const Camera& camera) {
    TextRequest req = WorldLabelRequest(label, camera);
    // WorldLabelRequest leaves the text unset, so it is filled in before measuring.
    req.text = label.DisplayText();
    auto size = MeasureText(req);
    if (!size) return std::nullopt;
    return WorldLabelRect(label, camera, size->w, size->h);
}

}  // namespace engine
