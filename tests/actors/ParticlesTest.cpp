/*
 * Checks the particle effects by replaying their random numbers: a seed is set, an effect runs,
 * and the same rand() sequence is used to work out what each particle has to look like. Because an
 * effect consumes its draws in a fixed order, a swapped, added or dropped draw shifts all the
 * later ones and shows up as a wrong particle or a wrong total. expectEffect walks a list of piece
 * runs, asks expectPiece for the values of one particle at a time and compares them with the
 * particle at the same position in the list. Further tests spell out single indices and limits by
 * hand, then cover update, fading, removal, lifeless particles and a long random run.
 */
#include "actors/Particles.h"
#include "support/RandTrace.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace {

const sf::Vector2f kAt(320.f, 180.f);

// Infinity and NaN both fail here, in either component.
bool finite(sf::Vector2f v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}

// r % 81 - 40 gives a shift of -40 to 40, and the sum is clamped before the cast because an
// unsigned byte would wrap. Base 255 with r % 81 = 80 makes 295 and ends as 255; base 0 with r %
// 81 = 0 makes -40 and ends as 0.
sf::Uint8 channel(int base, int r) {
    return static_cast<sf::Uint8>(std::min(std::max(base + r % 81 - 40, 0), 255));
}

// The pieces the effects are made of, in the order each one draws its
// random numbers, and what each particle must look like given those numbers.
enum class Piece { Ring, Thruster, Spark, Goo, Confetti, Smoke, Chunk, Sparkle, Offset };

// One stretch of equal pieces. Runs are listed in the order the effect emits them, since both the
// draws and the particle positions are counted through the list from the start. The colour is read
// for sparks and ignored by the other pieces.
struct PieceRun {
    Piece piece;
    int count;
    sf::Color color = sf::Color::Black; // base colour of sparks
    bool shifted = false;               // at the offset the last Offset piece drew
};

// Unequal components of opposite sign, and a length other than 1, so that swapped axes, a lost
// minus or a normalised direction would change the expected velocity.
const sf::Vector2f kThrust(0.5f, -2.f);

// The first draw goes to blue, the second to green and the third to red, so the indices run
// backwards against the constructor's arguments. Alpha takes no draw and is passed on as it is.
sf::Color varied(sf::Color base, const int* d) {
    return {channel(base.r, d[2]), channel(base.g, d[1]), channel(base.b, d[0]), base.a};
}

