#pragma once
// Hides the mouse cursor after `secondsToHide` seconds of game time without
// mouse movement and shows it again when the mouse moves. A mouse that
// moves without pause from the start leaves the cursor as it is until it
// has been still for a frame. Phones and tablets keep their cursor as is.
//
// Data keys: "secondsToHide" (whole seconds).
#include <memory>

#include "engine/core/Behaviour.h"

class CursorVisibility : public engine::Behaviour {
public:
    ENGINE_COMPONENT(CursorVisibility)
    void Configure(engine::PropReader& r) override;
    ENGINE_FIELDS(secondsToHide)

    // The hide routine's handle: held from the first still frame until the
    // mouse moves, also after the routine has hidden the cursor. Setting
    // the flag it points to stops a routine still waiting.
    std::shared_ptr<bool> co_HideCursor;
    int secondsToHide = 2;  // seconds of scaled time

    void Update() override;

private:
    engine::Routine CoHideCursor(std::shared_ptr<bool> stopped);
};
