#include "actors/Invader.h"

#include "support/RandTrace.h"
#include "support/RenderImage.h"

#include <gtest/gtest.h>

#include <vector>

// The invader formation: its grid, the fly-in, the march and the bombs.

namespace {

// A formation that has landed: every invader at home, marching.
InvaderWave landed(int cols, int rows, float speed) {
    InvaderWave wave;
    wave.spawn(cols, rows, speed, 640.f);
    for (Invader& invader : wave.invaders) {
        invader.pos = invader.home;
        invader.entering = false;
    }
    wave.entering = false;
    return wave;
}

} // namespace

TEST(InvaderWave, ConstructedValuesDifferFromASpawnedFormation) {
    const InvaderWave fresh;
    EXPECT_TRUE(fresh.invaders.empty());
    EXPECT_FLOAT_EQ(fresh.direction, 1.f);
    EXPECT_FLOAT_EQ(fresh.speed, 25.f);
    EXPECT_FLOAT_EQ(fresh.drop, 8.f);
    EXPECT_FLOAT_EQ(fresh.bombTimer, 1.5f);
    EXPECT_FALSE(fresh.entering);
    EXPECT_TRUE(fresh.allDead());
    EXPECT_EQ(fresh.aliveCount(), 0);

    InvaderWave wave = fresh;
    wave.direction = -1.f;
    wave.spawn(3, 2, 12.f, 640.f);
    EXPECT_FLOAT_EQ(wave.direction, 1.f);
    EXPECT_FLOAT_EQ(wave.speed, 12.f);
    EXPECT_FLOAT_EQ(wave.drop, 7.f);
    EXPECT_FLOAT_EQ(wave.bombTimer, 2.2f);
    EXPECT_TRUE(wave.entering);
    EXPECT_EQ(wave.aliveCount(), 6);
}

TEST(InvaderWave, GridSlotsAndDelays) {
    InvaderWave wave;
    wave.spawn(6, 1, 10.f, 640.f);
    ASSERT_EQ(wave.invaders.size(), 6u);
    for (int j = 0; j < 6; ++j) {
        EXPECT_FLOAT_EQ(wave.invaders[j].home.x, 285.f + 14.f * j);
        EXPECT_FLOAT_EQ(wave.invaders[j].home.y, 24.f);
        EXPECT_FLOAT_EQ(wave.invaders[j].delay, 0.06f * j);
    }

    wave.spawn(12, 8, 10.f, 640.f);
    ASSERT_EQ(wave.invaders.size(), 96u);
    const Invader& last = wave.invaders.back(); // row 7, column 11
    EXPECT_FLOAT_EQ(last.home.x, 14.f * 11 + (640.f - 14.f * 11) / 2.f);
    EXPECT_FLOAT_EQ(last.home.y, 24.f + 77.f);
    EXPECT_FLOAT_EQ(last.delay, 0.66f + 0.35f);
    EXPECT_FLOAT_EQ(last.width, 11.f);
    EXPECT_FLOAT_EQ(last.height, 7.f);

    // Nought columns and rows count as one: one invader in the middle.
    wave.spawn(0, 0, 10.f, 640.f);
    ASSERT_EQ(wave.invaders.size(), 1u);
    EXPECT_EQ(wave.invaders[0].home, sf::Vector2f(320.f, 24.f));
}

TEST(InvaderWave, OneDrawPicksTheEntryStyle) {
    struct Case {
        int style;
        sf::Vector2f firstStart; // row 1, column 2 of a 4 x 2 formation
    };
    const Case cases[] = {
        {0, {0.f, -20.f - 12.f - 6.f}}, // x = home.x, filled below
        {1, {-30.f - 28.f, 24.f + 13.f}},
        {2, {640.f + 30.f + 28.f, 24.f + 13.f}},
    };
    for (const Case& c : cases) {
        unsigned seed = 1;
        while (randSequence(seed, 1)[0] % 3 != c.style)
            ++seed;
        std::srand(seed);
        InvaderWave wave;
        wave.spawn(4, 2, 10.f, 640.f);
        const Invader& invader = wave.invaders[4 + 2];
        const float x = c.style == 0 ? invader.home.x : c.firstStart.x;
        EXPECT_EQ(invader.pos, sf::Vector2f(x, c.firstStart.y)) << c.style;
        EXPECT_EQ(drawsUsed(seed, [&] { wave.spawn(4, 2, 10.f, 640.f); }), 1);
    }
}

