/*
 * Reads the settings of graphics and images from data and works out which part of a filled image
 * is drawn.
 */
#include "engine/interface/Graphic.h"

#include <algorithm>

#include "engine/core/Data.h"

namespace engine {

void Graphic::Configure(PropReader& r) {
    r.Read("color", color);
    r.Read("raycastTarget", raycastTarget);
}

void Image::Configure(PropReader& r) {
    Graphic::Configure(r);
    r.Read("image", image);
    r.ReadEnum("imageType", imageType, {{"Simple", Type::Simple}, {"Filled", Type::Filled}});
    r.ReadEnum("fillMethod", fillMethod, {{"Horizontal", FillMethod::Horizontal}, {"Vertical", FillMethod::Vertical}});
    r.ReadEnum(
        "fillOrigin", fillOrigin,
        {{"Left", FillOrigin::Left}, {"Right", FillOrigin::Right}, {"Bottom", FillOrigin::Bottom}, {"Top", FillOrigin::Top}});
    r.Read("fillAmount", fillAmount);
}

Image::UiRectPart Image::VisiblePart() const {
    UiRectPart part;
    if (imageType != Type::Filled) return part;
    // Out-of-range amounts are clamped, so the part never leaves the rectangle.
    float t = std::clamp(fillAmount, 0.0f, 1.0f);
    if (fillMethod == FillMethod::Horizontal) {
        // The edge opposite the origin moves: 0.25 from Right gives x0 = 0.75, x1 = 1. An origin
        // of the other axis counts as Left here, as Bottom below.
        if (fillOrigin == FillOrigin::Right) part.x0 = 1 - t;
        else part.x1 = t;
    } else {
        if (fillOrigin == FillOrigin::Top) part.y0 = 1 - t;
        else part.y1 = t;
    }
    return part;
}

}  // namespace engine
