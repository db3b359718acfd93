// Pond of Life's simulation: the run's start and end, the pond's plants,
// bubbles and motes, the organisms' making, behaviour and motion, and who
// eats whom. Drawing is EvolutionModeDraw.cpp.
#include "minigames/EvolutionMode.h"

#include "actors/VectorMath.h"
#include "minigames/MinigameFrame.h"
#include "services/FrameTime.h"
#include "services/PadInput.h"
#include "services/Playfield.h"
#include "services/SoundFx.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

using Kind = EvolutionMode::Kind;
using Behaviour = EvolutionMode::Behaviour;

const float kTwoPi = 2.f * kPi;

const int kStartOrganisms = 32;
// The refill comes in one lump: at 19 alive, 8 more make 27.
const int kRefillAtMost = 19; // alive organisms at which the pond is refilled
const int kRefillCount = 8;
const float kStartGrace = 1.5f;   // s
const float kRespawnGrace = 2.2f; // s
const float kSpawnGrace = 1.5f;   // s a refill's newcomer may not eat the player
const float kCelebration = 1.6f;  // s
const int kWinBonus = 600;
// With the starting target of 28, organisms stop growing at 34 and the player at 30. The player's
// cap has to lie at or above the target, or the run could not be won.
const float kOrganismCapAbove = 6.f; // px an organism may grow past the target radius
const float kPlayerCapAbove = 2.f;   // px the player may grow past it
const sf::Vector2f kPondCentre(kFieldW / 2.f, kFieldH / 2.f);

const sf::Color kCelebrationBurst(180, 255, 160);
const sf::Color kSparkle(100, 160, 90, 120);

// (rand() % 1000) / 1000: one draw.
float unit() {
    // The result runs from 0 to 0.999 in steps of a thousandth, so drawIn can return lo but stays
    // short of hi.
    const int r = std::rand();
    return static_cast<float>(r % 1000) / 1000.f;
}

// lo + unit (hi - lo): one draw.
float drawIn(float lo, float hi) {
    const float u = unit();
    return lo + u * (hi - lo);
}

// base + rand() % spread: one draw.
sf::Uint8 channel(int base, int spread) {
    // spread must be above 0, and base + spread - 1 must not exceed 255, or the value wraps when
    // it is narrowed.
    const int r = std::rand();
    return static_cast<sf::Uint8>(base + r % spread);
}

// Three draws, red first.
sf::Color drawColor(int r, int rSpread, int g, int gSpread, int b, int bSpread) {
    // Separate statements fix the order of the draws. As arguments of one call they could be
    // evaluated in any order.
    const sf::Uint8 red = channel(r, rSpread);
    const sf::Uint8 green = channel(g, gSpread);
    const sf::Uint8 blue = channel(b, bSpread);
    return {red, green, blue};
}

// Lets the callers name an effect without testing for a missing sound bank each time.
void play(SoundFx* sfx, void (SoundFx::*effect)()) {
    if (sfx)
        (sfx->*effect)();
}

float distance(sf::Vector2f a, sf::Vector2f b) {
    return vectorLength(a - b);
}

// Clamps v into [lo, hi] without asking lo <= hi of the caller's numbers.
float clampTo(float v, float lo, float hi) {
    // If the limits cross, lo wins. That happens when a body is wider than the field it is held
    // in.
    return std::max(lo, std::min(v, hi));
}

// A growth that never shrinks: the grown radius, capped, but never below
// what the eater had.
float grown(float radius, float gain, float cap) {
    // With a cap of 34, 33 plus 3 gives 34. A body already at 40 stays at 40, since organisms can
    // be made larger than the cap.
    return std::max(radius, std::min(radius + gain, cap));
}

