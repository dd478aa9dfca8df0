#include "story/IntroTouchLayer.h"

#include "engine/Application.h"
#include "engine/Runtime.h"
#include "engine/SceneManager.h"

void IntroTouchLayer::Awake() {
    if (engine::App().touchControls) engine::Scenes().Instantiate(TEMPLATE, {0, 0, 0}, &Owner());
}
