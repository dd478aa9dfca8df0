#pragma once
// The start screen's first form: Submit (Enter, pad A) starts level 1,
// Cancel (Escape) quits. On the first run it stores the default settings
// (music and sounds on, highlighting off) and it fades the menu music in.
// It shows the cursor the splash hid.
#include "engine/Behaviour.h"

class PressToStart : public engine::Behaviour {
public:
    ENGINE_COMPONENT(PressToStart)
    void Awake() override;
    void Start() override;
    void Update() override;
};
