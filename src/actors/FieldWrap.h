#pragma once

// Wraps one coordinate of an actor that leaves the field entirely before it
// comes back: past -margin it gains size + 2 margin, and afterwards past
// size + margin it loses as much. The low side is tested first, so a value
// moved up is never moved straight back.
inline float wrapPastMargin(float v, float size, float margin) {
    if (v < -margin)
        v += size + 2.f * margin;
    if (v > size + margin)
        v -= size + 2.f * margin;
    return v;
}
