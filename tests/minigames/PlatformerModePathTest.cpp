#include "minigames/PlatformerMode.h"

#include "PlatformerKit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A flat world of 60 columns whose castle column is 48: every column can be
// walked to the goal unless a test builds something in the way.
void makeRunway(PlatformerMode& m, int width = 60) {
    makeWorld(m, width);
    m.castleCol = width - 12;
}

int platformsAndBlocks(const PlatformerMode& m) {
    int n = 0;
    for (Tile t : m.tiles)
        n += t == Tile::Platform || t == Tile::Block;
    return n;
}

} // namespace

TEST(PlatformerPath, ColumnClearNeedsEveryRowInsideTheGrid) {
    PlatformerMode m;
    makeWorld(m, 10);
    m.setTile(3, 10, Tile::Platform);
    m.setTile(4, 10, Tile::CastleMarker);
    EXPECT_TRUE(m.columnClear(3, 11, 18));
    EXPECT_TRUE(m.columnClear(3, 18, 11)) << "either order";
    EXPECT_FALSE(m.columnClear(3, 9, 11));
    EXPECT_TRUE(m.columnClear(4, 5, 15)) << "a marker is air";
    EXPECT_FALSE(m.columnClear(3, -1, 5)) << "a row above the grid";
    EXPECT_FALSE(m.columnClear(3, 18, 22)) << "a row below the grid";
    EXPECT_TRUE(m.columnClear(-1, 0, 18)) << "a column outside the grid is air";
    EXPECT_TRUE(m.columnClear(10, 0, 21));
}

