/*
 * Opens an SDL window and paints a scene into it, one frame per Draw call. Draw clears the window,
 * fills the camera's view, gathers the live components into a list sorted by order, hands them to
 * the per-kind methods, then lays the interface and the screen flashes on top. Those methods cull
 * against the view bounds that Draw stores in members beforehand, so they depend on Draw having
 * run that step. Pictures and fonts are loaded on first use and cached, failures included. Blend
 * mode, clip and texture tints are state shared between the draw methods: each sets the tints it
 * needs and puts a changed draw blend mode or clip back.
 */
#include "engine/render/SdlRenderer.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Assets.h"
#include "engine/core/FeedbackPlayer.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/interface/Canvas.h"
#include "engine/interface/Graphic.h"
#include "engine/render/Light2D.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/TextMeasure.h"
#include "engine/render/TextSurface.h"

namespace engine {

namespace {
// The pixel font matches the 16-pixel art and covers Latin and Cyrillic;
// the sans-serif is the fallback where it is not installed.
const char* const FONT_PATTERNS[] = {"Unifont:lang=ru", "DejaVu Sans:style=Bold:lang=ru", "sans-serif:lang=ru"};

// A rasterised text as a texture of this renderer.
struct SdlText : RenderedText {
    // Null when SDL could not create the texture; DrawText then draws nothing.
    SDL_Texture* texture = nullptr;
    ~SdlText() override {
        if (texture) SDL_DestroyTexture(texture);
    }
};

// Clamps before the cast, so colours outside 0..1 saturate instead of wrapping. The added half
// rounds to nearest: 0.5 becomes 127.5 + 0.5 = 128.
Uint8 Byte(float v) { return static_cast<Uint8>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

SDL_Color ToSdl(Color c, float alpha = 1) { return {Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a * alpha)}; }

// Appends a quad (corners in screen pixels, counter-clockwise from the
// start of its u edge) to a geometry batch.
void Quad(std::vector<SDL_Vertex>& v, std::vector<int>& idx, const SDL_FPoint (&p)[4], SDL_Color c, float u0, float u1) {
    // Indices count from the start of the whole batch, so b shifts this quad's corners past those
    // already there: the second quad uses 4, 5, 6 and 4, 6, 7. Corners p[0] to p[1] run along u,
    // p[0] to p[3] along v.
    int b = static_cast<int>(v.size());
    v.push_back({p[0], c, {u0, 0}});
    v.push_back({p[1], c, {u1, 0}});
    v.push_back({p[2], c, {u1, 1}});
    v.push_back({p[3], c, {u0, 1}});
    for (int i : {0, 1, 2, 0, 2, 3}) idx.push_back(b + i);
}

// One entry of a frame's draw list. The kind must match the real type of item, because Draw casts
// by it without a check. The item is borrowed from the scene and the list lives no longer than one
// Draw.
struct Drawable {
    enum Kind { SPRITE, LABEL, PARTICLES, LINE, LIGHT };
    int order;
    Kind kind;
    const Component* item;
};
}  // namespace

// The search runs once, in the initialiser of a local static. C++ makes other threads that arrive
// meanwhile wait for it, which lets Open start it in the background while Font simply calls this.
// An empty result is kept as well, so the warning comes once and the search is not repeated.
const std::string& SdlRenderer::FontFile() {
    static const std::string file = [] {
        std::string found;
        if (FcInit()) {
            for (const char* pattern : FONT_PATTERNS) {
                FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(pattern));
                if (!pat) continue;
                FcConfigSubstitute(nullptr, pat, FcMatchPattern);
                FcDefaultSubstitute(pat);
                FcResult result;
                FcPattern* match = FcFontMatch(nullptr, pat, &result);
                FcChar8* path = nullptr;
                FcChar8* family = nullptr;
                std::string wanted(pattern);
                // The family is what stands before the first colon: "DejaVu
                // Sans:style=Bold:lang=ru" gives "DejaVu Sans".
                wanted = wanted.substr(0, wanted.find(':'));
                if (match && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch &&
                    FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch) {
                    // fontconfig always answers something; take it only when it is the family asked for
                    // (or the generic fallback, which stands for any family).
                    std::string fam = reinterpret_cast<const char*>(family);
                    // The path belongs to the match, so it is copied into found before the match
                    // is destroyed below.
                    if (wanted == "sans-serif" || fam == wanted) found = reinterpret_cast<const char*>(path);
                }
                if (match) FcPatternDestroy(match);
                FcPatternDestroy(pat);
                // Comes after both patterns are freed, so that a hit on an early pattern releases
                // them too. The first pattern that hits wins, which makes the order of
                // FONT_PATTERNS the order of preference.
                if (!found.empty()) break;
            }
        }
        if (found.empty()) Log::Warning("No font found through fontconfig (install fonts-unifont); text is not drawn");
        else Log::Info("Font: " + found);
        return found;
    }();
    return file;
}

