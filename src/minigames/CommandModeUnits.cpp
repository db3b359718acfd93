// Command Base: path search, movement, orders and selection, combat and
// shots, the collectors and the Truck.
#include "minigames/CommandMode.h"

#include "actors/VectorMath.h"
#include "minigames/MinigameFrame.h"
#include "services/Playfield.h"
#include "services/SoundFx.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace {

using Cell = CommandMode::Cell;
using Owner = CommandMode::Owner;
using Kind = CommandMode::Unit::Kind;

// An entry of the search's open list.
struct Node {
    int x = 0;
    int y = 0;
    float f = 0.f; // cost so far plus the estimate
    float g = 0.f; // cost so far
};

// Orders the open list as a min-heap on f alone.
struct GreaterF {
    // The standard heap calls put the greatest entry in front, so comparing with > brings the
    // smallest f there. Entries with equal f come out in whatever order the heap holds them, which
    // decides between equally short paths.
    bool operator()(const Node& a, const Node& b) const { return a.f > b.f; }
};

int manhattan(sf::Vector2i a, sf::Vector2i b) {
    return std::abs(a.x - b.x) + std::abs(a.y - b.y);
}

// The window around a centre is 4 px wide in all, so a step shorter than that cannot jump across
// it. A larger speed times dt could.
constexpr float kSnapDistance = 2.f;      // px: a unit this close to the next cell's centre reaches it
constexpr float kShotLife = 0.9f;         // s
constexpr float kMuzzle = 6.f;            // px ahead of the shooter where a shot is born
constexpr float kPlayerShotSpeed = 200.f; // px/s
constexpr float kFieldMargin = 8.f;       // px beyond the field's edges before a shot is gone
constexpr float kPlayerShotReach2 = 64.f; // px^2: a player shot hits an enemy closer than 8 px
constexpr float kEnemyShotReach2 = 81.f;  // px^2: an enemy shot hits a player unit closer than 9 px
constexpr float kBaseReach2 = 144.f;      // px^2: ... and the base closer than 12 px
constexpr float kSelectReach2 = 100.f;    // px^2 from the cursor cell's centre
constexpr int kBiteSize = 4;              // ore per harvest bite
constexpr float kBiteTime = 0.35f;        // s between bites
constexpr int kEnemyHalfColumn = 21;      // enemy collectors look here first
constexpr float kLoadReach2 = 400.f;      // px^2 from the waypoint's centre
constexpr float kPadGuard2 = 2304.f;      // px^2: an enemy this close to the pad blocks the win
constexpr float kPadReach2 = 484.f;       // px^2 from the pad's centre

} // namespace

// path search

