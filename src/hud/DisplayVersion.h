#pragma once
// A label whose scene text (the word for "version") is completed with ": "
// and the build's version string each time the label becomes active; the
// label is hidden until then.
#include "engine/core/Behaviour.h"

class DisplayVersion : public engine::Behaviour {
public:
    ENGINE_COMPONENT(DisplayVersion)

    void OnEnable() override;
    engine::Routine ShowVersion();
};