// The two kinds of plant strand and the ranges their draws take.
struct StrandKind {
    // Each spread is used as a divisor and must be above 0. The rooted row's 14 and 8 give 14 to
    // 21 strands.
    bool rooted;
    int count, countSpread;
    float xLo, xHi;
    // The sign turns a positive draw into a height above the field's top edge, so hanging strands
    // begin up to 6 px out of view.
    float ySign, yLo, yHi; // base y = ySign x a draw in yLo..yHi
    float lengthLo, lengthHi;
    float thicknessLo, thicknessHi;
    float swayAmpLo, swayAmpHi;
    float swaySpeedLo, swaySpeedHi;
    int segments, segmentSpread;
    int red, redSpread, green, greenSpread, blue, blueSpread;
};
// clang-format off
const StrandKind kStrandKinds[2] = {
    // rooted  count   x            base y             length        thickness   sway amp    sway speed  segments  red     green   blue
    {true,     14, 8,  10.f, 630.f, 1.f, 360.f, 368.f, 50.f, 140.f,  1.6f, 3.4f, 10.f, 28.f, 0.7f, 1.6f, 7, 6,     20, 40, 70, 70, 30, 40},
    {false,    8, 6,   16.f, 624.f, -1.f, 0.f, 6.f,    40.f, 110.f,  1.2f, 2.6f, 8.f, 22.f,  0.5f, 1.3f, 6, 5,     40, 50, 50, 40, 20, 30},
};
// clang-format on

const EvolutionMode::KindTraits kTraits[4] = {
    {95.f, 0.55f, 105.f, 1.875f},   // Drifter
    {95.f, 1.0f, 70.f, 1.25f},      // Swimmer
    {120.f, 1.35f, 52.5f, 0.9375f}, // Hunter
    {95.f, 1.15f, 70.f, 1.25f},     // Colony
};

} // namespace

const EvolutionMode::KindTraits& EvolutionMode::traitsOf(Kind kind) {
    // The table is indexed by the enum's value, so its rows must keep the enum's order. A value
    // outside it gets the Swimmer's row instead of a read past the end.
    const int k = static_cast<int>(kind);
    return kTraits[k >= 0 && k < 4 ? k : static_cast<int>(Kind::Swimmer)];
}

// ---------------------------------------------------------------------------
// the frame

void EvolutionMode::begin(int startLives) {
    MinigameFrame::startRun(*this, startLives);
    graceTimer = kStartGrace;
    // Below zero means no celebration is running, as update takes 0 and above for one.
    winTimer = -1.f;
    clock = 0.f;
    // The player must be placed before the organisms are made, because makeOrganism keeps its
    // distance from this position.
    playerPos = kPondCentre;
    playerVel = {0.f, 0.f};
    playerRadius = 5.f;
    playerPhase = 0.f;
    targetRadius = 28.f;
    playerLimbCount = 4;
    particles.clear();
    organisms.clear();
    generatePond();
    for (int i = 0; i < kStartOrganisms; ++i)
        organisms.push_back(makeOrganism(5.f));
}

// Input is polled in update; only the frame's cancel acts here.
void EvolutionMode::handleEvent(const sf::Event& event) {
    MinigameFrame::takeFrameEvent(*this, event);
}

