#pragma once
// The one place through which the game switches scenes. Every load replaces
// the whole scene between frames; the scene buffer holds a background load
// until the level's end lets it take over.
#include <memory>
#include <string>

#include "engine/core/Behaviour.h"

namespace engine {
class AsyncSceneLoad;
}

class SceneLoader : public engine::Behaviour {
public:
    ENGINE_COMPONENT(SceneLoader)

    static constexpr const char* MAINMENUNAME = "01_Start Screen";
    static constexpr const char* INTRO_SCENE_NAME = "03_Intro";
    static constexpr const char* SHOWCASE_SCENE_NAME = "Showcase Scene";

    int activeScene = 0;
    std::shared_ptr<engine::AsyncSceneLoad> asyncScene;

    void Awake() override;

    void RestartScene();
    void LoadFirstLevel();
    void LoadMainMenu();
    void LoadNextScene();
    void LoadSceneByID(int sceneID);
    void LoadSceneByName(const std::string& sceneName);
    void LoadStoryScene(const std::string& sceneName);
    void LoadShowcaseScene();
    void LoadIntroScene();
    void LoadSceneInBuffer(const std::string& sceneName);
    void ActivateSceneInBuffer();
    int GetCurrentLevel() const { return activeScene; }
};
