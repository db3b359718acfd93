#pragma once

#include "actors/Particles.h"

#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/System/Vector2.hpp>
#include <SFML/Window/Event.hpp>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class SoundFx;

// Command Base: a small real-time strategy game on a grid of 40 x 22 cells of
// 16 px. The player grows a base from one Depot: Collectors harvest ore for
// money, Power plants and Farms keep production and command points going,
// Barracks and Factories make Infantry and Tanks, Turrets guard, and one
// Truck must load at the waypoint and then reach the launch pad beyond the
// enemy's base while no enemy stands near it (a 1.8 s celebration, then
// +900). The enemy harvests, musters fighters near its Depot and sends them
// in waves. Losing the Truck or the base (its hit points) costs a life.
//
// One plain class of the minigame frame (MinigameFrame.h). The sources are
// split by concern: CommandMode.cpp (the frame, input, the order of one
// update), CommandModeMap.cpp (grid, map, economy, building),
// CommandModeUnits.cpp (path search, orders, combat, collectors, the Truck),
// CommandModeEnemy.cpp (the enemy's economy and waves) and
// CommandModeDraw.cpp (drawing and HUD).
class CommandMode {
public:
    // grid
    static constexpr int kCols = 40;
    static constexpr int kRows = 22;
    static constexpr int kCellCount = kCols * kRows;
    static constexpr int kCellPx = 16;      // px per cell side
    static constexpr int kBuildRange = 8;   // cells (Chebyshev) from a player Depot
    static constexpr float kWinTime = 1.8f; // s of celebration before the win
    static constexpr int kWinBonus = 900;

    // What a cell holds.
    enum class Cell : std::uint8_t {
        Empty = 0,     // open ground; the only cell structures and Turrets go on
        Rock = 1,      // obstacle
        Ore = 2,       // walkable; its amount is in `ore`
        Depot = 3,     // walkable; collectors unload next to it
        LaunchPad = 4, // walkable; the Truck's goal, never a spawn cell
        Barracks = 5,  // produces Infantry
        Factory = 6,   // produces Tanks
        Power = 7,     // supplies 50 power
        Farm = 8,      // 8 command points while its owner is powered
    };
    enum class Owner : std::uint8_t { None = 0, Player = 1, Enemy = 2 };
    // The player's build mode.
    enum class Build : int {
        None = 0,
        Depot = 1,
        Turret = 2,
        Truck = 3,
        Collector = 4,
        Barracks = 5,
        Factory = 6,
        Power = 7,
        Farm = 8,
    };

    // One unit of either side.
    struct Unit {
        enum class Kind : int {
            Truck = 0, // player kinds up to Tank can be selected and ordered
            Collector = 1,
            Infantry = 2,
            Tank = 3,
            Turret = 4, // player, fixed
            EnemyInfantry = 5,
            EnemyTank = 6,
            EnemyCollector = 7,
        };
        Kind kind = Kind::Truck;
        sf::Vector2f pos;    // centre, px
        sf::Vector2i cell;   // the cell last reached; other units treat it as occupied
        sf::Vector2i target; // goal cell of the current order
        float hp = 0.f;      // dies at 0 or below
        float maxHp = 0.f;
        float speed = 0.f;        // px/s along the path
        float fireCooldown = 0.f; // s; no shot while above 0
        float harvestTimer = 0.f; // s to the next harvest bite (collectors)
        int cargo = 0;            // ore carried (collectors)
        int cargoCap = 40;        // ore a collector holds
        bool alive = true;        // false once destroyed; removed at the end of the update
        bool selected = false;
        bool loaded = false;            // the Truck has loaded at the waypoint
        bool moving = false;            // an order is pending; a collector's own logic waits for it
        bool staging = false;           // an enemy fighter still mustering
        std::vector<sf::Vector2i> path; // start cell to goal, both included
        std::size_t pathIndex = 0;      // next path cell to reach
    };

    // One shot in flight.
    struct Projectile {
        sf::Vector2f pos; // px
        sf::Vector2f vel; // px/s
        float damage = 0.f;
        float life = 0.9f; // s left
        bool fromPlayer = false;
        bool alive = true;
    };

    // What a build costs and allows (the player's side).
    struct BuildRule {
        const char* name = ""; // as the status line names it
        int cost = 0;          // money
        int points = 0;        // score for a successful build
        int limit = 0;         // structures of the type, living Turrets, Trucks at a time
    };

    // What a Barracks or a Factory makes.
    struct ProductionRule {
        Unit::Kind kind = Unit::Kind::Infantry;
        int cost = 0;   // money
        int points = 0; // score
    };

    // The gun of an armed kind.
    struct Weapon {
        float range2 = 0.f;    // px^2: fires at targets strictly closer than this squared distance
        float damage = 0.f;    // hit points per shot
        float shotSpeed = 0.f; // px/s
        float cooldown = 0.f;  // s after a shot
    };

