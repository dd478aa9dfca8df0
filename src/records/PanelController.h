#pragma once
// The level's modal panels: a dimming background and two panels, the pause
// panel (opened and closed with the "Cancel" button) and the record panel
// the level controller opens when a finished run may be offered to the
// best-time server. While a panel is shown the game's time scale is 0.
//
// Both panels hold the selection (ModalPanel): the pause opens on Resume and
// closes on Back too; the record offer opens on "yes" (keep the record) and
// ignores Back, since "no" would silently throw the record away.
//
// The record panel outranks the pause: once it is up, "Cancel" and the
// pause operations do nothing, and a pause panel still shrinking out is
// put away at once, so nothing but the offer's answer restores the time
// scale or hides the offer. A panel's hide waits on real time and puts
// away only that panel.
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "levels/RecordOffer.h"

namespace engine {
class Image;
class SceneObject;
}  // namespace engine
class LevelController;
class SFXManager;

class PanelController : public engine::Behaviour, public RecordOffer {
public:
    ENGINE_COMPONENT(PanelController)
    void Configure(engine::PropReader& r) override;
    ENGINE_FIELDS(tweenScaleShift, delayTime, pausePanel, recordPanel)

    engine::Ref<engine::Image> panelBackground;  // the image on this object
    engine::Ref<LevelController> levelController;
    engine::Ref<SFXManager> sFXManager;
    float tweenScaleShift = 0.2f;                  // the record panel starts and ends this much smaller
    float delayTime = 0.3f;                        // seconds: panel scale tweens and the wait before hiding
    engine::Ref<engine::SceneObject> pausePanel;   // scene data; carries a PausePanel
    engine::Ref<engine::SceneObject> recordPanel;  // scene data; carries a RecordPanel; inactive until shown

    void Awake() override;
    void Update() override;

    void ShowPausePanel();
    void HidePausePanel();
    // For a touch button: opens the pause panel, or closes it when open.
    void TogglePausePanel();
    // Without a record panel the offer cannot be answered: the level ends
    // as without it.
    void ShowRecordPanel() override;
    void HideRecordPanel();
    // Hides `panel` (and the background when no other panel is up) after
    // `delayTime` seconds of real time, unless the panel was shown again
    // meanwhile (its show count is no longer `shown`).
    engine::Routine WaitToContinueScene(engine::SceneObject* panel, int shown);

    bool PausePanelShown() const;
    bool RecordPanelShown() const;
    // The pause panel is open and not closing.
    bool PausePanelOpen() const { return PausePanelShown() && !pauseClosing; }

private:
    void PutAwayPausePanel();
    void UpdateBackground();
    bool pauseClosing = false;
    int pauseShows = 0;   // counts the pause panel's openings
    int recordShows = 0;  // counts the record panel's openings
};
