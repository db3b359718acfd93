/*
 * Checks the lunar lander mode by setting its public fields, running one or a few updates and
 * reading the fields back. World generation is checked against a second implementation that
 * replays the same rand() sequence draw by draw, so it depends on the number and order of draws as
 * much as on the formulas. Tests that predict draws reseed just before the call under test, and
 * many updates use a frame time of zero so that collisions and scoring act while positions stand
 * still. Stick positions are set on the fake device before Pad::update, then the mode is updated.
 * A long random soak at the end checks limits that must hold in whatever state the run gets into.
 */
#include "minigames/LunaLanderMode.h"

#include "LunaLanderKit.h"

#include "services/PadInput.h"
#include "services/SoundFx.h"
#include "support/PadRig.h"
#include "support/RandTrace.h"
#include "support/Soak.h"
#include "support/SoundLog.h"

#include <SFML/Graphics/RenderTexture.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

namespace {

using Key = sf::Keyboard::Key;
using ShipState = LunaLanderMode::ShipState;
using Planet = LunaLanderMode::Planet;

const float kPi = 3.14159265358979f;

// The world generateWorld must build from a rand() sequence, worked out
// here draw by draw, and the number of draws it takes (with the ship's).
struct ReplayedWorld {
    int planet = 0;
    float padY = 0.f, padWidth = 0.f, padX = 0.f;
    std::vector<float> terrain;
    std::vector<LunaLanderMode::SurfaceRock> rocks;
    std::vector<LunaLanderMode::Star> stars;
    std::vector<LunaLanderMode::DustMote> dust;
    float wind = 0.f, windTimer = 0.f;
    float shipVx = 0.f;
    int draws = 0;
};

// Hands out a recorded rand() sequence one value at a time. The longest world takes 736 draws: 8
// for the planet, pad and ground shape, 192 for the terrain, 1 + 33 x 4 for the rocks, 400 for
// stars and dust, and 3 for wind, wind timer and ship. The 2000 recorded values therefore cover
// it, which matters because raw() does not check its index.
class Draws {
public:
    explicit Draws(unsigned seed) : seq_(randSequence(seed, 2000)) {}
    int raw() { return seq_[next_++]; }
    // Takes one draw per call. Statements that use it hold at most one draw each, since C++ does
    // not fix the order in which the operands of + or * are evaluated, and two draws in one
    // expression could swap their values.
    float r() { return unitOf(raw()); }
    int used() const { return static_cast<int>(next_); }

private:
    std::vector<int> seq_;
    // Index of the next draw and, at the same time, the number of draws taken so far, which is
    // what used() reports.
    std::size_t next_ = 0;
};

// Terrain height at x, blended from the two samples around it. The 640 px hold 95 intervals, so x
// = 320 gives f = 47.5 and the mean of samples 47 and 48. Clamping x first keeps the index from
// going negative.
float interpolate(const std::vector<float>& terrain, float x) {
    const float f = std::min(std::max(x / 640.f, 0.f), 1.f) * 95.f;
    const int i = static_cast<int>(f);
    // At x = 640, f is 95 and i + 1 would be 96, one past the last sample. The min keeps it at 95,
    // where its weight is 0 anyway.
    const int j = std::min(i + 1, 95);
    return terrain[i] * (1.f - (f - static_cast<float>(i))) + terrain[j] * (f - static_cast<float>(i));
}

// Mirrors the order in which the mode draws its world. Moving, adding or dropping a single draw
// shifts the values that follow it, so an edit here has to match the generator's order as well as
// its ranges.
ReplayedWorld replayWorld(unsigned seed) {
    Draws d(seed);
    ReplayedWorld w;
    w.planet = d.raw() % 3;
    w.padY = 292.f + 46.f * d.r();
    w.padWidth = 64.f + 24.f * d.r();
    // The pad's centre lies between 130 and 510. With the widest pad of 88 px its edges stay
    // between 86 and 554, well inside the 640 px field.
    w.padX = 130.f + 380.f * d.r();
    const float base = w.padY + 4.f + 14.f * d.r();
    const float amp1 = 18.f + 24.f * d.r();
    const float freq = 1.4f + 1.8f * d.r();
    const float amp2 = 6.f + 10.f * d.r();
    for (int i = 0; i < 96; ++i) {
        const float t = static_cast<float>(i) / 95.f;
        const float x = 640.f * t;
        // The phase is drawn anew for each sample, up to 2 radians, which roughens the wave. The
        // second sine below takes no draw, so a sample costs two draws: this one and the jitter
        // added to h.
        const float s1 = std::sin(2.f * d.r() + 2.f * kPi * freq * t);
        const float s2 = std::sin(1.7f + 11.f * t);
        float h = base + amp1 * s1 + 0.45f * amp2 * s2;
        h += amp2 * (0.7f * d.r() - 0.35f);
        // Inside this reach the ground is eased toward pad level with a smoothstep. For a 64 px
        // pad the reach is 53.2 px: at the centre u = 1 and s = 1, giving padY itself, at 26.6 px
        // s = 0.5, an even mix, and at the reach s = 0, so the slope joins the open ground without
        // a jump.
        const float reach = 0.55f * w.padWidth + 18.f;
        const float dist = std::abs(x - w.padX);
        if (dist < reach) {
            const float u = 1.f - dist / reach;
            const float s = u * u * (3.f - 2.f * u);
            h = h * (1.f - s) + w.padY * s;
        }
        // The clamp cannot shift the pad, because padY lies between 292 and 338, inside 250 to
        // 352.
        w.terrain.push_back(std::min(std::max(h, 250.f), 352.f));
    }
    // A second pass sets the samples near the pad to exactly padY. The easing alone is not enough:
    // 38 px from the centre of a 64 px pad it has only s = 0.2, which leaves the ground mostly
    // unlevelled there. It must come before the rocks, which read their height from the finished
    // terrain.
    for (int i = 0; i < 96; ++i) {
        if (std::abs(640.f * (static_cast<float>(i) / 95.f) - w.padX) < 0.5f * w.padWidth + 6.f)
            w.terrain[i] = w.padY;
    }
    // Between 18 and 33 tries. This is the number of tries, not of rocks, as tries that fall on
    // the pad are dropped.
    const int tries = 18 + d.raw() % 16;
    for (int n = 0; n < tries; ++n) {
        const float x = 8.f + 624.f * d.r();
        // A dropped try has used up its x draw but takes none for width, height and kind, so it
        // costs one draw where a kept rock costs four.
        if (std::abs(x - w.padX) < 0.65f * w.padWidth)
            continue;
        LunaLanderMode::SurfaceRock rock;
        rock.x = x;
        rock.y = interpolate(w.terrain, x);
        rock.width = 3.f + 11.f * d.r();
        rock.height = 2.f + 8.f * d.r();
        rock.kind = d.raw() % 3;
        w.rocks.push_back(rock);
    }
    // Indexed by the planet number from the first draw. Planet 2 gets the most stars and, further
    // down, half the dust of the others.
    const int starCount[3] = {28, 40, 70};
    for (int n = 0; n < starCount[w.planet]; ++n) {
        LunaLanderMode::Star star;
        star.x = 640.f * d.r();
        // The star heights run from 4 down to padY - 40, so the sky's stars end above the pad's
        // level.
        star.y = 4.f + (w.padY - 44.f) * d.r();
        star.brightness = 0.35f + 0.65f * d.r();
        star.phase = 2.f * kPi * d.r();
        w.stars.push_back(star);
    }
    for (int n = 0; n < (w.planet == 2 ? 24 : 48); ++n) {
        LunaLanderMode::DustMote mote;
        mote.x = 640.f * d.r();
        mote.y = 20.f + (w.padY - 30.f) * d.r();
        mote.drift = 8.f + 32.f * d.r();
        mote.radius = 1.f + 1.8f * d.r();
        mote.alpha = 40.f + 80.f * d.r();
        w.dust.push_back(mote);
    }
    w.wind = 36.f * d.r() - 18.f;
    w.windTimer = 1.5f + 2.5f * d.r();
    // The ship's sideways speed, -12 to 12 px/s, is the last draw begin makes. It has to be taken
    // before used() is read, or the expected count would be one short.
    w.shipVx = 24.f * d.r() - 12.f;
    w.draws = d.used();
    return w;
}

} // namespace

// ---------------------------------------------------------------------------
// members, begin and the world

TEST_F(LunaLanderTest, MembersInTheirOrderAndBuiltParked) {
    const auto at = [&](const void* p) { return reinterpret_cast<const char*>(p); };
    // The list is the required declaration order of the members. Addresses are compared as char
    // pointers because the members have different types, and a member moved in the class fails at
    // the first pair that is out of order.
    const void* order[] = {&m.active,
                           &m.finished,
                           &m.won,
                           &m.shipState,
                           &m.planet,
                           &m.lives,
                           &m.score,
                           &m.fuel,
                           &m.invulnerableTimer,
                           &m.rockTimer,
                           &m.orbitTimer,
                           &m.fireCooldown,
                           &m.wind,
                           &m.windTarget,
                           &m.windTimer,
                           &m.animTime,
                           &m.landingBonusGiven,
                           &m.thrusting,
                           &m.thrustDir,
                           &m.shipPos,
                           &m.shipVel,
                           &m.padX,
                           &m.padWidth,
                           &m.padY,
                           &m.terrain,
                           &m.surfaceRocks,
                           &m.stars,
                           &m.dust,
                           &m.rocks,
                           &m.shots,
                           &m.particles,
                           &m.skyTopColor,
                           &m.skyBottomColor,
                           &m.groundColor,
                           &m.groundDarkColor,
                           &m.accentColor};
    for (std::size_t i = 1; i < sizeof(order) / sizeof(order[0]); ++i)
        EXPECT_LT(at(order[i - 1]), at(order[i])) << "member " << i;
    static_assert(sizeof(LunaLanderMode::ShipState) == sizeof(int), "int-sized");
    static_assert(sizeof(LunaLanderMode::Planet) == sizeof(int), "int-sized");
    EXPECT_EQ(static_cast<int>(ShipState::Orbit), 3);
    EXPECT_EQ(static_cast<int>(Planet::Moonlike), 2);
    EXPECT_EQ(m.rockTimer, 0.f);
    // A negative orbit timer stands for not being in orbit. The orbit tests rely on the same rule
    // when they check orbitTimer >= 0.
    EXPECT_EQ(m.orbitTimer, -1.f);
    EXPECT_EQ(m.fuel, 100.f);
    EXPECT_TRUE(m.rocks.empty() && m.stars.empty() && m.dust.empty());
}