TEST(PlatformerPath, JumpReachByRiseAndDrop) {
    struct Case {
        const char* what;
        int x0, y0, x1, y1;
        bool reach;
    };
    // Standable cells: the ground row 19 everywhere, platforms at (12, 13)
    // and (13, 13) (6 rows up), (22, 14) (5 up) and (32, 7) (12 up), the
    // ledge (60, 6) 13 rows above the ground.
    PlatformerMode m;
    makeWorld(m, 70);
    paint(m, 12, 13, {"=="});
    m.setTile(22, 14, Tile::Platform);
    m.setTile(32, 7, Tile::Platform);
    m.setTile(60, 6, Tile::Platform);
    const Case cases[] = {
        {"rise 6 at dx 2", 10, 19, 12, 13, true},
        {"rise 6 at dx 3", 10, 19, 13, 13, false},
        {"rise 5 at dx 3", 19, 19, 22, 14, true},
        {"rise 5 at dx 4", 18, 19, 22, 14, false},
        {"rise 0 at dx 7", 50, 19, 57, 19, true},
        {"rise 0 at dx 8", 50, 19, 58, 19, false},
        {"rise 0 leftward at dx 7", 57, 19, 50, 19, true},
        {"drop 5 at dx 9", 22, 14, 31, 19, true},
        {"drop 5 at dx 10", 22, 14, 32, 19, false},
        {"drop 12 at dx 13", 32, 7, 45, 19, true},
        {"drop 12 at dx 14", 32, 7, 46, 19, false},
        {"drop 12 leftward at dx 13", 32, 7, 19, 19, true},
        {"drop 13", 60, 6, 61, 19, false},
        {"rise 13", 61, 19, 60, 6, false},
        {"the same cell", 50, 19, 50, 19, false},
        {"straight up onto a platform", 22, 19, 22, 14, false}, // its own head room is blocked
        {"a target that is not standable", 50, 19, 52, 20, false},
        {"a target outside the grid", 66, 19, 70, 19, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(m.canJumpBetween(c.x0, c.y0, c.x1, c.y1), c.reach) << c.what;
    }
}

TEST(PlatformerPath, JumpNeedsHeadRoomAndAClearArcBothWays) {
    struct Case {
        const char* what;
        int col, row; // one tile added to the flat world
        bool reach;   // from (10, 19) to (14, 19), and back
    };
    const Case cases[] = {
        {"nothing in the way", -1, -1, true},
        {"head room 2 above the start", 10, 17, false},
        {"head room 5 above the start", 10, 14, false},
        {"6 above the start", 10, 13, true},
        {"the arc, row top - 1", 12, 18, false},
        {"the arc, row top - 5", 12, 14, false},
        {"above the arc", 12, 13, true},
        {"the arc over the target column", 14, 14, false},
        {"beyond the arc", 15, 14, true},
    };
    for (const Case& c : cases) {
        PlatformerMode m;
        makeWorld(m, 30);
        if (c.col >= 0)
            m.setTile(c.col, c.row, Tile::Block);
        EXPECT_EQ(m.canJumpBetween(10, 19, 14, 19), c.reach) << c.what;
        // Back the other way the arc covers the same columns; the head room
        // is then that of column 14.
        if (c.col != 10 && c.col != 14) {
            EXPECT_EQ(m.canJumpBetween(14, 19, 10, 19), c.reach) << c.what << ", leftward";
        }
    }

    // On a jump up the arc lies above the target, so a tile over the start
    // is caught by the head room alone.
    PlatformerMode up;
    makeWorld(up, 30);
    up.setTile(12, 16, Tile::Platform);
    EXPECT_TRUE(up.canJumpBetween(10, 19, 12, 16));
    up.setTile(10, 17, Tile::Block);
    EXPECT_FALSE(up.canJumpBetween(10, 19, 12, 16));

    // From row 0 there is no row above for an arc.
    PlatformerMode high;
    makeWorld(high, 30);
    high.setTile(11, 1, Tile::Platform);
    EXPECT_TRUE(high.canJumpBetween(10, 2, 11, 1));
    EXPECT_FALSE(high.canJumpBetween(10, 0, 11, 1));
}

// Only a fall to the side reaches 9 or 10 rows down: jumps look at most 8
// rows below the runner, and a fall looks at most 10 rows down.
TEST(PlatformerPath, DeepDropsAreReachedOnlyAsASideFall) {
    struct Case {
        const char* what;
        int ledgeRow; // the upper step, in column 7
        int floorCol; // first column of the low floor
        int floorRow; // its surface row
        bool path;
        int furthest;
    };
    const Case cases[] = {
        {"9 rows down, right beside the ledge", 11, 8, 20, true, 59},
        {"10 rows down, right beside the ledge", 11, 8, 21, true, 59},
        {"9 rows down, one column further", 11, 9, 20, false, 7},
        {"11 rows down, right beside the ledge", 10, 8, 21, false, 7},
    };
    for (const Case& c : cases) {
        // Start ground in columns 0 to 5, steps up at (5, 15) and (7,
        // ledgeRow), nothing below the steps, and a low floor from floorCol on.
        PlatformerMode m;
        makeWorld(m, 60, false);
        m.castleCol = 48;
        for (int x = 0; x <= 5; ++x)
            setColumn(m, x, 19, 21, Tile::Ground);
        m.setTile(5, 15, Tile::Platform);
        m.setTile(7, c.ledgeRow, Tile::Platform);
        for (int x = c.floorCol; x < 60; ++x)
            setColumn(m, x, c.floorRow, 21, Tile::Ground);
        EXPECT_EQ(m.hasPathToCastle(), c.path) << c.what;
        EXPECT_EQ(m.furthestReachableX(), c.furthest) << c.what;
    }
}

TEST(PlatformerPath, SearchesStartOnColumnTwoOfTheGround) {
    PlatformerMode m;
    makeRunway(m);
    EXPECT_TRUE(m.hasPathToCastle());
    EXPECT_EQ(m.furthestReachableX(), 59);

    // Walled in: nothing beyond the start.
    setColumn(m, 1, 8, 18, Tile::Ground);
    setColumn(m, 3, 8, 18, Tile::Ground);
    EXPECT_FALSE(m.hasPathToCastle());
    EXPECT_EQ(m.furthestReachableX(), 2);

    // A block on the start cell.
    PlatformerMode blocked;
    makeRunway(blocked);
    blocked.setTile(2, 18, Tile::Block);
    EXPECT_FALSE(blocked.hasPathToCastle());
    EXPECT_EQ(blocked.furthestReachableX(), 0);

    PlatformerMode narrow;
    makeWorld(narrow, 2);
    EXPECT_FALSE(narrow.hasPathToCastle());
    EXPECT_EQ(narrow.furthestReachableX(), 0);

    // Without a castle the goal is column gridWidth - 12.
    PlatformerMode open;
    makeWorld(open, 40);
    for (int x = 29; x < 40; ++x)
        setColumn(open, x, 19, 21, Tile::Empty);
    EXPECT_TRUE(open.hasPathToCastle()) << "column 28, the last with ground, is the goal";
    for (int x = 20; x < 29; ++x)
        setColumn(open, x, 19, 21, Tile::Empty);
    EXPECT_FALSE(open.hasPathToCastle()) << "a pit of nine columns before it";

    // The goal is the castle column itself: a wall right behind it changes nothing.
    PlatformerMode walled;
    makeRunway(walled);
    setColumn(walled, 49, 8, 18, Tile::Ground);
    EXPECT_TRUE(walled.hasPathToCastle());
    EXPECT_EQ(walled.furthestReachableX(), 48);

    // Jumps go at most six columns across, although a level jump of seven
    // would pass the jump model: a pit of five is crossed, one of six is not.
    for (const int pit : {5, 6}) {
        PlatformerMode pitted;
        makeRunway(pitted);
        for (int x = 20; x < 20 + pit; ++x)
            setColumn(pitted, x, 19, 21, Tile::Empty);
        EXPECT_TRUE(pitted.canJumpBetween(19, 19, 20 + pit, 19)) << pit;
        EXPECT_EQ(pitted.hasPathToCastle(), pit == 5) << pit;
        EXPECT_EQ(pitted.furthestReachableX(), pit == 5 ? 59 : 19) << pit;
    }
}

TEST(PlatformerPath, RemoveBlockersClearsTheBestScoredColumnOfItsWindow) {
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> blocks;    // (column, row)
        std::vector<std::pair<int, int>> platforms; // (column, row)
        int x;
        int cleared; // column left without platforms and blocks, -1 for none
    };
    const Case cases[] = {
        // score: 30 for a block, 10 for a platform, + (19 - row) - |col - x|
        {"a block beats a higher platform", {{23, 18}}, {{21, 13}}, 20, 23},       // 28 against 15
        {"a far low block beats a near platform", {{29, 18}}, {{21, 13}}, 20, 29}, // 22 against 15
        {"a high platform beats a far low block", {{29, 18}}, {{21, 5}}, 20, 21},  // 23 against 22
        {"the window starts at x - 2", {{17, 18}}, {}, 20, -1},
        {"... and includes x - 2", {{18, 18}}, {}, 20, 18},
        {"the window ends at x + 10", {{30, 18}}, {}, 20, 30},
        {"... and not beyond", {{31, 18}}, {}, 20, -1},
        {"columns up to 5 never take part", {{5, 18}}, {}, 4, -1},
        {"... column 6 does", {{6, 18}}, {}, 4, 6},
        {"columns from gridWidth - 12 never take part", {{48, 18}}, {}, 40, -1},
        {"nothing near", {}, {}, 20, -1},
    };
    for (const Case& c : cases) {
        PlatformerMode m;
        makeRunway(m);
        for (const auto& b : c.blocks)
            m.setTile(b.first, b.second, Tile::Block);
        for (const auto& p : c.platforms)
            m.setTile(p.first, p.second, Tile::Platform);
        // A second platform in each candidate column: clearing takes the whole column.
        for (const auto& b : c.blocks)
            m.setTile(b.first, 14, Tile::Platform);
        const int before = platformsAndBlocks(m);
        const bool removed = m.removeBlockersNear(c.x);
        EXPECT_EQ(removed, c.cleared >= 0) << c.what;
        if (c.cleared < 0) {
            EXPECT_EQ(platformsAndBlocks(m), before) << c.what;
            continue;
        }
        EXPECT_TRUE(m.columnClear(c.cleared, 0, 18)) << c.what;
        for (const auto& b : c.blocks) {
            if (b.first != c.cleared) {
                EXPECT_EQ(m.tileAt(b.first, b.second), Tile::Block) << c.what;
            }
        }
        for (const auto& p : c.platforms) {
            if (p.first != c.cleared) {
                EXPECT_EQ(m.tileAt(p.first, p.second), Tile::Platform) << c.what;
            }
        }
        for (int y = 19; y < 22; ++y) {
            EXPECT_EQ(m.tileAt(c.cleared, y), Tile::Ground) << "the ground stays, " << c.what;
        }
    }
}

