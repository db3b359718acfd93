// Command Base: the class layout, the map, the grid searches, the economy
// and the player's building and production.
#include "CommandKit.h"

#include "support/RandTrace.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>

namespace {

// Address of a member as a number, for checking declaration order.
template <class T> std::uintptr_t at(const T& member) {
    // The members have different types, so their pointers cannot be compared with each other; as
    // integers they sort by their place in the object.
    return reinterpret_cast<std::uintptr_t>(&member);
}

// The map a seed makes, replayed draw by draw from the generation rules.
struct ReplayedMap {
    // Flat arrays in row order, index x + 40 * y, so (3, 5) is 203. The class uses the same
    // layout, which lets the test compare both sides index by index.
    std::vector<Cell> cells = std::vector<Cell>(CommandMode::kCellCount, Cell::Empty);
    std::vector<Owner> owners = std::vector<Owner>(CommandMode::kCellCount, Owner::None);
    std::vector<int> ore = std::vector<int>(CommandMode::kCellCount, 0);
    // Counted because the number of draws differs from seed to seed; the test holds it against
    // what begin really uses.
    int draws = 0;

    // Turning a cell into anything but Ore clears its amount. Turning it into Ore keeps the old
    // number, so the caller has to write the new amount afterwards.
    void set(int x, int y, Cell c, Owner o) {
        const std::size_t i = static_cast<std::size_t>(x + 40 * y);
        cells[i] = c;
        owners[i] = o;
        if (c != Cell::Ore)
            ore[i] = 0;
    }
    Cell& cell(int x, int y) { return cells[static_cast<std::size_t>(x + 40 * y)]; }
    // The generation steps take their random numbers through here, or the count would no longer
    // match.
    int draw() {
        ++draws;
        return std::rand();
    }
};

// Seeds the global generator and repeats the generation in the same order: rocks, ore on the left,
// ore on the right, the cleared lane, then the bases. Later steps overwrite earlier ones, and each
// draw shifts the ones behind it, so neither the steps nor the x, y, amount order within them may
// be swapped.
ReplayedMap replay(unsigned seed) {
    std::srand(seed);
    ReplayedMap r;
    // 70 rounds of two draws are 140 draws. Rocks may fall on the same cell twice, so the map can
    // hold fewer than 70.
    for (int i = 0; i < 70; ++i) {
        const int x = r.draw() % 40;
        const int y = r.draw() % 22;
        r.set(x, y, Cell::Rock, Owner::None);
    }
    // Three draws each, 42 in all. x runs from 2 to 21 and the amount from 120 to 280; ore here
    // replaces a rock or an earlier field.
    for (int i = 0; i < 14; ++i) {
        const int x = r.draw() % 20 + 2;
        const int y = r.draw() % 22;
        r.set(x, y, Cell::Ore, Owner::None);
        r.ore[static_cast<std::size_t>(x + 40 * y)] = r.draw() % 161 + 120;
    }
    for (int i = 0; i < 10; ++i) {
        const int x = r.draw() % 16 + 22;
        const int y = r.draw() % 22;
        // On the right side, x from 22 to 37, a rock wins over ore. The skip comes before the
        // amount is drawn, so such a round uses two draws instead of three and the total depends
        // on the map.
        if (r.cell(x, y) == Cell::Rock)
            continue;
        r.set(x, y, Cell::Ore, Owner::None);
        r.ore[static_cast<std::size_t>(x + 40 * y)] = r.draw() % 161 + 120;
    }
    // Rows 11 and 12 are wiped after the ore is laid and before the bases are placed; wiping them
    // later would erase the buildings.
    for (int y = 11; y <= 12; ++y)
        for (int x = 0; x < 40; ++x)
            r.set(x, y, Cell::Empty, Owner::None);
    r.set(12, 11, Cell::Depot, Owner::Player);
    r.set(35, 11, Cell::LaunchPad, Owner::None);
    // (13, 11) and (11, 11) lie in the cleared lane; (12, 12) too, and it
    // gets nothing; a rock on (12, 10) is cleared.
    r.set(13, 11, Cell::Power, Owner::Player);
    r.set(11, 11, Cell::Farm, Owner::Player);
    // Only a rock is removed here. Ore on (12, 10) stays, since units can walk over it.
    if (r.cell(12, 10) == Cell::Rock)
        r.set(12, 10, Cell::Empty, Owner::None);
    // The block left of the pad loses its rocks but keeps its ore, so the enemy's surroundings are
    // walkable while its fields survive.
    for (int y = 9; y <= 13; ++y)
        for (int x = 30; x <= 34; ++x)
            if (r.cell(x, y) == Cell::Rock)
                r.set(x, y, Cell::Empty, Owner::None);
    // The enemy's three buildings all lie in the lane, which is already empty, so they replace
    // neither ore nor rock.
    r.set(33, 11, Cell::Depot, Owner::Enemy);
    r.set(32, 11, Cell::Power, Owner::Enemy);
    r.set(33, 12, Cell::Farm, Owner::Enemy);
    return r;
}

} // namespace

