/*
 * Draws a scene's sprites and text labels in an SDL window. Draw gathers the visible components,
 * sorts them by order, places them through the scene's camera and presents the result. Pictures,
 * fonts and rendered texts are made on first use and cached until the destructor frees them,
 * except that texts left unused for a while are dropped earlier; the frame counter that Draw
 * advances gives their age. A screenshot is only requested from outside, and the next Draw that
 * has a camera writes it.
 */
#include "engine/SdlRenderer.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>

#include "engine/Assets.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/SceneObject.h"

namespace engine {

namespace {
const char* const FONT_PATH = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

Uint8 Byte(float v) { return static_cast<Uint8>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

// One entry of the draw list, with either sprite or label set and the other null. The pointers
// belong to the scene and are used only within one Draw.
struct Drawable {
    int order;
    size_t sequence;
    const Sprite* sprite;
    const TextLabel* label;
};
}  // namespace

// Returns null when video, the window or both kinds of renderer fail, and Renderer::Create then
// falls back. Whatever was already made is released by the destructor, which accepts a half-built
// object.
std::unique_ptr<SdlRenderer> SdlRenderer::Open(const std::string& title) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        Log::Warning(std::string("No video: ") + SDL_GetError());
        return nullptr;
    }
    std::unique_ptr<SdlRenderer> r(new SdlRenderer());
    r->window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1280, 720,
                                 SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!r->window) {
        Log::Warning(std::string("Cannot open a window: ") + SDL_GetError());
        return nullptr;
    }
    // "0" asks for nearest-pixel scaling, which keeps enlarged pictures sharp. SDL reads the hint
    // when a texture is created, so it has to be set before the first one is loaded.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
    r->renderer = SDL_CreateRenderer(r->window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!r->renderer) r->renderer = SDL_CreateRenderer(r->window, -1, SDL_RENDERER_SOFTWARE);
    if (!r->renderer) {
        Log::Warning(std::string("Cannot create a renderer: ") + SDL_GetError());
        return nullptr;
    }
    // Applies to filled shapes, so that sprites without a picture respect their alpha.
    SDL_SetRenderDrawBlendMode(r->renderer, SDL_BLENDMODE_BLEND);
    // Not fatal: without text support fonts fail to open, labels are skipped and sprites still
    // draw.
    if (TTF_WasInit() == 0 && TTF_Init() != 0) Log::Warning(std::string("No text rendering: ") + TTF_GetError());
    IMG_Init(IMG_INIT_PNG);
    return r;
}

// Textures belong to the renderer and the renderer to the window, so they are released in that
// order. The null checks are needed because failed loads are cached as null.
SdlRenderer::~SdlRenderer() {
    for (auto& [n, t] : pictures)
        if (t) SDL_DestroyTexture(t);
    for (auto& [k, t] : texts)
        if (t.texture) SDL_DestroyTexture(t.texture);
    for (auto& [s, f] : fonts)
        if (f) TTF_CloseFont(f);
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
}

// Measures real output pixels, which on a high-density display can outnumber the window's own
// units. The minimum of 1 keeps the camera from dividing by a zero size.
int SdlRenderer::Width() const {
    int w = 1280, h = 720;
    if (renderer) SDL_GetRendererOutputSize(renderer, &w, &h);
    return std::max(w, 1);
}

int SdlRenderer::Height() const {
    int w = 1280, h = 720;
    if (renderer) SDL_GetRendererOutputSize(renderer, &w, &h);
    return std::max(h, 1);
}

void SdlRenderer::SetVSync(bool on) { SDL_RenderSetVSync(renderer, on ? 1 : 0); }

int SdlRenderer::RefreshRate() const {
    SDL_DisplayMode mode;
    int display = window ? SDL_GetWindowDisplayIndex(window) : 0;
    // SDL reports a rate of 0 when it does not know it; that case and a failed query both end at
    // 60.
    if (SDL_GetCurrentDisplayMode(display < 0 ? 0 : display, &mode) == 0 && mode.refresh_rate > 0) return mode.refresh_rate;
    return 60;
}

void SdlRenderer::ShowCursor(bool on) { SDL_ShowCursor(on ? SDL_ENABLE : SDL_DISABLE); }
// SDL_QUERY returns the current state without changing it.
bool SdlRenderer::CursorVisible() const { return SDL_ShowCursor(SDL_QUERY) == SDL_ENABLE; }

