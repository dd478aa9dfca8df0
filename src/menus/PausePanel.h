#pragma once
// The pause panel of a level: pops in with an elastic scale each time it is
// shown and selects its default button a frame later; shrinks out when the
// panel controller hides it. Its tweens run on real time: the level is
// frozen while it is shown.
//
// While an upload's outcome offers to send it again (UploadStatus), the
// panel shows `retryButton` above its others and grows upwards by
// `retryHeight`: the outcome's own button is for the pointer only, so keys
// and pads retry here. Resume stays the default. The button comes and goes
// with the offer, also while the panel is open.
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace engine {
class Button;
class SceneObject;
}  // namespace engine

class PausePanel : public engine::Behaviour {
public:
    ENGINE_COMPONENT(PausePanel)
    void Configure(engine::PropReader& r) override;
    ENGINE_FIELDS(standardButton, tweenDuration, tweenScaleShift, retryButton, retryHeight)

    engine::Ref<engine::Button> standardButton;    // selected when the panel opens
    float tweenDuration = 0.3f;                    // seconds of real time of the pop-in
    float tweenScaleShift = 0.1f;                  // the panel starts and ends this much smaller
    engine::Ref<engine::SceneObject> retryButton;  // scene data; hidden unless a retry is offered
    float retryHeight = 120;                       // canvas units the panel grows by with it

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    void TweenOutPausePanel(float hideDelay);
    void ChangeButtonSelectColor();
    engine::Routine SelectButton();
    // Bound to `retryButton`: sends the offered upload again.
    void RetryUpload();

private:
    void ShowRetry(bool offered);
    // The panel's height and place without the retry button, taken when first needed.
    bool restTaken = false;
    bool closing = false;  // shrinking out since TweenOutPausePanel
    float restHeight = 0;
    float restY = 0;
};
