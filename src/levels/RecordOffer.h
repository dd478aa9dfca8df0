#pragma once
// What the level controller asks of a level's record panel (the panel
// controller of the record and pause panels implements it): show the offer
// of a new global record. The panel answers through
// LevelController::EndLevelAndUploadRecordToServer ("yes") or
// LevelController::EndLevelWithoutUploadingBestTime ("no"); either ends the
// level. A level without a record panel ends as if no record was offered.
class RecordOffer {
public:
    virtual void ShowRecordPanel() = 0;

protected:
    ~RecordOffer() = default;
};
