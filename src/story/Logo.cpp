/*
 * Fades its image in with one tween started on waking; without an image it only logs a warning.
 */
#include "story/Logo.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/interface/Graphic.h"
#include "engine/interface/UiTweens.h"

void Logo::Awake() {
    auto* image = Owner().GetComponent<engine::Image>();
    if (!image) {
        engine::Log::Warning(Owner().name + ": Logo needs an Image on its object");
        return;
    }
    // Read before the alpha is zeroed, or the tween's goal would be 0 too.
    const float sceneAlpha = image->Alpha();
    image->SetAlpha(0);
    engine::TweenAlpha(*image, sceneAlpha, FADE_SECONDS).SetEase(engine::Ease::InSine);
}