void EvolutionMode::update(float dt, SoundFx* sfx) {
    if (!MinigameFrame::running(*this))
        return;
    dt = usableFrameTime(dt);

    clock += dt;
    particles.update(dt);
    if (graceTimer > 0.f)
        graceTimer -= dt;

    // Bubbles and motes are moved before the celebration's early return, so they keep drifting
    // while it runs.
    for (Bubble& b : bubbles) {
        b.phase += 2.f * dt;
        b.y -= b.riseSpeed * dt;
        b.x += 12.f * std::sin(0.05f * b.y + b.phase) * dt;
        if (b.y < -6.f) {
            b.y = drawIn(360.f, 380.f);
            b.x = drawIn(0.f, 640.f);
        }
    }
    for (Mote& m : motes) {
        m.phase += 0.6f * dt;
        m.pos.x += 6.f * std::sin(m.phase) * dt;
        m.pos.y += 3.f * std::cos(0.7f * m.phase) * dt;
        // The points of re-entry lie 2 px inside the opposite limits, 642 against 644, so a
        // wrapped mote isn't sent straight back.
        if (m.pos.x < -4.f)
            m.pos.x = 642.f;
        else if (m.pos.x > 644.f)
            m.pos.x = -2.f;
        if (m.pos.y < -4.f)
            m.pos.y = 362.f;
        else if (m.pos.y > 364.f)
            m.pos.y = -2.f;
    }

    // The celebration: bursts eight times a second, then the bonus; nothing
    // else moves or acts.
    if (winTimer >= 0.f) {
        winTimer -= dt;
        // A burst comes whenever eight times the timer passes a whole number. From 1.0 to 0.98 it
        // goes from 8 to 7.84, truncated 8 and 7, so one is due.
        if (static_cast<int>(8.f * winTimer) != static_cast<int>(8.f * (winTimer + dt)))
            particles.burst(playerPos, 4, kCelebrationBurst);
        // This is tested in the same update that crosses zero, because a negative timer would no
        // longer enter the branch. The bonus is paid once, as the ended run stops update at its
        // first test.
        if (winTimer <= 0.f) {
            score += kWinBonus;
            MinigameFrame::endRun(*this, true);
        }
        return;
    }

    // Keys override the stick per axis; right and down win.
    float sx = Pad::stickX();
    float sy = Pad::stickY();
    if (Pad::keyLeft())
        sx = -1.f;
    if (Pad::keyRight())
        sx = 1.f;
    if (Pad::keyUp())
        sy = -1.f;
    if (Pad::keyDown())
        sy = 1.f;

    // Any deflection past 0.1 swims at full thrust.
    const float top = 110.f / (0.7f + 0.04f * playerRadius);
    const float push = std::sqrt(sx * sx + sy * sy);
    if (push > 0.1f) {
        // Dividing by push leaves only the direction, so a diagonal is no faster than a straight
        // line. The test above keeps the divisor away from zero.
        playerVel.x += sx / push * top * 2.4f * dt;
        playerVel.y += sy / push * top * 2.4f * dt;
    }
    // The factor stays positive only while dt is below 0.5 s. Thrust against this drag would
    // settle near 1.2 times top, so at full thrust it is the limit below that sets the speed.
    playerVel *= 1.f - 2.f * dt;
    const float speed = vectorLength(playerVel);
    if (speed > top)
        playerVel *= top / speed;
    playerPos += playerVel * dt;
    // The whole body stays inside the field. Only the position is corrected; the velocity into the
    // wall remains and fades by drag.
    playerPos.x = clampTo(playerPos.x, playerRadius, kFieldW - playerRadius);
    playerPos.y = clampTo(playerPos.y, playerRadius, kFieldH - playerRadius);
    playerPhase += 2.2f * dt;

    // Plant drag: once per touching point, whatever the frame time.
    for (const PlantStrand& p : plants) {
        if (p.segments <= 2)
            continue;
        // Rooted strands grow upwards from their base and hanging ones downwards.
        const float s = p.rooted ? -1.f : 1.f;
        // The first point and the end are left out: 7 segments give points 2 to 6. The effect
        // multiplies, so touching all five leaves about 66 percent of the player's speed.
        for (int i = 2; i <= p.segments - 1; ++i) {
            const float t = static_cast<float>(i) / static_cast<float>(p.segments);
            const sf::Vector2f point(p.base.x + std::sin(clock * p.swaySpeed + p.swayPhase + 2.5f * t) *
                                                    p.swayAmp * t,
                                     p.base.y + s * p.length * t);
            if (distance(point, playerPos) < 4.f + playerRadius)
                playerVel = {0.92f * playerVel.x + 8.f * dt * std::sin(3.f * clock + t), 0.92f * playerVel.y};
        }
    }

    // Behaviour in list order: each sees those before it where they moved.
    for (Organism& o : organisms) {
        if (o.alive)
            updateOrganismAi(o, dt);
    }

    // Eating is settled after all bodies have moved, so that each pair is compared at its final
    // positions of this update.
    resolvePredation(sfx);
    if (!MinigameFrame::running(*this))
        return; // the last life was eaten

    // Refilling waits until the predation loops are over, since adding to the list could move the
    // organisms they refer to.
    if (aliveCount() <= kRefillAtMost)
        spawnCritters(kRefillCount);

    const int sparkle = std::rand();
    // The chance is one in 40 per update, not per second, so faster updates bring more sparkles.
    if (sparkle % 40 == 0) {
        const float x = drawIn(0.f, 640.f);
        const float y = drawIn(0.f, 360.f);
        particles.burst({x, y}, 2, kSparkle);
    }

    // The player grows only in resolvePredation, so the test follows it. The run isn't over yet:
    // the timer set here leads the next update into the celebration.
    if (playerRadius >= targetRadius) {
        winTimer = kCelebration;
        particles.megaBoom(playerPos);
        play(sfx, &SoundFx::playLife);
    }
}

