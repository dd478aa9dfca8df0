#include "story/IntroTouchLayer.h"

#include "engine/core/Application.h"
#include "engine/core/Data.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneManager.h"
#include "engine/core/SceneObject.h"

void IntroTouchLayer::Configure(engine::PropReader& r) { ReadFields(r); }

void IntroTouchLayer::Awake() {
    const bool touch = engine::App().touchControls;
    if (skipButton) skipButton->SetActive(touch);
    if (touch) engine::Scenes().Instantiate(TEMPLATE, {0, 0, 0}, &Owner());
}
