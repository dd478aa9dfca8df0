#pragma once
// The window renderer over SDL2: pixel-art sprites scaled with nearest
// sampling, text through SDL_ttf, particles and lines as batched geometry,
// additive glows for lights, screen flashes on top, screenshots as PNG.
#include <future>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/Renderer.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Vertex;
typedef struct _TTF_Font TTF_Font;

namespace engine {

class ParticleSystem;
class LineRenderer;
class Light2D;

class SdlRenderer : public Renderer {
public:
    // Null when no window can be opened (the caller falls back to the null twin).
    static std::unique_ptr<SdlRenderer> Open(const std::string& title, const WindowOptions& options = {});
    ~SdlRenderer() override;

    bool IsHeadless() const override { return false; }
    int Width() const override;
    int Height() const override;
    void Draw(const Scene& scene) override;
    bool Screenshot(const std::string& path) override;
    void SetVSync(bool on) override;
    int RefreshRate() const override;
    void ShowCursor(bool on) override;
    bool CursorVisible() const override;
    float PixelsPerPoint() const override;
    void SetFullscreen(bool on) override;
    bool IsFullscreen() const override;

    // The game's font file, found through fontconfig (empty when none).
    static const std::string& FontFile();

protected:
    std::shared_ptr<RenderedText> Rasterise(const TextRequest& request) override;
    void DrawImage(const Image& image, float x, float y, float w, float h) override;
    void DrawText(const TextLabel& label, const RenderedText& text, float x, float y,
                  const Camera::PixelRect* clip = nullptr) override;
    void DrawFrame(const Camera::PixelRect& outer, float thickness, Color color) override;

private:
    SdlRenderer() = default;
    std::future<void> fontLookup;  // FontFile() on a helper thread, begun at Open
    SDL_Texture* Picture(const std::string& name);
    TTF_Font* Font(int pixels);
    bool SaveShot(const std::string& path);
    void DrawSprite(const Sprite& s, const Camera& cam);
    void DrawLabel(const TextLabel& t, const Camera& cam);
    void DrawParticles(const ParticleSystem& ps, const Camera& cam);
    void DrawLine(const LineRenderer& line, const Camera& cam);
    // Draws triangles of one picture (or plain colour), normal or additive.
    void SubmitGeometry(SDL_Texture* tex, bool additive, const std::vector<SDL_Vertex>& v, const std::vector<int>& idx,
                        const char* what);
    void DrawLight(const Light2D& light, const Camera& cam);

    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::map<std::string, SDL_Texture*> pictures;
    std::map<int, TTF_Font*> fonts;
    uint64_t frame = 0;
    // The world view of the frame being drawn (window pixels): what lies
    // wholly outside it is not drawn.
    float viewX0 = 0, viewY0 = 0, viewX1 = 0, viewY1 = 0;
    bool OutsideView(float x0, float y0, float x1, float y1) const {
        return x1 < viewX0 || x0 > viewX1 || y1 < viewY0 || y0 > viewY1;
    }
    bool geometryWarned = false;
    std::string shotPath;  // taken with the next drawn frame
};

}  // namespace engine
