// Command Base: the grid and its queries, the rule tables, the map, the
// economy (power, command points) and the player's building and production.
#include "minigames/CommandMode.h"

#include <algorithm>
#include <cstdlib>

namespace {

using Cell = CommandMode::Cell;
using Owner = CommandMode::Owner;
using Build = CommandMode::Build;
using Kind = CommandMode::Unit::Kind;

// Per unit kind: hit points, speed (px/s) and command points at creation.
struct KindStats {
    float hp = 0.f;
    float speed = 0.f;
    int commandCost = 0;
};
// Rows are picked by the numeric value of the Kind, so their order must follow the enum, and a new
// kind also needs the size and the bounds checks on 8 changed.
const KindStats kKindStats[8] = {
    {50.f, 55.f, 2}, // Truck
    {22.f, 42.f, 1}, // Collector
    {18.f, 38.f, 1}, // Infantry
    {45.f, 26.f, 2}, // Tank
    {40.f, 0.f, 0},  // Turret (12 power instead)
    {10.f, 32.f, 1}, // EnemyInfantry
    {28.f, 20.f, 2}, // EnemyTank
    {22.f, 42.f, 1}, // EnemyCollector
};

// The first number is the range squared, 48 * 48 = 2304, because distances are compared without a
// root. A new range has to be squared before it goes in here.
const CommandMode::Weapon kInfantryGun{2304.f, 4.f, 200.f, 0.5f};       // 48 px
const CommandMode::Weapon kTankGun{5625.f, 7.f, 200.f, 0.55f};          // 75 px
const CommandMode::Weapon kTurretGun{8100.f, 8.f, 200.f, 0.55f};        // 90 px
const CommandMode::Weapon kEnemyInfantryGun{1296.f, 3.f, 140.f, 0.55f}; // 36 px
const CommandMode::Weapon kEnemyTankGun{4900.f, 6.f, 160.f, 0.85f};     // 70 px

// Indexed by Build.
const CommandMode::BuildRule kBuildRules[9] = {
    {"", 0, 0, 0},             // None
    {"DEPOT", 150, 20, 4},     // player Depots in all
    {"TURRET", 150, 25, 8},    // living Turrets
    {"TRUCK", 300, 40, 1},     // one at a time
    {"COLLECTOR", 100, 15, 0}, // no limit of its own: command points bound it
    {"BARRACKS", 200, 30, 3},
    {"FACTORY", 350, 40, 2},
    {"POWER", 140, 25, 4}, // the starting plant counts
    {"FARM", 100, 20, 6},  // the starting farm counts
};

const CommandMode::ProductionRule kBarracksMakes{Kind::Infantry, 50, 10};
const CommandMode::ProductionRule kFactoryMakes{Kind::Tank, 120, 20};

// The starting plant covers the Depot (5) and the Farm (10) and leaves 35: enough for a Barracks
// (20) and one Turret (12), but not for a Factory on top.
constexpr int kPowerPerPlant = 50;
constexpr int kTurretPower = 12;
constexpr int kPointsPerFarm = 8;

// Visits the cells of the square ring of radius r around (x, y): rows top to
// bottom, columns left to right, border cells only (r = 0: the cell itself).
// Stops at the first cell for which `take` returns true and returns true.
template <class Take> bool scanRing(int x, int y, int r, Take take) {
    // Grid bounds are not checked here, so `take` must refuse cells off the map. For r = 1 the
    // eight neighbours are visited from (x - 1, y - 1) on.
    for (int yy = y - r; yy <= y + r; ++yy)
        for (int xx = x - r; xx <= x + r; ++xx) {
            // Skips the inside of the square, which the smaller rings have already covered when
            // the caller raises r step by step.
            if (std::abs(xx - x) != r && std::abs(yy - y) != r)
                continue;
            if (take(xx, yy))
                return true;
        }
    return false;
}

} // namespace

// rule tables

