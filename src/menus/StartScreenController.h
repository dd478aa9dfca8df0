#pragma once
// The main menu of "01_Start Screen": switches between its five canvases
// (start, level selection, options, info, controls), starts a new game or
// continues after the highest completed level, prepares the first-run
// settings, starts the best-time table download, and offers reset,
// unlock-all and quit (each confirmed on a small panel first).
//
// Data keys: "startCanvas", "sceneCanvas", "optionsCanvas", "infoCanvas",
// "controlsCanvas" (canvas objects), "continueButton",
// "sceneSelectionButton", "startButton" (buttons), "optionsController",
// "controlsButton" (object), "startGameWithStory", "confirmPanel" (object
// with the confirmation question; optional), "confirmText" (its text
// label), "confirmYes", "confirmNo" (its buttons; No is the harmless
// answer it opens on, and Back, Escape or the pad's B answer No).
// Opening, the screen selects Continue when there is progress to continue,
// else New Game.
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace engine {
class Button;
class SceneObject;
class Selectable;
class TextLabel;
}  // namespace engine
class OptionsController;
class SceneLoader;

class StartScreenController : public engine::Behaviour {
public:
    ENGINE_COMPONENT(StartScreenController)
    void Configure(engine::PropReader& r) override;
    ENGINE_FIELDS(startCanvas, sceneCanvas, optionsCanvas, infoCanvas, controlsCanvas, continueButton, sceneSelectionButton,
                  startButton, optionsController, controlsButton, startGameWithStory, confirmPanel, confirmText, confirmYes,
                  confirmNo)

    static constexpr int MAX_LEVEL_UNLOCKED = 50;  // MaxLevel(): every level of the selection

    engine::Ref<engine::SceneObject> startCanvas;
    engine::Ref<engine::SceneObject> sceneCanvas;
    engine::Ref<engine::SceneObject> optionsCanvas;
    engine::Ref<engine::SceneObject> infoCanvas;
    engine::Ref<engine::SceneObject> controlsCanvas;
    engine::Ref<engine::Button> continueButton;        // has a text label child
    engine::Ref<engine::Button> sceneSelectionButton;  // has a text label child
    engine::Ref<engine::Button> startButton;           // selected when the start canvas shows
    engine::Ref<OptionsController> optionsController;
    engine::Ref<engine::SceneObject> controlsButton;  // hidden on Android
    bool startGameWithStory = true;                   // new game: intro first, else level 1
    engine::Ref<SceneLoader> sceneLoader;
    int lastLevel = 0;  // what continue loads: "MaxLevel" + 1

    // The confirmation asked before reset, unlock-all and quit.
    engine::Ref<engine::SceneObject> confirmPanel;
    engine::Ref<engine::TextLabel> confirmText;
    engine::Ref<engine::Button> confirmYes;
    engine::Ref<engine::Button> confirmNo;
    engine::Ref<engine::Selectable> askedFrom;  // the button that opened the confirmation
    std::string pendingAction;                  // "ResetAllPrefs", "MaxLevel", "QuitGame" while asked

    void Awake() override;
    void Start() override;
    void Update() override;

    void StartGame();
    void ContinueGame();
    void ShowSceneCanvas();
    void ShowOptionsCanvas();
    void ShowInfoCanvas();
    void ShowControlsCanvas();
    void ShowStartCanvas();
    void QuitGame();
    void ResetAllPrefs();
    void MaxLevel();
    engine::Routine SelectStartButton();

    // The buttons ask first: these open the confirmation for the action
    // ("ResetAllPrefs", "MaxLevel" or "QuitGame"); yes runs it, no closes.
    void AskResetAllPrefs();
    void AskMaxLevel();
    void AskQuitGame();
    void ConfirmYes();
    void ConfirmNo();

    // The level continue loads for a "MaxLevel": the one after it, or the
    // last built level when that one is not built yet.
    static int ContinueLevel(int maxLevel);

private:
    void Ask(const std::string& action, const std::string& message);
    void ShowOnly(engine::SceneObject* canvas);
    // Continue when it is there to press, else New Game.
    engine::Button* DefaultButton() const;
};