// Fills want from the draws d of one piece and returns how many it used
// before the three numbers of emit.
int expectPiece(Piece piece, int index, const int* d, sf::Color base, Particle& want) {
    const float kTurn = 6.28318f;
    auto u = [&](int i) { return unitOf(d[i]); };
    switch (piece) {
    // The angle comes from the index and costs no draw: index 9 of 36 is a quarter turn. The index
    // restarts at 0 with each run, so a second ring begins at angle 0 again.
    case Piece::Ring: {
        const float a = static_cast<float>(index) / 36.f * kTurn;
        const float speed = 90.f + 50.f * u(0);
        want.vel = {std::cos(a) * speed, std::sin(a) * speed};
        want.size = 1.5f + u(1);
        want.life = 0.2f + 0.25f * u(2);
        want.color = sf::Color(255, 255, 200, 220);
        want.gravity = 0.f;
        want.streak = true;
        return 3;
    }
    // Size and life take draws 0 and 1, the colour 2 to 4 and the velocity 5 to 8. Each axis has
    // its own push and its own jitter, so with kThrust.y = -2 the vertical speed lies between 2 *
    // 40 - 20 = 60 and 2 * 90 + 20 = 200.
    case Piece::Thruster:
        want.size = 1.f + 1.5f * u(0);
        want.life = 0.1f + 0.2f * u(1);
        want.color = varied(sf::Color(255, 140, 40), d + 2);
        want.vel = {-kThrust.x * (40.f + 50.f * u(5)) + (-20.f + 40.f * u(6)),
                    -kThrust.y * (40.f + 50.f * u(7)) + (-20.f + 40.f * u(8))};
        want.gravity = 0.f;
        want.streak = true;
        return 9;
    // Draw 2 decides the streak, which a remainder of 0 out of 3 turns on. The colour comes last,
    // from draws 6 to 8, after the velocity, gravity, size and life.
    case Piece::Spark: {
        const float a = u(0) * kTurn;
        const float speed = 30.f + 150.f * u(1);
        want.vel = {std::cos(a) * speed, std::sin(a) * speed};
        want.streak = d[2] % 3 == 0;
        want.gravity = 20.f + 60.f * u(3);
        want.size = 1.f + 2.5f * u(4);
        want.life = 0.25f + 0.65f * u(5);
        want.color = varied(base, d + 6);
        return 9;
    }
    // Two draws, both for the velocity; colour, life, size and gravity are fixed. The vertical
    // range of -80 to -20 throws the goo upwards before gravity pulls it back.
    case Piece::Goo:
        want.vel = {-40.f + 80.f * u(0), -80.f + 60.f * u(1)};
        want.color = sf::Color(40, 255, 180);
        want.life = 0.5f;
        want.size = 2.f;
        want.gravity = 60.f;
        want.streak = true;
        return 2;
    // The palette order matters, because d[2] % 6 picks by position. Size and life are drawn
    // before the colour, the velocity after it.
    case Piece::Confetti: {
        const sf::Color palette[6] = {{255, 80, 120},  {80, 200, 255},  {255, 220, 60},
                                      {120, 255, 140}, {255, 140, 255}, {255, 255, 255}};
        want.size = 1.5f + 2.f * u(0);
        want.life = 0.6f + 0.9f * u(1);
        want.color = palette[d[2] % 6];
        want.vel = {-100.f + 200.f * u(3), -140.f + 120.f * u(4)};
        want.gravity = 180.f;
        want.streak = false;
        return 5;
    }
    // Cosine and sine are scaled by separate draws, so the velocity need not point along the angle
    // a. The extra -20 lifts the puff from the start, and the negative gravity keeps it rising.
    case Piece::Smoke: {
        const float a = u(0) * kTurn;
        want.size = 3.f + 4.f * u(1);
        want.life = 0.6f + 0.8f * u(2);
        want.vel = {std::cos(a) * (10.f + 30.f * u(3)), std::sin(a) * (10.f + 30.f * u(4)) - 20.f};
        want.color = sf::Color(80, 80, 90, 180);
        want.gravity = -30.f;
        want.streak = false;
        return 5;
    }
    // Five draws in the same order as smoke, but faster, without the upward push and with a
    // gravity that pulls down.
    case Piece::Chunk: {
        const float a = u(0) * kTurn;
        want.size = 2.f + 3.f * u(1);
        want.life = 0.4f + 0.6f * u(2);
        want.vel = {std::cos(a) * (40.f + 80.f * u(3)), std::sin(a) * (40.f + 80.f * u(4))};
        want.color = sf::Color(90, 85, 78);
        want.gravity = 120.f;
        want.streak = false;
        return 5;
    }
    // Here the colour is drawn first, from draws 0 to 2, and the velocity follows; life and size
    // are fixed.
    case Piece::Sparkle:
        want.color = varied(sf::Color(255, 230, 120), d);
        want.vel = {-15.f + 30.f * u(3), -15.f + 30.f * u(4)};
        want.life = 0.35f;
        want.size = 1.5f;
        want.gravity = 0.f;
        want.streak = false;
        return 5;
    // An offset makes no particle. expectEffect deals with it before it would call this function,
    // so the case is there to complete the switch.
    case Piece::Offset:
        break;
    }
    return 0;
}

