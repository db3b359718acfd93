// Command Base: the enemy's assessment, recruiting, launch rules, waves and
// fighters.
#include "CommandKit.h"

#include "support/RandTrace.h"

#include <algorithm>
#include <functional>

namespace {

// A staging fighter beside the enemy Depot.
Unit& stage(CommandMode& m, Kind kind, int x, int y) {
    m.units.push_back(CommandMode::makeUnit(kind, x, y));
    m.units.back().staging = true;
    return m.units.back();
}

// Player cells of a type for the assessment, out of the way on row 0.
void placeCells(CommandMode& m, Cell type, int n) {
    for (int i = 0; i < n; ++i)
        m.setCell(1 + i, 0, type, Owner::Player);
}

} // namespace

class CommandEnemy : public CommandField {};

TEST_F(CommandEnemy, EachTermOfTheAssessment) {
    struct Row {
        const char* what;
        std::function<void(CommandMode&)> add;
        int threat; // the starting map's 10 plus the term
    };
    const auto units = [](Kind k, int n) {
        return [k, n](CommandMode& mode) {
            for (int i = 0; i < n; ++i)
                mode.units.push_back(CommandMode::makeUnit(k, 2 + i, 18));
        };
    };
    const auto cells = [](Cell c, int n) { return [c, n](CommandMode& mode) { placeCells(mode, c, n); }; };
    const Row rows[] = {
        {"start", [](CommandMode&) {}, 10},
        {"a Tank", units(Kind::Tank, 1), 15},
        {"two Infantry", units(Kind::Infantry, 2), 14},
        {"a Turret", units(Kind::Turret, 1), 13},
        {"three Collectors", units(Kind::Collector, 3), 13},
        {"a Barracks", cells(Cell::Barracks, 1), 14},
        {"a Factory", cells(Cell::Factory, 1), 17},
        {"a Depot", cells(Cell::Depot, 1), 12},
        {"a Farm", cells(Cell::Farm, 1), 11},
        {"a Power plant", cells(Cell::Power, 1), 12},
        {"money 589", [](CommandMode& mode) { mode.money = 589; }, 11},
        {"money 89", [](CommandMode& mode) { mode.money = 89; }, 5},
        {"a Truck", units(Kind::Truck, 1), 18},
        {"a loaded Truck",
         [](CommandMode& mode) {
             mode.units.push_back(CommandMode::makeUnit(Kind::Truck, 2, 18));
             mode.units.back().loaded = true;
         },
         40},
        {"enemy units and dead ones count for nothing",
         [](CommandMode& mode) {
             mode.units.push_back(CommandMode::makeUnit(Kind::EnemyTank, 30, 18));
             mode.units.push_back(CommandMode::makeUnit(Kind::Tank, 2, 18));
             mode.units.back().alive = false;
         },
         10},
    };
    for (const Row& r : rows) {
        beginOpen(m);
        r.add(m);
        m.assessPlayerPressure();
        EXPECT_EQ(m.threat, r.threat) << r.what;
    }
}

