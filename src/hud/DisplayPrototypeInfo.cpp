#include "hud/DisplayPrototypeInfo.h"

#include "engine/Data.h"
#include "engine/Runtime.h"
#include "engine/ui/TextLabel.h"

void DisplayPrototypeInfo::Configure(engine::PropReader& r) { ReadFields(r); }

void DisplayPrototypeInfo::Awake() {
    if (versionText) versionText->SetText("v" + engine::App().version);
    if (levelText) levelText->SetText(engine::Scenes().Active().Name());
}