void EvolutionMode::dismiss() {
    MinigameFrame::park(*this);
    organisms.clear();
    plants.clear();
    bubbles.clear();
    motes.clear();
    particles.clear();
}

// ---------------------------------------------------------------------------
// the pond

void EvolutionMode::generatePond() {
    plants.clear();
    bubbles.clear();
    motes.clear();

    // Rooted strands first, then hanging ones; each kind's count is drawn
    // once, then each strand's base, length, thickness, sway amplitude,
    // speed and phase, segments and colour.
    for (const StrandKind& kind : kStrandKinds) {
        // The count is drawn before the loop. A draw in the loop's condition would change the
        // limit on each pass.
        const int countDraw = std::rand();
        const int count = kind.count + countDraw % kind.countSpread;
        for (int i = 0; i < count; ++i) {
            PlantStrand p;
            p.base.x = drawIn(kind.xLo, kind.xHi);
            p.base.y = kind.ySign * drawIn(kind.yLo, kind.yHi);
            p.length = drawIn(kind.lengthLo, kind.lengthHi);
            p.thickness = drawIn(kind.thicknessLo, kind.thicknessHi);
            p.swayAmp = drawIn(kind.swayAmpLo, kind.swayAmpHi);
            p.swaySpeed = drawIn(kind.swaySpeedLo, kind.swaySpeedHi);
            p.swayPhase = drawIn(0.f, kTwoPi);
            const int segments = std::rand();
            p.segments = kind.segments + segments % kind.segmentSpread;
            p.color =
                drawColor(kind.red, kind.redSpread, kind.green, kind.greenSpread, kind.blue, kind.blueSpread);
            p.rooted = kind.rooted;
            plants.push_back(p);
        }
    }

    for (int i = 0; i < 28; ++i) {
        Bubble b;
        b.x = drawIn(0.f, 640.f);
        b.y = drawIn(0.f, 360.f);
        b.radius = drawIn(1.2f, 3.5f);
        b.riseSpeed = drawIn(12.f, 36.f);
        b.phase = drawIn(0.f, kTwoPi);
        bubbles.push_back(b);
    }

    for (int i = 0; i < 40; ++i) {
        Mote m;
        m.pos.x = drawIn(0.f, 640.f);
        m.pos.y = drawIn(0.f, 360.f);
        m.size = drawIn(0.8f, 2.4f);
        m.phase = drawIn(0.f, kTwoPi);
        m.color = drawColor(40, 40, 50, 40, 30, 30);
        m.color.a = channel(60, 80);
        motes.push_back(m);
    }
}

// ---------------------------------------------------------------------------
// organisms

EvolutionMode::Organism EvolutionMode::makeOrganism(float refRadius) const {
    const float R = refRadius;
    Organism o;
    o.alive = true;
    o.pos.x = drawIn(24.f, 616.f);
    o.pos.y = drawIn(24.f, 336.f);
    // After the first position at most 8 more are tried, so an organism can still end up near the
    // player in a crowded draw. At radius 5 the distance asked for is more than 45 px.
    for (int tries = 0; tries < 8 && distance(o.pos, playerPos) <= R + 40.f; ++tries) {
        o.pos.x = drawIn(24.f, 616.f);
        o.pos.y = drawIn(24.f, 336.f);
    }
    o.vel.x = drawIn(-28.f, 28.f);
    o.vel.y = drawIn(-28.f, 28.f);
    o.swimPhase = drawIn(0.f, kTwoPi);
    o.pulsePhase = drawIn(0.f, kTwoPi);
    o.appetite = unit();
    // This number is kept for life. It sets limb and lobe counts here, and later the pace of
    // swimming, the timing of dashes and whether the organism grazes.
    o.seed = std::rand();

    // One draw picks the kind: 35 percent Drifter, 30 Swimmer, 20 Hunter and the remaining 15
    // Colony, before the seed below changes some of them.
    const float k = unit();
    if (k < 0.35f) {
        o.kind = Kind::Drifter;
        // For a small R, 0.55 R would fall below the lower limit of 2.2; the floor of 2.5 keeps
        // the range in order. At R = 5 the upper limit is 2.75.
        o.radius = drawIn(2.2f, std::max(2.5f, 0.55f * R));
        o.limbCount = 2 + o.seed % 2;
        o.lobeCount = 1;
        o.bodyColor = {160, 200, 140};
        o.rimColor = {90, 120, 70};
    } else if (k < 0.65f) {
        o.kind = Kind::Swimmer;
        // The ranges follow the reference radius, so the pond stays mixed as the player grows. At
        // R = 5 a Swimmer gets 2.25 to 5.75 and a Colony 4.5 to 11.
        o.radius = drawIn(0.45f * R, 1.15f * R);
        o.limbCount = 3 + o.seed % 3;
        o.lobeCount = 1;
        o.bodyColor = drawColor(100, 80, 140, 80, 90, 60);
        o.rimColor = {80, 40, 70};
    } else if (k < 0.85f) {
        o.kind = Kind::Hunter;
        o.radius = drawIn(0.8f * R, 1.7f * R);
        o.limbCount = 2;
        o.lobeCount = 1;
        o.bodyColor = drawColor(140, 60, 60, 50, 70, 50);
        o.rimColor = {40, 10, 20};
    } else {
        o.kind = Kind::Colony;
        o.radius = drawIn(0.9f * R, 2.2f * R);
        o.lobeCount = 3 + o.seed % 4;
        o.limbCount = 4 + o.seed % 4;
        o.bodyColor = drawColor(90, 50, 70, 40, 100, 70);
        o.rimColor = {30, 10, 40};
    }

    // One seed in 17 makes a large hunter, whatever it was; its limb and lobe
    // counts stay.
    if (o.seed % 17 == 0) {
        o.kind = Kind::Hunter;
        // The radius is drawn afresh and replaces the one above: 8 to 13 at R = 5.
        o.radius = drawIn(1.6f * R, 2.6f * R);
        o.bodyColor = {180, 50, 70};
        o.rimColor = {40, 0, 10};
    }
    return o;
}

