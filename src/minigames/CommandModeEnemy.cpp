// Command Base: the computer opponent. It never builds; it earns a small
// income and what its two Collectors bring, buys fighters that muster near
// its Depot, and launches them as one wave when a launch rule fires.
#include "minigames/CommandMode.h"

#include "services/SoundFx.h"

#include <algorithm>
#include <cstdlib>

namespace {

using Cell = CommandMode::Cell;
using Owner = CommandMode::Owner;
using Kind = CommandMode::Unit::Kind;

constexpr float kIncomePeriod = 2.5f;         // s between income ticks (both sides)
constexpr float kMoneyFlashTime = 3.f;        // s the HUD shows the enemy's money
constexpr int kEnemyInfantryCost = 45;        // enemy money
constexpr int kEnemyTankCost = 100;           // enemy money
constexpr float kRecruitPeriod = 1.1f;        // s between recruiting attempts
constexpr float kThreatRecruitPeriod = 0.55f; // s, while the player's Truck threatens
constexpr float kWaveTimeout = 50.f;          // s before an assault counts as over
constexpr float kRecruitAfterWave = 0.5f;     // s to the first attempt after a wave
constexpr float kTruckThreatX = 288.f;        // px: a Truck past this threatens
constexpr int kMusterReach = 4;               // cells from the Depot a staging fighter may stray

// Collectors are left out, so the staging and assault counts and the wave launch pass over them.
bool combat(Kind kind) {
    return kind == Kind::EnemyInfantry || kind == Kind::EnemyTank;
}

} // namespace

// counts

int CommandMode::countStagingCombat() const {
    return static_cast<int>(std::count_if(
        units.begin(), units.end(), [](const Unit& u) { return u.alive && combat(u.kind) && u.staging; }));
}

// Survivors of a wave that timed out keep their staging flag off, so they are still counted here
// during the next wave and can delay its end.
int CommandMode::countAssaultCombat() const {
    return static_cast<int>(std::count_if(
        units.begin(), units.end(), [](const Unit& u) { return u.alive && combat(u.kind) && !u.staging; }));
}

bool CommandMode::playerTruckThreatening() const {
    return std::any_of(units.begin(), units.end(), [](const Unit& u) {
        return u.alive && u.kind == Kind::Truck && (u.loaded || u.pos.x > kTruckThreatX);
    });
}

// economy

void CommandMode::tryEnemyEconomy(float dt, SoundFx* bank) {
    enemyIncomeTimer += dt;
    if (enemyIncomeTimer >= kIncomePeriod) {
        // Starting again from zero drops the overshoot: a dt of 6 s pays once, not twice. A tick
        // without enough power or without a Depot is used up unpaid.
        enemyIncomeTimer = 0.f;
        const int depots = countStructures(Cell::Depot, Owner::Enemy);
        // The power figures are those of the last refreshEconomy call; they are not recomputed
        // here.
        if (enemyPowerSupply >= enemyPowerDemand && depots > 0) {
            enemyMoney += 2 * depots;
            enemyMoneyFlash = kMoneyFlashTime;
        }
    }
    for (std::size_t i = 0; i < units.size(); ++i)
        if (units[i].alive && units[i].kind == Kind::EnemyCollector)
            updateCollector(units[i], dt, bank);
}

// assessment

