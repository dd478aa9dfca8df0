#include "effects/GameBackground.h"

#include "effects/Singelton.h"
#include "engine/Data.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"

void GameBackground::Configure(engine::PropReader& r) {
    r.ReadComponent("bkg", bkg);
    r.ReadComponent("groundbkg", groundbkg);
    r.ReadComponent("ground", ground);
    r.Read("spriteBKG01", spriteBKG01);
    r.Read("spriteBKG02", spriteBKG02);
    r.Read("spriteBKG03", spriteBKG03);
    r.Read("spriteBKG04", spriteBKG04);
    r.Read("spriteBKG05", spriteBKG05);
}

void GameBackground::Awake() { SetUpSingelton(); }

void GameBackground::SetUpSingelton() { Singelton::KeepFirst(*this); }

std::string GameBackground::BackdropFor(int levelID) const {
    // Level 3 shows the first backdrop with levels 1 and 2, so it looks the
    // same whichever level was played before it.
    if (levelID <= 3) return spriteBKG01;
    if (levelID <= 19) return spriteBKG02;
    if (levelID <= 40) return spriteBKG03;
    if (levelID <= 45) return spriteBKG04;
    if (levelID <= 50) return spriteBKG05;
    return {};
}

void GameBackground::UpdateGameBackground(int levelID) {
    std::string image = BackdropFor(levelID);
    if (!image.empty() && bkg) bkg->image = image;
}