// Seeds, runs the effect and checks every particle and every random number
// against the runs of pieces it is made of.
void expectEffect(const char* name, const std::function<void(ParticleSystem&)>& effect,
                  const std::vector<PieceRun>& runs) {
    const unsigned seed = 31;
    // Has to cover the longest effect, because the draws are read through a raw pointer without a
    // bounds check. playerKaboom needs the most, 6898.
    const std::vector<int> r = randSequence(seed, 8000);
    ParticleSystem s;
    const int used = drawsUsed(seed, [&] { effect(s); });
    std::size_t n = 0;
    // Index of the next unread draw. It moves in step with n, the index of the next particle,
    // except at an offset, which uses draws but makes no particle.
    int next = 0;
    sf::Vector2f shift;
    for (const PieceRun& run : runs) {
        for (int i = 0; i < run.count; ++i) {
            const int* d = &r[static_cast<std::size_t>(next)];
            if (run.piece == Piece::Offset) {
                // Moves each axis by -8 to 8 px. The shift holds for the later runs marked as
                // shifted until another offset replaces it.
                shift = {-8.f + 16.f * unitOf(d[0]), -8.f + 16.f * unitOf(d[1])};
                next += 2;
                continue;
            }
            Particle want;
            const int own = expectPiece(run.piece, i, d, run.color, want);
            want.pos = run.shifted ? kAt + shift : kAt;
            // The last three draws of a particle belong to emit and come after the piece's own:
            // rotation, spin between -420 and 420, and the lowest bit for the triangle. A spark
            // therefore takes 9 + 3 = 12 draws in all.
            want.rotation = unitOf(d[own]) * 360.f;
            want.spin = unitOf(d[own + 1]) * 840.f - 420.f;
            want.triangle = (d[own + 2] & 1) == 1;
            next += own + 3;
            // Stops this helper before s.particles[n] reads past the end when an effect made too
            // few particles.
            ASSERT_LT(n, s.particles.size()) << name;
            const Particle& got = s.particles[n];
            const auto where = [&] { return ::testing::Message() << name << " particle " << n; };
            EXPECT_EQ(got.pos, want.pos) << where();
            // An absolute tolerance, since a velocity component can come out close to zero, where
            // the relative comparison of EXPECT_FLOAT_EQ gets very strict.
            EXPECT_NEAR(got.vel.x, want.vel.x, 1e-3f) << where();
            EXPECT_NEAR(got.vel.y, want.vel.y, 1e-3f) << where();
            EXPECT_EQ(got.color, want.color) << where();
            EXPECT_FLOAT_EQ(got.life, want.life) << where();
            EXPECT_EQ(got.maxLife, got.life) << where();
            EXPECT_FLOAT_EQ(got.size, want.size) << where();
            EXPECT_FLOAT_EQ(got.gravity, want.gravity) << where();
            EXPECT_EQ(got.streak, want.streak) << where();
            EXPECT_FLOAT_EQ(got.rotation, want.rotation) << where();
            EXPECT_FLOAT_EQ(got.spin, want.spin) << where();
            EXPECT_EQ(got.triangle, want.triangle) << where();
            ++n;
        }
    }
    // The loop looks no further than the expected particles, so these two totals catch surplus
    // particles and surplus draws after the last run.
    EXPECT_EQ(s.particles.size(), n) << name;
    EXPECT_EQ(used, next) << name;
}

} // namespace

