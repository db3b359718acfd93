// Kart Cup's items: item boxes and their roulette, the eight items, the
// peels and shells that lie or fly on the track, and the track coins.
#include "minigames/KartMode.h"

#include "actors/VectorMath.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Gives karts their items and carries out what the items do. updateItemBoxes draws an item by the
// kart's place and hands it to grantItem, which fills the kart's single slot and starts a
// roulette. tryUseItem empties the slot, and the item either changes karts on the spot or enters
// worldItems through spawnWorldItem. updateWorldItems then moves what lies or flies there, turns
// or stops it at barriers and lets it hit karts. The steps share karts, worldItems and score, and
// compare squared distances to spare the square root.
const float kItemCooldown = 0.25f;     // s after a use before the next
const float kRouletteTime = 1.1f;      // s
const float kBoxReach2 = 256.f;        // squared units (16) from a box that take it
const float kCoinReach2 = 144.f;       // squared units (12) from a coin that take it
const int kMaxTrackCoins = 18;         // coins a kart can hold from the track
const int kMaxCoinItemCoins = 15;      // coins the COIN item fills up to
const float kClearReach2 = 144.f;      // squared units (12) a shell clears peels and resting shells in
const float kHitReach2 = 324.f;        // squared units (18) an item hits a kart in
// 0.7 of the normal reach: 18 * 0.7 = 12.6, squared 158.76. At 15 units (225 squared) a normal
// kart is hit and a shrunk one is missed.
const float kHitReachStorm2 = 158.76f; // squared units (12.6) for a kart shrunk by a STORM
const float kSeekerPull = 520.f;       // units/s^2 toward the target
// 1.15 times the 175 a seeker starts with, so the pull can speed it up a little as well as turn
// it.
const float kSeekerTopSpeed = 201.25f;
const float kPeelDrag = 1.8f;      // share of a thrown peel's speed lost per second
const float kPeelRestSpeed = 20.f; // |vx| + |vy| below which a thrown peel lies still
const float kItemEdge = 4.f;       // units an item keeps from the world's edge
const int kHitBonus = 25;          // points for a rival hit by the player's item

} // namespace

const char* KartMode::itemName(KartItem item) {
    switch (item) {
    case KartItem::Peel:
        return "PEEL";
    case KartItem::Bounce:
        return "BOUNCE";
    case KartItem::Seeker:
        return "SEEKER";
    case KartItem::Boost:
        return "BOOST";
    case KartItem::Aura:
        return "AURA";
    case KartItem::Storm:
        return "STORM";
    case KartItem::Hop:
        return "HOP";
    case KartItem::Coin:
        return "COIN";
    case KartItem::None:
    default:
        return "";
    }
}

KartMode::KartItem KartMode::rollItemForPlace(int place) const {
    // One draw of 0 to 99 runs through rising limits, so an item's chance is the gap between its
    // limit and the one before. In first place the limits 40, 70 and 90 give PEEL 40, BOUNCE 30,
    // COIN 20 and BOOST the last 10 in 100. Moving a limit also changes the chance of the next
    // item.
    const int c = std::rand() % 100;
    if (place <= 1) {
        if (c < 40)
            return KartItem::Peel;
        if (c < 70)
            return KartItem::Bounce;
        if (c < 90)
            return KartItem::Coin;
        return KartItem::Boost;
    }
    if (place == 2) {
        if (c < 25)
            return KartItem::Peel;
        if (c < 50)
            return KartItem::Bounce;
        if (c < 75)
            return KartItem::Boost;
        if (c < 90)
            return KartItem::Seeker;
        return KartItem::Hop;
    }
    if (place == 3) {
        if (c < 20)
            return KartItem::Bounce;
        if (c < 45)
            return KartItem::Boost;
        if (c < 70)
            return KartItem::Seeker;
        if (c < 85)
            return KartItem::Hop;
        if (c < 95)
            return KartItem::Aura;
        return KartItem::Storm;
    }
    // Fourth place and beyond. AURA and STORM have 20 in 100 each here, against 10 and 5 in third
    // place.
    if (c < 15)
        return KartItem::Boost;
    if (c < 35)
        return KartItem::Seeker;
    if (c < 55)
        return KartItem::Aura;
    if (c < 75)
        return KartItem::Storm;
    if (c < 90)
        return KartItem::Hop;
    return KartItem::Bounce;
}

// The item is settled and stored here, before the roulette has run; the spin only holds back its
// use. A kart that already holds an item keeps it, and the new one is dropped.
void KartMode::grantItem(Kart& kart, KartItem item) {
    if (kart.item != KartItem::None || kart.rouletteActive)
        return;
    kart.rouletteActive = true;
    kart.rouletteTimer = kRouletteTime;
    kart.roulettePhase = 0.f;
    kart.item = item;
}

