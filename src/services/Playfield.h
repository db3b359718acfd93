#pragma once

// The logical playfield every screen draws into, in px. The window shows it
// scaled to the largest 16:9 size that fits, over black bars.
constexpr unsigned kPlayfieldWidth = 640;
constexpr unsigned kPlayfieldHeight = 360;

// The same size as floats, for positions on the field.
constexpr float kFieldW = static_cast<float>(kPlayfieldWidth);
constexpr float kFieldH = static_cast<float>(kPlayfieldHeight);
