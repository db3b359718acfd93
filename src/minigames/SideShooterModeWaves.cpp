// Side Shooter's enemies: the formations of the sixteen waves, and how the
// nine kinds move, shoot, crash into the walls and touch the ship.
#include "minigames/SideShooterMode.h"

#include "actors/VectorMath.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

using Kind = SideShooterMode::EnemyKind;

// Enemies are removed only once they are 40 px out, so their figures have left the screen before
// they vanish.
const float kNearLeft = -40.f; // px: an enemy past it leaves quietly
const float kBodyHalf = 6.f;   // px, half-side of an enemy's wall square
const float kFireFrom = 40.f;  // px: enemies shoot only strictly between these x
const float kFireTo = 650.f;
const float kRetry = 0.4f;       // s before a failed roll is tried again
const float kTurretMuzzle = 8.f; // px from the mount toward the corridor
const float kContactReach = 7.f; // px added to the ship's radius for a touch

// The four kinds that shoot on 35 % of their attempts; the others always.
bool rollsToShoot(Kind kind) {
    return kind == Kind::Weaver || kind == Kind::Dart || kind == Kind::Jelly || kind == Kind::Swimmer;
}

float fl(int v) {
    return static_cast<float>(v);
}

} // namespace

// A kind without a case of its own falls through to 40. updateEnemies doesn't use these points for
// enemies that crash or fly off.
int SideShooterMode::killPoints(EnemyKind kind) {
    switch (kind) {
    case EnemyKind::Brute:
        return 120;
    case EnemyKind::Jelly:
    case EnemyKind::Spiker:
        return 55;
    case EnemyKind::Swimmer:
    case EnemyKind::Beetle:
        return 70;
    default:
        return 40; // Weaver, Dart, Chaser, Turret
    }
}

// enemiesSpawned only counts up here and isn't lowered when an enemy goes, so within a wave it can
// exceed the size of the list.
void SideShooterMode::addEnemy(EnemyKind kind, sf::Vector2f pos, sf::Vector2f vel, float hp,
                               bool ceilingMounted) {
    Enemy e;
    e.kind = kind;
    e.pos = pos;
    e.vel = vel;
    e.hp = hp;
    e.age = 0.f;
    e.phaseOffset = 6.28f * frac();
    // First attempt after 0.4 to 1.4 s. The formations start at x 676 or beyond, outside the
    // firing window, so the timer of an enemy far back may already have run out when it gets in.
    e.fireTimer = 0.4f + frac();
    e.palette = std::rand() % 4;
    e.alive = true;
    e.spawned = true;
    e.ceilingMounted = ceilingMounted;
    enemies.push_back(e);
    enemiesSpawned += 1;
}

