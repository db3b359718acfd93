// Pixel probes of shots, pickups and particles drawn into a real render
// texture (needs an X display; the suite runs under Xvfb).
#include "actors/Bullet.h"
#include "actors/Particles.h"
#include "actors/PowerUp.h"
#include "support/ParticleShapes.h"

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderTexture.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>

namespace {

class ActorsDraw : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        target_ = std::make_unique<sf::RenderTexture>();
        ASSERT_TRUE(target_->create(640, 360));
    }
    static void TearDownTestSuite() { target_.reset(); }

    // Draws onto black and returns the picture.
    sf::Image render(const std::function<void(sf::RenderTarget&)>& drawFn) {
        target_->clear(sf::Color::Black);
        drawFn(*target_);
        target_->display();
        return target_->getTexture().copyToImage();
    }

    static std::unique_ptr<sf::RenderTexture> target_;
};

std::unique_ptr<sf::RenderTexture> ActorsDraw::target_;

// Colour c drawn with alpha a over black.
sf::Color over(sf::Color c, int a) {
    return {static_cast<sf::Uint8>(c.r * a / 255), static_cast<sf::Uint8>(c.g * a / 255),
            static_cast<sf::Uint8>(c.b * a / 255)};
}

::testing::AssertionResult near(sf::Color got, sf::Color want) {
    const int tol = 3;
    if (std::abs(got.r - want.r) <= tol && std::abs(got.g - want.g) <= tol && std::abs(got.b - want.b) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "got (" << int(got.r) << ", " << int(got.g) << ", " << int(got.b) << ") want (" << int(want.r)
           << ", " << int(want.g) << ", " << int(want.b) << ")";
}

sf::Color at(const sf::Image& img, float x, float y) {
    return img.getPixel(static_cast<unsigned>(std::floor(x)), static_cast<unsigned>(std::floor(y)));
}

Bullet shot(sf::Vector2f pos, sf::Vector2f vel) {
    Bullet b;
    b.pos = pos;
    b.vel = vel;
    b.radius = 3.f;
    b.friendly = true;
    b.alive = true;
    b.life = 1.f;
    return b;
}

const sf::Color kBlack = sf::Color::Black;

} // namespace

TEST_F(ActorsDraw, CircleShotColours) {
    struct Case {
        const char* name;
        bool friendly, bouncing, homing;
        sf::Color color;
    };
    const Case cases[] = {
        {"hostile", false, true, true, {255, 120, 80}},
        {"bouncing", true, true, false, {100, 255, 160}},
        {"bouncing and homing", true, true, true, {100, 255, 160}},
        {"homing", true, false, true, {255, 160, 100}},
        {"plain", true, false, false, {220, 240, 255}},
    };
    for (const Case& c : cases) {
        Bullet b = shot({100.5f, 100.5f}, {50.f, 0.f});
        b.friendly = c.friendly;
        b.bouncing = c.bouncing;
        b.homing = c.homing;
        const sf::Image img = render([&](sf::RenderTarget& t) { b.draw(t); });
        EXPECT_TRUE(near(at(img, 100.5f, 100.5f), c.color)) << c.name;
        EXPECT_TRUE(near(at(img, 102.5f, 100.5f), c.color)) << c.name; // inside radius 3
        EXPECT_TRUE(near(at(img, 104.5f, 100.5f), kBlack)) << c.name;  // outside
    }
}

TEST_F(ActorsDraw, MissileAndBeamFollowHeading) {
    // A missile flying down: its tail reaches 3 px behind (up), its sides are
    // narrow.
    Bullet m = shot({200.5f, 100.5f}, {0.f, 120.f});
    m.missile = true;
    const sf::Image mi = render([&](sf::RenderTarget& t) { m.draw(t); });
    EXPECT_TRUE(near(at(mi, 200.5f, 98.5f), {255, 140, 60}));
    EXPECT_TRUE(near(at(mi, 200.5f, 102.5f), {255, 140, 60}));
    EXPECT_TRUE(near(at(mi, 197.5f, 100.5f), kBlack));
    EXPECT_TRUE(near(at(mi, 203.5f, 100.5f), kBlack));

    // A beam bar 8 x 3 along its flight, first to the right, then down.
    Bullet beam = shot({300.f, 100.f}, {200.f, 0.f});
    beam.piercing = true;
    sf::Image bi = render([&](sf::RenderTarget& t) { beam.draw(t); });
    EXPECT_TRUE(near(at(bi, 303.5f, 100.5f), {255, 240, 160}));
    EXPECT_TRUE(near(at(bi, 296.5f, 99.5f), {255, 240, 160}));
    EXPECT_TRUE(near(at(bi, 300.5f, 103.5f), kBlack));
    beam.vel = {0.f, 200.f};
    bi = render([&](sf::RenderTarget& t) { beam.draw(t); });
    EXPECT_TRUE(near(at(bi, 300.5f, 103.5f), {255, 240, 160}));
    EXPECT_TRUE(near(at(bi, 303.5f, 100.5f), kBlack));

    // A dead shot draws nothing.
    m.alive = false;
    const sf::Image none = render([&](sf::RenderTarget& t) { m.draw(t); });
    EXPECT_TRUE(near(at(none, 200.5f, 100.5f), kBlack));
}