void CommandMode::assessPlayerPressure() {
    int tanks = 0;
    int infantry = 0;
    int turrets = 0;
    int collectors = 0;
    bool truckAlive = false;
    bool truckLoaded = false;
    for (const Unit& u : units) {
        if (!u.alive)
            continue;
        switch (u.kind) {
        case Kind::Tank:
            ++tanks;
            break;
        case Kind::Infantry:
            ++infantry;
            break;
        case Kind::Turret:
            ++turrets;
            break;
        case Kind::Collector:
            ++collectors;
            break;
        case Kind::Truck:
            truckAlive = true;
            truckLoaded = truckLoaded || u.loaded;
            break;
        default:
            break;
        }
    }
    const int barracks = countStructures(Cell::Barracks, Owner::Player);
    const int factories = countStructures(Cell::Factory, Owner::Player);
    const int depots = countStructures(Cell::Depot, Owner::Player);
    const int farms = countStructures(Cell::Farm, Owner::Player);
    const int plants = countStructures(Cell::Power, Owner::Player);

    // With 2 Tanks, 3 Infantry, 1 Turret, 2 Collectors, one structure of each type and 180 money
    // the sum is 10 + 6 + 3 + 2 + 4 + 7 + 2 + 1 + 2 + 2 = 39.
    threat = 5 * tanks + 2 * infantry + 3 * turrets + collectors + 4 * barracks + 7 * factories + 2 * depots +
             farms + 2 * plants + money / 90;
    if (truckAlive)
        threat += 8;
    if (truckLoaded)
        threat += 22;

    // For threat 39 before the first wave, 39 / 7 gives 5, so base is 8, while q is 1 + 2 + 1 = 4
    // and so is the quota. The cap of base - 1 leaves at least one place for Infantry.
    const int base = std::clamp(wavesLaunched + threat / 7 + 3, 3, 14);
    const int q = factories + tanks + (turrets + 1) / 2 + wavesLaunched / 2;
    const int quota = q < 0 ? 0 : std::min(base - 1, q);
    if (!truckLoaded) {
        musterTarget = base;
        tankQuota = quota;
    } else {
        musterTarget = std::min(base + 2, 14);
        tankQuota = std::min(quota + 1, musterTarget);
    }
}

// recruiting

sf::Vector2i CommandMode::rollMusterPoint() const {
    // Columns run from one left of the Depot to two right of it, rows from two above to two below.
    // All of these lie within kMusterReach, so a fighter that arrives is not sent off again by
    // updateEnemyFighter.
    const int dx = std::rand() % 4 - 1;
    const int x = std::clamp(enemyDepot.x + dx, 0, kCols - 1);
    const int dy = std::rand() % 5 - 2;
    const int y = std::clamp(enemyDepot.y + dy, 0, kRows - 1);
    return {x, y};
}

bool CommandMode::recruitStagingUnit() {
    // Both refreshes come first because the checks below read their results: the command points
    // from one, musterTarget and tankQuota from the other.
    refreshEconomy();
    assessPlayerPressure();

    int infantry = 0;
    int tanks = 0;
    for (const Unit& u : units) {
        if (!u.alive || !u.staging)
            continue;
        if (u.kind == Kind::EnemyInfantry)
            ++infantry;
        else if (u.kind == Kind::EnemyTank)
            ++tanks;
    }
    if (infantry + tanks >= musterTarget)
        return false;

    // The choice comes before the command points: a Tank that does not fit
    // is not replaced by Infantry.
    Kind kind = Kind::EnemyInfantry;
    int cost = kEnemyInfantryCost;
    // With a Tank still wanted, 100 money buys the Tank and 70 buys an Infantry at once instead of
    // saving up; below 45 nothing is bought.
    if (tanks < tankQuota && enemyMoney >= kEnemyTankCost) {
        kind = Kind::EnemyTank;
        cost = kEnemyTankCost;
    } else if (enemyMoney < kEnemyInfantryCost) {
        return false;
    }
    // The cap is zero while the enemy lacks power, which stops recruiting. The starting Farm gives
    // 8 points and the two Collectors use 2, leaving room for six Infantry or three Tanks.
    if (enemyCommandUsed + unitCommandCost(kind) > enemyCommandCap)
        return false;
    int x = 0;
    int y = 0;
    if (!findSpawnNear(enemyDepot.x, enemyDepot.y, x, y))
        return false;

    enemyMoney -= cost;
    units.push_back(makeUnit(kind, x, y));
    // Taken after push_back, which may move the whole list and would leave an earlier reference
    // dangling.
    Unit& u = units.back();
    u.staging = true;
    sendSelf(u, rollMusterPoint(), true);
    refreshEconomy();
    return true;
}

// waves

