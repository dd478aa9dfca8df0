/*
 * Forwards each routine call to the owner's scene, which holds the routines and finds them by
 * behaviour; without an owner, stopping does nothing and the count is zero.
 */
#include "engine/core/Behaviour.h"

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"

namespace engine {

void Behaviour::StartRoutine(Routine routine) {
    // The owner is tested first because Owner() dereferences it.
    if (!OwnerPtr() || !Owner().ActiveInHierarchy() || !IsAlive()) {
        Log::Warning(std::string("routine not started: ") + TypeName() + " is not active");
        return;
    }
    Owner().GetScene().AddRoutine(*this, std::move(routine));
}

void Behaviour::StopAllRoutines() {
    if (OwnerPtr()) Owner().GetScene().StopRoutines(*this);
}

size_t Behaviour::RunningRoutines() const { return OwnerPtr() ? Owner().GetScene().CountRoutines(*this) : 0; }

}  // namespace engine