    // frame
    void begin(int startLives);
    // Cancel leaves the build mode (and drops the selection), else drops the
    // selection, else ends the run; confirm (Enter, Space, pad A) is the
    // confirm action; keys move the cursor and pick build modes.
    void handleEvent(const sf::Event& event);
    void update(float dt, SoundFx* bank); // dt in s; NaN, infinite or negative counts as 0, capped at 0.05
    void draw(sf::RenderTarget& target) const;
    void dismiss();

    // grid queries (outside the grid: owner None, never walkable or free)
    static int cellIndex(int x, int y) { return x + kCols * y; } // no bounds check
    static bool inBounds(int x, int y) { return x >= 0 && x < kCols && y >= 0 && y < kRows; }
    static sf::Vector2f cellCenter(int x, int y);
    Cell cellAt(int x, int y) const; // Rock outside the grid
    Owner ownerAt(int x, int y) const;
    void setCell(int x, int y, Cell type, Owner owner); // clears the ore unless type is Ore
    bool terrainOk(int x, int y) const;                 // walkable: Empty, Ore, Depot, LaunchPad
    bool unitOnCell(int x, int y, const Unit* ignore) const;
    bool cellFree(int x, int y, const Unit* ignore) const;
    // The first free cell (for `ignore`, not excluded) in rings of radius 0
    // to 8 around (x, y), else (x, y) itself.
    sf::Vector2i nearestFreeCell(int x, int y, const Unit* ignore,
                                 const std::vector<sf::Vector2i>* exclude) const;
    // The first free cell in rings 0 to 6 that is no launch pad and no
    // building; false (outputs untouched) when there is none.
    bool findSpawnNear(int x, int y, int& outX, int& outY) const;
    bool nearOwnedBase(int x, int y, Owner owner) const; // a Depot of owner in the 3 x 3 block
    bool inBuildRange(int x, int y, Owner owner) const;
    int countStructures(Cell type, Owner owner) const;
    int oreLeft() const; // sum over Ore cells

    // rule tables
    static int structureCap(Cell type);
    static int powerDemandOf(Cell type);
    static int unitCommandCost(Unit::Kind kind);
    static const BuildRule& buildRule(Build build);       // the None rule for values outside 1..8
    static const Weapon* weaponOf(Unit::Kind kind);       // null for Trucks and collectors
    static const ProductionRule* productionOf(Cell type); // null but for Barracks and Factory
    static bool isPlayerMobile(Unit::Kind kind) { return kind <= Unit::Kind::Tank; }
    static bool isEnemy(Unit::Kind kind) {
        return kind == Unit::Kind::EnemyInfantry || kind == Unit::Kind::EnemyTank ||
               kind == Unit::Kind::EnemyCollector;
    }
    static bool isPlayerTarget(Unit::Kind kind) { return kind <= Unit::Kind::Turret; }
    static bool isCollector(Unit::Kind kind) {
        return kind == Unit::Kind::Collector || kind == Unit::Kind::EnemyCollector;
    }
    // A new unit at the centre of (x, y) with its kind's hit points and speed.
    static Unit makeUnit(Unit::Kind kind, int x, int y);

    // economy and building
    void generateMap();
    void refreshEconomy();
    bool playerProductionPowered() const { return powerSupply >= powerDemand; }
    bool buildingPowered(Cell) const { return playerProductionPowered(); }
    void tryBuild(Build build);
    bool produceAt(Cell type);

    // units, orders and selection
    bool findPath(int sx, int sy, int gx, int gy, std::vector<sf::Vector2i>& path, const Unit* mover) const;
    bool orderUnit(Unit& u, int x, int y);
    void orderSelected(int x, int y);
    void clearSelection();
    bool anySelected() const;
    void selectUnit(Unit& u, bool additive);
    void selectAllOfKind(Unit::Kind kind);
    Unit* unitAtCursor();
    void onSpace(); // the confirm action at the cursor
    bool celebrating() const { return winTimer >= 0.f; }

    // combat, collectors, the Truck
    void fireProjectile(sf::Vector2f from, sf::Vector2f to, float damage, float speed, bool fromPlayer);
    void updateCombatUnit(Unit& u, float dt, SoundFx* bank);
    void updateProjectiles(float dt, SoundFx* bank);
    void updateCollector(Unit& u, float dt, SoundFx* bank);
    void updateTruck(Unit& u, SoundFx* bank);

    // enemy
    void tryEnemyEconomy(float dt, SoundFx* bank);
    void updateEnemyWaves(float dt, SoundFx* bank);
    void assessPlayerPressure();
    bool recruitStagingUnit();
    void launchMusteredWave(SoundFx* bank);
    void updateEnemyFighter(Unit& u);
    int countStagingCombat() const;
    int countAssaultCombat() const;
    bool playerTruckThreatening() const;