// Seeds for each planet; the world begin builds against the replay of its
// draws, and begin takes exactly those draws.
TEST_F(LunaLanderTest, BeginBuildsTheWorldOfItsDrawsOnEveryPlanet) {
    for (int planet = 0; planet < 3; ++planet) {
        for (int k = 0; k < 3; ++k) {
            // Looks for a seed whose first draw selects the planet and whose second leaves
            // remainder k modulo 7. The second condition makes the three seeds of a planet differ,
            // so nine different worlds are compared.
            const unsigned seed =
                seedWhere([&](const std::vector<int>& s) { return s[0] % 3 == planet && s[1] % 7 == k; }, 2);
            SCOPED_TRACE(seed);
            const ReplayedWorld w = replayWorld(seed);
            LunaLanderMode fresh;
            // The draw count is compared along with the values. An extra draw at the very end of
            // begin would leave the fields below correct and show up only here.
            EXPECT_EQ(drawsUsed(seed, [&] { fresh.begin(3); }), w.draws);

            EXPECT_EQ(static_cast<int>(fresh.planet), planet);
            EXPECT_FLOAT_EQ(fresh.padY, w.padY);
            EXPECT_FLOAT_EQ(fresh.padWidth, w.padWidth);
            EXPECT_FLOAT_EQ(fresh.padX, w.padX);
            for (int i = 0; i < 96; ++i) {
                const float h = fresh.terrain[static_cast<std::size_t>(i)];
                // Heights pass through sines and several roundings, so they are compared with a
                // small tolerance. The pad samples further down are compared exactly, since they
                // are assigned from padY and not calculated.
                EXPECT_NEAR(h, w.terrain[i], 1e-3f) << "sample " << i;
                EXPECT_GE(h, 250.f);
                EXPECT_LE(h, 352.f);
                // Strictly within 0.5 w + 6 of the pad's centre: exactly level.
                const float x = LunaLanderMode::sampleX(i);
                if (std::abs(x - fresh.padX) < 0.5f * fresh.padWidth + 6.f) {
                    EXPECT_EQ(h, fresh.padY) << "sample " << i;
                }
            }
            ASSERT_EQ(fresh.surfaceRocks.size(), w.rocks.size());
            for (std::size_t i = 0; i < w.rocks.size(); ++i) {
                const LunaLanderMode::SurfaceRock& got = fresh.surfaceRocks[i];
                EXPECT_FLOAT_EQ(got.x, w.rocks[i].x);
                EXPECT_NEAR(got.y, w.rocks[i].y, 1e-3f);
                EXPECT_FLOAT_EQ(got.width, w.rocks[i].width);
                EXPECT_FLOAT_EQ(got.height, w.rocks[i].height);
                EXPECT_EQ(got.kind, w.rocks[i].kind);
                EXPECT_GE(std::abs(got.x - fresh.padX), 0.65f * fresh.padWidth);
            }
            ASSERT_EQ(fresh.stars.size(), w.stars.size());
            for (std::size_t i = 0; i < w.stars.size(); ++i) {
                EXPECT_FLOAT_EQ(fresh.stars[i].x, w.stars[i].x);
                EXPECT_FLOAT_EQ(fresh.stars[i].y, w.stars[i].y);
                EXPECT_FLOAT_EQ(fresh.stars[i].brightness, w.stars[i].brightness);
                EXPECT_FLOAT_EQ(fresh.stars[i].phase, w.stars[i].phase);
            }
            ASSERT_EQ(fresh.dust.size(), w.dust.size());
            for (std::size_t i = 0; i < w.dust.size(); ++i) {
                EXPECT_FLOAT_EQ(fresh.dust[i].x, w.dust[i].x);
                EXPECT_FLOAT_EQ(fresh.dust[i].y, w.dust[i].y);
                EXPECT_FLOAT_EQ(fresh.dust[i].drift, w.dust[i].drift);
                EXPECT_FLOAT_EQ(fresh.dust[i].radius, w.dust[i].radius);
                EXPECT_FLOAT_EQ(fresh.dust[i].alpha, w.dust[i].alpha);
            }
            EXPECT_FLOAT_EQ(fresh.wind, w.wind);
            // The target starts equal to the wind, so the wind holds its value until the timer
            // runs out and a new target is drawn.
            EXPECT_EQ(fresh.windTarget, fresh.wind);
            EXPECT_FLOAT_EQ(fresh.windTimer, w.windTimer);
            EXPECT_FLOAT_EQ(fresh.shipVel.x, w.shipVx);
            EXPECT_EQ(fresh.shipVel.y, 8.f);
            EXPECT_EQ(fresh.shipPos, sf::Vector2f(320.f, 40.f));
        }
    }
}

// Worlds whose draws put a terrain sample exactly 0.5 padWidth + 6 from the
// pad's centre, or a rock try exactly 0.65 padWidth from it (in float, as the
// world computes them): neither is strictly within, so the sample keeps its
// blended height and the rock stands.
TEST_F(LunaLanderTest, TiesAtTheFlatteningAndTheRockSkipStayOutside) {
    for (const unsigned seed : {82910u, 221588u}) {
        SCOPED_TRACE(seed);
        const ReplayedWorld w = replayWorld(seed);
        std::srand(seed);
        m.begin(3);
        int ties = 0;
        for (int i = 0; i < 96; ++i) {
            const float d = std::abs(LunaLanderMode::sampleX(i) - m.padX);
            // The exact float comparison is intended: the test is about the sample that sits
            // precisely on the limit, so a tolerance would let in samples that are merely close.
            if (d != 0.5f * m.padWidth + 6.f)
                continue;
            ++ties;
            EXPECT_NE(m.terrain[static_cast<std::size_t>(i)], m.padY) << "sample " << i;
            EXPECT_NEAR(m.terrain[static_cast<std::size_t>(i)], w.terrain[static_cast<std::size_t>(i)],
                        1e-3f);
            // The neighbour one step nearer the pad must be level: i + 1 when the sample is left
            // of the centre, i - 1 when it is right of it. Samples are about 6.7 px apart, so that
            // neighbour is clearly inside the limit.
            EXPECT_EQ(m.terrain[static_cast<std::size_t>(i + (LunaLanderMode::sampleX(i) < m.padX ? 1 : -1))],
                      m.padY);
        }
        // Guards the chosen seeds. If the draws changed, a seed might no longer give a tie, and
        // the loop above would then pass without having checked anything.
        EXPECT_EQ(ties, 1);
    }
    for (const unsigned seed : {292383u, 298279u, 596633u}) {
        SCOPED_TRACE(seed);
        const ReplayedWorld w = replayWorld(seed);
        std::srand(seed);
        m.begin(3);
        ASSERT_EQ(m.surfaceRocks.size(), w.rocks.size());
        const auto onEdge = [&](const LunaLanderMode::SurfaceRock& r) {
            return std::abs(r.x - m.padX) == 0.65f * m.padWidth;
        };
        // The rock on the edge has to exist and be the only one. Were the skip to include the
        // limit itself, the rock would be dropped and the count would be 0.
        EXPECT_EQ(std::count_if(m.surfaceRocks.begin(), m.surfaceRocks.end(), onEdge), 1);
    }
}

TEST_F(LunaLanderTest, EachPlanetHasItsPaletteWordAndCounts) {
    // Ties the counts and colours to the planet's enum name. The replay test knows planets only by
    // the number drawn, so a swap of two enum names would pass there and fail here.
    struct Case {
        Planet planet;
        const char* word;
        sf::Color skyTop, skyBottom, ground, groundDark, accent;
        std::size_t stars, dust;
    };
    const Case cases[] = {
        {Planet::Earthlike,
         "EARTHLIKE",
         {18, 48, 110},
         {120, 170, 210},
         {86, 130, 70},
         {48, 72, 42},
         {70, 210, 140},
         28,
         48},
        {Planet::Marslike,
         "MARSLIKE",
         {55, 22, 18},
         {190, 100, 55},
         {170, 95, 60},
         {95, 45, 30},
         {255, 180, 80},
         40,
         48},
        {Planet::Moonlike,
         "MOONLIKE",
         {2, 4, 14},
         {28, 32, 55},
         {150, 148, 142},
         {70, 68, 64},
         {160, 220, 255},
         70,
         24},
    };
    for (const Case& c : cases) {
        startOn(c.planet);
        EXPECT_STREQ(m.planetWord(), c.word);
        EXPECT_EQ(m.skyTopColor, c.skyTop);
        EXPECT_EQ(m.skyBottomColor, c.skyBottom);
        EXPECT_EQ(m.groundColor, c.ground);
        EXPECT_EQ(m.groundDarkColor, c.groundDark);
        EXPECT_EQ(m.accentColor, c.accent);
        EXPECT_EQ(m.stars.size(), c.stars);
        EXPECT_EQ(m.dust.size(), c.dust);
    }
}

