#pragma once
// Stands in for the record panel: counts the offers and freezes time as the
// real panel does while it is shown. Added to a level object in code.
#include "engine/Behaviour.h"
#include "engine/Time.h"
#include "levels/RecordOffer.h"

class FakeRecordPanel : public engine::Behaviour, public RecordOffer {
public:
    ENGINE_COMPONENT(FakeRecordPanel)
    int shown = 0;
    void ShowRecordPanel() override {
        ++shown;
        engine::CurrentTime().timeScale = 0;
    }
};
