// Kart Cup's frame and race: begin, events, the order of work of a frame, the
// start grid, the countdown with its rev start, bumps, spin-outs, laps and
// places.
#include "minigames/KartMode.h"

#include "actors/VectorMath.h"
#include "minigames/MinigameFrame.h"
#include "services/FrameTime.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

namespace {

const std::array<sf::Color, KartMode::kKartCount> kStartColors = {
    sf::Color(100, 220, 255), sf::Color(255, 90, 90), sf::Color(255, 210, 70), sf::Color(120, 255, 140)};
const std::array<int, KartMode::kKartCount> kStartCoins = {2, 3, 4, 5};

// The start grid: slot i lies (36 + 34 i) units behind waypoint 0, 32 units to
// the left for even i and to the right for odd i.
const float kGridBack = 36.f;
const float kGridStep = 34.f;
const float kGridSide = 32.f;
const float kAiStartStep = 52.f; // computer kart i starts 52 i units along its line

// The rev start: charge per second held and lost, its cap, the boost window.
const float kRevRise = 0.85f;
const float kRevFall = 0.5f;
const float kRevCap = 1.4f;
const float kRevBoostLow = 0.55f;  // a charge above this boosts...
const float kRevStall = 1.05f;     // ...below this; at or above it stalls
const float kRevBoostTime = 1.35f; // s
const float kRevBoostSpeed = 74.25f;
const float kRevStallTime = 0.7f; // s standing still

const float kBumpSpacing = 40.f; // units two karts are pushed apart to
const int kBumpPasses = 3;

// The lap fraction kept in a progress value (progress minus its floor).
float fractionOf(float progress) {
    return progress - std::floor(progress);
}

// Progress before the kart has passed the half-lap point since its last
// counted crossing: a kart still behind the stripe ranks behind the lap.
float progressFor(int laps, float t, bool pastHalfLap) {
    if (!pastHalfLap && t >= 0.5f)
        return static_cast<float>(laps) + t - 1.f;
    return static_cast<float>(laps) + t;
}

// A bail: Escape or pad button 6 or 7. Pad button 1 is the brake here.
bool isBailEvent(const sf::Event& event) {
    if (event.type == sf::Event::KeyPressed)
        return event.key.code == sf::Keyboard::Escape;
    if (event.type == sf::Event::JoystickButtonPressed)
        return event.joystickButton.button == 6 || event.joystickButton.button == 7;
    return false;
}

} // namespace

// frame

void KartMode::begin(int startLives) {
    MinigameFrame::startRun(*this, startLives);
    worldItems.clear();
    itemBoxes.clear();
    trackCoins.clear();
    particles.clear();
    flashTimer = 0.f;
    generateTrack();
    resetRace();
}

void KartMode::handleEvent(const sf::Event& event) {
    if (!MinigameFrame::running(*this))
        return;
    if (isBailEvent(event))
        MinigameFrame::endRun(*this, false);
}

void KartMode::update(float dt, SoundFx* sfx) {
    if (!MinigameFrame::running(*this))
        return;
    dt = usableFrameTime(dt);
    stateTimer += dt;
    particles.update(dt);
    if (flashTimer > 0.f)
        flashTimer -= dt;

    switch (state) {
    case RaceState::Countdown:
        updateCountdown(dt, sfx);
        break;
    case RaceState::Result:
        if (stateTimer > kResultTime)
            decideResult();
        break;
    case RaceState::Racing: {
        raceTime += dt;
        for (std::size_t i = 0; i < karts.size(); ++i)
            updateKart(karts[i], dt, !karts[i].isPlayer, sfx);
        resolveKartBumps(sfx);
        updateWorldItems(dt, sfx);
        updateItemBoxes(dt, sfx);
        updateTrackCoins(dt, sfx);
        updatePlaces();
        if (playerIndex < 0 || playerIndex >= static_cast<int>(karts.size()))
            break;
        const Kart& player = karts[static_cast<std::size_t>(playerIndex)];
        if (!player.finished)
            break;
        state = RaceState::Result;
        stateTimer = 0.f;
        if (player.place == 1) {
            particles.confetti({320.f, 126.f}, 50);
            if (sfx)
                sfx->playLife();
        } else if (sfx) {
            sfx->playThud();
        }
        break;
    }
    }
}

