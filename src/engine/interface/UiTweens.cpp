/*
 * Each function starts a tween on one interface property and returns its handle. Tweens() reads
 * the property through the getter and writes each new value through the setter, straight into the
 * component. Both lambdas hold a raw pointer, so they are valid only while the component lives.
 */
#include "engine/interface/UiTweens.h"

#include "engine/interface/Graphic.h"
#include "engine/interface/RectTransform.h"

namespace engine {

Tween TweenAnchorPos(RectTransform& rect, Vec2 end, float duration) {
    RectTransform* r = &rect;
    return Tweens().To<Vec2>(
        rect, [r] { return r->anchoredPosition; }, [r](const Vec2& v) { r->anchoredPosition = v; }, end, duration);
}

// Writes x alone, so a y tween can run beside it; TweenAnchorPos writes both and would overwrite
// either one.
Tween TweenAnchorPosX(RectTransform& rect, float x, float duration) {
    RectTransform* r = &rect;
    return Tweens().To<float>(
        rect, [r] { return r->anchoredPosition.x; }, [r](const float& v) { r->anchoredPosition.x = v; }, x, duration);
}

Tween TweenAnchorPosY(RectTransform& rect, float y, float duration) {
    RectTransform* r = &rect;
    return Tweens().To<float>(
        rect, [r] { return r->anchoredPosition.y; }, [r](const float& v) { r->anchoredPosition.y = v; }, y, duration);
}

Tween TweenAlpha(Graphic& graphic, float alpha, float duration) {
    Graphic* g = &graphic;
    return Tweens().To<float>(
        graphic, [g] { return g->color.a; }, [g](const float& a) { g->color.a = a; }, alpha, duration);
}

// The shake works on a Vec3: z goes in as 0 and is dropped on writing. The seed is the same
// constant for each call.
Tween ShakeAnchorPos(RectTransform& rect, float duration, float strength, int vibrato, float randomness, bool fadeOut) {
    RectTransform* r = &rect;
    return Tweens().Shake(
        rect, [r] { return Vec3(r->anchoredPosition.x, r->anchoredPosition.y, 0); },
        [r](const Vec3& v) { r->anchoredPosition = v.xy(); }, duration, strength, vibrato, TweenSystem::DEFAULT_SHAKE_SEED,
        randomness, fadeOut);
}

}  // namespace engine