TEST_F(CommandEnemy, MusterTargetAndTankQuota) {
    struct Row {
        const char* what;
        int waves;
        int tanks;
        int turrets;
        int factories;
        int money;
        bool loadedTruck;
        int threat;
        int target;
        int quota;
    };
    const Row rows[] = {
        // base = waves + threat / 7 + 3 in 3..14; q = F + T + (U + 1) / 2 + waves / 2; quota = min(base - 1,
        // q)
        {"start", 0, 0, 0, 0, 500, false, 10, 4, 0},
        {"no money", 0, 0, 0, 0, 0, false, 5, 3, 0},
        {"three waves", 3, 0, 0, 0, 500, false, 10, 7, 1},
        {"two factories and a tank", 0, 1, 0, 2, 500, false, 29, 7, 3},
        {"three turrets", 0, 0, 3, 0, 500, false, 19, 5, 2},
        {"one turret rounds up", 0, 0, 1, 0, 500, false, 13, 4, 1},
        {"the quota stops below the target", 0, 20, 0, 0, 500, false, 110, 14, 13},
        {"a rich player", 0, 0, 0, 0, 100000, false, 1116, 14, 0},
        {"many waves", 30, 0, 0, 0, 500, false, 10, 14, 13},
        {"a loaded Truck", 0, 0, 0, 0, 500, true, 40, 10, 1},
        {"a loaded Truck at the top", 12, 0, 0, 0, 500, true, 40, 14, 7},
        {"a loaded Truck and a full quota", 0, 20, 0, 0, 500, true, 140, 14, 14},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        beginOpen(m);
        m.wavesLaunched = r.waves;
        m.money = r.money;
        for (int i = 0; i < r.tanks; ++i)
            addUnit(m, Kind::Tank, 1 + i, 20);
        for (int i = 0; i < r.turrets; ++i)
            addUnit(m, Kind::Turret, 1 + i, 19);
        placeCells(m, Cell::Factory, r.factories);
        if (r.loadedTruck)
            addUnit(m, Kind::Truck, 2, 17).loaded = true;
        m.assessPlayerPressure();
        EXPECT_EQ(m.threat, r.threat);
        EXPECT_EQ(m.musterTarget, r.target);
        EXPECT_EQ(m.tankQuota, r.quota);
    }
}

TEST_F(CommandEnemy, RecruitingChoosesBeforeItCountsPoints) {
    struct Row {
        const char* what;
        int waves; // two waves make a Tank quota of 1
        int money;
        int usedPoints; // enemy command points in use before the attempt (cap 8)
        int staging;    // staging Infantry already there (target 4, or 6 after two waves)
        bool made;
        Kind kind;
    };
    const Row rows[] = {
        {"infantry", 0, 400, 0, 0, true, Kind::EnemyInfantry},
        {"a tank for the quota", 2, 400, 0, 0, true, Kind::EnemyTank},
        {"no money for the tank: infantry", 2, 99, 0, 0, true, Kind::EnemyInfantry},
        {"no money at all", 0, 44, 0, 0, false, Kind::EnemyInfantry},
        {"infantry exactly", 0, 45, 0, 0, true, Kind::EnemyInfantry},
        {"the last point", 0, 400, 7, 0, true, Kind::EnemyInfantry},
        {"no point left", 0, 400, 8, 0, false, Kind::EnemyInfantry},
        {"a tank that does not fit blocks the infantry", 2, 400, 7, 0, false, Kind::EnemyTank},
        {"the muster is full", 0, 400, 0, 4, false, Kind::EnemyInfantry},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        beginOpen(m);
        m.wavesLaunched = r.waves;
        m.enemyMoney = r.money;
        for (int i = 0; i < r.usedPoints; ++i)
            addUnit(m, Kind::EnemyCollector, 20 + i, 20);
        for (int i = 0; i < r.staging; ++i)
            stage(m, Kind::EnemyInfantry, 32 + i, 13);
        const std::size_t before = m.units.size();
        EXPECT_EQ(m.recruitStagingUnit(), r.made);
        ASSERT_EQ(m.units.size(), before + (r.made ? 1 : 0));
        if (!r.made) {
            EXPECT_EQ(m.enemyMoney, r.money);
            continue;
        }
        const Unit& u = m.units.back();
        EXPECT_EQ(u.kind, r.kind);
        EXPECT_EQ(m.enemyMoney, r.money - (r.kind == Kind::EnemyTank ? 100 : 45));
        EXPECT_TRUE(u.staging);
        EXPECT_EQ(u.cell, sf::Vector2i(33, 11)); // the Depot is the first spawn cell
        EXPECT_EQ(m.enemyCommandUsed, r.usedPoints + CommandMode::unitCommandCost(r.kind));
    }
}

