#include "effects/Rotate.h"

#include "engine/Data.h"
#include "engine/SceneObject.h"
#include "engine/Time.h"

void Rotate::Configure(engine::PropReader& r) { ReadFields(r); }

void Rotate::Update() { Owner().localRotation += rotationSpeed * engine::CurrentTime().frameDeltaTime; }
