// One kart's frame in Kart Cup: the timers every kart runs down, spin-outs
// and standstills, the player's controls and kart physics, and the computer
// karts' driving along their lines.
#include "minigames/KartMode.h"

#include "actors/VectorMath.h"
#include "services/PadInput.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Hops and drifts.
const float kHopTime = 0.28f;          // s of a plain hop
const float kDriftMinSpeed = 40.f;     // units/s a drift needs when the hop starts
const float kDriftBoostCharge = 0.55f; // s of charge a drift boost needs

// Steering, rad/s: plain, drifting, and both under a STORM.
const float kTurnRate = 3.1f;
// The other three rates are products of kTurnRate: drifting is 1.45 times it, a STORM 1.15 times,
// and both together 1.45 * 1.15. They are written out, so a change to kTurnRate has to be carried
// over by hand.
const float kDriftTurnRate = 4.495f;
const float kStormTurnRate = 3.565f;
const float kStormDriftTurnRate = 5.16925f;
const float kFullTurnSpeed = 135.f; // units/s from which the full rate applies

// Throttle, units/s^2.
const float kGas = 95.f;
// 1.4 times kGas.
const float kBoostGas = 133.f;
const float kBrake = 180.f;

// Rolling resistance, units/s^2: on road, off road while coasting; each
// drifting.
const float kRollRoad = 55.f;
// Drifting takes 0.55 of the plain value, here and for the grass pair below: 55 * 0.55 = 30.25 and
// 170 * 0.55 = 93.5.
const float kRollRoadDrift = 30.25f;
const float kRollGrass = 170.f;
const float kRollGrassDrift = 93.5f;
const float kOffRoadCap = 0.42f; // share of the top speed allowed off road

const float kEdgeMargin = 8.f; // units a kart keeps from the world's edge

// Computer karts.
const float kResnapDistance = 20.f; // units off the line before a re-snap
const float kAiRise = 109.25f;      // units/s^2 toward the target speed
const float kAiFall = 99.f;
const float kCloseAhead = 54.f;  // units: a kart this near and not behind is close
const float kQueueGap = 52.f;    // units of line between two computer karts
const float kPlayerGap = 44.2f;  // units of line the player may lead by
const float kHazardHop2 = 484.f; // squared units (22) from a hazard that may start a hop

// Reports the held state, not the press; updatePlayerInput finds the press by comparing it with
// itemHeld from the frame before.
bool itemControlHeld() {
    return Pad::keyHeld(sf::Keyboard::Space) || Pad::keyHeld(sf::Keyboard::Enter) || Pad::buttonX() ||
           Pad::rBumper();
}

bool hopControlHeld() {
    return Pad::keyHeld(sf::Keyboard::LShift) || Pad::keyHeld(sf::Keyboard::RShift) ||
           Pad::keyHeld(sf::Keyboard::LControl) || Pad::keyHeld(sf::Keyboard::RControl) || Pad::lBumper();
}

// Holds the field together: the leader's target speed is cut and those behind get more. At skill 1
// the base of 135 becomes 126.9 in first place and 148.5 from fourth down.
float placeFactor(int place) {
    if (place <= 1)
        return 0.94f;
    if (place == 2)
        return 1.f;
    if (place == 3)
        return 1.06f;
    return 1.1f;
}

} // namespace

// A running timer is enough by itself, because hopHeight is close to 0 at both ends of the arc
// while the kart still counts as in the air for the wall test.
bool KartMode::airborne(const Kart& kart) {
    return kart.hopTimer > 0.f || kart.hopHeight > 0.5f;
}

