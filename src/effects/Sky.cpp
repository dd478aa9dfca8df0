#include "effects/Sky.h"

#include "engine/Data.h"
#include "engine/SceneObject.h"
#include "engine/Time.h"

void Sky::Configure(engine::PropReader& r) { ReadFields(r); }

void Sky::Update() {
    engine::SceneObject& obj = Owner();
    obj.SetPosition(obj.Position() + engine::Vec3(windSpeed * engine::CurrentTime().frameDeltaTime, 0, 0));
}
