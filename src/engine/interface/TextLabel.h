#pragma once
// Text, in the world or on an interface layer, in the game's pixel font
// (UTF-8; Latin and Cyrillic).
//
// In the world (no canvas above it) the label is anchored at its object's
// position and `height` is the line height in world units. On a canvas it
// fills its interface rectangle: `fontSize` is the line height in canvas
// units, lines wrap at the rectangle's width when `wrap` is on (off: one
// line, cut to the rectangle, its end shown when it is too long, as a text
// field wants), and `align` / `verticalAlign` place the block inside it.
//
// The shown text is `text`, or, when `message` is set, its translation in
// the current language with "{NAME}" replaced by the values of the
// LocalizationToken components on the label's object and its children.
// Renderers rasterise a label only when what it shows changes.
//
// Data keys: "text", "message", "color", "height", "fontSize", "align"
// ("Left", "Center", "Right"), "verticalAlign" ("Top", "Middle", "Bottom"),
// "wrap", "order" (world labels: draw order among sprites), "outline",
// "outlineColor", "outlineWidth" (share of the line height), "raycastTarget"
// (default false for text).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/interface/Graphic.h"

namespace engine {

class LocalizationToken;

// A rasterised text kept by the renderer that made it; the label holds it
// so it lives exactly as long as the label.
struct RenderedText {
    virtual ~RenderedText() = default;
    std::string key;              // what was rasterised (text, pixel size, wrap width, style)
    const void* maker = nullptr;  // the renderer it belongs to
    int w = 0, h = 0;
};

class TextLabel : public Graphic {
public:
    ENGINE_COMPONENT(TextLabel)
    TextLabel() { raycastTarget = false; }
    void Configure(PropReader& r) override;

    enum class Align { Left, Center, Right };
    enum class VerticalAlign { Top, Middle, Bottom };

    std::string text;
    std::string message;  // localization message; empty shows `text`
    float height = 0.6f;  // world labels: line height in world units
    float fontSize = 36;  // canvas labels: line height in canvas units
    Align align = Align::Center;
    VerticalAlign verticalAlign = VerticalAlign::Middle;
    bool wrap = true;  // canvas labels: break lines at the rectangle's width
    int order = 100;
    bool outline = true;  // dark outline keeps text readable on any backdrop
    Color outlineColor{0.08f, 0.06f, 0.11f, 1};
    float outlineWidth = 1.0f / 14;  // share of the line height, at least one pixel

    void SetText(std::string value) { text = std::move(value); }
    void SetMessage(std::string value) { message = std::move(value); }
    // The text as shown now (translated when a message is set). Translates
    // again only when the language or a token value changed.
    const std::string& DisplayText() const;
    std::string ShownText() const { return DisplayText(); }

    // Renderer cache (see RenderedText).
    mutable std::shared_ptr<RenderedText> rendered;

private:
    mutable std::string shown;
    mutable std::string shownFor;        // the message `shown` was made from
    mutable uint64_t shownRevision = 0;  // language revision + token revisions
    mutable bool shownValid = false;
    // The LocalizationToken components on the object and its children, as
    // found at the scene's structure version `tokensVersion`.
    mutable std::vector<LocalizationToken*> tokens;
    mutable std::vector<uint64_t> tokenIds;  // their instance ids
    mutable uint64_t tokensVersion = 0;
};

}  // namespace engine
