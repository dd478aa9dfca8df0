#include "records/ScreenTime.h"

#include <gtest/gtest.h>

TEST(ScreenTime, TwoDecimalsTiesToEvenShortestForm) {
    struct Case {
        float seconds;
        const char* shown;
    } cases[] = {
        {12.345f, "12.35"},  // stored slightly above 12.345
        {0.125f, "0.12"},    // an exact tie goes to the even digit
        {0.375f, "0.38"},   {7.5f, "7.5"}, {10.0f, "10"}, {9.999f, "10"}, {0.004f, "0"}, {0.0f, "0"}, {61.07f, "61.07"},
    };
    for (const Case& c : cases) EXPECT_EQ(ScreenTime(c.seconds), c.shown) << c.seconds;
}
