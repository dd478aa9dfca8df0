#pragma once
// Counts the one-shot sounds of a clip that appeared since the last call
// (`seen` remembers the ones already counted).
#include <cstdint>
#include <set>
#include <string>

#include "audio/SFXManager.h"
#include "engine/audio/Audio.h"
#include "engine/core/SceneObject.h"
#include "support/TestRuntime.h"

inline int NewOneShots(TestRuntime& t, std::set<uint64_t>& seen, const std::string& clip) {
    int n = 0;
    for (auto& r : t.scene().Roots())
        if (r->name == SFXManager::ONE_SHOT_NAME && seen.insert(r->InstanceId()).second)
            if (auto* s = r->GetComponent<engine::AudioSource>()) n += s->clip == clip;
    return n;
}
