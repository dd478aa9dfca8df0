#include <gtest/gtest.h>

#include "platform/GamepadDetection.h"
#include "support/TestRuntime.h"

// Names the engine reports: 33 characters for an Xbox One pad, 19 for a PS4 pad.
static const std::string XBOX = "Controller (Xbox One For Windows)";
static const std::string PS4 = "Wireless Controller";

TEST(GamepadDetection, FirstRecognisedNameDecides) {
    struct Case {
        std::vector<std::vector<std::string>> checks;  // successive checks
        bool enabled;
        std::string type;
    } cases[] = {
        {{{XBOX}}, true, "XBOX_ONE"},
        {{{PS4}}, true, "PS4"},
        {{{XBOX, PS4}}, true, "XBOX_ONE"},
        {{{PS4, XBOX}}, true, "PS4"},
        {{{"", XBOX}}, false, ""},                     // an empty slot first switches it off
        {{{XBOX}, {"Joystick 1"}}, true, "XBOX_ONE"},  // unrecognised names keep the decision
        {{{XBOX}, {}}, true, "XBOX_ONE"},
        {{{PS4}, {""}}, false, "PS4"},        // off, but the kind stays
        {{{XBOX}, {""}}, false, "XBOX_ONE"},  // the pad was unplugged
        {{{"Joystick 1"}}, false, ""},
    };
    for (const Case& c : cases) {
        GamepadDetection g;
        for (auto& names : c.checks) g.CheckNames(names);
        EXPECT_EQ(g.gamepadEnabled, c.enabled)
            << c.checks.size() << " checks, first " << (c.checks[0].empty() ? "" : c.checks[0][0]);
        EXPECT_EQ(g.controllerType, c.type);
    }
}