TEST(CommandModeLayout, EnumerationsMembersAndDefaults) {
    // Pins the storage size: one byte for the two enumerations kept per cell, the size of an int
    // for the other two.
    EXPECT_EQ(sizeof(CommandMode::Cell), 1u);
    EXPECT_EQ(sizeof(CommandMode::Owner), 1u);
    EXPECT_EQ(sizeof(CommandMode::Build), sizeof(int));
    EXPECT_EQ(sizeof(CommandMode::Unit::Kind), sizeof(int));

    const CommandMode m;
    // The members in the order they must be declared. One that is missing from this list, such as
    // enemyMoneyFlash, is not checked, and a new member between two listed ones still passes.
    const std::vector<std::uintptr_t> order = {at(m.active),
                                               at(m.finished),
                                               at(m.won),
                                               at(m.lives),
                                               at(m.score),
                                               at(m.money),
                                               at(m.enemyMoney),
                                               at(m.baseHp),
                                               at(m.baseHpMax),
                                               at(m.incomeTimer),
                                               at(m.enemyIncomeTimer),
                                               at(m.wavesLaunched),
                                               at(m.winTimer),
                                               at(m.waveActive),
                                               at(m.recruitTimer),
                                               at(m.musterTime),
                                               at(m.waveTime),
                                               at(m.musterTarget),
                                               at(m.tankQuota),
                                               at(m.threat),
                                               at(m.selectClickTimer),
                                               at(m.lastSelectKind),
                                               at(m.selectClickArmed),
                                               at(m.powerSupply),
                                               at(m.powerDemand),
                                               at(m.enemyPowerSupply),
                                               at(m.enemyPowerDemand),
                                               at(m.commandCap),
                                               at(m.commandUsed),
                                               at(m.enemyCommandCap),
                                               at(m.enemyCommandUsed),
                                               at(m.cells),
                                               at(m.owners),
                                               at(m.ore),
                                               at(m.cursor),
                                               at(m.waypoint),
                                               at(m.launchPad),
                                               at(m.playerDepot),
                                               at(m.enemyDepot),
                                               at(m.buildMode),
                                               at(m.padSecured),
                                               at(m.truckBuilt),
                                               at(m.units),
                                               at(m.projectiles),
                                               at(m.particles)};
    // Comparing neighbours is enough: if each address is below the next, the whole list is in
    // order.
    for (std::size_t i = 1; i < order.size(); ++i)
        EXPECT_LT(order[i - 1], order[i]) << "member " << i;
    // The first member must sit at the very start of the object, so nothing, such as a virtual
    // table pointer, may come before it.
    EXPECT_EQ(at(m.active), reinterpret_cast<std::uintptr_t>(&m));

    EXPECT_FALSE(m.active || m.finished || m.won);
    EXPECT_EQ(m.lives, 3);
    EXPECT_EQ(m.score, 0);
    // The values of an object on which begin has not run. Several differ from those of a started
    // run: the recruit timer is 0 here and 0.8 after begin, the waypoint (8, 10) here and (6, 11)
    // there.
    EXPECT_EQ(m.recruitTimer, 0.f);
    EXPECT_EQ(m.winTimer, -1.f);
    EXPECT_EQ(m.lastSelectKind, Kind::Truck);
    EXPECT_EQ(m.waypoint, sf::Vector2i(8, 10));
    EXPECT_EQ(m.launchPad, sf::Vector2i(34, 10));
    EXPECT_EQ(m.playerDepot, sf::Vector2i(12, 10));
    EXPECT_EQ(m.enemyDepot, sf::Vector2i(34, 10));
    EXPECT_EQ(m.cursor, sf::Vector2i(10, 10));
}

TEST(CommandModeLayout, NewUnitsByKind) {
    struct Row {
        Kind kind;
        float hp;
        float speed;
        int command;
    };
    // Columns are hit points, speed and command points. A Turret has speed 0 and costs no command
    // points; both kinds of tank and the Truck cost 2, the rest 1.
    const Row rows[] = {
        {Kind::Truck, 50, 55, 2},     {Kind::Collector, 22, 42, 1},      {Kind::Infantry, 18, 38, 1},
        {Kind::Tank, 45, 26, 2},      {Kind::Turret, 40, 0, 0},          {Kind::EnemyInfantry, 10, 32, 1},
        {Kind::EnemyTank, 28, 20, 2}, {Kind::EnemyCollector, 22, 42, 1},
    };
    for (const Row& r : rows) {
        const Unit u = CommandMode::makeUnit(r.kind, 3, 5);
        SCOPED_TRACE(static_cast<int>(r.kind));
        // The position is the centre of the cell in pixels: 3 * 16 + 8 = 56 and 5 * 16 + 8 = 88.
        EXPECT_EQ(u.pos, sf::Vector2f(56, 88));
        EXPECT_EQ(u.cell, sf::Vector2i(3, 5));
        EXPECT_EQ(u.target, sf::Vector2i(0, 0));
        EXPECT_EQ(u.hp, r.hp);
        EXPECT_EQ(u.maxHp, r.hp);
        EXPECT_EQ(u.speed, r.speed);
        EXPECT_EQ(CommandMode::unitCommandCost(r.kind), r.command);
        // The hold of 40 is set for every kind, also for those that do not collect.
        EXPECT_EQ(u.cargoCap, 40);
        EXPECT_TRUE(u.alive);
        EXPECT_FALSE(u.selected || u.loaded || u.moving || u.staging);
        EXPECT_TRUE(u.path.empty());
    }
    // A number outside the enumeration costs nothing instead of picking up the cost of some real
    // kind.
    EXPECT_EQ(CommandMode::unitCommandCost(static_cast<Kind>(9)), 0);
}

class CommandMap : public CommandTest {};

TEST_F(CommandMap, SeededMapsMatchAReplayOfTheDraws) {
    for (unsigned seed : {1u, 7u, 42u, 1234u, 99991u}) {
        SCOPED_TRACE(seed);
        const ReplayedMap expected = replay(seed);
        CommandMode m;
        // generateMap draws nothing after its ore; begin draws nothing else.
        EXPECT_EQ(drawsUsed(seed, [&] { m.begin(3); }), expected.draws);
        // The bounds follow from the three passes: 140 for the rocks, 42 for the left ore, and for
        // the right ore 20 if all ten rounds hit a rock, 30 if none does.
        EXPECT_GE(expected.draws, 140 + 42 + 20);
        EXPECT_LE(expected.draws, 140 + 42 + 30);
        // The counted call worked on its own run of the generator, so the seed is set again before
        // the map that gets compared.
        std::srand(seed);
        m.begin(3);
        for (int y = 0; y < 22; ++y)
            for (int x = 0; x < 40; ++x) {
                const std::size_t i = static_cast<std::size_t>(x + 40 * y);
                // ASSERT stops at the first differing cell; one shifted draw would otherwise
                // report hundreds of them.
                ASSERT_EQ(m.cells[i], expected.cells[i]) << x << "," << y;
                ASSERT_EQ(m.owners[i], expected.owners[i]) << x << "," << y;
                ASSERT_EQ(m.ore[i], expected.ore[i]) << x << "," << y;
            }
    }
}

