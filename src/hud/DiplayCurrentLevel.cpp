/*
 * Completes the level banner's label and slides its rectangle. Awake hides the label and starts
 * two independent routines: one adds the number and shows the label, the other waits and slides
 * the rectangle back up.
 */
#include "hud/DiplayCurrentLevel.h"

#include "engine/core/Data.h"
#include "engine/core/Runtime.h"
#include "engine/interface/RectTransform.h"
#include "engine/interface/TextLabel.h"
#include "engine/interface/UiTweens.h"
#include "hud/LabelToken.h"

void DiplayCurrentLevel::Configure(engine::PropReader& r) { ReadFields(r); }

void DiplayCurrentLevel::Awake() {
    text = Owner().GetComponent<engine::TextLabel>();
    // Hidden until the number is in: "Level" alone is never drawn.
    if (text) text->SetEnabled(false);
    StartRoutine(LoadLevelNumber());
    if (!parentPosition) return;
    engine::RectTransform& rect = *parentPosition;
    // Read before the shift below, since both slides derive from it: a rest y of -50 starts at
    // 150, drops to -50 and later returns to 150.
    const engine::Vec2 rest = rect.anchoredPosition;
    rect.anchoredPosition = {rest.x, rest.y + DROP_HEIGHT};
    engine::TweenAnchorPosY(rect, rest.y, SLIDE_SECONDS).SetEase(engine::Ease::OutElastic);
    StartRoutine(WaitToSwitchOffDisplay(rest.y + DROP_HEIGHT));
}

engine::Routine DiplayCurrentLevel::LoadLevelNumber() {
    co_await engine::WaitForSeconds{0.01f};
    if (!text) co_return;
    text->SetEnabled(true);
    const std::string id = std::to_string(engine::Scenes().Active().BuildIndex());
    if (auto* token = LabelToken(Owner(), "LEVEL")) {
        token->SetValue(id);
        co_return;
    }
    // Without a token, the displayed word is read before the message is cleared, so it survives as
    // plain text.
    text->SetText(text->DisplayText() + " " + id);
    text->SetMessage("");
}

engine::Routine DiplayCurrentLevel::WaitToSwitchOffDisplay(float targetPositionY) {
    // Counted from Awake, so 5 seconds include the 0.5 second drop.
    co_await engine::WaitForSeconds{static_cast<float>(displaySeconds)};
    if (parentPosition) engine::TweenAnchorPosY(*parentPosition, targetPositionY, SLIDE_SECONDS).SetEase(engine::Ease::InElastic);
}
