#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/Data.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/physics/Layers.h"
#include "engine/physics/Physics.h"

namespace engine {

void ParticleSystem::Configure(PropReader& r) {
    r.Read("image", image);
    r.Read("additive", additive);
    r.Read("order", order);
    r.Read("duration", duration);
    r.Read("loop", loop);
    r.Read("rate", rate);
    r.Read("burst", burst);
    r.Read("maxParticles", maxParticles);
    r.Read("lifetime", lifetime);
    r.Read("lifetimeRandom", lifetimeRandom);
    r.Read("startSpeed", startSpeed);
    r.Read("direction", direction);
    r.Read("spread", spread);
    r.Read("radius", radius);
    r.Read("gravity", gravity);
    r.Read("collisions", collisions);
    r.Read("collisionLayers", collisionLayers);
    r.Read("bounce", bounce);
    for (auto& name : collisionLayers)
        if (Layers::Find(name) < 0) r.Fail("collisionLayers", "unknown layer \"" + name + "\"");
    r.Read("startSize", startSize);
    r.Read("endSize", endSize);
    r.Read("startColor", startColor);
    r.Read("endColor", endColor);
    r.Read("worldSpace", worldSpace);
    r.Read("playOnAwake", playOnAwake);
    r.Read("destroyWhenDone", destroyWhenDone);
    if (duration <= 0) r.Fail("duration", "must be above 0");
    if (lifetime <= 0) r.Fail("lifetime", "must be above 0");
    if (lifetimeRandom < 0 || lifetimeRandom > 1) r.Fail("lifetimeRandom", "must lie in 0..1");
    if (maxParticles < 0) r.Fail("maxParticles", "must not be negative");
}

void ParticleSystem::OnEnable() {
    if (playOnAwake) Play();
}

void ParticleSystem::OnDisable() {
    // A switched-off effect shows nothing; enabling it again starts afresh.
    Stop(true);
}

void ParticleSystem::Play() {
    if (emitting && loop) return;
    emitting = true;
    played = true;
    cycleTime = 0;
    rateCarry = 0;
    if (burst > 0) Emit(burst);
}

void ParticleSystem::Stop(bool clear) {
    emitting = false;
    if (clear) particles.clear();
}

void ParticleSystem::Emit(int count) {
    if (!OwnerPtr()) return;
    Random& rng = Rng();
    const Vec2 origin = Owner().Position().xy();
    const float base = direction + Owner().Rotation();
    for (int i = 0; i < count && static_cast<int>(particles.size()) < maxParticles; ++i) {
        Particle p;
        p.lifetime = lifetimeRandom > 0 ? lifetime * (1 - rng.Range(0.0f, lifetimeRandom)) : lifetime;
        float angle = (base + rng.Range(-spread / 2, spread / 2)) * std::numbers::pi_v<float> / 180;
        float speed = rng.Range(startSpeed.x, startSpeed.y);
        p.velocity = {std::cos(angle) * speed, std::sin(angle) * speed};
        if (radius > 0) {
            float a = rng.Range(0.0f, 2 * std::numbers::pi_v<float>);
            float d = radius * std::sqrt(rng.Value());
            p.position = {std::cos(a) * d, std::sin(a) * d};
        }
        if (worldSpace) p.position = p.position + origin;
        particles.push_back(p);
    }
}

void ParticleSystem::Update() { Simulate(CurrentTime().frameDeltaTime); }

void ParticleSystem::Simulate(float dt) {
    if (dt <= 0) return;
    // An idle effect (most of them, most of the time) costs only this test.
    if (!particles.empty()) {
        uint32_t mask = 0;
        if (collisions)
            for (auto& name : collisionLayers)
                if (int i = Layers::Find(name); i >= 0) mask |= Layers::Bit(i);
        for (Particle& p : particles) {
            p.age += dt;
            p.velocity.y -= gravity * dt;
        }
        if (mask) {
            // One search of the physics tree for the box every move of this
            // frame lies in, instead of one per particle and axis.
            const Vec2 offset = MoveOffset();
            Vec2 lo{INFINITY, INFINITY}, hi{-INFINITY, -INFINITY};
            for (const Particle& p : particles) {
                const Vec2 at = p.position + offset, step = p.velocity * dt;
                for (Vec2 corner : {at, Vec2{at.x + step.x, at.y + step.y}}) {
                    lo = {std::min(lo.x, corner.x), std::min(lo.y, corner.y)};
                    hi = {std::max(hi.x, corner.x), std::max(hi.y, corner.y)};
                }
            }
            Physics().Region(lo, hi, mask, castRegion);
        }
        for (Particle& p : particles) Move(p, dt, mask);
        std::erase_if(particles, [](const Particle& p) { return p.age >= p.lifetime; });
    }

    if (emitting) {
        // A single cycle streams only until its end; a loop streams on.
        float streamed = loop ? dt : std::min(dt, std::max(0.0f, duration - cycleTime));
        cycleTime += dt;
        if (rate > 0) {
            // Owed particles past maxParticles would be dropped anyway; the cap
            // keeps a huge rate or frame from overflowing the count.
            rateCarry = std::min(rateCarry + rate * streamed, static_cast<float>(maxParticles) + 1);
            int n = static_cast<int>(std::floor(rateCarry + 1e-4f));
            rateCarry -= n;
            Emit(n);
        }
        if (loop) {
            // One burst per cycle ended this frame; a long frame ends at most
            // as many as could still be alive.
            for (int cycles = 0; cycleTime >= duration; ++cycles) {
                if (cycles > maxParticles) {
                    cycleTime = std::fmod(cycleTime, duration);
                    break;
                }
                cycleTime -= duration;
                if (burst > 0) Emit(burst);
            }
        } else if (cycleTime >= duration) {
            emitting = false;
        }
    }

    if (destroyWhenDone && played && !IsAlive() && !destroyRequested && OwnerPtr()) {
        destroyRequested = true;
        Owner().GetScene().Destroy(&Owner());
    }
}

void ParticleSystem::Move(Particle& p, float dt, uint32_t mask) const {
    Vec2 step = p.velocity * dt;
    if (!mask) {
        p.position = p.position + step;
        return;
    }
    // Axis by axis, so a particle meeting the side of a block bounces
    // sideways and one landing on top bounces up (blocks are boxes).
    Vec2 offset = MoveOffset();
    Vec2 at = p.position + offset;
    for (int axis = 0; axis < 2; ++axis) {
        float d = axis == 0 ? step.x : step.y;
        if (d == 0) continue;
        Vec2 to = axis == 0 ? Vec2{at.x + d, at.y} : Vec2{at.x, at.y + d};
        LineHit hit = castRegion.LineCast(at, to);
        // A hit at the very start means the particle began inside a collider.
        if (hit && hit.fraction > 0) {
            float& v = axis == 0 ? p.velocity.x : p.velocity.y;
            v = -v * bounce;
        } else {
            at = to;
        }
    }
    p.position = at - offset;
}

Vec2 ParticleSystem::MoveOffset() const { return worldSpace || !OwnerPtr() ? Vec2{} : Owner().Position().xy(); }

Vec2 ParticleSystem::WorldPosition(const Particle& p) const {
    return worldSpace || !OwnerPtr() ? p.position : p.position + Owner().Position().xy();
}

float ParticleSystem::SizeOf(const Particle& p) const {
    return Lerp(startSize, endSize, std::clamp(p.age / p.lifetime, 0.0f, 1.0f));
}

Color ParticleSystem::ColorOf(const Particle& p) const {
    return Color::Lerp(startColor, endColor, std::clamp(p.age / p.lifetime, 0.0f, 1.0f));
}

}  // namespace engine
