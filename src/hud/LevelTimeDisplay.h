#pragma once
// The running level time in a corner of the screen ("Time: 12s"), and
// after the win the finish time ("Finished in 12.34s") with a line that
// says whether the run is a new personal best, shown through the pause
// before the teardown.
//
// `timeText` carries a translated message with a "{TIME}" token (a
// LocalizationToken named TIME on it); `personalBestText` is an object shown
// only for a new personal best. While running, the time is shown in whole
// seconds, so the label changes (and is rasterised again) once a second,
// not every frame; the finish time has its two decimals.
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace engine {
class TextLabel;
class LocalizationToken;
class SceneObject;
}  // namespace engine
class LevelController;

class LevelTimeDisplay : public engine::Behaviour {
public:
    ENGINE_COMPONENT(LevelTimeDisplay)
    void Configure(engine::PropReader& r) override;
    ENGINE_FIELDS(timeText, personalBestText, runningMessage, finishedMessage)

    engine::Ref<engine::TextLabel> timeText;            // scene data
    engine::Ref<engine::SceneObject> personalBestText;  // scene data, optional
    std::string runningMessage = "hud.time";            // "Time: {TIME}s"
    std::string finishedMessage = "hud.finish.time";    // "Finished in {TIME}s"
    engine::Ref<LevelController> levelController;
    bool finished = false;
    bool newPersonalBest = false;

    void Awake() override;
    void Update() override;

    // The running time as shown: whole seconds, cut (never rounded up past the clock).
    static std::string RunningText(float seconds);
    // The whole seconds that text shows.
    static float RunningSeconds(float seconds);
    // Whether a finished run beats the stored best (none stored counts).
    static bool IsNewPersonalBest(bool hasBest, float best, float time);

private:
    void Show(const std::string& value);
    engine::Ref<engine::LocalizationToken> timeToken;
    float shownSeconds = 0;  // what the running text shows now
};