TEST_F(CommandMap, FixedCellsAndTheEnemyCollectors) {
    // Many seeds, because a single map may happen to have no rock or ore where the fixed cells and
    // the cleared areas lie, and would then prove little.
    for (unsigned seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(seed);
        CommandMode m;
        beginSeeded(m, seed);
        // The lane holds nothing but the six base buildings and the pad.
        const std::vector<sf::Vector2i> buildings = {{11, 11}, {12, 11}, {13, 11}, {32, 11},
                                                     {33, 11}, {35, 11}, {33, 12}};
        for (int y = 11; y <= 12; ++y)
            for (int x = 0; x < 40; ++x) {
                const bool listed =
                    std::find(buildings.begin(), buildings.end(), sf::Vector2i(x, y)) != buildings.end();
                // Comparing the two truths checks both directions: a listed cell must hold
                // something, and any other cell of the lane must be empty.
                EXPECT_EQ(m.cellAt(x, y) == Cell::Empty, !listed) << x << "," << y;
            }
        EXPECT_EQ(m.cellAt(12, 11), Cell::Depot);
        EXPECT_EQ(m.ownerAt(12, 11), Owner::Player);
        EXPECT_EQ(m.cellAt(13, 11), Cell::Power);
        EXPECT_EQ(m.cellAt(11, 11), Cell::Farm);
        EXPECT_EQ(m.ownerAt(11, 11), Owner::Player);
        EXPECT_EQ(m.cellAt(35, 11), Cell::LaunchPad);
        EXPECT_EQ(m.ownerAt(35, 11), Owner::None);
        EXPECT_EQ(m.cellAt(33, 11), Cell::Depot);
        EXPECT_EQ(m.ownerAt(33, 11), Owner::Enemy);
        EXPECT_EQ(m.cellAt(32, 11), Cell::Power);
        EXPECT_EQ(m.cellAt(33, 12), Cell::Farm);
        EXPECT_EQ(m.ownerAt(33, 12), Owner::Enemy);
        // Only rock is ruled out. Row 10 lies outside the lane, so ore may remain on this cell.
        EXPECT_NE(m.cellAt(12, 10), Cell::Rock);
        for (int y = 9; y <= 13; ++y)
            for (int x = 30; x <= 34; ++x)
                EXPECT_NE(m.cellAt(x, y), Cell::Rock);
        EXPECT_EQ(m.waypoint, sf::Vector2i(6, 11));
        EXPECT_EQ(m.launchPad, sf::Vector2i(35, 11));
        EXPECT_EQ(m.playerDepot, sf::Vector2i(12, 11));
        EXPECT_EQ(m.enemyDepot, sf::Vector2i(33, 11));
        ASSERT_EQ(m.units.size(), 2u);
        EXPECT_EQ(m.units[0].kind, Kind::EnemyCollector);
        // The first Collector takes the Depot cell itself. That cell is then occupied, so the
        // second goes to the top left of the ring around it, (32, 10).
        EXPECT_EQ(m.units[0].cell, sf::Vector2i(33, 11));
        EXPECT_EQ(m.units[1].kind, Kind::EnemyCollector);
        EXPECT_EQ(m.units[1].cell, sf::Vector2i(32, 10));
        // The amount array and the cell array must agree: an amount above 0 on exactly the Ore
        // cells, 0 everywhere else.
        for (std::size_t i = 0; i < m.cells.size(); ++i)
            EXPECT_EQ(m.ore[i] > 0, m.cells[i] == Cell::Ore);
    }
}

TEST_F(CommandMap, BeginResetsTheRunAndDismissEmptiesIt) {
    CommandMode m;
    // Asking for 0 lives gives 1.
    beginSeeded(m, 3, 0);
    EXPECT_EQ(m.lives, 1);
    // Every value set from here on differs from its starting value, so a field that begin forgets
    // to reset shows up below. Projectiles and particles are filled for the same reason.
    m.money = 5;
    m.score = 99;
    m.cursor = {0, 0};
    m.buildMode = Build::Farm;
    m.winTimer = 1.f;
    m.padSecured = true;
    m.enemyMoneyFlash = 2.f;
    m.projectiles.push_back({});
    m.particles.burst({10, 10}, 5, sf::Color::Red);
    beginSeeded(m, 3, 5);
    EXPECT_EQ(m.lives, 5);
    EXPECT_EQ(m.score, 0);
    EXPECT_EQ(m.money, 500);
    EXPECT_EQ(m.enemyMoney, 400);
    EXPECT_EQ(m.recruitTimer, 0.8f);
    EXPECT_EQ(m.winTimer, -1.f);
    EXPECT_EQ(m.cursor, sf::Vector2i(10, 10));
    EXPECT_EQ(m.buildMode, Build::None);
    EXPECT_FALSE(m.padSecured || m.truckBuilt);
    EXPECT_EQ(m.enemyMoneyFlash, 0.f);
    EXPECT_TRUE(m.projectiles.empty());
    EXPECT_TRUE(m.particles.particles.empty());
    EXPECT_EQ(m.units.size(), 2u);

    // dismiss empties the grid and the units but keeps score, lives and money, so the result can
    // still be read after the run is put away.
    m.score = 77;
    m.dismiss();
    EXPECT_FALSE(m.active || m.finished);
    EXPECT_TRUE(m.cells.empty() && m.owners.empty() && m.ore.empty() && m.units.empty());
    EXPECT_EQ(m.score, 77);
    EXPECT_EQ(m.lives, 5);
    EXPECT_EQ(m.money, 500);
}

