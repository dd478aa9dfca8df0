/*
 * Opens a level in two phases. Awake gathers the actors and blocks and switches them off; a
 * routine later switches them back on through WaitToActivateScene. Construct levels put
 * MoveBlocksDown in between, which lifts the blocks and drops them one after another in random
 * order. The other levels only wait safetyTime.
 */
#include "levels/LevelStart.h"

#include "audio/SFXManager.h"
#include "engine/core/Data.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Tween.h"
#include "hazards/Enemy.h"
#include "hud/TutText.h"
#include "levels/Block.h"
#include "levels/LevelController.h"
#include "levels/Target.h"
#include "player/MoveBlock.h"
#include "player/Player.h"

void LevelStart::Configure(engine::PropReader& r) { ReadFields(r); }

void LevelStart::Awake() {
    engine::Log::Info("LevelStart Script starting");
    engine::Scene& scene = engine::Scenes().Active();
    levelController = Owner().GetComponent<LevelController>();
    sFXManager = scene.FindObjectOfType<SFXManager>();
    moveBlocks = scene.FindRefsOfType<MoveBlock>();
    blocks = scene.FindRefsOfType<Block>();
    player = scene.FindObjectOfType<Player>();
    enemys = scene.FindRefsOfType<Enemy>();
    target = scene.FindObjectOfType<Target>();
    // The references must be gathered before this call, because it works through them.
    ToggleSceneON_OFF(false);
    if (!isConstructLevel) {
        StartRoutine(WaitToActivateScene(safetyTime));
        return;
    }
    for (auto& m : moveBlocks)
        if (m) m->SetDetectionInactive();
    // Story levels stay silent here; a level without a LevelController still gets the sound.
    if (sFXManager && !(levelController && levelController->GetStoryLevel())) sFXManager->PlaySound_Woosh();
    StartRoutine(MoveBlocksDown());
}

engine::Routine LevelStart::MoveBlocksDown() {
    // Lifted before the first frame is drawn: nothing is seen in place.
    for (auto& b : blocks) {
        if (!b) continue;
        engine::Vec3 p = b->Owner().Position();
        b->Owner().SetPosition({p.x, p.y + blockShift, p.z});
    }
    // Only the list order changes, so the drops start in a random order while each block keeps its
    // own place.
    ShuffleBlocksArray(blocks);
    for (auto& b : blocks) {
        float wait = engine::Rng().Range(0.001f, 0.003f);
        co_await engine::WaitForSeconds{wait};
        if (b) {
            // Lift and drop use the same blockShift, so a block from y = 2 waits at 15 and lands
            // at 2 again.
            engine::Vec3 p = b->Owner().Position();
            engine::Tweens().Move(b->Owner(), {p.x, p.y - blockShift, p.z}, tweenDuration).SetEase(engine::Ease::OutExpo);
        }
        constructTimeInSeconds += wait;
    }
    // Counted from the start of the last drop: with waits adding up to 0.2 and the default
    // settings, that is 0.2 + 0.8 + 0.2 = 1.2 seconds.
    StartRoutine(WaitToActivateScene(constructTimeInSeconds + tweenDuration + safetyTime));
}

engine::Routine LevelStart::WaitToActivateScene(float seconds) {
    co_await engine::WaitForSeconds{seconds};
    ToggleSceneON_OFF(true);
}

void LevelStart::ToggleSceneON_OFF(bool val) {
    if (player) player->Owner().SetActive(val);
    if (target) target->Owner().SetActive(val);
    for (auto& e : enemys)
        if (e) e->Owner().SetActive(val);
    for (auto& m : moveBlocks) {
        if (!m) continue;
        if (val) m->SetDetectionActive();
        else m->SetDetectionInactive();
    }
    // Comes last, so the player, goal and enemies are already on when the controller is told.
    if (val) {
        ShowTutText();
        if (levelController) levelController->SetSceneActive();
    }
}

void LevelStart::ShowTutText() {
    for (TutText* text : engine::Scenes().Active().FindObjectsOfType<TutText>()) text->ShowTutText();
}
