// The rules every minigame shares (MinigameFrame.h), run over each class.
//
// A minigame joins by adding its class to MinigameTypes and a ContractKit
// beside the others: the one thing the shared rules cannot do alone is bring a
// run to its win celebration.
#include "minigames/CommandMode.h"
#include "minigames/EvolutionMode.h"
#include "minigames/KartMode.h"
#include "minigames/LunaLanderMode.h"
#include "minigames/MinigameFrame.h"
#include "minigames/PlatformerMode.h"
#include "minigames/QbertMode.h"
#include "minigames/SideShooterMode.h"

#include "game/GameProbe.h"

#include "services/PadInput.h"
#include "services/SoundFx.h"
#include "support/PadRig.h"
#include "support/RenderImage.h"

#include <SFML/Graphics/Image.hpp>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

namespace {

// celebrate(m): a running run (just begun) is brought to its win
// celebration: the goal is reached, `finished` is not set yet, and further
// updates end the run won.
template <class M> struct ContractKit;

// Platform Leap: the runner, turned and on the ground, steps into the door
// column through the castle's gateway.
template <> struct ContractKit<PlatformerMode> {
    static void celebrate(PlatformerMode& m) {
        m.phase = PlatformerMode::Phase::Play;
        m.crashed = true;
        m.transformProgress = 1.f;
        m.playerPos = {m.castleGoalX - 8.f, 304.f};
        m.playerVel = {0.f, 0.f};
        m.onGround = true;
        m.update(1.f / 60.f, nullptr);
    }
};

// Side Shooter: the sixteenth wave's last enemy is gone; the next Play
// frame clears it and the celebration begins.
template <> struct ContractKit<SideShooterMode> {
    static void celebrate(SideShooterMode& m) {
        m.phase = SideShooterMode::Phase::Play;
        m.wave = 15;
        m.waveActive = true;
        m.enemies.clear();
        m.update(1.f / 60.f, nullptr);
    }
};

// Kart Cup: racing, the player's kart on the stripe at the end of its last
// lap with every rival still racing; the frame's crossing finishes it first
// and the race result runs.
template <> struct ContractKit<KartMode> {
    static void celebrate(KartMode& m) {
        m.state = KartMode::RaceState::Racing;
        m.countdown = 0.f;
        KartMode::Kart& p = m.karts[0];
        p.laps = 2;
        p.pastHalfLap = true;
        p.progress = 2.97f;
        p.pos = m.waypoint(0);
        m.update(1.f / 60.f, nullptr);
    }
};

// Pond of Life: the player, one meal short of the target, swallows the
// organism put on it.
template <> struct ContractKit<EvolutionMode> {
    static void celebrate(EvolutionMode& m) {
        m.playerRadius = 27.9f;
        EvolutionMode::Organism meal;
        meal.pos = m.playerPos;
        meal.radius = 10.f;
        m.organisms.push_back(meal);
        m.update(1.f / 60.f, nullptr);
    }
};

template <> struct ContractKit<QbertMode> {
    static void celebrate(QbertMode& m) {
        m.flipped.assign(28, 1);
        m.flipped[static_cast<std::size_t>(m.index(1, 0))] = 0;
        m.row = 0;
        m.col = 0;
        m.hopCooldown = 0.f;
        m.tryHop(1, 0, nullptr);
    }
};

// Command Base: the loaded Truck on the launch pad, the enemy's collectors
// gone from beside it.
template <> struct ContractKit<CommandMode> {
    static void celebrate(CommandMode& m) {
        m.units.clear();
        m.units.push_back(
            CommandMode::makeUnit(CommandMode::Unit::Kind::Truck, m.launchPad.x, m.launchPad.y));
        m.units.back().loaded = true;
        m.truckBuilt = true;
        m.updateTruck(m.units.back(), nullptr);
    }
};

// Moon Drop: a launched ship climbs through y 20.
template <> struct ContractKit<LunaLanderMode> {
    static void celebrate(LunaLanderMode& m) {
        m.shipState = LunaLanderMode::ShipState::Launching;
        m.shipPos = {320.f, 20.2f};
        m.shipVel = {0.f, -40.f};
        m.invulnerableTimer = 1.f;
        m.update(1.f / 60.f, nullptr);
    }
};

using MinigameTypes = ::testing::Types<PlatformerMode, SideShooterMode, KartMode, EvolutionMode,
                                       LunaLanderMode, CommandMode, QbertMode>;

// Pad button 1 cancels every minigame but Kart Cup, where it is the brake.
template <class M> constexpr bool kPadBCancels = true;
template <> constexpr bool kPadBCancels<KartMode> = false;

const float kFrame = 1.f / 60.f;
const sf::Color kMagenta(255, 0, 255);

struct Outcome {
    bool active = false;
    bool finished = false;
    bool won = false;
    int lives = 0;
    int score = 0;
    bool operator==(const Outcome& o) const {
        return active == o.active && finished == o.finished && won == o.won && lives == o.lives &&
               score == o.score;
    }
};

template <class M> Outcome outcomeOf(const M& m) {
    return {m.active, m.finished, m.won, m.lives, m.score};
}

::std::ostream& operator<<(::std::ostream& os, const Outcome& o) {
    return os << "{active " << o.active << ", finished " << o.finished << ", won " << o.won << ", lives "
              << o.lives << ", score " << o.score << "}";
}

sf::Event stickMoved(sf::Joystick::Axis axis, float position) {
    sf::Event event;
    event.type = sf::Event::JoystickMoved;
    event.joystickMove = {0, axis, position};
    return event;
}

int magentaPixels(const sf::Image& image) {
    int n = 0;
    for (unsigned y = 0; y < image.getSize().y; ++y)
        for (unsigned x = 0; x < image.getSize().x; ++x)
            n += image.getPixel(x, y) == kMagenta ? 1 : 0;
    return n;
}

const sf::Keyboard::Key kPlayKeys[] = {
    sf::Keyboard::Left,  sf::Keyboard::Right, sf::Keyboard::Up,     sf::Keyboard::Down,
    sf::Keyboard::A,     sf::Keyboard::D,     sf::Keyboard::W,      sf::Keyboard::S,
    sf::Keyboard::Space, sf::Keyboard::Enter, sf::Keyboard::LShift, sf::Keyboard::X,
};

template <class M> class MinigameContractTest : public ::testing::Test {
protected:
    // The 640x360 playfield cleared to magenta, with one draw of m on it.
    static sf::Image picture(const M& m) {
        return renderImage(
            640, 360, [&](sf::RenderTarget& t) { m.draw(t); }, kMagenta);
    }

    // Frames of the running game with no input until it is over (a won
    // celebration runs out), at most 60 s.
    static void runOut(M& m) {
        for (int f = 0; f < 1200 && !m.finished; ++f)
            m.update(0.05f, nullptr);
    }

    // Brings a fresh object to the over state: won through its celebration,
    // or given up with a cancel.
    static std::unique_ptr<M> overRun(bool won) {
        auto m = std::make_unique<M>();
        m->begin(3);
        m->update(kFrame, nullptr);
        if (won) {
            ContractKit<M>::celebrate(*m);
            runOut(*m);
        } else {
            m->handleEvent(keyEvent(sf::Keyboard::Escape));
        }
        return m;
    }

    // Everything the player could do for a frame: every play key held and
    // pressed, the pad's buttons and stick.
    void everyInput(M& m) {
        for (const sf::Keyboard::Key k : kPlayKeys) {
            pad.keys[k] = true;
            m.handleEvent(keyEvent(k));
        }
        for (const unsigned b : {0u, 2u, 3u, 4u, 5u})
            m.handleEvent(buttonEvent(b));
        m.handleEvent(stickMoved(sf::Joystick::X, 100.f));
        m.handleEvent(stickMoved(sf::Joystick::Y, -100.f));
    }

    InputSeam seam;
    PadDeviceState& pad = seam.pad;
};

TYPED_TEST_SUITE(MinigameContractTest, MinigameTypes);

} // namespace

