#pragma once
// An instruction text with a picture that fade in when the hero enters this
// object's trigger area and fade out `hideDelay` seconds after the fade-in
// started. Entries while it is visible change nothing. An optional key
// picture (the button the text asks for) fades with them.
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace engine {
class TextLabel;
class Sprite;
}  // namespace engine
class SFXManager;

class DisplayInstruction : public engine::Behaviour {
public:
    ENGINE_COMPONENT(DisplayInstruction)
    void Configure(engine::PropReader& r) override;
    ENGINE_FIELDS(instructionText, instructionSprite, tweenDuration, hideDelay, instructionKey)

    engine::Ref<engine::TextLabel> instructionText;  // scene data
    engine::Ref<engine::Sprite> instructionSprite;   // scene data
    float tweenDuration = 0.5f;                      // seconds of scaled time per fade
    float baseAlpha = 0;                             // the text's opacity as the scene set it; the sprite fades to it too
    bool instructionIsVisible = false;
    float hideDelay = 3;  // seconds of scaled time from fade-in start to fade-out start
    engine::Ref<SFXManager> sFXManager;
    engine::Ref<engine::Sprite> instructionKey;  // scene data, optional; fades like the sprite

    void Awake() override;
    void OnTriggerEnter2D(engine::Collider& other) override;

    void ShowInstruction();
    void HideInstruction();
    engine::Routine HideInstructionWithDelay();
};
