#include "story/Logo.h"

#include "engine/Log.h"
#include "engine/SceneObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiTweens.h"

void Logo::Awake() {
    auto* image = Owner().GetComponent<engine::Image>();
    if (!image) {
        engine::Log::Warning(Owner().name + ": Logo needs an Image on its object");
        return;
    }
    const float sceneAlpha = image->Alpha();
    image->SetAlpha(0);
    engine::TweenAlpha(*image, sceneAlpha, FADE_SECONDS).SetEase(engine::Ease::InSine);
}
