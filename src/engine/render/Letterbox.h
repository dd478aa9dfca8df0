#pragma once
// Fitting a fixed-aspect picture into a window of any shape: the largest
// scale that shows all of it, centred, with bars on the two free sides.
#include "engine/core/Math.h"

namespace engine {

struct Letterbox {
    float scale = 1;  // window pixels per content unit
    Vec2 offset;      // window pixels from the top-left corner to the content's top-left
    Vec2 size;        // content size in window pixels

    // Content point (x right, y up from the bottom-left) to window pixels (y down), and back.
    Vec2 ToWindow(Vec2 content, float contentHeight) const {
        return {offset.x + content.x * scale, offset.y + (contentHeight - content.y) * scale};
    }
    Vec2 ToContent(Vec2 window, float contentHeight) const {
        return {(window.x - offset.x) / scale, contentHeight - (window.y - offset.y) / scale};
    }
};

inline Letterbox FitLetterbox(Vec2 window, Vec2 content) {
    Letterbox box;
    if (content.x <= 0 || content.y <= 0 || window.x <= 0 || window.y <= 0) return box;
    box.scale = std::fmin(window.x / content.x, window.y / content.y);
    box.size = content * box.scale;
    box.offset = {(window.x - box.size.x) / 2, (window.y - box.size.y) / 2};
    return box;
}

}  // namespace engine
