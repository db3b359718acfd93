#include "minigames/PlatformerMode.h"

#include "PlatformerKit.h"
#include "support/RandTrace.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace {

bool isPlatformOrBlock(Tile t) {
    return t == Tile::Platform || t == Tile::Block;
}

// The castle as buildCastle lays it over columns c to c + 11, rows 9 to 18
// (g = 19): towers, battlements, the wall, the right wall beside the door and
// the open gateway from column c + 1 to the door in c + 5 and c + 6.
const std::vector<std::string> kCastlePicture = {
    "..........M.", // row 9
    ".C........C.", // row 10
    ".CC......CC.", // row 11
    ".CC.C.C.CCC.", // row 12
    ".CCCCCCCCCC.", // row 13
    ".CCCCCCCCCC.", // row 14
    ".CCCCCCCCCC.", // row 15
    ".CCCCCCCCCC.", // row 16
    ".......CCCC.", // row 17
    ".......CCCC.", // row 18
};

} // namespace

TEST(PlatformerLevel, TileReadsAndWritesOutsideTheGrid) {
    PlatformerMode m;
    makeWorld(m, 10, false);
    m.setTile(0, 0, Tile::Ground);
    m.setTile(-1, 0, Tile::Ground);
    m.setTile(10, 0, Tile::Ground);
    m.setTile(0, 22, Tile::Ground);
    m.setTile(0, -1, Tile::Ground);
    int solid = 0;
    for (Tile t : m.tiles)
        solid += t != Tile::Empty;
    EXPECT_EQ(solid, 1);

    struct Case {
        float wx, wy;
        Tile expected;
    };
    // Column 0 and row 0 hold the only tile; coordinates just below 0 floor
    // to -1, outside the grid, not to 0.
    const Case cases[] = {
        {0.f, 0.f, Tile::Ground},    {15.99f, 15.99f, Tile::Ground}, {16.f, 0.f, Tile::Empty},
        {0.f, 16.f, Tile::Empty},    {-0.5f, 5.f, Tile::Empty},      {5.f, -0.5f, Tile::Empty},
        {-16.f, -16.f, Tile::Empty}, {1.0e30f, 5.f, Tile::Empty},    {std::nanf(""), 5.f, Tile::Empty},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(m.tileAtWorld(c.wx, c.wy), c.expected) << c.wx << "," << c.wy;
    }
    EXPECT_EQ(m.tileAt(-1, 0), Tile::Empty);
    EXPECT_EQ(m.tileAt(0, -1), Tile::Empty);
    EXPECT_EQ(m.tileAt(10, 0), Tile::Empty);
}

TEST(PlatformerLevel, SolidTilesAndStandableCells) {
    const bool solid[6] = {false, true, true, true, true, false};
    for (int v = 0; v < 6; ++v) {
        EXPECT_EQ(PlatformerMode::isSolidTile(static_cast<Tile>(v)), solid[v]) << v;
    }
    EXPECT_FALSE(PlatformerMode::isSolidTile(static_cast<Tile>(9)));

    PlatformerMode m;
    makeWorld(m, 10);
    paint(m, 3, 17, {"B", "B"});
    m.setTile(5, 0, Tile::Ground);
    m.setTile(6, 18, Tile::CastleMarker);
    EXPECT_TRUE(m.isStandable(0, 19));
    EXPECT_FALSE(m.isStandable(0, 20)) << "ground under ground";
    EXPECT_FALSE(m.isStandable(3, 18)) << "block under block";
    EXPECT_TRUE(m.isStandable(3, 17));
    EXPECT_FALSE(m.isStandable(3, 19));
    EXPECT_FALSE(m.isStandable(5, 0)) << "row 0 is never standable";
    EXPECT_TRUE(m.isStandable(6, 19)) << "a marker is not solid";
    EXPECT_FALSE(m.isStandable(-1, 19));
    EXPECT_FALSE(m.isStandable(10, 19));
}

