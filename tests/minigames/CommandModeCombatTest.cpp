// Command Base: firing, shots and hits, lives, the Truck and the win.
#include "CommandKit.h"

#include <cmath>

namespace {

sf::Vector2f centreOf(int x, int y) {
    return CommandMode::cellCenter(x, y);
}

CommandMode::Projectile shot(sf::Vector2f pos, sf::Vector2f vel, float damage, bool fromPlayer) {
    CommandMode::Projectile p;
    p.pos = pos;
    p.vel = vel;
    p.damage = damage;
    p.fromPlayer = fromPlayer;
    return p;
}

} // namespace

class CommandCombat : public CommandField {
protected:
    // Whether `shooter` fires this step at a target `distance` px to its right.
    bool firesAt(Kind shooter, Kind target, float distance) {
        beginOpen(m);
        addUnit(m, shooter, 10, 5);
        addUnit(m, target, 20, 5);
        m.units[1].pos = {m.units[0].pos.x + distance, m.units[0].pos.y};
        m.refreshEconomy();
        if (CommandMode::isEnemy(shooter))
            m.updateEnemyFighter(m.units[0]);
        else
            m.updateCombatUnit(m.units[0], 0.f, nullptr);
        return !m.projectiles.empty();
    }
};

TEST_F(CommandCombat, RangesAreStrict) {
    struct Row {
        Kind shooter;
        Kind target;
        float range; // px
        float damage;
        float speed;    // px/s
        float cooldown; // s
    };
    const Row rows[] = {
        {Kind::Infantry, Kind::EnemyInfantry, 48, 4, 200, 0.5f},
        {Kind::Tank, Kind::EnemyTank, 75, 7, 200, 0.55f},
        {Kind::Turret, Kind::EnemyCollector, 90, 8, 200, 0.55f},
        {Kind::EnemyInfantry, Kind::Infantry, 36, 3, 140, 0.55f},
        {Kind::EnemyTank, Kind::Turret, 70, 6, 160, 0.85f},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(static_cast<int>(r.shooter));
        EXPECT_FALSE(firesAt(r.shooter, r.target, r.range));
        EXPECT_EQ(m.units[0].fireCooldown, 0.f);
        ASSERT_TRUE(firesAt(r.shooter, r.target, r.range - 0.1f));
        ASSERT_EQ(m.projectiles.size(), 1u);
        const CommandMode::Projectile& p = m.projectiles[0];
        const sf::Vector2f from = m.units[0].pos;
        EXPECT_FLOAT_EQ(p.pos.x, from.x + 6.f); // born 6 px ahead
        EXPECT_FLOAT_EQ(p.pos.y, from.y);
        EXPECT_FLOAT_EQ(p.vel.x, r.speed);
        EXPECT_FLOAT_EQ(p.vel.y, 0.f);
        EXPECT_EQ(p.damage, r.damage);
        EXPECT_FLOAT_EQ(p.life, 0.9f);
        EXPECT_EQ(p.fromPlayer, !CommandMode::isEnemy(r.shooter));
        EXPECT_TRUE(p.alive);
        EXPECT_FLOAT_EQ(m.units[0].fireCooldown, r.cooldown);
    }
    // Unarmed kinds never fire.
    EXPECT_FALSE(firesAt(Kind::Collector, Kind::EnemyInfantry, 5));
    EXPECT_FALSE(firesAt(Kind::Truck, Kind::EnemyInfantry, 5));
    // A target on the muzzle makes no shot.
    m.fireProjectile({100, 100}, {100.5f, 100.5f}, 3, 140, false);
    EXPECT_TRUE(m.projectiles.empty());
}