bool CommandMode::findPath(int sx, int sy, int gx, int gy, std::vector<sf::Vector2i>& path,
                           const Unit* mover) const {
    path.clear();
    if (!inBounds(sx, sy))
        return false;
    // The search refuses to start inside rock or one of these buildings. The caller then gets
    // false and an empty path, since path was cleared first.
    const Cell start = cells[static_cast<std::size_t>(cellIndex(sx, sy))];
    if (start == Cell::Rock || start == Cell::Barracks || start == Cell::Factory || start == Cell::Power ||
        start == Cell::Farm)
        return false;

    // Units other than the mover are walls at the moment of the search; one
    // pass over them marks every cell they hold.
    Occupancy occupied;
    // The mover is left out of the marking, otherwise its own cell would count as a wall.
    markOccupied(occupied, mover);
    // A goal equal to the start skips the free test and succeeds at the first pop, with a path of
    // that single cell.
    const bool goalIsStart = gx == sx && gy == sy;
    if (!goalIsStart && !freeIn(occupied, gx, gy))
        return false;

    // Infinity stands for a cell not reached yet, so the first route to it is accepted by the cost
    // test below.
    std::array<float, kCellCount> g;
    g.fill(std::numeric_limits<float>::infinity());
    // -1 means no predecessor. The start keeps it, and that is what ends the walk back from the
    // goal.
    std::array<int, kCellCount> cameFrom;
    cameFrom.fill(-1);
    const int startIndex = cellIndex(sx, sy);
    g[static_cast<std::size_t>(startIndex)] = 0.f;

    std::vector<Node> open;
    open.reserve(256);
    // One entry is already a valid heap, so no push_heap is needed here.
    open.push_back({sx, sy, static_cast<float>(std::abs(sx - gx) + std::abs(sy - gy)), 0.f});
    // Each step costs 1 and goes along one axis, so the Manhattan estimate never exceeds the real
    // cost. That is why the first time the goal is popped its route is a shortest one.
    const int steps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    while (!open.empty()) {
        // pop_heap moves the entry with the smallest f to the back, from where it is then read and
        // removed. The two calls belong together.
        std::pop_heap(open.begin(), open.end(), GreaterF());
        const Node current = open.back();
        open.pop_back();
        if (current.x == gx && current.y == gy) {
            // The chain runs from goal to start and is reversed afterwards. The finished path
            // includes the start: from (2,3) to (4,3) on open ground it is (2,3), (3,3), (4,3).
            for (int i = cellIndex(gx, gy); i != -1; i = cameFrom[static_cast<std::size_t>(i)])
                path.push_back({i % kCols, i / kCols});
            std::reverse(path.begin(), path.end());
            return true;
        }
        // The cost is read from the array and not from the entry. A cell that was pushed twice is
        // therefore expanded the second time with its best cost and finds no neighbour to improve.
        const float cost = g[static_cast<std::size_t>(cellIndex(current.x, current.y))] + 1.f;
        for (const auto& step : steps) {
            const int nx = current.x + step[0];
            const int ny = current.y + step[1];
            const bool isStart = nx == sx && ny == sy;
            // No bounds test stands here, so freeIn has to turn down cells outside the field
            // before cellIndex is used on them. The start passes untested, but its cost of 0 can't
            // be beaten.
            if (!isStart && !freeIn(occupied, nx, ny))
                continue;
            const std::size_t n = static_cast<std::size_t>(cellIndex(nx, ny));
            if (cost < g[n]) {
                g[n] = cost;
                cameFrom[n] = cellIndex(current.x, current.y);
                open.push_back(
                    {nx, ny, cost + static_cast<float>(std::abs(nx - gx) + std::abs(ny - gy)), cost});
                std::push_heap(open.begin(), open.end(), GreaterF());
            }
        }
    }
    // The open list ran dry: the goal is walled off, and path is still empty.
    return false;
}

// movement

void CommandMode::moveUnit(Unit& u, float dt) {
    // An empty path, as a failed search leaves it, ends here as well as a finished one.
    if (u.pathIndex >= u.path.size())
        return;
    const sf::Vector2i next = u.path[u.pathIndex];
    // The unit's own cell is exempt because a new path begins with it. The first leg then only
    // draws the unit to the centre of the cell it already holds.
    if (next != u.cell && !cellFree(next.x, next.y, &u)) {
        // Someone stepped in: search again from here and stand still this update.
        findPath(u.cell.x, u.cell.y, u.target.x, u.target.y, u.path, &u);
        u.pathIndex = 0;
        return;
    }
    const sf::Vector2f centre = cellCenter(next.x, next.y);
    const sf::Vector2f d = centre - u.pos;
    const float length = vectorLength(d);
    // The snap also protects the division by length further down, which would fail at a distance
    // of zero.
    if (length < kSnapDistance) {
        u.pos = centre;
        ++u.pathIndex;
        // The cell changes only on arrival. Between two centres the unit still counts as standing
        // in the one it left, and a new search starts from there.
        u.cell = next;
        if (u.pathIndex >= u.path.size())
            u.moving = false;
        return;
    }
    u.pos += d / length * u.speed * dt;
}

void CommandMode::sendSelf(Unit& u, sf::Vector2i goal, bool twice) {
    sf::Vector2i to = nearestFreeCell(goal.x, goal.y, &u, nullptr);
    if (twice)
        to = nearestFreeCell(to.x, to.y, &u, nullptr);
    u.target = to;
    u.path.clear();
    u.moving = true;
    findPath(u.cell.x, u.cell.y, to.x, to.y, u.path, &u);
    // With moving off, only an unfinished path keeps updateCollector waiting. If the search
    // failed, the collector is free to choose again at its next update instead of waiting for an
    // arrival.
    u.moving = false;
    u.pathIndex = 0;
}

// orders and selection

bool CommandMode::orderUnit(Unit& u, int x, int y) {
    u.target = nearestFreeCell(x, y, &u, nullptr);
    u.path.clear();
    // An order keeps moving set until moveUnit reaches the last cell. Until then updateCollector
    // doesn't pick a goal of its own, so the order isn't overridden.
    u.moving = true;
    u.pathIndex = 0;
    return findPath(u.cell.x, u.cell.y, u.target.x, u.target.y, u.path, &u);
}

