#pragma once
// A level that can end: the controller, the teardown and the scene loader
// on one object, and a stand-in for the record panel.
#include <nlohmann/json.hpp>

#include "engine/core/Behaviour.h"
#include "engine/core/Time.h"
#include "levels/RecordOffer.h"

// Counts the offers and freezes time as the real panel does while it is
// shown. Added to the level object in code.
class FakeRecordPanel : public engine::Behaviour, public RecordOffer {
public:
    ENGINE_COMPONENT(FakeRecordPanel)
    int shown = 0;
    void ShowRecordPanel() override {
        ++shown;
        engine::CurrentTime().timeScale = 0;
    }
};

// The scene document of such a level; its object is "Level".
inline nlohmann::json EndingLevelScene(bool construct) {
    return {{"objects",
             {{{"name", "Level"},
               {"components",
                {{{"type", "LevelController"}},
                 {{"type", "LevelEnd"}, {"isConstructLevel", construct}},
                 {{"type", "SceneLoader"}}}}}}}};
}
