#pragma once
// Tints a breakable block green while a punch zone touches it, when the
// highlight option is on.
#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace engine {
class Sprite;
}
class PlayerSettings;

class HighlightBlock : public engine::Behaviour {
public:
    ENGINE_COMPONENT(HighlightBlock)
    void Configure(engine::PropReader& r) override;
    ENGINE_FIELDS(blockSprite, highlightColor, tweenDuration)

    engine::Ref<engine::Sprite> blockSprite;
    engine::Ref<PlayerSettings> playerSettings;
    engine::Color baseColor;                                            // the sprite's colour at creation
    engine::Color highlightColor{0.3647059f, 1.0f, 0.48235294f, 1.0f};  // RGB 93, 255, 123
    float tweenDuration = 0.3f;                                         // seconds of scaled time
    bool tweenEnabled = true;                                           // false once the block is breaking

    void Awake() override;

    void HighlightActiveBlock();
    void UnHighlightBlock();
    void KillTween();

private:
    void TintTo(engine::Color color);
};