void CommandMode::orderSelected(int x, int y) {
    // Targets handed out so far in this order, passed along so that later units can be given other
    // cells. Units earlier in the list choose first.
    std::vector<sf::Vector2i> claimed;
    for (Unit& u : units) {
        if (!u.alive || !u.selected || !isPlayerMobile(u.kind))
            continue;
        u.target = nearestFreeCell(x, y, &u, &claimed);
        claimed.push_back(u.target);
        u.path.clear();
        u.pathIndex = 0;
        u.moving = true;
        findPath(u.cell.x, u.cell.y, u.target.x, u.target.y, u.path, &u);
    }
}

void CommandMode::clearSelection() {
    for (Unit& u : units)
        u.selected = false;
}

bool CommandMode::anySelected() const {
    return std::any_of(units.begin(), units.end(), [](const Unit& u) { return u.alive && u.selected; });
}

void CommandMode::selectUnit(Unit& u, bool additive) {
    // Clearing has to come before the flag is set, since it would deselect this unit too.
    if (!additive)
        clearSelection();
    u.selected = true;
}

void CommandMode::selectAllOfKind(Unit::Kind kind) {
    clearSelection();
    // The old selection is gone by now, even for a kind that can't be selected.
    if (!isPlayerMobile(kind))
        return;
    for (Unit& u : units)
        if (u.alive && u.kind == kind)
            u.selected = true;
}

// A moving unit's cell lags behind its position, so either one may match: the cell itself, or a
// position within 10 px of the cursor cell's centre. The first match in list order is returned,
// not the nearest, and null if there is none.
CommandMode::Unit* CommandMode::unitAtCursor() {
    const sf::Vector2f centre = cellCenter(cursor.x, cursor.y);
    for (Unit& u : units)
        if (u.alive && isPlayerMobile(u.kind) &&
            (u.cell == cursor || squaredDistance(u.pos, centre) < kSelectReach2))
            return &u;
    return nullptr;
}

// combat

void CommandMode::fireProjectile(sf::Vector2f from, sf::Vector2f to, float damage, float speed,
                                 bool fromPlayer) {
    const sf::Vector2f d = to - from;
    const float length = vectorLength(d);
    // Two points this close give no usable direction, so no shot is made. The caller isn't told.
    if (length < 1.f)
        return;
    const sf::Vector2f dir = d / length;
    Projectile p;
    p.pos = from + kMuzzle * dir;
    p.vel = dir * speed;
    p.damage = damage;
    // Life bounds the range: at 200 px/s a player shot covers about 180 px in 0.9 s, counted from
    // its birth 6 px ahead of the shooter.
    p.life = kShotLife;
    p.fromPlayer = fromPlayer;
    p.alive = true;
    projectiles.push_back(p);
}

const CommandMode::Unit* CommandMode::nearestTarget(sf::Vector2f from, float range2, bool enemyKinds) const {
    const Unit* target = nullptr;
    // Starting from the squared range makes one comparison do for both range and nearness. A
    // target at exactly the range is left out, and of two equally near the earlier in the list
    // stays.
    float best = range2;
    for (const Unit& v : units) {
        if (!v.alive || (enemyKinds ? !isEnemy(v.kind) : !isPlayerTarget(v.kind)))
            continue;
        const float d2 = squaredDistance(from, v.pos);
        if (d2 < best) {
            best = d2;
            target = &v;
        }
    }
    return target;
}

void CommandMode::updateCombatUnit(Unit& u, float, SoundFx*) {
    const Weapon* gun = weaponOf(u.kind);
    // Units without a weapon, enemies and an unpowered player side don't fire.
    if (!gun || isEnemy(u.kind) || !playerProductionPowered())
        return;
    const Unit* target = nearestTarget(u.pos, gun->range2, true);
    if (!target)
        return;
    fireProjectile(u.pos, target->pos, gun->damage, kPlayerShotSpeed, true);
    // The cooldown is set here but neither counted down nor tested, so the caller must do both
    // before it calls again. It doesn't start when no target is in range.
    u.fireCooldown = gun->cooldown;
}