void CommandMode::updateEnemyWaves(float dt, SoundFx* bank) {
    assessPlayerPressure();
    // Both counts are taken before recruiting, so a fighter bought further down does not count
    // towards the launch rules until the next call.
    const int staging = countStagingCombat();
    const int assault = countAssaultCombat();
    const bool threatened = playerTruckThreatening();

    if (waveActive == 1) {
        waveTime += dt;
        // A timeout ends the wave only for the bookkeeping: fighters still alive go on attacking,
        // while recruiting and mustering start again.
        if (assault == 0 || waveTime > kWaveTimeout) {
            waveActive = 0;
            recruitTimer = kRecruitAfterWave;
            musterTime = 0.f;
            assessPlayerPressure();
        }
        return;
    }

    recruitTimer -= dt;
    musterTime += dt;
    if (recruitTimer <= 0.f) {
        // The timer restarts even if the attempt then fails, so a lack of money or room costs a
        // full period.
        recruitTimer = threatened ? kThreatRecruitPeriod : kRecruitPeriod;
        if (musterTarget > staging)
            recruitStagingUnit();
    }

    // Half the target, but at least two: a target of 9 needs 4, a target of 5 needs 2.
    const int need = musterTarget > 5 ? musterTarget / 2 : 2;
    const float limit = threatened ? 8.f : 16.f;
    // Four ways to launch: a full muster, two fighters against a threatening Truck, or the needed
    // number after the time limit, shortened to 6 s once threat is above 11.
    if (staging >= musterTarget || (threatened && staging >= 2) || (staging >= need && musterTime >= limit) ||
        (staging >= need && musterTime >= 6.f && threat > 11))
        launchMusteredWave(bank);
}

void CommandMode::launchMusteredWave(SoundFx* bank) {
    // One goal for the whole wave: the first Truck, else the first Infantry
    // or Tank, else the base.
    sf::Vector2i goal = playerDepot;
    const auto first = std::find_if(units.begin(), units.end(),
                                    [](const Unit& u) { return u.alive && u.kind == Kind::Truck; });
    if (first != units.end()) {
        goal = first->cell;
    } else {
        const auto fighter = std::find_if(units.begin(), units.end(), [](const Unit& u) {
            return u.alive && (u.kind == Kind::Infantry || u.kind == Kind::Tank);
        });
        if (fighter != units.end())
            goal = fighter->cell;
    }

    int launched = 0;
    // Goes by the staging flag and not by a count, so a fighter recruited earlier in the same
    // update leaves with the wave.
    for (Unit& u : units) {
        if (!u.alive || !combat(u.kind) || !u.staging)
            continue;
        u.staging = false;
        sendSelf(u, goal, true);
        ++launched;
    }
    if (launched == 0)
        return;
    // Feeds back into assessPlayerPressure: each launch raises the next muster target by one, up
    // to its cap, and every second launch allows another Tank.
    ++wavesLaunched;
    waveActive = 1;
    musterTime = 0.f;
    waveTime = 0.f;
    particles.burst(cellCenter(enemyDepot.x, enemyDepot.y), 18, sf::Color(255, 80, 60));
    if (bank)
        bank->playWave();
}

// fighters

void CommandMode::updateEnemyFighter(Unit& u) {
    // An empty path also counts as done, since 0 >= 0.
    const bool pathDone = u.pathIndex >= u.path.size();
    if (u.staging) {
        if (pathDone && (std::abs(u.cell.x - enemyDepot.x) > kMusterReach ||
                         std::abs(u.cell.y - enemyDepot.y) > kMusterReach))
            sendSelf(u, rollMusterPoint(), true);
    } else if (pathDone) {
        // Every assault fighter chases the first player unit in the list.
        sf::Vector2i goal = playerDepot;
        for (const Unit& v : units)
            if (v.alive && isPlayerMobile(v.kind)) {
                goal = v.cell;
                break;
            }
        sendSelf(u, goal, true);
    }

    if (u.fireCooldown > 0.f)
        return;
    // Not checked for null, so this method must be given armed kinds only.
    const Weapon* gun = weaponOf(u.kind);
    const Unit* target = nearestTarget(u.pos, gun->range2, false);
    if (target) {
        fireProjectile(u.pos, target->pos, gun->damage, gun->shotSpeed, false);
    } else {
        const sf::Vector2f base = cellCenter(playerDepot.x, playerDepot.y);
        // Staging fighters hold their fire at the base. Both sides of the comparison are squared
        // pixels, so no root is needed.
        if (u.staging || squaredDistance(u.pos, base) >= gun->range2)
            return;
        fireProjectile(u.pos, base, gun->damage, gun->shotSpeed, false);
    }
    // Reached only after a shot; a fighter without a target keeps its gun ready for the first one
    // that comes into range.
    u.fireCooldown = gun->cooldown;
}
