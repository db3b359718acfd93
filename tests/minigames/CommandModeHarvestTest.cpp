// Command Base: the collectors of both sides: bites, unloading, the drop-off
// and the choice of ore.
#include "CommandKit.h"

namespace {

// Writes the two arrays that describe a field, the kind of the cell and its amount. The amount is
// assigned, so calling it again on the same cell refills the field to that number instead of
// adding to it.
void putOre(CommandMode& m, int x, int y, int amount) {
    m.setCell(x, y, Cell::Ore, Owner::None);
    m.ore[static_cast<std::size_t>(CommandMode::cellIndex(x, y))] = amount;
}

int oreAt(const CommandMode& m, int x, int y) {
    return m.ore[static_cast<std::size_t>(CommandMode::cellIndex(x, y))];
}

} // namespace

class CommandHarvest : public CommandField {};

TEST_F(CommandHarvest, BitesOfUpToFourEveryThreeAndAHalfTenths) {
    putOre(m, 5, 5, 10);
    Unit& c = addUnit(m, Kind::Collector, 5, 5);
    c.moving = true; // keeps its own logic from sending it anywhere
    // The first bite falls in the very first step, and the timer then stands at the full 0.35,
    // with nothing of this step's 0.1 taken off.
    m.updateCollector(m.units[0], 0.1f, nullptr);
    EXPECT_EQ(m.units[0].cargo, 4);
    EXPECT_EQ(oreAt(m, 5, 5), 6);
    EXPECT_FLOAT_EQ(m.units[0].harvestTimer, 0.35f);
    // 0.35 - 0.3 leaves 0.05 on the timer, so no bite; the 0.06 that follows runs it out.
    m.updateCollector(m.units[0], 0.3f, nullptr);
    EXPECT_EQ(m.units[0].cargo, 4);
    m.updateCollector(m.units[0], 0.06f, nullptr);
    EXPECT_EQ(m.units[0].cargo, 8);
    // The last bite takes what is left and the field is gone.
    m.updateCollector(m.units[0], 0.35f, nullptr);
    EXPECT_EQ(m.units[0].cargo, 10);
    EXPECT_EQ(m.cellAt(5, 5), Cell::Empty);
    EXPECT_EQ(oreAt(m, 5, 5), 0);
    // A hold with room for two takes two.
    putOre(m, 5, 5, 100);
    m.units[0].cargo = 38;
    m.updateCollector(m.units[0], 0.35f, nullptr);
    EXPECT_EQ(m.units[0].cargo, 40);
    EXPECT_EQ(oreAt(m, 5, 5), 98);
    // A full hold takes nothing.
    m.updateCollector(m.units[0], 0.35f, nullptr);
    EXPECT_EQ(oreAt(m, 5, 5), 98);
}

TEST_F(CommandHarvest, BitesAlsoWhileTravelling) {
    for (int x = 4; x <= 8; ++x)
        putOre(m, x, 5, 100);
    addUnit(m, Kind::Collector, 2, 5);
    // The goal (10, 5) lies two cells past the last field, so the ore is met on the way and not at
    // the end of the path.
    ASSERT_TRUE(m.orderUnit(m.units[0], 10, 5));
    bool bittenOnTheWay = false;
    for (int i = 0; i < 400 && m.units[0].moving; ++i) {
        m.update(kFrame, nullptr);
        // The moving check matters: cargo found only after arrival would not prove a bite during
        // the trip.
        bittenOnTheWay = bittenOnTheWay || (m.units[0].moving && m.units[0].cargo > 0);
    }
    EXPECT_TRUE(bittenOnTheWay);
    EXPECT_EQ(m.units[0].cell, sf::Vector2i(10, 5));
    int taken = 0;
    for (int x = 4; x <= 8; ++x) {
        // A cell is 16 px wide and a Collector covers 42 px/s, so it spends about 0.38 s on each
        // field, just over the 0.35 s between bites.
        EXPECT_LT(oreAt(m, x, 5), 100) << x; // a bite on every field it crossed
        taken += 100 - oreAt(m, x, 5);
    }
    // What the fields lost must equal the load; the route stays too far from the Depot at (12, 11)
    // to unload.
    EXPECT_EQ(taken, m.units[0].cargo);
}

