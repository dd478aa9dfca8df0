#pragma once
// Tweens of interface properties: the anchored position (whole, x or y), a
// graphic's colour alpha, and a shake of the anchored position. The scale
// is the object's local scale: Tweens().Scale / PunchScale. Each returns a
// Tween handle, so the caller picks the ease and the clock:
//     TweenAnchorPosX(rect, -1837, 0.5f).SetEase(Ease::OutElastic).SetUnscaled();
#include "engine/core/Tween.h"

namespace engine {

class RectTransform;
class Graphic;

Tween TweenAnchorPos(RectTransform& rect, Vec2 end, float duration);
Tween TweenAnchorPosX(RectTransform& rect, float x, float duration);
Tween TweenAnchorPosY(RectTransform& rect, float y, float duration);
Tween TweenAlpha(Graphic& graphic, float alpha, float duration);
// Shakes the anchored position around where it is (canvas units), ending there.
Tween ShakeAnchorPos(RectTransform& rect, float duration, float strength, int vibrato = 10, float randomness = 90,
                     bool fadeOut = true);

}  // namespace engine
