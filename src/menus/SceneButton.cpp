/*
 * Fills one level button from the downloaded record table and starts its level when pressed. The
 * page sets assignedLevel first, then calls LoadBestTimes and one of MakeActive or MakeInactive. A
 * press passes through the public LoadScene, which guards against repeats and gives feedback, to
 * the routine of the same name, which waits and then hands the level to the scene loader.
 */
#include "menus/SceneButton.h"

#include <charconv>
#include <cmath>

#include "audio/SFXManager.h"
#include "engine/core/Data.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/interface/Button.h"
#include "engine/interface/Graphic.h"
#include "engine/interface/RectTransform.h"
#include "engine/interface/TextLabel.h"
#include "engine/interface/UiTweens.h"
#include "levels/SceneLoader.h"
#include "menus/BuiltLevels.h"
#include "records/LoadFullSQRTable.h"
#include "records/PlayerPrefsController.h"
#include "records/ScreenTime.h"

void SceneButton::Configure(engine::PropReader& r) { ReadFields(r); }

void SceneButton::Start() { sceneLoader = engine::Scenes().Active().FindObjectOfType<SceneLoader>(); }

// Sorts a level into three cases: not shown at all, shown without a time, or shown with holder and
// time. A level above maxLevel has no display: with maxLevel 12, level 12 shows its record and
// level 13 does not, even if it can be played.
SceneButton::BestTimes SceneButton::BestTimesFor(int level, int maxLevel) {
    // A level not built yet is locked whatever "MaxLevel" says: no times.
    if (!LoadFullSQRTable::HasTable() || maxLevel < level || !menus::LevelIsBuilt(level)) return {};
    // The size checks keep the [level - 1] reads below within both arrays; level 1 reads entry 0.
    // A level outside the table still shows, with "-" as its holder.
    if (LoadFullSQRTable::maxStoredLevels < level || level < 1 || level > static_cast<int>(LoadFullSQRTable::names.size()) ||
        level > static_cast<int>(LoadFullSQRTable::times.size()))
        return {true, "-", ""};
    const std::string& text = LoadFullSQRTable::times[level - 1];
    float seconds = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), seconds);
    // The whole text must be one finite number. "12.5x" stops at the x, so end is short of the
    // text's end and it is refused; "inf" parses but fails isfinite.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || !std::isfinite(seconds)) {
        // A row without a record, or a time the server should not have sent.
        if (!text.empty())
            engine::Log::Warning("best-time table: level " + std::to_string(level) + ": time \"" + text + "\" is not a number");
        // The holder's name is kept even without a usable time, and verified stays false.
        return {true, LoadFullSQRTable::names[level - 1], ""};
    }
    return {true, LoadFullSQRTable::names[level - 1], ScreenTime(seconds) + "s", LoadFullSQRTable::IsVerified(level)};
}

void SceneButton::LoadBestTimes() {
    const BestTimes best = BestTimesFor(assignedLevel, PlayerPrefsController::GetMaxLevel());
    // Only ever hidden here: once hidden during a visit it stays hidden.
    if (verifiedMark) verifiedMark->SetActive(best.shown && best.verified);
    if (!best.shown) {
        if (bestTimesObject) bestTimesObject->SetActive(false);
        return;
    }
    if (nameText) nameText->SetText(best.name);
    if (timeText) timeText->SetText(best.time);
}

void SceneButton::MakeInactive() {
    if (sceneButton) sceneButton->SetInteractable(false);
    // The number is made transparent rather than disabled, so MakeActive only has to restore the
    // alpha.
    if (sceneText) sceneText->color.a = 0;
    if (lockImage) lockImage->SetEnabled(true);
}

void SceneButton::MakeActive() {
    if (sceneButton) sceneButton->SetInteractable(true);
    if (sceneText) sceneText->color.a = 1;
    if (lockImage) lockImage->SetEnabled(false);
}

void SceneButton::LoadScene() {
    // The first accepted press sets loading, and nothing in this class clears it, so further
    // presses during the wait are ignored.
    if (loading || (sceneButton && !sceneButton->IsInteractable())) return;
    loading = true;
    if (auto* sfx = engine::Scenes().Active().FindObjectOfType<SFXManager>()) sfx->PlaySound_LoadLevel();
    if (sceneButton)
        if (auto* rect = sceneButton->Owner().GetComponent<engine::RectTransform>())
            engine::ShakeAnchorPos(*rect, 0.2f, 10, 20, 90, true);
    StartRoutine(LoadScene(0.2f));
}

engine::Routine SceneButton::LoadScene(float seconds) {
    // The caller passes 0.2, the same length as the shake, so the level loads after 0.2 + 0.3 =
    // 0.5 seconds.
    co_await engine::WaitForSeconds{seconds + 0.3f};
    if (sceneLoader) sceneLoader->LoadSceneByID(assignedLevel);
}