TEST_F(ActorsDraw, Capsules) {
    struct Case {
        int type;
        sf::Color fill;    // capsule colour
        sf::Color outline; // its 1 px edge
        sf::Color icon;    // at the centre
    };
    const Case cases[] = {
        {0, powerColor(PowerType::TwinGun), sf::Color::White, sf::Color::White},
        {9, powerColor(PowerType::ExtraLife), {200, 240, 255}, {255, 220, 240}},
        {10, powerColor(PowerType::AiTwin), {200, 240, 255}, {220, 250, 255}},
        {18, sf::Color::White, sf::Color::White, sf::Color::White},
        {-7, sf::Color::White, sf::Color::White, sf::Color::White},
    };
    for (const Case& c : cases) {
        // phase pi/2 bobs the drawing 2.5 px down: centre at y = 102.5.
        const PowerPickup p{static_cast<PowerType>(c.type), {200.f, 100.f}, 1.5707964f, 5.f, true};
        const sf::Image img = render([&](sf::RenderTarget& t) { p.draw(t); });
        EXPECT_TRUE(near(at(img, 200.f, 102.5f), c.icon)) << c.type;
        EXPECT_TRUE(near(at(img, 205.5f, 102.5f), over(c.fill, 200))) << c.type;
        EXPECT_TRUE(near(at(img, 207.5f, 102.5f), c.outline)) << c.type;
        EXPECT_TRUE(near(at(img, 209.5f, 102.5f), kBlack)) << c.type;
        EXPECT_TRUE(near(at(img, 200.5f, 96.5f), kBlack)) << c.type; // above the bobbed capsule
    }
    // The escort's icon is a ship pointing up: wide at its tail, below the centre.
    const PowerPickup twin{PowerType::AiTwin, {300.f, 100.f}, 0.f, 5.f, true};
    const sf::Image img = render([&](sf::RenderTarget& t) { twin.draw(t); });
    EXPECT_TRUE(near(at(img, 301.5f, 102.5f), {220, 250, 255}));
    EXPECT_TRUE(near(at(img, 301.5f, 97.5f), over(powerColor(PowerType::AiTwin), 200)));

    const PowerPickup gone{PowerType::Shield, {200.f, 100.f}, 0.f, 0.f, false};
    const sf::Image none = render([&](sf::RenderTarget& t) { gone.draw(t); });
    EXPECT_TRUE(near(at(none, 205.5f, 100.5f), kBlack));
}

TEST_F(ActorsDraw, Portal) {
    const PowerPickup p{PowerType::KartCup, {400.f, 200.f}, 0.f, 5.f, true};
    const sf::Image img = render([&](sf::RenderTarget& t) { p.draw(t); });
    const sf::Color c = powerColor(PowerType::KartCup);
    // Dark core over the portal's colour, the white dot above the core.
    const sf::Color core(static_cast<sf::Uint8>((12 * 230 + c.r * 220 / 255 * 25) / 255),
                         static_cast<sf::Uint8>((8 * 230 + c.g * 220 / 255 * 25) / 255),
                         static_cast<sf::Uint8>((28 * 230 + c.b * 220 / 255 * 25) / 255));
    EXPECT_TRUE(near(at(img, 400.f, 200.f), core));
    EXPECT_TRUE(near(at(img, 400.f, 207.f), over(c, 220)));
    const sf::Color fill = over(c, 220);
    const sf::Color dot(static_cast<sf::Uint8>(200 + fill.r * 55 / 255),
                        static_cast<sf::Uint8>(200 + fill.g * 55 / 255),
                        static_cast<sf::Uint8>(200 + fill.b * 55 / 255));
    EXPECT_TRUE(near(at(img, 400.f, 194.5f), dot));
    EXPECT_TRUE(near(at(img, 400.f, 213.f), kBlack));

    // The pentagon turns 35 degrees per unit of phase. Unturned, its top
    // corner and outline reach above y = 190; turned by 36 degrees a flat
    // side is on top and ends, outline included, below 190.4. The bob is
    // cancelled so that the centre stays at y = 200.
    for (const float turn : {0.f, 36.f}) {
        const float phase = turn / 35.f;
        const PowerPickup q{PowerType::KartCup, {400.f, 200.f - 2.5f * std::sin(phase)}, phase, 5.f, true};
        const sf::Image turned = render([&](sf::RenderTarget& t) { q.draw(t); });
        EXPECT_TRUE(near(at(turned, 400.f, 189.5f), turn == 0.f ? over(sf::Color::White, 230) : kBlack))
            << turn;
    }
}