int CommandMode::structureCap(Cell type) {
    switch (type) {
    case Cell::Depot:
        return kBuildRules[static_cast<int>(Build::Depot)].limit;
    case Cell::Barracks:
        return kBuildRules[static_cast<int>(Build::Barracks)].limit;
    case Cell::Factory:
        return kBuildRules[static_cast<int>(Build::Factory)].limit;
    case Cell::Power:
        return kBuildRules[static_cast<int>(Build::Power)].limit;
    case Cell::Farm:
        return kBuildRules[static_cast<int>(Build::Farm)].limit;
    default:
        // Stands for no practical limit; the types with a row in kBuildRules are handled above.
        return 999;
    }
}

int CommandMode::powerDemandOf(Cell type) {
    switch (type) {
    case Cell::Depot:
        return 5;
    case Cell::Barracks:
        return 20;
    case Cell::Factory:
        return 30;
    case Cell::Farm:
        return 10;
    // Power plants draw nothing themselves. Turrets are units and not cells, so refreshEconomy
    // adds their demand separately.
    default:
        return 0;
    }
}

int CommandMode::unitCommandCost(Unit::Kind kind) {
    const int k = static_cast<int>(kind);
    return k >= 0 && k < 8 ? kKindStats[k].commandCost : 0;
}

const CommandMode::BuildRule& CommandMode::buildRule(Build build) {
    const int b = static_cast<int>(build);
    // Any value outside 1 to 8 falls back to the empty None row, so the reference is always valid,
    // but its zero cost must not be read as a free building.
    return kBuildRules[b >= 1 && b <= 8 ? b : 0];
}

const CommandMode::Weapon* CommandMode::weaponOf(Unit::Kind kind) {
    switch (kind) {
    case Kind::Infantry:
        return &kInfantryGun;
    case Kind::Tank:
        return &kTankGun;
    case Kind::Turret:
        return &kTurretGun;
    case Kind::EnemyInfantry:
        return &kEnemyInfantryGun;
    case Kind::EnemyTank:
        return &kEnemyTankGun;
    default:
        // Kinds without a gun give null; a caller that does not test the result must pass armed
        // kinds only.
        return nullptr;
    }
}

const CommandMode::ProductionRule* CommandMode::productionOf(Cell type) {
    if (type == Cell::Barracks)
        return &kBarracksMakes;
    if (type == Cell::Factory)
        return &kFactoryMakes;
    return nullptr;
}

// Only fills in the unit: the caller has to choose a free cell, pay the cost and add the result to
// `units`.
CommandMode::Unit CommandMode::makeUnit(Unit::Kind kind, int x, int y) {
    Unit u;
    u.kind = kind;
    u.pos = cellCenter(x, y);
    u.cell = {x, y};
    u.target = {0, 0};
    const int k = static_cast<int>(kind);
    if (k >= 0 && k < 8) {
        u.hp = kKindStats[k].hp;
        u.speed = kKindStats[k].speed;
    }
    // Must follow the table lookup, or maxHp would keep the default instead of the kind's full hit
    // points.
    u.maxHp = u.hp;
    return u;
}

// grid queries

sf::Vector2f CommandMode::cellCenter(int x, int y) {
    return {static_cast<float>(kCellPx * x + kCellPx / 2), static_cast<float>(kCellPx * y + kCellPx / 2)};
}

CommandMode::Cell CommandMode::cellAt(int x, int y) const {
    // Cells off the grid read as Rock, so a caller that refuses Rock, such as tryBuild, needs no
    // bounds check of its own.
    return inBounds(x, y) ? cells[static_cast<std::size_t>(cellIndex(x, y))] : Cell::Rock;
}

CommandMode::Owner CommandMode::ownerAt(int x, int y) const {
    return inBounds(x, y) ? owners[static_cast<std::size_t>(cellIndex(x, y))] : Owner::None;
}