TEST_F(CommandHarvest, UnloadingNextToAnyDepotOfItsSide) {
    struct Row {
        const char* what;
        Kind kind;
        sf::Vector2i cell;
        bool unloads;
    };
    const Row rows[] = {
        {"beside the main Depot", Kind::Collector, {12, 10}, true},
        {"diagonally beside it", Kind::Collector, {13, 12}, true},
        {"on the Depot", Kind::Collector, {12, 11}, true},
        {"two cells off", Kind::Collector, {12, 9}, false},
        {"beside a second Depot", Kind::Collector, {21, 3}, true},
        {"beside the enemy's Depot", Kind::Collector, {34, 11}, false},
        {"enemy beside its Depot", Kind::EnemyCollector, {34, 12}, true},
        {"enemy beside the player's", Kind::EnemyCollector, {12, 10}, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // A fresh run for each row brings back 500 and 400 money and a score of 0, which the sums
        // below start from.
        beginOpen(m);
        m.setCell(20, 2, Cell::Depot, Owner::Player);
        Unit& c = addUnit(m, r.kind, r.cell.x, r.cell.y);
        c.cargo = 17; // a partial load, passing by
        c.moving = true;
        // With a path and the moving flag set, the unit counts as under way, so the row shows that
        // unloading needs no stop and no full hold.
        c.path = {r.cell, {r.cell.x, r.cell.y + 1}};
        m.enemyMoneyFlash = 0;
        m.updateCollector(m.units[0], kFrame, nullptr);
        const bool player = r.kind == Kind::Collector;
        EXPECT_EQ(m.units[0].cargo, r.unloads ? 0 : 17);
        // The load goes as a whole or not at all, one money per unit of ore. The player also
        // scores it; the enemy gets money and the flash but leaves the score alone.
        EXPECT_EQ(m.money, 500 + (r.unloads && player ? 17 : 0));
        EXPECT_EQ(m.score, r.unloads && player ? 17 : 0);
        EXPECT_EQ(m.enemyMoney, 400 + (r.unloads && !player ? 17 : 0));
        EXPECT_EQ(m.enemyMoneyFlash, r.unloads && !player ? 3.f : 0.f);
    }
}

TEST_F(CommandHarvest, TheDropOffIsTheNearestFreeDepotNeighbour) {
    struct Row {
        const char* what;
        sf::Vector2i from;
        std::vector<sf::Vector2i> taken; // cells other units stand on
        sf::Vector2i expected;
    };
    // From (18, 5) the cell (19, 5) is one step away. Once it is taken, (19, 4) and (19, 6) are
    // equally far and the upper one wins. From (20, 2) with (20, 4) taken, (19, 4) and (21, 4)
    // both lie one column and two rows off, and the left one wins.
    const Row rows[] = {
        {"main Depot from above", {12, 5}, {}, {12, 10}},
        {"the other Depot is nearer", {18, 5}, {}, {19, 5}},
        {"its neighbour taken", {18, 5}, {{19, 5}}, {19, 4}},
        {"equal distances: the first in reading order", {20, 2}, {{20, 4}}, {19, 4}},
        {"from below the main Depot", {12, 16}, {}, {12, 12}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        beginOpen(m);
        m.setCell(20, 5, Cell::Depot, Owner::Player);
        for (const sf::Vector2i& t : r.taken)
            addUnit(m, Kind::Infantry, t.x, t.y);
        Unit& c = addUnit(m, Kind::Collector, r.from.x, r.from.y);
        c.cargo = 40;
        // The blocking units were added first, so the Collector is the last entry of the list.
        m.updateCollector(m.units.back(), kFrame, nullptr);
        const Unit& u = m.units.back();
        EXPECT_EQ(u.target, r.expected);
        // A trip the Collector chose itself has a path but leaves moving false; that flag marks a
        // trip that was ordered.
        EXPECT_FALSE(u.moving);
        EXPECT_EQ(u.pathIndex, 0u);
        ASSERT_FALSE(u.path.empty());
        EXPECT_EQ(u.path.back(), r.expected);
    }
}

TEST_F(CommandHarvest, TheNearestOreAndTheEnemysHalf) {
    struct Row {
        const char* what;
        Kind kind;
        std::vector<std::pair<sf::Vector2i, int>> fields;
        sf::Vector2i expected; // (-1, -1): no ore, no order
    };
    const sf::Vector2i none(-1, -1);
    // The unit stands on (10, 5). In the first tie (14, 5), (6, 5) and (10, 9) are all four cells
    // away, and (6, 5) wins although it is listed second, so the order of placing the fields plays
    // no part.
    const Row rows[] = {
        {"nearest", Kind::Collector, {{{3, 3}, 50}, {{14, 5}, 50}}, {14, 5}},
        {"a tie: the first in reading order",
         Kind::Collector,
         {{{14, 5}, 50}, {{6, 5}, 50}, {{10, 9}, 50}},
         {6, 5}},
        {"a tie across rows", Kind::Collector, {{{10, 9}, 50}, {{12, 3}, 50}}, {12, 3}},
        {"no ore", Kind::Collector, {}, none},
        {"enemy: its half first", Kind::EnemyCollector, {{{11, 5}, 50}, {{30, 20}, 50}}, {30, 20}},
        {"enemy: column 21 is its half", Kind::EnemyCollector, {{{11, 5}, 50}, {{21, 20}, 50}}, {21, 20}},
        {"enemy: else the whole map", Kind::EnemyCollector, {{{11, 5}, 50}, {{20, 20}, 50}}, {11, 5}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        beginOpen(m);
        for (const auto& f : r.fields)
            putOre(m, f.first.x, f.first.y, f.second);
        // The target starts at (-1, -1), which no field can have, so a row without ore shows that
        // the target was left alone.
        addUnit(m, r.kind, 10, 5).target = none;
        m.updateCollector(m.units[0], kFrame, nullptr);
        EXPECT_EQ(m.units[0].target, r.expected);
        EXPECT_EQ(m.units[0].path.empty(), r.expected == none);
        EXPECT_FALSE(m.units[0].moving);
    }
}

TEST_F(CommandHarvest, OrderedCollectorsWaitAndIdleOnesThinkForThemselves) {
    putOre(m, 5, 5, 100);
    // An ordered collector whose path failed keeps waiting for a new order.
    Unit& c = addUnit(m, Kind::Collector, 20, 5);
    c.moving = true;
    m.updateCollector(m.units[0], kFrame, nullptr);
    EXPECT_TRUE(m.units[0].path.empty());
    // Idle, it heads for the ore by itself.
    m.units[0].moving = false;
    // Same unit, same ore, and only the flag has changed, so moving alone decides whether the
    // Collector looks for work.
    m.updateCollector(m.units[0], kFrame, nullptr);
    EXPECT_EQ(m.units[0].target, sf::Vector2i(5, 5));
    EXPECT_FALSE(m.units[0].path.empty());
}

TEST_F(CommandHarvest, AWholeTripEarnsFortyOnce) {
    putOre(m, 16, 14, 200);
    // Exactly the price of a Collector: the build leaves 0, and the 40 at the end can only come
    // from the load.
    m.money = 100;
    m.incomeTimer = -1e9f; // no income on the clock
    m.cursor = {20, 20};
    m.tryBuild(Build::Collector);
    ASSERT_EQ(m.units.size(), 1u);
    int frames = 0;
    // The score passes 55 only when the load is delivered: 15 for the build and 40 for the ore.
    // The frame limit ends the loop if that does not happen.
    while (m.score < 15 + 40 && frames < 60 * 60) {
        frame(m);
        ++frames;
    }
    EXPECT_EQ(m.score, 15 + 40);
    EXPECT_EQ(oreAt(m, 16, 14), 160);
    EXPECT_EQ(m.units[0].cargo, 0);
    EXPECT_EQ(m.money, 40);
}

TEST_F(CommandHarvest, EnemyIncomeAndItsFlash) {
    // 2.46 + 0.05 passes the 2.5 s of a tick, which pays 2 for the single enemy Depot.
    m.enemyIncomeTimer = 2.46f;
    m.update(0.05f, nullptr);
    EXPECT_EQ(m.enemyMoney, 402);
    EXPECT_FLOAT_EQ(m.enemyMoneyFlash, 3.f);
    m.enemyIncomeTimer = -1e9f; // no further tick
    // 59 steps of 0.05 make 2.95 s, just short of the 3 s flash; the two steps after it reach 3.05
    // and so leave room for rounding.
    for (int i = 0; i < 59; ++i)
        m.update(0.05f, nullptr);
    EXPECT_GT(m.enemyMoneyFlash, 0.f);
    m.update(0.05f, nullptr);
    m.update(0.05f, nullptr);
    EXPECT_LE(m.enemyMoneyFlash, 0.f);

    // An unpowered enemy earns nothing on the clock.
    beginOpen(m);
    m.recruitTimer = 1e9f;
    // Taking away the enemy's Power plant leaves its demand without supply, so the same clock
    // position as above now pays nothing.
    m.setCell(32, 11, Cell::Empty, Owner::None);
    m.enemyIncomeTimer = 2.46f;
    m.update(0.05f, nullptr);
    EXPECT_EQ(m.enemyMoney, 400);
    EXPECT_EQ(m.enemyMoneyFlash, 0.f);
}
