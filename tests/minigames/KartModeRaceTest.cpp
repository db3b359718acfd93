// The race: the frame's rules, the start grid, the rev start, laps, places,
// bumps, spin-outs and the result.
#include "minigames/KartTestKit.h"

#include "support/Soak.h"
#include "support/SoundLog.h"

#include "actors/VectorMath.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace {

sf::Event keyPress(sf::Keyboard::Key code) {
    sf::Event e;
    e.type = sf::Event::KeyPressed;
    e.key.code = code;
    e.key.alt = e.key.control = e.key.shift = e.key.system = false;
    return e;
}

sf::Event padPress(unsigned button) {
    sf::Event e;
    e.type = sf::Event::JoystickButtonPressed;
    e.joystickButton.joystickId = 0;
    e.joystickButton.button = button;
    return e;
}

sf::Vector2f unit(sf::Vector2f v) {
    return v / vectorLength(v);
}

} // namespace

class KartRace : public KartTest {
protected:
    // The kart put at a point with its heading along travel, then the lap
    // rule run on it.
    void moveTo(Kart& k, sf::Vector2f to) {
        const sf::Vector2f d = to - k.pos;
        if (vectorLength(d) > 0.001f)
            k.heading = std::atan2(d.y, d.x);
        k.pos = to;
        mode.checkLap(k);
    }
    // Forward along the waypoints from index `from` to `to` inclusive; an
    // index past 47 wraps, so 48 is the stripe.
    void driveWaypoints(Kart& k, int from, int to) {
        for (int i = from; i <= to; ++i)
            moveTo(k, mode.waypoint(i));
    }
    // The kart backed over the stripe: facing forward, moved to waypoint 47.
    void backTo(Kart& k, int index) {
        k.pos = mode.waypoint(index);
        mode.checkLap(k);
    }
};

TEST_F(KartRace, BeginStartsARunWithAtLeastOneLife) {
    struct Case {
        int lives, want;
    };
    for (const Case c : {Case{0, 1}, Case{-2, 1}, Case{5, 5}, Case{1, 1}}) {
        beginSeeded(3, c.lives);
        EXPECT_TRUE(mode.active);
        EXPECT_FALSE(mode.finished);
        EXPECT_FALSE(mode.won);
        EXPECT_EQ(mode.lives, c.want);
        EXPECT_EQ(mode.score, 0);
        EXPECT_EQ(mode.state, RaceState::Countdown);
        EXPECT_EQ(mode.countdown, 3.f);
        EXPECT_EQ(mode.stateTimer, 0.f);
        EXPECT_EQ(mode.raceTime, 0.f);
    }
}

TEST_F(KartRace, KartsStandOnTheGrid) {
    for (const unsigned seed : {3u, 17u, 404u}) {
        SCOPED_TRACE(seed);
        beginSeeded(seed);
        ASSERT_EQ(mode.karts.size(), 4u);
        const sf::Vector2f w0 = mode.waypoint(0);
        const sf::Vector2f u = unit(mode.waypoint(1) - w0);
        const sf::Vector2f m(-u.y, u.x);
        const Kart& p = player();
        EXPECT_NEAR(p.pos.x, (w0 - 36.f * u - 32.f * m).x, 1e-3f);
        EXPECT_NEAR(p.pos.y, (w0 - 36.f * u - 32.f * m).y, 1e-3f);
        EXPECT_NEAR(p.heading, std::atan2(u.y, u.x), 1e-5f);
        EXPECT_TRUE(p.isPlayer);
        const sf::Color colours[4] = {{100, 220, 255}, {255, 90, 90}, {255, 210, 70}, {120, 255, 140}};
        for (int i = 0; i < 4; ++i) {
            const Kart& k = mode.karts[static_cast<std::size_t>(i)];
            EXPECT_EQ(k.coins, 2 + i);
            EXPECT_EQ(k.color, colours[i]);
            EXPECT_EQ(k.speed, 0.f);
            EXPECT_EQ(k.laps, 0);
            EXPECT_EQ(k.item, KartItem::None);
            EXPECT_EQ(k.isPlayer, i == 0);
            EXPECT_EQ(k.waypointIndex, mode.nearestWaypoint(k.pos));
            if (i == 0)
                continue;
            // Computer karts start 52 i units along their own lines.
            EXPECT_EQ(k.aiPathDist, 52.f * static_cast<float>(i));
            sf::Vector2f onLine;
            float heading = 0.f;
            mode.sampleAiPath(i, 52.f * static_cast<float>(i), onLine, heading);
            EXPECT_EQ(k.pos, onLine);
            EXPECT_EQ(k.heading, heading);
        }
        // Places on the grid: the player last, the computer karts by distance.
        EXPECT_EQ(mode.karts[0].place, 4);
        EXPECT_EQ(mode.karts[1].place, 3);
        EXPECT_EQ(mode.karts[2].place, 2);
        EXPECT_EQ(mode.karts[3].place, 1);
        EXPECT_LT(mode.karts[0].progress, mode.karts[1].progress);
        // The first racing frame keeps that order.
        runCountdown();
        frame();
        EXPECT_EQ(mode.karts[0].place, 4);
    }
}

