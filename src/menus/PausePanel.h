#pragma once
// The pause panel of a level: pops in with an elastic scale each time it is
// shown and selects its default button a frame later; shrinks out when the
// panel controller hides it. Its tweens run on real time: the level is
// frozen while it is shown.
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace engine {
class Button;
}

class PausePanel : public engine::Behaviour {
public:
    ENGINE_COMPONENT(PausePanel)
    void Configure(engine::PropReader& r) override;
    ENGINE_FIELDS(standardButton, tweenDuration, tweenScaleShift)

    engine::Ref<engine::Button> standardButton;  // selected when the panel opens
    float tweenDuration = 0.3f;                  // seconds of real time of the pop-in
    float tweenScaleShift = 0.1f;                // the panel starts and ends this much smaller

    void OnEnable() override;
    void OnDisable() override;

    void TweenOutPausePanel(float hideDelay);
    void ChangeButtonSelectColor();
    engine::Routine SelectButton();
};
