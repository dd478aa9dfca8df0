/*
 * The victim's tag picks which Die call is made, and the sound follows whatever the tag was.
 */
#include "hazards/SpikeSensor.h"

#include "audio/SFXManager.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/physics/Physics.h"
#include "hazards/Enemy.h"
#include "levels/Target.h"
#include "player/Player.h"

void SpikeSensor::OnTriggerEnter2D(engine::Collider& other) {
    engine::SceneObject& victim = other.Owner();
    engine::Log::Info("Collision: " + victim.name);
    // Tag and component must both match: a tagged object without the expected script is left alone
    // and still makes the sound.
    if (victim.CompareTag("Player")) {
        if (auto* player = victim.GetComponent<Player>()) player->Die();
    } else if (victim.CompareTag("Enemy")) {
        if (auto* enemy = victim.GetComponent<Enemy>()) enemy->Die();
    } else if (victim.CompareTag("Target")) {
        if (auto* target = victim.GetComponent<Target>()) target->Die();
    }
    if (auto* sfx = engine::Scenes().Active().FindObjectOfType<SFXManager>()) sfx->PlaySound_Mixer();
}