TEST_F(CommandMap, GridQueriesOutsideTheGrid) {
    CommandMode m;
    beginOpen(m);
    // The four cells just past each edge, where a wrong comparison in the bounds check would show
    // first.
    for (const sf::Vector2i c :
         {sf::Vector2i(-1, 0), sf::Vector2i(40, 0), sf::Vector2i(0, -1), sf::Vector2i(0, 22)}) {
        EXPECT_FALSE(CommandMode::inBounds(c.x, c.y));
        EXPECT_EQ(m.ownerAt(c.x, c.y), Owner::None);
        EXPECT_FALSE(m.terrainOk(c.x, c.y));
        EXPECT_FALSE(m.cellFree(c.x, c.y, nullptr));
        // Without a bounds check the write would hit another cell: (40, 0) gives index 40, which
        // is (0, 1).
        m.setCell(c.x, c.y, Cell::Rock, Owner::Enemy); // no effect, no crash
    }
    EXPECT_TRUE(CommandMode::inBounds(39, 21));
    // 39 + 40 * 21 = 879, the last index of 880 cells; its centre is 39 * 16 + 8 = 632 and 21 * 16
    // + 8 = 344.
    EXPECT_EQ(CommandMode::cellIndex(39, 21), 879);
    EXPECT_EQ(CommandMode::cellCenter(39, 21), sf::Vector2f(632, 344));
    // Units walk over Depots, ore and the pad, not over the other buildings.
    EXPECT_TRUE(m.terrainOk(12, 11));
    EXPECT_TRUE(m.terrainOk(35, 11));
    EXPECT_FALSE(m.terrainOk(13, 11));
    EXPECT_FALSE(m.terrainOk(11, 11));
    m.setCell(5, 5, Cell::Ore, Owner::None);
    m.ore[static_cast<std::size_t>(CommandMode::cellIndex(5, 5))] = 50;
    EXPECT_TRUE(m.terrainOk(5, 5));
    // Overwriting the field must also drop its amount, or 50 units of ore would stay behind on an
    // Empty cell.
    m.setCell(5, 5, Cell::Empty, Owner::None);
    EXPECT_EQ(m.ore[static_cast<std::size_t>(CommandMode::cellIndex(5, 5))], 0);
}

TEST_F(CommandMap, RingOrderOfTheSearches) {
    CommandMode m;
    beginOpen(m);
    const int x = 6;
    const int y = 5;
    EXPECT_EQ(m.nearestFreeCell(x, y, nullptr, nullptr), sf::Vector2i(x, y));

    // Ring 1 in reading order, each taken by a unit in turn.
    const sf::Vector2i ring1[8] = {{5, 4}, {6, 4}, {7, 4}, {5, 5}, {7, 5}, {5, 6}, {6, 6}, {7, 6}};
    // A unit on the centre closes ring 0, so the search has to go outwards from here on.
    addUnit(m, Kind::Infantry, x, y);
    for (const sf::Vector2i& expected : ring1) {
        EXPECT_EQ(m.nearestFreeCell(x, y, nullptr, nullptr), expected);
        addUnit(m, Kind::Infantry, expected.x, expected.y);
    }
    EXPECT_EQ(m.nearestFreeCell(x, y, nullptr, nullptr), sf::Vector2i(4, 3)); // ring 2 starts top left
    // The ignored unit's own cell counts as free.
    EXPECT_EQ(m.nearestFreeCell(x, y, &m.units[0], nullptr), sf::Vector2i(x, y));
    // The exclusion list skips cells as a unit would.
    const std::vector<sf::Vector2i> claimed = {{4, 3}, {5, 3}};
    // Ring 2 starts with (4, 3) and (5, 3); both are claimed, so the third cell of its top row is
    // next. No unit stands on any of them, so only the list rules them out.
    EXPECT_EQ(m.nearestFreeCell(x, y, nullptr, &claimed), sf::Vector2i(6, 3));

    // Nothing free within 8 rings: the cell itself, blocked or not.
    for (int yy = 0; yy < 22; ++yy)
        for (int xx = 0; xx < 40; ++xx)
            m.setCell(xx, yy, Cell::Rock, Owner::None);
    // x + 9 lies on ring 9, one past the limit, so opening it changes nothing. x + 8 lies on ring
    // 8 and is found.
    m.setCell(x + 9, y, Cell::Empty, Owner::None);
    // The result is therefore no promise that the cell is free: here it is a rock, with a unit on
    // it as well. A caller that needs a free cell has to check.
    EXPECT_EQ(m.nearestFreeCell(x, y, nullptr, nullptr), sf::Vector2i(x, y));
    m.setCell(x + 8, y, Cell::Empty, Owner::None);
    EXPECT_EQ(m.nearestFreeCell(x, y, nullptr, nullptr), sf::Vector2i(x + 8, y));
}

