/*
 * Passes scene requests to the engine's scene manager, by build index or by name. Restarting and
 * moving on count from the index stored in Awake, so Awake has to run first. A background load
 * takes two steps: LoadSceneInBuffer keeps its handle and ActivateSceneInBuffer releases it.
 */
#include "levels/SceneLoader.h"

#include "engine/core/Runtime.h"

using engine::Scenes;

void SceneLoader::Awake() { activeScene = Scenes().Active().BuildIndex(); }

void SceneLoader::RestartScene() { Scenes().LoadScene(activeScene); }
void SceneLoader::LoadFirstLevel() { Scenes().LoadScene(1); }
void SceneLoader::LoadMainMenu() { Scenes().LoadScene(std::string(MAINMENUNAME)); }
// By build index: from scene 4 this asks for 5.
void SceneLoader::LoadNextScene() { Scenes().LoadScene(activeScene + 1); }
void SceneLoader::LoadSceneByID(int sceneID) { Scenes().LoadScene(sceneID); }
void SceneLoader::LoadSceneByName(const std::string& sceneName) { Scenes().LoadScene(sceneName); }
void SceneLoader::LoadStoryScene(const std::string& sceneName) { Scenes().LoadScene(sceneName); }
void SceneLoader::LoadShowcaseScene() { Scenes().LoadScene(std::string(SHOWCASE_SCENE_NAME)); }
void SceneLoader::LoadIntroScene() { Scenes().LoadScene(std::string(INTRO_SCENE_NAME)); }

void SceneLoader::LoadSceneInBuffer(const std::string& sceneName) { asyncScene = Scenes().LoadSceneAsync(sceneName); }

void SceneLoader::ActivateSceneInBuffer() {
    // Does nothing if no buffered load was started.
    if (asyncScene) asyncScene->allowSceneActivation = true;
}
