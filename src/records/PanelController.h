#pragma once
// The level's modal panels: a dimming background and two panels, the pause
// panel (opened and closed with the "Cancel" button) and the record panel
// the level controller opens when a finished run may be offered to the
// best-time server. While a panel is shown the game's time scale is 0.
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
    // Without a record panel the offer cannot be answered: the level ends
    // as without it.
    void ShowRecordPanel() override;
    void HideRecordPanel();
    engine::Routine WaitToContinueScene();

    bool PausePanelShown() const;
    bool RecordPanelShown() const;
};