TEST_F(LunaLanderTest, BeginStartsAFreshRunButLeavesTheRockTimer) {
    start();
    // The fields get values a new run must not have, so a check below can only pass if begin
    // really resets the field. The rock timer is the exception: its 0.4 s must survive, so a later
    // run does not start with an immediate rock as the first one does.
    m.rockTimer = 0.4f;
    m.score = 300;
    m.landingBonusGiven = true;
    m.shipState = ShipState::Landed;
    m.orbitTimer = 0.7f;
    m.fireCooldown = 0.1f;
    m.animTime = 9.f;
    m.thrusting = true;
    m.thrustDir = {0.f, -1.f};
    m.rocks.push_back({});
    m.shots.push_back({});
    m.particles.burst({10.f, 10.f}, 5, sf::Color::Red);
    m.begin(2);
    EXPECT_EQ(m.rockTimer, 0.4f);
    EXPECT_EQ(m.score, 0);
    EXPECT_EQ(m.lives, 2);
    EXPECT_FALSE(m.landingBonusGiven);
    EXPECT_EQ(m.shipState, ShipState::Descending);
    EXPECT_EQ(m.orbitTimer, -1.f);
    EXPECT_EQ(m.fireCooldown, 0.f);
    EXPECT_EQ(m.animTime, 0.f);
    EXPECT_FALSE(m.thrusting);
    EXPECT_EQ(m.thrustDir, sf::Vector2f(0.f, 0.f));
    EXPECT_TRUE(m.rocks.empty());
    EXPECT_TRUE(m.shots.empty());
    EXPECT_TRUE(m.particles.particles.empty());
    EXPECT_EQ(m.fuel, 100.f);
    EXPECT_FLOAT_EQ(m.invulnerableTimer, 1.2f);

    // The first run after construction drops its first rock in its first
    // update; the rock timer then holds 0.32 to 0.85 s.
    LunaLanderMode fresh;
    std::srand(3);
    fresh.begin(3);
    fresh.update(1.f / 60.f, nullptr);
    ASSERT_EQ(fresh.rocks.size(), 1u);
    EXPECT_GE(fresh.rockTimer, 0.32f);
    EXPECT_LE(fresh.rockTimer, 0.85f);

    // dismiss empties everything the run filled.
    fresh.dismiss();
    EXPECT_TRUE(fresh.rocks.empty() && fresh.shots.empty() && fresh.particles.particles.empty());
    EXPECT_TRUE(fresh.surfaceRocks.empty() && fresh.stars.empty() && fresh.dust.empty());
}

