#include "hud/DisplayVersion.h"

#include "engine/core/Runtime.h"
#include "engine/interface/TextLabel.h"

// Hidden until completed: the bare word is never drawn.
void DisplayVersion::OnEnable() {
    if (auto* label = Owner().GetComponent<engine::TextLabel>()) label->SetEnabled(false);
    StartRoutine(ShowVersion());
}

engine::Routine DisplayVersion::ShowVersion() {
    co_await engine::WaitForSeconds{0.01f};
    auto* label = Owner().GetComponent<engine::TextLabel>();
    if (!label) co_return;
    label->SetEnabled(true);
    // The translated word becomes plain text: the suffix is not translated.
    label->SetText(label->DisplayText() + ": " + engine::App().version);
    label->SetMessage("");
}