void CommandMode::setCell(int x, int y, Cell type, Owner owner) {
    if (!inBounds(x, y))
        return;
    const std::size_t i = static_cast<std::size_t>(cellIndex(x, y));
    cells[i] = type;
    owners[i] = owner;
    // Keeps leftover ore from surviving under a new cell type. For an Ore cell the amount is left
    // alone, so the caller sets it afterwards, as generateMap does.
    if (type != Cell::Ore)
        ore[i] = 0;
}

bool CommandMode::terrainOk(int x, int y) const {
    if (!inBounds(x, y))
        return false;
    const Cell c = cells[static_cast<std::size_t>(cellIndex(x, y))];
    // Units may stand on a Depot or the LaunchPad, while the other buildings block them like Rock.
    return c == Cell::Empty || c == Cell::Ore || c == Cell::Depot || c == Cell::LaunchPad;
}

bool CommandMode::unitOnCell(int x, int y, const Unit* ignore) const {
    // `ignore` is compared by address, so it must point at the element inside `units`; a copy of
    // the unit would not be skipped. Turrets are units too and block their cell.
    for (const Unit& u : units)
        if (u.alive && &u != ignore && u.cell.x == x && u.cell.y == y)
            return true;
    return false;
}

bool CommandMode::cellFree(int x, int y, const Unit* ignore) const {
    return terrainOk(x, y) && !unitOnCell(x, y, ignore);
}

void CommandMode::markOccupied(Occupancy& occupied, const Unit* ignore) const {
    // One pass over the units fills the whole grid, so a ring search can look cells up instead of
    // walking the unit list for every cell it tries.
    occupied.fill(false);
    for (const Unit& u : units)
        if (u.alive && &u != ignore && inBounds(u.cell.x, u.cell.y))
            occupied[static_cast<std::size_t>(cellIndex(u.cell.x, u.cell.y))] = true;
}

sf::Vector2i CommandMode::nearestFreeCell(int x, int y, const Unit* ignore,
                                          const std::vector<sf::Vector2i>* exclude) const {
    Occupancy occupied;
    markOccupied(occupied, ignore);
    const auto fits = [&](int cx, int cy) {
        if (!freeIn(occupied, cx, cy))
            return false;
        return !exclude ||
               std::find(exclude->begin(), exclude->end(), sf::Vector2i(cx, cy)) == exclude->end();
    };
    sf::Vector2i found(x, y);
    // Rings grow outwards, so the first hit has the smallest distance counted as the larger of the
    // column and row gaps. Within a ring the upper left cells win.
    for (int r = 0; r <= 8; ++r)
        if (scanRing(x, y, r, [&](int cx, int cy) {
                if (!fits(cx, cy))
                    return false;
                found = {cx, cy};
                return true;
            }))
            return found;
    // With nothing free within 8 cells the starting cell comes back, which looks the same as a hit
    // at r = 0. The result is therefore not proof that the cell is free.
    return {x, y};
}

bool CommandMode::findSpawnNear(int x, int y, int& outX, int& outY) const {
    Occupancy occupied;
    markOccupied(occupied, nullptr);
    // Ring 0 counts, and a Depot is walkable: around the enemy Depot at (33, 11) with no units
    // about, the first unit gets (33, 11) itself and the second (32, 10).
    for (int r = 0; r <= 6; ++r)
        if (scanRing(x, y, r, [&](int cx, int cy) {
                // terrainOk already refuses every building but the Depot.
                if (!freeIn(occupied, cx, cy) ||
                    cells[static_cast<std::size_t>(cellIndex(cx, cy))] == Cell::LaunchPad)
                    return false;
                outX = cx;
                outY = cy;
                return true;
            }))
            return true;
    // outX and outY are left untouched on failure, so the caller must check the result before
    // using them.
    return false;
}

bool CommandMode::nearOwnedBase(int x, int y, Owner owner) const {
    for (int yy = y - 1; yy <= y + 1; ++yy)
        for (int xx = x - 1; xx <= x + 1; ++xx)
            if (inBounds(xx, yy) && cellAt(xx, yy) == Cell::Depot && ownerAt(xx, yy) == owner)
                return true;
    return false;
}

