/*
 * Runs usableFrameTime over a table and compares exactly: NaN, both infinities and negative values
 * must give 0, values up to 0.05 pass unchanged, and larger finite ones become 0.05.
 */
#include "services/FrameTime.h"

#include <gtest/gtest.h>

#include <limits>

TEST(FrameTime, OddAndLongFramesBecomeAStepTheGameCanTake) {
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        float in, out;
    } rows[] = {
        {std::numeric_limits<float>::quiet_NaN(), 0.f},
        {inf, 0.f},
        {-inf, 0.f},
        {-0.01f, 0.f},
        {0.f, 0.f},
        {1.f / 60.f, 1.f / 60.f},
        {0.05f, 0.05f},
        {0.0501f, 0.05f},
        {3.f, 0.05f},
    };
    for (const auto& row : rows)
        EXPECT_EQ(usableFrameTime(row.in), row.out) << row.in;
}