SDL_Texture* SdlRenderer::Picture(const std::string& name) {
    auto it = pictures.find(name);
    if (it != pictures.end()) return it->second;
    std::string path = Assets::AssetPath("sprites", name, ".png");
    SDL_Texture* t = IMG_LoadTexture(renderer, path.c_str());
    if (!t) Log::Warning("Missing picture " + path + ": " + IMG_GetError());
    // A failed load is stored as null too, so a missing picture is warned about once, not every
    // frame. Draw shows a coloured rectangle in its place.
    pictures[name] = t;
    return t;
}

TTF_Font* SdlRenderer::Font(int pixels) {
    auto it = fonts.find(pixels);
    if (it != fonts.end()) return it->second;
    TTF_Font* f = TTF_OpenFont(FONT_PATH, pixels);
    if (!f) Log::Warning(std::string("Missing font ") + FONT_PATH + ": " + TTF_GetError());
    fonts[pixels] = f;
    return f;
}

const SdlRenderer::TextImage* SdlRenderer::Text(const std::string& text, int pixels, bool outline) {
    // Size and outline are part of the key because each combination is a different image: "24o|Hi"
    // and "24|Hi" are separate entries.
    std::string key = std::to_string(pixels) + (outline ? "o|" : "|") + text;
    auto it = texts.find(key);
    if (it != texts.end()) {
        it->second.lastUsed = frame;
        return &it->second;
    }
    TTF_Font* font = Font(pixels);
    if (!font || text.empty()) return nullptr;
    // The fill is white so that Draw can tint the cached image to any colour; the outline is
    // nearly black and stays dark under a tint.
    const SDL_Color white{255, 255, 255, 255}, black{20, 16, 28, 255};
    // A wrap width of 0 breaks lines only at newlines in the text.
    SDL_Surface* fill = TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), white, 0);
    if (!fill) return nullptr;
    SDL_Surface* final = fill;
    if (outline) {
        // The outline grows with the text: 1 pixel below size 28, 2 from there on.
        int o = std::max(1, pixels / 14);
        TTF_SetFontOutline(font, o);
        SDL_Surface* back = TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), black, 0);
        // The font is cached and shared by plain texts of the same size, so the outline must be
        // switched off again.
        TTF_SetFontOutline(font, 0);
        if (back) {
            // The outlined image is larger by o pixels on each side, so the fill moves in by o to
            // sit centred on it.
            SDL_Rect at{o, o, fill->w, fill->h};
            SDL_SetSurfaceBlendMode(fill, SDL_BLENDMODE_BLEND);
            SDL_BlitSurface(fill, nullptr, back, &at);
            SDL_FreeSurface(fill);
            final = back;
        }
    }
    TextImage img;
    img.texture = SDL_CreateTextureFromSurface(renderer, final);
    img.w = final->w;
    img.h = final->h;
    img.lastUsed = frame;
    SDL_FreeSurface(final);
    // Texts that change every frame (timers) would pile up: drop old ones.
    if (texts.size() > 512) {
        for (auto i = texts.begin(); i != texts.end();) {
            if (frame - i->second.lastUsed > 60) {
                SDL_DestroyTexture(i->second.texture);
                i = texts.erase(i);
            } else {
                ++i;
            }
        }
    }
    return &(texts[key] = img);
}