TEST(PlatformerLevel, SolidRectProbesHalfAPixelInside) {
    PlatformerMode m;
    makeWorld(m, 10, false);
    m.setTile(2, 2, Tile::Ground); // world 32..48 x 32..48
    m.setTile(0, 8, Tile::Ground); // world 0..16 x 128..144
    struct Case {
        sf::FloatRect r;
        bool hit;
        const char* what;
    };
    const Case cases[] = {
        {{22.f, 36.f, 10.f, 8.f}, false, "right edge exactly on the tile's left edge"},
        {{22.5f, 36.f, 10.f, 8.f}, true, "right edge 0.5 px inside"},
        {{48.f, 36.f, 10.f, 8.f}, false, "left edge exactly on the tile's right edge"},
        // A probe exactly on a tile's right or bottom edge lies in the next
        // tile, so a 0.5 px overlap counts on the right and bottom only.
        {{47.5f, 36.f, 10.f, 8.f}, false, "left edge 0.5 px inside"},
        {{47.4f, 36.f, 10.f, 8.f}, true, "left edge 0.6 px inside"},
        {{36.f, 47.5f, 6.f, 18.f}, false, "top edge 0.5 px inside"},
        {{36.f, 47.4f, 6.f, 18.f}, true, "top edge 0.6 px inside"},
        {{36.f, 14.f, 6.f, 18.f}, false, "bottom edge exactly on the tile's top"},
        {{36.f, 14.5f, 6.f, 18.f}, true, "bottom edge 0.5 px inside"},
        {{36.f, 48.f, 6.f, 18.f}, false, "top edge exactly on the tile's bottom"},
        {{20.f, 31.f, 40.f, 1.5f}, true, "corners beside the tile, the middle of the top in it"},
        {{20.f, 47.f, 40.f, 8.f}, true, "the middle of the bottom in it"},
        {{20.f, 50.f, 40.f, 8.f}, false, "below it"},
        {{-10.f, 130.f, 9.5f, 10.f}, false, "left of column 0: negative x floors outside the grid"},
        {{-10.f, 130.f, 10.5f, 10.f}, true, "reaching 0.5 px into column 0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(m.solidRect(c.r), c.hit) << c.what;
    }
}

TEST(PlatformerLevel, PlatformPlacementLooksAtTheNearestSolidEachWay) {
    struct Case {
        std::vector<int> solidRows; // solid tiles of column 4
        int y;
        bool placeable;
    };
    const Case cases[] = {
        {{}, 15, true},        // nothing above or below
        {{14}, 15, true},      // nearest above 1 row away
        {{13}, 15, false},     // 2 rows away: a one-row gap
        {{12}, 15, true},      // 3 rows away
        {{16}, 15, true},      // nearest below 1 row away
        {{17}, 15, false},     // 2 below
        {{18}, 15, true},      // 3 below
        {{13, 14}, 15, true},  // only the nearest counts: 14 hides 13
        {{12, 13}, 15, false}, // the nearest is 13
        {{16, 17}, 15, true},  // 16 hides 17
        {{15}, 15, false},     // the cell itself is solid
        {{}, 0, true},         // top row
        {{2}, 0, false},       // 2 below the top row
        {{19}, 21, false},     // 2 above the bottom row
        {{18}, 21, true},      // 3 above the bottom row
    };
    for (const Case& c : cases) {
        PlatformerMode m;
        makeWorld(m, 10, false);
        for (int row : c.solidRows)
            m.setTile(4, row, Tile::Block);
        EXPECT_EQ(m.canPlacePlatformAt(4, c.y), c.placeable)
            << "row " << c.y << ", first solid " << (c.solidRows.empty() ? -1 : c.solidRows[0]);
    }
    PlatformerMode m;
    makeWorld(m, 10);
    EXPECT_FALSE(m.canPlacePlatformAt(-1, 15));
    EXPECT_FALSE(m.canPlacePlatformAt(10, 15));
    EXPECT_FALSE(m.canPlacePlatformAt(3, 22));
    EXPECT_FALSE(m.canPlacePlatformAt(3, -1));
}

TEST(PlatformerLevel, RunClearanceRemovesOneRowGapsWithAPlatformOrBlock) {
    struct Case {
        const char* what;
        std::vector<std::string> before; // column 1, rows 12 to 21, one char per row
        std::string after;
    };
    // Rows 12..21 of one column, top first.
    const Case cases[] = {
        {"platform above a gap over ground: the platform goes", {"...=.#####"}, ".....#####"},
        {"block above a gap over a block: the upper one goes", {"....B.B###"}, "......B###"},
        {"castle above a gap over a platform: the platform goes", {"C.=..#####"}, "C....#####"},
        {"castle above a gap over ground: both stay", {"...C.#####"}, "...C.#####"},
        {"wider gaps stay", {"=..=..####"}, "=..=..####"},
        // The first pass takes the platform of row 15 and forgets the one of
        // row 17, whose gap over the ground only a second pass sees.
        {"a gap that only the first pass uncovers", {"C..=.=.###"}, "C......###"},
        {"a ladder of platforms clears every second rung", {".=.=.=.###"}, "...=...###"},
    };
    for (const Case& c : cases) {
        PlatformerMode m;
        makeWorld(m, 3, false);
        const std::string column = c.before[0];
        for (int i = 0; i < 10; ++i)
            m.setTile(1, 12 + i, tileFromChar(column[static_cast<std::size_t>(i)]));
        m.ensureRunClearance();
        std::string got;
        for (int y = 12; y < 22; ++y)
            got += charFromTile(m.tileAt(1, y));
        EXPECT_EQ(got, c.after) << c.what;
    }
}

TEST(PlatformerLevel, CastleWithItsGatewayAndMarker) {
    PlatformerMode m;
    makeWorld(m, 40, false);
    // Ground only up to column 22 and a pit under the rest; platforms and
    // blocks over the castle's columns, one beside them.
    for (int x = 0; x <= 22; ++x)
        setColumn(m, x, 19, 21, Tile::Ground);
    paint(m, 20, 14, {"============="});
    paint(m, 27, 18, {"B....B"});
    m.buildCastle(20, 19);

    EXPECT_EQ(m.castleCol, 20);
    EXPECT_FLOAT_EQ(m.castleGoalX, 25.5f * 16.f);
    EXPECT_EQ(picture(m, 20, 9, 12, 10), kCastlePicture);
    EXPECT_EQ(picture(m, 20, 19, 12, 3), std::vector<std::string>(3, "############"));
    EXPECT_EQ(m.tileAt(32, 14), Tile::Platform) << "the column after the castle keeps its platform";
    EXPECT_EQ(m.tileAt(19, 14), Tile::Empty) << "painted only from column 20";
    EXPECT_EQ(m.tileAt(33, 19), Tile::Empty);

    // The door is reached on foot: the ground cell in front and every cell of
    // the gateway up to both door columns can be stood on, with 32 px of air.
    for (int x = 20; x <= 26; ++x) {
        EXPECT_TRUE(m.isStandable(x, 19)) << x;
        EXPECT_TRUE(m.columnClear(x, 17, 18)) << x;
    }
    EXPECT_FALSE(m.isStandable(27, 19)) << "the right wall closes the door cells";
}

TEST(PlatformerLevel, LandingPadClearsTheFirstEightColumns) {
    PlatformerMode m;
    makeWorld(m, 20, false);
    paint(m, 0, 13, {"==========", "..........", "...BB.....", "..........", "..........", "CCCCCCCCCC"});
    m.prepareSafeLandingPad();
    for (int x = 0; x < 8; ++x) {
        EXPECT_TRUE(m.columnClear(x, 0, 18)) << x;
        for (int y = 19; y < 22; ++y) {
            EXPECT_EQ(m.tileAt(x, y), Tile::Ground) << x << "," << y;
        }
    }
    EXPECT_EQ(m.tileAt(8, 13), Tile::Platform);
    EXPECT_EQ(m.tileAt(8, 19), Tile::Empty);

    PlatformerMode narrow;
    makeWorld(narrow, 5, false);
    narrow.prepareSafeLandingPad();
    EXPECT_EQ(narrow.tileAt(4, 19), Tile::Ground);
}

TEST(PlatformerLevel, AtmosphereDrawsSixNumbersPerMoteInOrder) {
    PlatformerMode m;
    EXPECT_EQ(drawsUsed(77, [&] { m.seedAtmosphere(); }), 720);
    ASSERT_EQ(m.motes.size(), 120u);

    const std::vector<int> seq = randSequence(77, 720);
    const float parallax[3] = {0.08f, 0.22f, 0.45f};
    const float sizeBase[3] = {0.7f, 1.0f, 1.2f}, sizeSpan[3] = {0.6f, 0.8f, 1.2f};
    const float twinkleBase[3] = {1.5f, 2.5f, 3.5f};
    for (std::size_t i = 0; i < m.motes.size(); ++i) {
        const int* r = &seq[6 * i];
        const int layer = r[2] % 3;
        const PlatformerMode::Mote& mote = m.motes[i];
        EXPECT_FLOAT_EQ(mote.pos.x, unitOf(r[0]) * 640.f) << i;
        EXPECT_FLOAT_EQ(mote.pos.y, 4.f + unitOf(r[1]) * 255.2f) << i;
        EXPECT_FLOAT_EQ(mote.parallax, parallax[layer]) << i;
        EXPECT_FLOAT_EQ(mote.size, sizeBase[layer] + unitOf(r[3]) * sizeSpan[layer]) << i;
        EXPECT_FLOAT_EQ(mote.twinkleSpeed, twinkleBase[layer] + unitOf(r[4]) * twinkleBase[layer]) << i;
        EXPECT_FLOAT_EQ(mote.phase, unitOf(r[5]) * 6.28318f) << i;
    }

    m.seedAtmosphere();
    EXPECT_EQ(m.motes.size(), 120u) << "rebuilt, not appended";
}

TEST(PlatformerLevel, DecorAndTrapsStandOnSurfaces) {
    // A flat world with one raised stretch: decor and mines sit on the
    // surface row, spike rows only on ground of row 19.
    PlatformerMode m;
    makeWorld(m, 200);
    for (int x = 60; x < 80; ++x)
        setColumn(m, x, 15, 18, Tile::Ground);
    for (int x = 100; x < 110; ++x)
        setColumn(m, x, 19, 21, Tile::Empty);
    std::srand(5);
    m.seedDecorAndTraps();
    ASSERT_FALSE(m.decor.empty());
    ASSERT_FALSE(m.traps.empty());
    const auto surfaceY = [&](float wx) {
        const int col = static_cast<int>(wx / 16.f);
        return col >= 60 && col < 80 ? 240.f : 304.f;
    };
    for (const PlatformerMode::Decor& d : m.decor) {
        const int col = static_cast<int>(d.pos.x / 16.f);
        EXPECT_FALSE(col >= 100 && col < 110) << "no decor over the pit";
        EXPECT_FLOAT_EQ(d.pos.y, surfaceY(d.pos.x));
        EXPECT_FLOAT_EQ(std::fmod(d.pos.x, 16.f), 8.f);
        EXPECT_GE(d.scale, 0.7f);
        EXPECT_LT(d.scale, 1.35f);
        EXPECT_LE(d.kind, 4);
        if (col <= 7) {
            EXPECT_FALSE(d.foreground);
        }
    }
    for (const PlatformerMode::Trap& t : m.traps) {
        EXPECT_TRUE(t.alive);
        if (t.kind == 0) {
            EXPECT_FLOAT_EQ(t.width, 16.f);
            EXPECT_FLOAT_EQ(t.pos.y, surfaceY(t.pos.x));
            continue;
        }
        ASSERT_EQ(t.kind, 1);
        const int n = static_cast<int>(t.width / 16.f);
        EXPECT_TRUE(n >= 2 && n <= 4) << t.width;
        EXPECT_FLOAT_EQ(t.pos.y, 304.f);
        // Centred on n columns starting at a whole column: (col + n / 2) * 16.
        const float first = t.pos.x / 16.f - static_cast<float>(n) / 2.f;
        EXPECT_FLOAT_EQ(first, std::round(first));
        for (int x = static_cast<int>(first); x < static_cast<int>(first) + n; ++x) {
            EXPECT_TRUE(m.isStandable(x, 19)) << x;
        }
    }

    PlatformerMode tiny;
    makeWorld(tiny, 8);
    tiny.decor.push_back({});
    tiny.seedDecorAndTraps();
    EXPECT_TRUE(tiny.decor.empty());
}

// Every generated level over 500 seeds: the shape the generator promises, and
// a way from the start to the castle and on through the gateway to its door.
TEST(PlatformerLevel, GeneratedLevelsKeepTheirShapeAndCanBeWon) {
    for (unsigned seed = 1; seed <= 500; ++seed) {
        SCOPED_TRACE(seed);
        const std::vector<int> seq = randSequence(seed, 2);
        PlatformerMode m;
        std::srand(seed);
        m.generateLevel();

        ASSERT_EQ(m.gridHeight, 22);
        ASSERT_EQ(m.gridWidth, (96 + seq[0] % 40) * (1 + seq[1] % 5));
        ASSERT_EQ(m.tiles.size(), static_cast<std::size_t>(m.gridWidth * 22));
        const int c = m.gridWidth - 12;
        ASSERT_EQ(m.castleCol, c);
        EXPECT_FLOAT_EQ(m.castleGoalX, (static_cast<float>(c) + 5.5f) * 16.f);

        for (int x = 0; x < m.gridWidth; ++x) {
            const bool landing = x < 8;
            const bool castle = x >= c;
            int lastSolid = -1;
            for (int y = 0; y < 22; ++y) {
                const Tile t = m.tileAt(x, y);
                ASSERT_LE(static_cast<int>(t), 5);
                if (t == Tile::Platform) {
                    EXPECT_TRUE(y >= 13 && y <= 16 && !landing && !castle) << x << "," << y;
                }
                if (t == Tile::Block) {
                    EXPECT_TRUE(y >= 17 && y <= 18 && !landing && !castle) << x << "," << y;
                }
                if (t == Tile::Ground) {
                    EXPECT_GE(y, 19) << x;
                }
                if ((landing || castle) && y >= 19) {
                    EXPECT_EQ(t, Tile::Ground) << x << "," << y;
                }
                if (!PlatformerMode::isSolidTile(t))
                    continue;
                if (lastSolid >= 0 && y - lastSolid == 2) {
                    EXPECT_FALSE(isPlatformOrBlock(m.tileAt(x, lastSolid)) || isPlatformOrBlock(t))
                        << "one-row gap at column " << x << " rows " << lastSolid << "," << y;
                }
                lastSolid = y;
            }
            if (landing) {
                EXPECT_TRUE(m.columnClear(x, 0, 18)) << x;
            }
            if (m.tileAt(x, 19) != Tile::Ground) {
                EXPECT_TRUE(x > 8 && x < m.gridWidth - 16) << "pit at column " << x;
            }
        }
        EXPECT_EQ(picture(m, c, 9, 12, 10), kCastlePicture);
        EXPECT_TRUE(m.hasPathToCastle());
        for (int x = c; x <= c + 6; ++x) {
            EXPECT_TRUE(m.isStandable(x, 19) && m.columnClear(x, 17, 18)) << "gateway column " << x;
        }

        EXPECT_EQ(m.playerSize, sf::Vector2f(10.f, 18.f));
        EXPECT_EQ(m.playerPos, sf::Vector2f(40.f, -28.f));
        EXPECT_EQ(m.playerVel, sf::Vector2f(0.f, 140.f));
        EXPECT_EQ(m.motes.size(), 120u);

        // Pickups and mobs drop onto the lowest platform of rows 13 to 18 of
        // their column (blocks do not count), else to just above row 18.
        const auto dropHeight = [&](int col) {
            for (int j = 18; j >= 13; --j)
                if (m.tileAt(col, j) == Tile::Platform)
                    return 16.f * static_cast<float>(j) - 6.f;
            return 284.f;
        };
        for (const PlatformerMode::PlatPickup& p : m.pickups) {
            const int col = static_cast<int>(p.pos.x / 16.f);
            EXPECT_TRUE(col >= 10 && col < c);
            EXPECT_FLOAT_EQ(p.pos.x, (static_cast<float>(col) + 0.5f) * 16.f);
            EXPECT_FLOAT_EQ(p.pos.y, dropHeight(col));
            EXPECT_LE(static_cast<int>(p.type), 9);
        }
        for (const PlatformerMode::Mob& mob : m.mobs) {
            const int col = static_cast<int>(mob.pos.x / 16.f) - 1;
            EXPECT_TRUE(col >= 10 && col < c);
            EXPECT_FLOAT_EQ(mob.pos.x, (static_cast<float>(col) + 1.f) * 16.f);
            EXPECT_FLOAT_EQ(mob.pos.y, dropHeight(col) - 4.f);
            EXPECT_TRUE(mob.kind >= 0 && mob.kind < 20);
            EXPECT_GE(std::fabs(mob.vel.x), 30.f);
            EXPECT_LT(std::fabs(mob.vel.x), 70.f);
            EXPECT_EQ(mob.vel.y, 0.f);
        }
        for (const PlatformerMode::Trap& t : m.traps) {
            const int col = static_cast<int>(t.pos.x / 16.f);
            if (t.kind == 0) {
                EXPECT_TRUE(col >= 14 && col < m.gridWidth - 14);
            } else
                EXPECT_TRUE(col >= 16 && col < m.gridWidth - 12);
        }
    }
}

TEST(PlatformerLevel, SpawnedMobDrawsKindSignAndSpeed) {
    PlatformerMode m;
    const std::vector<int> seq = randSequence(9, 3);
    EXPECT_EQ(drawsUsed(9, [&] { m.spawnMob(100.f, 280.f); }), 3);
    const PlatformerMode::Mob& mob = m.mobs.back();
    EXPECT_EQ(mob.kind, seq[0] % 20);
    const float sign = (seq[1] & 1) ? 1.f : -1.f;
    EXPECT_FLOAT_EQ(mob.vel.x, sign * (30.f + unitOf(seq[2]) * 40.f));
    EXPECT_EQ(mob.vel.y, 0.f);
    EXPECT_EQ(mob.pos, sf::Vector2f(100.f, 280.f));
    EXPECT_TRUE(mob.alive);

    m.spawnPickup(10.f, 20.f, PowerType::Beam);
    const PlatformerMode::PlatPickup& p = m.pickups.back();
    EXPECT_EQ(p.type, PowerType::Beam);
    EXPECT_EQ(p.pos, sf::Vector2f(10.f, 20.f));
    EXPECT_EQ(p.spin, 0.f);
    EXPECT_TRUE(p.alive);
}

namespace {

// rand() values handed out from a recorded sequence, one per call, as the
// mode draws them.
struct Draws {
    const std::vector<int>& seq;
    std::size_t next = 0;
    int rand() { return seq.at(next++); }
    int rnd(int n) { return rand() % n; }
    float frac() { return static_cast<float>(rnd(1000)) / 1000.f; }
};

} // namespace

// The level's random draws replayed from the sequence in the order the rules
// give them: the terrain is rebuilt here draw by draw (the castle, the run
// clearance, the repair and the landing pad are the mode's own members, with
// tests of their own); then the drops, the motes and the decor and traps take
// exactly the draws that follow, and nothing else draws. A pit draw outside
// 8 < x < gridWidth - 20, a block draw skipped, a platform set cell by cell,
// a decor draw over a column without a surface, a foreground draw skipped
// for the first columns, a spike row's n drawn before its test: each shifts
// what follows.
TEST(PlatformerLevel, GenerationTakesItsDrawsInTheWrittenOrder) {
    for (unsigned seed = 1; seed <= 60; ++seed) {
        SCOPED_TRACE(seed);
        const std::vector<int> seq = randSequence(seed, 20000);
        Draws d{seq};
        PlatformerMode ref;
        const int base = d.rnd(40);
        const int repeats = d.rnd(5);
        makeWorld(ref, (96 + base) * (1 + repeats), false);
        const int w = ref.gridWidth;
        for (int x = 0; x < w;) {
            const int r = d.rand();
            if (x > 8 && x < w - 20 && d.rnd(100) < 22) {
                x += 2 + d.rnd(3);
                continue;
            }
            const int len = 4 + r % 10;
            for (int cx = x; cx < x + len && cx < w; ++cx) {
                setColumn(ref, cx, 19, 21, Tile::Ground);
                if (d.rnd(100) < 18) {
                    const int py = 16 - d.rnd(4);
                    const int last = cx + d.rnd(4) + 1;
                    bool fits = true;
                    for (int px = cx; px <= last && px < w; ++px)
                        fits = fits && ref.canPlacePlatformAt(px, py);
                    for (int px = cx; fits && px <= last; ++px)
                        ref.setTile(px, py, Tile::Platform);
                }
                if (d.rnd(100) < 8 && ref.canPlacePlatformAt(cx, 18)) {
                    ref.setTile(cx, 18, Tile::Block);
                    if (ref.canPlacePlatformAt(cx, 17))
                        ref.setTile(cx, 17, Tile::Block);
                }
            }
            x += len;
        }
        for (int x = 0; x <= 5; ++x)
            setColumn(ref, x, 19, 21, Tile::Ground);
        ref.buildCastle(w - 12, 19);
        ref.ensureRunClearance();
        ref.buildCastle(w - 12, 19);
        ref.prepareSafeLandingPad();
        ref.ensurePathToCastle();
        ref.prepareSafeLandingPad();
        ref.placePlayerAboveGround(40.f);

        PlatformerMode m;
        std::srand(seed);
        m.generateLevel();
        const int after = std::rand();
        ASSERT_EQ(m.gridWidth, w);
        ASSERT_EQ(m.tiles, ref.tiles);

        // Pickups and mobs, every fifth to eleventh column.
        std::size_t pickup = 0, mob = 0;
        for (int col = 10; col < w - 12; col += 5 + d.rnd(7)) {
            float y = 284.f;
            for (int j = 18; j >= 13; --j)
                if (ref.tileAt(col, j) == Tile::Platform) {
                    y = 16.f * static_cast<float>(j) - 6.f;
                    break;
                }
            const float px = (static_cast<float>(col) + 0.5f) * 16.f;
            if (d.rnd(100) < 45) {
                const bool extraLife = d.rnd(100) < 8;
                const PowerType type = extraLife ? PowerType::ExtraLife : static_cast<PowerType>(d.rnd(9));
                ASSERT_LT(pickup, m.pickups.size());
                EXPECT_EQ(m.pickups[pickup].type, type) << col;
                EXPECT_EQ(m.pickups[pickup].pos, sf::Vector2f(px, y)) << col;
                ++pickup;
            }
            if (d.rnd(100) < 55) {
                const int kind = d.rnd(20);
                const float sign = (d.rand() & 1) ? 1.f : -1.f;
                const float speed = 30.f + d.frac() * 40.f;
                ASSERT_LT(mob, m.mobs.size());
                EXPECT_EQ(m.mobs[mob].kind, kind) << col;
                EXPECT_EQ(m.mobs[mob].pos, sf::Vector2f(px + 8.f, y - 4.f)) << col;
                EXPECT_FLOAT_EQ(m.mobs[mob].vel.x, sign * speed) << col;
                ++mob;
            }
        }
        EXPECT_EQ(pickup, m.pickups.size());
        EXPECT_EQ(mob, m.mobs.size());

        // The motes (their six draws each are pinned on their own).
        ASSERT_EQ(m.motes.size(), 120u);
        EXPECT_FLOAT_EQ(m.motes.front().pos.x, unitOf(seq.at(d.next)) * 640.f);
        d.next += 720;

        // Decor, mines and spike rows over the finished grid (every level is
        // wider than 32 columns).
        const auto surface = [&](int col) {
            if (ref.isStandable(col, 19))
                return 19;
            for (int y = 18; y >= 12; --y)
                if (ref.isStandable(col, y))
                    return y;
            return -1;
        };
        std::size_t decor = 0;
        for (int col = 4; col < w - 4; col += 1 + d.rnd(3)) {
            const int s = surface(col);
            if (s < 0 || d.rnd(100) >= 55)
                continue;
            const float scale = 0.7f + d.frac() * 0.65f;
            const float phase = d.frac() * 6.28318f;
            const int front = d.rnd(100);
            const int k = d.rnd(100);
            ASSERT_LT(decor, m.decor.size());
            const PlatformerMode::Decor& got = m.decor[decor++];
            EXPECT_EQ(got.pos,
                      sf::Vector2f((static_cast<float>(col) + 0.5f) * 16.f, 16.f * static_cast<float>(s)));
            EXPECT_FLOAT_EQ(got.scale, scale) << col;
            EXPECT_FLOAT_EQ(got.phase, phase) << col;
            EXPECT_EQ(got.foreground, col > 7 && front < 35) << col;
            EXPECT_EQ(got.kind, k < 30 ? 0 : k < 55 ? 1 : k < 70 ? 2 : k < 85 ? 4 : 3) << col;
        }
        EXPECT_EQ(decor, m.decor.size());

        std::size_t trap = 0;
        for (int col = 14; col < w - 14; col += 4 + d.rnd(7)) {
            const int roll = d.rnd(100);
            const int s = surface(col);
            if (roll >= 38 || s < 0)
                continue;
            const float timer = d.frac() * 6.28318f;
            ASSERT_LT(trap, m.traps.size());
            const PlatformerMode::Trap& got = m.traps[trap++];
            EXPECT_EQ(got.kind, 0);
            EXPECT_EQ(got.pos,
                      sf::Vector2f((static_cast<float>(col) + 0.5f) * 16.f, 16.f * static_cast<float>(s)));
            EXPECT_FLOAT_EQ(got.timer, timer) << col;
        }
        for (int col = 16; col < w - 16; col += 7 + d.rnd(9)) {
            if (d.rnd(100) >= 28 || !ref.isStandable(col, 19))
                continue;
            const int n = 2 + d.rnd(3);
            bool fits = true;
            for (int x = col; x < col + n; ++x)
                fits = fits && ref.isStandable(x, 19);
            if (!fits)
                continue;
            ASSERT_LT(trap, m.traps.size());
            const PlatformerMode::Trap& got = m.traps[trap++];
            EXPECT_EQ(got.kind, 1);
            EXPECT_EQ(got.pos,
                      sf::Vector2f((static_cast<float>(col) + static_cast<float>(n) / 2.f) * 16.f, 304.f));
            EXPECT_EQ(got.width, 16.f * static_cast<float>(n));
        }
        EXPECT_EQ(trap, m.traps.size());

        EXPECT_EQ(after, seq.at(d.next)) << "the level took exactly these draws";
    }
}
