// Platform Leap's world: the tile grid and its queries, the level generator,
// the castle, and the scenery, traps and motes the generator places.
#include "minigames/PlatformerMode.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

using TileId = PlatformerMode::TileId;

const float kTwoPi = 6.28318f;

// The column or row of a world coordinate, floored. Values far outside any
// grid are pinned to -1 or a large column, which read as Empty like every
// other cell outside the grid.
int cellOf(float w) {
    const float c = std::floor(w / PlatformerMode::kTile);
    if (!(c >= -1.f))
        return -1;
    if (c > 1.0e6f)
        return 1000000;
    return static_cast<int>(c);
}

bool isPlatformOrBlock(TileId id) {
    return id == TileId::Platform || id == TileId::Block;
}

} // namespace

// random draws

int PlatformerMode::rnd(int n) {
    const int r = std::rand();
    return r % n;
}

float PlatformerMode::frac() {
    const int r = rnd(1000);
    return static_cast<float>(r) / 1000.f;
}

// tile grid

void PlatformerMode::setTile(int x, int y, TileId id) {
    if (x < 0 || y < 0 || x >= gridWidth || y >= gridHeight)
        return;
    tiles[static_cast<std::size_t>(x + y * gridWidth)] = id;
}

PlatformerMode::TileId PlatformerMode::tileAtWorld(float wx, float wy) const {
    return tileAt(cellOf(wx), cellOf(wy));
}

bool PlatformerMode::solidAt(float wx, float wy) const {
    return isSolidTile(tileAtWorld(wx, wy));
}

bool PlatformerMode::solidRect(const sf::FloatRect& r) const {
    const float left = r.left + 0.5f;
    const float right = r.left + r.width - 0.5f;
    const float top = r.top + 0.5f;
    const float bottom = r.top + r.height - 0.5f;
    const float mx = (left + right) / 2.f;
    return solidAt(left, top) || solidAt(right, top) || solidAt(left, bottom) || solidAt(right, bottom) ||
           solidAt(mx, top) || solidAt(mx, bottom);
}

// level generation

bool PlatformerMode::canPlacePlatformAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= gridWidth || y >= gridHeight)
        return false;
    if (isSolidTile(tileAt(x, y)))
        return false;
    for (int a = y - 1; a >= 0; --a) {
        if (isSolidTile(tileAt(x, a))) {
            if (y - a == 2)
                return false;
            break;
        }
    }
    for (int b = y + 1; b < gridHeight; ++b) {
        if (isSolidTile(tileAt(x, b))) {
            if (b - y == 2)
                return false;
            break;
        }
    }
    return true;
}

void PlatformerMode::ensureRunClearance() {
    for (int pass = 0; pass < 48; ++pass) {
        bool changed = false;
        for (int x = 0; x < gridWidth; ++x) {
            int a = -1; // row of the last solid tile met in this column
            for (int j = 0; j < gridHeight; ++j) {
                if (!isSolidTile(tileAt(x, j)))
                    continue;
                if (a < 0 || j - a != 2) {
                    a = j;
                } else if (isPlatformOrBlock(tileAt(x, a))) {
                    setTile(x, a, TileId::Empty);
                    a = -1;
                    changed = true;
                } else if (!isPlatformOrBlock(tileAt(x, j))) {
                    a = j; // a gap between two fixed tiles stays
                } else {
                    setTile(x, j, TileId::Empty);
                    changed = true;
                }
            }
        }
        if (!changed)
            return;
    }
}