TEST(ParticleSystem, EffectsPieceByPiece) {
    // 36 + 70 + 50 + 40 + 25 + 28 = 249 particles from 2560 draws.
    const std::vector<PieceRun> boom = {{Piece::Ring, 36},
                                        {Piece::Spark, 70, {255, 160, 40}},
                                        {Piece::Spark, 50, {255, 60, 30}},
                                        {Piece::Spark, 40, {255, 255, 120}},
                                        {Piece::Smoke, 25},
                                        {Piece::Confetti, 28}};
    std::vector<PieceRun> kaboom = boom;
    kaboom.push_back({Piece::Offset, 1});
    // The run is copied on purpose: marking it as shifted must leave boom alone, which is still
    // needed unshifted for megaBoom below.
    for (PieceRun run : boom) {
        run.shifted = true;
        kaboom.push_back(run);
    }
    // The closing pieces are not marked as shifted, so they are expected back at kAt.
    kaboom.push_back({Piece::Spark, 90, {100, 220, 255}});
    kaboom.push_back({Piece::Confetti, 60});
    kaboom.push_back({Piece::Ring, 36});

    expectEffect("shockwaveRing", [](ParticleSystem& s) { s.shockwaveRing(kAt); }, {{Piece::Ring, 36}});
    expectEffect("thruster", [](ParticleSystem& s) { s.thruster(kAt, kThrust); }, {{Piece::Thruster, 4}});
    // The alpha of 128 shows that the variation leaves transparency as given.
    expectEffect("burst", [](ParticleSystem& s) { s.burst(kAt, 7, sf::Color(30, 200, 250, 128)); },
                 {{Piece::Spark, 7, {30, 200, 250, 128}}});
    expectEffect("alienPop", [](ParticleSystem& s) { s.alienPop(kAt); },
                 {{Piece::Spark, 28, {80, 255, 120}}, {Piece::Spark, 18, {200, 255, 80}}, {Piece::Goo, 8}});
    expectEffect("confetti", [](ParticleSystem& s) { s.confetti(kAt, 9); }, {{Piece::Confetti, 9}});
    expectEffect(
        "megaBoom", [](ParticleSystem& s) { s.megaBoom(kAt); }, boom);
    expectEffect(
        "playerKaboom", [](ParticleSystem& s) { s.playerKaboom(kAt); }, kaboom);
    expectEffect(
        "rockSmash", [](ParticleSystem& s) { s.rockSmash(kAt); },
        {{Piece::Spark, 35, {160, 140, 110}}, {Piece::Spark, 20, {255, 200, 100}}, {Piece::Chunk, 12}});
    expectEffect("sparkleTrail", [](ParticleSystem& s) { s.sparkleTrail(kAt); }, {{Piece::Sparkle, 1}});
}

TEST(ParticleSystem, EffectCountsAndDraws) {
    // Particles each effect appends and the rand() values it uses (three per
    // particle for emit on top of the effect's own).
    struct Case {
        const char* name;
        std::function<void(ParticleSystem&)> effect;
        std::size_t particles;
        int draws;
    };
    // Draws per particle are the piece's own plus three: ring 6, spark 12, goo 5, and 8 for
    // confetti, smoke, chunk and sparkle. megaBoom thus needs 216 + 1920 + 200 + 224 = 2560, which
    // playerKaboom counts twice, plus 2 for the offset. A count of zero or less must append
    // nothing and leave the random sequence untouched.
    const Case cases[] = {
        {"shockwaveRing", [](ParticleSystem& s) { s.shockwaveRing(kAt); }, 36, 36 * 6},
        {"thruster",
         [](ParticleSystem& s) {
             s.thruster(kAt, {1.f, 0.f});
         },
         4, 4 * 12},
        {"burst 10", [](ParticleSystem& s) { s.burst(kAt, 10, sf::Color::Red); }, 10, 10 * 12},
        {"burst 0", [](ParticleSystem& s) { s.burst(kAt, 0, sf::Color::Red); }, 0, 0},
        {"burst -3", [](ParticleSystem& s) { s.burst(kAt, -3, sf::Color::Red); }, 0, 0},
        {"alienPop", [](ParticleSystem& s) { s.alienPop(kAt); }, 54, 46 * 12 + 8 * 5},
        {"confetti 5", [](ParticleSystem& s) { s.confetti(kAt, 5); }, 5, 5 * 8},
        {"confetti 0", [](ParticleSystem& s) { s.confetti(kAt, 0); }, 0, 0},
        {"confetti -1", [](ParticleSystem& s) { s.confetti(kAt, -1); }, 0, 0},
        {"megaBoom", [](ParticleSystem& s) { s.megaBoom(kAt); }, 249, 36 * 6 + 160 * 12 + 25 * 8 + 28 * 8},
        {"playerKaboom", [](ParticleSystem& s) { s.playerKaboom(kAt); }, 684,
         2 * 2560 + 2 + 90 * 12 + 60 * 8 + 216},
        {"rockSmash", [](ParticleSystem& s) { s.rockSmash(kAt); }, 67, 55 * 12 + 12 * 8},
        {"sparkleTrail", [](ParticleSystem& s) { s.sparkleTrail(kAt); }, 1, 8},
    };
    for (const Case& c : cases) {
        ParticleSystem s;
        EXPECT_EQ(drawsUsed(21, [&] { c.effect(s); }), c.draws) << c.name;
        EXPECT_EQ(s.particles.size(), c.particles) << c.name;
        for (const Particle& p : s.particles) {
            EXPECT_GT(p.life, 0.f) << c.name;
            EXPECT_EQ(p.maxLife, p.life) << c.name;
        }
    }
}