// Clears whatever is left of the previous wave first. n counts from 0 and n % 8 picks the
// formation, so the second eight waves repeat the first with larger numbers. For n = 0 that is 7
// Darts at 81 px/s and 4 Jellies; for n = 8, 15 Darts at 129 px/s, 8 Jellies and the extra Brutes.
void SideShooterMode::spawnWave(int n) {
    enemies.clear();
    enemiesSpawned = 0;
    waveActive = true;
    const int b = n + 1; // the wave number shown
    const float bf = fl(b);

    switch (n % 8) {
    case 0:
        for (int i = 0; i < n + 7; ++i)
            addEnemy(Kind::Dart, {676.f + 26.f * fl(i), 70.f + 48.f * fl(i % 5)}, {-75.f - 6.f * bf, 0.f},
                     1.f);
        for (int i = 0; i < b / 2 + 4; ++i)
            addEnemy(Kind::Jelly, {726.f + 34.f * fl(i), 162.f + 30.f * fl(i % 3)}, {-50.f - 3.f * bf, 0.f},
                     1.5f);
        break;
    case 1:
        for (int i = 0; i < n + 8; ++i) {
            // The two rows lie 64.8 px above and below y 180, the second one 16 px behind the
            // first.
            addEnemy(Kind::Weaver, {676.f + 20.f * fl(i), 115.2f}, {-70.f - 5.f * bf, 0.f}, 1.f);
            addEnemy(Kind::Weaver, {692.f + 20.f * fl(i), 244.8f}, {-70.f - 5.f * bf, 0.f}, 1.f);
        }
        for (int i = 0; i < b / 3 + 3; ++i)
            addEnemy(Kind::Spiker, {716.f + 50.f * fl(i), 180.f}, {-55.f, 0.f}, 2.f);
        break;
    case 2:
        for (int i = 0; i < b / 2 + 5; ++i) {
            const float u = frac();
            addEnemy(Kind::Chaser, {676.f + 36.f * fl(i), 60.f + 60.f * u}, {-45.f, 50.f}, 1.5f);
        }
        for (int i = 0; i < b / 3 + 4; ++i)
            addEnemy(Kind::Swimmer, {716.f + 44.f * fl(i), 100.f + 80.f * fl(i % 2)}, {-60.f - 2.f * bf, 0.f},
                     2.f);
        break;
    case 3:
        for (int i = 0; i < b / 2 + 5; ++i) {
            // Even turrets hang from the ceiling and odd ones stand on the floor. Their velocity
            // is zero because the scroll carries them. Beyond the corridor made so far the ground
            // lookup uses the last segment, and updateEnemies corrects the height on every step.
            const float x = 676.f + 64.f * fl(i);
            const bool ceiling = (i & 1) == 0;
            addEnemy(Kind::Turret, {x, groundYAtScreenX(x, ceiling)}, {0.f, 0.f}, 2.f + 0.2f * bf, ceiling);
        }
        for (int i = 0; i < b / 2 + 5; ++i)
            addEnemy(Kind::Beetle, {676.f + 36.f * fl(i), 90.f + 50.f * fl(i % 3)}, {-70.f, 0.f}, 2.5f);
        for (int i = 0; i < 4; ++i)
            addEnemy(Kind::Weaver, {756.f + 28.f * fl(i), 180.f}, {-90.f, 0.f}, 1.f);
        break;
    case 4:
        // The cap at 305 matters only in the larger repeat: for n = 12 there are 7 Brutes, and the
        // sixth would start at 315.
        for (int i = 0; i < b / 3 + 3; ++i)
            addEnemy(Kind::Brute, {676.f + 48.f * fl(i), std::min(305.f, 90.f + 45.f * fl(i))},
                     {-55.f - 2.f * bf, 0.f}, 3.f + 0.3f * bf);
        for (int i = 0; i < b / 2 + 5; ++i)
            addEnemy(Kind::Jelly, {696.f + 28.f * fl(i), 70.f + 50.f * fl(i % 4)}, {-45.f, 0.f}, 1.5f);
        for (int i = 0; i < 4; ++i)
            addEnemy(Kind::Spiker, {776.f + 40.f * fl(i), 120.f + 30.f * fl(i)}, {-50.f, 0.f}, 2.f);
        break;
    case 5:
        // The sine alone would give heights from 20 to 140; the lower bound of 55 keeps the upper
        // starts away from the ceiling.
        for (int i = 0; i < b / 2 + 6; ++i)
            addEnemy(Kind::Swimmer,
                     {676.f + 32.f * fl(i), std::max(55.f, 80.f + 60.f * std::sin(0.8f * fl(i)))},
                     {-58.f, 0.f}, 2.f);
        for (int i = 0; i < b / 2 + 5; ++i)
            addEnemy(Kind::Chaser, {716.f + 30.f * fl(i), std::max(55.f, 50.f + 40.f * fl(i % 3))},
                     {-50.f, 30.f}, 1.5f);
        break;
    case 6:
        for (int i = 0; i < b / 2 + 7; ++i)
            addEnemy(Kind::Beetle, {676.f + 30.f * fl(i), 70.f + 45.f * fl(i % 5)}, {-65.f - 2.f * bf, 0.f},
                     2.5f + 0.1f * bf);
        for (int i = 0; i < 5; ++i)
            addEnemy(Kind::Dart, {766.f + 26.f * fl(i), 100.f + 35.f * fl(i)}, {-100.f, 0.f}, 1.f);
        break;
    default:
        for (int i = 0; i < b / 3 + 4; ++i) {
            addEnemy(Kind::Jelly, {676.f + 36.f * fl(i), std::min(305.f, 70.f + 40.f * fl(i))}, {-48.f, 0.f},
                     1.5f);
            addEnemy(Kind::Swimmer, {696.f + 40.f * fl(i), std::max(55.f, 270.f - 25.f * fl(i))},
                     {-55.f, 0.f}, 2.f);
            addEnemy(Kind::Spiker, {736.f + 42.f * fl(i), 180.f}, {-52.f, 0.f}, 2.f);
        }
        for (int i = 0; i < b / 4 + 2; ++i)
            addEnemy(Kind::Brute, {816.f + 55.f * fl(i), std::min(305.f, 110.f + 50.f * fl(i))}, {-40.f, 0.f},
                     4.f + 0.2f * bf);
        break;
    }

    // The ninth and the sixteenth wave bring extra Brutes.
    const int extra = n == 8 ? 3 : (n >= 15 ? 5 : 0);
    // These are slower and much tougher than the formations' own Brutes: 10.15 hit points in the
    // ninth wave and 12.6 in the sixteenth.
    for (int i = 0; i < extra; ++i)
        addEnemy(Kind::Brute, {756.f + 42.f * fl(i), 70.f + 55.f * fl(i)}, {-30.f, 0.f}, 7.f + 0.35f * bf);
}

