#pragma once
// A translucent copy of the hero that follows a stored run frame by frame:
// the personal best's run, and the verified global record's run (tinted
// otherwise). It lives in records/ beside the runs it draws, not in
// effects/: what it shows is a record, and it is made by the level
// controller from the run store and the best-time server.
//
// It is drawn and nothing else: no body, no collider, no trigger, no random
// numbers, so a level plays out the same with or without ghosts.
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/input/Replay.h"

class LevelController;

class Ghost : public engine::Behaviour {
public:
    ENGINE_COMPONENT(Ghost)

    // Personal best: sky blue; global record: gold. Faint (alpha 0.4) and
    // clearly tinted, so a ghost never reads as a second hero.
    static inline const engine::Color PERSONAL_TINT{0.35f, 0.75f, 1.0f, 0.4f};
    static inline const engine::Color GLOBAL_TINT{1.0f, 0.75f, 0.15f, 0.4f};

    // The ghost of `run` in the running level (none when the run holds no
    // positions or the level has no hero to copy).
    static Ghost* Spawn(const engine::Replay& run, engine::Color tint, const std::string& name);

    void LateUpdate() override;

    // Where the ghost is after frame `frame` of the level (1 = the first frame after the load).
    engine::Vec2 PositionAt(size_t frame) const;

private:
    std::vector<engine::Vec2> path;  // after each frame of the run, positions carried over gaps
    engine::Ref<LevelController> level;
};