TEST(ParticleSystem, SparkDrawOrder) {
    // One spark uses exactly 12 draws: nine of its own and the three of emit.
    const std::vector<int> r = randSequence(3, 12);
    std::srand(3);
    ParticleSystem s;
    s.burst(kAt, 1, sf::Color(100, 150, 200));
    ASSERT_EQ(s.particles.size(), 1u);
    const Particle& p = s.particles[0];
    const float a = unitOf(r[0]) * 6.28318f;
    const float speed = 30.f + 150.f * unitOf(r[1]);
    EXPECT_FLOAT_EQ(p.vel.x, std::cos(a) * speed);
    EXPECT_FLOAT_EQ(p.vel.y, std::sin(a) * speed);
    EXPECT_EQ(p.streak, r[2] % 3 == 0);
    EXPECT_FLOAT_EQ(p.gravity, 20.f + 60.f * unitOf(r[3]));
    EXPECT_FLOAT_EQ(p.size, 1.f + 2.5f * unitOf(r[4]));
    EXPECT_FLOAT_EQ(p.life, 0.25f + 0.65f * unitOf(r[5]));
    EXPECT_EQ(p.color.b, channel(200, r[6]));
    EXPECT_EQ(p.color.g, channel(150, r[7]));
    EXPECT_EQ(p.color.r, channel(100, r[8]));
    EXPECT_EQ(p.color.a, 255);
    EXPECT_FLOAT_EQ(p.rotation, unitOf(r[9]) * 360.f);
    EXPECT_FLOAT_EQ(p.spin, unitOf(r[10]) * 840.f - 420.f);
    EXPECT_EQ(p.triangle, (r[11] & 1) == 1);
    EXPECT_EQ(p.pos, kAt);
}

TEST(ParticleSystem, VaryClampsChannels) {
    // Channels at the ends of the range stay within 0..255 whatever is drawn.
    std::srand(8);
    ParticleSystem s;
    // Without the clamp, 0 - 40 would wrap to 216 and 255 + 40 to 39, and both would break the
    // limits below. Many sparks are made so that both ends are likely to be hit.
    s.burst(kAt, 300, sf::Color(0, 255, 0, 17));
    for (const Particle& p : s.particles) {
        EXPECT_LE(p.color.r, 40);
        EXPECT_GE(p.color.g, 215);
        EXPECT_LE(p.color.b, 40);
        EXPECT_EQ(p.color.a, 17);
    }
}

TEST(ParticleSystem, ConfettiAndThrusterDrawOrder) {
    const sf::Color palette[6] = {{255, 80, 120},  {80, 200, 255},  {255, 220, 60},
                                  {120, 255, 140}, {255, 140, 255}, {255, 255, 255}};
    {
        const std::vector<int> r = randSequence(5, 8);
        std::srand(5);
        ParticleSystem s;
        s.confetti(kAt, 1);
        const Particle& p = s.particles.at(0);
        EXPECT_FLOAT_EQ(p.size, 1.5f + 2.f * unitOf(r[0]));
        EXPECT_FLOAT_EQ(p.life, 0.6f + 0.9f * unitOf(r[1]));
        EXPECT_EQ(p.color, palette[r[2] % 6]);
        EXPECT_FLOAT_EQ(p.vel.x, -100.f + 200.f * unitOf(r[3]));
        EXPECT_FLOAT_EQ(p.vel.y, -140.f + 120.f * unitOf(r[4]));
        EXPECT_EQ(p.gravity, 180.f);
        EXPECT_FALSE(p.streak);
    }
    {
        // thruster emits four particles, but 12 draws are enough because the first alone is
        // examined.
        const std::vector<int> r = randSequence(6, 12);
        std::srand(6);
        ParticleSystem s;
        s.thruster(kAt, {0.5f, -2.f}); // dir is used as given, not normalised
        const Particle& p = s.particles.at(0);
        EXPECT_FLOAT_EQ(p.size, 1.f + 1.5f * unitOf(r[0]));
        EXPECT_FLOAT_EQ(p.life, 0.1f + 0.2f * unitOf(r[1]));
        EXPECT_EQ(p.color.b, channel(40, r[2]));
        EXPECT_EQ(p.color.g, channel(140, r[3]));
        EXPECT_EQ(p.color.r, channel(255, r[4]));
        EXPECT_FLOAT_EQ(p.vel.x, -0.5f * (40.f + 50.f * unitOf(r[5])) + (-20.f + 40.f * unitOf(r[6])));
        EXPECT_FLOAT_EQ(p.vel.y, 2.f * (40.f + 50.f * unitOf(r[7])) + (-20.f + 40.f * unitOf(r[8])));
        EXPECT_TRUE(p.streak);
    }
}

