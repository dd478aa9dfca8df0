#pragma once
// With a gamepad in use, tints a toggle's box and check mark while the
// toggle holds the selection (matched by object name, so toggles need
// distinct names) and gives it the select colour for its highlighted and
// selected states.
//
// Data keys: "selectColor", "uncheckedImage", "checkedImage" (images).
#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace engine {
class Image;
class SceneObject;
class Toggle;
}  // namespace engine

class ToggleColorChange : public engine::Behaviour {
public:
    ENGINE_COMPONENT(ToggleColorChange)
    void Configure(engine::PropReader& r) override;
    ENGINE_FIELDS(selectColor, uncheckedImage, checkedImage)

    engine::Color selectColor{0, 1, 0.88f, 1};
    engine::Ref<engine::Image> uncheckedImage, checkedImage;
    engine::Ref<engine::Toggle> toggle;
    engine::Ref<engine::SceneObject> currentSelected;

    void Start() override;
    void Update() override;
};
