#include "effects/DestroyOverTime.h"

#include "engine/core/Data.h"
#include "engine/core/Scene.h"

void DestroyOverTime::Configure(engine::PropReader& r) { ReadFields(r); }

// A routine rather than a delayed destroy: switching the object off ends it,
// so each enabling counts from its own moment.
void DestroyOverTime::OnEnable() { StartRoutine(DestroyLater()); }

engine::Routine DestroyOverTime::DestroyLater() {
    co_await engine::WaitForSeconds{destroyInSeconds};
    Owner().GetScene().Destroy(&Owner());
}