TEST_F(ActorsDraw, ParticleShapesAndOffset) {
    const sf::Color orange(255, 150, 0);
    auto make = [&](sf::Vector2f pos, sf::Vector2f vel, float size, bool streak, bool triangle) {
        Particle p;
        p.pos = pos;
        p.vel = vel;
        p.color = orange;
        p.life = p.maxLife = 1.f;
        p.size = size;
        p.streak = streak;
        p.triangle = triangle;
        return p;
    };

    ParticleSystem s;
    // A square at x = 150 drawn with the camera at 100 shows at x = 50.
    s.particles.push_back(make({150.5f, 50.5f}, {}, 4.f, false, false));
    const sf::Image sq = render([&](sf::RenderTarget& t) { s.draw(t, 100.f); });
    EXPECT_TRUE(near(at(sq, 50.5f, 50.5f), orange));
    EXPECT_TRUE(near(at(sq, 51.5f, 51.5f), orange));
    EXPECT_TRUE(near(at(sq, 150.5f, 50.5f), kBlack));
    EXPECT_TRUE(near(at(sq, 53.5f, 50.5f), kBlack));
    EXPECT_EQ(s.particles[0].pos.x, 150.5f);

    // Streaks: 2 px at rest, 8 px at 150 px/s and beyond, along the heading.
    s.particles = {make({100.f, 100.5f}, {}, 5.f, true, false),
                   make({200.f, 100.5f}, {300.f, 0.f}, 5.f, true, false),
                   make({300.5f, 100.f}, {0.f, 150.f}, 5.f, true, false)};
    const sf::Image st = render([&](sf::RenderTarget& t) { s.draw(t, 0.f); });
    EXPECT_TRUE(near(at(st, 101.5f, 100.5f), orange));
    EXPECT_TRUE(near(at(st, 102.5f, 100.5f), kBlack));
    EXPECT_TRUE(near(at(st, 99.5f, 100.5f), kBlack));
    EXPECT_TRUE(near(at(st, 207.5f, 100.5f), orange));
    EXPECT_TRUE(near(at(st, 208.5f, 100.5f), kBlack));
    EXPECT_TRUE(near(at(st, 200.5f, 101.5f), orange)); // thickness 0.6 x 5 = 3, centred
    EXPECT_TRUE(near(at(st, 200.5f, 99.5f), orange));
    EXPECT_TRUE(near(at(st, 200.5f, 102.5f), kBlack));
    EXPECT_TRUE(near(at(st, 300.5f, 107.5f), orange));
    EXPECT_TRUE(near(at(st, 300.5f, 108.5f), kBlack));

    // A wedge streak is wide at its base and narrow at its tip; a plain
    // triangle points up with its wide side below.
    s.particles = {make({100.f, 200.f}, {100.f, 0.f}, 10.f, true, true),
                   make({300.f, 200.f}, {}, 6.f, false, true)};
    const sf::Image tr = render([&](sf::RenderTarget& t) { s.draw(t, 0.f); });
    EXPECT_TRUE(near(at(tr, 100.5f, 203.5f), orange));
    EXPECT_TRUE(near(at(tr, 105.5f, 201.5f), kBlack));
    EXPECT_TRUE(near(at(tr, 104.5f, 200.2f), orange));
    EXPECT_TRUE(near(at(tr, 304.f, 203.5f), orange));
    EXPECT_TRUE(near(at(tr, 302.5f, 197.5f), kBlack));
    EXPECT_TRUE(near(at(tr, 300.5f, 195.5f), orange));

    // Squares and plain triangles turn by their rotation: a square of side 8
    // at 45 degrees reaches 5.66 px along the axes and only 2.83 along the
    // diagonals; a triangle at 180 degrees points down.
    s.particles = {make({400.5f, 300.5f}, {}, 8.f, false, false),
                   make({500.5f, 300.5f}, {}, 10.f, false, true)};
    s.particles[0].rotation = 45.f;
    s.particles[1].rotation = 180.f;
    const sf::Image rot = render([&](sf::RenderTarget& t) { s.draw(t, 0.f); });
    EXPECT_TRUE(near(at(rot, 405.5f, 300.5f), orange));
    EXPECT_TRUE(near(at(rot, 403.5f, 303.5f), kBlack));
    EXPECT_TRUE(near(at(rot, 500.5f, 308.5f), orange));
    EXPECT_TRUE(near(at(rot, 500.5f, 292.5f), kBlack));
}

