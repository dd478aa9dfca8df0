/*
 * Awake remembers the label's opacity and hides label and arrow; ShowTutText and HideTutText then
 * fade both between zero and that one opacity.
 */
#include "hud/TutText.h"

#include "engine/core/Data.h"
#include "engine/core/Log.h"
#include "engine/interface/TextLabel.h"
#include "engine/render/Renderer.h"
#include "hud/AlphaFade.h"

void TutText::Configure(engine::PropReader& r) { ReadFields(r); }

void TutText::Awake() {
    // A label set in the scene data wins over one on this object.
    if (!tutText) tutText = Owner().GetComponent<engine::TextLabel>();
    if (!tutText) {
        engine::Log::Error("TutText on '" + Owner().name + "' has no text label");
        return;
    }
    // Read before the alpha is zeroed; the arrow fades to it too.
    baseAlpha = tutText->color.a;
    tutText->color.a = 0;
    if (tutArrow) tutArrow->color.a = 0;
}

void TutText::ShowTutText() {
    if (tutText) hud::FadeAlpha(*tutText, tutText->color, baseAlpha, tweenDuration, engine::Ease::InSine);
    if (tutArrow) hud::FadeAlpha(*tutArrow, tutArrow->color, baseAlpha, tweenDuration, engine::Ease::InSine);
}

void TutText::HideTutText() {
    if (tutText) hud::FadeAlpha(*tutText, tutText->color, 0, tweenDuration, engine::Ease::OutSine);
    if (tutArrow) hud::FadeAlpha(*tutArrow, tutArrow->color, 0, tweenDuration, engine::Ease::OutSine);
}