TEST(PlatformerPath, FillPitNearFillsThreeColumnsOfTheFirstPit) {
    struct Case {
        const char* what;
        int pitFrom, pitTo; // columns of the pit (rows 19 to 21)
        int x;
        bool filled;
        int firstFilled, lastFilled;
    };
    const Case cases[] = {
        {"a wide pit: three columns", 20, 30, 10, true, 20, 22},
        {"a pit starting at x", 20, 30, 20, true, 20, 22},
        {"inside a pit", 20, 30, 25, true, 25, 27},
        {"a negative x starts at 0", 3, 4, -7, true, 3, 4},
        {"not past gridWidth - 12", 46, 50, 40, true, 46, 47},
        {"a pit only at the castle", 48, 50, 40, false, 0, -1},
        {"x at gridWidth - 12", 20, 30, 48, false, 0, -1},
        {"no pit after x", 10, 12, 20, false, 0, -1},
    };
    for (const Case& c : cases) {
        PlatformerMode m;
        makeRunway(m);
        for (int col = c.pitFrom; col <= c.pitTo; ++col)
            setColumn(m, col, 19, 21, Tile::Empty);
        m.setTile(c.pitFrom, 12, Tile::Platform);
        EXPECT_EQ(m.fillPitNear(c.x), c.filled) << c.what;
        for (int col = c.pitFrom; col <= c.pitTo; ++col) {
            const bool inFill = col >= c.firstFilled && col <= c.lastFilled;
            for (int y = 19; y < 22; ++y) {
                EXPECT_EQ(m.tileAt(col, y), inFill ? Tile::Ground : Tile::Empty)
                    << c.what << " column " << col;
            }
        }
        EXPECT_EQ(m.tileAt(c.pitFrom, 12), Tile::Platform) << "nothing above row 19 changes, " << c.what;
    }
}

