#pragma once

#include <algorithm>
#include <cmath>

// The longest step the game takes for one frame, in s. A longer frame (a
// stall, a dragged window) counts as this long, so nothing jumps through a
// wall or skips a rule.
constexpr float kMaxFrameTime = 0.05f;

// A frame time a simulation can use: not a number, infinite or negative
// counts as 0, anything above kMaxFrameTime as kMaxFrameTime.
inline float usableFrameTime(float dt) {
    if (!std::isfinite(dt) || dt < 0.f)
        return 0.f;
    return std::min(dt, kMaxFrameTime);
}
