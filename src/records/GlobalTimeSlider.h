#pragma once
// The global-best display: a slider whose maximum is the level's global best
// time (from the best-time server, through the level controller) and whose
// value follows the running level time. When the running time reaches the
// best, the display slides off to `movePos` and stops. Hidden until the
// server's best arrives (so never shown in a story level or offline), then
// slides in from `movePos`; hidden for good when the server has no record
// for the level or cannot be reached.
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace engine {
class RectTransform;
class TextLabel;
class Slider;
}  // namespace engine
class LevelController;

class GlobalTimeSlider : public engine::Behaviour {
public:
    ENGINE_COMPONENT(GlobalTimeSlider)
    void Configure(engine::PropReader& r) override;
    ENGINE_FIELDS(movePos, tweenDuration, timeText)

    engine::Ref<engine::RectTransform> movePos;  // scene data: where the display slides to
    float tweenDuration = 1;                     // seconds of scaled time per slide
    engine::Ref<engine::TextLabel> timeText;     // scene data: holder and time
    engine::Vec3 startPos;                       // anchored position at start, depth 0
    float movePosX = 0;                          // movePos's anchored x at start
    float globalTime = 0;
    std::string globalName;
    engine::Ref<LevelController> levelController;
    engine::Ref<engine::Slider> slider;
    bool isActive = false;     // follows the running time
    bool hasValues = false;    // global values received
    bool switchedOff = false;  // Deactivate: hidden for the rest of the level
    // The holder line's translated message, held back until there is a
    // holder to show (a waiting display shows only its title).
    std::string holderMessage;

    void Awake() override;
    void Update() override;

    void UpdateGlobalSliderValues();
    void Deactivate();
    void EnterScene();
    void UpdateSlider();

    // The holder line: "NAME: 12.35s".
    static std::string HolderText(const std::string& name, float time);

    bool Shown() const { return shown; }

private:
    void SlideOut();
    void Show(bool shown);
    bool shown = true;
};
