#pragma once
// The level backdrop. The first one created stays across scene loads (later
// copies remove themselves) and shows the picture of the level's range.
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace engine {
class Sprite;
}

class GameBackground : public engine::Behaviour {
public:
    ENGINE_COMPONENT(GameBackground)
    void Configure(engine::PropReader& r) override;
    ENGINE_FIELDS(bkg, groundbkg, ground, spriteBKG01, spriteBKG02, spriteBKG03, spriteBKG04, spriteBKG05)
    void Awake() override;

    engine::Ref<engine::Sprite> bkg;        // the sprite whose picture is switched
    engine::Ref<engine::Sprite> groundbkg;  // not touched by code
    engine::Ref<engine::Sprite> ground;     // not touched by code
    std::string spriteBKG01 = "backdrop_1";
    std::string spriteBKG02 = "backdrop_2";
    std::string spriteBKG03 = "backdrop_3";
    std::string spriteBKG04 = "backdrop_4";
    std::string spriteBKG05 = "backdrop_5";

    void SetUpSingelton();
    // Levels above 50 keep the picture of the previous scene.
    void UpdateGameBackground(int levelID);
    // The backdrop range of a level, 1..5 (levels up to 3 are the first);
    // 0 above level 50.
    static int BackdropRange(int levelID);
    // The picture for a level; empty when the level keeps the current one.
    std::string BackdropFor(int levelID) const;
};
