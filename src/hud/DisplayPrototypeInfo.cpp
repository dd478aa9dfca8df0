/*
 * Awake fills two optional labels once, so a version string of 1.2 reads "v1.2"; a label not set
 * is skipped.
 */
#include "hud/DisplayPrototypeInfo.h"

#include "engine/core/Data.h"
#include "engine/core/Runtime.h"
#include "engine/interface/TextLabel.h"

void DisplayPrototypeInfo::Configure(engine::PropReader& r) { ReadFields(r); }

void DisplayPrototypeInfo::Awake() {
    if (versionText) versionText->SetText("v" + engine::App().version);
    if (levelText) levelText->SetText(engine::Scenes().Active().Name());
}
