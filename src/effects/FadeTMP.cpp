#include "effects/FadeTMP.h"

#include "engine/core/Data.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Tween.h"
#include "engine/render/Renderer.h"

void FadeTMP::Configure(engine::PropReader& r) { ReadFields(r); }

void FadeTMP::Start() {
    text = Owner().GetComponent<engine::TextLabel>();
    if (!text) return;
    newColor = text->color;
    newColor.a = 0;
    text->color = newColor;
}

void FadeTMP::OnEnable() {
    // The first enabling comes before Start; the tween's first update comes
    // after it, so the label is known by then.
    engine::Tweens().Value(*this, 0, 1, static_cast<float>(fadeSeconds), [this](float a) {
        if (!text) return;
        newColor.a = a;
        text->color = newColor;
    });
}
