#pragma once
// The level's central state: which level is played, its timer, completion,
// the personal-best and record-offer decisions, the highest level reached,
// and the hand-over to the teardown.
#include <string>

#include <memory>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "records/RunRecording.h"

class LevelEnd;
class GlobalTimeSlider;
class Player;
namespace engine {
class HttpRequest;
}

class LevelController : public engine::Behaviour {
public:
    ENGINE_COMPONENT(LevelController)
    void Configure(engine::PropReader& r) override;
    ENGINE_FIELDS(storyLevel, levelEndDelayInSec)

    float levelTime = 0;  // seconds of scaled time while the level is playable
    int levelID = 0;
    float globalTime = 0;
    std::string globalName;
    bool isGlobalTimeAvailable = false;
    bool isSceneActive = false;
    bool isTouchInput = false;
    bool levelCompleted = false;
    bool storyLevel = false;
    int levelEndDelayInSec = 2;
    engine::Ref<GlobalTimeSlider> globalTimeSlider;
    engine::Ref<LevelEnd> levelEnd;
    // Latched by the first EndLevel: a panel answered twice (or both ways)
    // ends the level and uploads once.
    bool levelEnded = false;
    // This play, recorded from the load to the win: the personal best's
    // run when it is one, and the upload's proof.
    RunRecording run;
    // Frames since the scene was loaded (the first frame after it is 1).
    size_t framesSinceLoad = 0;

    void Awake() override;
    void Update() override;
    void LateUpdate() override;
    void OnApplicationFocus(bool focus) override;

    void LevelComplete();
    // The record panel's answers (see RecordOffer). Both let time run again
    // before the teardown, which waits on scaled time.
    void EndLevelAndUploadRecordToServer();
    void EndLevelWithoutUploadingBestTime();
    void EndLevel();
    void SetSceneActive() { isSceneActive = true; }
    float GetLevelTime() const { return levelTime; }
    int GetSceneID() const { return levelID; }
    void SetGlobalTime(float time) { globalTime = time; }
    void SetGlobalName(const std::string& name) { globalName = name; }
    void SetGlobalTimeAvailable();
    void SetGlobalTimeOff();
    const std::string& GetGlobalName() const { return globalName; }
    float GetGlobalTime() const { return globalTime; }
    bool GetIsGlobalTime() const { return isGlobalTimeAvailable; }
    void FreezeTime();
    void ContinueTime();
    void SetTouchInput(bool val) { isTouchInput = val; }
    bool GetTouchInput() const { return isTouchInput; }
    bool GetStoryLevel() const { return storyLevel; }

    // The four conditions under which a finished run is offered as a new
    // global record.
    static bool ShouldOfferRecord(bool globalAvailable, float globalTime, float levelTime, bool online, bool hasName, bool story);

private:
    void CheckLocalBestTime();
    void IncreaseLevelMax();
    std::shared_ptr<engine::HttpRequest> AddGlobalTimeToServer();
    std::shared_ptr<engine::HttpRequest> ReplaceGlobalTimeOnServer();
    engine::Routine OfflineTimer(int seconds);
    engine::Routine LevelEndDelay(int delay);
    engine::Ref<Player> hero;  // whose position the run records
    void SpawnGhosts();
    bool globalRunAsked = false;
};