    // drawing
    std::string statusLine() const; // the HUD's second row
    std::string topLine() const;    // the HUD's first row
    std::string enemyLine() const;  // muster or wave line
    void drawCellIcon(sf::RenderTarget& target, int x, int y, Cell type) const;
    void drawUnitIcon(sf::RenderTarget& target, const Unit& u) const;
    void drawProjectile(sf::RenderTarget& target, const Projectile& p) const;
    void drawBuildRange(sf::RenderTarget& target) const;
    void drawHpBar(sf::RenderTarget& target, sf::Vector2f centre, float hp, float maxHp, float width) const;
    // Test seam: with batching off every shape is drawn on its own, as SFML
    // draws a shape; with it on (the default) the shapes of a frame go through
    // one DrawBatch. Both give the same pixels.
    static void setShapeBatching(bool on);

    // Members in declaration order.
    bool active = false;
    bool finished = false;
    bool won = false;
    int lives = 3;
    int score = 0;
    int money = 500;
    int enemyMoney = 400;
    float baseHp = 100.f; // hit points of the main Depot
    float baseHpMax = 100.f;
    float incomeTimer = 0.f;      // s toward the player's next income tick
    float enemyIncomeTimer = 0.f; // s toward the enemy's next income tick
    int wavesLaunched = 0;
    float winTimer = -1.f;        // s of celebration left; negative = none
    int waveActive = 0;           // 1 while an enemy wave assaults
    float recruitTimer = 0.f;     // s to the enemy's next recruiting attempt
    float musterTime = 0.f;       // s spent mustering since the last wave
    float waveTime = 0.f;         // s, age of the current wave
    int musterTarget = 4;         // staging fighters the enemy wants before it attacks
    int tankQuota = 1;            // staging Tanks it wants among them
    int threat = 0;               // the enemy's estimate of the player's strength
    float selectClickTimer = 0.f; // s left for a double press on a unit
    Unit::Kind lastSelectKind = Unit::Kind::Truck;
    bool selectClickArmed = false;
    int powerSupply = 0;
    int powerDemand = 0;
    int enemyPowerSupply = 0;
    int enemyPowerDemand = 0;
    int commandCap = 0;
    int commandUsed = 0;
    int enemyCommandCap = 0;
    int enemyCommandUsed = 0;
    std::vector<Cell> cells;   // kCellCount, index x + 40 y
    std::vector<Owner> owners; // owner of each cell
    std::vector<int> ore;      // ore left in each cell (0 unless Ore)
    sf::Vector2i cursor{10, 10};
    sf::Vector2i waypoint{8, 10};
    sf::Vector2i launchPad{34, 10};
    sf::Vector2i playerDepot{12, 10}; // the main Depot, the "base"
    sf::Vector2i enemyDepot{34, 10};
    Build buildMode = Build::None;
    bool padSecured = false; // the Truck reached the pad; celebration running
    bool truckBuilt = false; // a player Truck exists
    std::vector<Unit> units; // both sides, creation order
    std::vector<Projectile> projectiles;
    ParticleSystem particles;
    // s left of the HUD's enemy money readout; enemy income and enemy
    // unloading set it to 3.
    float enemyMoneyFlash = 0.f;

private:
    // Cells taken by alive units other than one, flag per cell index.
    using Occupancy = std::array<bool, kCellCount>;
    void markOccupied(Occupancy& occupied, const Unit* ignore) const;
    bool freeIn(const Occupancy& occupied, int x, int y) const {
        return terrainOk(x, y) && !occupied[static_cast<std::size_t>(cellIndex(x, y))];
    }
    static float squaredDistance(sf::Vector2f a, sf::Vector2f b) {
        const float dx = a.x - b.x;
        const float dy = a.y - b.y;
        return dx * dx + dy * dy; // px^2
    }
    // The alive unit nearest to `from` strictly inside `range2` (px^2):
    // among the enemy's three kinds, or the player's five; the earlier one in
    // the list on a tie. Null when none is in range.
    const Unit* nearestTarget(sf::Vector2f from, float range2, bool enemyKinds) const;
    void moveUnit(Unit& u, float dt);
    // Sends a unit of the computer's logic (collectors, enemy fighters) to
    // `goal` through nearestFreeCell (twice when `twice`), searching its path
    // with `moving` set during the search and clear after it.
    void sendSelf(Unit& u, sf::Vector2i goal, bool twice);
    // A muster point near the enemy Depot: two draws, x first.
    sf::Vector2i rollMusterPoint() const;
    void moveCursor(int dx, int dy);
};