TEST_F(LunaLanderTest, GroundHeightInterpolatesBetweenSamplesAndHoldsTheEnds) {
    for (int i = 0; i < 96; ++i)
        m.terrain[static_cast<std::size_t>(i)] = 300.f;
    // The chosen samples differ clearly from the flat 300, so a wrong result shows which samples
    // were mixed.
    m.terrain[0] = 260.f;
    m.terrain[10] = 250.f;
    m.terrain[11] = 350.f;
    m.terrain[95] = 340.f;
    struct Case {
        float x, h;
    };
    const float x10 = 640.f * 10.f / 95.f;
    const float step = 640.f / 95.f;
    // Between samples 10 and 11 the ground rises from 250 to 350, so a quarter of a step gives 250
    // + 0.25 x 100 = 275. Half a step from the left end gives (260 + 300) / 2 = 280. Positions
    // beyond either end take the end sample, and a NaN position takes the first one.
    const Case cases[] = {
        {-50.f, 260.f},
        {0.f, 260.f},
        {0.5f * step, 280.f},
        {x10, 250.f},
        {x10 + 0.25f * step, 275.f},
        {x10 + 0.5f * step, 300.f},
        {x10 + step, 350.f},
        {640.f, 340.f},
        {700.f, 340.f},
        {std::numeric_limits<float>::quiet_NaN(), 260.f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(m.groundHeightAt(c.x), c.h, 0.01f) << c.x;
}

// ---------------------------------------------------------------------------
// touchdown

// The ship's feet on the ground with a velocity, in a frame of no time: only
// the ground test acts.
TEST_F(LunaLanderTest, TouchdownLandsOnlyInsideEveryLimit) {
    struct Case {
        const char* name;
        float vx, vy;
        float dx; // from the pad's centre, in half pad widths
        ShipState state;
        float groundShift; // added to the ground under the ship
        bool lands;
        bool tooFast;
    };
    // The limits are strict: vertical speed below 22 in either direction, sideways below 28, total
    // below 32, within half a pad width of the centre, and ground less than 3 px off pad level.
    // The speed pairs keep each component under its own limit: 25.6 and 19.2 give sqrt(655.36 +
    // 368.64) = 32, so only the total rejects them. The tooFast column covers speed alone; a slow
    // ship off the pad crashes with it false.
    const Case cases[] = {
        {"still, centre", 0.f, 0.f, 0.f, ShipState::Descending, 0.f, true, false},
        {"21.99 down", 0.f, 21.99f, 0.f, ShipState::Descending, 0.f, true, false},
        {"22 down", 0.f, 22.f, 0.f, ShipState::Descending, 0.f, false, true},
        {"22 up", 0.f, -22.f, 0.f, ShipState::Descending, 0.f, false, true},
        {"27.9 sideways", 27.9f, 0.f, 0.f, ShipState::Descending, 0.f, true, false},
        {"28 sideways", 28.f, 0.f, 0.f, ShipState::Descending, 0.f, false, true},
        {"-28 sideways", -28.f, 0.f, 0.f, ShipState::Descending, 0.f, false, true},
        {"speed 31.9", 25.52f, 19.14f, 0.f, ShipState::Descending, 0.f, true, false},
        {"speed 32", 25.6f, 19.2f, 0.f, ShipState::Descending, 0.f, false, true},
        {"just inside the left edge", 0.f, 10.f, -0.999f, ShipState::Descending, 0.f, true, false},
        {"on the left edge", 0.f, 10.f, -1.f, ShipState::Descending, 0.f, false, false},
        {"on the right edge", 0.f, 10.f, 1.f, ShipState::Descending, 0.f, false, false},
        {"just inside the right edge", 0.f, 10.f, 0.999f, ShipState::Descending, 0.f, true, false},
        {"far off the pad", 0.f, 5.f, 4.f, ShipState::Descending, 0.f, false, false},
        {"pad ground 2.9 off level", 0.f, 5.f, 0.f, ShipState::Descending, 2.9f, true, false},
        {"pad ground 3 off level", 0.f, 5.f, 0.f, ShipState::Descending, 3.f, false, false},
        {"back down while launching", 0.f, 5.f, 0.f, ShipState::Launching, 0.f, false, false},
    };
    SoundFx& sfx = sound();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start(3);
        // Raises or lowers the whole ground but leaves padY alone, so the ground under the ship
        // differs from the pad's level by exactly the shift.
        for (float& h : m.terrain)
            h += c.groundShift;
        const float x = m.padX + c.dx * m.padWidth / 2.f;
        // A ship's position is 7 px above its feet. It is put on the shifted ground, yet a landing
        // must snap it to padY - 7.
        m.shipPos = {x, m.groundHeightAt(x) - 7.f};
        m.shipVel = {c.vx, c.vy};
        m.shipState = c.state;
        // Less than full, so that the refill to 100 can be seen both after a landing and on the
        // new ship after a crash.
        m.fuel = 40.f;
        EXPECT_EQ(m.tooFast(), c.tooFast);
        // Makes sure that the rounded float speed is exactly 32; a value slightly to either side
        // would not test the limit.
        if (std::string(c.name) == "speed 32") {
            ASSERT_EQ(m.speed(), 32.f);
        }
        const int voice = sfx.nextVoice;
        m.update(0.f, &sfx);
        if (c.lands) {
            EXPECT_EQ(m.shipState, ShipState::Landed);
            EXPECT_EQ(m.score, 80);
            EXPECT_EQ(m.lives, 3);
            EXPECT_EQ(m.shipVel, sf::Vector2f(0.f, 0.f));
            EXPECT_EQ(m.shipPos, sf::Vector2f(x, m.padY - 7.f));
            EXPECT_EQ(m.fuel, 100.f);
            ASSERT_EQ(m.particles.particles.size(), 16u);
            EXPECT_EQ(m.particles.particles[0].pos, m.shipPos);
            // The sound is checked only where the sound effects are ready, so the rest of the case
            // still runs without them.
            if (sfx.ready) {
                EXPECT_EQ(soundsPlayedSince(sfx, voice), std::vector<SoundFx::Id>{SoundFx::Wave});
            }
        } else {
            EXPECT_EQ(m.shipState, ShipState::Descending); // a new ship
            EXPECT_EQ(m.score, 0);
            EXPECT_EQ(m.lives, 2);
            EXPECT_EQ(m.shipPos, sf::Vector2f(320.f, 40.f));
            EXPECT_EQ(m.fuel, 100.f);
            EXPECT_FLOAT_EQ(m.invulnerableTimer, 1.2f);
            EXPECT_EQ(m.particles.particles.size(), 249u); // the big blast
            if (sfx.ready) {
                EXPECT_EQ(soundsPlayedSince(sfx, voice), std::vector<SoundFx::Id>{SoundFx::Explode});
            }
        }
    }
}

TEST_F(LunaLanderTest, TheFirstLandingPaysALifeInTheNextUpdateOncePerRun) {
    start(2);
    SoundFx& sfx = sound();
    placeOnPad();
    m.update(0.f, &sfx);
    ASSERT_EQ(m.shipState, ShipState::Landed);
    EXPECT_EQ(m.score, 80);
    EXPECT_EQ(m.lives, 2);

    // Removes the 16 particles of the touchdown, so the 20 counted below come from the bonus
    // alone.
    m.particles.clear();
    m.fuel = 30.f;
    int voice = sfx.nextVoice;
    m.update(kFrame, &sfx);
    // The bonus adds 100 to the 80 paid at touchdown. It comes one update later, which is why the
    // lives were still 2 above.
    EXPECT_EQ(m.score, 180);
    EXPECT_EQ(m.lives, 3);
    EXPECT_TRUE(m.landingBonusGiven);
    EXPECT_EQ(m.fuel, 100.f);
    EXPECT_EQ(m.particles.particles.size(), 20u); // confetti at the ship
    if (sfx.ready) {
        EXPECT_EQ(soundsPlayedSince(sfx, voice), std::vector<SoundFx::Id>{SoundFx::Life});
    }
    // Standing there: nothing moves, nothing more is paid, fire does nothing.
    const sf::Vector2f stand = m.shipPos;
    pad.keys[Key::Space] = true;
    for (int f = 0; f < 30; ++f)
        m.update(kFrame, &sfx);
    EXPECT_EQ(m.shipPos, stand);
    EXPECT_EQ(m.score, 180);
    EXPECT_EQ(m.lives, 3);
    EXPECT_TRUE(m.shots.empty());
    pad.keys[Key::Space] = false;

    // Up launches: climbing at 20 px/s.
    pad.keys[Key::W] = true;
    m.update(kFrame, &sfx);
    EXPECT_EQ(m.shipState, ShipState::Launching);
    EXPECT_EQ(m.shipVel, sf::Vector2f(0.f, -20.f));
    EXPECT_EQ(m.shipPos, stand);
    pad.keys[Key::W] = false;

    // Sinking back onto the pad while launching crashes; the new ship must
    // land again, and up does not launch it.
    m.shipPos = {m.padX, m.padY - 7.f};
    // At 3 px/s this would be a gentle landing. It crashes because only a descending ship may
    // land, and it takes the lives from 3 back to 2.
    m.shipVel = {0.f, 3.f};
    m.update(0.f, &sfx);
    EXPECT_EQ(m.lives, 2);
    EXPECT_EQ(m.shipState, ShipState::Descending);
    pad.keys[Key::W] = true;
    for (int f = 0; f < 5; ++f)
        m.update(kFrame, &sfx);
    EXPECT_EQ(m.shipState, ShipState::Descending);
    pad.keys[Key::W] = false;

    // A later landing pays its 80, and no life.
    placeOnPad();
    m.update(0.f, &sfx);
    ASSERT_EQ(m.shipState, ShipState::Landed);
    // 180 + 80 = 260. The crash did not clear landingBonusGiven, so the following update adds
    // neither the 100 points nor a life.
    EXPECT_EQ(m.score, 260);
    voice = sfx.nextVoice;
    m.update(kFrame, &sfx);
    EXPECT_EQ(m.score, 260);
    EXPECT_EQ(m.lives, 2);
    if (sfx.ready) {
        EXPECT_TRUE(soundsPlayedSince(sfx, voice).empty());
    }
}

// A ship that touched down with thrust held keeps its thrust flags while it
// stands; up through the stick launches it too.
TEST_F(LunaLanderTest, ALandedShipKeepsItsTouchdownThrustAndTheStickLaunchesIt) {
    start();
    placeOnPad();
    // Just under the limit of 22. The frame time is zero, so D sets the thrust flags but adds no
    // speed that could spoil the landing.
    m.shipVel = {0.f, 21.f};
    pad.keys[Key::D] = true;
    m.update(0.f, nullptr);
    ASSERT_EQ(m.shipState, ShipState::Landed);
    EXPECT_TRUE(m.thrusting);
    EXPECT_EQ(m.thrustDir, sf::Vector2f(1.f, 0.f));
    pad.keys[Key::D] = false;
    for (int f = 0; f < 10; ++f)
        m.update(kFrame, nullptr);
    EXPECT_TRUE(m.thrusting);
    EXPECT_EQ(m.thrustDir, sf::Vector2f(1.f, 0.f));

    plugPad();
    // Negative Y is up on the stick. The axis is set before Pad::update so that the poll sees it,
    // and the mode is updated last.
    pad.joysticks[0].axis[sf::Joystick::Y] = -80.f;
    Pad::update();
    m.update(kFrame, nullptr);
    EXPECT_EQ(m.shipState, ShipState::Launching);
}

// ---------------------------------------------------------------------------
// orbit

TEST_F(LunaLanderTest, OrbitFreezesTheFieldAndPaysSevenHundredAfterOnePointFiveSeconds) {
    start(2);
    SoundFx& sfx = sound();
    m.shipState = ShipState::Launching;
    // Climbing at 30 px/s moves the ship 0.5 px in a frame, from 20.4 to about 19.9, just past the
    // orbit height of 20. The rock and the shot below are placed far from the ship and from each
    // other so that neither hits anything.
    m.shipPos = {300.f, 20.4f};
    m.shipVel = {5.f, -30.f};
    m.rocks.push_back({{100.f, 100.f}, {0.f, 80.f}, 6.f, 0.f, 50.f, 7, true});
    m.shots.push_back({{500.f, 150.f}, {0.f, -280.f}, 1.f, true});
    m.fireCooldown = 0.f;
    const int voice = sfx.nextVoice;
    m.update(kFrame, &sfx);
    ASSERT_EQ(m.shipState, ShipState::Orbit);
    EXPECT_FLOAT_EQ(m.orbitTimer, 1.5f);
    EXPECT_EQ(m.score, 0);
    if (sfx.ready) {
        EXPECT_EQ(soundsPlayedSince(sfx, voice), std::vector<SoundFx::Id>{SoundFx::Life});
    }
    EXPECT_EQ(m.particles.particles.size(), 40u);

    m.rockTimer = 0.01f; // due, yet no rock comes
    // A copy of the whole mode taken on entering orbit; later checks compare against it to tell
    // what stood still from what moved on.
    const LunaLanderMode frozen = m;
    // Thrust and fire are held throughout, and the wind timer is nearly out. The keys must have no
    // effect, while the wind must still draw a new target.
    pad.keys[Key::W] = true;
    pad.keys[Key::D] = true;
    pad.keys[Key::Space] = true;
    m.windTimer = 0.01f;
    int frames = 0;
    // The cap of 200 frames ends the loop even if orbit never finishes. 1.5 s at 60 frames a
    // second is 90, with one frame of slack for rounding in the timer.
    while (!m.finished && frames < 200) {
        m.update(kFrame, &sfx);
        ++frames;
        if (!m.finished) {
            EXPECT_EQ(m.score, 0);
        }
    }
    EXPECT_NEAR(frames, 90, 1);
    EXPECT_TRUE(m.finished);
    EXPECT_TRUE(m.won);
    EXPECT_EQ(m.score, 700);
    EXPECT_EQ(m.lives, 2);
    // Frozen: the ship, the rocks, the shots, the fuel and the rock timer.
    EXPECT_EQ(m.shipPos, frozen.shipPos);
    EXPECT_EQ(m.shipVel, frozen.shipVel);
    EXPECT_EQ(m.fuel, frozen.fuel);
    EXPECT_EQ(m.rockTimer, frozen.rockTimer);
    ASSERT_EQ(m.rocks.size(), 1u);
    EXPECT_EQ(m.rocks[0].pos, frozen.rocks[0].pos);
    ASSERT_EQ(m.shots.size(), 1u);
    EXPECT_EQ(m.shots[0].pos, frozen.shots[0].pos);
    EXPECT_EQ(m.thrustDir, frozen.thrustDir);
    // Moving on: the clock, the wind (a new target was drawn), the dust and
    // the particles.
    EXPECT_GT(m.animTime, frozen.animTime + 1.4f);
    EXPECT_NE(m.windTarget, frozen.windTarget);
    EXPECT_NE(m.wind, frozen.wind);
    EXPECT_NE(m.dust[0].x, frozen.dust[0].x);
    EXPECT_LT(m.particles.particles.size(), 40u);
}

TEST_F(LunaLanderTest, OrbitNeedsALaunchAndAClimbAboveTwenty) {
    struct Case {
        ShipState state;
        float y, vy;
        bool orbit;
    };
    // The frame's motion lifts the ship by about 0.5 px.
    const Case cases[] = {
        {ShipState::Launching, 20.4f, -30.f, true},
        {ShipState::Launching, 20.8f, -30.f, false},
        {ShipState::Descending, 19.f, -30.f, false},
        {ShipState::Launching, 10.f, 0.5f, false}, // falling back
    };
    for (const Case& c : cases) {
        start();
        m.shipState = c.state;
        m.shipPos = {300.f, c.y};
        m.shipVel = {0.f, c.vy};
        m.update(kFrame, nullptr);
        EXPECT_EQ(m.shipState == ShipState::Orbit, c.orbit) << c.y << " " << c.vy;
        EXPECT_EQ(m.orbitTimer >= 0.f, c.orbit);
    }
}

// ---------------------------------------------------------------------------
// losing ships

TEST_F(LunaLanderTest, ARockHitKillsTheShipNotTheRockAndANewShipLetsRocksPass) {
    struct Case {
        float distance; // from the rock's centre, radius 5
        float shield;
        bool hit;
    };
    // The ship counts as a circle of radius 6, so with this rock the reach is 5 + 6 = 11, and
    // exactly 11 does not touch. With a frame of no time even a shield of 0.0001 s is still
    // running and blocks the hit.
    const Case cases[] = {
        {10.99f, 0.f, true}, {11.f, 0.f, false}, {0.f, 0.5f, false}, {0.f, 0.f, true}, {3.f, 0.0001f, false},
    };
    SoundFx& sfx = sound();
    for (const Case& c : cases) {
        start(3);
        m.shipPos = {300.f, 150.f};
        m.shipVel = {0.f, 0.f};
        m.invulnerableTimer = c.shield;
        m.rocks.push_back({{300.f + c.distance, 150.f}, {0.f, 60.f}, 5.f, 0.f, 0.f, 11, true});
        const int voice = sfx.nextVoice;
        m.update(0.f, &sfx);
        EXPECT_EQ(m.lives, c.hit ? 2 : 3) << c.distance << " " << c.shield;
        ASSERT_EQ(m.rocks.size(), 1u);
        EXPECT_TRUE(m.rocks[0].alive);
        if (c.hit) {
            EXPECT_EQ(m.shipPos, sf::Vector2f(320.f, 40.f));
            EXPECT_FLOAT_EQ(m.invulnerableTimer, 1.2f);
            EXPECT_EQ(m.particles.particles.size(), 684u);
            // The blast belongs where the ship was hit. The first particle must therefore be at
            // the old position, although the ship itself has already been moved to the start.
            EXPECT_EQ(m.particles.particles[0].pos, sf::Vector2f(300.f, 150.f));
            if (sfx.ready) {
                EXPECT_EQ(soundsPlayedSince(sfx, voice), std::vector<SoundFx::Id>{SoundFx::Explode});
            }
        }
    }

    // The new ship is shielded for 1.2 s: a rock parked on it passes until
    // then, and hits in the first frame after.
    start(3);
    m.rocks.push_back({{320.f, 40.f}, {0.f, 0.f}, 5.f, 0.f, 0.f, 11, true});
    m.shipPos = {320.f, 40.f};
    m.shipVel = {0.f, 0.f};
    m.update(0.f, nullptr);
    ASSERT_EQ(m.lives, 2);
    int frames = 0;
    while (m.lives == 2 && frames < 200) {
        // Ship and rock both move during an update, so the rock is put back on the ship before
        // each one. 1.2 s is 72 shielded frames, and the hit falls in the 73rd.
        m.rocks[0].pos = m.shipPos;
        m.rocks[0].vel = {0.f, 0.f};
        m.update(kFrame, nullptr);
        ++frames;
    }
    EXPECT_NEAR(frames, 73, 1); // 1.2 s shielded, hit in the frame after
    EXPECT_EQ(m.lives, 1);

    // The last life: the run ends at once, as not won.
    m.rocks[0].pos = m.shipPos;
    // The hit just before gave the new ship a fresh shield, which must be cleared or this rock
    // would pass through as well.
    m.invulnerableTimer = 0.f;
    m.update(0.f, nullptr);
    EXPECT_TRUE(m.finished);
    EXPECT_FALSE(m.won);
    EXPECT_EQ(m.lives, 0);
}

TEST_F(LunaLanderTest, DriftingOffASideCostsALifeSilently) {
    struct Case {
        float x;
        bool lost;
    };
    // The field reaches 20 px beyond both sides, and a ship exactly on -20 or 660 is still in
    // play.
    const Case cases[] = {{-20.5f, true}, {-20.f, false}, {660.f, false}, {660.5f, true}, {900.f, true}};
    SoundFx& sfx = sound();
    for (const Case& c : cases) {
        start(3);
        m.shipPos = {c.x, 100.f};
        m.shipVel = {0.f, 0.f};
        const int voice = sfx.nextVoice;
        m.update(0.f, &sfx);
        EXPECT_EQ(m.lives, c.lost ? 2 : 3) << c.x;
        // Holds for the lost ships too: unlike a crash or a rock hit, leaving the field starts no
        // sound.
        EXPECT_EQ(sfx.nextVoice, voice) << "no sound";
        if (c.lost) {
            EXPECT_EQ(m.shipPos, sf::Vector2f(320.f, 40.f));
            ASSERT_EQ(m.particles.particles.size(), 684u);
            EXPECT_EQ(m.particles.particles[0].pos, sf::Vector2f(c.x, 100.f));
        }
    }
    start(1);
    m.shipPos = {700.f, 100.f};
    m.update(0.f, nullptr);
    EXPECT_TRUE(m.finished);
    EXPECT_FALSE(m.won);
    EXPECT_EQ(m.lives, 0);
}

TEST_F(LunaLanderTest, ACrashOnTheLastLifeEndsTheRunWhereTheShipStood) {
    start(1);
    const float x = m.padX + 3.f * m.padWidth; // off the pad
    // The feet are 7 px below the position, so 6 px above the ground puts them 1 px into it and
    // the crash comes in this update.
    m.shipPos = {x, m.groundHeightAt(x) - 6.f};
    m.shipVel = {0.f, 10.f};
    m.update(kFrame, nullptr);
    EXPECT_TRUE(m.finished);
    EXPECT_FALSE(m.won);
    EXPECT_EQ(m.lives, 0);
    // With no lives left there is no new ship, so the position stays at the crash instead of
    // jumping to the start.
    EXPECT_NEAR(m.shipPos.x, x, 0.1f);
    EXPECT_EQ(m.particles.particles.size(), 249u);
    // Nothing after that: updates and events change nothing.
    const LunaLanderMode over = m;
    for (int f = 0; f < 20; ++f) {
        m.handleEvent(keyEvent(Key::W));
        m.update(kFrame, nullptr);
    }
    EXPECT_EQ(m.lives, 0);
    EXPECT_EQ(m.shipPos, over.shipPos);
    EXPECT_EQ(m.particles.particles.size(), over.particles.particles.size());
}

// ---------------------------------------------------------------------------
// thrust

TEST_F(LunaLanderTest, KeysOverrideTheStickPerAxisWithDownAndRightWinning) {
    struct Case {
        const char* name;
        std::vector<Key> keys;
        float stickX, stickY; // -100..100
        sf::Vector2f dir;
        float length; // of the input, for the fuel it burns
    };
    // A diagonal is brought back to length 1, so each axis gets 0.707 and two keys do not push
    // harder than one.
    const float d = 1.f / std::sqrt(2.f);
    const Case cases[] = {
        {"nothing", {}, 0.f, 0.f, {0.f, 0.f}, 0.f},
        {"W", {Key::W}, 0.f, 0.f, {0.f, -1.f}, 1.f},
        {"Up arrow", {Key::Up}, 0.f, 0.f, {0.f, -1.f}, 1.f},
        {"W and S: down", {Key::W, Key::S}, 0.f, 0.f, {0.f, 1.f}, 1.f},
        {"A and D: right", {Key::A, Key::D}, 0.f, 0.f, {1.f, 0.f}, 1.f},
        {"W and D: diagonal", {Key::W, Key::D}, 0.f, 0.f, {d, -d}, std::sqrt(2.f)},
        {"stick alone", {}, 100.f, 0.f, {1.f, 0.f}, 1.f},
        {"stick half down", {}, 0.f, 64.f, {0.f, 1.f}, 0.5f},
        {"key overrides its axis only", {Key::W}, -100.f, 0.f, {-d, -d}, std::sqrt(2.f)},
        {"key replaces the stick on its axis", {Key::Left}, 100.f, 0.f, {-1.f, 0.f}, 1.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start();
        releaseAll();
        if (c.stickX != 0.f || c.stickY != 0.f) {
            plugPad();
            pad.joysticks[0].axis[sf::Joystick::X] = c.stickX;
            pad.joysticks[0].axis[sf::Joystick::Y] = c.stickY;
            Pad::update();
        }
        for (const Key k : c.keys)
            pad.keys[k] = true;
        m.shipPos = {300.f, 100.f};
        m.shipVel = {0.f, 0.f};
        m.fuel = 50.f;
        const float dt = 0.05f;
        m.update(dt, nullptr);
        EXPECT_EQ(m.thrusting, c.length > 0.f);
        EXPECT_NEAR(m.thrustDir.x, c.dir.x, 1e-3f);
        EXPECT_NEAR(m.thrustDir.y, c.dir.y, 1e-3f);
        // Fuel burns by the length of the raw input, while thrust uses the unit direction. W and D
        // together burn 9 x 1.414 x 0.05 = 0.64 for the same push as one key, and the half-tilted
        // stick burns 0.225 for a full push.
        EXPECT_NEAR(m.fuel, 50.f - 9.f * c.length * dt, 1e-2f);
        // Thrust 55 px/s^2 along the unit direction, then gravity and drag.
        const float k = 1.f - 0.08f * dt;
        EXPECT_NEAR(m.shipVel.x, (c.dir.x * 55.f * dt) * k, 1e-3f);
        EXPECT_NEAR(m.shipVel.y, (c.dir.y * 55.f * dt + 28.f * dt) * k, 1e-3f);
        if (c.length > 0.f) {
            // The thruster's streaks and one spark, maybe an ember.
            EXPECT_GE(m.particles.particles.size(), 5u);
            EXPECT_LE(m.particles.particles.size(), 6u);
        }
        resetPad();
    }

    // Without fuel there is no thrust, and the flags clear.
    start();
    // The flags are set by hand first, so the checks show that an update without fuel clears them
    // even while W is held.
    m.fuel = 0.f;
    m.thrusting = true;
    m.thrustDir = {1.f, 0.f};
    pad.keys[Key::W] = true;
    m.update(kFrame, nullptr);
    EXPECT_FALSE(m.thrusting);
    EXPECT_EQ(m.thrustDir, sf::Vector2f(0.f, 0.f));
    EXPECT_EQ(m.fuel, 0.f);
}

TEST_F(LunaLanderTest, AnUnpluggedPadLeavesTheStickAtRest) {
    start();
    plugPad();
    pad.joysticks[0].axis[sf::Joystick::X] = 100.f;
    Pad::update();
    m.update(kFrame, nullptr);
    EXPECT_TRUE(m.thrusting);
    // The device's axis still reads 100 after the unplug. Only the connected flag changes, so the
    // stick must come to rest because of that flag.
    pad.joysticks[0].connected = false;
    Pad::update();
    m.update(kFrame, nullptr);
    EXPECT_FALSE(m.thrusting);
    EXPECT_EQ(m.thrustDir, sf::Vector2f(0.f, 0.f));
}

// ---------------------------------------------------------------------------
// shots

TEST_F(LunaLanderTest, ShotsAlwaysClimbWhicheverWayTheInputPoints) {
    struct Case {
        const char* name;
        sf::Vector2f input;
        sf::Vector2f dir;
    };
    // A level or downward aim has its y replaced by -0.85 and is then scaled to length 1. For pure
    // right that divides by sqrt(1.7225) = 1.312, giving 0.762 and -0.648, or about 213 and -181
    // px/s at the shot speed of 280.
    const float side = 1.f / std::sqrt(1.f + 0.85f * 0.85f);
    // The two cases around 20 degrees show where the replacement stops: an upward part of 0.340
    // still becomes 0.85, while 0.370 is kept and only scaled. The input (0.07, 0.07) has length
    // 0.099 and counts as no direction, so that shot goes straight up.
    const Case cases[] = {
        {"none", {0.f, 0.f}, {0.f, -1.f}},
        {"below the dead zone", {0.07f, 0.07f}, {0.f, -1.f}},
        {"up", {0.f, -1.f}, {0.f, -1.f}},
        {"down", {0.f, 1.f}, {0.f, -1.f}},
        {"right", {1.f, 0.f}, {side, -0.85f * side}},
        {"left", {-1.f, 0.f}, {-side, -0.85f * side}},
        {"up and right", {0.6f, -0.8f}, {0.6f, -0.8f}},
        // Normalised first: (0.9404, -0.3401) points less than 20.5 degrees up.
        {"just below 20 degrees up", {0.94f, -0.34f}, {0.74186f, -0.67056f}},
        {"just above 20 degrees up", {0.93f, -0.37f}, {0.92915f, -0.36966f}},
        {"down and left",
         {-0.6f, 0.8f},
         {-0.6f / std::sqrt(0.36f + 0.7225f), -0.85f / std::sqrt(0.36f + 0.7225f)}},
    };
    SoundFx& sfx = sound();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start();
        m.shipPos = {200.f, 150.f};
        // Aim is read from thrustDir, so setting it and calling tryFire directly tests the aiming
        // without an update moving the ship.
        m.thrustDir = c.input;
        m.fuel = 50.f;
        const int voice = sfx.nextVoice;
        m.tryFire(&sfx);
        ASSERT_EQ(m.shots.size(), 1u);
        const LunaLanderMode::Shot& shot = m.shots[0];
        EXPECT_NEAR(shot.vel.x, 280.f * c.dir.x, 0.2f);
        EXPECT_NEAR(shot.vel.y, 280.f * c.dir.y, 0.2f);
        EXPECT_LT(shot.vel.y, 0.f);
        // The shot starts 10 px above the ship, whichever way it is aimed.
        EXPECT_EQ(shot.pos, sf::Vector2f(200.f, 140.f));
        EXPECT_FLOAT_EQ(shot.life, 1.1f);
        EXPECT_FLOAT_EQ(m.fireCooldown, 0.18f);
        EXPECT_FLOAT_EQ(m.fuel, 48.8f);
        ASSERT_EQ(m.particles.particles.size(), 4u);
        EXPECT_EQ(m.particles.particles[0].pos, shot.pos);
        if (sfx.ready) {
            EXPECT_EQ(soundsPlayedSince(sfx, voice), std::vector<SoundFx::Id>{SoundFx::Shoot});
        }
    }
    // Sideways climbs at about 40 degrees.
    EXPECT_NEAR(std::atan2(0.85f, 1.f) * 180.f / kPi, 40.4f, 0.1f);
}

TEST_F(LunaLanderTest, NoShotWhileLandedCoolingDownOrLowOnFuel) {
    struct Case {
        const char* name;
        ShipState state;
        float cooldown, fuel;
        bool fires;
    };
    // Firing needs 1.5 fuel, that amount included, but costs 1.2. A shot fired at the limit leaves
    // 0.3, so firing cannot take the fuel below zero.
    const Case cases[] = {
        {"descending", ShipState::Descending, 0.f, 50.f, true},
        {"launching", ShipState::Launching, 0.f, 50.f, true},
        {"landed", ShipState::Landed, 0.f, 50.f, false},
        {"cooling down", ShipState::Descending, 0.01f, 50.f, false},
        {"1.5 fuel", ShipState::Descending, 0.f, 1.5f, true},
        {"1.49 fuel", ShipState::Descending, 0.f, 1.49f, false},
    };
    for (const Case& c : cases) {
        start();
        m.shipState = c.state;
        m.fireCooldown = c.cooldown;
        m.fuel = c.fuel;
        m.tryFire(nullptr);
        EXPECT_EQ(m.shots.size(), c.fires ? 1u : 0u) << c.name;
    }
    // Parked: nothing.
    LunaLanderMode parked;
    parked.tryFire(nullptr);
    EXPECT_TRUE(parked.shots.empty());
}

TEST_F(LunaLanderTest, HeldFireShootsEveryCooldownAndTheStartingPressMayFireAtOnce) {
    // Enter held from the press that started the run: fire is automatic,
    // so the first update already shoots.
    pad.keys[Key::Enter] = true;
    start();
    m.shipPos = {300.f, 100.f};
    m.update(kFrame, nullptr);
    EXPECT_EQ(m.shots.size(), 1u);
    int fired = 1;
    for (int f = 0; f < 60; ++f) {
        const std::size_t before = m.shots.size();
        // The ship is put back each frame, otherwise it would fall for a second while firing.
        m.shipPos = {300.f, 100.f};
        m.shipVel = {0.f, 0.f};
        m.update(kFrame, nullptr);
        // A shot is counted when the list grows. 0.18 s is 10.8 frames, so shots come at frames 0,
        // 11, 22, 33, 44 and 55, six in total with the first.
        fired += m.shots.size() > before ? 1 : 0;
    }
    // One shot each 0.18 s: 11 frames apart at 60 frames a second.
    EXPECT_NEAR(fired, 6, 1);
    // Pad A and the right trigger fire as well.
    for (const bool trigger : {false, true}) {
        // Clears Enter and the input of the previous round, so the shot can only come from the
        // button or trigger under test.
        resetPad();
        start();
        plugPad();
        if (trigger)
            pad.joysticks[0].axis[sf::Joystick::R] = 100.f;
        else
            pad.joysticks[0].buttons[0] = true;
        m.update(kFrame, nullptr);
        EXPECT_EQ(m.shots.size(), 1u) << trigger;
    }
}

TEST_F(LunaLanderTest, AShotTakesTheFirstRockInReachAndPaysByItsSize) {
    start();
    m.shipPos = {100.f, 300.f};
    m.shots.push_back({{300.f, 100.f}, {0.f, 0.f}, 1.f, true});
    m.rocks.push_back({{300.f, 108.f}, {0.f, 0.f}, 5.f, 0.f, 0.f, 1, true}); // 8 = 5 + 3: out of reach
    m.rocks.push_back({{307.8f, 100.f}, {0.f, 0.f}, 7.9f, 0.f, 0.f, 2, true});
    // This rock is centred on the shot, nearer than the one before it, yet it survives: the first
    // rock in the list within reach takes the shot, not the closest.
    m.rocks.push_back({{300.f, 100.f}, {0.f, 0.f}, 10.f, 0.f, 0.f, 3, true});
    SoundFx& sfx = sound();
    const int voice = sfx.nextVoice;
    m.update(0.f, &sfx);
    EXPECT_TRUE(m.shots.empty());
    ASSERT_EQ(m.rocks.size(), 3u); // the shot-down rock leaves at the next rock step
    EXPECT_TRUE(m.rocks[0].alive);
    EXPECT_FALSE(m.rocks[1].alive);
    EXPECT_TRUE(m.rocks[2].alive);
    EXPECT_EQ(m.score, 23 + 25); // int(3 x 7.9) + 25
    EXPECT_EQ(m.particles.particles.size(), 67u);
    EXPECT_EQ(m.particles.particles[0].pos, sf::Vector2f(307.8f, 100.f));
    if (sfx.ready) {
        EXPECT_EQ(soundsPlayedSince(sfx, voice), std::vector<SoundFx::Id>{SoundFx::Hit});
    }
    // A frame of no time is enough to run the rock step, which drops the rock marked dead in the
    // update before.
    m.update(0.f, &sfx);
    EXPECT_EQ(m.rocks.size(), 2u);
}

TEST_F(LunaLanderTest, ShotsFlyWithTheWindAndDieOffTheFieldOrOld) {
    struct Case {
        sf::Vector2f pos;
        float life;
        bool lives;
    };
    // Sideways the shots move 10 x 0.05 = 0.5 px. From -19.6 that reaches -20.1 and from 659.6 it
    // reaches 660.1, both outside, while 659 ends at 659.5 and stays. From y = -19 the shot ends
    // at -33, above the field, and a life of 0.05 s is used up exactly by the step.
    const Case cases[] = {
        {{300.f, 100.f}, 1.f, true},   {{300.f, 100.f}, 0.05f, false}, {{300.f, -19.f}, 1.f, false},
        {{-19.6f, 100.f}, 1.f, false}, {{659.6f, 100.f}, 1.f, false},  {{659.f, 100.f}, 1.f, true},
    };
    for (const Case& c : cases) {
        start();
        m.shipPos = {100.f, 300.f};
        m.wind = 20.f;
        // Target and wind are made equal so that easing leaves the wind at 20 and the expected
        // drift can be worked out from it.
        m.windTarget = 20.f;
        // Moves 280 x 0.05 = 14 px up, and sideways by the wind's drift of the
        // velocity after the move.
        m.shots.push_back({c.pos, {c.pos.x < 0.f ? -10.f : 10.f, -280.f}, c.life, true});
        m.update(0.05f, nullptr);
        ASSERT_EQ(m.shots.size(), c.lives ? 1u : 0u) << c.pos.x << "," << c.pos.y;
        if (c.lives) {
            EXPECT_NEAR(m.shots[0].pos.y, c.pos.y - 14.f, 1e-3f);
            EXPECT_NEAR(m.shots[0].vel.x, 10.f + 0.15f * 20.f * 0.05f, 1e-4f);
        }
    }
}

// ---------------------------------------------------------------------------
// rocks, wind and dust

TEST_F(LunaLanderTest, RocksSpawnFromTheirDrawsFallWithTheWindAndSmashOnTheGround) {
    for (const unsigned seed : {2u, 17u, 99u}) {
        start();
        m.wind = 10.f;
        // The sequence is recorded before srand sets the seed again, so spawnRock starts from the
        // first draw whatever the recording did to the generator.
        const std::vector<int> s = randSequence(seed, 8);
        std::srand(seed);
        m.spawnRock();
        ASSERT_EQ(m.rocks.size(), 1u);
        const LunaLanderMode::FallingRock& r = m.rocks[0];
        EXPECT_FLOAT_EQ(r.pos.x, 10.f + 620.f * unitOf(s[0]));
        EXPECT_EQ(r.pos.y, -12.f);
        // The extra 3.5 is the share of the wind a new rock starts with, 0.35 x 10.
        EXPECT_FLOAT_EQ(r.vel.x, 50.f * unitOf(s[1]) - 25.f + 3.5f);
        EXPECT_FLOAT_EQ(r.vel.y, 60.f + 75.f * unitOf(s[2]));
        EXPECT_FLOAT_EQ(r.radius, 4.f + 7.f * unitOf(s[3]));
        EXPECT_FLOAT_EQ(r.angle, 360.f * unitOf(s[4]));
        EXPECT_FLOAT_EQ(r.spin, 280.f * unitOf(s[5]) - 140.f);
        EXPECT_EQ(r.seed, s[6]);
        EXPECT_TRUE(r.alive);
    }

    // Due: a rock, then the next pause of 0.32 to 0.85 s from the next draw.
    const unsigned seed = 5;
    const std::vector<int> s = randSequence(seed, 8);
    start();
    m.rockTimer = 0.01f;
    std::srand(seed);
    m.update(kFrame, nullptr);
    ASSERT_EQ(m.rocks.size(), 1u);
    // The rock takes draws 0 to 6, so the pause comes from draw 7. Another draw made earlier in
    // the update would break this.
    EXPECT_FLOAT_EQ(m.rockTimer, 0.32f + 0.53f * unitOf(s[7]));

    // One step: the wind pushes the velocity and the move; gravity 9.8.
    start();
    m.wind = 20.f;
    m.windTarget = 20.f;
    m.rocks.push_back({{300.f, 100.f}, {5.f, 60.f}, 6.f, 10.f, 100.f, 0, true});
    m.update(0.05f, nullptr);
    // The push is 0.55 px/s and enters the velocity before the move, so x goes to 300 + 5.55 x
    // 0.05. Gravity enters after it: y moves by the old 60 px/s to exactly 103, and only then does
    // the speed become 60.49.
    const float push = 0.55f * 20.f * 0.05f;
    ASSERT_EQ(m.rocks.size(), 1u);
    EXPECT_NEAR(m.rocks[0].pos.x, 300.f + (5.f + push) * 0.05f, 1e-4f);
    EXPECT_NEAR(m.rocks[0].pos.y, 103.f, 1e-4f);
    EXPECT_NEAR(m.rocks[0].vel.x, 5.f + push, 1e-4f);
    EXPECT_NEAR(m.rocks[0].vel.y, 60.f + 9.8f * 0.05f, 1e-4f);
    EXPECT_NEAR(m.rocks[0].angle, 15.f, 1e-4f);

    // Touching the ground (y + radius >= ground): smashed 2 px above it.
    for (const float gap : {0.01f, 0.f}) {
        start();
        const float x = 100.f;
        const float g = m.groundHeightAt(x);
        m.rocks.push_back({{x, g - 6.f - gap}, {0.f, 0.f}, 6.f, 0.f, 0.f, 0, true});
        m.shipPos = {600.f, 100.f};
        m.update(0.f, nullptr);
        EXPECT_EQ(m.rocks.size(), gap > 0.f ? 1u : 0u);
        if (gap == 0.f) {
            ASSERT_EQ(m.particles.particles.size(), 67u);
            EXPECT_EQ(m.particles.particles[0].pos, sf::Vector2f(x, g - 2.f));
        }
    }
}

TEST_F(LunaLanderTest, WindEasesTowardATargetScaledByThePlanet) {
    struct Case {
        Planet planet;
        float factor;
    };
    const Case cases[] = {{Planet::Earthlike, 1.f}, {Planet::Marslike, 1.35f}, {Planet::Moonlike, 0.45f}};
    for (const Case& c : cases) {
        startOn(c.planet);
        m.wind = 4.f;
        m.windTarget = 4.f;
        // Runs out within this 0.05 s step, so the same update draws the target, draws the next
        // timer and already eases toward the new target.
        m.windTimer = 0.01f;
        const unsigned seed = 12;
        const std::vector<int> s = randSequence(seed, 2);
        std::srand(seed);
        m.update(0.05f, nullptr);
        // The planet's factor scales the drawn range of -42 to 42: up to 56.7 either way on
        // Marslike and 18.9 on Moonlike. The easing then covers 0.09 of the gap in a 0.05 s step.
        const float target = (84.f * unitOf(s[0]) - 42.f) * c.factor;
        EXPECT_FLOAT_EQ(m.windTarget, target);
        EXPECT_FLOAT_EQ(m.windTimer, 1.2f + 2.6f * unitOf(s[1]));
        EXPECT_NEAR(m.wind, 4.f + (target - 4.f) * 0.09f, 1e-4f);
    }
    // A long frame counts as 0.05 s; the easing never overshoots.
    start();
    m.wind = 0.f;
    m.windTarget = 30.f;
    m.update(1.f, nullptr);
    EXPECT_NEAR(m.wind, 30.f * 0.09f, 1e-4f);
}

TEST_F(LunaLanderTest, DustDriftsDownwindWrapsAndIsRedrawnBelowTheSky) {
    struct Case {
        float wind;
        sf::Vector2f from;
        float toX;    // NAN: by the formula
        bool redrawn; // a fresh y from one draw
    };
    start();
    const float padY = m.padY;
    // With a wind of -20 the mote moves (-5 - 11) x 0.05 = -0.8 px, so -7.9 becomes -8.7 and wraps
    // to 644; the second case mirrors it to -4. The last two test the height: too high is put at a
    // fixed level, too low is redrawn.
    const Case cases[] = {
        {-20.f, {-7.9f, 100.f}, 644.f, false}, {20.f, {647.9f, 100.f}, -4.f, false},
        {0.f, {300.f, 100.f}, NAN, false},     {-3.f, {300.f, 100.f}, NAN, false},
        {0.f, {300.f, 9.f}, NAN, false},       {0.f, {300.f, padY - 3.f}, NAN, true},
    };
    for (const Case& c : cases) {
        start();
        // With a single mote left, the first draw after seeding can only go to this one.
        m.dust.resize(1);
        LunaLanderMode::DustMote& mote = m.dust[0];
        mote.x = c.from.x;
        mote.y = c.from.y;
        mote.drift = 20.f;
        m.wind = c.wind;
        m.windTarget = c.wind;
        m.animTime = 0.f;
        const unsigned seed = 8;
        const std::vector<int> s = randSequence(seed, 1);
        std::srand(seed);
        m.update(0.05f, nullptr);
        // No wind counts as blowing right, so dust still drifts in calm air: 20 x 0.25 x 0.05 =
        // 0.25 px in this step.
        const float downwind = c.wind < 0.f ? -1.f : 1.f;
        const float x = c.from.x + (downwind * 20.f * 0.25f + 0.55f * c.wind) * 0.05f;
        if (std::isnan(c.toX)) {
            EXPECT_NEAR(m.dust[0].x, x, 1e-4f) << c.wind;
        } else {
            EXPECT_EQ(m.dust[0].x, c.toX);
        }
        // The sway uses the mote's x after its move and the clock after it has advanced to 0.05,
        // so both steps have to come first in the update.
        const float swayed = c.from.y + 6.f * 0.05f * std::sin(2.f * 0.05f + 0.05f * x);
        if (c.redrawn) {
            EXPECT_FLOAT_EQ(m.dust[0].y, 30.f + (padY - 50.f) * unitOf(s[0]));
        } else if (swayed < 10.f) {
            EXPECT_EQ(m.dust[0].y, padY - 20.f);
        } else {
            EXPECT_NEAR(m.dust[0].y, swayed, 1e-3f);
        }
    }
}

TEST_F(LunaLanderTest, OddFrameTimesCountAsNoneOrAsFiftyMilliseconds) {
    struct Case {
        float dt;
        float counted;
    };
    // Infinity counts as no time, not as a long frame, so it must be sorted out before the cap of
    // 0.05 s applies. A frame of 0.2 s has to give the same result as one of 0.05 s.
    const Case cases[] = {
        {std::numeric_limits<float>::quiet_NaN(), 0.f},
        {std::numeric_limits<float>::infinity(), 0.f},
        {-std::numeric_limits<float>::infinity(), 0.f},
        {-0.5f, 0.f},
        {0.f, 0.f},
        {0.02f, 0.02f},
        {0.05f, 0.05f},
        {0.2f, 0.05f},
    };
    for (const Case& c : cases) {
        start();
        m.shipPos = {300.f, 100.f};
        m.shipVel = {0.f, 0.f};
        m.invulnerableTimer = 0.7f;
        m.update(c.dt, nullptr);
        EXPECT_FLOAT_EQ(m.animTime, c.counted) << c.dt;
        EXPECT_FLOAT_EQ(m.invulnerableTimer, 0.7f - c.counted) << c.dt;
        EXPECT_TRUE(std::isfinite(m.shipPos.y));
        EXPECT_NEAR(m.shipVel.y, 28.f * c.counted * (1.f - 0.08f * c.counted), 1e-4f) << c.dt;
    }
}

TEST_F(LunaLanderTest, EventsOtherThanCancelChangeNothing) {
    start();
    const LunaLanderMode before = m;
    // Firing and launching come from the held keys read in update, so the press events for the
    // same keys must not act as well. Escape, sent afterwards, ends the run as not won.
    for (const sf::Event& e : {keyEvent(Key::Space), keyEvent(Key::W), keyEvent(Key::Enter), buttonEvent(0),
                               buttonEvent(2), buttonEvent(5)})
        m.handleEvent(e);
    EXPECT_FALSE(m.finished);
    EXPECT_EQ(m.shots.size(), before.shots.size());
    EXPECT_EQ(m.shipState, before.shipState);
    EXPECT_EQ(m.shipPos, before.shipPos);
    m.handleEvent(keyEvent(Key::Escape));
    EXPECT_TRUE(m.finished);
    EXPECT_FALSE(m.won);
}

// ---------------------------------------------------------------------------
// soak

TEST_F(LunaLanderTest, SoakOfRandomInputKeepsTheRunSound) {
    // Input and game draw from the same rand() stream. The fixed seed makes the soak repeatable,
    // but a change in how many draws the game makes gives a completely different course of runs.
    std::srand(20250115);
    const Key keys[] = {Key::Left, Key::Right, Key::Up,    Key::Down,  Key::A,      Key::D,
                        Key::W,    Key::S,     Key::Space, Key::Enter, Key::Escape, Key::LShift};
    const int frames = soakFrames(20000);
    sf::RenderTexture texture;
    ASSERT_TRUE(texture.create(640, 360));
    int beginLives = 3;
    int lastScore = 0;
    int runs = 0;
    int landings = 0;
    int orbits = 0;
    bool piloted = false;
    ShipState lastState = ShipState::Descending;
    m.begin(beginLives);
    for (int f = 0; f < frames; ++f) {
        if (!m.active || m.finished) {
            // The win must be counted here, before begin starts the next run on the same object.
            orbits += m.won ? 1 : 0;
            m.dismiss();
            beginLives = 1 + std::rand() % 4;
            m.begin(beginLives);
            lastScore = 0;
            // About two runs in three are flown by the pilot below, since random keys alone would
            // seldom land or reach orbit.
            piloted = std::rand() % 3 != 0;
            ++runs;
        }
        const int roll = std::rand() % 100;
        // In a piloted run the remaining tenth of the frames matches none of the branches below,
        // so the last input simply stays held.
        if (piloted && roll < 90) {
            // A rough pilot: toward the pad while falling ever slower;
            // up once landed and on the way to orbit.
            releaseAll();
            PadDeviceState::Joystick& js = pad.joysticks[0];
            js.axis[sf::Joystick::X] = 0.f;
            js.axis[sf::Joystick::Y] = 0.f;
            js.axis[sf::Joystick::R] = -100.f;
            js.buttons.fill(false);
            const float dx = m.padX - m.shipPos.x;
            // The wanted sideways speed is half the distance to the pad, at most 20 px/s: 100 px
            // away asks for 20, 10 px away for 5. The band of 2 px/s either side keeps A and D
            // from alternating each frame.
            const float wantVx = std::min(std::max(0.5f * dx, -20.f), 20.f);
            pad.keys[Key::D] = m.shipVel.x < wantVx - 2.f;
            pad.keys[Key::A] = m.shipVel.x > wantVx + 2.f;
            const float height = m.groundHeightAt(m.shipPos.x) - m.shipPos.y;
            // Away from the pad the ship may sink at 10 px/s at most, to gain time for the way
            // across. Within 12 px of the centre the limit is a quarter of the height, from 40
            // down to 6 px/s near the ground, well under the landing limit of 22.
            const float wantVy = std::abs(dx) > 12.f ? std::min(height * 0.2f, 10.f)
                                                     : std::min(std::max(0.25f * height, 6.f), 40.f);
            pad.keys[Key::W] = m.shipState != ShipState::Descending || m.shipVel.y > wantVy;
            pad.keys[Key::Space] = std::rand() % 40 == 0;
        } else if (roll < 20) {
            const Key k = keys[std::rand() % 12];
            // Escape goes down in only one of 120 picks, 1/2 x 1/60, so that cancelling does not
            // cut most runs short.
            pad.keys[k] = std::rand() % 2 == 0 && (k != Key::Escape || std::rand() % 60 == 0);
            if (pad.keys[k])
                m.handleEvent(keyEvent(k));
        } else if (roll < 26) {
            PadDeviceState::Joystick& js = pad.joysticks[0];
            if (std::rand() % 10 == 0) {
                // The wanted state is worked out before plugXboxPad sets up the device, then
                // written over it, so the pad alternates between plugged and unplugged.
                const bool plugged = !js.connected;
                plugXboxPad(pad);
                js.connected = plugged;
            }
            const unsigned b = static_cast<unsigned>(std::rand() % 6);
            js.buttons[b] = !js.buttons[b];
            if (js.buttons[b] && (b != 1 || std::rand() % 30 == 0))
                m.handleEvent(buttonEvent(b));
            // Button 1 is released again before the update, and its press event is sent only once
            // in 30 picks, which keeps it as rare as Escape.
            js.buttons[1] = false;
        } else if (roll < 34) {
            PadDeviceState::Joystick& js = pad.joysticks[0];
            js.axis[sf::Joystick::X] = static_cast<float>(std::rand() % 201 - 100);
            js.axis[sf::Joystick::Y] = static_cast<float>(std::rand() % 201 - 100);
            js.axis[sf::Joystick::R] = std::rand() % 2 == 0 ? -100.f : 100.f;
        }
        Pad::update();
        // Whole milliseconds from 0 to 50, so frames of no time are included and the longest one
        // is just at the cap.
        const float dt = static_cast<float>(std::rand() % 51) / 1000.f;
        m.update(dt, nullptr);

        ASSERT_TRUE(std::isfinite(m.shipPos.x) && std::isfinite(m.shipPos.y)) << f;
        ASSERT_TRUE(std::isfinite(m.shipVel.x) && std::isfinite(m.shipVel.y)) << f;
        ASSERT_TRUE(std::isfinite(m.wind)) << f;
        ASSERT_LE(m.fuel, 100.f);
        ASSERT_GE(m.lives, 0);
        // One more than at the start, because the life for the first landing is paid once per run.
        ASSERT_LE(m.lives, beginLives + 1);
        ASSERT_GE(m.score, lastScore);
        ASSERT_LE(m.rocks.size(), 40u);
        // A shot lives 1.1 s and shots are at least 0.18 s apart, so no more than seven can be in
        // flight at once.
        ASSERT_LE(m.shots.size(), 8u);
        for (const LunaLanderMode::FallingRock& r : m.rocks)
            ASSERT_TRUE(std::isfinite(r.pos.x) && std::isfinite(r.pos.y));
        for (const LunaLanderMode::Shot& s : m.shots)
            ASSERT_TRUE(std::isfinite(s.pos.x) && std::isfinite(s.pos.y));
        for (const LunaLanderMode::DustMote& d : m.dust) {
            ASSERT_GE(d.x, -8.5f);
            ASSERT_LE(d.x, 648.5f);
        }
        // Counts the change into Landed, not the frames spent standing there.
        if (m.shipState == ShipState::Landed && lastState != ShipState::Landed)
            ++landings;
        lastState = m.shipState;
        lastScore = m.score;
        // Drawing every twelfth frame covers many different states without dominating the run
        // time. No pixels are compared; drawing only has to get through.
        if (f % 12 == 0) {
            texture.clear(sf::Color::Magenta);
            m.draw(texture);
        }
    }
    // Ended runs restart: about one run in 800 frames.
    EXPECT_GT(runs, 10 / kSoakDivisor);
    // Landings and orbits are rare enough that a shortened soak might see none, so they are
    // required only at full length.
    if (kSoakDivisor == 1) {
        EXPECT_GT(landings, 5);
        EXPECT_GT(orbits, 0);
    }
}