void KartMode::updateKart(Kart& kart, float dt, bool ai, SoundFx* sfx) {
    kart.animTime += dt;
    if (kart.itemCooldown > 0.f)
        kart.itemCooldown -= dt;
    if (kart.boostTimer > 0.f)
        kart.boostTimer -= dt;
    if (kart.auraTimer > 0.f) {
        kart.auraTimer -= dt;
        // Invulnerability is kept at least as long as the aura, and its own countdown below waits
        // until the aura is over. With 0.01 s left on both, the next frame ends both together.
        kart.invulnTimer = std::max(kart.invulnTimer, kart.auraTimer);
        if (kart.isPlayer) {
            const int sparkle = std::rand();
            if (sparkle % 3 == 0)
                particles.sparkleTrail({kPlayerScreenX, kPlayerScreenY});
        }
    }
    if (kart.stormTimer > 0.f)
        kart.stormTimer -= dt;
    if (kart.invulnTimer > 0.f && kart.auraTimer <= 0.f)
        kart.invulnTimer -= dt;
    if (kart.squashTimer > 0.f)
        kart.squashTimer -= dt;
    if (kart.rouletteActive) {
        kart.rouletteTimer -= dt;
        kart.roulettePhase += 14.f * dt;
        if (kart.rouletteTimer <= 0.f) {
            kart.rouletteActive = false;
            kart.rouletteTimer = 0.f;
            if (kart.isPlayer && sfx)
                sfx->playPowerup();
        }
    }
    // Placed after the timers so that they still run out on a finished kart, which no longer
    // drives or checks laps.
    if (kart.finished)
        return;

    // The three halts below return early, so a halted kart takes no controls and has no lap check.
    if (kart.spinning) {
        kart.spinTimer -= dt;
        kart.heading += 12.f * dt;
        // At 60 frames a second this keeps 95% of the speed each frame.
        kart.speed *= 1.f - 3.f * dt;
        if (kart.spinTimer <= 0.f) {
            kart.spinning = false;
            kart.spinTimer = 0.f;
            // The standstill outlasts the invulnerability set here by 0.25 s, unless an aura
            // raises the latter again.
            kart.recoverTimer = 0.85f;
            kart.invulnTimer = 0.6f;
            kart.speed = 0.f;
        }
        kart.pos += headingVector(kart.heading) * (kart.speed * dt * 0.25f);
        return;
    }
    if (kart.recoverTimer > 0.f) {
        kart.recoverTimer -= dt;
        kart.speed = 0.f;
        return;
    }
    if (kart.squashTimer > 0.f) {
        kart.speed = 0.f;
        return;
    }

    // Only the player's branch tests the race state; a computer kart drives whenever this method
    // is called for it.
    if (ai) {
        updateAi(kart, dt, sfx);
        // Runs after updateAi, so a hop begun there already loses this frame's dt and takes its
        // height from the sine: full height at 0.14 s left, about 0.71 at 0.07 s.
        if (kart.hopTimer > 0.f) {
            kart.hopTimer -= dt;
            // The long HOP item starts below the arc of a plain hop: it stays
            // on the ground until the arc begins.
            kart.hopHeight =
                kart.hopTimer > 0.f ? std::max(0.f, std::sin(kPi * kart.hopTimer / kHopTime)) : 0.f;
        }
        checkLap(kart);
    } else if (state == RaceState::Racing) {
        // Input must come first: it sets the speed, heading, hop timer and gasHeld that
        // applyKartMotion uses in the same frame. The lap check then sees the final position.
        updatePlayerInput(kart, dt, sfx);
        applyKartMotion(kart, dt, sfx);
        checkLap(kart);
    }
}

