/*
 * Runs one play of a level from scene load to hand-over. Awake identifies the level, starts the
 * run recording and asks for the global time; Update then advances the clock and records each
 * frame, with LateUpdate adding the hero's position. LevelComplete stops the clock and starts a
 * delayed routine that stores a personal best and either shows the record panel or ends the level.
 * The panel's answers come back through the two EndLevelWith... and EndLevelAnd... methods, and
 * every path meets in EndLevel, whose latch lets progress and teardown happen once.
 */
#include "levels/LevelController.h"

#include "effects/FadeEffect.h"
#include "effects/GameBackground.h"
#include "effects/WinEffect.h"
#include "engine/core/Data.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/render/Renderer.h"
#include "levels/LevelEnd.h"
#include "levels/RecordOffer.h"
#include "player/Player.h"
#include "records/Ghost.h"
#include "records/GlobalBestTimeConnector.h"
#include "records/GlobalTimeSlider.h"
#include "records/PlayerPrefsController.h"
#include "records/RunStore.h"
#include "records/UploadStatus.h"

using engine::Log;

void LevelController::Configure(engine::PropReader& r) { ReadFields(r); }

void LevelController::Awake() {
    Log::Info("LevelController Script starting");
    // The time scale is shared engine state, so a scene loaded while time was frozen would
    // otherwise start at 0.
    engine::CurrentTime().timeScale = 1;
    levelID = engine::Scenes().Active().BuildIndex();
    Log::Info("Scene ID: " + std::to_string(levelID));
    // Both references are looked up before FindTime is called, because the global-time setters
    // below use the slider.
    globalTimeSlider = engine::Scenes().Active().FindObjectOfType<GlobalTimeSlider>();
    levelEnd = Owner().GetComponent<LevelEnd>();
    // The run starts with the scene: its first frame is the next one.
    if (const engine::Runtime* runtime = engine::Runtime::Current())
        run.Begin(levelID, RunStore::SceneHash(levelID), runtime->LastLoad(), engine::App().touchControls);
    GlobalBestTimeConnector::FindTime(levelID, *this);
    Log::Info("Personal Best Time: " + engine::FormatFloat(PlayerPrefsController::GetPersonalBest(levelID)));
    if (!storyLevel)
        if (auto* background = engine::Scenes().Active().FindObjectOfType<GameBackground>())
            background->UpdateGameBackground(levelID);
    StartRoutine(OfflineTimer(3));
}

// The clock is advanced before the win check, and the winning frame is added to the run before
// Finish closes it.
void LevelController::Update() {
    if (isSceneActive) levelTime += engine::CurrentTime().frameDeltaTime;
    // Ghosts follow their runs from the first frame after the load.
    if (++framesSinceLoad == 1) SpawnGhosts();
    if (run.Recording()) {
        run.AddFrame(engine::CurrentTime().unscaledDeltaTime, engine::Input().Capture(), engine::Rendering().Width(),
                     engine::Rendering().Height(), engine::CurrentTime().focused);
        // The winning frame is the run's last.
        if (levelCompleted) run.Finish();
    }
}

void LevelController::SpawnGhosts() {
    if (!PlayerPrefsController::GetToggleGhosts()) return;
    if (auto best = RunStore::Load(levelID)) Ghost::Spawn(*best, Ghost::PERSONAL_TINT, "Ghost (personal best)");
}

// Runs after Update has added the frame, so the position belongs to that frame; with no frame
// recorded yet there is nothing to attach it to. The hero is searched for until found, then kept.
void LevelController::LateUpdate() {
    if (run.Frames() == 0) return;
    if (!hero) hero = engine::Scenes().Active().FindObjectOfType<Player>();
    if (hero) run.SetPosition(hero->Owner().Position().x, hero->Owner().Position().y);
}

void LevelController::OnApplicationFocus(bool focus) { engine::CurrentTime().timeScale = focus ? 1.0f : 0.0f; }

engine::Routine LevelController::OfflineTimer(int seconds) {
    co_await engine::WaitForSeconds{static_cast<float>(seconds)};
    // Checked only after the wait, so a connection made in the meantime keeps the slider.
    if (GlobalBestTimeConnector::isOnline) co_return;
    if (globalTimeSlider) globalTimeSlider->Deactivate();
    Log::Warning("Not connected to global time server!");
}

void LevelController::LevelComplete() {
    // A repeated call would start a second LevelEndDelay and replay the effects.
    if (levelCompleted) return;
    levelCompleted = true;
    for (auto* fade : engine::Scenes().Active().FindObjectsOfType<FadeEffect>()) fade->FadeOut();
    if (auto* win = engine::Scenes().Active().FindObjectOfType<WinEffect>()) win->PlayWinEffect();
    // Stops levelTime here, so the logged time is the same one compared and stored after the
    // delay.
    isSceneActive = false;
    // The level check reads the finish time from this line.
    Log::Info("Level time: " + engine::FormatFloat(levelTime));
    StartRoutine(LevelEndDelay(levelEndDelayInSec));
}