TEST_F(CommandCombat, NearestTargetAndTheEarlierOnATie) {
    struct Row {
        float first;  // x offset of the earlier enemy, px
        float second; // x offset of the later one
        float expectedDirection;
    };
    const Row rows[] = {{50, -50, 1}, {-50, 50, -1}, {60, -50, -1}, {-40, 50, -1}};
    for (const Row& r : rows) {
        beginOpen(m);
        addUnit(m, Kind::Turret, 10, 5);
        addUnit(m, Kind::EnemyInfantry, 20, 5).pos = {m.units[0].pos.x + r.first, m.units[0].pos.y};
        addUnit(m, Kind::EnemyInfantry, 20, 6).pos = {m.units[0].pos.x + r.second, m.units[0].pos.y};
        m.updateCombatUnit(m.units[0], 0.f, nullptr);
        ASSERT_EQ(m.projectiles.size(), 1u);
        EXPECT_EQ(std::copysign(1.f, m.projectiles[0].vel.x), r.expectedDirection)
            << r.first << " " << r.second;
    }
    // The enemy side: two player units at equal distance, the earlier is shot.
    beginOpen(m);
    addUnit(m, Kind::Collector, 20, 5).pos = {200, 100};
    addUnit(m, Kind::Infantry, 20, 6).pos = {160, 100};
    Unit& e = addUnit(m, Kind::EnemyTank, 22, 5);
    e.pos = {180, 100};
    e.staging = true;
    m.updateEnemyFighter(m.units[2]);
    ASSERT_EQ(m.projectiles.size(), 1u);
    EXPECT_GT(m.projectiles[0].vel.x, 0.f);
}

TEST_F(CommandCombat, UnpoweredPlayerWeaponsAreSilent) {
    for (int turrets : {2, 3}) {
        beginOpen(m);
        m.recruitTimer = 1e9f;
        for (int i = 0; i < turrets; ++i)
            addUnit(m, Kind::Turret, 5 + i, 3);
        addUnit(m, Kind::Infantry, 5, 4);
        addUnit(m, Kind::Tank, 6, 4);
        addUnit(m, Kind::EnemyCollector, 6, 6).hp = 1000; // never fires back
        m.update(kFrame, nullptr);
        // Two Turrets leave 39 of 50 power; a third makes 51.
        EXPECT_EQ(m.projectiles.size(), turrets == 2 ? 4u : 0u) << turrets;
    }
}

TEST_F(CommandCombat, PlayerShotsHitTheFirstEnemyInReach) {
    addUnit(m, Kind::Infantry, 5, 5).pos = {100, 100};      // own units are passed through
    addUnit(m, Kind::EnemyInfantry, 6, 5).pos = {107, 101}; // 7.07 px from the shot
    addUnit(m, Kind::EnemyTank, 7, 5).pos = {100, 100};     // nearer, but later in the list
    m.projectiles.push_back(shot({100, 100}, {0, 0}, 4, true));
    m.updateProjectiles(0.f, nullptr);
    EXPECT_TRUE(m.projectiles.empty());
    EXPECT_EQ(m.units[0].hp, 18.f);
    EXPECT_EQ(m.units[1].hp, 6.f);
    EXPECT_EQ(m.units[2].hp, 28.f);
    EXPECT_EQ(m.score, 0);

    // Out of reach at 8 px: the shot flies on.
    m.units[1].pos = {108, 100};
    m.units[2].pos = {100, 108};
    m.projectiles.push_back(shot({100, 100}, {0, 0}, 4, true));
    m.updateProjectiles(0.f, nullptr);
    ASSERT_EQ(m.projectiles.size(), 1u);

    // A kill: +30 points, +15 money, removed at the end of the update.
    m.units[1].pos = {101, 100};
    m.units[1].hp = 4;
    m.update(kFrame, nullptr);
    EXPECT_EQ(m.score, 30);
    EXPECT_EQ(m.money, 515);
    ASSERT_EQ(m.units.size(), 2u);
    EXPECT_EQ(m.units[1].kind, Kind::EnemyTank);
}

