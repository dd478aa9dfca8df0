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
    if (!touch) return;
    engine::SceneObject* layer = engine::Scenes().Instantiate(TEMPLATE, {0, 0, 0}, &Owner());
    engine::SceneObject* controls = layer ? layer->Find("Controls") : nullptr;
    if (!controls) return;
    // The story hero only walks, and a story scene has no pause panel: of
    // the level's controls it keeps the stick.
    for (const char* button : UNUSED_BUTTONS)
        if (engine::SceneObject* b = controls->Find(button)) b->SetActive(false);
}
