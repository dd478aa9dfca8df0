#pragma once
// The flag of the current language is shown larger than the other four.
// Every frame each flag's scale tween starts anew from where it is, so the
// flags glide to their sizes and follow a switch within about a second.
//
// Data keys: "normalSize", "biggerSize" (uniform scale factors), "buttonEN",
// "buttonDE", "buttonFR", "buttonUA", "buttonRU" (the flag buttons).
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace engine {
class Button;
}

class AnimateLanguageFlags : public engine::Behaviour {
public:
    ENGINE_COMPONENT(AnimateLanguageFlags)
    void Configure(engine::PropReader& r) override;
    ENGINE_FIELDS(normalSize, biggerSize, buttonEN, buttonDE, buttonFR, buttonUA, buttonRU)

    float normalSize = 1.0f;
    float biggerSize = 1.25f;
    engine::Ref<engine::Button> buttonEN, buttonDE, buttonFR, buttonUA, buttonRU;

    void LateUpdate() override;

    void ScaleFlagBigger(engine::Button& flag);
    void ScaleFlagToNormal(engine::Button& flag);

private:
    void ScaleFlag(engine::Button& flag, float size);
};