TEST_F(KartRace, RevStart) {
    struct Case {
        const char* name;
        std::function<bool(float)> held; // rev held at this many seconds into the countdown
        float charge;
        bool boost, stall;
    };
    const Case cases[] = {
        {"held 2 s then released", [](float t) { return t < 2.f; }, 0.9f, true, false},
        {"held throughout", [](float) { return true; }, 1.4f, false, true},
        {"never held", [](float) { return false; }, 0.f, false, false},
        {"the last second", [](float t) { return t >= 2.f; }, 0.85f, true, false},
        {"the last 1.5 s", [](float t) { return t >= 1.5f; }, 1.275f, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SoundFx sfx;
        beginSeeded(9);
        const int fromVoice = sfx.nextVoice;
        float t = 0.f;
        int frames = 0;
        while (mode.state == RaceState::Countdown && frames < 400) {
            pad.keys[sf::Keyboard::W] = c.held(t);
            Pad::update();
            mode.update(kFrame, &sfx);
            t += kFrame;
            ++frames;
        }
        pad.keys[sf::Keyboard::W] = false;
        EXPECT_NEAR(frames * kFrame, 3.f, 1.5f * kFrame);
        EXPECT_EQ(mode.state, RaceState::Racing);
        const Kart& p = player();
        EXPECT_NEAR(p.startCharge, c.charge, 0.02f);
        EXPECT_EQ(p.boostTimer, c.boost ? 1.35f : 0.f);
        EXPECT_EQ(p.speed, c.boost ? 74.25f : 0.f);
        EXPECT_EQ(p.recoverTimer, c.stall ? 0.7f : 0.f);
        if (sfx.ready) {
            const std::vector<SoundFx::Id> played = soundsPlayedSince(sfx, fromVoice);
            EXPECT_EQ(std::count(played.begin(), played.end(), SoundFx::Wave), 1);
        }
        // Nothing but the player's charge changed in the countdown.
        EXPECT_EQ(mode.karts[1].speed, 0.f);
        EXPECT_EQ(mode.karts[1].aiPathDist, 52.f);
    }
}

TEST_F(KartRace, LapTable) {
    beginSeeded(21);
    runCountdown();
    parkRivals();
    Kart& p = player();
    mode.raceTime = 42.5f;

    // The run-up: from the grid over the stripe counts no lap, and the kart
    // behind the stripe ranks behind its lap.
    EXPECT_LE(p.progress, 0.f + 1e-6f);
    moveTo(p, mode.waypoint(0));
    moveTo(p, mode.waypoint(1));
    EXPECT_EQ(p.laps, 0);
    EXPECT_GT(p.progress, 0.f);

    // A lap: all the way round and over the stripe.
    const int scoreBefore = mode.score;
    driveWaypoints(p, 2, 48);
    EXPECT_EQ(p.laps, 1);
    EXPECT_EQ(mode.score, scoreBefore + 50);
    EXPECT_FALSE(p.pastHalfLap);
    EXPECT_NEAR(p.progress, 1.f, 1e-4f);
    moveTo(p, mode.waypoint(1));

    // Backing over the stripe and driving forward again counts nothing; the
    // kart behind the stripe ranks behind the lap it made.
    backTo(p, 47);
    EXPECT_EQ(p.laps, 1);
    EXPECT_LT(p.progress, 1.f);
    EXPECT_NEAR(p.progress, 47.f / 48.f, 1e-4f);
    moveTo(p, mode.waypoint(0));
    moveTo(p, mode.waypoint(1));
    EXPECT_EQ(p.laps, 1);
    EXPECT_EQ(mode.score, scoreBefore + 50);

    // Round again to the last waypoint.
    driveWaypoints(p, 2, 47);

    // Laps two and three; the third finishes at the race time.
    moveTo(p, mode.waypoint(0));
    EXPECT_EQ(p.laps, 2);
    EXPECT_FALSE(p.finished);
    driveWaypoints(p, 1, 48);
    EXPECT_EQ(p.laps, 3);
    EXPECT_TRUE(p.finished);
    EXPECT_EQ(p.speed, 0.f);
    EXPECT_EQ(p.finishTime, 42.5f);
    EXPECT_EQ(mode.score, scoreBefore + 150);
}

TEST_F(KartRace, ForwardCrossingCountsWhereTheLineTurnsBackAtTheStripe) {
    // On this track the centre line turns by more than a right angle at
    // waypoint 0: a kart arriving from waypoint 47 faces away from waypoint 1.
    beginSeeded(262);
    const sf::Vector2f in = mode.waypoint(0) - mode.waypoint(47);
    const sf::Vector2f out = mode.waypoint(1) - mode.waypoint(0);
    ASSERT_LT(dotProduct(in, out), 0.f);
    runCountdown();
    parkRivals();
    Kart& p = player();
    driveWaypoints(p, 1, 48);
    EXPECT_EQ(p.laps, 1);
    EXPECT_LT(dotProduct(headingVector(p.heading), out), 0.f);
}

TEST_F(KartRace, ComputerKartsCountFullLaps) {
    beginSeeded(21);
    runCountdown();
    Kart& k = mode.karts[2];
    EXPECT_GT(k.progress, 0.f);
    EXPECT_LT(k.progress, 0.5f);
    driveWaypoints(k, k.waypointIndex + 1, 48);
    EXPECT_EQ(k.laps, 1);
    EXPECT_EQ(mode.score, 0); // laps score only for the player
}

TEST_F(KartRace, ComputerKartsFinishTheRaceOnEveryTrack) {
    // With the player parked far off the road, the three computer karts
    // drive their three laps on every track. Ranked by progress alone in the
    // separation, they knotted up for good within seconds on 11 of these 40
    // tracks: where the line bends hard or folds back near itself, two karts
    // 40 units apart swapped leader and trailer, each capped to 0.85 of the
    // other's speed, down to about 10 units/s.
    std::vector<unsigned> seeds;
    for (unsigned seed = 1; seed <= 40; ++seed)
        seeds.push_back(seed);
    if (kSoakDivisor > 1)
        seeds = {4, 8, 12, 16}; // four of the tracks that knotted up
    const sf::Vector2f parked(12.f, 12.f);
    const int maxFrames = 150 * 60;
    for (unsigned seed : seeds) {
        SCOPED_TRACE(seed);
        beginSeeded(seed);
        for (int lane = 1; lane <= 3; ++lane)
            for (int i = 0; i < KartMode::kWaypointCount; ++i)
                ASSERT_GT(vectorLength(mode.aiPathPoint(lane, i) - parked), 60.f)
                    << "the player is in the way";
        runCountdown();
        int frames = 0;
        const auto allFinished = [&] {
            return mode.karts[1].finished && mode.karts[2].finished && mode.karts[3].finished;
        };
        for (; frames < maxFrames && !allFinished(); ++frames) {
            player().pos = parked;
            player().speed = 0.f;
            frame();
        }
        for (std::size_t i = 1; i < 4; ++i)
            EXPECT_TRUE(mode.karts[i].finished) << "kart " << i << " after " << frames / 60 << " s at lap "
                                                << mode.karts[i].laps << ", speed " << mode.karts[i].speed;
    }
}

TEST_F(KartRace, PlacesRankFinishedKartsByTimeThenProgress) {
    beginSeeded(5);
    struct Kt {
        bool finished;
        float finishTime, progress;
    };
    struct Case {
        Kt k[4];
        int places[4];
    };
    const Case cases[] = {
        {{{false, 0, 0.1f}, {false, 0, 0.4f}, {false, 0, 0.3f}, {false, 0, 0.2f}}, {4, 1, 2, 3}},
        {{{true, 50, 3.f}, {true, 40, 3.f}, {false, 0, 2.9f}, {false, 0, 2.95f}}, {2, 1, 4, 3}},
        // Equal keys keep index order.
        {{{false, 0, 0.5f}, {false, 0, 0.5f}, {true, 7, 1.f}, {true, 7, 1.f}}, {3, 4, 1, 2}},
    };
    for (const Case& c : cases) {
        for (int i = 0; i < 4; ++i) {
            Kart& k = mode.karts[static_cast<std::size_t>(i)];
            k.finished = c.k[i].finished;
            k.finishTime = c.k[i].finishTime;
            k.progress = c.k[i].progress;
        }
        mode.updatePlaces();
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(mode.karts[static_cast<std::size_t>(i)].place, c.places[i]) << "kart " << i;
    }
}

// The player finishing: a win after the result time, a lost race costs a life.
class KartResult : public KartRace {
protected:
    // Racing, the player on its last stretch, about to cross the stripe.
    void toTheLastStretch() {
        runCountdown();
        Kart& p = player();
        p.laps = 2;
        p.pastHalfLap = true;
        p.pos = mode.waypoint(47);
        p.heading = std::atan2((mode.waypoint(0) - p.pos).y, (mode.waypoint(0) - p.pos).x);
        mode.checkLap(p);
        p.pos = mode.waypoint(0);
        p.speed = 0.f;
    }
};

TEST_F(KartResult, FirstPlaceWinsAfterTheResultTime) {
    SoundFx sfx;
    beginSeeded(33, 2);
    toTheLastStretch();
    const int fromVoice = sfx.nextVoice;
    const int before = mode.score;
    mode.update(kFrame, &sfx);
    ASSERT_EQ(mode.state, RaceState::Result);
    EXPECT_EQ(player().place, 1);
    EXPECT_EQ(mode.score, before + 50);
    EXPECT_GE(mode.particles.particles.size(), 50u);
    if (sfx.ready) {
        const std::vector<SoundFx::Id> played = soundsPlayedSince(sfx, fromVoice);
        EXPECT_NE(std::find(played.begin(), played.end(), SoundFx::Life), played.end());
    }

    // Nothing moves in the result.
    const std::vector<Kart> karts = mode.karts;
    for (int i = 0; i < 60 * 2; ++i)
        frame();
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(mode.karts[i].pos, karts[i].pos);
        EXPECT_EQ(mode.karts[i].speed, karts[i].speed);
    }
    EXPECT_FALSE(mode.finished);
    for (int i = 0; i < 300 && !mode.finished; ++i)
        frame();
    EXPECT_TRUE(mode.finished);
    EXPECT_TRUE(mode.won);
    EXPECT_EQ(mode.score, before + 50 + 1000);
    EXPECT_EQ(mode.lives, 2);
    EXPECT_GT(mode.stateTimer, 2.4f);
    EXPECT_LT(mode.stateTimer, 2.4f + 2.f * kFrame);
}

