#include "hud/LevelTimeDisplay.h"

#include <cmath>
#include <cstdio>

#include "engine/core/Data.h"
#include "engine/core/Runtime.h"
#include "engine/interface/TextLabel.h"
#include "hud/LabelToken.h"
#include "levels/LevelController.h"
#include "records/PlayerPrefsController.h"
#include "records/ScreenTime.h"

void LevelTimeDisplay::Configure(engine::PropReader& r) { ReadFields(r); }

// At creation: a freshly loaded level is drawn once before any Start.
void LevelTimeDisplay::Awake() {
    levelController = engine::Scenes().Active().FindObjectOfType<LevelController>();
    if (!timeText) timeText = Owner().GetComponent<engine::TextLabel>();
    if (timeText) timeToken = LabelToken(timeText->Owner(), "TIME");
    if (timeText) timeText->SetMessage(runningMessage);
    if (personalBestText) personalBestText->SetActive(false);
    shownSeconds = 0;
    Show(RunningText(0));
}

float LevelTimeDisplay::RunningSeconds(float seconds) {
    // NaN, infinite and negative times count as 0; 12.9 becomes 12.
    if (!std::isfinite(seconds) || seconds < 0) return 0;
    return std::floor(seconds);
}

std::string LevelTimeDisplay::RunningText(float seconds) {
    char text[32];
    // The format alone would round 12.9 up to 13, so the value is floored first.
    std::snprintf(text, sizeof text, "%.0f", RunningSeconds(seconds));
    return text;
}

// Equal times are not a new best: 12.34 against a stored 12.34 gives false. `best` is ignored when
// none is stored.
bool LevelTimeDisplay::IsNewPersonalBest(bool hasBest, float best, float time) { return !hasBest || best > time; }

void LevelTimeDisplay::Show(const std::string& value) {
    if (timeToken) timeToken->SetValue(value);  // bumps the token's revision only when the value changed
    else if (timeText && timeText->text != value) timeText->SetText(value);
}

void LevelTimeDisplay::Update() {
    if (!levelController || finished) return;
    if (!levelController->levelCompleted) {
        // Formatted only when the whole second shown changes.
        const float shown = RunningSeconds(levelController->GetLevelTime());
        if (shown != shownSeconds) {
            shownSeconds = shown;
            Show(RunningText(shown));
        }
        return;
    }
    // The personal best is stored two seconds later; judged now with the
    // same rule, from the best stored before this run.
    finished = true;
    const int level = levelController->GetSceneID();
    // Read once, so the time judged against the best is the same one that is shown.
    const float time = levelController->GetLevelTime();
    newPersonalBest = IsNewPersonalBest(PlayerPrefsController::CheckPersonalBestTime(level),
                                        PlayerPrefsController::GetPersonalBest(level), time);
    if (timeText) timeText->SetMessage(finishedMessage);
    Show(ScreenTime(time));
    if (personalBestText) personalBestText->SetActive(newPersonalBest);
}