void SdlRenderer::Draw(const Scene& scene) {
    ++frame;
    const Camera* cam = scene.FindObjectOfType<Camera>();
    Color bg = cam ? cam->background : Color{0, 0, 0, 1};
    SDL_SetRenderDrawColor(renderer, Byte(bg.r), Byte(bg.g), Byte(bg.b), 255);
    SDL_RenderClear(renderer);
    if (!cam) {
        SDL_RenderPresent(renderer);
        return;
    }
    float ppu = cam->PixelsPerUnit();

    std::vector<Drawable> list;
    size_t seq = 0;
    for (Component* c : scene.AllComponents()) {
        if (!c->IsAlive() || !c->IsActiveAndEnabled()) continue;
        if (auto* s = dynamic_cast<const Sprite*>(c))
            list.push_back({s->order, seq++, s, nullptr});
        else if (auto* t = dynamic_cast<const TextLabel*>(c))
            list.push_back({t->order, seq++, nullptr, t});
    }
    // Higher orders are drawn later and so lie on top. The stable sort keeps components of equal
    // order in scene order, which stops them from flickering between frames.
    std::stable_sort(list.begin(), list.end(), [](const Drawable& a, const Drawable& b) { return a.order < b.order; });

    for (const Drawable& d : list) {
        if (d.sprite) {
            const Sprite& s = *d.sprite;
            if (s.color.a <= 0) continue;
            const SceneObject& o = s.Owner();
            Vec3 scale = o.LossyScale();
            Vec2 centre = o.TransformPoint(Vec3(s.offset.x, s.offset.y, 0)).xy();
            // Sizes use the absolute scale; a negative x scale is shown by mirroring the picture
            // further down.
            float w = s.size.x * std::fabs(scale.x), h = s.size.y * std::fabs(scale.y);
            Vec2 sc = cam->WorldToScreen(centre);
            // The position is the centre, while SDL wants the top left corner: 2 units at 50
            // pixels per unit around x = 400 give a left edge of 350 and a width of 100.
            SDL_FRect dst{sc.x - w * ppu / 2, sc.y - h * ppu / 2, w * ppu, h * ppu};
            SDL_Texture* tex = s.image.empty() ? nullptr : Picture(s.image);
            if (!tex) {
                SDL_SetRenderDrawColor(renderer, Byte(s.color.r), Byte(s.color.g), Byte(s.color.b), Byte(s.color.a));
                SDL_RenderFillRectF(renderer, &dst);
                continue;
            }
            SDL_SetTextureColorMod(tex, Byte(s.color.r), Byte(s.color.g), Byte(s.color.b));
            SDL_SetTextureAlphaMod(tex, Byte(s.color.a));
            SDL_SetTextureBlendMode(tex, s.additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
            // A mirrored object with flipX set is mirrored twice, so the two cancel out.
            bool flip = s.flipX != (scale.x < 0);
            // SDL turns clockwise for positive angles, hence the sign.
            double angle = -o.Rotation();
            if (s.tiled && (w > 1.01f || h > 1.01f)) {
                // The tile count is rounded and the tiles are stretched to fill the area exactly:
                // 3.4 units become 3 tiles of about 1.13 each.
                int nx = std::max(1, static_cast<int>(std::lround(w))), ny = std::max(1, static_cast<int>(std::lround(h)));
                float cw = dst.w / nx, ch = dst.h / ny;
                for (int y = 0; y < ny; ++y)
                    for (int x = 0; x < nx; ++x) {
                        // The extra half pixel makes neighbours overlap and hides seams from
                        // rounding.
                        SDL_FRect cell{dst.x + x * cw, dst.y + y * ch, cw + 0.5f, ch + 0.5f};
                        SDL_RenderCopyExF(renderer, tex, nullptr, &cell, 0, nullptr, flip ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE);
                    }
            } else {
                SDL_RenderCopyExF(renderer, tex, nullptr, &dst, angle, nullptr, flip ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE);
            }
        } else {
            const TextLabel& t = *d.label;
            if (t.color.a <= 0 || t.text.empty()) continue;
            // Text is rendered at its final pixel size rather than scaled, so it stays sharp:
            // height 0.5 at 48 pixels per unit gives size 24. It never goes below 6.
            int px = std::max(6, static_cast<int>(std::lround(t.height * ppu * std::fabs(t.Owner().LossyScale().y))));
            const TextImage* img = Text(t.text, px, t.outline);
            if (!img || !img->texture) continue;
            Vec2 sc = cam->WorldToScreen(t.Owner().Position().xy());
            // The label's position is its left edge, right edge or middle, depending on align;
            // vertically it is always the middle.
            float x = t.align == TextLabel::Align::Left ? sc.x : t.align == TextLabel::Align::Right ? sc.x - img->w : sc.x - img->w / 2.0f;
            SDL_FRect dst{x, sc.y - img->h / 2.0f, static_cast<float>(img->w), static_cast<float>(img->h)};
            SDL_SetTextureColorMod(img->texture, Byte(t.color.r), Byte(t.color.g), Byte(t.color.b));
            SDL_SetTextureAlphaMod(img->texture, Byte(t.color.a));
            SDL_RenderCopyF(renderer, img->texture, nullptr, &dst);
        }
    }
    // Read back before presenting: after it the back buffer is undefined.
    if (!shotPath.empty()) {
        SaveShot(shotPath);
        shotPath.clear();
    }
    SDL_RenderPresent(renderer);
}

// Only queues the request, so true does not mean a file exists. A second call before it is written
// replaces the first path.
bool SdlRenderer::Screenshot(const std::string& path) {
    shotPath = path;
    return true;
}

bool SdlRenderer::SaveShot(const std::string& path) {
    int w = Width(), h = Height();
    // The surface and the read below name the same pixel format, so the pixels land in it as they
    // are.
    SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ABGR8888);
    if (!shot) return false;
    bool ok = SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ABGR8888, shot->pixels, shot->pitch) == 0 &&
              IMG_SavePNG(shot, path.c_str()) == 0;
    SDL_FreeSurface(shot);
    if (ok)
        Log::Info("Screenshot saved: " + path);
    else
        Log::Warning("Cannot save the screenshot " + path + ": " + SDL_GetError());
    return ok;
}

}  // namespace engine