void KartMode::dismiss() {
    MinigameFrame::park(*this);
    cells.clear();
    waypoints.clear();
    aiPaths.clear();
    aiPathLengths.clear();
    karts.clear();
    worldItems.clear();
    itemBoxes.clear();
    trackCoins.clear();
    particles.clear();
}

// race

void KartMode::resetRace() {
    state = RaceState::Countdown;
    stateTimer = 0.f;
    raceTime = 0.f;
    countdown = 3.f;
    worldItems.clear();
    particles.clear();
    flashTimer = 0.f;
    placeKartsAtStart();
    for (ItemBox& box : itemBoxes)
        box.active = true;
}

void KartMode::placeKartsAtStart() {
    karts.assign(kKartCount, Kart{});
    const sf::Vector2f w0 = waypoint(0);
    const sf::Vector2f ahead = waypoint(1) - w0;
    const float startHeading = std::atan2(ahead.y, ahead.x);
    const sf::Vector2f u(std::cos(startHeading), std::sin(startHeading));
    const sf::Vector2f m(-u.y, u.x);
    for (int i = 0; i < kKartCount; ++i) {
        Kart& k = karts[static_cast<std::size_t>(i)];
        const float side = (i & 1) ? kGridSide : -kGridSide;
        k.pos = w0 - (kGridBack + kGridStep * static_cast<float>(i)) * u + side * m;
        k.heading = startHeading;
        k.coins = kStartCoins[static_cast<std::size_t>(i)];
        k.isPlayer = i == 0;
        k.color = kStartColors[static_cast<std::size_t>(i)];
        k.progress = progressFor(0, trackProgress(k.pos), false);
        k.waypointIndex = nearestWaypoint(k.pos);
    }
    playerIndex = 0;
    buildAiPaths();
    for (int i = 1; i < kKartCount; ++i) {
        if (!hasLine(i))
            continue;
        Kart& k = karts[static_cast<std::size_t>(i)];
        k.aiPathDist = kAiStartStep * static_cast<float>(i);
        sampleAiPath(i, k.aiPathDist, k.pos, k.heading);
        k.speed = 0.f;
        k.progress = progressFor(0, trackProgress(k.pos), false);
        k.waypointIndex = nearestWaypoint(k.pos);
    }
    // The grid order shows in the HUD from the countdown on.
    updatePlaces();
}

void KartMode::updateCountdown(float dt, SoundFx* sfx) {
    if (playerIndex < 0 || playerIndex >= static_cast<int>(karts.size()))
        return;
    Kart& k = karts[static_cast<std::size_t>(playerIndex)];
    const bool rev = Pad::up() || Pad::buttonA() || Pad::rTrigger();
    if (rev)
        k.startCharge = std::min(k.startCharge + kRevRise * dt, kRevCap);
    else
        k.startCharge = std::max(k.startCharge - kRevFall * dt, 0.f);
    // A press of the item control made before the start is no press in the
    // race: the edge is sampled through the countdown.
    k.itemHeld = Pad::keyHeld(sf::Keyboard::Space) || Pad::keyHeld(sf::Keyboard::Enter) || Pad::buttonX() ||
                 Pad::rBumper();

    countdown -= dt;
    if (countdown > 0.f)
        return;
    state = RaceState::Racing;
    stateTimer = 0.f;
    if (k.startCharge > kRevBoostLow && k.startCharge < kRevStall) {
        k.boostTimer = kRevBoostTime;
        k.speed = kRevBoostSpeed;
        kartBurst(k, 20, {255, 200, 80});
    } else if (k.startCharge >= kRevStall) {
        k.speed = 0.f;
        k.boostTimer = 0.f;
        k.recoverTimer = kRevStallTime;
    }
    if (sfx)
        sfx->playWave();
}

void KartMode::decideResult() {
    const bool playerWon = playerIndex >= 0 && playerIndex < static_cast<int>(karts.size()) &&
                           karts[static_cast<std::size_t>(playerIndex)].finished &&
                           karts[static_cast<std::size_t>(playerIndex)].place == 1;
    if (playerWon) {
        score += kWinBonus;
        MinigameFrame::endRun(*this, true);
        return;
    }
    lives -= 1;
    if (lives > 0)
        resetRace();
    else
        MinigameFrame::endRun(*this, false);
}