TEST_F(CommandMap, SpawnCellsAreNeverThePadOrABuilding) {
    CommandMode m;
    beginOpen(m);
    // A value no cell can have, so that outputs left untouched after a failed search can be told
    // from written ones.
    int sx = -7;
    int sy = -7;
    // On the pad: the pad is skipped, ring 1 starts top left.
    ASSERT_TRUE(m.findSpawnNear(35, 11, sx, sy));
    EXPECT_EQ(sf::Vector2i(sx, sy), sf::Vector2i(34, 10));
    // On a Power plant: the plant is skipped.
    ASSERT_TRUE(m.findSpawnNear(13, 11, sx, sy));
    EXPECT_EQ(sf::Vector2i(sx, sy), sf::Vector2i(12, 10));
    // A free Depot and an ore cell serve.
    ASSERT_TRUE(m.findSpawnNear(12, 11, sx, sy));
    EXPECT_EQ(sf::Vector2i(sx, sy), sf::Vector2i(12, 11));
    m.setCell(3, 3, Cell::Ore, Owner::None);
    m.ore[static_cast<std::size_t>(CommandMode::cellIndex(3, 3))] = 10;
    ASSERT_TRUE(m.findSpawnNear(3, 3, sx, sy));
    EXPECT_EQ(sf::Vector2i(sx, sy), sf::Vector2i(3, 3));
    // A unit on the cell pushes the spawn out.
    addUnit(m, Kind::Collector, 12, 11);
    ASSERT_TRUE(m.findSpawnNear(12, 11, sx, sy));
    EXPECT_EQ(sf::Vector2i(sx, sy), sf::Vector2i(11, 10));

    // Nothing within six rings: false, outputs untouched.
    for (int yy = 0; yy < 22; ++yy)
        for (int xx = 0; xx < 40; ++xx)
            if (m.cellAt(xx, yy) == Cell::Empty || m.cellAt(xx, yy) == Cell::Ore)
                m.setCell(xx, yy, Cell::Farm, Owner::None);
    // Rings count the larger of the column and row distance, so 27 - 20 = 7 is one too far, while
    // column 26 below is ring 6 and serves. The Depot on (12, 11) was not filled in, but it is
    // eight rings away.
    m.setCell(27, 5, Cell::Empty, Owner::None); // seven rings from (20, 5)
    // The start cell must not serve as a spawn itself, or the search would end on ring 0.
    m.setCell(20, 5, Cell::LaunchPad, Owner::None);
    sx = sy = -7;
    EXPECT_FALSE(m.findSpawnNear(20, 5, sx, sy));
    EXPECT_EQ(sx, -7);
    EXPECT_EQ(sy, -7);
    m.setCell(26, 5, Cell::Empty, Owner::None);
    EXPECT_TRUE(m.findSpawnNear(20, 5, sx, sy));
    EXPECT_EQ(sf::Vector2i(sx, sy), sf::Vector2i(26, 5));
}

TEST_F(CommandMap, PowerAndCommandPoints) {
    CommandMode m;
    beginSeeded(m, 5);
    // One Power plant supplies 50 and one Farm gives 8 command points. The player starts without
    // units; the enemy's 2 used points are its two Collectors.
    EXPECT_EQ(m.powerSupply, 50);
    EXPECT_EQ(m.powerDemand, 15);
    EXPECT_EQ(m.commandCap, 8);
    EXPECT_EQ(m.commandUsed, 0);
    EXPECT_EQ(m.enemyPowerSupply, 50);
    EXPECT_EQ(m.enemyPowerDemand, 15);
    EXPECT_EQ(m.enemyCommandCap, 8);
    EXPECT_EQ(m.enemyCommandUsed, 2);
    EXPECT_EQ(m.threat, 10);
    EXPECT_EQ(m.musterTarget, 4);
    EXPECT_EQ(m.tankQuota, 0);

    // Turrets raise the demand by 12 each; past the supply the command points go.
    const int demands[3] = {27, 39, 51};
    for (int i = 0; i < 3; ++i) {
        addUnit(m, Kind::Turret, 2 + i, 15);
        m.refreshEconomy();
        EXPECT_EQ(m.powerDemand, demands[i]);
        EXPECT_EQ(m.commandCap, i < 2 ? 8 : 0);
        EXPECT_EQ(m.commandUsed, 0);
    }
    EXPECT_FALSE(m.playerProductionPowered());
    EXPECT_FALSE(m.buildingPowered(Cell::Farm));

    // Cells with no owner count for nobody; units count their points.
    m.setCell(20, 2, Cell::Power, Owner::None);
    m.setCell(20, 3, Cell::Farm, Owner::None);
    addUnit(m, Kind::Tank, 5, 5);
    addUnit(m, Kind::EnemyTank, 30, 5).alive = false;
    addUnit(m, Kind::EnemyInfantry, 30, 6);
    // The totals are stored values, so after cells and units were changed by hand they have to be
    // worked out again before they are read.
    m.refreshEconomy();
    EXPECT_EQ(m.powerSupply, 50);
    EXPECT_EQ(m.enemyPowerSupply, 50);
    EXPECT_EQ(m.enemyPowerDemand, 15);
    EXPECT_EQ(m.enemyCommandCap, 8);
    // The Tank counts 2 for the player. On the enemy's side the two Collectors and the Infantry
    // make 3; the dead EnemyTank adds nothing.
    EXPECT_EQ(m.commandUsed, 2);
    EXPECT_EQ(m.enemyCommandUsed, 3);
    // The same plant now has an owner: 100 of supply covers the demand of 51, and the command
    // points come back without any change to the Farm.
    m.setCell(20, 2, Cell::Power, Owner::Player);
    m.refreshEconomy();
    EXPECT_EQ(m.powerSupply, 100);
    EXPECT_EQ(m.commandCap, 8);
}

