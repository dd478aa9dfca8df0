#pragma once
// One level button of the level selection: its lock, its number, the
// level's global best time and holder from the downloaded table, and
// loading the level half a second after a press (with a shake and a sound).
//
// Data keys: "sceneButton" (button), "sceneText", "nameText", "timeText"
// (text labels), "lockImage" (image), "bestTimesObject" (object),
// "verifiedMark" (object: the check mark of a record the server has proven
// by replaying its run).
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace engine {
class Button;
class Image;
class SceneObject;
class TextLabel;
}  // namespace engine
class SceneLoader;
class SFXManager;

class SceneButton : public engine::Behaviour {
public:
    ENGINE_COMPONENT(SceneButton)
    void Configure(engine::PropReader& r) override;
    ENGINE_FIELDS(sceneButton, sceneText, nameText, timeText, lockImage, bestTimesObject, verifiedMark)

    int assignedLevel = 0;
    engine::Ref<engine::Button> sceneButton;
    engine::Ref<engine::TextLabel> sceneText;
    engine::Ref<engine::TextLabel> nameText;
    engine::Ref<engine::TextLabel> timeText;
    engine::Ref<engine::Image> lockImage;
    engine::Ref<engine::SceneObject> bestTimesObject;
    engine::Ref<engine::SceneObject> verifiedMark;
    engine::Ref<SceneLoader> sceneLoader;

    void Start() override;
    // The load waits on a routine that dies with the hidden canvas: a button
    // backed out of mid-wait must load again next time.
    void OnDisable() override { loading = false; }

    void LoadBestTimes();
    void MakeActive();
    void MakeInactive();
    void LoadScene();
    engine::Routine LoadScene(float seconds);
    void SetButtonIndex(int index) { assignedLevel = index; }

    // What LoadBestTimes shows for a level: whether the display shows at
    // all, and the holder and time texts. `maxLevel` is "MaxLevel".
    struct BestTimes {
        bool shown = false;
        std::string name, time;
        bool verified = false;  // the record's run has been replayed by the server
    };
    static BestTimes BestTimesFor(int level, int maxLevel);

private:
    bool loading = false;
};