void KartMode::resolveKartBumps(SoundFx* sfx) {
    const std::size_t n = karts.size();
    // Contact first, on the positions the karts reached this frame: the
    // separation below leaves every pair 40 units apart, beyond any contact.
    for (std::size_t a = 0; a < n; ++a) {
        for (std::size_t b = a + 1; b < n; ++b) {
            Kart& ka = karts[a];
            Kart& kb = karts[b];
            if (ka.finished || kb.finished || ka.spinning || kb.spinning || airborne(ka) || airborne(kb))
                continue;
            const float d = vectorLength(kb.pos - ka.pos);
            const float ra = ka.stormTimer > 0.f ? 6.6f : 12.f;
            const float rb = kb.stormTimer > 0.f ? 6.6f : 12.f;
            if (!(d >= 0.01f && d <= ra + rb))
                continue;
            const bool auraA = ka.auraTimer > 0.f;
            const bool auraB = kb.auraTimer > 0.f;
            const bool stormA = ka.stormTimer > 0.f;
            const bool stormB = kb.stormTimer > 0.f;
            if (auraA != auraB) {
                applySpin(auraA ? kb : ka, sfx);
            } else if (stormA != stormB) {
                Kart& slowed = stormA ? ka : kb;
                slowed.squashTimer = 1.4f;
                slowed.stormTimer = 0.f;
                if (sfx)
                    sfx->playThud();
            } else if (ka.isPlayer || kb.isPlayer) {
                for (Kart* k : {&ka, &kb}) {
                    if (k->invulnTimer > 0.f || k->auraTimer > 0.f)
                        continue;
                    if (k->coins > 0)
                        k->coins -= 1;
                    else
                        applySpin(*k, sfx);
                }
                ka.speed = std::max(ka.speed - 12.f, 0.f);
                kb.speed = std::max(kb.speed - 12.f, 0.f);
                if (sfx)
                    sfx->playThud();
            }
        }
    }

    for (int pass = 0; pass < kBumpPasses; ++pass) {
        for (std::size_t a = 0; a < n; ++a) {
            for (std::size_t b = a + 1; b < n; ++b) {
                Kart& ka = karts[a];
                Kart& kb = karts[b];
                if (ka.finished || kb.finished)
                    continue;
                const sf::Vector2f diff = kb.pos - ka.pos;
                float d = vectorLength(diff);
                if (!(d < kBumpSpacing))
                    continue;
                sf::Vector2f normal(1.f, 0.f);
                if (d < 0.01f)
                    d = 0.01f;
                else
                    normal = diff / d;
                const float h = (kBumpSpacing - d) / 2.f;
                const bool bLeads = secondLeads(a, b);
                Kart& leader = bLeads ? kb : ka;
                Kart& trailer = bLeads ? ka : kb;
                // The normal points from a to b; each kart moves away from the other.
                const float trailerSign = bLeads ? -1.f : 1.f;
                trailer.pos += normal * (trailerSign * 1.35f * h);
                leader.pos -= normal * (trailerSign * 0.65f * h);
                if (!trailer.isPlayer) {
                    trailer.speed = std::min(trailer.speed, 0.85f * leader.speed);
                    trailer.aiPathDist = std::max(trailer.aiPathDist - 0.35f * h, 0.f);
                }
            }
        }
    }
}

bool KartMode::secondLeads(std::size_t a, std::size_t b) const {
    const Kart& ka = karts[a];
    const Kart& kb = karts[b];
    // Two computer karts: by where they are along their lines, as shares of a
    // lap, the shorter way round. Progress comes from the nearest waypoint,
    // which where the track bends hard or folds back near itself lies on
    // another stretch: it can rank the kart ahead on its line behind, and the
    // separation would then push that one back and cap its speed to the
    // other's, frame after frame, until both stand still.
    if (!ka.isPlayer && !kb.isPlayer && hasLine(static_cast<int>(a)) && hasLine(static_cast<int>(b))) {
        float ahead = kb.aiPathDist / aiPathLength(static_cast<int>(b)) -
                      ka.aiPathDist / aiPathLength(static_cast<int>(a));
        ahead -= std::floor(ahead + 0.5f); // -0.5 to below 0.5 of a lap
        return ahead > 0.f;
    }
    return kb.progress > ka.progress;
}

bool KartMode::hasLine(int lane) const {
    return lane >= 1 && lane <= 3 && static_cast<std::size_t>(lane) < aiPaths.size() &&
           !aiPaths[static_cast<std::size_t>(lane)].empty();
}

