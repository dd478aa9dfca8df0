#include "hazards/Gear.h"

#include "engine/core/Data.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Tween.h"

void Gear::Configure(engine::PropReader& r) { ReadFields(r); }

// The first turn goes to the absolute angle; every later one adds to the
// current angle, so the gear keeps turning the same way.
void Gear::Start() { TurnTo(rotationDegree); }

void Gear::Update() {
    timer += engine::CurrentTime().frameDeltaTime;
    if (timer > loopDelay) {
        TurnTo(Owner().LocalRotation() + rotationDegree);
        timer = 0;
    }
}

void Gear::TurnTo(float degrees) {
    engine::Tweens().Rotate(Owner(), degrees, tweenDuration, engine::RotateMode::Shortest).SetEase(engine::Ease::OutBounce);
}
