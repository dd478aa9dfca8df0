#pragma once
// The collider of a scene object by path, for calling contact hooks directly.
#include <string>

#include "engine/core/SceneObject.h"
#include "engine/physics/Physics.h"
#include "support/TestRuntime.h"

inline engine::Collider& ColliderOf(TestRuntime& t, const std::string& path) {
    return *t.Find(path)->GetComponent<engine::Collider>();
}