TEST_F(CommandCombat, EnemyShotsHitAUnitBeforeTheBase) {
    const sf::Vector2f base = centreOf(12, 11);
    // Within reach of a unit and of the base in one step: the unit is hit.
    addUnit(m, Kind::Collector, 12, 10).pos = {base.x + 8, base.y};
    m.projectiles.push_back(shot({base.x + 2, base.y}, {0, 0}, 5, false));
    m.updateProjectiles(0.f, nullptr);
    EXPECT_TRUE(m.projectiles.empty());
    EXPECT_EQ(m.units[0].hp, 17.f);
    EXPECT_EQ(m.baseHp, 100.f);

    // No unit within 9 px: the base within 12 px takes it.
    m.units[0].pos = {base.x + 11, base.y};
    m.projectiles.push_back(shot({base.x + 2, base.y}, {0, 0}, 5, false));
    m.updateProjectiles(0.f, nullptr);
    EXPECT_EQ(m.units[0].hp, 17.f);
    EXPECT_EQ(m.baseHp, 95.f);
    // Neither within reach: it flies on.
    m.projectiles.push_back(shot({base.x, base.y + 12}, {0, 0}, 5, false));
    m.updateProjectiles(0.f, nullptr);
    EXPECT_EQ(m.projectiles.size(), 1u);
    EXPECT_EQ(m.baseHp, 95.f);
    // Enemy shots pass through enemy units.
    m.projectiles.clear();
    addUnit(m, Kind::EnemyTank, 30, 5).pos = {300, 300};
    m.projectiles.push_back(shot({300, 300}, {0, 0}, 5, false));
    m.updateProjectiles(0.f, nullptr);
    EXPECT_EQ(m.units[1].hp, 28.f);
    EXPECT_EQ(m.projectiles.size(), 1u);
}

TEST_F(CommandCombat, ShotsEndWithTheirLifeOrBeyondTheField) {
    m.fireProjectile({320, 180}, {330, 180}, 3, 140, false);
    for (int i = 0; i < 17; ++i)
        m.updateProjectiles(0.05f, nullptr);
    EXPECT_EQ(m.projectiles.size(), 1u); // 0.85 s
    m.updateProjectiles(0.05f, nullptr);
    m.updateProjectiles(0.05f, nullptr);
    EXPECT_TRUE(m.projectiles.empty()); // 0.95 s

    struct Row {
        sf::Vector2f pos;
        bool alive;
    };
    const Row rows[] = {{{-7.9f, 100}, true},  {{-8.1f, 100}, false},  {{100, -8.1f}, false},
                        {{647.9f, 100}, true}, {{648.1f, 100}, false}, {{100, 367.9f}, true},
                        {{100, 368.1f}, false}};
    for (const Row& r : rows) {
        m.projectiles = {shot(r.pos, {0, 0}, 1, true)};
        m.updateProjectiles(0.f, nullptr);
        EXPECT_EQ(m.projectiles.size(), r.alive ? 1u : 0u) << r.pos.x << "," << r.pos.y;
    }
}

