#pragma once
// Base of what an interface layer draws (images and text labels): a colour
// whose alpha is the opacity, and a tint that controls (buttons, toggles)
// multiply in for their state colours without touching `color`.
//
// Data keys: "color" ([r,g,b,a] or "#rrggbb[aa]"), "raycastTarget" (bool:
// the graphic catches pointer presses, so it also blocks controls behind it).
#include <string>
#include "engine/core/Component.h"

#include "engine/core/Math.h"

namespace engine {

class Graphic : public Component {
public:
    void Configure(PropReader& r) override;

    Color color;
    bool raycastTarget = true;
    Color tint;  // set by a control whose target graphic this is

    float Alpha() const { return color.a; }
    void SetAlpha(float a) { color.a = a; }
    // What is drawn: colour times tint.
    Color DrawColor() const { return {color.r * tint.r, color.g * tint.g, color.b * tint.b, color.a * tint.a}; }
};

// A picture or plain colour filling its interface rectangle. A filled image
// shows only `fillAmount` (0..1) of itself, cut along `fillMethod` from
// `fillOrigin` (slider fills, timers).
//
// Data keys: "image" (picture name; empty draws a plain colour), "color",
// "raycastTarget", "imageType" ("Simple", "Filled"), "fillMethod" ("Horizontal",
// "Vertical"), "fillOrigin" ("Left", "Right", "Bottom", "Top"), "fillAmount".
class Image : public Graphic {
public:
    ENGINE_COMPONENT(Image)
    void Configure(PropReader& r) override;

    enum class Type { Simple, Filled };
    enum class FillMethod { Horizontal, Vertical };
    enum class FillOrigin { Left, Right, Bottom, Top };

    std::string image;
    Type imageType = Type::Simple;  // "type" names the component in data
    FillMethod fillMethod = FillMethod::Horizontal;
    FillOrigin fillOrigin = FillOrigin::Left;
    float fillAmount = 1;

    // The part of `rect` that is drawn (all of it unless filled).
    struct UiRectPart {
        float x0 = 0, y0 = 0, x1 = 1, y1 = 1;  // 0..1 of the rectangle and of the picture
    };
    UiRectPart VisiblePart() const;
};

}  // namespace engine
