/*
 * Creates the touch layer as a child of its own object while waking, if touch controls are on.
 */
#include "story/IntroTouchLayer.h"

#include "engine/core/Application.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneManager.h"

void IntroTouchLayer::Awake() {
    if (engine::App().touchControls) engine::Scenes().Instantiate(TEMPLATE, {0, 0, 0}, &Owner());
}