TYPED_TEST(MinigameContractTest, ResultFieldsLeadTheClassAndStartParked) {
    static_assert(std::is_same<decltype(TypeParam::active), bool>::value, "active is a bool");
    static_assert(std::is_same<decltype(TypeParam::finished), bool>::value, "finished is a bool");
    static_assert(std::is_same<decltype(TypeParam::won), bool>::value, "won is a bool");
    static_assert(std::is_same<decltype(TypeParam::lives), int>::value, "lives is an int");
    static_assert(std::is_same<decltype(TypeParam::score), int>::value, "score is an int");
    static_assert(std::is_default_constructible<TypeParam>::value, "built without arguments");

    auto m = std::make_unique<TypeParam>();
    const char* base = reinterpret_cast<const char*>(m.get());
    EXPECT_EQ(reinterpret_cast<const char*>(&m->active), base);
    EXPECT_EQ(reinterpret_cast<const char*>(&m->finished), base + 1);
    EXPECT_EQ(reinterpret_cast<const char*>(&m->won), base + 2);
    EXPECT_EQ(&m->score, &m->lives + 1); // score directly after lives
    EXPECT_EQ(outcomeOf(*m), (Outcome{false, false, false, 3, 0}));
}

TYPED_TEST(MinigameContractTest, BeginStartsAFreshRunWithAtLeastOneLife) {
    struct Case {
        int given;
        int lives;
    };
    const Case cases[] = {{-2, 1}, {0, 1}, {1, 1}, {5, 5}};
    for (const Case& c : cases) {
        auto fresh = std::make_unique<TypeParam>();
        fresh->begin(c.given);
        EXPECT_EQ(outcomeOf(*fresh), (Outcome{true, false, false, c.lives, 0})) << c.given;

        // Over a run that was won: everything starts over.
        auto again = this->overRun(true);
        ASSERT_TRUE(again->won);
        again->begin(c.given);
        EXPECT_EQ(outcomeOf(*again), (Outcome{true, false, false, c.lives, 0})) << c.given;
    }
}