TEST(ParticleSystem, SmokeAndChunkDrawOrder) {
    // The first smoke puff of megaBoom follows the ring and 160 sparks.
    {
        // Ring and sparks take 36 * 6 + 160 * 12 = 2136 draws and fill places 0 to 195, so the
        // first puff is particle 196 and its draws start at 2136.
        const std::vector<int> r = randSequence(12, 2136 + 8);
        std::srand(12);
        ParticleSystem s;
        s.megaBoom(kAt);
        const Particle& p = s.particles.at(196);
        const int* d = &r[2136];
        const float a = unitOf(d[0]) * 6.28318f;
        EXPECT_FLOAT_EQ(p.size, 3.f + 4.f * unitOf(d[1]));
        EXPECT_FLOAT_EQ(p.life, 0.6f + 0.8f * unitOf(d[2]));
        EXPECT_FLOAT_EQ(p.vel.x, std::cos(a) * (10.f + 30.f * unitOf(d[3])));
        EXPECT_FLOAT_EQ(p.vel.y, std::sin(a) * (10.f + 30.f * unitOf(d[4])) - 20.f);
        EXPECT_EQ(p.gravity, -30.f);
        EXPECT_FALSE(p.streak);
    }
    // The first chunk of rockSmash follows its 55 sparks.
    {
        // The 35 + 20 sparks take 55 * 12 = 660 draws, which puts the first chunk at place 55.
        const std::vector<int> r = randSequence(13, 660 + 8);
        std::srand(13);
        ParticleSystem s;
        s.rockSmash(kAt);
        const Particle& p = s.particles.at(55);
        const int* d = &r[660];
        const float a = unitOf(d[0]) * 6.28318f;
        EXPECT_FLOAT_EQ(p.size, 2.f + 3.f * unitOf(d[1]));
        EXPECT_FLOAT_EQ(p.life, 0.4f + 0.6f * unitOf(d[2]));
        EXPECT_FLOAT_EQ(p.vel.x, std::cos(a) * (40.f + 80.f * unitOf(d[3])));
        EXPECT_FLOAT_EQ(p.vel.y, std::sin(a) * (40.f + 80.f * unitOf(d[4])));
        EXPECT_EQ(p.color, sf::Color(90, 85, 78));
        EXPECT_EQ(p.gravity, 120.f);
    }
}

TEST(ParticleSystem, ThrusterBlowsAgainstDirection) {
    std::srand(11);
    ParticleSystem s;
    for (int i = 0; i < 50; ++i)
        s.thruster(kAt, {0.f, -1.f});
    // With the direction (0, -1) the push is 40 to 90 downwards and the jitter adds -20 to 20,
    // which gives 20 to 110. Sideways the jitter alone remains.
    for (const Particle& p : s.particles) {
        EXPECT_GE(p.vel.y, 20.f);
        EXPECT_LT(p.vel.y, 110.f);
        EXPECT_GE(p.vel.x, -20.f);
        EXPECT_LT(p.vel.x, 20.f);
    }
}

