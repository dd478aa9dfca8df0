#include "player/PlayerSpecials.h"

#include "engine/core/Data.h"
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "player/ShiftBlocks.h"

void PlayerSpecials::Configure(engine::PropReader& r) { ReadFields(r); }

void PlayerSpecials::Awake() {
    // The zone is the hero's child; the scene-wide search is for zones placed apart.
    shiftBlocks = Owner().GetComponentInChildren<::ShiftBlocks>(true);
    if (!shiftBlocks) shiftBlocks = engine::Scenes().Active().FindObjectOfType<::ShiftBlocks>();
}

void PlayerSpecials::Update() {
    // Held, not newly pressed: with no block in the zone it keeps trying,
    // and the charge is only spent when a shift happens.
    if (engine::Input().GetButton("Fire3") && shiftBlocksCollected && shiftBlocks) shiftBlocks->ActivateShift();
}

void PlayerSpecials::ShiftBlocks() {
    if (shiftBlocksCollected && shiftBlocks) shiftBlocks->ActivateShift();
}

void PlayerSpecials::EnableShiftBlocks() {
    if (shiftBlocksCollected) return;  // charges do not stack
    engine::SceneObject* parent = hand ? hand.Get() : &Owner();
    engine::SceneObject* charge =
        shiftChargeTemplate.empty() ? nullptr : engine::Scenes().Instantiate(shiftChargeTemplate, Owner().Position());
    if (charge) {
        charge->SetParent(parent);
        charge->SetLocalPosition(chargeVFXLocalPosition);
    }
    chargeVFX = charge;
    shiftBlocksCollected = true;
}

void PlayerSpecials::DisableshiftBlocks() {
    if (!shiftBlocksCollected) return;
    if (chargeVFX) chargeVFX->GetScene().Destroy(chargeVFX.Get());
    chargeVFX.Reset();
    shiftBlocksCollected = false;
}