TYPED_TEST(MinigameContractTest, CancelEndsTheRunNotWonInEveryPhase) {
    std::vector<sf::Event> cancels = {keyEvent(sf::Keyboard::Escape), buttonEvent(6), buttonEvent(7),
                                      buttonEvent(7, 3)};
    if (kPadBCancels<TypeParam>)
        cancels.push_back(buttonEvent(1));
    for (const sf::Event& cancel : cancels) {
        // parked: nothing
        auto parked = std::make_unique<TypeParam>();
        parked->handleEvent(cancel);
        EXPECT_EQ(outcomeOf(*parked), (Outcome{false, false, false, 3, 0}));

        // running: over at once, lives and points as they were
        auto running = std::make_unique<TypeParam>();
        running->begin(4);
        running->update(kFrame, nullptr);
        Outcome expected = outcomeOf(*running);
        running->handleEvent(cancel);
        expected.finished = true;
        EXPECT_EQ(outcomeOf(*running), expected);

        // celebrating: over, not won, and the bonus never comes
        auto celebrating = std::make_unique<TypeParam>();
        celebrating->begin(3);
        ContractKit<TypeParam>::celebrate(*celebrating);
        ASSERT_FALSE(celebrating->finished);
        expected = outcomeOf(*celebrating);
        celebrating->handleEvent(cancel);
        expected.finished = true;
        EXPECT_EQ(outcomeOf(*celebrating), expected);
        this->runOut(*celebrating);
        EXPECT_EQ(outcomeOf(*celebrating), expected);

        // over, won: the outcome stays
        auto over = this->overRun(true);
        ASSERT_TRUE(over->finished && over->won);
        expected = outcomeOf(*over);
        over->handleEvent(cancel);
        EXPECT_EQ(outcomeOf(*over), expected);
    }

    // Where pad B is the brake it ends nothing.
    if (!kPadBCancels<TypeParam>) {
        auto m = std::make_unique<TypeParam>();
        m->begin(3);
        m->update(kFrame, nullptr);
        m->handleEvent(buttonEvent(1));
        EXPECT_FALSE(m->finished);
    }

    // Confirm is no cancel.
    for (const sf::Event& confirm : {keyEvent(sf::Keyboard::Enter), buttonEvent(0)}) {
        auto m = std::make_unique<TypeParam>();
        m->begin(3);
        m->handleEvent(confirm);
        EXPECT_FALSE(m->finished);
    }
}

TYPED_TEST(MinigameContractTest, OverTheRunIgnoresUpdatesAndEveryEvent) {
    for (const bool won : {false, true}) {
        auto m = this->overRun(won);
        ASSERT_TRUE(m->finished);
        ASSERT_EQ(m->won, won);
        const Outcome before = outcomeOf(*m);
        const sf::Image picture = this->picture(*m);
        for (int f = 0; f < 40; ++f) {
            this->everyInput(*m);
            m->update(0.05f, nullptr);
        }
        EXPECT_EQ(outcomeOf(*m), before) << won;
        EXPECT_TRUE(samePixels(this->picture(*m), picture)) << "the last state still shows, " << won;
    }
}

TYPED_TEST(MinigameContractTest, DismissParksAndKeepsTheOutcome) {
    for (const bool won : {false, true}) {
        auto m = this->overRun(won);
        const Outcome over = outcomeOf(*m);
        m->dismiss();
        EXPECT_EQ(outcomeOf(*m), (Outcome{false, false, over.won, over.lives, over.score}));
        // Parked again: events and updates do nothing, and nothing is drawn.
        this->everyInput(*m);
        m->update(0.05f, nullptr);
        EXPECT_EQ(outcomeOf(*m), (Outcome{false, false, over.won, over.lives, over.score}));
        EXPECT_EQ(magentaPixels(this->picture(*m)), 640 * 360);
    }
}

