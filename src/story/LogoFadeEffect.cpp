/*
 * Awake records both ends of a slide and puts the element at the start; Fade then waits and tweens
 * it to the recorded end. If either rectangle is missing, a warning is logged and the element
 * stays where it is.
 */
#include "story/LogoFadeEffect.h"

#include "engine/core/Data.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/interface/RectTransform.h"
#include "engine/interface/UiTweens.h"

void LogoFadeEffect::Configure(engine::PropReader& r) { ReadFields(r); }

void LogoFadeEffect::Awake() {
    rectTransform = Owner().GetComponent<engine::RectTransform>();
    if (!rectTransform || !fadeStart) {
        engine::Log::Warning(Owner().name + ": LogoFadeEffect needs its own RectTransform and a fadeStart");
        return;
    }
    // Must be read before the element is moved below, or the end would equal the start and nothing
    // would slide.
    fadeEndPos = {rectTransform->anchoredPosition.x, rectTransform->anchoredPosition.y, 0};
    fadesStartPos = {fadeStart->anchoredPosition.x, fadeStart->anchoredPosition.y, 0};
    rectTransform->anchoredPosition = {fadesStartPos.x, fadesStartPos.y};
    StartRoutine(Fade());
}

engine::Routine LogoFadeEffect::Fade() {
    co_await engine::WaitForSeconds{fadeStartDelay};
    if (rectTransform) engine::TweenAnchorPos(*rectTransform, {fadeEndPos.x, fadeEndPos.y}, fadeDuration).SetEase(easeFunction);
}
