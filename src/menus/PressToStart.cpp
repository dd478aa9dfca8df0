/*
 * Prepares the cursor and the first-run settings in Awake, starts the music fade in Start, then
 * polls two buttons each frame.
 */
#include "menus/PressToStart.h"

#include "audio/StartMusic.h"
#include "engine/Input.h"
#include "engine/Runtime.h"
#include "levels/SceneLoader.h"
#include "records/PlayerPrefsController.h"

void PressToStart::Awake() {
    // The splash hid the cursor; the menu is worked with it.
    engine::App().ShowCursor(true);
    // The music setting stands for all three: once it is stored, none of them is written again.
    if (!PlayerPrefsController::CheckToggleMusic()) {
        PlayerPrefsController::SetToggleMusic(1);
        PlayerPrefsController::SetToggleSFX(1);
        PlayerPrefsController::SetToggleHighlight(0);
    }
}

void PressToStart::Start() {
    if (auto* music = engine::Scenes().Active().FindObjectOfType<StartMusic>()) music->FadeMusicIn();
}

void PressToStart::Update() {
    // Submit acts on press, Cancel on release; if both fall in one frame, Submit wins.
    if (engine::Input().GetButtonDown("Submit")) {
        if (auto* loader = Owner().GetComponent<SceneLoader>()) loader->LoadFirstLevel();
    } else if (engine::Input().GetButtonUp("Cancel")) {
        engine::App().Quit();
    }
}