void KartMode::tryUseItem(Kart& kart, bool reverse, SoundFx* sfx) {
    if (kart.itemCooldown > 0.f || kart.spinning || kart.recoverTimer > 0.f || kart.finished)
        return;
    // A press during the spin only ends the spin. The item is already in the slot and no cooldown
    // starts, so the next press can use it.
    if (kart.rouletteActive) {
        kart.rouletteActive = false;
        kart.rouletteTimer = 0.f;
        if (sfx)
            sfx->playPowerup();
        return;
    }
    if (kart.item == KartItem::None)
        return;
    const KartItem used = kart.item;
    // The slot is emptied before the effect runs, which is why the switch works on the copy in
    // used.
    kart.item = KartItem::None;
    kart.itemCooldown = kItemCooldown;
    switch (used) {
    case KartItem::Peel:
        // Dropped behind unless reversed; a shell the other way round.
        spawnWorldItem(used, kart, !reverse);
        if (sfx)
            sfx->playShoot();
        break;
    case KartItem::Bounce:
        spawnWorldItem(used, kart, reverse);
        if (sfx)
            sfx->playShoot();
        break;
    // A seeker ignores reverse: it leaves from the front and looks for its own target.
    case KartItem::Seeker:
        spawnWorldItem(used, kart, false);
        if (sfx)
            sfx->playMissile();
        break;
    case KartItem::Boost:
        kart.boostTimer = 1.15f;
        kartBurst(kart, 14, {255, 80, 80});
        if (sfx)
            sfx->playPowerup();
        break;
    case KartItem::Aura:
        kart.auraTimer = 5.5f;
        kart.invulnTimer = 5.5f;
        // The longer boost wins: 1.15 s left from a BOOST stays 1.15, while 0.3 s is raised to 1.
        kart.boostTimer = std::max(kart.boostTimer, 1.f);
        kartConfetti(kart, 24);
        if (sfx)
            sfx->playLife();
        break;
    case KartItem::Storm:
        flashTimer = 0.55f;
        // The user is recognised by address, so kart has to be an element of karts and not a copy.
        // A second STORM restarts the 6.5 s instead of adding to them, but cuts the speed again:
        // 100 becomes 40, then 16.
        for (Kart& other : karts) {
            if (&other == &kart || other.finished || other.auraTimer > 0.f)
                continue;
            other.stormTimer = 6.5f;
            other.speed *= 0.4f;
        }
        if (sfx)
            sfx->playBeam();
        break;
    case KartItem::Hop:
        kart.hopTimer = 0.55f;
        // Full height at once puts the kart above the limit under which updateItemBoxes lets it
        // take a box.
        kart.hopHeight = 1.f;
        if (sfx)
            sfx->playHyperspace();
        break;
    // With 14 coins the kart gets 15, not 16; with 17 it stays at 17. The player's 10 points come
    // even when no coin is added.
    case KartItem::Coin:
        // Never fewer coins than before: a kart over 15 keeps its coins.
        kart.coins = std::max(kart.coins, std::min(kart.coins + 2, kMaxCoinItemCoins));
        if (kart.isPlayer)
            score += 10;
        if (sfx)
            sfx->playPowerup();
        break;
    case KartItem::None:
    default:
        break;
    }
}

void KartMode::spawnWorldItem(KartItem item, const Kart& kart, bool dropped) {
    if (item != KartItem::Peel && item != KartItem::Bounce && item != KartItem::Seeker)
        return;
    const sf::Vector2f u = headingVector(kart.heading);
    WorldItem w;
    w.item = item;
    w.owner = indexOf(kart);
    if (item == KartItem::Seeker) {
        w.pos = kart.pos + 14.f * u;
        w.vel = 175.f * u;
        w.life = 5.f;
        w.target = nearestRivalAhead(kart);
    } else if (dropped) {
        // 16 units behind is still inside the hit reach of 18, so only the owner's grace time in
        // updateWorldItems keeps a fresh drop from hitting the kart that left it. No velocity is
        // set, since a resting item skips the movement step.
        w.pos = kart.pos - 16.f * u;
        w.life = 14.f;
        w.resting = true;
    } else if (item == KartItem::Peel) {
        // Thrown along an axis, the peel slows from 120 to 20 in about 1 s and slides some 55
        // units, then lies there for the remaining 1.5 s of its life.
        w.pos = kart.pos + 14.f * u;
        w.vel = 120.f * u;
        w.life = 2.5f;
    } else {
        w.pos = kart.pos + 14.f * u;
        w.vel = 175.f * u;
        w.life = 14.f;
        // Five barriers turn the shell round; the sixth removes it.
        w.bouncesLeft = 5;
    }
    // Growing the vector can move its elements, so this must not be called while a reference into
    // worldItems is in use, as in the loop of updateWorldItems.
    worldItems.push_back(w);
}