TEST(ParticleSystem, MegaBoomStartsWithRingAndKaboomShiftsSecondBoom) {
    std::srand(9);
    ParticleSystem boom;
    boom.megaBoom(kAt);
    for (int i = 0; i < 36; ++i) {
        const Particle& p = boom.particles[static_cast<std::size_t>(i)];
        EXPECT_TRUE(p.streak) << i;
        EXPECT_EQ(p.color, sf::Color(255, 255, 200, 220)) << i;
        EXPECT_EQ(p.gravity, 0.f) << i;
        // Evenly spaced angles: particle i flies at i / 36 of a turn.
        const float a = static_cast<float>(i) / 36.f * 6.28318f;
        // The speed is taken back from the velocity, so the angle can be checked without knowing
        // the draws.
        const float speed = std::sqrt(p.vel.x * p.vel.x + p.vel.y * p.vel.y);
        EXPECT_NEAR(p.vel.x, std::cos(a) * speed, 1e-3f) << i;
        EXPECT_GE(speed, 90.f);
        EXPECT_LT(speed, 140.f);
    }
    // Smoke rises, chunks of confetti fall.
    EXPECT_EQ(boom.particles[196].gravity, -30.f);
    EXPECT_EQ(boom.particles[196].color, sf::Color(80, 80, 90, 180));
    // The 25 puffs fill places 196 to 220, so 221 is the first confetti piece.
    EXPECT_EQ(boom.particles[221].gravity, 180.f);

    const std::vector<int> r = randSequence(9, 2562);
    std::srand(9);
    ParticleSystem kaboom;
    kaboom.playerKaboom(kAt);
    // The first boom uses draws 0 to 2559; the next two give the offset, x before y.
    const sf::Vector2f second(kAt.x - 8.f + 16.f * unitOf(r[2560]), kAt.y - 8.f + 16.f * unitOf(r[2561]));
    // The first boom fills places 0 to 248, the shifted one 249 to 497. Then come 90 sparks, 60
    // confetti and 36 ring particles at kAt, ending at 683.
    EXPECT_EQ(kaboom.particles[0].pos, kAt);
    EXPECT_EQ(kaboom.particles[249].pos, second);
    EXPECT_EQ(kaboom.particles[497].pos, second);
    EXPECT_EQ(kaboom.particles[498].pos, kAt);
    EXPECT_EQ(kaboom.particles[683].color, sf::Color(255, 255, 200, 220));
}

TEST(ParticleSystem, UpdateMovesThenDrags) {
    ParticleSystem s;
    s.emit({10.f, 20.f}, {10.f, 0.f}, sf::Color::White, 1.f, 2.f, 100.f, false);
    // emit draws these two at random, so they are kept for comparison after the update.
    const float spin = s.particles[0].spin;
    const float rotation = s.particles[0].rotation;
    s.update(0.1f);
    const Particle& p = s.particles[0];
    EXPECT_FLOAT_EQ(p.pos.x, 11.f);
    EXPECT_FLOAT_EQ(p.pos.y, 21.f); // gravity first: vel.y = 10 before moving
    // The move used the undamped velocity, as x went the full 1 px; the factor of 0.82 for this
    // step is applied afterwards.
    EXPECT_FLOAT_EQ(p.vel.x, 10.f * 0.82f);
    EXPECT_FLOAT_EQ(p.vel.y, 10.f * 0.82f);
    EXPECT_FLOAT_EQ(p.life, 0.9f);
    EXPECT_EQ(p.maxLife, 1.f);
    EXPECT_FLOAT_EQ(p.rotation, rotation + spin * 0.1f);
}

TEST(ParticleSystem, FadesWithLife) {
    ParticleSystem s;
    s.emit(kAt, {}, sf::Color(10, 20, 30, 99), 0.5f, 2.f, 0.f, false);
    EXPECT_EQ(s.particles[0].color.a, 99); // the emitted alpha until the first update
    for (int i = 0; i < 5; ++i)
        s.update(0.05f);
    // Five steps leave 0.25 of 0.5 s, and half of 255 is cut to 127. The fade replaces the emitted
    // alpha: scaling 99 would give 49.
    EXPECT_EQ(s.particles[0].color.a, 127);
    EXPECT_EQ(s.particles[0].color.r, 10);
}