void KartMode::applySpin(Kart& kart, SoundFx* sfx) {
    if (kart.auraTimer > 0.f || kart.invulnTimer > 0.f || kart.spinning || kart.finished || airborne(kart))
        return;
    kart.coins = std::max(kart.coins - 4, 0);
    kart.spinning = true;
    kart.spinTimer = 1.f;
    kart.speed = 0.f;
    kart.drifting = false;
    kart.driftCharge = 0.f;
    kart.boostTimer = 0.f;
    if (kart.isPlayer)
        particles.burst({320.f, 320.f}, 18, {255, 180, 60});
    else
        burstAt(kart.pos, 12, kart.color);
    if (sfx)
        sfx->playExplode();
}

void KartMode::checkLap(Kart& kart) {
    const float before = fractionOf(kart.progress);
    const float t = trackProgress(kart.pos);
    // The half-lap point, passed driving forward.
    if (!kart.pastHalfLap && before < 0.5f && t >= 0.5f && t < 0.75f)
        kart.pastHalfLap = true;
    // A crossing from the last quarter of the lap into its first fifth. The
    // half-lap memory keeps a kart that backs over the stripe, or that has
    // not driven round since its last crossing, from counting; the heading is
    // not asked, since the centre line can turn back on itself at waypoint 0
    // and a kart driving on crosses the stripe facing away from waypoint 1.
    if (kart.pastHalfLap && before > 0.75f && t < 0.2f) {
        kart.laps += 1;
        kart.pastHalfLap = false;
        if (kart.isPlayer) {
            kartConfetti(kart, 20);
            score += 50;
        }
        if (kart.laps >= kLapsToFinish) {
            kart.finished = true;
            kart.speed = 0.f;
            kart.finishTime = raceTime;
        }
    }
    kart.progress = progressFor(kart.laps, t, kart.pastHalfLap);
}

void KartMode::updatePlaces() {
    std::array<int, kKartCount> order{};
    const int n = std::min(static_cast<int>(karts.size()), kKartCount);
    for (int i = 0; i < n; ++i)
        order[static_cast<std::size_t>(i)] = i;
    std::stable_sort(order.begin(), order.begin() + n, [this](int a, int b) {
        const Kart& ka = karts[static_cast<std::size_t>(a)];
        const Kart& kb = karts[static_cast<std::size_t>(b)];
        if (ka.finished != kb.finished)
            return ka.finished;
        if (ka.finished)
            return ka.finishTime < kb.finishTime;
        return ka.progress > kb.progress;
    });
    for (int i = 0; i < n; ++i)
        karts[static_cast<std::size_t>(order[static_cast<std::size_t>(i)])].place = i + 1;
}

// helpers

float KartMode::fraction() {
    const int r = std::rand() % 1000;
    return static_cast<float>(r) / 1000.f;
}

int KartMode::indexOf(const Kart& kart) const {
    for (std::size_t i = 0; i < karts.size(); ++i)
        if (&karts[i] == &kart)
            return static_cast<int>(i);
    return -1;
}

// Effects live in screen space over the view.

bool KartMode::effectPoint(sf::Vector2f world, sf::Vector2f& screen) const {
    if (playerIndex < 0 || static_cast<std::size_t>(playerIndex) >= karts.size())
        return false;
    const Kart& player = karts[static_cast<std::size_t>(playerIndex)];
    const sf::Vector2f f = headingVector(player.heading);
    const sf::Vector2f cam = player.pos - kCameraBack * f;
    float scale = 0.f;
    return projectWorld(world, cam.x, cam.y, f.x, f.y, kHorizon, screen.x, screen.y, scale);
}

bool KartMode::kartEffectPoint(const Kart& kart, sf::Vector2f& screen) const {
    if (indexOf(kart) == playerIndex) {
        screen = {kPlayerScreenX, kPlayerScreenY};
        return true;
    }
    return effectPoint(kart.pos, screen);
}

void KartMode::burstAt(sf::Vector2f world, int count, sf::Color color) {
    sf::Vector2f screen;
    if (effectPoint(world, screen))
        particles.burst(screen, count, color);
}

void KartMode::kartBurst(const Kart& kart, int count, sf::Color color) {
    sf::Vector2f screen;
    if (kartEffectPoint(kart, screen))
        particles.burst(screen, count, color);
}

void KartMode::kartConfetti(const Kart& kart, int count) {
    sf::Vector2f screen;
    if (kartEffectPoint(kart, screen))
        particles.confetti(screen, count);
}
