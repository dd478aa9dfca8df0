#pragma once
// The hero's row-shift charge: at most one, shown in the hero's hand, used
// by holding "Fire3" while the shift zone touches a block.
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

class ShiftBlocks;

class PlayerSpecials : public engine::Behaviour {
public:
    ENGINE_COMPONENT(PlayerSpecials)
    void Configure(engine::PropReader& r) override;
    ENGINE_FIELDS(shiftChargeTemplate, hand, chargeVFXLocalPosition)

    engine::Ref<::ShiftBlocks> shiftBlocks;
    bool shiftBlocksCollected = false;
    std::string shiftChargeTemplate;        // template of the charge display
    engine::Ref<engine::SceneObject> hand;  // parent of the charge display
    engine::Ref<engine::SceneObject> chargeVFX;
    engine::Vec3 chargeVFXLocalPosition{0.141f, 0.02f, 0};

    void Awake() override;
    void Update() override;

    // For the touch shift button.
    void ShiftBlocks();
    void EnableShiftBlocks();
    void DisableshiftBlocks();
};
