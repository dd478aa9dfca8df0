/*
 * Each Update adds rotationSpeed times the frame time: at 10, a 0.5 s frame turns 5 degrees.
 */
#include "effects/Rotate.h"

#include "engine/core/Data.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"

void Rotate::Configure(engine::PropReader& r) { ReadFields(r); }

void Rotate::Update() {
    Owner().SetLocalRotation(Owner().LocalRotation() + rotationSpeed * engine::CurrentTime().frameDeltaTime);
}
