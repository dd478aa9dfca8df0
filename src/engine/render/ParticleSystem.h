#pragma once
// A particle effect: small pictures thrown out of the object in bursts or a
// steady stream, each living for a while as it flies, falls, grows or
// shrinks and changes colour. Random choices come from the engine's seeded
// generator, so a run with the same seed throws the same particles.
//
// Keys (defaults in brackets):
//   "image" ["particle_round"], "additive" [false], "order" [40]
//   "duration" [1]        seconds of one emission cycle
//   "loop" [false]        cycles repeat until Stop()
//   "rate" [0]            particles per second during a cycle
//   "burst" [0]           particles thrown at the start of each cycle
//   "maxParticles" [100]  alive at once; further emissions are dropped
//   "lifetime" [1]        seconds each particle lives at most
//   "lifetimeRandom" [0]  0..1: each lifetime is shortened by up to this share
//   "startSpeed" [[1, 2]] units per second, a random value in [min, max]
//   "direction" [90]      degrees (0 = +x, 90 = up), turned with the object
//   "spread" [360]        width in degrees of the cone around "direction"
//   "radius" [0]          particles start anywhere within this circle
//   "gravity" [0]         units per second squared, downwards (negative rises)
//   "collisions" [false]  particles bounce off solid colliders of
//   "collisionLayers" [["Block", "Ground", "Solid"]], keeping "bounce" [0.4]
//                         of their speed (one started inside a collider flies
//                         out of it freely)
//   "startSize" [0.2], "endSize" [0.2]      world units across
//   "startColor" [white], "endColor" [white with alpha 0]
//   "worldSpace" [true]   particles stay where thrown when the object moves
//                         (false: they move along with it)
//   "playOnAwake" [true]  plays each time the object is enabled
//   "destroyWhenDone" [false]  removes the object once played and empty
// Runs on scaled time: a pause freezes the particles.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/physics/Physics.h"

namespace engine {

class ParticleSystem : public Behaviour {
public:
    ENGINE_COMPONENT(ParticleSystem)
    void Configure(PropReader& r) override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    struct Particle {
        Vec2 position;  // world, or relative to the object when not worldSpace
        Vec2 velocity;
        float age = 0;
        float lifetime = 1;
    };

    // Starts an emission cycle with its burst. A single cycle still running
    // starts over (each punch gets its burst); a running loop goes on as it is.
    void Play();
    // Ends emission; live particles fly on unless `clear`.
    void Stop(bool clear = false);
    void Clear() { particles.clear(); }
    // Throws `count` particles now (up to maxParticles).
    void Emit(int count);
    // Advances the simulation by `seconds` (the frame does this itself).
    void Simulate(float seconds);

    bool IsEmitting() const { return emitting; }
    // Longest life a particle can start with (seconds).
    float MaxStartLifetime() const { return lifetime; }
    // Emitting or particles still alive.
    bool IsAlive() const { return emitting || !particles.empty(); }
    size_t ParticleCount() const { return particles.size(); }
    const std::vector<Particle>& Particles() const { return particles; }

    // Drawing values of a particle.
    Vec2 WorldPosition(const Particle& p) const;
    float SizeOf(const Particle& p) const;
    Color ColorOf(const Particle& p) const;

    std::string image = "particle_round";
    bool additive = false;
    int order = 40;
    float duration = 1;
    bool loop = false;
    float rate = 0;
    int burst = 0;
    int maxParticles = 100;
    float lifetime = 1;
    float lifetimeRandom = 0;
    Vec2 startSpeed{1, 2};
    float direction = 90;
    float spread = 360;
    float radius = 0;
    float gravity = 0;
    bool collisions = false;
    std::vector<std::string> collisionLayers{"Block", "Ground", "Solid"};
    float bounce = 0.4f;
    float startSize = 0.2f, endSize = 0.2f;
    Color startColor{1, 1, 1, 1};
    Color endColor{1, 1, 1, 0};
    bool worldSpace = true;
    bool playOnAwake = true;
    bool destroyWhenDone = false;

private:
    // Collides against the colliders of `castRegion` (found this frame).
    void Move(Particle& p, float dt, uint32_t mask) const;
    // What turns a particle's position into a world one.
    Vec2 MoveOffset() const;

    std::vector<Particle> particles;
    bool emitting = false;
    bool played = false;
    bool destroyRequested = false;
    float cycleTime = 0;
    float rateCarry = 0;                  // fractional particles owed by the steady stream
    PhysicsWorld::CastRegion castRegion;  // this frame's colliders near the particles
};

}  // namespace engine
