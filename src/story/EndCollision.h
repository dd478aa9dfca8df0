#pragma once
// The figure whose touch ends the game: on the hero's first touch a heart
// pops up, both figures fade away, 2 s later the white screen and the
// closing text appear with the end sound while the story music fades, and
// 5 s after that the scene named in the data loads.
// Waiting -> ending (touch) -> white screen (endGameDelay) -> scene change.
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

class SFXManager;
class StoryMusic;

class EndCollision : public engine::Behaviour {
public:
    ENGINE_COMPONENT(EndCollision)
    void Configure(engine::PropReader& r) override;
    ENGINE_FIELDS(sFXManager, music, heart, whiteScreen, text, EndSceneName, secondsToMainMenu, endGameDelay)

    engine::Ref<SFXManager> sFXManager;            // scene data (default: the scene's one)
    engine::Ref<StoryMusic> music;                 // scene data (default: the scene's one)
    std::string heart;                             // template created at the touch
    engine::Ref<engine::SceneObject> whiteScreen;  // inactive until the end
    engine::Ref<engine::SceneObject> text;         // the closing text, inactive until the end
    std::string EndSceneName;
    int secondsToMainMenu = 5;  // seconds of scaled time from the white screen to the scene change
    bool touchedTuffin = false;
    float endGameDelay = 2;  // seconds of scaled time from the touch to the white screen

    void Awake() override;
    void OnCollisionEnter2D(const engine::Collision2D& collision) override;

private:
    engine::Routine ShowPanel();
    engine::Routine BackToMainMenu(float delay);
};