TEST_F(CommandMap, IncomeEveryTwoAndAHalfSecondsWhenPowered) {
    CommandMode m;
    beginOpen(m);
    m.recruitTimer = 1e9f; // a quiet enemy
    m.setCell(5, 5, Cell::Depot, Owner::Player);
    // 49 steps make 2.45 s, still short of a tick. Two more reach 2.55, so rounding in the summed
    // floats cannot decide the result.
    for (int i = 0; i < 49; ++i)
        m.update(0.05f, nullptr);
    EXPECT_EQ(m.money, 500);
    m.update(0.05f, nullptr);
    m.update(0.05f, nullptr);
    EXPECT_EQ(m.money, 504); // two Depots
    EXPECT_LT(m.incomeTimer, 0.1f);
    // 2.5 s itself is a tick.
    m.incomeTimer = 2.5f;
    // A step of 0 s adds no time, so the payout shows that the limit is inclusive; the timer then
    // starts again from 0.
    m.update(0.f, nullptr);
    EXPECT_EQ(m.money, 508);
    EXPECT_EQ(m.incomeTimer, 0.f);

    // Three Turrets add 36 to the demand, which takes it over the 50 of the one plant. The 52
    // steps cover 2.6 s, longer than a tick, and still pay nothing.
    for (int i = 0; i < 3; ++i)
        addUnit(m, Kind::Turret, 2 + i, 15);
    for (int i = 0; i < 52; ++i)
        m.update(0.05f, nullptr);
    EXPECT_EQ(m.money, 508);
}