bool CommandMode::inBuildRange(int x, int y, Owner owner) const {
    if (owner != Owner::Player)
        return true;
    for (int cy = 0; cy < kRows; ++cy)
        for (int cx = 0; cx < kCols; ++cx)
            if (cellAt(cx, cy) == Cell::Depot && ownerAt(cx, cy) == Owner::Player &&
                std::max(std::abs(cx - x), std::abs(cy - y)) <= kBuildRange)
                return true;
    return false;
}

int CommandMode::countStructures(Cell type, Owner owner) const {
    int n = 0;
    for (std::size_t i = 0; i < cells.size(); ++i)
        if (cells[i] == type && owners[i] == owner)
            ++n;
    return n;
}

int CommandMode::oreLeft() const {
    int sum = 0;
    // Sums the cells still marked Ore, so a patch that was built over or cleared no longer adds to
    // the total.
    for (std::size_t i = 0; i < cells.size(); ++i)
        if (cells[i] == Cell::Ore)
            sum += ore[i];
    return sum;
}

// map

void CommandMode::generateMap() {
    // All three arrays get their full size here, before the first setCell writes to them. The
    // draws below may hit the same cell twice, so the counts are upper limits.
    cells.assign(kCellCount, Cell::Empty);
    owners.assign(kCellCount, Owner::None);
    ore.assign(kCellCount, 0);

    for (int i = 0; i < 70; ++i) {
        const int x = std::rand() % 40;
        const int y = std::rand() % 22;
        setCell(x, y, Cell::Rock, Owner::None);
    }
    for (int i = 0; i < 14; ++i) { // the player's side, columns 2..21
        const int x = std::rand() % 20 + 2;
        const int y = std::rand() % 22;
        setCell(x, y, Cell::Ore, Owner::None);
        // From 120 to 280. Written after setCell because that call does not set an amount; a
        // second hit on the same cell replaces the first amount.
        const int amount = std::rand() % 161 + 120;
        ore[static_cast<std::size_t>(cellIndex(x, y))] = amount;
    }
    for (int i = 0; i < 10; ++i) { // the enemy's side, columns 22..37; rocks stay
        const int x = std::rand() % 16 + 22;
        const int y = std::rand() % 22;
        if (cellAt(x, y) == Cell::Rock)
            continue;
        setCell(x, y, Cell::Ore, Owner::None);
        const int amount = std::rand() % 161 + 120;
        ore[static_cast<std::size_t>(cellIndex(x, y))] = amount;
    }

    waypoint = {6, 11};
    launchPad = {35, 11};
    playerDepot = {12, 11};
    enemyDepot = {33, 11};

    for (int y = 11; y <= 12; ++y) // a free lane from side to side
        for (int x = 0; x < kCols; ++x)
            setCell(x, y, Cell::Empty, Owner::None);

    // Has to come after the lane, which covers row 11 and would wipe out both Depots and the
    // LaunchPad. The lane also removes any ore that fell on rows 11 and 12.
    setCell(playerDepot.x, playerDepot.y, Cell::Depot, Owner::Player);
    setCell(launchPad.x, launchPad.y, Cell::LaunchPad, Owner::None);

    // The player's Power plant and Farm on the first free neighbours of the
    // Depot; rocks there are cleared first.
    const sf::Vector2i around[4] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    bool powerPlaced = false;
    bool farmPlaced = false;
    for (const sf::Vector2i& d : around) {
        const int x = playerDepot.x + d.x;
        const int y = playerDepot.y + d.y;
        if (!inBounds(x, y))
            continue;
        if (cellAt(x, y) == Cell::Rock)
            setCell(x, y, Cell::Empty, Owner::None);
        if (cellAt(x, y) != Cell::Empty)
            continue;
        // The first two neighbours, (13, 11) and (11, 11), lie on the cleared lane, so the plant
        // takes the first and the Farm the second. The other two are then only freed of rock.
        if (!powerPlaced) {
            setCell(x, y, Cell::Power, Owner::Player);
            powerPlaced = true;
        } else if (!farmPlaced) {
            setCell(x, y, Cell::Farm, Owner::Player);
            farmPlaced = true;
        }
    }

    // The enemy's base in a block cleared of rocks.
    for (int y = enemyDepot.y - 2; y <= enemyDepot.y + 2; ++y)
        for (int x = enemyDepot.x - 3; x <= enemyDepot.x + 1; ++x)
            if (cellAt(x, y) == Cell::Rock)
                setCell(x, y, Cell::Empty, Owner::None);
    setCell(enemyDepot.x, enemyDepot.y, Cell::Depot, Owner::Enemy);
    setCell(enemyDepot.x - 1, enemyDepot.y, Cell::Power, Owner::Enemy);
    setCell(enemyDepot.x, enemyDepot.y + 1, Cell::Farm, Owner::Enemy);

    // Each Collector is in the list before the next search, which keeps the second off the first
    // one's cell. Units are appended without clearing the list, and the power and command figures
    // wait for a refreshEconomy call.
    for (int i = 0; i < 2; ++i) {
        int x = 0;
        int y = 0;
        if (findSpawnNear(enemyDepot.x, enemyDepot.y, x, y))
            units.push_back(makeUnit(Kind::EnemyCollector, x, y));
    }
}