TEST(ParticleSystem, RemovalKeepsOrder) {
    ParticleSystem s;
    // After 0.1 s the first, third and last still have life left. Velocity and gravity are zero,
    // so pos.x keeps the emission index and reveals the order.
    const float lives[] = {0.3f, 0.1f, 0.5f, 0.1f, 0.05f, 0.2f};
    for (int i = 0; i < 6; ++i)
        s.emit({static_cast<float>(i), 0.f}, {}, sf::Color::White, lives[i], 1.f, 0.f, false);
    s.update(0.1f); // exactly 0 left counts as spent
    ASSERT_EQ(s.particles.size(), 3u);
    EXPECT_EQ(s.particles[0].pos.x, 0.f);
    EXPECT_EQ(s.particles[1].pos.x, 2.f);
    EXPECT_EQ(s.particles[2].pos.x, 5.f);
    s.clear();
    EXPECT_TRUE(s.particles.empty());
}

TEST(ParticleSystem, LifelessParticleIsLeftOut) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // emit still uses its three draws for such a particle, so leaving it out does not disturb the
    // numbers that follow. NaN is included because it makes any ordered comparison false and would
    // slip past a plain life <= 0 test.
    for (const float life : {0.f, -1.f, nan}) {
        ParticleSystem s;
        EXPECT_EQ(drawsUsed(4,
                            [&] {
                                s.emit(kAt, {1.f, 1.f}, sf::Color::White, life, 2.f, 0.f, true);
                            }),
                  3)
            << life;
        EXPECT_TRUE(s.particles.empty()) << life;
    }

    // One built by hand without a life fades to nothing instead of dividing
    // by zero, and goes at the next update.
    ParticleSystem s;
    Particle p;
    p.life = 1.f;
    p.maxLife = 0.f;
    s.particles.push_back(p);
    p.life = 0.f;
    s.particles.push_back(p);
    // A step of no time takes no life away: the first particle stays and gets alpha 0, while the
    // second goes because its life is already 0.
    s.update(0.f);
    ASSERT_EQ(s.particles.size(), 1u);
    EXPECT_EQ(s.particles[0].color.a, 0);
    EXPECT_TRUE(finite(s.particles[0].pos));
}

TEST(ParticleSystem, LongRunStaysFiniteAndBounded) {
    std::srand(2024);
    ParticleSystem s;
    std::size_t most = 0;
    for (int frame = 0; frame < 3000; ++frame) {
        const int pick = std::rand() % 40;
        const sf::Vector2f at(static_cast<float>(std::rand() % 640), static_cast<float>(std::rand() % 360));
        switch (pick) {
        case 0:
            s.megaBoom(at);
            break;
        case 1:
            s.rockSmash(at);
            break;
        case 2:
            s.alienPop(at);
            break;
        case 3:
            // pick is 3 in this case, so the count is 5.
            s.confetti(at, pick * 3 - 4);
            break;
        case 4:
            s.burst(at, 12, sf::Color::Yellow);
            break;
        case 5:
            s.shockwaveRing(at);
            break;
        default:
            s.thruster(at, {0.f, -1.f});
            s.sparkleTrail(at);
            break;
        }
        s.update(1.f / 60.f);
        most = std::max(most, s.particles.size());
        for (const Particle& p : s.particles) {
            // Strictly above zero, because update has already removed the spent particles by the
            // time the list is checked.
            ASSERT_GT(p.life, 0.f);
            ASSERT_LE(p.life, p.maxLife);
            ASSERT_TRUE(finite(p.pos) && finite(p.vel) && std::isfinite(p.rotation));
        }
    }
    // Nothing lives longer than 1.5 s: the list cannot pile up.
    EXPECT_LT(most, 4000u);
    // Guards against a run in which hardly anything was emitted. A single megaBoom is enough to
    // pass it: its 249 particles live at least 0.2 s and so outlast the update of their first
    // frame.
    EXPECT_GT(most, 200u);
}