void EvolutionMode::spawnCritters(int n) {
    for (int i = 0; i < n; ++i) {
        // Newcomers are sized by the player's present radius, not by the one at the start.
        Organism o = makeOrganism(playerRadius);
        o.spawnGrace = kSpawnGrace;
        organisms.push_back(o);
    }
}

// Size and limbs survive a lost life. The organisms stay where they are, so the grace time has to
// cover whatever is at the centre.
void EvolutionMode::respawnPlayer() {
    graceTimer = kRespawnGrace;
    playerPos = kPondCentre;
    playerVel = {0.f, 0.f};
}

int EvolutionMode::aliveCount() const {
    // Eaten organisms stay in the list with alive off, so its size would count too many.
    return static_cast<int>(
        std::count_if(organisms.begin(), organisms.end(), [](const Organism& o) { return o.alive; }));
}

void EvolutionMode::updateOrganismAi(Organism& o, float dt) {
    const float H = o.radius;
    const KindTraits& traits = traitsOf(o.kind);

    o.swimPhase += (1.2f + 0.15f * static_cast<float>(o.seed % 5)) * dt;
    o.pulsePhase += 2.4f * dt;
    // A meal sets appetite to 0, and hunting needs more than 0.15, so an organism leaves prey
    // alone for about 1.25 s after eating.
    o.appetite = std::min(1.f, o.appetite + 0.12f * dt);
    if (o.dashTimer > 0.f)
        o.dashTimer -= dt;
    if (o.spawnGrace > 0.f)
        o.spawnGrace -= dt;

    // The nearest prey and the nearest threat in sight, the player first;
    // only a strictly nearer body replaces the one found.
    const float sight = 3.f * H + 90.f;
    bool havePrey = false;
    bool haveThreat = false;
    sf::Vector2f prey;
    sf::Vector2f threat;
    float preyDist = sight;
    float threatDist = sight;
    const auto consider = [&](sf::Vector2f at, float radius) {
        const float d = distance(at, o.pos);
        // At radius 10, anything under 9.2 is prey and anything over 10.8 a threat; sizes between
        // are ignored. Both limits agree with resolvePredation: what is chased can be eaten, and
        // what is fled from can eat.
        if (radius < 0.92f * H) {
            if (d < preyDist) {
                preyDist = d;
                prey = at;
                havePrey = true;
            }
        } else if (radius > 1.08f * H) {
            if (d < threatDist) {
                threatDist = d;
                threat = at;
                haveThreat = true;
            }
        }
    };
    consider(playerPos, playerRadius);
    for (const Organism& other : organisms) {
        if (&other != &o && other.alive && other.radius > 0.f)
            consider(other.pos, other.radius);
    }

    sf::Vector2f dir;
    bool fleeing = false;
    // Flight comes before hunting, but a threat farther off than the kind's flee radius is ignored
    // even when in sight.
    if (haveThreat && threatDist < traits.fleeRadius) {
        // The small addition keeps the division valid when both bodies are at the same point.
        const sf::Vector2f n = (o.pos - threat) / (threatDist + 0.001f);
        // The second term points across the line of flight and swings with the swim phase, which
        // makes the path weave.
        dir = n + 0.45f * std::sin(3.f * o.swimPhase) * sf::Vector2f(-n.y, n.x);
        o.behaviour = Behaviour::Flee;
        fleeing = true;
    } else if (havePrey && o.appetite > 0.15f) {
        const sf::Vector2f n = (prey - o.pos) / (preyDist + 0.001f);
        // Beyond 36 px the chase weaves; closer in it goes straight and may dash.
        if (preyDist > 36.f) {
            dir = n + 0.55f * std::sin(2.f * o.swimPhase) * sf::Vector2f(-n.y, n.x);
        } else {
            dir = n;
            // Seeds run up to RAND_MAX: summed wide, so the sum cannot overflow.
            const long long beat = static_cast<long long>(o.seed) + static_cast<long long>(10.f * clock);
            // The beat advances ten times a second, so a dash can start during three tenths of
            // every four seconds. The seed shifts that moment from one organism to the next.
            if (o.dashTimer <= 0.f && beat % 40 <= 2)
                o.dashTimer = 0.35f;
        }
        o.behaviour = Behaviour::Chase;
    } else {
        // The nearest plant tip within 80 px.
        float tipDist = 80.f;
        sf::Vector2f tip;
        for (const PlantStrand& p : plants) {
            // The point taken lies 0.45 of the strand's length in from the field's edge, short of
            // its middle, and it swings with 0.4 of the sway.
            const sf::Vector2f at(p.base.x + 0.4f * p.swayAmp * std::sin(clock * p.swaySpeed + p.swayPhase),
                                  p.rooted ? kFieldH - 0.45f * p.length : 0.45f * p.length);
            const float d = distance(at, o.pos);
            if (d < tipDist) {
                tipDist = d;
                tip = at;
            }
        }
        // The search reaches 80 px but grazing starts below 70. Seeds divisible by 5 don't graze,
        // so about one organism in five wanders past the plants.
        if (tipDist < 70.f && o.seed % 5 != 0) {
            const sf::Vector2f v = tip - o.pos;
            // The pull towards the plant and the swaying are of similar weight, so the organism
            // circles loosely instead of swimming straight in. The sum is normalised below, so the
            // weights affect only the direction.
            dir = v / (vectorLength(v) + 0.001f) * 0.35f +
                  sf::Vector2f(std::sin(o.swimPhase), std::cos(0.7f * o.swimPhase)) * 0.4f;
            o.behaviour = Behaviour::Graze;
        } else {
            // In double: a seed near 10^9 would swallow the phase in float.
            const double wander =
                std::sin(0.7 * static_cast<double>(o.swimPhase) + static_cast<double>(o.seed));
            dir = {static_cast<float>(wander), std::cos(0.55f * o.swimPhase)};
            o.behaviour = Behaviour::Wander;
        }
    }
    const float dirLength = vectorLength(dir);
    // A direction of nearly zero is left as it is, giving almost no thrust in place of a division
    // by zero.
    if (dirLength > 0.001f)
        dir /= dirLength;

    // Size slows organisms too: the divisor is 0.975 at radius 5 and about 2 at radius 28, which
    // halves the speed.
    float top = traits.baseSpeed / (0.045f * H + 0.75f) * traits.speedFactor;
    if (fleeing)
        top *= traits.fleeBoost;
    // The dash multiplies whatever applies already, so an organism that starts to flee in the
    // middle of a dash gets both boosts.
    if (o.dashTimer > 0.f)
        top *= 1.7f;

    o.vel = (o.vel + dir * top * 2.2f * dt) * (1.f - 1.8f * dt);
    const float speed = vectorLength(o.vel);
    if (speed > top)
        o.vel *= top / speed;
    o.pos += o.vel * dt;

    // A wall turns the velocity round and takes a fifth of it. The position is then put back
    // inside, so that the next update doesn't meet the same wall again.
    if (o.pos.x < H || o.pos.x > kFieldW - H) {
        o.vel.x *= -0.8f;
        o.pos.x = clampTo(o.pos.x, H, kFieldW - H);
    }
    if (o.pos.y < H || o.pos.y > kFieldH - H) {
        o.vel.y *= -0.8f;
        o.pos.y = clampTo(o.pos.y, H, kFieldH - H);
    }
    // A nearly still organism keeps its last heading, as the angle of a tiny velocity would jump
    // about.
    if (std::fabs(o.vel.x) + std::fabs(o.vel.y) > 4.f)
        o.heading = std::atan2(o.vel.y, o.vel.x);
}