void KartMode::updatePlayerInput(Kart& kart, float dt, SoundFx* sfx) {
    const bool left = Pad::left();
    const bool right = Pad::right();
    const bool gas = Pad::up() || Pad::buttonA() || Pad::rTrigger();
    const bool brake = Pad::down() || Pad::buttonB();
    const bool hop = hopControlHeld();
    const bool itemNow = itemControlHeld();
    const bool steering = left || right;

    if (hop) {
        // hopHeld lets one press make one hop; the control must be released before the next. A
        // press during a hop already under way is not latched, so if still held it starts a new
        // hop when that timer runs out.
        if (!kart.hopHeld && kart.hopTimer <= 0.f && !kart.spinning) {
            kart.hopHeld = true;
            kart.hopTimer = kHopTime;
            kart.hopHeight = 1.f;
            // Whether the hop becomes a drift is settled in this one frame. Letting go of the
            // steering later does not end the drift; releasing the hop control does.
            if (steering && std::fabs(kart.speed) > kDriftMinSpeed) {
                kart.drifting = true;
                kart.driftCharge = dt;
            }
        } else if (kart.drifting) {
            // Charging is a quarter faster without steering: the 0.55 s needed for a boost fills
            // in 0.44 s.
            kart.driftCharge += steering ? dt : 1.25f * dt;
        }
    } else {
        // Releasing the control pays out the charge: 1.55 s gives 0.55 + 1.0 * 0.35 = 0.9 s of
        // boost. A longer boost already running is kept, and clearing the charge below prevents a
        // second payout.
        if (kart.drifting && kart.driftCharge >= kDriftBoostCharge) {
            kart.boostTimer =
                std::max(kart.boostTimer, 0.55f + (kart.driftCharge - kDriftBoostCharge) * 0.35f);
            kartBurst(kart, 10, {120, 200, 255});
            if (sfx)
                sfx->playPowerup();
        }
        kart.drifting = false;
        kart.driftCharge = 0.f;
        kart.hopHeld = false;
    }

    float rate = kart.drifting ? kDriftTurnRate : kTurnRate;
    if (kart.stormTimer > 0.f)
        rate = kart.drifting ? kStormDriftTurnRate : kStormTurnRate;
    // A standing kart still turns at 35% of the rate. At 67.5 units/s the scale is 0.5 * 0.65 +
    // 0.35 = 0.675.
    const float scale = std::min(std::fabs(kart.speed) / kFullTurnSpeed, 1.f) * 0.65f + 0.35f;
    // Left and right together cancel.
    if (left && !right)
        kart.heading -= rate * scale * dt;
    if (right && !left)
        kart.heading += rate * scale * dt;

    // Stored for applyKartMotion, which picks the off-road resistance by it.
    kart.gasHeld = gas;
    if (gas)
        kart.speed += (kart.boostTimer > 0.f ? kBoostGas : kGas) * dt;
    // Braking stops at 0, so there is no reverse. It outweighs the gas when both are held: 95 -
    // 180 = -85 units/s^2 without a boost.
    if (brake)
        kart.speed = std::max(kart.speed - kBrake * dt, 0.f);

    if (itemNow && !kart.itemHeld && kart.itemCooldown <= 0.f && !kart.spinning && kart.recoverTimer <= 0.f &&
        !kart.finished) {
        // A press during the roulette only stops it; using the item takes another press.
        if (kart.rouletteActive) {
            kart.rouletteActive = false;
            kart.rouletteTimer = 0.f;
            if (sfx)
                sfx->playPowerup();
        } else {
            tryUseItem(kart, Pad::down(), sfx);
        }
    }
    // Updated even when the press was refused, so a control held through the cooldown does not
    // fire the item when the cooldown ends.
    kart.itemHeld = itemNow;
}

void KartMode::applyKartMotion(Kart& kart, float dt, SoundFx* sfx) {
    // The ratio runs from near 1 down to 0 over the hop. While a longer timer has more than
    // kHopTime left, the divisor grows with it and the ratio stays near 1, which keeps the kart
    // low until the last 0.28 s form the arc.
    const float before = kart.hopTimer;
    if (before > 0.f) {
        kart.hopTimer = before - dt;
        if (kart.hopTimer <= 0.f)
            kart.hopHeight = 0.f;
        else // at the top of the ratio sin(pi) rounds just below 0
            kart.hopHeight =
                std::max(0.f, std::sin(kPi * std::min(1.f, (before - dt) / std::max(kHopTime, before + dt))));
    }

    // A boost or an aura makes any ground count as road, for both the resistance and the speed
    // cap.
    const bool offRoad = !(kart.boostTimer > 0.f || kart.auraTimer > 0.f || onRoad(kart.pos));
    if (kart.speed > 0.f) {
        // Off road the gas holds the kart against the grass; coasting it
        // slows hard.
        float roll = kart.drifting ? kRollRoadDrift : kRollRoad;
        if (offRoad && !kart.gasHeld)
            roll = kart.drifting ? kRollGrassDrift : kRollGrass;
        kart.speed = std::max(kart.speed - roll * dt, 0.f);
    }
    // The cap acts at once, without easing: a kart without coins that leaves the road at 135
    // units/s is cut to 56.7 in that frame. Speed left over from a boost goes the same way.
    const float top = topSpeedFor(kart);
    kart.speed = std::min(kart.speed, offRoad ? kOffRoadCap * top : top);

    const sf::Vector2f next = kart.pos + headingVector(kart.heading) * (kart.speed * dt);
    // A grounded kart stops at the wall when it drives into it; one already
    // standing in the wall band can drive out.
    if (cellAt(next) == Cell::Barrier && !airborne(kart) && cellAt(kart.pos) != Cell::Barrier) {
        kart.speed *= 0.35f;
        kart.heading += fraction() * 0.8f - 0.4f;
        kartBurst(kart, 8, {200, 200, 200});
        if (kart.isPlayer && sfx)
            sfx->playThud();
    } else {
        kart.pos = next;
    }
    // std::clamp needs its lower bound to be no greater than its upper one, so on a grid too small
    // for both margins the upper bound is raised to kEdgeMargin.
    const float maxX = static_cast<float>(gridWidth) * cellSize - kEdgeMargin;
    const float maxY = static_cast<float>(gridHeight) * cellSize - kEdgeMargin;
    kart.pos.x = std::clamp(kart.pos.x, kEdgeMargin, std::max(kEdgeMargin, maxX));
    kart.pos.y = std::clamp(kart.pos.y, kEdgeMargin, std::max(kEdgeMargin, maxY));
}

