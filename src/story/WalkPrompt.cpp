/*
 * Counts the time since the last input and shows or hides one prompt object by what the hero may
 * do and does. Update samples the input, asks HeroFree and HeroWalks afresh, and keeps no shown
 * flag besides the prompt's own active state, which Awake first sets to off. A missing hero
 * answers false to both questions, so the prompt stays hidden.
 */
#include "story/WalkPrompt.h"

#include "engine/core/Data.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "player/Player.h"
#include "story/EndCollision.h"
#include "story/PlayerIntroMovement.h"

void WalkPrompt::Configure(engine::PropReader& r) { ReadFields(r); }

void WalkPrompt::Awake() {
    ending = engine::Scenes().Active().FindObjectOfType<EndCollision>();
    if (!hero) engine::Log::Error("WalkPrompt on '" + Owner().name + "' has no hero");
    if (prompt) prompt->SetActive(false);
}

bool WalkPrompt::HeroFree() const {
    if (!hero || !hero->ActiveInHierarchy()) return false;
    if (ending && ending->touchedTuffin) return false;
    // An intro component decides alone: Player is not asked, even when the intro is disabled.
    if (auto* intro = hero->GetComponent<PlayerIntroMovement>())
        return intro->IsActiveAndEnabled() && intro->isMoving && intro->isGrounded;
    if (auto* player = hero->GetComponent<Player>()) return player->IsActiveAndEnabled() && !player->died && player->isGrounded;
    return false;
}

bool WalkPrompt::HeroWalks() const {
    if (!hero) return false;
    if (auto* intro = hero->GetComponent<PlayerIntroMovement>()) return intro->horizontal != 0;
    if (auto* player = hero->GetComponent<Player>()) return player->horizontal != 0;
    return false;
}

void WalkPrompt::Update() {
    if (!prompt) return;
    const engine::InputFrame& input = engine::Input().Capture();
    const bool anyInput = !input.keys.empty() || !input.buttons.empty() || !input.axes.empty() || !input.touches.empty() ||
                          !input.mouseButtons.empty();
    // Counting goes on while the hero is held, so after a long hold without input the prompt shows
    // in the frame that frees the hero.
    idle = anyInput ? 0 : idle + engine::CurrentTime().DeltaTime();
    const bool free = HeroFree(), walks = HeroWalks();
    if (prompt->ActiveSelf()) {
        if (!free || walks) prompt->SetActive(false);
    } else if (free && !walks && idle >= idleSeconds) {
        prompt->SetActive(true);
    }
}