void EvolutionMode::resolvePredation(SoundFx* sfx) {
    const float organismCap = targetRadius + kOrganismCapAbove;
    const std::size_t count = organisms.size();
    for (std::size_t i = 0; i < count; ++i) {
        // Each pair is met once. Testing the first body on every pass ends its row as soon as it
        // is eaten, and skips it entirely if it was dead before.
        for (std::size_t j = i + 1; j < count && organisms[i].alive; ++j) {
            Organism& a = organisms[i];
            Organism& b = organisms[j];
            if (!b.alive)
                continue;
            const float d = distance(a.pos, b.pos);
            // Bodies have to overlap somewhat: radii 10 and 5 meet below 12.3 px, not at 15.
            if (!(d < 0.82f * (a.radius + b.radius)))
                continue;
            if (a.radius > 1.08f * b.radius) {
                b.alive = false;
                // The eater gains 0.18 of the victim's radius: 10 eating 5 becomes 10.9. The new
                // radius already counts for the pairs that follow in this pass.
                a.radius = grown(a.radius, 0.18f * b.radius, organismCap);
                a.appetite = 0.f;
                particles.burst(b.pos, 8, b.bodyColor);
            } else if (b.radius > 1.08f * a.radius) {
                a.alive = false;
                b.radius = grown(b.radius, 0.18f * a.radius, organismCap);
                b.appetite = 0.f;
                particles.burst(a.pos, 8, a.bodyColor);
            } else if (d > 0.01f) {
                // Bodies within 8 percent of each other can't eat one another and are pushed
                // apart, 2 px and 20 px/s each. At the same point there is no direction to push
                // in, hence the test on d.
                const sf::Vector2f n = (b.pos - a.pos) / d;
                a.pos -= 2.f * n;
                b.pos += 2.f * n;
                a.vel -= 20.f * n;
                b.vel += 20.f * n;
            }
        }
    }

    const float playerCap = targetRadius + kPlayerCapAbove;
    for (Organism& o : organisms) {
        if (!o.alive)
            continue;
        const float r = o.radius;
        // Read again for each organism, because a meal earlier in this loop may have made the
        // player large enough for the next one.
        const float R = playerRadius;
        if (!(distance(o.pos, playerPos) < 0.82f * r + R))
            continue;
        // The player may eat even while a grace time runs. With R = 5 and r = 4, contact is below
        // 8.28 px, the radius becomes 5.88 and the score rises by 19.
        if (r < 0.95f * R) {
            o.alive = false;
            playerRadius = grown(R, 0.22f * r, playerCap);
            // The player doesn't shrink, so the limb count only rises: 4 at the start, 5 above
            // radius 10, 6 above 18.
            if (playerRadius > 18.f)
                playerLimbCount = 6;
            else if (playerRadius > 10.f)
                playerLimbCount = 5;
            score += static_cast<int>(r) + 15;
            particles.burst(o.pos, 12, o.bodyColor);
            play(sfx, &SoundFx::playThud);
        } else if (graceTimer <= 0.f && o.spawnGrace <= 0.f && r > 1.05f * R) {
            particles.playerKaboom(playerPos);
            lives -= 1;
            play(sfx, &SoundFx::playExplode);
            if (lives <= 0) {
                MinigameFrame::endRun(*this, false);
                // Leaving at once keeps the player from being respawned after the run has ended;
                // update then tests for that end.
                return;
            }
            // This also restarts the grace time, so the rest of this loop can't take a second
            // life.
            respawnPlayer(); // the rest meet the player at the centre
        }
    }
}