// Returns null when video, window or renderer cannot be had, and Renderer::Create then falls back
// to the null renderer. A missing text library is no such failure: the window opens and texts stay
// undrawn. The result of std::async is kept in a member because a dropped one would wait for the
// font search on the spot.
std::unique_ptr<SdlRenderer> SdlRenderer::Open(const std::string& title, const WindowOptions& options) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        Log::Warning(std::string("No video: ") + SDL_GetError());
        return nullptr;
    }
    // Owned from here on, so an early return below runs the destructor, which closes whatever was
    // already opened.
    std::unique_ptr<SdlRenderer> r(new SdlRenderer());
    // fontconfig reads its configuration and caches for tens of milliseconds:
    // that runs beside the window's opening, and the first text waits for it.
    r->fontLookup = std::async(std::launch::async, [] { FontFile(); });
    int w = options.width > 0 ? options.width : 1280, h = options.height > 0 ? options.height : 720;
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | (options.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    r->window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
    if (!r->window) {
        Log::Warning(std::string("Cannot open a window: ") + SDL_GetError());
        return nullptr;
    }
    // SDL reads this hint when a texture is created, so it has to be set before the first picture
    // loads. "0" is nearest sampling, which keeps scaled pixels sharp; DrawLight chooses linear
    // for its own picture.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
    r->renderer = SDL_CreateRenderer(r->window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    // Without acceleration the software renderer is tried, this time with no request for vertical
    // sync.
    if (!r->renderer) r->renderer = SDL_CreateRenderer(r->window, -1, SDL_RENDERER_SOFTWARE);
    if (!r->renderer) {
        Log::Warning(std::string("Cannot create a renderer: ") + SDL_GetError());
        return nullptr;
    }
    // Blending is the resting state for plain fills. DrawSprite and SubmitGeometry return to it
    // after additive drawing, and DrawImage, DrawFrame and the flashes count on it for their
    // opacity.
    SDL_SetRenderDrawBlendMode(r->renderer, SDL_BLENDMODE_BLEND);
    if (TTF_WasInit() == 0 && TTF_Init() != 0) Log::Warning(std::string("No text rendering: ") + TTF_GetError());
    IMG_Init(IMG_INIT_PNG);
    return r;
}

// Textures go before the renderer, since SDL_DestroyRenderer frees its remaining textures itself
// and their pointers would then dangle. Null entries are loads that failed and were remembered.
SdlRenderer::~SdlRenderer() {
    for (auto& [n, t] : pictures)
        if (t) SDL_DestroyTexture(t);
    for (auto& [s, f] : fonts)
        if (f) TTF_CloseFont(f);
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
}

// Measured in output pixels, not window points; the two differ on a high-density display. At least
// 1, so that scales and ratios computed from it do not come out as zero or divide by it.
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
    // A display index below 0 is SDL's error value and falls back to the first display. A rate of
    // 0 means SDL does not know it, hence the 60.
    if (SDL_GetCurrentDisplayMode(display < 0 ? 0 : display, &mode) == 0 && mode.refresh_rate > 0) return mode.refresh_rate;
    return 60;
}

float SdlRenderer::PixelsPerPoint() const {
    int points = 0, h = 0;
    if (window) SDL_GetWindowSize(window, &points, &h);
    // A window 1280 points wide with an output of 2560 pixels gives 2. With no window, or a width
    // of 0, it is 1.
    return points > 0 ? static_cast<float>(Width()) / static_cast<float>(points) : 1.0f;
}

