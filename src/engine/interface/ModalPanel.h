#pragma once
// Marks a panel that holds the player until it closes (a dialog, a name
// field, a record offer, the pause panel): while its object is active, the
// selection stays inside it. Keys and pads navigate only among its
// controls, a press on a control outside it does nothing, and when the
// selected control is outside it, hidden or not interactable, the panel's
// `defaultSelected` control (else its first shown, interactable control)
// is selected. Several open at once: the one drawn on top holds.
//
// Data keys: "defaultSelected" (object path of the control selected when
// the panel opens and whenever the selection is lost; pick the harmless
// answer).
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {

class SceneObject;
class Selectable;

class ModalPanel : public Component {
public:
    ENGINE_COMPONENT(ModalPanel)
    void Configure(PropReader& r) override;

    Ref<SceneObject> defaultSelected;

    // Whether `obj` is this panel's object or lies below it.
    bool Holds(const SceneObject& obj) const;
};

}  // namespace engine
