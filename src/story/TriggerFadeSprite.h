#pragma once
// A trigger area that fades in every story picture of the scene while the
// hero is inside it, with the notification sound on each entry.
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

class FadeSprite;
class SFXManager;

class TriggerFadeSprite : public engine::Behaviour {
public:
    ENGINE_COMPONENT(TriggerFadeSprite)

    std::vector<engine::Ref<FadeSprite>> fadeSprites;  // every active one, collected at creation
    engine::Ref<SFXManager> sFXManager;

    void Awake() override;
    void OnTriggerEnter2D(engine::Collider& other) override;
    void OnTriggerExit2D(engine::Collider& other) override;
};
