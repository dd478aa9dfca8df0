/*
 * Drives particle emitters through small JSON scenes: a test builds a scene, lets simulated time
 * pass and reads counts, lifetimes, positions, sizes or colours back from the component. Emitter
 * owns the runtime and keeps a raw pointer to the component inside it, so that pointer is good
 * only while the scene object lives. Several waits are chosen to fall a little before or after the
 * end of a cycle or a lifetime, so changing one of these numbers means working out the later ones
 * again.
 */
#include "engine/render/ParticleSystem.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Log.h"
#include "support/TestRuntime.h"

using engine::ParticleSystem;
using json = nlohmann::json;

namespace {

// One emitter at (1, 2) configured by `fields`.
struct Emitter {
    TestRuntime t;
    ParticleSystem* ps = nullptr;

    // gtest's ASSERT macros cannot be used in a constructor, so a scene that does not build is
    // noted with EXPECT and `ps` stays null.
    explicit Emitter(json fields, engine::RuntimeOptions o = {}) : t(o) {
        fields["type"] = "ParticleSystem";
        EXPECT_TRUE(t.BuildScene({{"objects", {{{"name", "Fx"}, {"position", {1, 2}}, {"components", {fields}}}}}}));
        ps = t.Find("Fx") ? t.Find("Fx")->GetComponent<ParticleSystem>() : nullptr;
    }
};

TEST(ParticleSystem, EmissionCounts) {
    // Lifetimes of 10 keep streamed particles alive, so the count is what was emitted: 30 a second
    // for 2 s gives 60 with `loop`, but 30 without it, as the cycle ends at 1 s. The looped burst
    // comes at 0, 0.5 and 1.0 s, so 1.2 s gives 3 x 5 = 15.
    struct Case {
        const char* name;
        json fields;
        double seconds;
        size_t expected;
    } cases[] = {
        {"a burst is thrown at once", {{"burst", 12}, {"lifetime", 0.5}}, 0, 12},
        {"burst particles die after their lifetime", {{"burst", 12}, {"lifetime", 0.5}}, 0.55, 0},
        {"a steady stream", {{"rate", 30}, {"duration", 1}, {"lifetime", 10}}, 1, 30},
        {"one cycle streams no more", {{"rate", 30}, {"duration", 1}, {"lifetime", 10}}, 2, 30},
        {"a loop streams on", {{"rate", 30}, {"duration", 1}, {"lifetime", 10}, {"loop", true}}, 2, 60},
        {"a loop repeats its burst", {{"burst", 5}, {"duration", 0.5}, {"lifetime", 10}, {"loop", true}}, 1.2, 15},
        {"the cap holds", {{"burst", 500}, {"maxParticles", 50}}, 0, 50},
        {"not played on awake", {{"burst", 5}, {"playOnAwake", false}}, 0.1, 0},
        {"a huge rate fills the cap", {{"rate", 1e30}, {"maxParticles", 40}, {"lifetime", 10}}, 0.1, 40},
        {"a tiny looping cycle fills the cap",
         {{"burst", 1}, {"duration", 1e-30}, {"loop", true}, {"maxParticles", 30}, {"lifetime", 10}},
         0.1,
         30},
    };
    // The last two cases ask for about 1e29 particles or cycles within 0.1 s. Work has to stop at
    // the cap too: stepping through them one by one would never finish.
    for (const Case& c : cases) {
        Emitter e(c.fields);
        ASSERT_NE(e.ps, nullptr) << c.name;
        e.t.Seconds(c.seconds);
        EXPECT_EQ(e.ps->ParticleCount(), c.expected) << c.name;
    }
}

TEST(ParticleSystem, PlayStopAndLifetimes) {
    Emitter e({{"burst", 20}, {"lifetime", 1}, {"lifetimeRandom", 0.5}, {"duration", 0.2}});
    EXPECT_TRUE(e.ps->IsEmitting());
    EXPECT_FLOAT_EQ(e.ps->MaxStartLifetime(), 1);
    for (const auto& p : e.ps->Particles()) {
        EXPECT_GE(p.lifetime, 0.5f);
        EXPECT_LE(p.lifetime, 1.0f);
    }
    e.t.Seconds(0.1);
    // The first 20 particles are still alive, so the new burst makes 40. The wait below ends 0.25
    // s after the start, past the first cycle's end at 0.2 s but only 0.15 s into the new one.
    e.ps->Play();
    EXPECT_EQ(e.ps->ParticleCount(), 40u) << "a running single cycle starts over with its burst";
    e.t.Seconds(0.15);
    EXPECT_TRUE(e.ps->IsEmitting()) << "the cycle was restarted";

    Emitter looped({{"burst", 20}, {"loop", true}, {"duration", 0.5}});
    looped.t.Seconds(0.1);
    looped.ps->Play();
    EXPECT_EQ(looped.ps->ParticleCount(), 20u) << "a running loop goes on as it is";

    // Now 0.3 s after the second Play, so emission is over. The next wait reaches 1.05 s, past the
    // longest lifetime of 1 s.
    e.t.Seconds(0.15);
    EXPECT_FALSE(e.ps->IsEmitting());
    EXPECT_TRUE(e.ps->IsAlive()) << "the particles outlive the emission";
    e.t.Seconds(0.75);
    EXPECT_FALSE(e.ps->IsAlive());

    e.ps->Play();
    EXPECT_EQ(e.ps->ParticleCount(), 20u) << "a finished effect plays again";
    // Stop alone ends emission and leaves living particles; passing true removes them as well.
    e.ps->Stop();
    EXPECT_EQ(e.ps->ParticleCount(), 20u);
    e.ps->Stop(true);
    EXPECT_EQ(e.ps->ParticleCount(), 0u);

    e.ps->Play();
    // No frame runs between these calls, so clearing and replaying must happen inside SetActive
    // itself.
    e.t.Find("Fx")->SetActive(false);
    EXPECT_EQ(e.ps->ParticleCount(), 0u) << "a switched-off effect shows nothing";
    e.t.Find("Fx")->SetActive(true);
    EXPECT_EQ(e.ps->ParticleCount(), 20u) << "and plays afresh when switched on";
}

TEST(ParticleSystem, SameSeedSameParticles) {
    auto run = [](uint64_t seed) {
        engine::RuntimeOptions o;
        o.seed = seed;
        Emitter e({{"rate", 50},
                   {"burst", 10},
                   {"lifetime", 2},
                   {"lifetimeRandom", 0.3},
                   {"startSpeed", {1, 3}},
                   {"radius", 0.5},
                   {"gravity", 4}},
                  o);
        e.t.Seconds(0.5);
        // Exact floats in list order: the same seed must give the same draws in the same sequence,
        // not just similar particles.
        std::vector<float> v;
        for (const auto& p : e.ps->Particles()) v.insert(v.end(), {p.position.x, p.position.y, p.lifetime});
        return v;
    };
    std::vector<float> a = run(7), b = run(7), c = run(8);
    // 10 from the burst and about 25 from the stream (50 a second for 0.5 s), three floats each;
    // the lower bound keeps two empty lists from passing as equal.
    ASSERT_GE(a.size(), 30u * 3);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
}

TEST(ParticleSystem, Motion) {
    // Straight along +x at 2 units/s, then with gravity from rest.
    Emitter e({{"burst", 1},
               {"direction", 0},
               {"spread", 0},
               {"startSpeed", {2, 2}},
               {"lifetime", 5},
               {"startSize", 0.4},
               {"endSize", 0},
               {"startColor", {1, 0, 0, 1}},
               {"endColor", {0, 0, 1, 0}}});
    // At 0.5 s of a 5 s life the particle is 10% through: x is 1 + 2 x 0.5 = 2, size 0.4 x 0.9,
    // red down to 0.9 and blue up to 0.1.
    e.t.Seconds(0.5);
    const auto& p = e.ps->Particles().at(0);
    EXPECT_NEAR(e.ps->WorldPosition(p).x, 2, 1e-3);
    EXPECT_NEAR(e.ps->WorldPosition(p).y, 2, 1e-3);
    EXPECT_NEAR(e.ps->SizeOf(p), 0.4f * 0.9f, 1e-3);
    EXPECT_NEAR(e.ps->ColorOf(p).r, 0.9f, 1e-3);
    EXPECT_NEAR(e.ps->ColorOf(p).b, 0.1f, 1e-3);

    // `position` is read directly and compared with the emitter's y of 2, so this also relies on
    // particles being stored in world space by default.
    Emitter fall({{"burst", 1}, {"startSpeed", {0, 0}}, {"gravity", 10}, {"lifetime", 5}});
    fall.t.Seconds(1);
    // About half of g t^2 (the per-frame step lands a little past it).
    EXPECT_NEAR(fall.ps->Particles().at(0).position.y, 2 - 5, 0.1);

    // World-space particles stay behind a moving emitter; local ones go along.
    for (bool world : {true, false}) {
        Emitter m({{"burst", 1}, {"startSpeed", {0, 0}}, {"lifetime", 5}, {"worldSpace", world}});
        // The burst was thrown at (1, 2) while the scene was built, before this move.
        m.t.Find("Fx")->SetLocalPosition({4, 2, 0});
        m.t.Frames(1);
        engine::Vec2 at = m.ps->WorldPosition(m.ps->Particles().at(0));
        EXPECT_EQ(at, world ? engine::Vec2(1, 2) : engine::Vec2(4, 2)) << "worldSpace " << world;
    }
}

TEST(ParticleSystem, CollisionsAndDestroyWhenDone) {
    // Thrown down onto a block below: with collisions the particle stays above it.
    for (bool collide : {true, false}) {
        // The block's top is at 0.5. At 4 units/s for 1 s a free particle goes from y 3 to about
        // -1, below the block's lower face at -0.5.
        TestRuntime t;
        json fx = {{"type", "ParticleSystem"}, {"burst", 1},    {"direction", -90},     {"spread", 0},
                   {"startSpeed", {4, 4}},     {"lifetime", 2}, {"collisions", collide}};
        ASSERT_TRUE(t.BuildScene(
            {{"objects",
              {{{"name", "Fx"}, {"position", {0, 3}}, {"components", {fx}}},
               {{"name", "Block"}, {"layer", "Block"}, {"components", {{{"type", "BoxCollider"}, {"size", {1, 1}}}}}}}}}));
        t.Seconds(1);
        float y = t.Find("Fx")->GetComponent<ParticleSystem>()->Particles().at(0).position.y;
        if (collide) EXPECT_GT(y, 0.5f);
        else EXPECT_LT(y, -0.5f);
    }

    Emitter e({{"burst", 3}, {"lifetime", 0.3}, {"duration", 0.1}, {"destroyWhenDone", true}});
    // At 0.2 s emission has ended but the particles live until 0.3 s, so the object must stay; by
    // 0.4 s it must be gone, and `e.ps` with it.
    e.t.Seconds(0.2);
    EXPECT_NE(e.t.Find("Fx"), nullptr);
    e.t.Seconds(0.2);
    EXPECT_EQ(e.t.Find("Fx"), nullptr);

    TestRuntime bad;
    // One unknown name fails the whole scene, even beside a known one, and the message gives the
    // path to the field.
    EXPECT_FALSE(bad.BuildScene(
        {{"objects", {{{"components", {{{"type", "ParticleSystem"}, {"collisionLayers", {"Block", "Lava"}}}}}}}}}));
    EXPECT_TRUE(
        engine::Log::Contains("Test Scene: objects[0].components[0] (ParticleSystem).collisionLayers: unknown layer \"Lava\""));
}

}  // namespace
