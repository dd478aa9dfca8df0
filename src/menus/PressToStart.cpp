#include "menus/PressToStart.h"

#include "engine/Input.h"
#include "engine/Runtime.h"
#include "levels/SceneLoader.h"

void PressToStart::Update() {
    if (engine::Input().GetButtonDown("Submit")) {
        if (auto* loader = Owner().GetComponent<SceneLoader>()) loader->LoadFirstLevel();
    } else if (engine::Input().GetButtonUp("Cancel")) {
        engine::App().Quit();
    }
}
