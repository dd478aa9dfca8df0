#pragma once
// The trigger area of a special block: the hero touching it takes a row-shift
// charge and the special block is removed.
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace engine {
class FeedbackPlayer;
}
class MoveBlock;
class SFXManager;
class TouchInputController;

class CollectShiftBlock : public engine::Behaviour {
public:
    ENGINE_COMPONENT(CollectShiftBlock)
    void Configure(engine::PropReader& r) override;
    ENGINE_FIELDS(moveBlock, vFX_CollectBlockShift, collectShiftFeedbacks)

    engine::Ref<MoveBlock> moveBlock;   // the special block's own gravity
    std::string vFX_CollectBlockShift;  // template of the pickup burst
    engine::Ref<engine::FeedbackPlayer> collectShiftFeedbacks;
    engine::Ref<SFXManager> sFXManager;
    engine::Ref<TouchInputController> touchInputController;
    bool touchActive = false;

    void Awake() override;
    void OnTriggerEnter2D(engine::Collider& other) override;
};