void CommandMode::updateProjectiles(float dt, SoundFx* bank) {
    const sf::Vector2f base = cellCenter(playerDepot.x, playerDepot.y);
    for (Projectile& p : projectiles) {
        if (!p.alive)
            continue;
        // Moving and ageing come before the hit tests, so a shot whose life runs out in this
        // update can't hit any more.
        p.pos += p.vel * dt;
        p.life -= dt;
        if (p.life <= 0.f || p.pos.x < -kFieldMargin || p.pos.y < -kFieldMargin ||
            p.pos.x > kFieldW + kFieldMargin || p.pos.y > kFieldH + kFieldMargin) {
            p.alive = false;
            continue;
        }
        if (p.fromPlayer) {
            for (Unit& e : units) {
                // The first enemy in list order within reach takes the hit, even if another is
                // nearer. The break below keeps one shot from hitting two.
                if (!e.alive || !isEnemy(e.kind) || squaredDistance(p.pos, e.pos) >= kPlayerShotReach2)
                    continue;
                e.hp -= p.damage;
                p.alive = false;
                particles.burst(p.pos, 3, sf::Color(255, 220, 100));
                if (e.hp <= 0.f) {
                    e.alive = false;
                    score += 30;
                    money += 15;
                    particles.alienPop(e.pos);
                    if (bank)
                        bank->playExplode();
                }
                break;
            }
            // A player shot is done here and must not reach the test against the player's own
            // base.
            continue;
        }
        // Units are tested before the base, so one standing in front of it absorbs the shot.
        for (Unit& v : units) {
            if (!v.alive || !isPlayerTarget(v.kind) || squaredDistance(p.pos, v.pos) >= kEnemyShotReach2)
                continue;
            v.hp -= p.damage;
            p.alive = false;
            particles.burst(p.pos, 3, sf::Color(255, 120, 80));
            if (v.hp <= 0.f) {
                v.alive = false;
                v.selected = false;
                // Of the player's units only the Truck costs a life; the others are simply lost.
                if (v.kind == Kind::Truck) {
                    truckBuilt = false;
                    particles.playerKaboom(v.pos);
                    // The run ends at the loss that takes the last life: a
                    // Truck lost later in the same update (after the base
                    // took that life) costs none, so lives never drop below 0.
                    const bool costsLife = !finished;
                    if (costsLife)
                        --lives;
                    if (bank)
                        bank->playExplode();
                    if (costsLife && lives <= 0)
                        MinigameFrame::endRun(*this, false);
                }
            }
            break;
        }
        // Only the main Depot takes damage, and never once the run has ended.
        if (!p.alive || finished || squaredDistance(p.pos, base) >= kBaseReach2)
            continue;
        baseHp -= p.damage;
        p.alive = false;
        particles.burst(p.pos, 4, sf::Color(255, 80, 60));
        if (baseHp <= 0.f) {
            --lives;
            // The base starts again at full strength and the excess damage is dropped: a shot of
            // 12 against 5 points left costs one life and nothing more.
            baseHp = baseHpMax;
            particles.playerKaboom(base);
            if (bank)
                bank->playExplode();
            if (lives <= 0)
                MinigameFrame::endRun(*this, false);
        }
    }
    // Dead shots are removed after the loop, because erasing inside it would invalidate the
    // iteration.
    projectiles.erase(
        std::remove_if(projectiles.begin(), projectiles.end(), [](const Projectile& p) { return !p.alive; }),
        projectiles.end());
}

// collectors