TEST_F(CommandEnemy, TheMusterPointIsDrawnXFirst) {
    for (unsigned seed : {3u, 8u, 21u, 77u}) {
        beginOpen(m);
        const std::vector<int> draws = randSequence(seed, 2);
        const sf::Vector2i expected(33 + draws[0] % 4 - 1, 11 + draws[1] % 5 - 2);
        std::srand(seed);
        ASSERT_TRUE(m.recruitStagingUnit());
        const Unit& u = m.units.back();
        // On the open field the point is free unless it is a building; the
        // unit's own spawn cell counts as free for it.
        const sf::Vector2i free = m.nearestFreeCell(expected.x, expected.y, &u, nullptr);
        EXPECT_EQ(u.target, free) << seed;
        EXPECT_FALSE(u.moving);
        EXPECT_EQ(u.pathIndex, 0u);
        ASSERT_FALSE(u.path.empty());
        EXPECT_EQ(u.path.back(), u.target);
        EXPECT_EQ(drawsUsed(seed, [&] { m.recruitStagingUnit(); }), 2);
    }
}

TEST_F(CommandEnemy, LaunchRules) {
    struct Row {
        const char* what;
        int money;     // sets the threat: 5 + money / 90
        bool threaten; // a player Truck past x 288
        int staging;   // S
        float musterTime;
        bool launches;
    };
    const Row rows[] = {
        {"the muster target reached (4)", 500, false, 4, 0, true},
        {"one short", 500, false, 3, 0, false},
        {"a threatening Truck and two", 500, true, 2, 0, true},
        {"a threatening Truck and one", 500, true, 1, 0, false},
        {"half after 16 s", 500, false, 2, 16, true},
        {"half before 16 s", 500, false, 2, 15.9f, false},
        {"one after 16 s", 500, false, 1, 40, false},
        {"threat 16 and half after 6 s", 1000, false, 2, 6, true},
        {"threat 16 and half before 6 s", 1000, false, 2, 5.9f, false},
        {"threat 11 is not enough", 540, false, 2, 6, false},
        {"target 8 needs 4 after 16 s", 3000, false, 4, 16, true},
        {"target 8 with 3", 3000, false, 3, 16, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        beginOpen(m);
        m.recruitTimer = 1e9f;
        m.money = r.money;
        if (r.threaten)
            addUnit(m, Kind::Truck, 20, 5).pos.x = 289;
        for (int i = 0; i < r.staging; ++i)
            stage(m, Kind::EnemyInfantry, 30 + i, 14);
        m.musterTime = r.musterTime;
        m.updateEnemyWaves(0.f, nullptr);
        EXPECT_EQ(m.wavesLaunched, r.launches ? 1 : 0);
        EXPECT_EQ(m.waveActive, r.launches ? 1 : 0);
        EXPECT_EQ(m.countStagingCombat(), r.launches ? 0 : r.staging);
        if (r.launches) {
            EXPECT_EQ(m.musterTime, 0.f);
            EXPECT_EQ(m.waveTime, 0.f);
        }
    }
}

TEST_F(CommandEnemy, TheFirstWaveOfAQuietRun) {
    beginSeeded(m, 11);
    float t = 0.f;
    std::vector<float> recruited;
    std::size_t units = m.units.size();
    while (m.wavesLaunched == 0 && t < 10.f) {
        frame(m);
        t += kFrame;
        if (m.units.size() > units) {
            recruited.push_back(t);
            units = m.units.size();
        }
    }
    // An attempt 0.8 s in and every 1.1 s after (each period starts in the
    // frame the last one ran out, so up to a frame later each time); the
    // fourth fills the muster and the next update launches it: about 4.1 s.
    ASSERT_EQ(recruited.size(), 4u);
    EXPECT_NEAR(recruited[0], 0.8f, 1.5f * kFrame);
    for (std::size_t i = 1; i < 4; ++i)
        EXPECT_NEAR(recruited[i] - recruited[i - 1], 1.1f, 1.5f * kFrame);
    EXPECT_NEAR(t, recruited[3] + kFrame, 0.5f * kFrame);
    EXPECT_NEAR(t, 4.1f, 0.1f);
    EXPECT_EQ(m.waveActive, 1);
    EXPECT_EQ(m.countAssaultCombat(), 4);
    EXPECT_EQ(std::count_if(m.units.begin(), m.units.end(),
                            [](const Unit& u) { return u.kind == Kind::EnemyInfantry; }),
              4);
    // The base is the goal: nothing of the player's stands on the map.
    for (const Unit& u : m.units)
        if (u.kind == Kind::EnemyInfantry) {
            EXPECT_FALSE(u.staging);
            EXPECT_LE(std::abs(u.target.x - 12) + std::abs(u.target.y - 11), 3);
        }
}

TEST_F(CommandEnemy, LaunchGoals) {
    struct Row {
        const char* what;
        std::vector<std::pair<Kind, sf::Vector2i>> player;
        sf::Vector2i goal; // the cell the wave is sent toward
    };
    const Row rows[] = {
        {"the first Truck", {{Kind::Tank, {5, 3}}, {Kind::Truck, {8, 18}}, {Kind::Truck, {3, 3}}}, {8, 18}},
        {"else the first Infantry or Tank", {{Kind::Collector, {5, 3}}, {Kind::Tank, {6, 18}}}, {6, 18}},
        {"else the Depot", {{Kind::Collector, {5, 3}}, {Kind::Turret, {6, 18}}}, {12, 11}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        beginOpen(m);
        for (const auto& p : r.player)
            addUnit(m, p.first, p.second.x, p.second.y);
        stage(m, Kind::EnemyInfantry, 30, 14);
        stage(m, Kind::EnemyTank, 31, 14);
        addUnit(m, Kind::EnemyInfantry, 29, 14); // already assaulting: not relaunched
        m.units.back().target = {1, 1};
        m.launchMusteredWave(nullptr);
        EXPECT_EQ(m.wavesLaunched, 1);
        const std::size_t first = r.player.size();
        for (std::size_t i = first; i < first + 2; ++i) {
            const Unit& u = m.units[i];
            EXPECT_FALSE(u.staging);
            const sf::Vector2i once = m.nearestFreeCell(r.goal.x, r.goal.y, &u, nullptr);
            EXPECT_EQ(u.target, m.nearestFreeCell(once.x, once.y, &u, nullptr));
            EXPECT_FALSE(u.moving);
            EXPECT_FALSE(u.path.empty());
        }
        EXPECT_EQ(m.units[first + 2].target, sf::Vector2i(1, 1));
    }
    // Nothing staging: nothing launched.
    beginOpen(m);
    m.launchMusteredWave(nullptr);
    EXPECT_EQ(m.wavesLaunched, 0);
    EXPECT_EQ(m.waveActive, 0);
}

TEST_F(CommandEnemy, AnAssaultEndsWithItsFightersOrAfterFiftySeconds) {
    stage(m, Kind::EnemyInfantry, 30, 14);
    stage(m, Kind::EnemyInfantry, 31, 14);
    m.launchMusteredWave(nullptr);
    ASSERT_EQ(m.waveActive, 1);
    m.recruitTimer = 0.f;
    m.updateEnemyWaves(1.f, nullptr);
    EXPECT_EQ(m.waveActive, 1);
    EXPECT_FLOAT_EQ(m.waveTime, 1.f);
    EXPECT_EQ(m.units.size(), 2u); // no recruiting during an assault

    // Every assault fighter dead: the wave ends, staging or not.
    for (Unit& u : m.units)
        u.alive = false;
    stage(m, Kind::EnemyInfantry, 32, 14);
    m.updateEnemyWaves(0.1f, nullptr);
    EXPECT_EQ(m.waveActive, 0);
    EXPECT_FLOAT_EQ(m.recruitTimer, 0.5f);
    EXPECT_EQ(m.musterTime, 0.f);

    // Fifty seconds: over even with fighters left; they keep attacking.
    beginOpen(m);
    stage(m, Kind::EnemyInfantry, 30, 14);
    stage(m, Kind::EnemyInfantry, 31, 14);
    m.launchMusteredWave(nullptr);
    m.waveTime = 50.f;
    m.updateEnemyWaves(0.f, nullptr);
    EXPECT_EQ(m.waveActive, 1); // 50 s itself is not beyond
    m.waveTime = 49.95f;
    m.updateEnemyWaves(0.04f, nullptr);
    EXPECT_EQ(m.waveActive, 1);
    m.updateEnemyWaves(0.02f, nullptr);
    EXPECT_EQ(m.waveActive, 0);
    EXPECT_EQ(m.countAssaultCombat(), 2);
    EXPECT_EQ(m.countStagingCombat(), 0);
}

TEST_F(CommandEnemy, RecruitingPaceAndThePlayersTruck) {
    struct Row {
        bool threaten;
        float period;
    };
    for (const Row r : {Row{false, 1.1f}, Row{true, 0.55f}}) {
        beginOpen(m);
        m.enemyMoney = 0; // attempts fail, the clock still runs
        if (r.threaten)
            addUnit(m, Kind::Truck, 20, 5).loaded = true;
        m.recruitTimer = 0.01f;
        m.updateEnemyWaves(0.02f, nullptr);
        EXPECT_FLOAT_EQ(m.recruitTimer, r.period) << r.threaten;
        EXPECT_FLOAT_EQ(m.musterTime, 0.02f);
    }
    // A Truck past the middle threatens; one on its own side does not.
    beginOpen(m);
    Unit& t = addUnit(m, Kind::Truck, 18, 5);
    t.pos.x = 288;
    EXPECT_FALSE(m.playerTruckThreatening());
    m.units[0].pos.x = 288.5f;
    EXPECT_TRUE(m.playerTruckThreatening());
    m.units[0].alive = false;
    EXPECT_FALSE(m.playerTruckThreatening());
}

TEST_F(CommandEnemy, FightersMusterChaseAndShoot) {
    // Staging: back to a muster point only from beyond 4 cells.
    for (const int dx : {4, 5}) {
        beginOpen(m);
        Unit& u = stage(m, Kind::EnemyInfantry, 33 - dx, 11);
        u.target = {0, 0};
        const int used = drawsUsed(5, [&] { m.updateEnemyFighter(m.units[0]); });
        EXPECT_EQ(used, dx > 4 ? 2 : 0) << dx;
        EXPECT_EQ(m.units[0].target != sf::Vector2i(0, 0), dx > 4);
        EXPECT_TRUE(m.units[0].staging);
    }

    // Assault: the first player unit in the list that can move, not the nearest.
    beginOpen(m);
    addUnit(m, Kind::Turret, 30, 3);
    addUnit(m, Kind::Collector, 2, 20);
    addUnit(m, Kind::Tank, 28, 14);
    addUnit(m, Kind::EnemyTank, 30, 14);
    m.updateEnemyFighter(m.units[3]);
    const sf::Vector2i once = m.nearestFreeCell(2, 20, &m.units[3], nullptr);
    EXPECT_EQ(m.units[3].target, m.nearestFreeCell(once.x, once.y, &m.units[3], nullptr));

    // Firing: a unit in range first; the base only for an assault fighter
    // with no unit in range; a staging fighter never shoots the base.
    struct Row {
        const char* what;
        bool staging;
        bool unitInRange;
        bool fires;
        bool atBase;
    };
    const Row rows[] = {
        {"assault, a unit in range", false, true, true, false},
        {"assault, only the base", false, false, true, true},
        {"staging, a unit in range", true, true, true, false},
        {"staging, only the base", true, false, false, false},
    };
    const sf::Vector2f base = CommandMode::cellCenter(12, 11);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        beginOpen(m);
        if (r.unitInRange)
            addUnit(m, Kind::Turret, 14, 13).pos = {base.x + 20, base.y + 40};
        Unit& e = addUnit(m, Kind::EnemyTank, 14, 12);
        e.pos = {base.x + 20, base.y + 20}; // 28 px from the base, 20 from the turret
        e.staging = r.staging;
        e.path = {{14, 12}, {15, 12}}; // keep its own goal out of it
        m.updateEnemyFighter(m.units.back());
        ASSERT_EQ(m.projectiles.size(), r.fires ? 1u : 0u);
        if (!r.fires)
            continue;
        const sf::Vector2f aim = m.projectiles[0].vel;
        EXPECT_EQ(aim.x < 0.f, r.atBase); // the base lies up and left, the turret straight down
        EXPECT_FLOAT_EQ(m.units.back().fireCooldown, 0.85f);
    }
}
