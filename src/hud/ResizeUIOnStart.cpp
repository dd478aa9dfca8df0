/*
 * Takes the scale the object wakes with as the target, collapses the object to zero and tweens it
 * back.
 */
#include "hud/ResizeUIOnStart.h"

#include "engine/core/Data.h"
#include "engine/core/Runtime.h"
#include "engine/interface/Graphic.h"
#include "engine/interface/RectTransform.h"
#include "engine/interface/UiTweens.h"

void ResizeUIOnStart::Configure(engine::PropReader& r) { ReadFields(r); }

void ResizeUIOnStart::Awake() {
    rectTransform = Owner().GetComponent<engine::RectTransform>();
    image = Owner().GetComponent<engine::Image>();
    if (image) image->SetAlpha(0);
    // Must be read before the next line zeroes it, or the tween would have nothing to grow to.
    const engine::Vec3 scale = Owner().LocalScale();
    Owner().SetLocalScale({0, 0, 0});
    engine::Tweens().Scale(Owner(), scale, tweenDuration).SetEase(easeFunction);
    if (image) engine::TweenAlpha(*image, 1, tweenDuration * 0.5f).SetEase(easeFunction);
}