// Each living enemy moves first, then is tested for leaving, crashing, shooting and touching the
// ship, all at its new position. The dead are only marked inside the loop and erased after it, so
// the index stays valid.
void SideShooterMode::updateEnemies(float dt, SoundFx* sfx) {
    for (std::size_t i = 0; i < enemies.size(); ++i) {
        Enemy& e = enemies[i]; // nothing below adds enemies
        if (!e.alive)
            continue;
        e.age += dt;
        e.fireTimer -= dt;
        const float a = e.age;
        const float ph = e.phaseOffset;

        if (e.kind == Kind::Turret) {
            // It rides the corridor, on its wall.
            e.pos.x -= scrollSpeed * dt;
            // Looked up after x has moved, so the mount steps up or down as it passes from one
            // segment to the next.
            e.pos.y = groundYAtScreenX(e.pos.x, e.ceilingMounted);
        } else {
            e.pos.x += e.vel.x * dt;
            switch (e.kind) {
            case Kind::Weaver:
                // The sine is a speed, not a height: 70 px/s at 3 radians a second makes a swing
                // of about 47 px from top to bottom.
                e.pos.y += 70.f * std::sin(3.f * a + ph) * dt;
                break;
            case Kind::Dart:
            case Kind::Beetle:
                e.pos.y += e.vel.y * dt;
                break;
            case Kind::Chaser: {
                // An acceleration toward the ship's height: 50 px away gives 90 px/s², and from
                // about 67 px on it stays at 120. Nothing damps it, so a Chaser overshoots and
                // swings back.
                const float steer = std::max(-120.f, std::min(120.f, 1.8f * (playerPos.y - e.pos.y)));
                e.vel.y = std::max(-140.f, std::min(140.f, e.vel.y + steer * dt));
                e.pos.y += e.vel.y * dt;
                break;
            }
            case Kind::Brute:
                e.pos.y += 110.f * std::sin(2.2f * a + ph) * dt;
                // Narrower than the 20 to 340 limit all flying kinds get below.
                e.pos.y = std::max(40.f, std::min(320.f, e.pos.y));
                break;
            case Kind::Jelly:
                e.pos.y += (55.f * std::sin(1.6f * a + ph) + 18.f * std::sin(4.2f * a + ph)) * dt;
                break;
            case Kind::Swimmer:
                e.pos.y += 90.f * std::sin(1.4f * a + ph) * dt;
                break;
            case Kind::Spiker:
                e.pos.y += 40.f * std::cos(2.8f * a + ph) * dt;
                break;
            default:
                break;
            }
            e.pos.y = std::max(20.f, std::min(340.f, e.pos.y));
        }

        if (e.pos.x < kNearLeft) {
            e.alive = false; // gone past the left edge: no score, no effect
            continue;
        }
        // Turrets are left out because they sit on the wall and would crash at once. The square is
        // in screen coordinates; terrainHit adds the scroll itself.
        if (e.kind != Kind::Turret && terrainHit(sf::FloatRect(e.pos.x - kBodyHalf, e.pos.y - kBodyHalf,
                                                               2.f * kBodyHalf, 2.f * kBodyHalf))) {
            e.alive = false; // crashed: no score, no drop
            particles.alienPop(e.pos);
            continue;
        }

        // A due shot waits while the enemy is outside the window.
        if (e.fireTimer <= 0.f && e.pos.x > kFireFrom && e.pos.x < kFireTo) {
            bool shoots = true;
            if (rollsToShoot(e.kind)) {
                // 0 to 34 are 35 of the 100 outcomes. A failed roll costs only kRetry, not the
                // full pause that follows a shot.
                const int roll = std::rand() % 100;
                shoots = roll <= 34;
            }
            if (!shoots) {
                e.fireTimer = kRetry;
            } else {
                const bool turret = e.kind == Kind::Turret;
                sf::Vector2f origin = e.pos;
                // Moves the start of the shot off the wall surface and into the corridor.
                if (turret)
                    origin.y += e.ceilingMounted ? kTurretMuzzle : -kTurretMuzzle;
                const sf::Vector2f d = playerPos - origin;
                const float dist = vectorLength(d);
                // Within 1 px of the ship the direction is meaningless and the division could be
                // by zero, so the shot goes straight left.
                const sf::Vector2f dir = dist <= 1.f ? sf::Vector2f(-1.f, 0.f) : d / dist;
                bullets.push_back(hostileShot(origin, dir * (turret ? 140.f : 120.f), 2.f, 2.2f));
                e.fireTimer = turret ? 0.7f + 0.6f * frac() : 1.0f + 1.2f * frac();
            }
        }

        const sf::Vector2f toShip = playerPos - e.pos;
        const float touch = kContactReach + playerRadius;
        // Compares squares to avoid a root. The call repeats on every step the overlap lasts, so
        // tryKillPlayer must cope with repeated touches.
        if (toShip.x * toShip.x + toShip.y * toShip.y < touch * touch)
            tryKillPlayer(sfx); // the enemy flies on
    }
    // remove_if keeps the survivors in order, so the enemies' drawing order doesn't change when
    // one goes.
    enemies.erase(std::remove_if(enemies.begin(), enemies.end(), [](const Enemy& e) { return !e.alive; }),
                  enemies.end());
}