// Pure decision without side effects. With a global time of 12.5, a run of 11.0 is offered and one
// of 12.5 is not, since a tie is no record; with no global time, the comparison is skipped.
bool LevelController::ShouldOfferRecord(bool globalAvailable, float global, float level, bool online, bool hasName, bool story) {
    return (!globalAvailable || global > level) && online && hasName && !story;
}

engine::Routine LevelController::LevelEndDelay(int delay) {
    co_await engine::WaitForSeconds{static_cast<float>(delay)};
    // Stored before the panel is shown, so the personal best does not depend on how, or whether,
    // the player answers.
    CheckLocalBestTime();
    if (ShouldOfferRecord(isGlobalTimeAvailable, globalTime, levelTime, GlobalBestTimeConnector::isOnline,
                          PlayerPrefsController::CheckPlayerName(), storyLevel)) {
        // The panel's answer ends the level. Without a panel nothing would
        // ever answer, so the level ends as if no record was offered.
        if (auto* panel = engine::Scenes().Active().FindObjectOfType<RecordOffer>()) {
            panel->ShowRecordPanel();
            co_return;
        }
    }
    EndLevel();
}

void LevelController::CheckLocalBestTime() {
    // Returns when a best exists and is not slower than this run, so an equal time keeps the older
    // entry. A first finish always goes on to be stored.
    if (PlayerPrefsController::CheckPersonalBestTime(levelID) && !(PlayerPrefsController::GetPersonalBest(levelID) > levelTime))
        return;
    PlayerPrefsController::SetPersonalBestTime(levelID, levelTime);
    if (run.Complete()) RunStore::Save(levelID, run.Text());
}

void LevelController::EndLevelAndUploadRecordToServer() {
    if (levelEnded) return;
    std::shared_ptr<engine::HttpRequest> upload;
    bool add = false;
    if (!isGlobalTimeAvailable) {
        upload = AddGlobalTimeToServer();
        add = true;
    }
    // Compared again because the global time may have changed while the panel was open; if it is
    // now equal or faster, nothing is uploaded and the level simply ends.
    if (isGlobalTimeAvailable && globalTime > levelTime) upload = ReplaceGlobalTimeOnServer();
    // The answer arrives after the level has ended: its display outlives the
    // scene, and can send the same record and run again from there.
    if (upload)
        UploadStatus::Show(upload, [add, level = levelID, name = PlayerPrefsController::GetPlayerName(), time = levelTime,
                                    runText = run.Text()](engine::Behaviour& owner) {
            return add ? GlobalBestTimeConnector::AddTime(level, name, time, owner, runText)
                       : GlobalBestTimeConnector::ReplaceTime(level, name, time, owner, runText);
        });
    ContinueTime();
    EndLevel();
}

void LevelController::EndLevelWithoutUploadingBestTime() {
    if (levelEnded) return;
    ContinueTime();
    EndLevel();
}

void LevelController::EndLevel() {
    if (levelEnded) return;
    levelEnded = true;
    // Story levels stand in the numbered chain too: without this, Continue
    // would replay one and the level after it would stay locked.
    IncreaseLevelMax();
    // Progress is already stored by now, so it is kept even where the object has no LevelEnd.
    if (levelEnd) levelEnd->EndSene();
}

void LevelController::IncreaseLevelMax() {
    // With a stored maximum of 5, winning level 4 changes nothing, while winning level 5 or 6
    // passes that number on.
    if (levelID < PlayerPrefsController::GetMaxLevel()) return;
    PlayerPrefsController::SetMaxLevel(levelID);
    Log::Info("Moved forward ONE level!");
    Log::Info("New Max Level: " + std::to_string(PlayerPrefsController::GetMaxLevel()));
}

std::shared_ptr<engine::HttpRequest> LevelController::AddGlobalTimeToServer() {
    return GlobalBestTimeConnector::AddTime(levelID, PlayerPrefsController::GetPlayerName(), levelTime, *this, run.Text());
}

std::shared_ptr<engine::HttpRequest> LevelController::ReplaceGlobalTimeOnServer() {
    return GlobalBestTimeConnector::ReplaceTime(levelID, PlayerPrefsController::GetPlayerName(), levelTime, *this, run.Text());
}

void LevelController::SetGlobalTimeAvailable() {
    isGlobalTimeAvailable = true;
    // Only a level with a record can have its run; asked once per level.
    if (!globalRunAsked && PlayerPrefsController::GetToggleGhosts()) {
        // Set only when ghosts are switched on, so a call made while they are off does not use up
        // the single request.
        globalRunAsked = true;
        GlobalBestTimeConnector::FindRun(
            levelID, *this, [](const engine::Replay& record) { Ghost::Spawn(record, Ghost::GLOBAL_TINT, "Ghost (record)"); });
    }
    if (globalTimeSlider) globalTimeSlider->UpdateGlobalSliderValues();
}
// With the flag cleared, ShouldOfferRecord ignores globalTime, and any finishing time can be
// offered if its other conditions hold.
void LevelController::SetGlobalTimeOff() {
    isGlobalTimeAvailable = false;
    if (globalTimeSlider) globalTimeSlider->Deactivate();
}
void LevelController::FreezeTime() { engine::CurrentTime().timeScale = 0; }
void LevelController::ContinueTime() { engine::CurrentTime().timeScale = 1; }