// Returns an index into karts, or -1 when nobody qualifies. The rival with the smallest lead in
// progress comes first; only if no unfinished kart is ahead does the search go by position. Equal
// values keep the lower index.
int KartMode::nearestRivalAhead(const Kart& kart) const {
    const int self = indexOf(kart);
    int best = -1;
    float bestLead = 0.f;
    for (std::size_t i = 0; i < karts.size(); ++i) {
        const Kart& other = karts[i];
        if (static_cast<int>(i) == self || &other == &kart || other.finished ||
            !(other.progress > kart.progress))
            continue;
        const float lead = other.progress - kart.progress;
        if (best < 0 || lead < bestLead) {
            best = static_cast<int>(i);
            bestLead = lead;
        }
    }
    if (best >= 0)
        return best;
    // The kart leads: the nearest kart at least 8 units ahead along its heading.
    const sf::Vector2f facing = headingVector(kart.heading);
    float bestD2 = 0.f;
    for (std::size_t i = 0; i < karts.size(); ++i) {
        const Kart& other = karts[i];
        if (static_cast<int>(i) == self || &other == &kart || other.finished)
            continue;
        const sf::Vector2f d = other.pos - kart.pos;
        // Measured along the heading only, so a kart 10 units ahead and 50 to the side counts,
        // while one 7 units straight ahead does not.
        if (!(dotProduct(d, facing) >= 8.f))
            continue;
        const float d2 = dotProduct(d, d);
        if (best < 0 || d2 < bestD2) {
            best = static_cast<int>(i);
            bestD2 = d2;
        }
    }
    return best;
}

void KartMode::updateWorldItems(float dt, SoundFx* sfx) {
    const float maxX = static_cast<float>(gridWidth) * cellSize - kItemEdge;
    const float maxY = static_cast<float>(gridHeight) * cellSize - kItemEdge;
    for (std::size_t i = 0; i < worldItems.size(); ++i) {
        WorldItem& w = worldItems[i];
        if (!w.active)
            continue;
        w.life -= dt;
        if (w.life <= 0.f) {
            w.active = false;
            continue;
        }
        // Age runs at 8 per second, not in seconds: 0.8 s is an age of 6.4. The owner's grace is
        // compared in this unit.
        w.age += 8.f * dt;

        if (!w.resting) {
            // The target was chosen at launch and is not chosen again. Without one, or once it has
            // finished, the seeker keeps its last velocity and flies straight on.
            if (w.item == KartItem::Seeker && w.target >= 0 && w.target < kKartCount &&
                static_cast<std::size_t>(w.target) < karts.size() &&
                !karts[static_cast<std::size_t>(w.target)].finished) {
                const sf::Vector2f to = karts[static_cast<std::size_t>(w.target)].pos - w.pos;
                // The small term keeps the division valid when the seeker sits exactly on its
                // target.
                w.vel += to / (vectorLength(to) + 0.001f) * (kSeekerPull * dt);
                const float speed = vectorLength(w.vel);
                if (speed > kSeekerTopSpeed)
                    w.vel *= kSeekerTopSpeed / speed;
            }
            if (w.item == KartItem::Peel) {
                w.vel *= 1.f - kPeelDrag * dt;
                if (std::fabs(w.vel.x) + std::fabs(w.vel.y) < kPeelRestSpeed) {
                    w.resting = true;
                    w.vel = {0.f, 0.f};
                }
            }
            sf::Vector2f next = w.pos + w.vel * dt;
            if (cellAt(next) == Cell::Barrier) {
                if (w.item != KartItem::Bounce || w.bouncesLeft <= 0) {
                    w.active = false;
                    continue;
                }
                // Each axis is tried alone to find which side of the wall was met. If only the
                // sideways move enters the barrier, vx flips and vy stays, so the shell glances
                // off along the wall.
                bool flipX = cellAt({next.x, w.pos.y}) == Cell::Barrier;
                bool flipY = cellAt({w.pos.x, next.y}) == Cell::Barrier;
                // Into a corner neither axis alone reaches: back the way it came.
                if (!flipX && !flipY) {
                    flipX = true;
                    flipY = true;
                }
                if (flipX)
                    w.vel.x = -w.vel.x;
                if (flipY)
                    w.vel.y = -w.vel.y;
                // Stepping again from the old position, with the turned velocity, keeps the shell
                // from being placed inside the wall.
                next = w.pos + w.vel * dt;
                w.bouncesLeft -= 1;
            }
            w.pos = next;
        }
        // Resting items are clamped too, because spawnWorldItem can drop one beyond the edge. The
        // inner max keeps the upper bound from falling below the lower one, which std::clamp does
        // not allow.
        w.pos.x = std::clamp(w.pos.x, kItemEdge, std::max(kItemEdge, maxX));
        w.pos.y = std::clamp(w.pos.y, kItemEdge, std::max(kItemEdge, maxY));

        // Shells clear their surroundings at rest as well as in flight. Of two resting shells
        // within 12 units, the one reached first in the list removes the other.
        if (w.item == KartItem::Bounce || w.item == KartItem::Seeker) {
            for (std::size_t j = 0; j < worldItems.size(); ++j) {
                WorldItem& other = worldItems[j];
                if (j == i || !other.active)
                    continue;
                if (!(other.item == KartItem::Peel || (other.item == KartItem::Bounce && other.resting)))
                    continue;
                const sf::Vector2f d = other.pos - w.pos;
                if (dotProduct(d, d) < kClearReach2) {
                    other.active = false;
                    burstAt(other.pos, 8, {255, 220, 80});
                }
            }
        }

        // The test of w.active ends the loop after the first contact, so an item is spent on one
        // kart.
        for (std::size_t k = 0; k < karts.size() && w.active; ++k) {
            Kart& kart = karts[k];
            if (kart.finished || airborne(kart))
                continue;
            // An item never hits its owner in its first 0.8 s.
            if (static_cast<int>(k) == w.owner && w.age < kItemOwnerGraceAge)
                continue;
            const sf::Vector2f d = kart.pos - w.pos;
            const float reach2 = kart.stormTimer > 0.f ? kHitReachStorm2 : kHitReach2;
            if (!(dotProduct(d, d) <= reach2))
                continue;
            // Spent before the aura is checked: a kart with an aura uses up the item without
            // spinning.
            w.active = false;
            if (kart.auraTimer > 0.f) {
                burstAt(w.pos, 10, {255, 255, 120});
                continue;
            }
            applySpin(kart, sfx);
            if (w.owner == playerIndex && static_cast<int>(k) != playerIndex)
                score += kHitBonus;
        }
    }
    // Erased only after the loop, since the loops above address items by index and an earlier
    // erase would shift them.
    worldItems.erase(
        std::remove_if(worldItems.begin(), worldItems.end(), [](const WorldItem& w) { return !w.active; }),
        worldItems.end());
}

