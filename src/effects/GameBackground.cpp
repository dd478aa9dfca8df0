/*
 * UpdateGameBackground turns a level number into a range, the range into an image name, and puts
 * that name on the sprite. Awake decides whether this copy survives.
 */
#include "effects/GameBackground.h"

#include "effects/Singelton.h"
#include "engine/core/Data.h"
#include "engine/core/Scene.h"
#include "engine/render/Renderer.h"

void GameBackground::Configure(engine::PropReader& r) { ReadFields(r); }

void GameBackground::Awake() { SetUpSingelton(); }

// Counts GameBackground components, so objects carrying Singelton do not affect the result.
void GameBackground::SetUpSingelton() { Singelton::KeepFirst(*this); }

int GameBackground::BackdropRange(int levelID) {
    // Level 3 shows the first backdrop with levels 1 and 2, so it looks the
    // same whichever level was played before it.
    if (levelID <= 3) return 1;
    // The limits must stay in ascending order, each being the last level of its range: 19 gives 2,
    // 20 gives 3.
    if (levelID <= 19) return 2;
    if (levelID <= 40) return 3;
    if (levelID <= 45) return 4;
    if (levelID <= 50) return 5;
    return 0;
}

std::string GameBackground::BackdropFor(int levelID) const {
    switch (BackdropRange(levelID)) {
        case 1: return spriteBKG01;
        case 2: return spriteBKG02;
        case 3: return spriteBKG03;
        case 4: return spriteBKG04;
        case 5: return spriteBKG05;
        default: return {};
    }
}

void GameBackground::UpdateGameBackground(int levelID) {
    std::string image = BackdropFor(levelID);
    // An empty name, from range 0 or a blank field, keeps the current picture.
    if (!image.empty() && bkg) bkg->image = image;
}