TYPED_TEST(MinigameContractTest, DrawCoversTheWholeFieldUnlessParked) {
    auto m = std::make_unique<TypeParam>();
    EXPECT_EQ(magentaPixels(this->picture(*m)), 640 * 360) << "parked";
    m->begin(3);
    EXPECT_EQ(magentaPixels(this->picture(*m)), 0) << "begun";
    for (int f = 0; f < 90; ++f) {
        this->pad.keys[sf::Keyboard::Right] = (f / 20) % 2 == 0;
        this->pad.keys[sf::Keyboard::Down] = (f / 30) % 2 == 0;
        this->pad.keys[sf::Keyboard::Space] = f % 7 == 0;
        m->update(kFrame, nullptr);
    }
    EXPECT_EQ(magentaPixels(this->picture(*m)), 0) << "running";
    auto over = this->overRun(true);
    EXPECT_EQ(magentaPixels(this->picture(*over)), 0) << "over";
}

TYPED_TEST(MinigameContractTest, NullSoundBankGivesTheSameRun) {
    static SoundFx bank; // built before the seed: its noise draws rand()
    const unsigned seed = 4242;
    const int frames = 1500;
    std::vector<Outcome> withSound;
    sf::Image lastWithSound;
    for (SoundFx* sfx : {&bank, static_cast<SoundFx*>(nullptr)}) {
        this->pad.keys.fill(false);
        this->pad.joysticks[0] = {};
        std::minstd_rand script(7); // the input, apart from the game's own rand()
        std::srand(seed);
        auto m = std::make_unique<TypeParam>();
        m->begin(3);
        for (int f = 0; f < frames; ++f) {
            if (script() % 6 == 0) {
                const sf::Keyboard::Key k = kPlayKeys[script() % 12];
                this->pad.keys[k] = !this->pad.keys[k];
                if (this->pad.keys[k])
                    m->handleEvent(keyEvent(k));
            }
            if (script() % 40 == 0) {
                const unsigned buttons[] = {0u, 2u, 3u, 4u, 5u};
                m->handleEvent(buttonEvent(buttons[script() % 5]));
            }
            if (m->finished)
                m->begin(3);
            m->update(kFrame, sfx);
            const Outcome now = outcomeOf(*m);
            ASSERT_TRUE(now.active);
            ASSERT_GE(now.lives, 0);
            if (sfx) {
                withSound.push_back(now);
            } else {
                ASSERT_EQ(now, withSound[static_cast<std::size_t>(f)]) << "frame " << f;
            }
        }
        const sf::Image last = this->picture(*m);
        if (sfx) {
            lastWithSound = last;
        } else {
            EXPECT_TRUE(samePixels(last, lastWithSound));
        }
    }
}

// ---------------------------------------------------------------------------
// entering a minigame through Game

namespace {

class MinigameEntry : public GameFixture {};

} // namespace

// The Enter or pad A that starts a minigame from the Minigames page is held
// inside it, never a new press: its first update sees no fresh primary or
// confirm, and a later press is seen again.
TEST_F(MinigameEntry, ThePressThatStartsAMinigameIsHeldNotNewInside) {
    for (const bool withPad : {false, true}) {
        for (int row = 0; row < kPortalCount; ++row) {
            const PowerType portal = kPortals[row];
            const Screen screen = static_cast<Screen>(static_cast<int>(portal) - 8);
            SCOPED_TRACE(std::string(Progress::label(portal)) + (withPad ? ", pad A" : ", Enter"));
            game_.reset();
            pad = {};
            Pad::resetForTest();
            if (withPad)
                plugPad();
            unlock({portal});
            frame();
            probe().menuPage() = MenuPage::Minigames;
            probe().menuCursor() = 0;
            if (withPad) {
                pad.joysticks[0].buttons[0] = true;
                frame(); // the polled confirm starts it, then its first step runs
            } else {
                pad.keys[sf::Keyboard::Enter] = true;
                frame({keyEvent(sf::Keyboard::Enter)});
            }
            EXPECT_EQ(probe().screen(), screen);
            EXPECT_FALSE(Pad::pressedPrimary());
            EXPECT_FALSE(Pad::pressedConfirm());
            frame(); // still held
            EXPECT_FALSE(Pad::pressedPrimary());
            EXPECT_EQ(probe().screen(), screen);
            // Released and pressed again: a new press.
            pad.keys[sf::Keyboard::Enter] = false;
            pad.joysticks[0].buttons[0] = false;
            frame();
            if (withPad)
                pad.joysticks[0].buttons[0] = true;
            else
                pad.keys[sf::Keyboard::Enter] = true;
            game().update(1.f / 60.f);
            EXPECT_TRUE(Pad::pressedPrimary());
        }
    }
}