void KartMode::updateItemBoxes(float dt, SoundFx* sfx) {
    bool anyActive = false;
    for (ItemBox& box : itemBoxes) {
        // Noted before this frame's pickups, so taking the last box still counts as active here
        // and the refill waits for the next call.
        anyActive = anyActive || box.active;
        box.phase += 6.f * dt;
    }
    for (ItemBox& box : itemBoxes) {
        if (!box.active)
            continue;
        for (Kart& kart : karts) {
            if (kart.finished || kart.item != KartItem::None || kart.rouletteActive)
                continue;
            // At a height of 0.45 a kart whose hop timer still runs misses the box, and one whose
            // timer has ended takes it.
            const float hopLimit = kart.hopTimer > 0.f ? 0.4f : 0.5f;
            if (kart.hopHeight > hopLimit)
                continue;
            const sf::Vector2f d = kart.pos - box.pos;
            if (!(dotProduct(d, d) < kBoxReach2))
                continue;
            box.active = false;
            grantItem(kart, rollItemForPlace(kart.place));
            burstAt(box.pos, 12, {255, 220, 60});
            if (kart.isPlayer) {
                if (sfx)
                    sfx->playPowerup();
                score += 15;
            }
            break;
        }
    }
    // The boxes come back together one frame after the last one is taken.
    if (!anyActive)
        for (ItemBox& box : itemBoxes)
            box.active = true;
}

void KartMode::updateTrackCoins(float dt, SoundFx* sfx) {
    for (TrackCoin& coin : trackCoins) {
        if (!coin.active)
            continue;
        coin.phase += 6.f * dt;
        for (Kart& kart : karts) {
            if (kart.finished)
                continue;
            const sf::Vector2f d = kart.pos - coin.pos;
            if (!(dotProduct(d, d) < kCoinReach2))
                continue;
            coin.active = false;
            // A kart at 18 coins still takes the coin off the track, and the player still scores
            // 5; only the count stays put.
            kart.coins = std::max(kart.coins, std::min(kart.coins + 1, kMaxTrackCoins));
            if (kart.isPlayer) {
                score += 5;
                if (sfx)
                    sfx->playHit();
            }
            break;
        }
    }
}