// economy

void CommandMode::refreshEconomy() {
    // Everything is rebuilt from the grid and the living units, so the totals must start at zero;
    // nothing is adjusted step by step when a building or unit is lost.
    powerSupply = powerDemand = 0;
    enemyPowerSupply = enemyPowerDemand = 0;
    commandCap = commandUsed = 0;
    enemyCommandCap = enemyCommandUsed = 0;
    int playerFarms = 0;
    int enemyFarms = 0;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const Owner owner = owners[i];
        if (owner == Owner::None)
            continue;
        const bool player = owner == Owner::Player;
        if (cells[i] == Cell::Power)
            (player ? powerSupply : enemyPowerSupply) += kPowerPerPlant;
        else
            (player ? powerDemand : enemyPowerDemand) += powerDemandOf(cells[i]);
        if (cells[i] == Cell::Farm)
            ++(player ? playerFarms : enemyFarms);
    }
    for (const Unit& u : units) {
        if (!u.alive)
            continue;
        if (u.kind == Kind::Turret)
            powerDemand += kTurretPower;
        else if (isEnemy(u.kind))
            enemyCommandUsed += unitCommandCost(u.kind);
        else
            commandUsed += unitCommandCost(u.kind);
    }
    // Has to wait for the unit loop, since Turrets add to the demand. Supply equal to demand is
    // enough; any less drops the cap to zero, which stops new units but leaves the existing ones
    // alone.
    if (powerSupply >= powerDemand)
        commandCap = kPointsPerFarm * playerFarms;
    if (enemyPowerSupply >= enemyPowerDemand)
        enemyCommandCap = kPointsPerFarm * enemyFarms;
}

// building and production

