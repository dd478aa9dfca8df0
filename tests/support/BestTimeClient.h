#pragma once
// For tests that drive the game's best-time client against a test server:
// pointing the game at it, a level to ask from, and waiting for its
// transfers to end.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "engine/net/Http.h"
#include "engine/net/Settings.h"
#include "levels/LevelController.h"
#include "support/TestRuntime.h"

// Until replaced again (engine::Settings::Replace({}) forgets the server).
inline void UseBestTimeServer(const std::string& url, const std::string& secret) {
    engine::Settings settings;
    settings.server = url;
    settings.secret = secret;
    engine::Settings::Replace(settings);
}

// Frames until every transfer has ended, then one more so the routines
// waiting on them resume. The bound only ends a broken run; false when
// transfers were still running at it.
inline bool FinishTransfers(TestRuntime& test, std::chrono::seconds bound = std::chrono::seconds(60)) {
    const auto giveUp = std::chrono::steady_clock::now() + bound;
    while (engine::Http().ActiveCount() > 0 && std::chrono::steady_clock::now() < giveUp) {
        test.Frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const bool finished = engine::Http().ActiveCount() == 0;
    test.Frames(1);
    return finished;
}

// A scene holding only a level controller for `levelID`: enough to find,
// add and replace times the way a finished level does.
inline LevelController& BareLevel(TestRuntime& test, int levelID, bool story = false) {
    nlohmann::json doc = {
        {"objects", {{{"name", "Level"}, {"components", {{{"type", "LevelController"}, {"storyLevel", story}}}}}}}};
    EXPECT_TRUE(test.BuildScene(doc, "Level", levelID));
    return *test.Find("Level")->GetComponent<LevelController>();
}