void CommandMode::updateCollector(Unit& u, float dt, SoundFx* bank) {
    const bool player = u.kind == Kind::Collector;
    const Owner side = player ? Owner::Player : Owner::Enemy;
    u.harvestTimer -= dt;

    // Unloading and harvesting both come before the test for walking, so a collector also does
    // them in passing. Any cargo is delivered, not just a full load.
    if (u.cargo > 0 && nearOwnedBase(u.cell.x, u.cell.y, side)) {
        if (player) {
            money += u.cargo;
            score += u.cargo;
        } else {
            enemyMoney += u.cargo;
            enemyMoneyFlash = 3.f;
        }
        if (bank)
            bank->playPowerup();
        u.cargo = 0;
    }

    if (inBounds(u.cell.x, u.cell.y)) {
        const std::size_t here = static_cast<std::size_t>(cellIndex(u.cell.x, u.cell.y));
        if (cells[here] == Cell::Ore && ore[here] > 0 && u.cargo < u.cargoCap && u.harvestTimer <= 0.f) {
            // The smallest of free room, ore left and bite size: with room for 3 and 10 ore in the
            // cell it takes 3. A cell of 6 gives 4, then 2, and is emptied.
            const int bite = std::min({u.cargoCap - u.cargo, ore[here], kBiteSize});
            ore[here] -= bite;
            u.cargo += bite;
            u.harvestTimer = kBiteTime;
            particles.burst(u.pos, 2, sf::Color(80, 220, 120));
            if (ore[here] <= 0)
                setCell(u.cell.x, u.cell.y, Cell::Empty, owners[here]);
        }
    }

    if (u.pathIndex < u.path.size() || u.moving)
        return;

    if (u.cargo >= u.cargoCap) {
        // The drop-off: the free neighbour of one of its side's Depots
        // nearest to it (Manhattan), the main Depot when there is none.
        sf::Vector2i goal = player ? playerDepot : enemyDepot;
        long long best = 1000000000000LL;
        Occupancy occupied;
        // The collector itself isn't marked, so one already standing beside a Depot can find its
        // own cell at distance 0.
        markOccupied(occupied, &u);
        for (int y = 0; y < kRows; ++y)
            for (int x = 0; x < kCols; ++x) {
                if (cellAt(x, y) != Cell::Depot || ownerAt(x, y) != side)
                    continue;
                for (int ny = y - 1; ny <= y + 1; ++ny)
                    for (int nx = x - 1; nx <= x + 1; ++nx) {
                        if ((nx == x && ny == y) || !freeIn(occupied, nx, ny))
                            continue;
                        const int d = manhattan({nx, ny}, u.cell);
                        // Only a strictly shorter distance replaces the goal, so ties go to the
                        // cell scanned first. Walls in between are not considered.
                        if (d < best) {
                            best = d;
                            goal = {nx, ny};
                        }
                    }
            }
        sendSelf(u, goal, false);
        return;
    }

    // The nearest ore; an enemy collector looks at the enemy's half first.
    const auto nearestOre = [&](int fromColumn, sf::Vector2i& found) {
        // found is written only when there is ore, so it may be used only after a true result. Ore
        // under the collector has distance 0 and wins any scan that includes its column.
        int best = std::numeric_limits<int>::max();
        for (int y = 0; y < kRows; ++y)
            for (int x = fromColumn; x < kCols; ++x) {
                const std::size_t i = static_cast<std::size_t>(cellIndex(x, y));
                if (cells[i] != Cell::Ore || ore[i] <= 0)
                    continue;
                const int d = manhattan({x, y}, u.cell);
                if (d < best) {
                    best = d;
                    found = {x, y};
                }
            }
        return best != std::numeric_limits<int>::max();
    };
    sf::Vector2i found;
    // The second enemy scan, over the whole field, runs only if the first finds nothing from
    // column 21 on.
    const bool any =
        player ? nearestOre(0, found) : (nearestOre(kEnemyHalfColumn, found) || nearestOre(0, found));
    if (any)
        sendSelf(u, found, false);
}

// the Truck

void CommandMode::updateTruck(Unit& u, SoundFx* bank) {
    if (!u.loaded) {
        // The first stage: the Truck has to come within 20 px of the waypoint. Until it is loaded,
        // reaching the pad has no effect.
        if (squaredDistance(u.pos, cellCenter(waypoint.x, waypoint.y)) >= kLoadReach2)
            return;
        u.loaded = true;
        u.target = nearestFreeCell(launchPad.x, launchPad.y, &u, nullptr);
        u.path.clear();
        u.moving = true;
        u.pathIndex = 0;
        findPath(u.cell.x, u.cell.y, u.target.x, u.target.y, u.path, &u);
        if (bank)
            bank->playPowerup();
        return;
    }
    const sf::Vector2f pad = cellCenter(launchPad.x, launchPad.y);
    // One living enemy within 48 px of the pad holds up the win, even with the Truck already in
    // place.
    for (const Unit& e : units)
        if (e.alive && isEnemy(e.kind) && squaredDistance(e.pos, pad) < kPadGuard2)
            return;
    if (squaredDistance(u.pos, pad) >= kPadReach2)
        return;
    // This only starts the countdown and doesn't end the run. padSecured isn't tested here, so the
    // caller must stop calling once it is set, or the countdown would start over.
    padSecured = true;
    winTimer = kWinTime;
    particles.megaBoom(pad);
    particles.confetti(u.pos, 40);
    if (bank)
        bank->playLife();
}