void SdlRenderer::SetFullscreen(bool on) {
    if (window && SDL_SetWindowFullscreen(window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
        Log::Warning(std::string("Cannot switch fullscreen: ") + SDL_GetError());
}

bool SdlRenderer::IsFullscreen() const {
    // Either flag counts, so the answer also holds for a fullscreen mode that SetFullscreen did
    // not choose.
    return window && (SDL_GetWindowFlags(window) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP)) != 0;
}

void SdlRenderer::ShowCursor(bool on) { SDL_ShowCursor(on ? SDL_ENABLE : SDL_DISABLE); }
bool SdlRenderer::CursorVisible() const { return SDL_ShowCursor(SDL_QUERY) == SDL_ENABLE; }

// The cache keeps ownership, so callers must not destroy the texture. A failed load is stored as
// null: the warning appears once per name and the disk is not tried again every frame. On null
// most callers draw a plain coloured shape, while DrawLight draws nothing.
SDL_Texture* SdlRenderer::Picture(const std::string& name) {
    auto it = pictures.find(name);
    if (it != pictures.end()) return it->second;
    std::string path = Assets::AssetPath("sprites", name, ".png");
    SDL_Texture* t = IMG_LoadTexture(renderer, path.c_str());
    if (!t) Log::Warning("Missing picture " + path + ": " + IMG_GetError());
    pictures[name] = t;
    return t;
}

// One open font per pixel size, since the size is fixed when the font is opened. Null is cached
// too, whether no font file was found or it would not open.
TTF_Font* SdlRenderer::Font(int pixels) {
    auto it = fonts.find(pixels);
    if (it != fonts.end()) return it->second;
    TTF_Font* f = nullptr;
    if (!FontFile().empty()) {
        f = TTF_OpenFont(FontFile().c_str(), pixels);
        if (!f) Log::Warning("Cannot open the font " + FontFile() + ": " + TTF_GetError());
    }
    fonts[pixels] = f;
    return f;
}

// Null means there is no font or no surface; TextFor then remembers the text as empty and does not
// ask again until its content or style changes.
std::shared_ptr<RenderedText> SdlRenderer::Rasterise(const TextRequest& req) {
    TTF_Font* font = Font(req.pixels);
    if (!font) return nullptr;
    SDL_Surface* final = RenderTextSurface(font, req);
    if (!final) return nullptr;
    auto img = std::make_shared<SdlText>();
    img->texture = SDL_CreateTextureFromSurface(renderer, final);
    // The size comes from the surface, which must therefore be freed after these lines. The
    // texture holds its own copy of the pixels.
    img->w = final->w;
    img->h = final->h;
    SDL_FreeSurface(final);
    return img;
}

void SdlRenderer::DrawText(const TextLabel& label, const RenderedText& text, float x, float y, const Camera::PixelRect* clip) {
    // The cast holds because TextFor reuses a label's text only when this renderer made it.
    auto& t = static_cast<const SdlText&>(text);
    if (!t.texture) return;
    Color c = label.DrawColor();
    // The label's colour is applied while drawing and is not part of the request's key, so fading
    // or recolouring a label needs no new rasterising.
    SDL_SetTextureColorMod(t.texture, Byte(c.r), Byte(c.g), Byte(c.b));
    SDL_SetTextureAlphaMod(t.texture, Byte(c.a));
    SDL_FRect dst{x, y, static_cast<float>(t.w), static_cast<float>(t.h)};
    if (!clip) {
        SDL_RenderCopyF(renderer, t.texture, nullptr, &dst);
        return;
    }
    // Within the clip already in force (the view or the interface's letterbox).
    SDL_Rect outer, inner{static_cast<int>(std::floor(clip->x)), static_cast<int>(std::floor(clip->y)),
                          static_cast<int>(std::ceil(clip->w)), static_cast<int>(std::ceil(clip->h))};
    // The old clip is saved, narrowed and put back, because texts drawn after this one still need
    // it.
    bool hadClip = SDL_RenderIsClipEnabled(renderer);
    SDL_RenderGetClipRect(renderer, &outer);
    SDL_Rect both = inner;
    // Nothing would show, and since the clip has not been changed yet there is nothing to restore.
    if (hadClip && !SDL_IntersectRect(&outer, &inner, &both)) return;
    SDL_RenderSetClipRect(renderer, &both);
    SDL_RenderCopyF(renderer, t.texture, nullptr, &dst);
    SDL_RenderSetClipRect(renderer, hadClip ? &outer : nullptr);
}

void SdlRenderer::DrawImage(const Image& image, float x, float y, float w, float h) {
    Color c = image.DrawColor();
    if (c.a <= 0 || w <= 0 || h <= 0) return;
    // The part is given in fractions of the rectangle. With y0 = 0 and y1 = 0.25, a rectangle at y
    // = 100 that is 80 high is drawn from 100 + 0.75 * 80 = 160, 20 high: its bottom quarter.
    Image::UiRectPart part = image.VisiblePart();
    // Parts run bottom-up like the canvas; the window's y runs down.
    SDL_FRect dst{x + part.x0 * w, y + (1 - part.y1) * h, (part.x1 - part.x0) * w, (part.y1 - part.y0) * h};
    if (dst.w <= 0 || dst.h <= 0) return;
    SDL_Texture* tex = image.image.empty() ? nullptr : Picture(image.image);
    if (!tex) {
        SDL_SetRenderDrawColor(renderer, Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a));
        SDL_RenderFillRectF(renderer, &dst);
        return;
    }
    int tw = 1, th = 1;
    SDL_QueryTexture(tex, nullptr, nullptr, &tw, &th);
    // The same fractions cut the texture, so a partly visible image is cropped and not squeezed:
    // the bottom quarter of a 16-texel picture starts at texel 12 and is 4 high. At least one
    // texel is taken, as a thin part would otherwise truncate to an empty source.
    SDL_Rect src{static_cast<int>(part.x0 * tw), static_cast<int>((1 - part.y1) * th),
                 std::max(1, static_cast<int>((part.x1 - part.x0) * tw)),
                 std::max(1, static_cast<int>((part.y1 - part.y0) * th))};
    // Textures are shared through the cache and keep their last tint and blend mode. All three are
    // set for every draw, or a glowing sprite with the same picture would leave its additive mode
    // here.
    SDL_SetTextureColorMod(tex, Byte(c.r), Byte(c.g), Byte(c.b));
    SDL_SetTextureAlphaMod(tex, Byte(c.a));
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    SDL_RenderCopyF(renderer, tex, &src, &dst);
}

