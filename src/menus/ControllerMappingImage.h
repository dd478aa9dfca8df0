#pragma once
// The gamepad layout picture of the controls screen, in English or German
// as the interface language is; other languages keep the scene's picture.
//
// Data keys: "controllerMappingSpriteDE", "controllerMappingSpriteEN"
// (picture names).
#include <string>

#include "engine/core/Behaviour.h"

class ControllerMappingImage : public engine::Behaviour {
public:
    ENGINE_COMPONENT(ControllerMappingImage)
    void Configure(engine::PropReader& r) override;
    ENGINE_FIELDS(controllerMappingSpriteDE, controllerMappingSpriteEN)

    std::string controllerMappingSpriteDE;
    std::string controllerMappingSpriteEN;

    void OnEnable() override;
};