TEST_F(CommandCombat, LivesFromTheBaseAndTheTruck) {
    const sf::Vector2f base = centreOf(12, 11);
    // The base runs out: a life, and the base is refilled.
    m.baseHp = 3;
    m.projectiles.push_back(shot(base, {0, 0}, 5, false));
    m.updateProjectiles(0.f, nullptr);
    EXPECT_EQ(m.lives, 2);
    EXPECT_EQ(m.baseHp, 100.f);
    EXPECT_FALSE(m.finished);

    // The Truck destroyed: a life, and a new Truck may be built.
    m.money = 1000;
    m.tryBuild(Build::Truck);
    ASSERT_EQ(m.units.size(), 1u);
    m.units[0].hp = 1;
    m.units[0].selected = true;
    m.units[0].loaded = true;
    m.projectiles.push_back(shot(m.units[0].pos, {0, 0}, 5, false));
    m.update(kFrame, nullptr);
    EXPECT_EQ(m.lives, 1);
    EXPECT_FALSE(m.truckBuilt);
    EXPECT_TRUE(m.units.empty());
    m.tryBuild(Build::Truck);
    ASSERT_EQ(m.units.size(), 1u);
    EXPECT_FALSE(m.units[0].loaded); // the load died with the old one

    // On the last life the Truck's loss ends the run, and a later shot of
    // the same update no longer reaches the base.
    m.units[0].hp = 1;
    m.units[0].pos = {300, 60};
    m.projectiles.push_back(shot({300, 60}, {0, 0}, 5, false));
    m.projectiles.push_back(shot(base, {0, 0}, 5, false));
    m.update(kFrame, nullptr);
    EXPECT_EQ(m.lives, 0);
    EXPECT_TRUE(m.finished);
    EXPECT_FALSE(m.won);
    EXPECT_EQ(m.baseHp, 100.f);
    EXPECT_EQ(m.projectiles.size(), 1u);
    // The run is over: nothing moves any more.
    const CommandMode::Projectile left = m.projectiles[0];
    m.update(kFrame, nullptr);
    EXPECT_EQ(m.projectiles[0].life, left.life);

    // The base's loss on the last life ends the run too.
    beginOpen(m, 1);
    m.baseHp = 1;
    m.projectiles.push_back(shot(base, {0, 0}, 5, false));
    m.update(kFrame, nullptr);
    EXPECT_TRUE(m.finished);
    EXPECT_FALSE(m.won);
    EXPECT_EQ(m.lives, 0);
}

// The base takes the last life and a later shot of the same update kills the
// Truck: the run ended at the first loss, so lives stay at 0 (the Truck still
// dies). With a life to spare both losses count.
TEST_F(CommandCombat, NoLifeIsLostAfterTheRunEnded) {
    const sf::Vector2f base = centreOf(12, 11);
    struct Row {
        int startLives;
        int livesLeft;
        bool finished;
    };
    for (const Row& r : {Row{1, 0, true}, Row{2, 0, true}, Row{3, 1, false}}) {
        beginOpen(m, r.startLives);
        m.recruitTimer = 1e9f;
        m.money = 1000;
        m.tryBuild(Build::Truck);
        ASSERT_EQ(m.units.size(), 1u);
        m.units[0].hp = 1;
        m.units[0].pos = {300, 60};
        m.baseHp = 1;
        m.projectiles.push_back(shot(base, {0, 0}, 5, false));      // the base first
        m.projectiles.push_back(shot({300, 60}, {0, 0}, 5, false)); // then the Truck
        m.update(kFrame, nullptr);
        EXPECT_EQ(m.lives, r.livesLeft) << r.startLives;
        EXPECT_EQ(m.finished, r.finished) << r.startLives;
        EXPECT_FALSE(m.won);
        EXPECT_FALSE(m.truckBuilt) << r.startLives;
        EXPECT_TRUE(m.projectiles.empty()) << r.startLives;
        // The dead Truck is removed only while the run goes on.
        EXPECT_EQ(m.units.size(), r.finished ? 1u : 0u) << r.startLives;
    }
}

TEST_F(CommandCombat, TheTruckLoadsAtTheWaypoint) {
    const sf::Vector2f waypoint = centreOf(6, 11);
    for (const float distance : {20.f, 19.9f}) {
        beginOpen(m);
        Unit& truck = addUnit(m, Kind::Truck, 7, 11);
        truck.pos = {waypoint.x + distance, waypoint.y};
        m.updateTruck(m.units[0], nullptr);
        const Unit& t = m.units[0];
        EXPECT_EQ(t.loaded, distance < 20.f);
        if (!t.loaded)
            continue;
        EXPECT_EQ(t.target, sf::Vector2i(35, 11));
        EXPECT_TRUE(t.moving);
        EXPECT_EQ(t.pathIndex, 0u);
        ASSERT_FALSE(t.path.empty());
        EXPECT_EQ(t.path.front(), sf::Vector2i(7, 11));
        EXPECT_EQ(t.path.back(), sf::Vector2i(35, 11));
    }

    // A Truck passing by on another order loads too, while it moves, and
    // turns to the pad.
    beginOpen(m);
    m.recruitTimer = 1e9f;
    addUnit(m, Kind::Truck, 9, 11);
    ASSERT_TRUE(m.orderUnit(m.units[0], 2, 11));
    for (int i = 0; i < 120 && !m.units[0].loaded; ++i)
        m.update(kFrame, nullptr);
    EXPECT_TRUE(m.units[0].loaded);
    EXPECT_GT(m.units[0].pos.x, waypoint.x); // before it reached the waypoint's cell
    EXPECT_EQ(m.units[0].target, sf::Vector2i(35, 11));
}