void SdlRenderer::DrawFrame(const Camera::PixelRect& o, float t, Color c) {
    // A frame no larger than two thicknesses has no room between its sides, whose lengths would
    // come out zero or negative.
    if (c.a <= 0 || o.w <= 2 * t || o.h <= 2 * t) return;
    // Four sides, none reaching a corner: the cut corners of a pixel-art frame.
    const SDL_FRect sides[4] = {{o.x + t, o.y, o.w - 2 * t, t},
                                {o.x + t, o.y + o.h - t, o.w - 2 * t, t},
                                {o.x, o.y + t, t, o.h - 2 * t},
                                {o.x + o.w - t, o.y + t, t, o.h - 2 * t}};
    // The sides do not overlap, so a translucent colour is blended once per pixel and shows no
    // darker spots.
    SDL_SetRenderDrawColor(renderer, Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a));
    SDL_RenderFillRectsF(renderer, sides, 4);
}

// Places the sprite in window pixels, drops it when out of view, then draws it in one of four
// ways: a plain box without a picture, repeated cells when tiled, a cropped piece when larger than
// the view, or the whole picture turned by the object's rotation.
void SdlRenderer::DrawSprite(const Sprite& s, const Camera& cam) {
    if (s.color.a <= 0) return;
    float ppu = cam.PixelsPerUnit();
    const SceneObject& o = s.Owner();
    Vec3 scale = o.LossyScale();
    Vec2 centre = o.TransformPoint(Vec3(s.offset.x, s.offset.y, 0)).xy();
    // Sizes use the scale's absolute value because SDL needs positive ones; a negative x scale
    // comes back below as a mirror flip.
    float w = s.size.x * std::fabs(scale.x), h = s.size.y * std::fabs(scale.y);
    Vec2 sc = cam.WorldToScreen(centre);
    SDL_FRect dst{sc.x - w * ppu / 2, sc.y - h * ppu / 2, w * ppu, h * ppu};
    // Turned, it reaches at most half its diagonal from the centre.
    const float reach = o.Rotation() != 0 ? std::sqrt(dst.w * dst.w + dst.h * dst.h) / 2 : 0;
    // A 30 by 40 pixel sprite that is turned reaches at most 50 / 2 = 25 pixels from its centre,
    // so a square of that reach covers it at any angle.
    if (reach > 0 ? OutsideView(sc.x - reach, sc.y - reach, sc.x + reach, sc.y + reach)
                  : OutsideView(dst.x, dst.y, dst.x + dst.w, dst.y + dst.h))
        return;
    SDL_Texture* tex = s.image.empty() ? nullptr : Picture(s.image);
    if (!tex) {
        SDL_SetRenderDrawBlendMode(renderer, s.additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(renderer, Byte(s.color.r), Byte(s.color.g), Byte(s.color.b), Byte(s.color.a));
        SDL_RenderFillRectF(renderer, &dst);
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
        return;
    }
    SDL_SetTextureColorMod(tex, Byte(s.color.r), Byte(s.color.g), Byte(s.color.b));
    SDL_SetTextureAlphaMod(tex, Byte(s.color.a));
    SDL_SetTextureBlendMode(tex, s.additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
    // Two mirrorings cancel out: flipX on an object with negative x scale draws the picture
    // unflipped.
    bool flip = s.flipX != (scale.x < 0);
    // World angles grow counter-clockwise with y up, SDL's grow clockwise, hence the sign.
    double angle = -o.Rotation();
    // The margin above 1 keeps a one-unit sprite from being tiled because of a rounding error in
    // its scale.
    if (s.tiled && (w > 1.01f || h > 1.01f)) {
        // A whole number of repeats is fitted to the size: 2.6 units wide gives 3 cells, each 2.6
        // / 3 units wide, and no cut-off cell at the edge.
        int nx = std::max(1, static_cast<int>(std::lround(w))), ny = std::max(1, static_cast<int>(std::lround(h)));
        float cw = dst.w / nx, ch = dst.h / ny;
        for (int y = 0; y < ny; ++y)
            for (int x = 0; x < nx; ++x) {
                // Half a pixel of extra size makes neighbouring cells overlap, which covers gaps
                // left by rounding.
                SDL_FRect cell{dst.x + x * cw, dst.y + y * ch, cw + 0.5f, ch + 0.5f};
                if (OutsideView(cell.x, cell.y, cell.x + cell.w, cell.y + cell.h)) continue;
                SDL_RenderCopyExF(renderer, tex, nullptr, &cell, 0, nullptr, flip ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE);
            }
    } else if (angle == 0 && (dst.w > viewX1 - viewX0 || dst.h > viewY1 - viewY0)) {
        // A picture larger than the view (the backdrop) is drawn only over
        // the view: the whole texels that cover it, at the same place.
        int tw = 1, th = 1;
        SDL_QueryTexture(tex, nullptr, nullptr, &tw, &th);
        const float sx = dst.w / tw, sy = dst.h / th;
        // Screen edges are turned into texel columns, rounded outwards. With dst.x = -500, dst.w =
        // 2000 and a 200-texel picture, sx is 10; view bounds of -1 and 801 give 49.9 and 130.1,
        // so columns 49 to 131 are drawn, from x = -10 to 810. Clamping u1 to no less than u0
        // keeps the width from going negative. Rows work the same way.
        const int u0 = std::clamp(static_cast<int>(std::floor((viewX0 - dst.x) / sx)), 0, tw);
        const int u1 = std::clamp(static_cast<int>(std::ceil((viewX1 - dst.x) / sx)), u0, tw);
        const int v0 = std::clamp(static_cast<int>(std::floor((viewY0 - dst.y) / sy)), 0, th);
        const int v1 = std::clamp(static_cast<int>(std::ceil((viewY1 - dst.y) / sy)), v0, th);
        if (u1 <= u0 || v1 <= v0) return;
        // Mirrored, the screen's left columns come from the picture's right.
        SDL_Rect src{flip ? tw - u1 : u0, v0, u1 - u0, v1 - v0};
        SDL_FRect part{dst.x + u0 * sx, dst.y + v0 * sy, (u1 - u0) * sx, (v1 - v0) * sy};
        SDL_RenderCopyExF(renderer, tex, &src, &part, 0, nullptr, flip ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE);
    } else {
        SDL_RenderCopyExF(renderer, tex, nullptr, &dst, angle, nullptr, flip ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE);
    }
}

void SdlRenderer::DrawLabel(const TextLabel& t, const Camera& cam) {
    Color c = t.DrawColor();
    if (c.a <= 0) return;
    TextRequest req = WorldLabelRequest(t, cam);
    const RenderedText* img = TextFor(t, t.DisplayText(), req);
    if (!img) return;
    Camera::PixelRect at = WorldLabelRect(t, cam, img->w, img->h);
    // Tested after TextFor, because the label's extent is known only once it is rasterised. A
    // label that stays off screen still costs just a comparison in later frames.
    if (OutsideView(at.x - 1, at.y - 1, at.x + img->w + 1, at.y + img->h + 1)) return;
    DrawText(t, *img, at.x, at.y);
}

// Draws a whole batch in one call. An untextured batch takes its blend mode from the renderer, a
// textured one from the texture, which is why the mode is set in different places.
void SdlRenderer::SubmitGeometry(SDL_Texture* tex, bool additive, const std::vector<SDL_Vertex>& v, const std::vector<int>& idx,
                                 const char* what) {
    if (idx.empty()) return;
    SDL_BlendMode mode = additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
    if (tex) {
        // Geometry colours come from the vertices; clear what sprites left on the texture.
        SDL_SetTextureColorMod(tex, 255, 255, 255);
        SDL_SetTextureAlphaMod(tex, 255);
        SDL_SetTextureBlendMode(tex, mode);
    } else {
        SDL_SetRenderDrawBlendMode(renderer, mode);
    }
    // The flag is shared by particles and lines, so the one warning names whichever failed first.
    if (SDL_RenderGeometry(renderer, tex, v.data(), static_cast<int>(v.size()), idx.data(), static_cast<int>(idx.size())) != 0 &&
        !geometryWarned) {
        geometryWarned = true;  // once: it would repeat every frame
        Log::Warning(std::string("Cannot draw ") + what + ": " + SDL_GetError());
    }
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
}

void SdlRenderer::DrawParticles(const ParticleSystem& ps, const Camera& cam) {
    if (ps.ParticleCount() == 0) return;
    float ppu = cam.PixelsPerUnit();
    SDL_Texture* tex = ps.image.empty() ? nullptr : Picture(ps.image);
    std::vector<SDL_Vertex> v;
    std::vector<int> idx;
    // Four corners and six indices per particle is the upper bound; particles skipped below just
    // leave room unused.
    v.reserve(ps.ParticleCount() * 4);
    idx.reserve(ps.ParticleCount() * 6);
    for (const auto& p : ps.Particles()) {
        Color c = ps.ColorOf(p);
        float half = ps.SizeOf(p) * ppu / 2;
        if (c.a <= 0 || half <= 0) continue;
        Vec2 sc = cam.WorldToScreen(ps.WorldPosition(p));
        if (OutsideView(sc.x - half, sc.y - half, sc.x + half, sc.y + half)) continue;
        // Starts at the top-left corner and goes along the top edge, so the picture stands upright
        // in the window's downward y.
        const SDL_FPoint q[4] = {
            {sc.x - half, sc.y - half}, {sc.x + half, sc.y - half}, {sc.x + half, sc.y + half}, {sc.x - half, sc.y + half}};
        Quad(v, idx, q, ToSdl(c), 0, 1);
    }
    SubmitGeometry(tex, ps.additive, v, idx, "particles");
}

// Turns each pair of neighbouring points into a rectangle of its own and sends them all in one
// batch. Segments are not joined at bends, and a tiled picture starts anew at every point.
void SdlRenderer::DrawLine(const LineRenderer& line, const Camera& cam) {
    if (line.color.a <= 0 || line.width <= 0 || line.PositionCount() < 2) return;
    float ppu = cam.PixelsPerUnit();
    SDL_Texture* tex = line.image.empty() ? nullptr : Picture(line.image);
    float halfWidth = line.width * ppu / 2;
    // One repeat of a tiled picture keeps the picture's own proportions.
    float tile = 0;
    if (tex && line.textureMode == LineRenderer::TextureMode::Tile) {
        int tw = 1, th = 1;
        SDL_QueryTexture(tex, nullptr, nullptr, &tw, &th);
        // A width of 0.5 units at 40 pixels per unit is 20 pixels; a 32 by 16 picture then repeats
        // every 20 * 32 / 16 = 40 pixels.
        tile = line.width * ppu * static_cast<float>(tw) / static_cast<float>(std::max(th, 1));
    }
    SDL_Color c = ToSdl(line.color);
    std::vector<SDL_Vertex> v;
    std::vector<int> idx;
    for (int i = 0; i + 1 < line.PositionCount(); ++i) {
        Vec2 a = cam.WorldToScreen(line.WorldPosition(i).xy()), b = cam.WorldToScreen(line.WorldPosition(i + 1).xy());
        Vec2 d = b - a;
        float len = d.Length();
        // Coinciding points have no direction, and the division by len below would blow up.
        if (len < 1e-3f) continue;
        if (OutsideView(std::min(a.x, b.x) - halfWidth, std::min(a.y, b.y) - halfWidth, std::max(a.x, b.x) + halfWidth,
                        std::max(a.y, b.y) + halfWidth))
            continue;
        Vec2 dir = d * (1 / len);
        // The direction turned by a quarter and scaled to half the width: the step from the line's
        // middle to its edge.
        Vec2 n{-dir.y * halfWidth, dir.x * halfWidth};
        // Corners of the stretch from s0 to s1 pixels along the segment, ordered so that the
        // picture's u runs along the line and its v across it.
        auto corners = [&](float s0, float s1, SDL_FPoint(&q)[4]) {
            Vec2 p0 = a + dir * s0, p1 = a + dir * s1;
            q[0] = {p0.x - n.x, p0.y - n.y};
            q[1] = {p1.x - n.x, p1.y - n.y};
            q[2] = {p1.x + n.x, p1.y + n.y};
            q[3] = {p0.x + n.x, p0.y + n.y};
        };
        SDL_FPoint q[4];
        // The tile is 0 when stretching or when there is no picture. Repeats of half a pixel or
        // less are stretched too, which keeps a very thin line from producing a flood of quads.
        if (tile > 0.5f) {
            // A length of 100 with a tile of 40 makes 3 pieces: 0 to 40, 40 to 80 and 80 to 100,
            // the last showing half the picture. The 0.01 stops a remainder under a hundredth of a
            // tile from getting a piece of its own.
            int pieces = std::max(1, static_cast<int>(std::ceil(len / tile - 0.01f)));
            for (int k = 0; k < pieces; ++k) {
                float s0 = k * tile, s1 = std::min((k + 1) * tile, len);
                corners(s0, s1, q);
                // SDL refuses coordinates even a rounding step past 1.
                Quad(v, idx, q, c, 0, std::clamp((s1 - s0) / tile, 0.0f, 1.0f));
            }
        } else {
            corners(0, len, q);
            Quad(v, idx, q, c, 0, 1);
        }
    }
    SubmitGeometry(tex, line.additive, v, idx, "a line");
}

void SdlRenderer::DrawLight(const Light2D& light, const Camera& cam) {
    float opacity = light.Opacity();
    if (opacity <= 0 || light.radius <= 0) return;
    SDL_Texture* tex = Picture(light.image);
    if (!tex) return;
    float ppu = cam.PixelsPerUnit();
    Vec3 scale = light.Owner().LossyScale();
    // The two axes scale separately, so an unevenly scaled object gives an oval glow: radius 3
    // with scale 2 by 1 at 40 pixels per unit reaches 240 pixels sideways and 120 up.
    float rx = light.radius * std::fabs(scale.x) * ppu, ry = light.radius * std::fabs(scale.y) * ppu;
    Vec2 sc = cam.WorldToScreen(light.Owner().Position().xy());
    SDL_FRect dst{sc.x - rx, sc.y - ry, rx * 2, ry * 2};
    if (OutsideView(dst.x, dst.y, dst.x + dst.w, dst.y + dst.h)) return;
    // A glow is soft by nature: nearest sampling would show rings when it is scaled far up.
    SDL_SetTextureScaleMode(tex, SDL_ScaleModeLinear);
    SDL_SetTextureColorMod(tex, Byte(light.color.r), Byte(light.color.g), Byte(light.color.b));
    // Additive blending weights the added colour by alpha, so opacity sets the light's strength
    // and what lies beneath is never darkened.
    SDL_SetTextureAlphaMod(tex, Byte(opacity));
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_ADD);
    SDL_RenderCopyF(renderer, tex, nullptr, &dst);
}

// Draws and presents one frame. The order of the steps is the layering: bars, background, world,
// interface, flashes. Without a camera the world is skipped, but the interface and flashes still
// appear, over the whole window.
void SdlRenderer::Draw(const Scene& scene) {
    ++frame;
    const Camera* cam = scene.FindObjectOfType<Camera>();
    // The bars around the camera's view are black; the view has its background.
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_Rect view{0, 0, Width(), Height()};
    // Whatever reaches into the view by a part of a pixel is still drawn.
    auto setView = [this](const SDL_Rect& v) {
        // These bounds feed OutsideView and the cropping in DrawSprite, so they must be set before
        // the list is drawn.
        viewX0 = static_cast<float>(v.x) - 1;
        viewY0 = static_cast<float>(v.y) - 1;
        viewX1 = static_cast<float>(v.x + v.w) + 1;
        viewY1 = static_cast<float>(v.y + v.h) + 1;
    };
    if (cam) {
        Camera::PixelRect r = cam->ViewRect();
        view = {static_cast<int>(std::lround(r.x)), static_cast<int>(std::lround(r.y)), static_cast<int>(std::lround(r.w)),
                static_cast<int>(std::lround(r.h))};
        SDL_RenderSetClipRect(renderer, &view);
        Color bg = cam->background;
        SDL_SetRenderDrawColor(renderer, Byte(bg.r), Byte(bg.g), Byte(bg.b), 255);
        SDL_RenderFillRect(renderer, &view);
    }
    setView(view);

    std::vector<Drawable> list;
    std::vector<const FeedbackPlayer*> flashes;
    for (Component* c : scene.AllComponents()) {
        if (!c->IsAlive() || !c->IsActiveAndEnabled()) continue;
        if (auto* s = ComponentCast<Sprite>(c)) list.push_back({s->order, Drawable::SPRITE, s});
        else if (auto* t = ComponentCast<TextLabel>(c)) {
            // A label under a canvas belongs to the interface and is left to DrawInterface;
            // listing it here would draw it in the world as well.
            if (!t->Owner().GetComponentInParent<Canvas>()) list.push_back({t->order, Drawable::LABEL, t});
        } else if (auto* p = ComponentCast<ParticleSystem>(c)) list.push_back({p->order, Drawable::PARTICLES, p});
        else if (auto* l = ComponentCast<LineRenderer>(c)) list.push_back({l->order, Drawable::LINE, l});
        else if (auto* g = ComponentCast<Light2D>(c)) list.push_back({g->order, Drawable::LIGHT, g});
        else if (auto* f = ComponentCast<FeedbackPlayer>(c)) flashes.push_back(f);
    }
    // Stable, so components of equal order keep the scene's order and do not swap places from
    // frame to frame.
    std::stable_sort(list.begin(), list.end(), [](const Drawable& a, const Drawable& b) { return a.order < b.order; });

    for (const Drawable& d : list) {
        if (!cam) break;  // no world view; the interface still draws
        switch (d.kind) {
            case Drawable::SPRITE: DrawSprite(static_cast<const Sprite&>(*d.item), *cam); break;
            case Drawable::LABEL: DrawLabel(static_cast<const TextLabel&>(*d.item), *cam); break;
            case Drawable::PARTICLES: DrawParticles(static_cast<const ParticleSystem&>(*d.item), *cam); break;
            case Drawable::LINE: DrawLine(static_cast<const LineRenderer&>(*d.item), *cam); break;
            case Drawable::LIGHT: DrawLight(static_cast<const Light2D&>(*d.item), *cam); break;
        }
    }
    // The interface keeps to its own letterbox: controls slid off the
    // reference screen (pages of a strip) stay out of the bars.
    Letterbox box = Canvas::Fit(Width(), Height());
    SDL_Rect canvasArea{static_cast<int>(std::lround(box.offset.x)), static_cast<int>(std::lround(box.offset.y)),
                        static_cast<int>(std::lround(box.size.x)), static_cast<int>(std::lround(box.size.y))};
    SDL_RenderSetClipRect(renderer, &canvasArea);
    DrawInterface(scene);
    // Back to the camera's view, so that flashes leave the bars black.
    SDL_RenderSetClipRect(renderer, cam ? &view : nullptr);
    // Screen flashes lie over everything, text included.
    for (const FeedbackPlayer* f : flashes) {
        Color c = f->FlashColor();
        if (c.a <= 0) continue;
        SDL_SetRenderDrawColor(renderer, Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a));
        SDL_RenderFillRect(renderer, &view);
    }
    // The clip stays set on the renderer until changed, so it is lifted before the frame ends and
    // does not carry over into the next.
    SDL_RenderSetClipRect(renderer, nullptr);
    // Read back before presenting: after it the back buffer is undefined.
    if (!shotPath.empty()) {
        SaveShot(shotPath);
        // Cleared whether or not the save worked, so a failing path is tried once and not every
        // frame.
        shotPath.clear();
    }
    SDL_RenderPresent(renderer);
}

// Only notes the path; the file is written at the end of the next Draw. True therefore means the
// request was taken, not that the file exists, and a second request before that frame replaces the
// first.
bool SdlRenderer::Screenshot(const std::string& path) {
    shotPath = path;
    return true;
}

bool SdlRenderer::SaveShot(const std::string& path) {
    int w = Width(), h = Height();
    SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ABGR8888);
    if (!shot) return false;
    // The surface and the read use the same pixel format, so the rows land without conversion. The
    // pitch is passed because SDL may pad rows beyond w * 4 bytes.
    bool ok = SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ABGR8888, shot->pixels, shot->pitch) == 0 &&
              IMG_SavePNG(shot, path.c_str()) == 0;
    SDL_FreeSurface(shot);
    if (ok) Log::Info("Screenshot saved: " + path);
    else Log::Warning("Cannot save the screenshot " + path + ": " + SDL_GetError());
    return ok;
}

}  // namespace engine