void PlatformerMode::buildCastle(int c, int g) {
    castleCol = c;
    for (int x = c; x <= c + 11; ++x) {
        for (int y = g; y < gridHeight; ++y)
            setTile(x, y, TileId::Ground);
        for (int y = 0; y < g; ++y)
            if (isPlatformOrBlock(tileAt(x, y)))
                setTile(x, y, TileId::Empty);
    }

    const auto wall = [&](int row, int fromCol, int toCol) {
        for (int x = c + fromCol; x <= c + toCol; ++x)
            setTile(x, row, TileId::Castle);
    };
    wall(g - 9, 1, 1);
    wall(g - 9, 10, 10);
    wall(g - 8, 1, 2);
    wall(g - 8, 9, 10);
    for (const int battlement : {1, 2, 4, 6, 8, 9, 10})
        wall(g - 7, battlement, battlement);
    for (int row = g - 6; row <= g - 3; ++row)
        wall(row, 1, 10);
    // The two rows above the ground: the right wall only. Columns c + 1 to
    // c + 4 stay open as a gateway from the ground in front of the castle to
    // the door cells c + 5 and c + 6, so the door is reached on foot.
    for (int row = g - 2; row <= g - 1; ++row) {
        for (int x = c + 1; x <= c + 6; ++x)
            setTile(x, row, TileId::Empty);
        wall(row, 7, 10);
    }

    setTile(c + 10, g - 10, TileId::CastleMarker);
    castleGoalX = (static_cast<float>(c) + 5.5f) * kTile;
}

void PlatformerMode::prepareSafeLandingPad() {
    const int cols = std::min(gridWidth, 8);
    for (int x = 0; x < cols; ++x) {
        for (int y = 0; y <= 18; ++y)
            setTile(x, y, TileId::Empty);
        for (int y = kGroundRow; y < gridHeight; ++y)
            setTile(x, y, TileId::Ground);
    }
}

void PlatformerMode::seedAtmosphere() {
    // Size and twinkle speed of each parallax layer: base + frac() * span.
    struct Layer {
        float parallax, sizeBase, sizeSpan, twinkleBase, twinkleSpan;
    };
    static const Layer kLayers[3] = {
        {0.08f, 0.7f, 0.6f, 1.5f, 1.5f},
        {0.22f, 1.0f, 0.8f, 2.5f, 2.5f},
        {0.45f, 1.2f, 1.2f, 3.5f, 3.5f},
    };
    motes.clear();
    for (int i = 0; i < 120; ++i) {
        const int a = std::rand();
        const int b = std::rand();
        const int layer = rnd(3);
        const Layer& l = kLayers[layer];
        Mote m;
        m.parallax = l.parallax;
        m.size = l.sizeBase + frac() * l.sizeSpan;
        m.twinkleSpeed = l.twinkleBase + frac() * l.twinkleSpan;
        m.phase = frac() * kTwoPi;
        m.pos.x = static_cast<float>(a % 1000) / 1000.f * 640.f;
        m.pos.y = 4.f + static_cast<float>(b % 1000) / 1000.f * 255.2f;
        motes.push_back(m);
    }
}

void PlatformerMode::seedDecorAndTraps() {
    decor.clear();
    traps.clear();
    if (gridWidth < 9)
        return;

    // Row 19 when it can be stood on, else the lowest standable row from 18
    // up to 12; -1 for a column without one.
    const auto surfaceRow = [this](int col) {
        if (isStandable(col, kGroundRow))
            return kGroundRow;
        for (int y = 18; y >= 12; --y)
            if (isStandable(col, y))
                return y;
        return -1;
    };
    const auto footOf = [](int col, int row) {
        return sf::Vector2f((static_cast<float>(col) + 0.5f) * kTile, kTile * static_cast<float>(row));
    };

    for (int col = 4; col < gridWidth - 4; col += 1 + rnd(3)) {
        const int s = surfaceRow(col);
        if (s < 0)
            continue;
        if (rnd(100) >= 55)
            continue;
        Decor d;
        d.pos = footOf(col, s);
        d.scale = 0.7f + frac() * 0.65f;
        d.phase = frac() * kTwoPi;
        const int front = rnd(100);
        d.foreground = col > 7 && front < 35;
        const int k = rnd(100);
        d.kind = k < 30 ? 0 : k < 55 ? 1 : k < 70 ? 2 : k < 85 ? 4 : 3;
        decor.push_back(d);
    }

    if (gridWidth > 28) {
        for (int col = 14; col < gridWidth - 14; col += 4 + rnd(7)) {
            const int chance = rnd(100);
            const int s = surfaceRow(col);
            if (chance >= 38 || s < 0)
                continue;
            Trap mine;
            mine.kind = 0;
            mine.pos = footOf(col, s);
            mine.timer = frac() * kTwoPi;
            mine.width = 16.f;
            traps.push_back(mine);
        }
    }

    if (gridWidth > 32) {
        for (int col = 16; col < gridWidth - 16; col += 7 + rnd(9)) {
            const int chance = rnd(100);
            if (chance >= 28 || !isStandable(col, kGroundRow))
                continue;
            const int n = 2 + rnd(3);
            bool fits = true;
            for (int x = col; x < col + n; ++x)
                fits = fits && x < gridWidth && isStandable(x, kGroundRow);
            if (!fits)
                continue;
            Trap spikes;
            spikes.kind = 1;
            spikes.pos = {(static_cast<float>(col) + static_cast<float>(n) / 2.f) * kTile, 304.f};
            spikes.timer = 0.f;
            spikes.width = 16.f * static_cast<float>(n);
            traps.push_back(spikes);
        }
    }
}