// The factors multiply: ten coins give 160 units/s, and a boost on top gives 195.2. Coins past the
// tenth add nothing. updateAi does not use this but works out a target with its own factors.
float KartMode::topSpeedFor(const Kart& kart) const {
    float top = 135.f + 2.5f * static_cast<float>(std::min(kart.coins, 10));
    if (kart.auraTimer > 0.f)
        top *= 1.18f;
    if (kart.boostTimer > 0.f)
        top *= 1.22f;
    if (kart.stormTimer > 0.f)
        top *= 0.55f;
    if (kart.squashTimer > 0.f)
        top *= 0.35f;
    return top;
}

void KartMode::updateAi(Kart& kart, float dt, SoundFx* sfx) {
    const int lane = indexOf(kart);
    if (kart.finished || kart.spinning || kart.recoverTimer > 0.f || kart.squashTimer > 0.f || !hasLine(lane))
        return;

    sf::Vector2f onLine;
    float lineHeading = 0.f;
    // Compares the kart with the spot its path distance stands for. If something moved it over 20
    // units away, it resumes from the nearest point of the line; a smaller shift is undone when
    // the position is sampled again below.
    sampleAiPath(lane, kart.aiPathDist, onLine, lineHeading);
    if (vectorLength(kart.pos - onLine) > kResnapDistance)
        kart.aiPathDist = nearestPathDist(lane, kart.pos);

    // Skill and place scale only the base, not the coins: skill 1, ten coins and third place give
    // 15 + 143.1 = 158.1.
    float target =
        1.5f * static_cast<float>(std::min(kart.coins, 10)) + 135.f * kart.aiSkill * placeFactor(kart.place);
    if (kart.boostTimer > 0.f)
        target *= 1.2f;
    if (kart.auraTimer > 0.f)
        target *= 1.12f;
    if (kart.stormTimer > 0.f)
        target *= 0.55f;

    const float lineLength = aiPathLength(lane);
    const sf::Vector2f facing = headingVector(kart.heading);
    float caution = 1.f;
    bool cautious = false;
    for (std::size_t i = 0; i < karts.size(); ++i) {
        const Kart& other = karts[i];
        if (&other == &kart || other.finished || other.spinning)
            continue;
        const sf::Vector2f toOther = other.pos - kart.pos;
        const float distance = vectorLength(toOther);
        // The -8 takes in karts alongside or barely behind. Caution falls below 1 only under 40
        // units: 20 units gives 0.5, and 0.15 is the floor.
        if (distance < kCloseAhead && dotProduct(toOther, facing) > -8.f) {
            cautious = true;
            caution = std::min(caution, std::min(1.f, std::max(0.15f, distance / 40.f)));
        }
        if (!other.isPlayer) {
            float gap = other.progress - kart.progress;
            if (gap < 0.f)
                gap += 1.f;
            gap *= lineLength;
            if (gap > 0.f && gap < kQueueGap && other.progress >= kart.progress - 0.002f) {
                cautious = true;
                caution = std::min(caution, gap / kQueueGap);
            }
        } else if (other.progress > kart.progress) {
            // Progress times the line's length gives units. A player 22.1 units ahead gives a
            // caution of 0.5; one who is behind has no effect here.
            const float gap = (other.progress - kart.progress) * lineLength;
            if (gap < kPlayerGap) {
                cautious = true;
                caution = std::min(caution, gap / kPlayerGap);
            }
        }
    }
    if (cautious) {
        // Speed drops at once instead of easing down by kAiFall, and the advance below is scaled
        // again. With a target of 135 and a caution of 0.5, speed is held to about 67.5 but the
        // kart covers only about 34 units/s.
        kart.speed = std::min(kart.speed, target * std::max(0.2f, caution));
        target *= std::max(0.2f, caution);
    }

    // Between the target and 6 above it the speed is left alone, so it does not flip between
    // rising and falling.
    if (kart.speed < target)
        kart.speed += kAiRise * dt;
    else if (kart.speed > target + 6.f)
        kart.speed -= kAiFall * dt;
    kart.speed = std::clamp(kart.speed, 0.f, target + 10.f);

    float advance = kart.speed * dt;
    if (cautious)
        advance *= std::max(0.15f, caution);
    // Wraps at the end of the line: on a length of 1000, 995 + 10 becomes 5. The length must not
    // be 0, as fmod would then give NaN.
    kart.aiPathDist = std::fmod(kart.aiPathDist + advance, lineLength);
    if (kart.aiPathDist < 0.f)
        kart.aiPathDist += lineLength;

    // Position and heading come straight from the line, so a computer kart skips the resistance,
    // wall and edge handling of applyKartMotion.
    sampleAiPath(lane, kart.aiPathDist, kart.pos, kart.heading);
    kart.waypointIndex = nearestWaypoint(kart.pos);

    for (std::size_t i = 0; i < worldItems.size(); ++i) {
        const WorldItem& w = worldItems[i];
        if (!w.active)
            continue;
        if (!(w.item == KartItem::Peel || (w.item == KartItem::Bounce && w.resting)))
            continue;
        const sf::Vector2f d = w.pos - kart.pos;
        // Direction is not tested, so a hazard behind the kart counts too. A running hop rules out
        // further draws, including those for later items in this loop.
        if (dotProduct(d, d) >= kHazardHop2 || kart.hopTimer > 0.f)
            continue;
        const int hopDraw = std::rand();
        // Drawn per hazard and frame: 30 frames in range of one hazard give about a 71% chance of
        // a hop.
        if (hopDraw % 100 < 4) {
            kart.hopTimer = kHopTime;
            kart.hopHeight = 1.f;
        }
    }

    // The item decision.
    if (kart.rouletteActive) {
        if (kart.rouletteTimer <= 0.f) {
            kart.rouletteActive = false;
            kart.rouletteTimer = 0.f;
        }
        return;
    }
    if (kart.item == KartItem::None || kart.itemCooldown > 0.f)
        return;
    bool use = false;
    switch (kart.item) {
    case KartItem::Boost:
    case KartItem::Aura:
    case KartItem::Storm:
    case KartItem::Hop:
    case KartItem::Coin: {
        // These odds are per frame, so the wait depends on the frame rate: 3% means about 33
        // frames on average, and the peel's 2% means 50.
        const int chance = std::rand();
        use = chance % 100 < 3;
        break;
    }
    case KartItem::Peel: {
        const int chance = std::rand();
        use = chance % 100 < 2;
        break;
    }
    case KartItem::Bounce:
    case KartItem::Seeker: {
        const int rival = nearestRivalAhead(kart);
        if (rival < 0 || static_cast<std::size_t>(rival) >= karts.size())
            break;
        const sf::Vector2f toRival = karts[static_cast<std::size_t>(rival)].pos - kart.pos;
        // The heading is read anew because sampling the line has changed it since facing was
        // computed. The product is the distance along the heading, so a rival off to the side
        // counts by its forward share alone.
        const float ahead = dotProduct(toRival, headingVector(kart.heading));
        if (!(ahead > 20.f && ahead < 260.f))
            break;
        const int chance = std::rand();
        use = chance % 100 < 5;
        break;
    }
    default:
        break;
    }
    // A computer kart drops its peel behind it and throws its shells ahead.
    if (use)
        tryUseItem(kart, false, sfx);
}
