/*
 * Each Update moves the world position along x by windSpeed times the frame time, leaving y and z
 * unchanged.
 */
#include "effects/Sky.h"

#include "engine/core/Data.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"

void Sky::Configure(engine::PropReader& r) { ReadFields(r); }

void Sky::Update() {
    engine::SceneObject& obj = Owner();
    obj.SetPosition(obj.Position() + engine::Vec3(windSpeed * engine::CurrentTime().frameDeltaTime, 0, 0));
}