void PlatformerMode::generateLevel() {
    gridHeight = kRows;
    castleCol = 0;
    const int baseWidth = rnd(40);
    const int repeats = rnd(5);
    gridWidth = (96 + baseWidth) * (1 + repeats);
    tiles.assign(static_cast<std::size_t>(gridWidth * gridHeight), TileId::Empty);

    // Terrain: solid segments of 4 to 13 columns with platforms and blocks,
    // and pits of 2 to 4 columns, none in the first 9 columns or near the end.
    int x = 0;
    while (x < gridWidth) {
        const int r = std::rand();
        if (8 < x && x < gridWidth - 20) {
            const int pit = rnd(100);
            if (pit < 22) {
                const int pitWidth = rnd(3);
                x += 2 + pitWidth;
                continue;
            }
        }
        const int len = 4 + r % 10;
        for (int cx = x; cx < x + len && cx < gridWidth; ++cx) {
            for (int y = kGroundRow; y < gridHeight; ++y)
                setTile(cx, y, TileId::Ground);
            if (rnd(100) < 18) {
                const int py = 16 - rnd(4);
                const int m = rnd(4);
                bool fits = true;
                for (int px = cx; px <= cx + m + 1 && px < gridWidth; ++px)
                    fits = fits && canPlacePlatformAt(px, py);
                if (fits)
                    for (int px = cx; px <= cx + m + 1; ++px)
                        setTile(px, py, TileId::Platform);
            }
            const int block = rnd(100);
            if (block < 8 && canPlacePlatformAt(cx, 18)) {
                setTile(cx, 18, TileId::Block);
                if (canPlacePlatformAt(cx, 17))
                    setTile(cx, 17, TileId::Block);
            }
        }
        x += len;
    }

    for (int cx = 0; cx <= 5; ++cx)
        for (int y = kGroundRow; y < gridHeight; ++y)
            setTile(cx, y, TileId::Ground);

    buildCastle(gridWidth - 12, kGroundRow);
    ensureRunClearance();
    buildCastle(gridWidth - 12, kGroundRow);

    // The landing pad goes in before the repair as well as after it, so the
    // start cell can be stood on while the searches run and the final pad
    // never takes away a platform the found path relied on.
    prepareSafeLandingPad();
    ensurePathToCastle();
    prepareSafeLandingPad();

    playerSize = {10.f, 18.f};
    placePlayerAboveGround(40.f);
    facingRight = true;
    playerVel = {0.f, 140.f};
    crashed = false;
    crashTimer = 0.f;
    transformProgress = 0.f;

    for (int col = 10; col < gridWidth - 12; col += 5 + rnd(7)) {
        float y = 284.f;
        for (int j = 18; j >= 13; --j) {
            if (tileAt(col, j) == TileId::Platform) {
                y = 16.f * static_cast<float>(j) - 6.f;
                break;
            }
        }
        const float px = (static_cast<float>(col) + 0.5f) * kTile;
        if (rnd(100) < 45) {
            const int extra = rnd(100);
            PowerType type = PowerType::ExtraLife;
            if (extra >= 8) {
                const int power = rnd(9);
                type = static_cast<PowerType>(power);
            }
            spawnPickup(px, y, type);
        }
        if (rnd(100) < 55)
            spawnMob(px + 8.f, y - 4.f);
    }

    seedAtmosphere();
    seedDecorAndTraps();
}