TEST_F(KartResult, CancelDuringTheResultEndsWithoutTheBonus) {
    beginSeeded(33);
    toTheLastStretch();
    frame();
    ASSERT_EQ(mode.state, RaceState::Result);
    const int before = mode.score;
    frame(kFrame, {keyPress(sf::Keyboard::Escape)});
    EXPECT_TRUE(mode.finished);
    EXPECT_FALSE(mode.won);
    for (int i = 0; i < 200; ++i)
        frame();
    EXPECT_EQ(mode.score, before);
}

TEST_F(KartResult, LostRacesCostALifeEach) {
    beginSeeded(33, 2);
    const std::vector<sf::Vector2f> track = mode.waypoints;
    toTheLastStretch();
    mode.raceTime = 60.f;
    Kart& rival = mode.karts[2];
    rival.finished = true;
    rival.finishTime = 50.f;
    frame();
    ASSERT_EQ(mode.state, RaceState::Result);
    EXPECT_EQ(player().place, 2);
    for (int i = 0; i < 300 && mode.state == RaceState::Result && !mode.finished; ++i)
        frame();
    // Two lives: one is lost and the race starts again on the same track.
    EXPECT_FALSE(mode.finished);
    EXPECT_EQ(mode.lives, 1);
    EXPECT_EQ(mode.state, RaceState::Countdown);
    EXPECT_EQ(mode.countdown, 3.f);
    EXPECT_EQ(mode.waypoints, track);
    EXPECT_EQ(player().laps, 0);
    for (const KartMode::ItemBox& box : mode.itemBoxes)
        EXPECT_TRUE(box.active);

    // One life: the run is over, lost.
    toTheLastStretch();
    mode.raceTime = 60.f;
    mode.karts[1].finished = true;
    mode.karts[1].finishTime = 50.f;
    frame();
    ASSERT_EQ(mode.state, RaceState::Result);
    for (int i = 0; i < 300 && !mode.finished; ++i)
        frame();
    EXPECT_TRUE(mode.finished);
    EXPECT_FALSE(mode.won);
    EXPECT_EQ(mode.lives, 0);
}

