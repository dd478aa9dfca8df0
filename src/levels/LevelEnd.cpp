/*
 * Runs the hand-over from a finished level to the next scene. Awake picks the route early by
 * buffering a named scene, and LoadNextLevel later tests the same name to choose between
 * activating that buffer and asking for the next scene. On construct levels EndSene first collects
 * the scene's objects into the member lists, which the disabling steps and the block animation
 * then consume. Two chained routines delay the load until the blocks have moved.
 */
#include "levels/LevelEnd.h"

#include "audio/StoryMusic.h"
#include "engine/core/Data.h"
#include "engine/core/Runtime.h"
#include "engine/core/Tween.h"
#include "hazards/Enemy.h"
#include "hazards/LaserCharge.h"
#include "hud/TutText.h"
#include "levels/Block.h"
#include "levels/LevelController.h"
#include "levels/LevelStart.h"
#include "levels/SceneLoader.h"
#include "levels/Target.h"
#include "player/MoveBlock.h"
#include "player/Player.h"
#include "story/TriggerFadeText.h"

void LevelEnd::Configure(engine::PropReader& r) { ReadFields(r); }

void LevelEnd::Awake() {
    levelController = Owner().GetComponent<LevelController>();
    sceneLoader = engine::Scenes().Active().FindObjectOfType<SceneLoader>();
    laserCharges = engine::Scenes().Active().FindRefsOfType<LaserCharge>();
    if (!NextSceneName.empty() && sceneLoader) sceneLoader->LoadSceneInBuffer(NextSceneName);
}

void LevelEnd::EndSene() {
    if (!isConstructLevel) {
        LoadNextLevel();
        return;
    }
    engine::Scene& scene = engine::Scenes().Active();
    moveBlocks = scene.FindRefsOfType<MoveBlock>();
    blocks = scene.FindRefsOfType<Block>();
    player = scene.FindObjectOfType<Player>();
    enemys = scene.FindRefsOfType<Enemy>();
    target = scene.FindObjectOfType<Target>();
    for (auto& m : moveBlocks)
        if (m) m->SetDetectionInactive();
    HideTutText();
    if (levelController && levelController->GetStoryLevel()) {
        HideStoryTexts();
        FadeOutStoryMusic();
    }
    // Works on the references gathered above; before they are filled it finds nothing to destroy.
    DisableEntities();
    DisableLasers();
    StartRoutine(MoveBlocksUp());
}

void LevelEnd::HideTutText() {
    if (auto* text = engine::Scenes().Active().FindObjectOfType<TutText>()) text->HideTutText();
}
void LevelEnd::HideStoryTexts() {
    for (auto* text : engine::Scenes().Active().FindObjectsOfType<TriggerFadeText>()) text->HideStoryText();
}
void LevelEnd::FadeOutStoryMusic() {
    if (auto* music = engine::Scenes().Active().FindObjectOfType<StoryMusic>()) music->FadeMusicOut();
}
void LevelEnd::DisableLasers() {
    // This list dates from Awake, so charges created later are not in it.
    for (auto& c : laserCharges)
        if (c) c->DiasbleLaserFunctions();
}

void LevelEnd::DisableEntities() {
    if (player) player->Owner().GetScene().Destroy(&player->Owner());
    if (target) target->Owner().GetScene().Destroy(&target->Owner());
    for (auto& e : enemys)
        if (e) e->Owner().GetScene().Destroy(&e->Owner());
    for (auto& m : moveBlocks)
        if (m) m->SetDetectionInactive();
}

engine::Routine LevelEnd::MoveBlocksUp() {
    LevelStart::ShuffleBlocksArray(blocks);
    for (auto& b : blocks) {
        // The waits add up along the list: 200 blocks ask for 0.2 to 0.6 seconds in total, which
        // staggers their starts.
        co_await engine::WaitForSeconds{engine::Rng().Range(0.001f, 0.003f)};
        // Checked after the wait because a block may be gone by the time the routine resumes.
        if (!b) continue;
        engine::Vec3 p = b->Owner().Position();
        engine::Tweens().Move(b->Owner(), {p.x, p.y + blockShift, p.z}, 0.8f).SetEase(engine::Ease::OutExpo);
    }
    StartRoutine(WaitToLoadNextLevel());
}

engine::Routine LevelEnd::WaitToLoadNextLevel() {
    // Counted from the last block's start, so its 0.8 second move ends about 0.2 seconds before
    // the load.
    co_await engine::WaitForSeconds{1};
    LoadNextLevel();
}

void LevelEnd::LoadNextLevel() {
    if (!sceneLoader) return;
    if (NextSceneName.empty()) sceneLoader->LoadNextScene();
    else sceneLoader->ActivateSceneInBuffer();
}