// Every build through the confirm action at the cursor: what it costs, what
// it scores and what refuses it.
TEST_F(CommandMap, BuildTable) {
    // cost and points are what a successful build takes and scores; a refused one must change
    // neither, so both are 0 there.
    struct Row {
        const char* what;
        Build build;
        std::function<void(CommandMode&)> setup;
        bool built;
        int cost;
        int points;
    };
    // These helpers return the setup as a function that runs later, in the loop. The coordinates
    // are captured by value because the helper's own parameters are gone by then.
    const auto cursorAt = [](int x, int y) { return [x, y](CommandMode& m) { m.cursor = {x, y}; }; };
    const auto withUnit = [](int x, int y) {
        return [x, y](CommandMode& m) {
            m.cursor = {x, y};
            m.units.push_back(CommandMode::makeUnit(Kind::Infantry, x, y));
        };
    };
    const auto onCell = [](Cell c) {
        return [c](CommandMode& m) {
            m.cursor = {15, 14};
            m.setCell(15, 14, c, Owner::None);
            m.ore[static_cast<std::size_t>(CommandMode::cellIndex(15, 14))] = c == Cell::Ore ? 50 : 0;
        };
    };
    // Sets only the money and leaves the cursor where it was, so rows about money join it to a
    // cursor step through both.
    const auto money = [](int amount) { return [amount](CommandMode& m) { m.money = amount; }; };
    const auto both = [](std::function<void(CommandMode&)> a, std::function<void(CommandMode&)> b) {
        return [a, b](CommandMode& m) {
            a(m);
            b(m);
        };
    };
    // Places n buildings in row 3, away from the cursor, and two more Power plants so that lack of
    // power cannot be the reason for a refusal. The plants count towards their own limit: one from
    // the start, two here and one from n = 1 make four, and the fifth is refused.
    const auto fill = [](Cell c, int n) {
        return [c, n](CommandMode& m) {
            for (int i = 0; i < n; ++i)
                m.setCell(4 + i, 3, c, Owner::Player);
            m.setCell(4, 4, Cell::Power, Owner::Player); // keep the lights on
            m.setCell(5, 4, Cell::Power, Owner::Player);
            m.refreshEconomy();
        };
    };
    // Range is the larger of the column and row distance to a Depot: (20, 3) is 8 columns and 8
    // rows from (12, 11) and still allowed, (21, 11) is 9 columns away and refused. In the limit
    // rows the starting building adds one, so three more Depots make four and block the fifth.
    const Row rows[] = {
        {"depot", Build::Depot, cursorAt(15, 14), true, 150, 20},
        {"turret", Build::Turret, cursorAt(15, 14), true, 150, 25},
        {"truck", Build::Truck, cursorAt(15, 14), true, 300, 40},
        {"collector", Build::Collector, cursorAt(15, 14), true, 100, 15},
        {"barracks", Build::Barracks, cursorAt(15, 14), true, 200, 30},
        {"factory", Build::Factory, cursorAt(15, 14), true, 350, 40},
        {"power", Build::Power, cursorAt(15, 14), true, 140, 25},
        {"farm", Build::Farm, cursorAt(15, 14), true, 100, 20},
        // A unit on the cursor blocks structures and Turrets only.
        {"depot on a unit", Build::Depot, withUnit(15, 14), false, 0, 0},
        {"turret on a unit", Build::Turret, withUnit(15, 14), false, 0, 0},
        {"farm on a unit", Build::Farm, withUnit(15, 14), false, 0, 0},
        {"truck on a unit", Build::Truck, withUnit(15, 14), true, 300, 40},
        {"collector on a unit", Build::Collector, withUnit(15, 14), true, 100, 15},
        // Rock, ore and the pad refuse every build.
        {"depot on rock", Build::Depot, onCell(Cell::Rock), false, 0, 0},
        {"truck on rock", Build::Truck, onCell(Cell::Rock), false, 0, 0},
        {"collector on ore", Build::Collector, onCell(Cell::Ore), false, 0, 0},
        {"turret on ore", Build::Turret, onCell(Cell::Ore), false, 0, 0},
        {"truck on the pad", Build::Truck, cursorAt(35, 11), false, 0, 0},
        {"power on the pad", Build::Power, cursorAt(35, 11), false, 0, 0},
        // Structures need empty ground.
        {"barracks on a depot", Build::Barracks, cursorAt(12, 11), false, 0, 0},
        {"farm on a farm", Build::Farm, cursorAt(11, 11), false, 0, 0},
        // Range: 8 cells from a player Depot; Truck and Collector ignore it.
        {"depot at range 8", Build::Depot, cursorAt(20, 3), true, 150, 20},
        {"depot at range 9", Build::Depot, cursorAt(21, 11), false, 0, 0},
        {"turret at range 9", Build::Turret, cursorAt(12, 20), false, 0, 0},
        {"truck far away", Build::Truck, cursorAt(30, 2), true, 300, 40},
        {"collector far away", Build::Collector, cursorAt(30, 2), true, 100, 15},
        // Money.
        {"factory short by one", Build::Factory, both(cursorAt(15, 14), money(349)), false, 0, 0},
        {"factory exactly", Build::Factory, both(cursorAt(15, 14), money(350)), true, 350, 40},
        {"truck short", Build::Truck, both(cursorAt(15, 14), money(299)), false, 0, 0},
        {"collector short", Build::Collector, both(cursorAt(15, 14), money(99)), false, 0, 0},
        // Limits (the starting Depot, plant and farm count).
        {"fifth depot", Build::Depot, both(cursorAt(15, 14), fill(Cell::Depot, 3)), false, 0, 0},
        {"fourth depot", Build::Depot, both(cursorAt(15, 14), fill(Cell::Depot, 2)), true, 150, 20},
        {"fourth barracks", Build::Barracks, both(cursorAt(15, 14), fill(Cell::Barracks, 3)), false, 0, 0},
        {"third factory", Build::Factory, both(cursorAt(15, 14), fill(Cell::Factory, 2)), false, 0, 0},
        {"seventh farm", Build::Farm, both(cursorAt(15, 14), fill(Cell::Farm, 5)), false, 0, 0},
        {"sixth farm", Build::Farm, both(cursorAt(15, 14), fill(Cell::Farm, 4)), true, 100, 20},
        {"fifth power", Build::Power, both(cursorAt(15, 14), fill(Cell::Power, 1)), false, 0, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        CommandMode m;
        beginOpen(m);
        m.money = 1000;
        // Runs after the money is set to 1000, so a row can lower it, and before the values are
        // noted, so what the setup adds is not taken for an effect of the build.
        r.setup(m);
        const int moneyBefore = m.money;
        const std::size_t unitsBefore = m.units.size();
        const Cell cellBefore = m.cellAt(m.cursor.x, m.cursor.y);
        m.buildMode = r.build;
        m.onSpace();
        // Success leaves the build mode; a refusal keeps it, so the player can move the cursor and
        // try again.
        EXPECT_EQ(m.buildMode, r.built ? Build::None : r.build);
        EXPECT_EQ(moneyBefore - m.money, r.cost);
        EXPECT_EQ(m.score, r.points);
        const bool unitBuild =
            r.build == Build::Turret || r.build == Build::Truck || r.build == Build::Collector;
        // Only these three builds add a unit. They must leave the cell under the cursor as it was,
        // while a structure changes the cell and adds no unit.
        EXPECT_EQ(m.units.size(), unitsBefore + (r.built && unitBuild ? 1 : 0));
        if (r.built && !unitBuild) {
            EXPECT_NE(m.cellAt(m.cursor.x, m.cursor.y), cellBefore);
            EXPECT_EQ(m.ownerAt(m.cursor.x, m.cursor.y), Owner::Player);
        } else {
            EXPECT_EQ(m.cellAt(m.cursor.x, m.cursor.y), cellBefore);
        }
    }
}

TEST_F(CommandMap, UnitBuildsPlacementAndLimits) {
    CommandMode m;
    beginOpen(m);
    m.money = 100000;

    // A Turret stands on the cursor; the ninth is refused until one dies.
    for (int i = 0; i < 9; ++i) {
        // The cells run from (8, 15) to (16, 15), all in range of the Depot and with ample money,
        // so only the limit can stop the ninth.
        m.cursor = {8 + i, 15};
        m.tryBuild(Build::Turret);
    }
    ASSERT_EQ(m.units.size(), 8u);
    EXPECT_EQ(m.units[0].kind, Kind::Turret);
    EXPECT_EQ(m.units[0].cell, sf::Vector2i(8, 15));
    m.units[3].alive = false;
    // The cursor still stands on (16, 15), where the ninth was refused, so the death of another
    // Turret is all that changed. The dead one stays in the list, which is why nine entries
    // remain.
    m.tryBuild(Build::Turret);
    EXPECT_EQ(m.units.size(), 9u);
    m.units.clear();
    // Eight Turrets had raised the demand to 15 + 8 * 12 = 111, which costs the player the command
    // points a Truck needs; with the list emptied, the refresh brings them back.
    m.refreshEconomy();

    // The Truck spawns on the main Depot and heads for the waypoint at once.
    m.cursor = {30, 2};
    m.tryBuild(Build::Truck);
    ASSERT_EQ(m.units.size(), 1u);
    // This reference points into the unit list and holds only until a unit is added, so it is not
    // used after the Collector below is built.
    Unit& truck = m.units[0];
    EXPECT_EQ(truck.kind, Kind::Truck);
    EXPECT_EQ(truck.cell, sf::Vector2i(12, 11));
    EXPECT_EQ(truck.target, sf::Vector2i(6, 11));
    EXPECT_TRUE(truck.moving);
    EXPECT_EQ(truck.pathIndex, 0u);
    ASSERT_FALSE(truck.path.empty());
    // The path begins with the cell the Truck already stands on, and the index starts at that
    // entry.
    EXPECT_EQ(truck.path.front(), sf::Vector2i(12, 11));
    EXPECT_EQ(truck.path.back(), sf::Vector2i(6, 11));
    EXPECT_TRUE(m.truckBuilt);
    // One at a time.
    m.refreshEconomy();
    m.tryBuild(Build::Truck);
    EXPECT_EQ(m.units.size(), 1u);

    // A Collector takes the next free spawn cell around the Depot and idles.
    m.tryBuild(Build::Collector);
    ASSERT_EQ(m.units.size(), 2u);
    // The Truck still stands on the Depot, so the search moves on to the top left of ring 1.
    EXPECT_EQ(m.units[1].cell, sf::Vector2i(11, 10));
    EXPECT_FALSE(m.units[1].moving);
    EXPECT_TRUE(m.units[1].path.empty());

    // Command points: Truck 2 + Collector 1 used of 8; five more Collectors fit.
    for (int i = 0; i < 8; ++i) {
        // The points used are a stored total, so it is refreshed before each attempt to count the
        // Collector just built. Of the eight attempts five succeed: 2 + 1 + 5 = 8 points, and
        // seven units in the list.
        m.refreshEconomy();
        m.tryBuild(Build::Collector);
    }
    m.refreshEconomy();
    EXPECT_EQ(m.commandUsed, 8);
    EXPECT_EQ(m.units.size(), 7u);
}

TEST_F(CommandMap, CollectorSpawnsNearTheCursorWhenTheDepotIsWalledIn) {
    CommandMode m;
    beginOpen(m);
    // A square of six cells in each direction around the Depot at (12, 11), exactly as far as the
    // spawn search reaches.
    for (int y = 5; y <= 17; ++y)
        for (int x = 6; x <= 18; ++x)
            if (m.cellAt(x, y) == Cell::Empty)
                m.setCell(x, y, Cell::Rock, Owner::None);
    // The Depot cell is the last one where a unit could still appear, and this closes it.
    addUnit(m, Kind::Infantry, 12, 11); // on the Depot
    m.cursor = {30, 3};
    m.tryBuild(Build::Collector);
    ASSERT_EQ(m.units.size(), 2u);
    // With no room at the Depot, the Collector appears at the cursor instead, here on the cursor's
    // own free cell.
    EXPECT_EQ(m.units[1].cell, sf::Vector2i(30, 3));
    m.tryBuild(Build::Truck); // the Truck has no fallback
    EXPECT_EQ(m.units.size(), 2u);
    EXPECT_FALSE(m.truckBuilt);
}

TEST_F(CommandMap, ProductionTable) {
    struct Row {
        const char* what;
        Cell building;
        int money;
        int usedPoints; // command points already taken
        bool unpowered;
        bool walledIn;
        bool made;
        Kind kind;
        int cost;
        int points;
    };
    // The rows with exact money also use up the points exactly: 7 used plus 1 for Infantry, 6 plus
    // 2 for a Tank, both reaching the cap of 8. One money or one point less to spare, and the unit
    // is refused.
    const Row rows[] = {
        {"infantry", Cell::Barracks, 500, 0, false, false, true, Kind::Infantry, 50, 10},
        {"tank", Cell::Factory, 500, 0, false, false, true, Kind::Tank, 120, 20},
        {"infantry exactly", Cell::Barracks, 50, 7, false, false, true, Kind::Infantry, 50, 10},
        {"tank exactly", Cell::Factory, 120, 6, false, false, true, Kind::Tank, 120, 20},
        {"infantry short", Cell::Barracks, 49, 0, false, false, false, Kind::Infantry, 0, 0},
        {"tank short", Cell::Factory, 119, 0, false, false, false, Kind::Tank, 0, 0},
        {"no point left", Cell::Barracks, 500, 8, false, false, false, Kind::Infantry, 0, 0},
        {"one point for a tank", Cell::Factory, 500, 7, false, false, false, Kind::Tank, 0, 0},
        {"unpowered barracks", Cell::Barracks, 500, 0, true, false, false, Kind::Infantry, 0, 0},
        {"unpowered factory", Cell::Factory, 500, 0, true, false, false, Kind::Tank, 0, 0},
        {"no spawn cell", Cell::Barracks, 500, 0, false, true, false, Kind::Infantry, 0, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        CommandMode m;
        beginOpen(m);
        m.setCell(20, 4, Cell::Power, Owner::Player); // room for a Factory
        m.setCell(20, 5, r.building, Owner::Player);
        m.cursor = {20, 5};
        // Each Collector costs one point, so their number equals the points taken. They stand in
        // row 20, away from the spawn cells.
        for (int i = 0; i < r.usedPoints; ++i)
            addUnit(m, Kind::Collector, 2 + i, 20);
        // Six Turrets add 72 to the 15 of the base; with the demand of the building itself this
        // passes the 100 that the two plants supply.
        if (r.unpowered)
            for (int i = 0; i < 6; ++i)
                addUnit(m, Kind::Turret, 2 + i, 2);
        // Closes the six rings around (20, 5) that the search covers; rows above the grid do not
        // exist, so y starts at 0.
        if (r.walledIn)
            for (int y = 0; y <= 11; ++y)
                for (int x = 14; x <= 26; ++x)
                    if (m.cellAt(x, y) == Cell::Empty)
                        m.setCell(x, y, Cell::Rock, Owner::None);
        // Cells and units were placed by hand, so power and command points must be worked out
        // before production asks for them.
        m.refreshEconomy();
        m.money = r.money;
        const std::size_t before = m.units.size();
        // produceAt is told the kind of building only; the place comes from the cursor, which
        // stands on it, and the new unit appears at (19, 4), the first cell of the ring around it.
        EXPECT_EQ(m.produceAt(r.building), r.made);
        EXPECT_EQ(r.money - m.money, r.cost);
        EXPECT_EQ(m.score, r.points);
        ASSERT_EQ(m.units.size(), before + (r.made ? 1 : 0));
        if (r.made) {
            EXPECT_EQ(m.units.back().kind, r.kind);
            EXPECT_EQ(m.units.back().cell, sf::Vector2i(19, 4)); // ring 1 from the top left
            EXPECT_FALSE(m.units.back().moving);
        }
    }
    CommandMode m;
    beginOpen(m);
    // Buildings that make no units answer false, here with a cursor that is not even on one of
    // them.
    EXPECT_FALSE(m.produceAt(Cell::Farm));
    EXPECT_FALSE(m.produceAt(Cell::Depot));
}
