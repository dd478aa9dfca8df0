#pragma once
// One portal of a numbered pair: the hero, the goal creature or an enemy
// touching it is moved onto the partner portal, which then stays closed for
// a moment so the traveller is not sent straight back.
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace engine {
class Collider;
class Sprite;
class TextLabel;
}  // namespace engine
class SFXManager;

class Portal : public engine::Behaviour {
public:
    ENGINE_COMPONENT(Portal)
    void Configure(engine::PropReader& r) override;
    ENGINE_FIELDS(portalNumber, blockPortalSeconds, portalNumberText, blockedPortalSprite, portalVFX, trailEffect)

    int portalNumber = 0;          // pair id: exactly two portals of a level share it
    float blockPortalSeconds = 1;  // scaled seconds an arrival portal stays closed
    engine::Ref<engine::TextLabel> portalNumberText;
    std::string blockedPortalSprite;  // image shown while closed
    std::string portalVFX;            // template of the arrival burst
    std::string trailEffect;          // template of the streak between the pair
    std::string openPortalSprite;     // the portal's own image, taken at start
    engine::Ref<Portal> counterPortal;
    engine::Ref<SFXManager> sFXManager;
    bool isBlocked = false;

    void Start() override;
    void OnTriggerEnter2D(engine::Collider& other) override;
    void OnTriggerStay2D(engine::Collider& other) override;

    int GetPortalNumber() const { return portalNumber; }
    void SearchCounterPortal();
    void Teleport(engine::Collider& col);
    void BlockPortal();
    void SpawnTrailEffect();

    // Hero, goal creature or enemy: the only travellers.
    static bool CanTravel(const engine::Collider& col);
    // The text form of a position in the log: "(1.00, 2.00, 0.00)".
    static std::string PositionText(engine::Vec3 p);

private:
    engine::Routine WaitToOpenPortal(float seconds);
    engine::Sprite* PortalSprite() const;
};
