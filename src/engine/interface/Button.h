#pragma once
// A push button: a pointer press and release on it, a touch, or Submit while
// it is selected runs `onClick`.
//
// Data keys: those of Selectable, and "onClick" (event bindings).
#include "engine/interface/Selectable.h"

namespace engine {

class Button : public Selectable {
public:
    ENGINE_COMPONENT(Button)
    void Configure(PropReader& r) override;

    UiEvent onClick;

    // Clicks it as the player would (nothing happens when not interactable).
    void Press();

    void OnPointerUp(Vec2 canvasPoint, bool inside) override;
    void OnSubmit() override;
};

}  // namespace engine