TEST(PlatformerPath, RepairStepsInTheirOrder) {
    // Passable: nothing changes.
    {
        PlatformerMode m;
        makeRunway(m);
        m.setTile(20, 14, Tile::Platform);
        m.setTile(30, 18, Tile::Block);
        const std::vector<Tile> before = m.tiles;
        m.ensurePathToCastle();
        EXPECT_EQ(m.tiles, before);
    }
    // A wall of blocks nine high: the column clearing takes it away.
    {
        PlatformerMode m;
        makeRunway(m);
        setColumn(m, 20, 10, 18, Tile::Block);
        m.setTile(40, 14, Tile::Platform);
        ASSERT_FALSE(m.hasPathToCastle());
        m.ensurePathToCastle();
        EXPECT_TRUE(m.hasPathToCastle());
        EXPECT_TRUE(m.columnClear(20, 0, 18));
        EXPECT_EQ(m.tileAt(40, 14), Tile::Platform) << "nothing else goes";
    }
    // A pit of ten columns: filled three columns a step.
    {
        PlatformerMode m;
        makeRunway(m);
        for (int x = 20; x < 30; ++x)
            setColumn(m, x, 19, 21, Tile::Empty);
        m.ensurePathToCastle();
        EXPECT_TRUE(m.hasPathToCastle());
        int filled = 0;
        for (int x = 20; x < 30; ++x)
            filled += m.tileAt(x, 19) == Tile::Ground;
        EXPECT_EQ(filled, 6) << "two fills leave a pit of four, which a jump clears";
    }
    // A ground wall nothing may remove, reached only from a step whose head
    // room a platform blocks, left of the column-clearing window: the
    // single-tile deletion takes that platform, the first one from column 6.
    {
        PlatformerMode m;
        makeRunway(m);
        setColumn(m, 30, 12, 18, Tile::Ground);
        m.setTile(26, 15, Tile::Platform);
        m.setTile(26, 11, Tile::Platform);
        m.setTile(5, 13, Tile::Platform); // left of column 6: never deleted
        ASSERT_FALSE(m.hasPathToCastle());
        ASSERT_EQ(m.furthestReachableX(), 29);
        m.ensurePathToCastle();
        EXPECT_TRUE(m.hasPathToCastle());
        EXPECT_EQ(m.tileAt(26, 11), Tile::Empty);
        EXPECT_EQ(m.tileAt(26, 15), Tile::Platform);
        EXPECT_EQ(m.tileAt(5, 13), Tile::Platform);
    }
    // Nothing left to remove or fill: the level is flattened (every pit
    // filled, every platform and block gone, the castle stays), even where
    // that still leaves no way through.
    {
        PlatformerMode m;
        makeRunway(m);
        setColumn(m, 30, 8, 18, Tile::Ground);
        setColumn(m, 57, 19, 21, Tile::Empty);
        m.setTile(3, 13, Tile::Platform);
        m.setTile(50, 15, Tile::Castle);
        m.ensurePathToCastle();
        EXPECT_EQ(platformsAndBlocks(m), 0);
        for (int y = 19; y < 22; ++y) {
            EXPECT_EQ(m.tileAt(57, y), Tile::Ground);
        }
        EXPECT_EQ(m.tileAt(50, 15), Tile::Castle);
        EXPECT_EQ(m.tileAt(30, 8), Tile::Ground);
        EXPECT_FALSE(m.hasPathToCastle());
    }
}

// A pit too wide for 96 fills of three columns: the steps run out with the
// level still closed, and the level is flattened so that it can be crossed.
// A pit that fewer fills close keeps what the flattening would have taken.
TEST(PlatformerPath, EveryRepairedLevelEndsPassable) {
    struct Case {
        int pitColumns;
        bool flattened;
    };
    const Case cases[] = {{250, false}, {300, true}};
    for (const Case& c : cases) {
        PlatformerMode m;
        makeRunway(m, 400);
        for (int x = 10; x < 10 + c.pitColumns; ++x)
            setColumn(m, x, 19, 21, Tile::Empty);
        m.setTile(3, 13, Tile::Platform); // out of every repair's reach but the flattening's
        m.ensurePathToCastle();
        EXPECT_TRUE(m.hasPathToCastle()) << c.pitColumns;
        EXPECT_EQ(m.tileAt(3, 13), c.flattened ? Tile::Empty : Tile::Platform) << c.pitColumns;
    }
}
