#pragma once
// The personal-best display: a slider whose maximum is this device's best
// time for the level and whose value follows the running level time; it
// slides off to `movePos` when the running time reaches the stored best.
// Hidden at start when the level has no personal best.
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace engine {
class RectTransform;
class TextLabel;
class Slider;
class LocalizationToken;
}  // namespace engine
class LevelController;

class PersonalTimeSlider : public engine::Behaviour {
public:
    ENGINE_COMPONENT(PersonalTimeSlider)
    void Configure(engine::PropReader& r) override;
    ENGINE_FIELDS(movePos, tweenDuration, timeText, token)

    engine::Ref<engine::RectTransform> movePos;  // scene data
    float tweenDuration = 1;                     // seconds of scaled time of the slide out
    engine::Ref<engine::TextLabel> timeText;     // scene data; its wording is a translated message
    engine::Ref<engine::LocalizationToken> bestTimeToken;
    std::string token = "LOCALBESTTIME";  // name of the object carrying the token, and the token's name
    float movePosX = 0;
    float personalBestTime = 0;
    engine::Ref<LevelController> levelController;
    engine::Ref<engine::Slider> slider;
    bool isActive = true;

    void Awake() override;
    void Start() override;
    void Update() override;
    void UpdateSlider();
};