TEST_F(ActorsDraw, FadedParticleAndEffects) {
    ParticleSystem s;
    s.emit({100.5f, 100.5f}, {}, sf::Color(200, 100, 40), 1.f, 6.f, 0.f, false);
    s.particles[0].triangle = false;
    s.update(0.5f); // half its life: alpha 127
    const sf::Image half = render([&](sf::RenderTarget& t) { s.draw(t, 0.f); });
    EXPECT_TRUE(near(at(half, 100.5f, 100.5f), over(sf::Color(200, 100, 40), 127)));

    // Every effect puts something on the screen near where it went off.
    std::srand(17);
    s.clear();
    s.rockSmash({320.f, 180.f});
    const sf::Image smash = render([&](sf::RenderTarget& t) { s.draw(t, 0.f); });
    int lit = 0;
    for (unsigned y = 170; y < 190; ++y)
        for (unsigned x = 310; x < 330; ++x)
            lit += smash.getPixel(x, y) != kBlack ? 1 : 0;
    EXPECT_GT(lit, 20);
    EXPECT_EQ(smash.getPixel(20, 20), kBlack);
}

// The batched drawing puts the pixels on the screen that one SFML shape per
// particle did: thousands of particles of every effect and every shape,
// partly transparent and overlapping, with and without a camera offset, on a
// cleared and on a coloured background. The shapes' corners are placed with
// SFML's own transform arithmetic; the one difference left is that the shape
// drawing multiplies by the transform on the GPU, which rounds a corner that
// lies on a pixel centre now and then to the other side. So a pixel may only
// differ where an edge of the reference passes (a neighbour has another
// colour), and only rarely.
TEST_F(ActorsDraw, BatchedParticlesMatchOneShapeEach) {
    struct Case {
        unsigned seed;
        float xOffset;
        sf::Color background;
    };
    const Case cases[] = {{1, 0.f, kBlack},    {2, 0.f, sf::Color(4, 5, 10)},
                          {3, 37.25f, kBlack}, {4, -120.5f, sf::Color(40, 90, 160)},
                          {5, 0.f, kBlack},    {6, 3.f, kBlack}};
    int differ = 0, lit = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seed);
        std::srand(c.seed);
        ParticleSystem s;
        for (int round = 0; round < 10; ++round) {
            const sf::Vector2f at(static_cast<float>(std::rand() % 640),
                                  static_cast<float>(std::rand() % 360));
            s.megaBoom(at);
            s.rockSmash(at + sf::Vector2f(20.f, 0.f));
            s.alienPop(at - sf::Vector2f(0.f, 15.f));
            s.thruster(at, {0.6f, -0.8f});
            s.confetti(at, 20);
            s.update(0.013f * static_cast<float>(round % 4));
        }
        ASSERT_GT(s.particles.size(), 3000u);
        const auto paint = [&](sf::RenderTarget& t, bool batched) {
            t.clear(c.background);
            if (batched)
                s.draw(t, c.xOffset);
            else
                drawParticlesOneShapeEach(s, t, c.xOffset);
        };
        const sf::Image want = render([&](sf::RenderTarget& t) { paint(t, false); });
        const sf::Image got = render([&](sf::RenderTarget& t) { paint(t, true); });
        for (unsigned y = 1; y + 1 < 360; ++y)
            for (unsigned x = 1; x + 1 < 640; ++x) {
                const sf::Color w = want.getPixel(x, y);
                lit += w != c.background ? 1 : 0;
                if (got.getPixel(x, y) == w)
                    continue;
                ++differ;
                bool edge = false;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                        edge = edge || want.getPixel(x + dx, y + dy) != w;
                EXPECT_TRUE(edge) << "pixel " << x << "," << y << " differs inside a shape";
            }
    }
    EXPECT_GT(lit, 60000);
    EXPECT_LE(differ * 10000, lit) << differ << " of " << lit << " lit pixels differ";
}
