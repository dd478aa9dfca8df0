#include "engine/core/FeedbackPlayer.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "engine/core/Data.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/render/Renderer.h"

namespace engine {

namespace {

// Cameras being shaken: the offset each had before the first shake began
// and the players shaking it now. The offset is rebuilt from these every
// time, so overlapping shakes never leave a residue behind.
struct ShakenCamera {
    Ref<Camera> camera;
    Vec2 rest;
    std::vector<Ref<FeedbackPlayer>> shakers;
};

// Cameras gone with their scene drop out on every look-up.
std::vector<ShakenCamera>& Shaken() {
    static std::vector<ShakenCamera> list;
    std::erase_if(list, [](const ShakenCamera& s) { return !s.camera; });
    return list;
}

std::vector<ShakenCamera>::iterator SlotOf(std::vector<ShakenCamera>& list, Camera& cam) {
    return std::find_if(list.begin(), list.end(), [&](const ShakenCamera& s) { return s.camera.Get() == &cam; });
}

void Reapply(ShakenCamera& s) {
    Vec2 sum = s.rest;
    for (auto& f : s.shakers)
        if (f) sum = sum + f->ShakeNow();
    s.camera->shakeOffset = sum;
}

}  // namespace

void FeedbackPlayer::Configure(PropReader& r) {
    r.Read("shakeDuration", shakeDuration);
    r.Read("shakeAmplitude", shakeAmplitude);
    r.Read("flashDuration", flashDuration);
    r.Read("flashColor", flashColor);
    r.Read("punchDuration", punchDuration);
    r.Read("punchTarget", punchTarget);
    r.Read("punchScale", punchScale);
    r.Read("punchVibrato", punchVibrato);
    r.Read("punchElasticity", punchElasticity);
}

void FeedbackPlayer::PlayFeedbacks() {
    // Effects run from this player's frame hook, which a switched-off player lacks.
    if (!IsActiveAndEnabled()) return;
    if (shakeDuration > 0) {
        Camera* cam = Camera::Main();
        if (cam && shakeCamera.Get() != cam) EndShake();
        if (cam) {
            auto& list = Shaken();
            auto slot = SlotOf(list, *cam);
            if (slot == list.end()) slot = list.insert(list.end(), {cam, cam->shakeOffset, {}});
            if (std::find(slot->shakers.begin(), slot->shakers.end(), Ref<FeedbackPlayer>(this)) == slot->shakers.end())
                slot->shakers.emplace_back(this);
            shakeCamera = cam;
            shakeLeft = shakeDuration;
        }
    }
    if (flashDuration > 0) flashLeft = flashDuration;
    if (punchDuration > 0) {
        SceneObject* target = punchTarget ? punchTarget.Get() : OwnerPtr();
        // A punch still swinging first snaps back, so repeats never drift.
        punch.Kill(true);
        if (target) punch = Tweens().PunchScale(*target, punchScale, punchDuration, punchVibrato, punchElasticity).SetUnscaled();
    }
}

void FeedbackPlayer::Update() {
    float dt = CurrentTime().unscaledDeltaTime;
    if (shakeLeft > 0) {
        shakeLeft -= dt;
        if (shakeLeft <= 0 || !shakeCamera) {
            EndShake();
        } else {
            // A random jolt each frame, shrinking as the shake runs out.
            Random& rng = Rng();
            float a = rng.Range(0.0f, 2 * std::numbers::pi_v<float>);
            float d = shakeAmplitude * (shakeLeft / shakeDuration) * std::sqrt(rng.Value());
            shakeNow = {std::cos(a) * d, std::sin(a) * d};
            auto& list = Shaken();
            auto slot = SlotOf(list, *shakeCamera);
            if (slot != list.end()) Reapply(*slot);
        }
    }
    if (flashLeft > 0) flashLeft = std::max(0.0f, flashLeft - dt);
}

void FeedbackPlayer::EndShake() {
    shakeLeft = 0;
    shakeNow = {};
    Camera* cam = shakeCamera.Get();
    shakeCamera.Reset();
    if (!cam) return;
    auto& list = Shaken();
    auto slot = SlotOf(list, *cam);
    if (slot == list.end()) return;
    std::erase_if(slot->shakers, [this](const Ref<FeedbackPlayer>& f) { return !f || f.Get() == this; });
    if (slot->shakers.empty()) {
        cam->shakeOffset = slot->rest;
        list.erase(slot);
    } else {
        Reapply(*slot);
    }
}

void FeedbackPlayer::StopFeedbacks() {
    EndShake();
    flashLeft = 0;
    punch.Kill(true);
}

void FeedbackPlayer::OnDisable() { StopFeedbacks(); }

bool FeedbackPlayer::IsPlaying() const { return shakeLeft > 0 || flashLeft > 0 || punch.IsActive(); }

Color FeedbackPlayer::FlashColor() const {
    Color c = flashColor;
    c.a = flashDuration > 0 && flashLeft > 0 ? flashColor.a * (flashLeft / flashDuration) : 0;
    return c;
}

}  // namespace engine
