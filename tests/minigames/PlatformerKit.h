#pragma once

#include "minigames/PlatformerMode.h"
#include "services/PadInput.h"
#include "support/PadRig.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Hand-built Platform Leap worlds and a frame driver for the tests.

using Tile = PlatformerMode::TileId;

// Character of a tile in a drawn grid: '.' Empty, '#' Ground, '=' Platform,
// 'B' Block, 'C' Castle, 'M' CastleMarker.
inline Tile tileFromChar(char c) {
    switch (c) {
    case '#':
        return Tile::Ground;
    case '=':
        return Tile::Platform;
    case 'B':
        return Tile::Block;
    case 'C':
        return Tile::Castle;
    case 'M':
        return Tile::CastleMarker;
    default:
        return Tile::Empty;
    }
}

inline char charFromTile(Tile t) {
    static const char kChars[6] = {'.', '#', '=', 'B', 'C', 'M'};
    const int v = static_cast<int>(t);
    return v >= 0 && v < 6 ? kChars[v] : '?';
}

// An empty world of width x 22 tiles with no castle; with ground, rows 19 to
// 21 of every column are Ground.
inline void makeWorld(PlatformerMode& m, int width, bool ground = true) {
    m.gridWidth = width;
    m.gridHeight = PlatformerMode::kRows;
    m.tiles.assign(static_cast<std::size_t>(width * m.gridHeight), Tile::Empty);
    m.castleCol = 0;
    m.castleGoalX = 1.0e9f; // no goal unless a test sets one
    if (ground)
        for (int x = 0; x < width; ++x)
            for (int y = 19; y < 22; ++y)
                m.setTile(x, y, Tile::Ground);
}

// Writes the drawn rows into the grid: rows[0] is row `topRow`, and
// character i of a row is column `leftCol` + i.
inline void paint(PlatformerMode& m, int leftCol, int topRow, const std::vector<std::string>& rows) {
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t i = 0; i < rows[r].size(); ++i)
            m.setTile(leftCol + static_cast<int>(i), topRow + static_cast<int>(r), tileFromChar(rows[r][i]));
}

// The grid as drawn rows, the inverse of paint.
inline std::vector<std::string> picture(const PlatformerMode& m, int leftCol, int topRow, int cols,
                                        int rowCount) {
    std::vector<std::string> rows;
    for (int y = topRow; y < topRow + rowCount; ++y) {
        std::string line;
        for (int x = leftCol; x < leftCol + cols; ++x)
            line += charFromTile(m.tileAt(x, y));
        rows.push_back(line);
    }
    return rows;
}

inline void setColumn(PlatformerMode& m, int x, int fromRow, int toRow, Tile t) {
    for (int y = fromRow; y <= toRow; ++y)
        m.setTile(x, y, t);
}

// A run in Play on a flat world of `width` columns: the runner stands on the
// ground at world x, visible (not invulnerable), with no mobs or traps. The
// goal lies beyond the world unless a test places it.
inline void startPlayOnFlatWorld(PlatformerMode& m, float x = 200.f, int width = 120) {
    m.begin(3);
    makeWorld(m, width);
    m.mobs.clear();
    m.pickups.clear();
    m.traps.clear();
    m.decor.clear();
    m.particles.clear();
    m.crashSparks.clear();
    m.phase = PlatformerMode::Phase::Play;
    m.phaseTimer = 0.f;
    m.playTime = 0.f;
    m.playerSize = {10.f, 18.f};
    m.playerPos = {x, 304.f};
    m.playerVel = {0.f, 0.f};
    m.onGround = true;
    m.invulnerable = false;
    m.invulnerableTimer = 0.f;
    m.crashed = true;
    m.transformProgress = 1.f;
    m.crashShake = 0.f;
    m.mobSpawnTimer = 1.0e9f; // no timed mob drops unless a test wants them
}

// Tests that drive Pad through a device state, frame by frame, as the game
// does: Pad::update, then the minigame's update.
class PlatformerPadTest : public ::testing::Test {
protected:
    void frame(PlatformerMode& m, float dt = 1.f / 60.f) {
        Pad::update();
        m.update(dt, nullptr);
    }
    void frames(PlatformerMode& m, int n, float dt = 1.f / 60.f) {
        for (int i = 0; i < n; ++i)
            frame(m, dt);
    }
    void hold(sf::Keyboard::Key key, bool down = true) { pad.keys[static_cast<std::size_t>(key)] = down; }
    void plugPad() { plugXboxPad(pad); }

    InputSeam seam;
    PadDeviceState& pad = seam.pad;
};
