#include "hud/DisplayVersion.h"

#include "engine/core/Runtime.h"
#include "engine/interface/TextLabel.h"

void DisplayVersion::OnEnable() { StartRoutine(ShowVersion()); }

engine::Routine DisplayVersion::ShowVersion() {
    co_await engine::WaitForSeconds{0.01f};
    auto* label = Owner().GetComponent<engine::TextLabel>();
    if (!label) co_return;
    // The translated word becomes plain text: the suffix is not translated.
    label->SetText(label->DisplayText() + ": " + engine::App().version);
    label->SetMessage("");
}
