#include "story/IntroTuffinDetectWall.h"

#include "engine/core/Runtime.h"
#include "engine/physics/Physics.h"
#include "story/PlayerIntroMovement.h"

void IntroTuffinDetectWall::Awake() { introTuffin = engine::Scenes().Active().FindObjectOfType<PlayerIntroMovement>(); }

// Contacts come after the step's movement, so this wins over its "isWalking".
void IntroTuffinDetectWall::OnTriggerStay2D(engine::Collider& other) {
    if (introTuffin && other.Owner().CompareTag("Block")) introTuffin->IdleAnimation();
}