TEST(InvaderWave, FlyInAtOneHundredTenWithoutMarchOrBombs) {
    InvaderWave wave;
    wave.spawn(2, 1, 10.f, 640.f);
    // Both start 20 px straight above their slots.
    for (Invader& invader : wave.invaders)
        invader.pos = invader.home - sf::Vector2f(0.f, 20.f);
    std::vector<Bullet> bombs;

    wave.update(0.05f, 640.f, bombs); // the first waits 0 s, the second 0.06 s
    EXPECT_NEAR(wave.invaders[0].pos.y, 24.f - 20.f + 5.5f, 1e-4f);
    EXPECT_FLOAT_EQ(wave.invaders[1].pos.y, 4.f);
    EXPECT_NEAR(wave.invaders[1].delay, 0.01f, 1e-6f);

    // The first is shot while flying in and stays dead; the second lands.
    wave.invaders[0].alive = false;
    for (int i = 0; i < 100 && wave.entering; ++i)
        wave.update(0.05f, 640.f, bombs);
    EXPECT_FALSE(wave.entering);
    EXPECT_EQ(wave.invaders[1].pos, wave.invaders[1].home);
    EXPECT_FALSE(wave.invaders[0].alive);
    EXPECT_TRUE(bombs.empty());
    EXPECT_FLOAT_EQ(wave.bombTimer, 2.2f); // stood still
    EXPECT_FLOAT_EQ(wave.direction, 1.f);

    // Landing: closer than 1.5 px, or a step that reaches the slot.
    struct Case {
        float gap, dt;
        bool lands;
    };
    const Case cases[] = {
        {1.4f, 0.001f, true}, {1.6f, 0.001f, false}, {5.5f, 0.05f, true}, {5.6f, 0.05f, false}};
    for (const Case& c : cases) {
        InvaderWave one;
        one.spawn(1, 1, 10.f, 640.f);
        one.invaders[0].pos = one.invaders[0].home + sf::Vector2f(c.gap, 0.f);
        one.update(c.dt, 640.f, bombs);
        EXPECT_EQ(!one.invaders[0].entering, c.lands) << c.gap;
        EXPECT_EQ(one.entering, !c.lands) << c.gap;
    }
}

TEST(InvaderWave, ReversesAndStepsDownWithoutASidewaysMove) {
    InvaderWave wave = landed(1, 1, 20.f);
    std::vector<Bullet> bombs;
    wave.bombTimer = 100.f;
    // Right edge at 628.5: a 1 px step to 629.5 stays inside 630.
    wave.invaders[0].pos.x = 623.f;
    wave.update(0.05f, 640.f, bombs);
    EXPECT_FLOAT_EQ(wave.invaders[0].pos.x, 624.f);
    EXPECT_FLOAT_EQ(wave.direction, 1.f);
    // The next step would pass it: reverse and step down, no sideways move.
    wave.update(0.05f, 640.f, bombs);
    EXPECT_FLOAT_EQ(wave.direction, -1.f);
    EXPECT_FLOAT_EQ(wave.invaders[0].pos.x, 624.f);
    EXPECT_FLOAT_EQ(wave.invaders[0].pos.y, 24.f + 7.f);
    wave.update(0.05f, 640.f, bombs);
    EXPECT_FLOAT_EQ(wave.invaders[0].pos.x, 623.f);
    EXPECT_FLOAT_EQ(wave.invaders[0].pos.y, 31.f);

    // The left side likewise, at 10 px from the edge.
    wave.invaders[0].pos.x = 16.5f; // left edge 11; a 1 px step to 10 does not pass
    wave.update(0.05f, 640.f, bombs);
    EXPECT_FLOAT_EQ(wave.invaders[0].pos.x, 15.5f);
    wave.update(0.05f, 640.f, bombs);
    EXPECT_FLOAT_EQ(wave.direction, 1.f);
    EXPECT_FLOAT_EQ(wave.invaders[0].pos.x, 15.5f);
    EXPECT_FLOAT_EQ(wave.invaders[0].pos.y, 38.f);
}