void CommandMode::tryBuild(Build build) {
    // A refused build returns without touching buildMode, so the choice stays active for another
    // cell. Off the grid this reads as Rock and is refused as well.
    const Cell here = cellAt(cursor.x, cursor.y);
    if (here == Cell::Rock || here == Cell::Ore || here == Cell::LaunchPad)
        return;
    // Truck and Collector are exempt because they appear at a spawn cell and not under the cursor.
    if (build != Build::Truck && build != Build::Collector && unitOnCell(cursor.x, cursor.y, nullptr))
        return;
    const int b = static_cast<int>(build);
    if (b < 1 || b > 8) {
        buildMode = Build::None;
        return;
    }
    const BuildRule& rule = buildRule(build);

    switch (build) {
    case Build::Truck: {
        int x = 0;
        int y = 0;
        // The spawn search comes last, after the cheap checks, and money is taken once it has
        // succeeded. The command figures are those of the last refreshEconomy call.
        if (money < rule.cost || truckBuilt || commandUsed + unitCommandCost(Kind::Truck) > commandCap ||
            !findSpawnNear(playerDepot.x, playerDepot.y, x, y))
            return;
        money -= rule.cost;
        truckBuilt = true;
        units.push_back(makeUnit(Kind::Truck, x, y));
        Unit& truck = units.back();
        // The truck is passed as the unit to ignore, otherwise its own cell would count as taken.
        // The reference holds as long as nothing is added to `units`.
        truck.target = nearestFreeCell(waypoint.x, waypoint.y, &truck, nullptr);
        truck.path.clear();
        findPath(truck.cell.x, truck.cell.y, truck.target.x, truck.target.y, truck.path, &truck);
        truck.pathIndex = 0;
        truck.moving = true;
        break;
    }
    case Build::Collector: {
        int x = 0;
        int y = 0;
        if (money < rule.cost || commandUsed + unitCommandCost(Kind::Collector) > commandCap)
            return;
        // The area around the cursor is a second chance when the Depot's surroundings are full.
        if (!findSpawnNear(playerDepot.x, playerDepot.y, x, y) && !findSpawnNear(cursor.x, cursor.y, x, y))
            return;
        money -= rule.cost;
        units.push_back(makeUnit(Kind::Collector, x, y));
        break;
    }
    case Build::Turret: {
        // Turrets leave their grid cell Empty, so countStructures cannot find them and the list is
        // counted instead. The unit check at the top is what keeps two from sharing a cell.
        int turrets = 0;
        for (const Unit& u : units)
            if (u.alive && u.kind == Kind::Turret)
                ++turrets;
        if (here != Cell::Empty || !inBuildRange(cursor.x, cursor.y, Owner::Player) ||
            turrets >= rule.limit || money < rule.cost)
            return;
        money -= rule.cost;
        units.push_back(makeUnit(Kind::Turret, cursor.x, cursor.y));
        break;
    }
    default: { // the structures
        // Five builds arrive here; Farm needs no test because the range check and the cases above
        // leave nothing else.
        const Cell type = build == Build::Depot      ? Cell::Depot
                          : build == Build::Barracks ? Cell::Barracks
                          : build == Build::Factory  ? Cell::Factory
                          : build == Build::Power    ? Cell::Power
                                                     : Cell::Farm;
        if (here != Cell::Empty || !inBuildRange(cursor.x, cursor.y, Owner::Player) ||
            countStructures(type, Owner::Player) >= structureCap(type) || money < rule.cost)
            return;
        money -= rule.cost;
        setCell(cursor.x, cursor.y, type, Owner::Player);
        break;
    }
    }
    // Reached after a purchase only, as each refusal returns earlier. Points are given and the
    // mode ends, so a second building has to be chosen again.
    score += rule.points;
    buildMode = Build::None;
}

bool CommandMode::produceAt(Cell type) {
    if (!playerProductionPowered())
        return false;
    const ProductionRule* rule = productionOf(type);
    // A null rule means this cell type makes nothing. The cell under the cursor is not compared
    // with `type`, so the caller must pass the type that stands there.
    if (!rule || money < rule->cost || commandUsed + unitCommandCost(rule->kind) > commandCap)
        return false;
    int x = 0;
    int y = 0;
    // A Barracks or Factory cell is not walkable, so with the cursor on it the new unit appears in
    // the first ring with room, starting at the upper left.
    if (!findSpawnNear(cursor.x, cursor.y, x, y))
        return false;
    // Paid only after a spawn cell was found, so a blocked building costs nothing.
    money -= rule->cost;
    units.push_back(makeUnit(rule->kind, x, y));
    score += rule->points;
    return true;
}