// Bumps between two karts standing `gap` units apart along x, the others
// out of the way.
class KartBumps : public KartRace {
protected:
    void SetUp() override {
        KartRace::SetUp();
        beginSeeded(2);
        runCountdown();
        for (std::size_t i = 0; i < 4; ++i) {
            Kart& k = mode.karts[i];
            k.pos = {200.f + 300.f * static_cast<float>(i), 900.f};
            k.speed = 100.f;
            k.coins = 3;
            k.progress = 0.1f * static_cast<float>(i);
        }
    }
    void pair(std::size_t a, std::size_t b, float gap) {
        mode.karts[b].pos = mode.karts[a].pos + sf::Vector2f(gap, 0.f);
    }
};

TEST_F(KartBumps, ContactTable) {
    struct Side {
        float aura = 0.f, storm = 0.f, invuln = 0.f;
        int coins = 3;
    };
    struct Want {
        bool spun = false, squashed = false;
        int coins = 3;
        float speed = 100.f;
    };
    struct Case {
        const char* name;
        std::size_t a, b;
        float gap;
        Side sa, sb;
        Want wa, wb;
    };
    const Case cases[] = {
        {"an aura spins the other out", 0, 1, 20.f, {5.f, 0.f, 5.f, 3}, {}, {}, {true, false, 0, 0.f}},
        {"two auras only slow both",
         0,
         1,
         20.f,
         {5.f, 0.f, 5.f, 3},
         {5.f, 0.f, 5.f, 3},
         {false, false, 3, 88.f},
         {false, false, 3, 88.f}},
        {"a storm-slowed kart is flattened", 0, 1, 18.f, {}, {0.f, 3.f, 0.f, 3}, {}, {false, true, 3, 100.f}},
        {"a storm-slowed kart is small: 18.5 apart touches",
         0,
         1,
         18.5f,
         {},
         {0.f, 3.f, 0.f, 3},
         {},
         {false, true, 3, 100.f}},
        {"a storm-slowed kart is small: 18.7 apart does not", 0, 1, 18.7f, {}, {0.f, 3.f, 0.f, 3}, {}, {}},
        {"the player's contact costs both a coin",
         0,
         1,
         24.f,
         {},
         {},
         {false, false, 2, 88.f},
         {false, false, 2, 88.f}},
        {"without coins a kart spins out",
         0,
         1,
         10.f,
         {0.f, 0.f, 0.f, 0},
         {},
         {true, false, 0, 0.f},
         {false, false, 2, 88.f}},
        {"protection keeps the coins",
         0,
         1,
         10.f,
         {0.f, 0.f, 1.f, 3},
         {},
         {false, false, 3, 88.f},
         {false, false, 2, 88.f}},
        {"24.1 apart is no contact", 0, 1, 24.1f, {}, {}, {}, {}},
        {"two computer karts: nothing", 1, 2, 10.f, {}, {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        Kart& a = mode.karts[c.a];
        Kart& b = mode.karts[c.b];
        pair(c.a, c.b, c.gap);
        const Side* sides[2] = {&c.sa, &c.sb};
        Kart* karts[2] = {&a, &b};
        for (int i = 0; i < 2; ++i) {
            karts[i]->auraTimer = sides[i]->aura;
            karts[i]->stormTimer = sides[i]->storm;
            karts[i]->invulnTimer = sides[i]->invuln;
            karts[i]->coins = sides[i]->coins;
        }
        // The leader is the kart further on, a, by progress and along the
        // lines, so that a computer trailer's speed rule touches only b.
        a.progress = 0.5f;
        b.progress = 0.4f;
        a.aiPathDist = 0.5f * mode.aiPathLength(static_cast<int>(c.a));
        b.aiPathDist = 0.4f * mode.aiPathLength(static_cast<int>(c.b));
        b.speed = a.speed = 100.f;
        mode.resolveKartBumps(nullptr);
        const Want* wants[2] = {&c.wa, &c.wb};
        for (int i = 0; i < 2; ++i) {
            SCOPED_TRACE(i == 0 ? "first kart" : "second kart");
            EXPECT_EQ(karts[i]->spinning, wants[i]->spun);
            EXPECT_EQ(karts[i]->squashTimer > 0.f, wants[i]->squashed);
            if (wants[i]->squashed) {
                EXPECT_EQ(karts[i]->squashTimer, 1.4f);
                EXPECT_EQ(karts[i]->stormTimer, 0.f);
            }
            EXPECT_EQ(karts[i]->coins, wants[i]->coins);
            if (!karts[i]->isPlayer && i == 1 && !wants[i]->spun)
                continue; // a computer trailer's speed follows the leader's
            EXPECT_FLOAT_EQ(karts[i]->speed, wants[i]->speed);
        }
        // Separation leaves them 40 apart.
        EXPECT_NEAR(vectorLength(b.pos - a.pos), 40.f, 1e-3f);
    }
}

TEST_F(KartBumps, SeparationPushesTheTrailerFurther) {
    Kart& a = mode.karts[0];
    Kart& b = mode.karts[1];
    pair(0, 1, 30.f);
    a.progress = 0.5f; // the player leads
    b.progress = 0.4f;
    b.aiPathDist = 100.f;
    b.speed = 150.f;
    a.speed = 100.f;
    const sf::Vector2f a0 = a.pos;
    const sf::Vector2f b0 = b.pos;
    mode.resolveKartBumps(nullptr);
    const float h = 5.f;
    EXPECT_NEAR(b.pos.x, b0.x + 1.35f * h, 1e-3f);
    EXPECT_NEAR(a.pos.x, a0.x - 0.65f * h, 1e-3f);
    EXPECT_NEAR(b.aiPathDist, 100.f - 0.35f * h, 1e-3f);
    EXPECT_FLOAT_EQ(b.speed, 0.85f * 100.f);
    EXPECT_EQ(b.coins, 3); // 30 apart: no contact
}

TEST_F(KartBumps, KartsOnOnePointArePushedApartAlongX) {
    Kart& a = mode.karts[1];
    Kart& b = mode.karts[2];
    b.pos = a.pos;
    a.progress = b.progress = 0.3f;
    a.aiPathDist = b.aiPathDist = 0.f; // level on their lines too
    const sf::Vector2f at = a.pos;
    mode.resolveKartBumps(nullptr);
    // The first pass counts them 0.01 apart and leaves them 39.99 apart; the
    // second closes the rest. a leads on a tie and moves the lesser share.
    const float h = (40.f - 0.01f) / 2.f;
    EXPECT_NEAR(a.pos.x, at.x - 0.65f * h, 0.01f);
    EXPECT_NEAR(b.pos.x, at.x + 1.35f * h, 0.01f);
    EXPECT_NEAR(b.pos.x - a.pos.x, 40.f, 1e-3f);
    EXPECT_EQ(a.pos.y, at.y);
    EXPECT_EQ(b.pos.y, at.y);
    EXPECT_FALSE(a.spinning || b.spinning);
}

TEST_F(KartBumps, BetweenComputerKartsTheOneAheadOnItsLineLeads) {
    // Where a track bends hard or folds back near itself, progress (from the
    // nearest waypoint) can rank the kart ahead on its line behind; the
    // separation of two computer karts goes by their lines, as shares of a
    // lap the shorter way round, and only the one behind is held back.
    struct Case {
        const char* name;
        float shareA, shareB; // of each kart's line
        float progressA, progressB;
        bool aLeads;
    };
    const Case cases[] = {
        {"a ahead on its line, b ahead by progress", 0.30f, 0.29f, 0.10f, 0.40f, true},
        {"b ahead on its line, a ahead by progress", 0.29f, 0.30f, 0.40f, 0.10f, false},
        {"b just past its line's start, a just short of its end", 0.99f, 0.01f, 0.99f, 0.01f, false},
        {"a just past its line's start, b just short of its end", 0.01f, 0.99f, 0.01f, 0.99f, true},
        {"level on their lines: the first leads", 0.5f, 0.5f, 0.1f, 0.9f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        Kart& a = mode.karts[1];
        Kart& b = mode.karts[2];
        pair(1, 2, 30.f); // no contact; h = 5
        a.aiPathDist = c.shareA * mode.aiPathLength(1);
        b.aiPathDist = c.shareB * mode.aiPathLength(2);
        a.progress = c.progressA;
        b.progress = c.progressB;
        const sf::Vector2f a0 = a.pos;
        const sf::Vector2f b0 = b.pos;
        const float dA = a.aiPathDist;
        const float dB = b.aiPathDist;
        mode.resolveKartBumps(nullptr);
        const float h = 5.f;
        Kart& trailer = c.aLeads ? b : a;
        Kart& leader = c.aLeads ? a : b;
        EXPECT_NEAR(a.pos.x, a0.x - (c.aLeads ? 0.65f : 1.35f) * h, 1e-3f);
        EXPECT_NEAR(b.pos.x, b0.x + (c.aLeads ? 1.35f : 0.65f) * h, 1e-3f);
        EXPECT_FLOAT_EQ(trailer.speed, 85.f);
        EXPECT_FLOAT_EQ(leader.speed, 100.f);
        EXPECT_NEAR(trailer.aiPathDist, std::max((c.aLeads ? dB : dA) - 0.35f * h, 0.f), 1e-3f);
        EXPECT_EQ(leader.aiPathDist, c.aLeads ? dA : dB);
    }
}

TEST_F(KartBumps, FinishedSpinningAndAirborneKartsDoNotTouch) {
    for (int what = 0; what < 3; ++what) {
        SetUp();
        Kart& a = mode.karts[0];
        Kart& b = mode.karts[1];
        pair(0, 1, 10.f);
        if (what == 0)
            b.finished = true;
        if (what == 1)
            b.spinning = true;
        if (what == 2)
            b.hopTimer = 0.1f;
        mode.resolveKartBumps(nullptr);
        EXPECT_EQ(a.coins, 3) << what;
        EXPECT_EQ(a.speed, 100.f) << what;
    }
}

TEST_F(KartBumps, SpinOut) {
    Kart& k = mode.karts[1];
    k.coins = 6;
    k.drifting = true;
    k.driftCharge = 0.4f;
    k.boostTimer = 1.f;
    mode.applySpin(k, nullptr);
    EXPECT_TRUE(k.spinning);
    EXPECT_EQ(k.spinTimer, 1.f);
    EXPECT_EQ(k.coins, 2);
    EXPECT_EQ(k.speed, 0.f);
    EXPECT_FALSE(k.drifting);
    EXPECT_EQ(k.driftCharge, 0.f);
    EXPECT_EQ(k.boostTimer, 0.f);
    mode.applySpin(k, nullptr); // already spinning
    EXPECT_EQ(k.coins, 2);

    // Protected, finished or airborne karts shrug it off.
    const std::function<void(Kart&)> guards[] = {
        [](Kart& g) { g.auraTimer = 1.f; }, [](Kart& g) { g.invulnTimer = 1.f; },
        [](Kart& g) { g.finished = true; }, [](Kart& g) { g.hopTimer = 0.2f; },
        [](Kart& g) { g.hopHeight = 0.6f; }};
    for (const auto& guard : guards) {
        Kart& g = mode.karts[2];
        g = Kart{};
        g.coins = 3;
        g.speed = 50.f;
        guard(g);
        mode.applySpin(g, nullptr);
        EXPECT_FALSE(g.spinning);
        EXPECT_EQ(g.coins, 3);
    }
    Kart& poor = mode.karts[3];
    poor.coins = 1;
    mode.applySpin(poor, nullptr);
    EXPECT_EQ(poor.coins, 0);
}

// The frame's rules.
class KartFrame : public KartRace {};

TEST_F(KartFrame, BailEvents) {
    struct Case {
        const char* name;
        sf::Event event;
        bool ends;
    };
    const Case cases[] = {
        {"Escape", keyPress(sf::Keyboard::Escape), true},
        {"pad 6", padPress(6), true},
        {"pad 7", padPress(7), true},
        {"pad 1 is the brake", padPress(1), false},
        {"pad 0", padPress(0), false},
        {"Enter", keyPress(sf::Keyboard::Enter), false},
        {"Space", keyPress(sf::Keyboard::Space), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        beginSeeded(4);
        runCountdown();
        frame();
        mode.handleEvent(c.event);
        EXPECT_EQ(mode.finished, c.ends);
        EXPECT_FALSE(mode.won);
        EXPECT_TRUE(mode.active);
    }
}

TEST_F(KartFrame, EventsWhileParkedOrOverChangeNothing) {
    mode.handleEvent(keyPress(sf::Keyboard::Escape));
    EXPECT_FALSE(mode.active);
    EXPECT_FALSE(mode.finished);
    mode.update(kFrame, nullptr);
    EXPECT_FALSE(mode.active);

    beginSeeded(4);
    runCountdown();
    mode.handleEvent(keyPress(sf::Keyboard::Escape));
    ASSERT_TRUE(mode.finished);
    const std::vector<Kart> karts = mode.karts;
    const float timer = mode.stateTimer;
    mode.handleEvent(keyPress(sf::Keyboard::Escape));
    mode.handleEvent(padPress(0));
    pad.keys[sf::Keyboard::W] = true;
    for (int i = 0; i < 30; ++i)
        frame();
    EXPECT_TRUE(mode.finished);
    EXPECT_FALSE(mode.won);
    EXPECT_EQ(mode.stateTimer, timer);
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(mode.karts[i].pos, karts[i].pos);
}

TEST_F(KartFrame, FrameTimeIsSanitised) {
    struct Case {
        float dt, counted;
    };
    const Case cases[] = {
        {std::nanf(""), 0.f}, {INFINITY, 0.f}, {-INFINITY, 0.f}, {-0.5f, 0.f},  {0.f, 0.f},
        {0.02f, 0.02f},       {0.05f, 0.05f},  {0.2f, 0.05f},    {1e9f, 0.05f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dt);
        beginSeeded(4);
        frame(c.dt);
        EXPECT_FLOAT_EQ(mode.stateTimer, c.counted);
        EXPECT_FLOAT_EQ(mode.countdown, 3.f - c.counted);
        runCountdown();
        frame(c.dt);
        EXPECT_FLOAT_EQ(mode.raceTime, c.counted);
        for (const Kart& k : mode.karts) {
            EXPECT_TRUE(std::isfinite(k.pos.x) && std::isfinite(k.pos.y));
            EXPECT_TRUE(std::isfinite(k.speed));
        }
        for (const Kart& k : mode.karts)
            EXPECT_FLOAT_EQ(k.animTime, c.counted);
    }
}

TEST_F(KartFrame, BeginMidRunStartsAnew) {
    beginSeeded(4);
    runCountdown();
    for (int i = 0; i < 120; ++i) {
        pad.keys[sf::Keyboard::W] = true;
        frame();
    }
    mode.score = 77;
    mode.worldItems.push_back(WorldItem{});
    beginSeeded(5, 2);
    EXPECT_EQ(mode.state, RaceState::Countdown);
    EXPECT_EQ(mode.score, 0);
    EXPECT_EQ(mode.lives, 2);
    EXPECT_TRUE(mode.worldItems.empty());
    EXPECT_EQ(player().speed, 0.f);
    KartMode fresh;
    std::srand(5);
    fresh.begin(2);
    EXPECT_EQ(mode.waypoints, fresh.waypoints);
    EXPECT_EQ(player().pos, fresh.karts[0].pos);
}

TEST_F(KartFrame, DismissParksAndKeepsTheOutcome) {
    beginSeeded(4, 2);
    runCountdown();
    mode.score = 120;
    mode.handleEvent(keyPress(sf::Keyboard::Escape));
    mode.dismiss();
    EXPECT_FALSE(mode.active);
    EXPECT_FALSE(mode.finished);
    EXPECT_FALSE(mode.won);
    EXPECT_EQ(mode.lives, 2);
    EXPECT_EQ(mode.score, 120);
    EXPECT_TRUE(mode.cells.empty());
    EXPECT_TRUE(mode.waypoints.empty());
    EXPECT_TRUE(mode.aiPaths.empty());
    EXPECT_TRUE(mode.aiPathLengths.empty());
    EXPECT_TRUE(mode.karts.empty());
    EXPECT_TRUE(mode.itemBoxes.empty());
    EXPECT_TRUE(mode.trackCoins.empty());
    EXPECT_TRUE(mode.worldItems.empty());
    EXPECT_TRUE(mode.particles.particles.empty());
    // The image and texture stay.
    EXPECT_EQ(mode.groundImage.getSize(), sf::Vector2u(400, 400));
    EXPECT_EQ(mode.groundTexture.getSize(), sf::Vector2u(400, 400));
    // Parked again: nothing acts, queries stay safe.
    frame();
    EXPECT_FALSE(mode.active);
    EXPECT_EQ(mode.cellAt({30.f, 30.f}), Cell::Grass);
}

TEST_F(KartFrame, ASilentBankChangesNothingElse) {
    SoundFx sfx;
    KartMode loud;
    KartMode quiet;
    std::srand(8);
    loud.begin(3);
    std::srand(8);
    quiet.begin(3);
    // Gas, steering and item presses by a fixed pattern, both modes fed the
    // same rand() sequence.
    for (int i = 0; i < 60 * 20; ++i) {
        pad.keys[sf::Keyboard::W] = (i / 90) % 4 != 3;
        pad.keys[sf::Keyboard::D] = (i / 40) % 3 == 0;
        pad.keys[sf::Keyboard::Space] = (i / 7) % 5 == 0;
        pad.keys[sf::Keyboard::LShift] = (i / 50) % 6 == 1;
        Pad::update();
        std::srand(1000u + static_cast<unsigned>(i));
        loud.update(kFrame, &sfx);
        std::srand(1000u + static_cast<unsigned>(i));
        quiet.update(kFrame, nullptr);
    }
    ASSERT_EQ(loud.karts.size(), quiet.karts.size());
    for (std::size_t i = 0; i < loud.karts.size(); ++i) {
        EXPECT_EQ(loud.karts[i].pos, quiet.karts[i].pos);
        EXPECT_EQ(loud.karts[i].speed, quiet.karts[i].speed);
        EXPECT_EQ(loud.karts[i].coins, quiet.karts[i].coins);
    }
    EXPECT_EQ(loud.score, quiet.score);
    EXPECT_EQ(loud.worldItems.size(), quiet.worldItems.size());
    EXPECT_EQ(loud.particles.particles.size(), quiet.particles.particles.size());
}