TEST(InvaderWave, BombTimerAndTheKthLiveInvader) {
    for (const unsigned seed : {5u, 6u, 99u}) {
        InvaderWave wave = landed(4, 1, 20.f);
        wave.invaders[1].alive = false;
        wave.bombTimer = 0.01f;
        std::vector<Bullet> bombs;
        const std::vector<int> r = randSequence(seed, 2);
        std::srand(seed);
        wave.update(0.05f, 640.f, bombs);
        ASSERT_EQ(bombs.size(), 1u);
        EXPECT_FLOAT_EQ(wave.bombTimer,
                        std::max(1.8f - 0.7f, 0.55f) + static_cast<float>(r[0] % 100) / 120.f);
        const int alive[3] = {0, 2, 3};
        const Invader& from = wave.invaders[alive[r[1] % 3]];
        const Bullet& b = bombs[0];
        EXPECT_EQ(b.pos, sf::Vector2f(from.pos.x, from.pos.y + 6.f));
        EXPECT_EQ(b.vel, sf::Vector2f(0.f, 63.f));
        EXPECT_FLOAT_EQ(b.radius, 2.f);
        EXPECT_FALSE(b.friendly);
        EXPECT_TRUE(b.alive);
        EXPECT_FLOAT_EQ(b.life, 4.f);
        EXPECT_FALSE(b.homing || b.bouncing || b.piercing || b.missile);
    }
    // A fast block has its floor of 0.55 s; one bomb a frame at most.
    InvaderWave fast = landed(3, 1, 100.f);
    fast.bombTimer = -5.f;
    std::vector<Bullet> bombs;
    fast.update(0.05f, 640.f, bombs);
    EXPECT_EQ(bombs.size(), 1u);
    EXPECT_GE(fast.bombTimer, 0.55f);
    EXPECT_LT(fast.bombTimer, 0.55f + 100.f / 120.f);

    // With one invader left every bomb falls from it.
    InvaderWave lone = landed(5, 2, 20.f);
    for (Invader& invader : lone.invaders)
        invader.alive = false;
    lone.invaders[7].alive = true;
    for (int i = 0; i < 10; ++i) {
        lone.bombTimer = 0.f;
        bombs.clear();
        lone.update(0.01f, 640.f, bombs);
        ASSERT_EQ(bombs.size(), 1u);
        EXPECT_FLOAT_EQ(bombs[0].pos.x, lone.invaders[7].pos.x);
    }
}

TEST(InvaderWave, AllDeadDropsNothingAndStopsEntering) {
    InvaderWave wave;
    wave.spawn(3, 1, 10.f, 640.f);
    for (Invader& invader : wave.invaders)
        invader.alive = false;
    wave.bombTimer = -1.f;
    std::vector<Bullet> bombs;
    EXPECT_EQ(drawsUsed(3, [&] { wave.update(0.05f, 640.f, bombs); }), 0);
    EXPECT_FALSE(wave.entering);
    EXPECT_TRUE(bombs.empty());
    EXPECT_TRUE(wave.allDead());
}

TEST(InvaderDraw, LiveInvaderShowsItsBodyAndDeadOneNothing) {
    for (const bool alive : {true, false}) {
        Invader invader;
        invader.pos = {50.5f, 50.5f};
        invader.alive = alive;
        const sf::Image image = renderImage(100, 100, [&](sf::RenderTarget& t) { invader.draw(t); });
        const sf::Color below = image.getPixel(50, 51); // in the body, between and below the eyes
        EXPECT_EQ(below.g > 80, alive);
        EXPECT_EQ(below.g > below.r, alive);
    }
}
