/*
 * Reads the default control and tests containment by climbing from an object through its parents
 * to the panel's own object.
 */
#include "engine/interface/ModalPanel.h"

#include "engine/core/Data.h"
#include "engine/core/SceneObject.h"

namespace engine {

void ModalPanel::Configure(PropReader& r) { r.Read("defaultSelected", defaultSelected); }

bool ModalPanel::Holds(const SceneObject& obj) const {
    for (const SceneObject* o = &obj; o; o = o->Parent())
        if (o == &Owner()) return true;
    return false;
}

}  // namespace engine