TEST_F(CommandCombat, PadGuardAndReach) {
    const sf::Vector2f padCentre = centreOf(35, 11);
    struct Row {
        float truckDistance; // px from the pad's centre
        Kind guard;
        float guardDistance; // px; 0 = no guard
        bool wins;
    };
    const Row rows[] = {
        {21.9f, Kind::EnemyInfantry, 0, true},   {22.f, Kind::EnemyInfantry, 0, false},
        {0, Kind::EnemyInfantry, 47.9f, false},  {0, Kind::EnemyInfantry, 48.f, true},
        {0, Kind::EnemyCollector, 47.9f, false}, {0, Kind::EnemyTank, 30.f, false},
        {0, Kind::Infantry, 5.f, true}, // the player's own units never block
    };
    for (const Row& r : rows) {
        beginOpen(m);
        Unit& truck = addUnit(m, Kind::Truck, 35, 11);
        truck.loaded = true;
        truck.pos = {padCentre.x - r.truckDistance, padCentre.y};
        if (r.guardDistance > 0)
            addUnit(m, r.guard, 36, 12).pos = {padCentre.x, padCentre.y + r.guardDistance};
        m.updateTruck(m.units[0], nullptr);
        SCOPED_TRACE(::testing::Message() << r.truckDistance << " " << r.guardDistance);
        EXPECT_EQ(m.padSecured, r.wins);
        EXPECT_EQ(m.winTimer, r.wins ? 1.8f : -1.f);
        EXPECT_FALSE(m.finished);
    }
    // A dead guard does not count.
    beginOpen(m);
    addUnit(m, Kind::Truck, 35, 11).loaded = true;
    addUnit(m, Kind::EnemyTank, 36, 11).alive = false;
    m.updateTruck(m.units[0], nullptr);
    EXPECT_TRUE(m.padSecured);
    // An unloaded Truck on the pad does not win.
    beginOpen(m);
    addUnit(m, Kind::Truck, 35, 11);
    m.updateTruck(m.units[0], nullptr);
    EXPECT_FALSE(m.padSecured);
}

TEST_F(CommandCombat, TheWholeDeliveryAndTheCelebration) {
    m.money = 300;
    m.tryBuild(Build::Truck);
    ASSERT_EQ(m.units.size(), 1u);
    int frames = 0;
    while (!m.padSecured && frames < 60 * 60) {
        frame(m);
        ++frames;
    }
    ASSERT_TRUE(m.padSecured);
    EXPECT_TRUE(m.units[0].loaded);
    const int scoreAtPad = m.score;
    const sf::Vector2f truckAt = m.units[0].pos;
    m.projectiles.push_back(shot({100, 100}, {50, 0}, 1, false));

    // 1.8 s of celebration in which nothing but the particles moves.
    int celebration = 0;
    while (!m.finished && celebration < 200) {
        frame(m);
        ++celebration;
    }
    EXPECT_NEAR(celebration, 108, 1);
    EXPECT_TRUE(m.won);
    EXPECT_EQ(m.score, scoreAtPad + 900);
    EXPECT_EQ(m.units[0].pos, truckAt);
    EXPECT_EQ(m.projectiles[0].pos, sf::Vector2f(100, 100));
    EXPECT_EQ(m.lives, 3);
}
