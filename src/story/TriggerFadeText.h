#pragma once
// A story text that fades in the first time the hero enters this object's
// trigger area, and fades out when the hero leaves if `fadeOut` is set. It
// is shown at most once per scene; the teardown of a story level hides it.
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace engine {
class TextLabel;
}
class SFXManager;

class TriggerFadeText : public engine::Behaviour {
public:
    ENGINE_COMPONENT(TriggerFadeText)
    void Configure(engine::PropReader& r) override;
    ENGINE_FIELDS(storyText, fadeOut, tweenDuration)

    engine::Ref<engine::TextLabel> storyText;  // scene data (default: the label on this object)
    bool fadeOut = false;
    bool textDisplayed = false;
    engine::Ref<SFXManager> sFXManager;
    float tweenDuration = 0.5f;  // seconds of scaled time per fade
    float baseAlpha = 0;         // the text's opacity as the scene set it

    void Awake() override;
    void OnTriggerEnter2D(engine::Collider& other) override;
    void OnTriggerExit2D(engine::Collider& other) override;

    void ShowStoryText();
    void HideStoryText();
};
