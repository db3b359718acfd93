#include "game/GameProbe.h"
#include "services/DataFile.h"

#include "minigames/QbertWatch.h"

#include "support/RandTrace.h"
#include "support/RandomInput.h"
#include "support/Soak.h"
#include "support/SoundLog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

// The minigame screens of Game: the dispatch, the starts, the hand-back.

namespace {

class GameMinigames : public GameFixture {
protected:
    // A Virus run handed over to the portal's minigame with these lives.
    void enterFromVirusRun(PowerType portal, int lives) {
        frame();
        probe().runKind() = RunKind::Virus;
        probe().virusMode() = true;
        probe().lives() = lives;
        probe().beginMinigame(portal, lives);
    }
    // The minigame's run is over with this outcome, set as an event would
    // have left it before the frame's update.
    void finishQbert(bool won, int lives, int score) {
        QbertMode& q = probe().qbert();
        q.finished = true;
        q.won = won;
        q.lives = lives;
        q.score = score;
    }
};

Screen screenOf(PowerType portal) {
    return static_cast<Screen>(static_cast<int>(portal) - 8);
}

} // namespace

TEST_F(GameMinigames, MinigamesRowStartsAFreshDirectRunThatBailsBackToThePage) {
    unlock({PowerType::KartCup, PowerType::PyramidHop});
    frame();
    probe().menuPage() = MenuPage::Minigames;
    probe().menuCursor() = 1;
    probe().score() = 900;
    probe().lives() = 1;
    probe().virusAlertTimer() = 12.f;
    probe().particles().burst({100.f, 100.f}, 5, sf::Color::Red);

    game().handleEvent(keyEvent(sf::Keyboard::Enter));
    EXPECT_EQ(probe().screen(), Screen::PyramidHop);
    EXPECT_EQ(probe().runKind(), RunKind::DirectMinigame);
    EXPECT_FALSE(probe().virusMode());
    EXPECT_EQ(probe().score(), 0);
    EXPECT_EQ(probe().lives(), 3);
    EXPECT_EQ(probe().virusAlertTimer(), 1e9f);
    EXPECT_TRUE(probe().particles().particles.empty());
    EXPECT_TRUE(probe().qbert().active);
    EXPECT_EQ(probe().qbert().lives, 3);
    EXPECT_FALSE(probe().progress().unlocked(PowerType::MoonDrop)); // no unlock from the page

    game().update(1.f / 60.f);
    EXPECT_EQ(probe().screen(), Screen::PyramidHop);
    EXPECT_EQ(probe().music().playlist, MusicPlaylist::Qbert);

    // Escape belongs to the minigame: given up, handed back in that frame.
    frame({keyEvent(sf::Keyboard::Escape)});
    EXPECT_FALSE(game().quitRequested);
    EXPECT_EQ(probe().screen(), Screen::Menu);
    EXPECT_EQ(probe().menuPage(), MenuPage::Minigames);
    EXPECT_EQ(probe().menuCursor(), 0);
    EXPECT_EQ(probe().runKind(), RunKind::None);
    EXPECT_FALSE(probe().qbert().active);
    EXPECT_EQ(probe().lives(), 3);
    EXPECT_EQ(probe().music().playlist, MusicPlaylist::Qbert); // chosen before the step handed back
    frame();
    EXPECT_EQ(probe().music().playlist, MusicPlaylist::Main);
}

TEST_F(GameMinigames, HandBackCopiesLivesAddsPointsAndReturnsByTheKindOfRun) {
    struct Case {
        const char* name;
        bool direct;
        bool won;
        int lives, points;
        Screen to;
        int livesAfter;
        bool wave; // the wave sound plays
    };
    const Case cases[] = {
        {"direct, won", true, true, 2, 520, Screen::Menu, 2, true},
        {"direct, lost", true, false, 0, 60, Screen::Menu, 0, false},
        {"virus, won", false, true, 2, 520, Screen::Arcade, 2, true},
        {"virus, given up", false, false, 3, 0, Screen::Arcade, 3, false},
        {"virus, no life left", false, false, 0, 80, Screen::GameOver, 0, false},
        {"virus, lives below 0", false, false, -2, 40, Screen::GameOver, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game_.reset();
        if (c.direct) {
            frame();
            game().debugStartQbert();
        } else {
            enterFromVirusRun(PowerType::PyramidHop, 3);
        }
        probe().score() = 1000;
        finishQbert(c.won, c.lives, c.points);
        const int voice = probe().sfx().nextVoice;
        const unsigned seed = 31;
        const std::vector<int> seq = randSequence(seed, 1);
        std::srand(seed);
        frame();
        EXPECT_EQ(probe().screen(), c.to);
        EXPECT_EQ(probe().lives(), c.livesAfter);
        EXPECT_EQ(probe().score(), 1000 + c.points);
        // dismissed, the outcome kept
        EXPECT_FALSE(probe().qbert().active);
        EXPECT_FALSE(probe().qbert().finished);
        EXPECT_EQ(probe().qbert().won, c.won);
        EXPECT_EQ(probe().qbert().score, c.points);
        if (probe().sfx().ready) {
            const std::vector<SoundFx::Id> played = soundsPlayedSince(probe().sfx(), voice);
            EXPECT_EQ(played.size(), c.wave ? 1u : 0u);
            if (c.wave && played.size() == 1) {
                EXPECT_EQ(played[0], SoundFx::Wave);
            }
        }
        if (c.direct) {
            EXPECT_EQ(probe().menuPage(), MenuPage::Minigames);
            EXPECT_EQ(probe().menuCursor(), 0);
            EXPECT_EQ(probe().runKind(), RunKind::None);
            EXPECT_FALSE(probe().virusMode());
        } else if (c.to == Screen::Arcade) {
            EXPECT_EQ(probe().runKind(), RunKind::Virus);
            EXPECT_EQ(probe().virusAlertTimer(), static_cast<float>(28 + seq[0] % 45));
        } else {
            EXPECT_EQ(probe().gameOverCursor(), 0);
            EXPECT_FALSE(probe().lastLifeKaboom());
            EXPECT_EQ(probe().runKind(), RunKind::Virus);
        }
    }
}

TEST_F(GameMinigames, TheLastLifeLostInsideTheMinigameHandsBackInThatFrame) {
    enterFromVirusRun(PowerType::PyramidHop, 1);
    QbertMode& q = probe().qbert();
    q.invulnerableTimer = 0.f;
    q.spawnTimer = 100.f;
    pad.keys[sf::Keyboard::A] = true; // up-left at the apex: a fall
    pad.keys[sf::Keyboard::W] = true;
    frame();
    EXPECT_EQ(probe().screen(), Screen::GameOver);
    EXPECT_EQ(probe().lives(), 0);
    EXPECT_FALSE(probe().lastLifeKaboom());
    EXPECT_FALSE(q.active);
}

TEST_F(GameMinigames, BootStartsUnlockThenRunTheMinigameWithThreeLives) {
    struct Case {
        void (Game::*start)();
        PowerType type;
    };
    const Case cases[] = {
        {&Game::debugStartPlatformer, PowerType::PlatformLeap},
        {&Game::debugStartSideShooter, PowerType::SideShooter},
        {&Game::debugStartKart, PowerType::KartCup},
        {&Game::debugStartEvolution, PowerType::PondOfLife},
        {&Game::debugStartLunaLander, PowerType::MoonDrop},
        {&Game::debugStartCommand, PowerType::CommandBase},
        {&Game::debugStartQbert, PowerType::PyramidHop},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Progress::label(c.type));
        TempHome fresh;
        game_.reset();
        (game().*c.start)();
        EXPECT_EQ(probe().screen(), screenOf(c.type));
        EXPECT_EQ(probe().runKind(), RunKind::DirectMinigame);
        EXPECT_EQ(probe().lives(), 3);
        EXPECT_EQ(probe().score(), 0);
        EXPECT_TRUE(probe().progress().unlocked(c.type));
        EXPECT_EQ(probe().progress().unlockedCount(), 1);
        {
            // Saved before the first frame: on disk once the save worker is done.
            DataFile::finishSaves();
            Progress reread;
            EXPECT_TRUE(reread.unlocked(c.type));
        }

        frame();
        // It plays until it is bailed out of.
        EXPECT_EQ(probe().screen(), screenOf(c.type));
        frame({keyEvent(sf::Keyboard::Escape)});
        EXPECT_EQ(probe().screen(), Screen::Menu);
        EXPECT_EQ(probe().menuPage(), MenuPage::Minigames);
        EXPECT_EQ(probe().menuCursor(), 0);
        EXPECT_EQ(probe().runKind(), RunKind::None);
        EXPECT_EQ(probe().lives(), 3);
        expectLine(recordDraw(), std::string("> ") + Progress::label(c.type), 104, 12,
                   sf::Color(255, 230, 120));
    }
}

TEST_F(GameMinigames, ARunStartDismissesEveryMinigame) {
    frame();
    probe().qbert().begin(3);
    probe().menuCursor() = 1;
    frame({keyEvent(sf::Keyboard::Enter)}); // Virus Mode
    ASSERT_EQ(probe().screen(), Screen::Arcade);
    EXPECT_FALSE(probe().qbert().active);
}

TEST_F(GameMinigames, TheArcadeTimersAndEffectsStandStillOnAMinigameScreen) {
    enterFromVirusRun(PowerType::PyramidHop, 3);
    probe().virusAlertTimer() = 10.f;
    probe().unlockBannerTime() = 2.f;
    probe().particles().emit({300.f, 200.f}, {0.f, 0.f}, sf::Color::White, 1.f, 4.f, 0.f, false);
    for (int f = 0; f < 30; ++f)
        frame();
    EXPECT_EQ(probe().screen(), Screen::PyramidHop);
    EXPECT_EQ(probe().virusAlertTimer(), 10.f);
    EXPECT_EQ(probe().unlockBannerTime(), 2.f);
    ASSERT_EQ(probe().particles().particles.size(), 1u);
    EXPECT_EQ(probe().particles().particles[0].life, 1.f);
}

TEST_F(GameMinigames, AJoinedMinigameDrawsTheWholeFieldAndNothingOfTheGame) {
    frame();
    game().debugStartQbert();
    probe().unlockBannerTime() = 2.f;
    probe().unlockBannerText() = "Pyramid Hop";
    frame();
    std::vector<VectorFont::DrawRecord> records;
    const sf::Image image = pictureOver(sf::Color::Magenta, &records);
    for (unsigned y = 0; y < 360; y += 7)
        for (unsigned x = 0; x < 640; x += 7)
            ASSERT_NE(image.getPixel(x, y), sf::Color::Magenta) << x << "," << y;
    ASSERT_EQ(records.size(), 2u); // Pyramid Hop's status line and hint
    EXPECT_EQ(records[0].text, "PYRAMID  Tiles 1/28  Lives 3  Score+0");
}

// Platform Leap through the frame: the boot flag, the Minigames page and a
// portal begin it; a celebration that runs out pays its bonus into the run,
// and a last life lost hands back in that frame.
TEST_F(GameMinigames, PlatformLeapPlaysFromEveryStart) {
    frame();
    game().debugStartPlatformer();
    EXPECT_EQ(probe().screen(), Screen::PlatformLeap);
    EXPECT_TRUE(probe().platformer().active);
    EXPECT_EQ(probe().platformer().lives, 3);
    frame();
    EXPECT_EQ(probe().screen(), Screen::PlatformLeap);
    EXPECT_EQ(probe().music().playlist, MusicPlaylist::Platform);
    EXPECT_GT(probe().platformer().phaseTimer, 0.f) << "it runs";
    frame({keyEvent(sf::Keyboard::Escape)});
    EXPECT_EQ(probe().screen(), Screen::Menu);
    EXPECT_FALSE(probe().platformer().active);

    // The Minigames page, its first row.
    game_.reset();
    unlock({PowerType::PlatformLeap, PowerType::PyramidHop});
    frame();
    probe().menuPage() = MenuPage::Minigames;
    probe().menuCursor() = 0;
    game().handleEvent(keyEvent(sf::Keyboard::Enter));
    EXPECT_EQ(probe().screen(), Screen::PlatformLeap);
    EXPECT_TRUE(probe().platformer().active);

    // A portal of a Virus run: the arcade's lives go in, the win comes out.
    game_.reset();
    enterFromVirusRun(PowerType::PlatformLeap, 2);
    probe().score() = 1000;
    PlatformerMode& p = probe().platformer();
    EXPECT_EQ(p.lives, 2);
    p.phase = PlatformerMode::Phase::Victory;
    p.phaseTimer = 1.79f;
    p.score = 80;
    frame();
    EXPECT_EQ(probe().screen(), Screen::Arcade);
    EXPECT_EQ(probe().lives(), 2);
    EXPECT_EQ(probe().score(), 1000 + 80 + 500);
    EXPECT_FALSE(p.active);
    EXPECT_TRUE(p.won);

    // The last life, taken by a mob in Play.
    game_.reset();
    enterFromVirusRun(PowerType::PlatformLeap, 1);
    PlatformerMode& q = probe().platformer();
    q.phase = PlatformerMode::Phase::Play;
    q.invulnerable = false;
    q.invulnerableTimer = 0.f;
    q.playerPos = {100.f, 304.f};
    q.onGround = true;
    q.mobs.push_back({0, {100.f, 301.f}, {0.f, 0.f}, true});
    frame();
    EXPECT_EQ(probe().screen(), Screen::GameOver);
    EXPECT_EQ(probe().lives(), 0);
    EXPECT_FALSE(q.active);
}

// Kart Cup through the frame: the boot flag, the Minigames page and a portal
// begin it; pad B brakes there and bails nothing; a won race pays its bonus
// into the run, and the last life lost in a race hands back in that frame.
TEST_F(GameMinigames, KartCupPlaysFromEveryStart) {
    frame();
    game().debugStartKart();
    EXPECT_EQ(probe().screen(), Screen::KartCup);
    EXPECT_TRUE(probe().kart().active);
    EXPECT_EQ(probe().kart().lives, 3);
    frame();
    EXPECT_EQ(probe().screen(), Screen::KartCup);
    EXPECT_EQ(probe().music().playlist, MusicPlaylist::Kart);
    EXPECT_GT(probe().kart().stateTimer, 0.f) << "it runs";
    plugPad();
    frame({buttonEvent(1)});
    EXPECT_EQ(probe().screen(), Screen::KartCup) << "pad B is the brake";
    frame({buttonEvent(7)});
    EXPECT_EQ(probe().screen(), Screen::Menu);
    EXPECT_FALSE(probe().kart().active);

    // The Minigames page, its first row.
    game_.reset();
    pad = {};
    unlock({PowerType::KartCup, PowerType::PyramidHop});
    frame();
    probe().menuPage() = MenuPage::Minigames;
    probe().menuCursor() = 0;
    game().handleEvent(keyEvent(sf::Keyboard::Enter));
    EXPECT_EQ(probe().screen(), Screen::KartCup);
    EXPECT_TRUE(probe().kart().active);

    // A portal of a Virus run: the arcade's lives go in, the win comes out.
    game_.reset();
    enterFromVirusRun(PowerType::KartCup, 2);
    probe().score() = 1000;
    KartMode& k = probe().kart();
    EXPECT_EQ(k.lives, 2);
    k.state = KartMode::RaceState::Result;
    k.stateTimer = 2.39f;
    k.karts[0].finished = true;
    k.karts[0].place = 1;
    k.score = 80;
    frame();
    EXPECT_EQ(probe().screen(), Screen::Arcade);
    EXPECT_EQ(probe().lives(), 2);
    EXPECT_EQ(probe().score(), 1000 + 80 + 1000);
    EXPECT_FALSE(k.active);
    EXPECT_TRUE(k.won);

    // The last life, lost with a race finished second.
    game_.reset();
    enterFromVirusRun(PowerType::KartCup, 1);
    KartMode& lost = probe().kart();
    lost.state = KartMode::RaceState::Result;
    lost.stateTimer = 2.39f;
    lost.karts[0].finished = true;
    lost.karts[0].place = 2;
    frame();
    EXPECT_EQ(probe().screen(), Screen::GameOver);
    EXPECT_EQ(probe().lives(), 0);
    EXPECT_FALSE(lost.active);
}

// Pond of Life through the frame: the boot flag and a portal begin it, a
// celebration that runs out pays its 600 into the run, and the last life
// eaten hands back in that frame.
TEST_F(GameMinigames, PondOfLifePlaysFromEveryStart) {
    frame();
    game().debugStartEvolution();
    EXPECT_EQ(probe().screen(), Screen::PondOfLife);
    EXPECT_TRUE(probe().evolution().active);
    EXPECT_EQ(probe().evolution().lives, 3);
    EXPECT_EQ(probe().evolution().organisms.size(), 32u);
    frame();
    EXPECT_EQ(probe().screen(), Screen::PondOfLife);
    EXPECT_EQ(probe().music().playlist, MusicPlaylist::Evolution);
    EXPECT_GT(probe().evolution().clock, 0.f) << "it runs";
    EXPECT_EQ(recordDraw()[0].text, "POND  Mass 5/28  Lives 3  Score+0");
    frame({keyEvent(sf::Keyboard::Escape)});
    EXPECT_EQ(probe().screen(), Screen::Menu);
    EXPECT_EQ(probe().menuPage(), MenuPage::Minigames);
    EXPECT_FALSE(probe().evolution().active);
    EXPECT_TRUE(probe().evolution().organisms.empty());

    // A portal of a Virus run: the arcade's lives go in, the win comes out.
    game_.reset();
    enterFromVirusRun(PowerType::PondOfLife, 2);
    probe().score() = 1000;
    EvolutionMode& e = probe().evolution();
    EXPECT_EQ(e.lives, 2);
    e.winTimer = 0.01f;
    e.score = 80;
    frame();
    EXPECT_EQ(probe().screen(), Screen::Arcade);
    EXPECT_EQ(probe().lives(), 2);
    EXPECT_EQ(probe().score(), 1000 + 80 + 600);
    EXPECT_FALSE(e.active);
    EXPECT_TRUE(e.won);

    // The last life, eaten by a big organism on the player.
    game_.reset();
    enterFromVirusRun(PowerType::PondOfLife, 1);
    EvolutionMode& f = probe().evolution();
    f.graceTimer = 0.f;
    EvolutionMode::Organism hunter;
    hunter.pos = f.playerPos;
    hunter.radius = 30.f;
    f.organisms.push_back(hunter);
    frame();
    EXPECT_EQ(probe().screen(), Screen::GameOver);
    EXPECT_EQ(probe().lives(), 0);
    EXPECT_FALSE(f.active);
}

// Moon Drop through the frame: the boot flag, the Minigames page and a portal
// begin it; an orbit pays its bonus into the run, and a crash on the last
// life hands back in that frame.
TEST_F(GameMinigames, MoonDropPlaysFromEveryStart) {
    frame();
    game().debugStartLunaLander();
    EXPECT_EQ(probe().screen(), Screen::MoonDrop);
    EXPECT_TRUE(probe().luna().active);
    EXPECT_EQ(probe().luna().lives, 3);
    frame();
    EXPECT_EQ(probe().screen(), Screen::MoonDrop);
    EXPECT_EQ(probe().music().playlist, MusicPlaylist::Luna);
    EXPECT_GT(probe().luna().animTime, 0.f) << "it runs";
    frame({keyEvent(sf::Keyboard::Escape)});
    EXPECT_EQ(probe().screen(), Screen::Menu);
    EXPECT_EQ(probe().menuPage(), MenuPage::Minigames);
    EXPECT_FALSE(probe().luna().active);

    // The Minigames page: Moon Drop's row among the unlocked ones.
    game_.reset();
    unlock({PowerType::PondOfLife, PowerType::MoonDrop});
    frame();
    probe().menuPage() = MenuPage::Minigames;
    probe().menuCursor() = 1;
    game().handleEvent(keyEvent(sf::Keyboard::Enter));
    EXPECT_EQ(probe().screen(), Screen::MoonDrop);
    EXPECT_TRUE(probe().luna().active);

    // A portal of a Virus run: the arcade's lives go in, the orbit's 700 and
    // the landing's points come out.
    game_.reset();
    enterFromVirusRun(PowerType::MoonDrop, 2);
    probe().score() = 1000;
    LunaLanderMode& m = probe().luna();
    EXPECT_EQ(m.lives, 2);
    m.shipState = LunaLanderMode::ShipState::Orbit;
    m.orbitTimer = 0.01f;
    m.score = 180;
    m.lives = 3;
    frame();
    EXPECT_EQ(probe().screen(), Screen::Arcade);
    EXPECT_EQ(probe().lives(), 3);
    EXPECT_EQ(probe().score(), 1000 + 180 + 700);
    EXPECT_FALSE(m.active);
    EXPECT_TRUE(m.won);

    // The last life, lost on the rough ground.
    game_.reset();
    enterFromVirusRun(PowerType::MoonDrop, 1);
    LunaLanderMode& lost = probe().luna();
    const float x = lost.padX > 320.f ? 40.f : 600.f;
    lost.shipPos = {x, lost.groundHeightAt(x) - 7.f};
    lost.shipVel = {0.f, 30.f};
    frame();
    EXPECT_EQ(probe().screen(), Screen::GameOver);
    EXPECT_EQ(probe().lives(), 0);
    EXPECT_FALSE(lost.active);
}

// Side Shooter through the frame: the boot flag, the Minigames page and a
// portal begin it; its celebration pays its 800 into the run, and the last
// life lost to an enemy shot hands back in that frame.
TEST_F(GameMinigames, SideShooterPlaysFromEveryStart) {
    frame();
    game().debugStartSideShooter();
    EXPECT_EQ(probe().screen(), Screen::SideShooter);
    SideShooterMode& boot = probe().sideShooter();
    EXPECT_TRUE(boot.active);
    EXPECT_EQ(boot.lives, 3);
    frame();
    EXPECT_EQ(probe().music().playlist, MusicPlaylist::SideShooter);
    EXPECT_GT(boot.phaseTimer, 0.f) << "it runs";
    frame({keyEvent(sf::Keyboard::Escape)});
    EXPECT_EQ(probe().screen(), Screen::Menu);
    EXPECT_EQ(probe().menuPage(), MenuPage::Minigames);
    EXPECT_FALSE(boot.active);

    // The Minigames page: Side Shooter's row comes after Platform Leap's.
    game_.reset();
    unlock({PowerType::PlatformLeap, PowerType::SideShooter});
    frame();
    probe().menuPage() = MenuPage::Minigames;
    probe().menuCursor() = 1;
    game().handleEvent(keyEvent(sf::Keyboard::Enter));
    EXPECT_EQ(probe().screen(), Screen::SideShooter);
    EXPECT_TRUE(probe().sideShooter().active);

    // A portal of a Virus run: the arcade's lives go in, the win comes out.
    game_.reset();
    enterFromVirusRun(PowerType::SideShooter, 2);
    probe().score() = 1000;
    SideShooterMode& s = probe().sideShooter();
    EXPECT_EQ(s.lives, 2);
    s.phase = SideShooterMode::Phase::Victory;
    s.wave = 16;
    s.phaseTimer = 2.19f;
    s.score = 3000;
    frame();
    EXPECT_EQ(probe().screen(), Screen::Arcade);
    EXPECT_EQ(probe().lives(), 2);
    EXPECT_EQ(probe().score(), 1000 + 3000 + 800);
    EXPECT_FALSE(s.active);
    EXPECT_TRUE(s.won);

    // The last life, taken by an enemy shot in Play.
    game_.reset();
    enterFromVirusRun(PowerType::SideShooter, 1);
    SideShooterMode& q = probe().sideShooter();
    q.phase = SideShooterMode::Phase::Play;
    q.invulnerable = false;
    q.invulnerableTimer = 0.f;
    q.bullets.push_back(hostileShot(q.playerPos, {0.f, 0.f}, 2.f, 2.f));
    frame();
    EXPECT_EQ(probe().screen(), Screen::GameOver);
    EXPECT_EQ(probe().lives(), 0);
    EXPECT_FALSE(q.active);
}

TEST_F(GameMinigames, RunStartsDirectStartsAndBackDismissTheAlert) {
    struct Case {
        const char* name;
        std::vector<sf::Event> events; // from a Virus run on the arcade screen
        Screen to;
    };
    const Case cases[] = {
        {"back", {keyEvent(sf::Keyboard::Escape)}, Screen::Menu},
        {"pad back", {buttonEvent(6)}, Screen::Menu},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game_.reset();
        frame();
        probe().menuCursor() = 1;
        frame({keyEvent(sf::Keyboard::Enter)});
        ASSERT_EQ(probe().screen(), Screen::Arcade);
        probe().virusAlert().begin();
        frame(c.events);
        EXPECT_EQ(probe().screen(), c.to);
        EXPECT_FALSE(probe().virusAlert().active);
        EXPECT_TRUE(probe().virusAlert().icons.empty());
        frame();
        EXPECT_FALSE(probe().virusAlert().active); // it does not come back on the menu
    }

    // A direct start and a run start dismiss it too.
    game_.reset();
    unlock({PowerType::PyramidHop});
    frame();
    probe().virusAlert().begin();
    probe().menuPage() = MenuPage::Minigames;
    frame({keyEvent(sf::Keyboard::Enter)});
    EXPECT_EQ(probe().screen(), Screen::PyramidHop);
    EXPECT_FALSE(probe().virusAlert().active);

    game_.reset();
    frame();
    probe().virusAlert().begin();
    frame({keyEvent(sf::Keyboard::Enter)}); // Standard Mode
    EXPECT_EQ(probe().screen(), Screen::Arcade);
    EXPECT_FALSE(probe().virusAlert().active);
}

// ---------------------------------------------------------------------------
// Virus Mode

namespace {

class VirusMode : public GameMinigames {
protected:
    // A Virus run on the arcade screen with a ship nothing can hit.
    void startVirusRun(bool virus = true) {
        frame();
        probe().startGame(virus);
        probe().player().invulnerableTime = 1e6f;
    }
    // Frames until the screen changes, at most limit; returns them.
    int framesUntilTheScreenChanges(int limit = 600) {
        const Screen from = probe().screen();
        int frames = 0;
        while (probe().screen() == from && frames < limit) {
            frame();
            ++frames;
        }
        return frames;
    }
    // The alert started now, opening the given portal when it ends.
    void alertOpening(PowerType portal) {
        probe().virusAlert().begin();
        probe().virusAlert().chosenType = portal;
    }
};

sf::Event vKey(bool control) {
    return keyEvent(sf::Keyboard::V, control);
}

} // namespace

TEST_F(VirusMode, EarlyAlertTakesCtrlVOrPadButtonThreeOnlyInALiveVirusRun) {
    struct Input {
        const char* name;
        sf::Event event;
        sf::Keyboard::Key held; // held at the moment of the event; Unknown for none
        bool asks;
    };
    const Input inputs[] = {
        {"V with the Control flag", vKey(true), sf::Keyboard::Unknown, true},
        {"V, left Control held", vKey(false), sf::Keyboard::LControl, true},
        {"V, right Control held", vKey(false), sf::Keyboard::RControl, true},
        {"V alone", vKey(false), sf::Keyboard::Unknown, false},
        {"C with the Control flag", keyEvent(sf::Keyboard::C, true), sf::Keyboard::Unknown, false},
        {"pad button 3", buttonEvent(3), sf::Keyboard::Unknown, true},
        {"pad button 3 of the third pad", buttonEvent(3, 2), sf::Keyboard::Unknown, true},
        {"pad button 2", buttonEvent(2), sf::Keyboard::Unknown, false},
    };
    struct Mode {
        const char* name;
        bool virus;
        bool dying;
        bool alertRunning;
        bool allows;
    };
    const Mode modes[] = {
        {"Virus", true, false, false, true},
        {"Standard", false, false, false, false},
        {"Virus, dying", true, true, false, false},
        {"Virus, alert running", true, false, true, false},
    };
    for (const Mode& m : modes) {
        for (const Input& in : inputs) {
            SCOPED_TRACE(std::string(m.name) + ", " + in.name);
            game_.reset();
            pad = {};
            startVirusRun(m.virus);
            if (m.dying)
                probe().deathTimer() = 0.5f;
            if (m.alertRunning) {
                probe().virusAlert().begin();
                probe().virusAlert().update(1.f);
            }
            const float timer = probe().virusAlertTimer();
            if (in.held != sf::Keyboard::Unknown)
                pad.keys[in.held] = true;
            const int voice = probe().sfx().nextVoice;
            game().handleEvent(in.event);
            const bool starts = m.allows && in.asks;
            if (starts) {
                EXPECT_TRUE(probe().virusAlert().active);
                EXPECT_EQ(probe().virusAlert().totalTime, 0.f);
            } else {
                EXPECT_EQ(probe().virusAlert().active, m.alertRunning);
                if (m.alertRunning) {
                    EXPECT_EQ(probe().virusAlert().totalTime, 1.f); // not started over
                }
            }
            if (probe().sfx().ready) {
                EXPECT_EQ(soundsPlayedSince(probe().sfx(), voice),
                          starts ? std::vector<SoundFx::Id>{SoundFx::Alien} : std::vector<SoundFx::Id>{});
            }
            EXPECT_EQ(probe().virusAlertTimer(), timer); // the hotkey leaves the schedule alone
            EXPECT_EQ(probe().screen(), Screen::Arcade);
        }
    }
}

TEST_F(VirusMode, AlertTimerRunsOnlyInArcadePlayFrames) {
    startVirusRun();
    const float start = probe().virusAlertTimer();
    EXPECT_GE(start, 28.f);
    EXPECT_LE(start, 72.f);
    EXPECT_EQ(start, std::floor(start));
    frame();
    EXPECT_FLOAT_EQ(probe().virusAlertTimer(), start - 1.f / 60.f);

    // Dying: it waits.
    probe().virusAlertTimer() = 10.f;
    probe().deathTimer() = 0.3f;
    frame();
    EXPECT_EQ(probe().virusAlertTimer(), 10.f);
    probe().deathTimer() = 0.f;
    probe().player().alive = true;

    // During the alert: it waits.
    probe().virusAlert().begin();
    frame();
    EXPECT_EQ(probe().virusAlertTimer(), 10.f);
    probe().virusAlert().dismiss();

    // Off the arcade: it waits (the game-over screen, a minigame screen).
    probe().screen() = Screen::GameOver;
    frame();
    EXPECT_EQ(probe().virusAlertTimer(), 10.f);
    probe().screen() = Screen::Arcade;

    // A Standard run never counts.
    game_.reset();
    startVirusRun(false);
    EXPECT_EQ(probe().virusAlertTimer(), 1e9f);
    for (int f = 0; f < 10; ++f)
        frame();
    EXPECT_EQ(probe().virusAlertTimer(), 1e9f);
    EXPECT_FALSE(probe().virusAlert().active);
}

TEST_F(VirusMode, TheAlertComesWhenTheTimerRunsOutAndFreezesTheField) {
    startVirusRun();
    probe().virusAlertTimer() = 0.01f;
    probe().particles().clear();
    probe().particles().emit({300.f, 200.f}, {0.f, 0.f}, sf::Color::White, 1.f, 4.f, 0.f, false);
    pad.keys[sf::Keyboard::Up] = true; // thrust: the ship would move
    const sf::Vector2f ship = probe().player().pos;
    const int voice = probe().sfx().nextVoice;
    frame();
    EXPECT_TRUE(probe().virusAlert().active);
    EXPECT_EQ(probe().virusAlert().phase, 0);
    EXPECT_EQ(probe().virusAlert().totalTime, 0.f); // it starts next frame
    EXPECT_EQ(probe().player().pos, ship);
    ASSERT_EQ(probe().particles().particles.size(), 1u);
    EXPECT_EQ(probe().particles().particles[0].life, 1.f); // the effects too stood still
    if (probe().sfx().ready) {
        EXPECT_EQ(soundsPlayedSince(probe().sfx(), voice), std::vector<SoundFx::Id>{SoundFx::Alien});
    }

    // While it runs only the cut-scene and the effects move; the banner counts.
    probe().unlockBannerTime() = 1.f;
    std::vector<sf::Vector2f> invaders;
    for (const Invader& i : probe().invaders().invaders)
        invaders.push_back(i.pos);
    for (int f = 0; f < 30; ++f)
        frame();
    EXPECT_EQ(probe().player().pos, ship);
    for (std::size_t i = 0; i < invaders.size(); ++i)
        EXPECT_EQ(probe().invaders().invaders[i].pos, invaders[i]);
    EXPECT_NEAR(probe().virusAlert().totalTime, 0.5f, 1e-4f);
    EXPECT_LT(probe().particles().particles[0].life, 1.f);
    EXPECT_NEAR(probe().unlockBannerTime(), 0.5f, 1e-4f);
}

TEST_F(VirusMode, ANewPortalUnlocksWithItsBannerPaysTwoHundredAndBeginsWithTheRunsLives) {
    startVirusRun();
    probe().lives() = 2;
    probe().score() = 700;
    alertOpening(PowerType::PyramidHop);
    probe().particles().clear();
    const sf::Vector2f ship = probe().player().pos;
    const int voice = probe().sfx().nextVoice;
    const int frames = framesUntilTheScreenChanges();
    EXPECT_NEAR(frames, 288, 6); // 4.8 s
    EXPECT_EQ(probe().screen(), Screen::PyramidHop);
    EXPECT_EQ(probe().runKind(), RunKind::Virus);
    EXPECT_TRUE(probe().progress().unlocked(PowerType::PyramidHop));
    DataFile::finishSaves();
    EXPECT_TRUE(Progress().unlocked(PowerType::PyramidHop)); // saved
    EXPECT_FLOAT_EQ(probe().unlockBannerTime(), 2.8f);
    EXPECT_EQ(probe().unlockBannerText(), "Pyramid Hop");
    EXPECT_EQ(probe().score(), 900);
    EXPECT_TRUE(probe().qbert().active);
    EXPECT_EQ(probe().qbert().lives, 2);
    EXPECT_FALSE(probe().virusAlert().active);
    EXPECT_GE(probe().virusAlertTimer(), 28.f);
    EXPECT_LE(probe().virusAlertTimer(), 72.f);
    // The blast and the confetti wait at the ship for the run to resume.
    const std::vector<Particle>& effects = probe().particles().particles;
    ASSERT_EQ(effects.size(), 249u + 40u);
    sf::Vector2f boom;
    for (std::size_t i = 0; i < 249; ++i)
        boom += effects[i].pos / 249.f;
    EXPECT_NEAR(boom.x, ship.x, 8.f);
    EXPECT_NEAR(boom.y, ship.y, 8.f);
    EXPECT_EQ(effects.back().pos, ship);
    if (probe().sfx().ready) {
        EXPECT_EQ(soundsPlayedSince(probe().sfx(), voice),
                  (std::vector<SoundFx::Id>{SoundFx::Life, SoundFx::Hyperspace}));
    }

    // On the minigame screen the arcade, its effects and the banner wait.
    const float timer = probe().virusAlertTimer();
    for (int f = 0; f < 20; ++f)
        frame();
    EXPECT_EQ(probe().particles().particles.size(), 249u + 40u);
    EXPECT_EQ(probe().virusAlertTimer(), timer);
    EXPECT_FLOAT_EQ(probe().unlockBannerTime(), 2.8f);
}

// The portal's random numbers go in its order: the blast and the confetti at
// the ship, then the minigame's new world, then the next alert's delay.
TEST_F(VirusMode, APortalDrawsTheBlastThenTheMinigamesWorldThenTheNextDelay) {
    startVirusRun();
    probe().lives() = 2;
    alertOpening(PowerType::PlatformLeap); // its begin generates a level
    int guard = 0;
    while (!(probe().virusAlert().phase == 4 && probe().virusAlert().phaseTime + 1.f / 60.f >= 0.85f) &&
           guard++ < 600)
        frame();
    ASSERT_EQ(probe().screen(), Screen::Arcade);
    probe().particles().clear();
    const sf::Vector2f ship = probe().player().pos;

    const unsigned seed = 2718;
    std::srand(seed);
    ParticleSystem effects;
    effects.megaBoom(ship);
    effects.confetti(ship, 40);
    auto world = std::make_unique<PlatformerMode>();
    world->begin(2);
    const int delay = std::rand();

    std::srand(seed);
    frame(); // the double click ends and the portal opens
    ASSERT_EQ(probe().screen(), Screen::PlatformLeap);
    const std::vector<Particle>& got = probe().particles().particles;
    ASSERT_EQ(got.size(), effects.particles.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        ASSERT_EQ(got[i].pos, effects.particles[i].pos) << i;
        ASSERT_EQ(got[i].vel, effects.particles[i].vel) << i;
    }
    EXPECT_TRUE(probe().platformer().tiles == world->tiles);
    EXPECT_EQ(probe().virusAlertTimer(), static_cast<float>(28 + delay % 45));
}

TEST_F(VirusMode, AKnownPortalShowsNoBannerButStillPays) {
    startVirusRun();
    unlock({PowerType::PyramidHop});
    probe().unlockBannerText() = "Kart Cup";
    probe().score() = 0;
    alertOpening(PowerType::PyramidHop);
    const int voice = probe().sfx().nextVoice;
    framesUntilTheScreenChanges();
    EXPECT_EQ(probe().screen(), Screen::PyramidHop);
    EXPECT_EQ(probe().unlockBannerTime(), 0.f);
    EXPECT_EQ(probe().unlockBannerText(), "Kart Cup");
    EXPECT_EQ(probe().score(), 200);
    if (probe().sfx().ready) {
        EXPECT_EQ(soundsPlayedSince(probe().sfx(), voice), std::vector<SoundFx::Id>{SoundFx::Hyperspace});
    }
}

TEST_F(VirusMode, GivingUpAtOnceKeepsTheLivesAndTheTwoHundredAndTheRunGoesOn) {
    startVirusRun();
    probe().lives() = 3;
    const int wave = probe().wave();
    alertOpening(PowerType::PyramidHop);
    framesUntilTheScreenChanges();
    ASSERT_EQ(probe().screen(), Screen::PyramidHop);
    const sf::Vector2f ship = probe().player().pos;
    probe().player().invulnerableTime = 0.f;
    const unsigned seed = 404;
    const std::vector<int> seq = randSequence(seed, 1);
    std::srand(seed);
    frame({keyEvent(sf::Keyboard::Escape)});
    EXPECT_EQ(probe().screen(), Screen::Arcade);
    EXPECT_EQ(probe().runKind(), RunKind::Virus);
    EXPECT_EQ(probe().lives(), 3);
    EXPECT_EQ(probe().score(), 200);
    EXPECT_TRUE(probe().progress().unlocked(PowerType::PyramidHop));
    EXPECT_EQ(probe().wave(), wave);
    EXPECT_EQ(probe().player().pos, ship);
    EXPECT_FLOAT_EQ(probe().player().invulnerableTime, 1.2f); // kept going
    EXPECT_EQ(probe().virusAlertTimer(), static_cast<float>(28 + seq[0] % 45));
    EXPECT_FALSE(probe().qbert().active);

    // The next frame is arcade play again, with the banner counting.
    const float banner = probe().unlockBannerTime();
    frame();
    EXPECT_FLOAT_EQ(probe().unlockBannerTime(), banner - 1.f / 60.f);
}

TEST_F(VirusMode, AWonMinigameComesBackWithConfettiAndTheWaveSound) {
    startVirusRun();
    alertOpening(PowerType::PyramidHop);
    framesUntilTheScreenChanges();
    ASSERT_EQ(probe().screen(), Screen::PyramidHop);
    finishQbert(true, 3, 520);
    probe().particles().clear();
    const int voice = probe().sfx().nextVoice;
    frame();
    EXPECT_EQ(probe().screen(), Screen::Arcade);
    EXPECT_EQ(probe().score(), 200 + 520);
    ASSERT_EQ(probe().particles().particles.size(), 40u);
    EXPECT_EQ(probe().particles().particles[0].pos, probe().player().pos);
    if (probe().sfx().ready) {
        EXPECT_EQ(soundsPlayedSince(probe().sfx(), voice), std::vector<SoundFx::Id>{SoundFx::Wave});
    }
}

TEST_F(VirusMode, TwoLivesInAndNoneOutEndsTheRunWithoutKaboom) {
    startVirusRun();
    probe().lives() = 2;
    alertOpening(PowerType::PyramidHop);
    framesUntilTheScreenChanges();
    ASSERT_EQ(probe().screen(), Screen::PyramidHop);
    QbertMode& q = probe().qbert();
    ASSERT_EQ(q.lives, 2);
    q.invulnerableTimer = 0.f;
    q.spawnTimer = 1e6f;
    // Up-left from the apex, held: a fall, the 0.25 s pause, another fall.
    pad.keys[sf::Keyboard::Left] = true;
    pad.keys[sf::Keyboard::Up] = true;
    const int frames = framesUntilTheScreenChanges(120);
    EXPECT_LT(frames, 30);
    EXPECT_EQ(probe().screen(), Screen::GameOver);
    EXPECT_EQ(probe().gameOverCursor(), 0);
    EXPECT_EQ(probe().lives(), 0);
    EXPECT_FALSE(probe().lastLifeKaboom());
    EXPECT_EQ(probe().runKind(), RunKind::Virus);
}

TEST_F(VirusMode, ThePortalsPressIsHeldNotNewInsideTheMinigame) {
    for (const PowerType portal : kPortals) {
        SCOPED_TRACE(Progress::label(portal));
        game_.reset();
        pad = {};
        startVirusRun();
        alertOpening(portal);
        // Fire pressed in the very frame of the portal.
        int guard = 0;
        while (probe().virusAlert().phase < 4 && guard++ < 600)
            frame();
        while (probe().screen() == Screen::Arcade && guard++ < 900) {
            pad.keys[sf::Keyboard::Space] = probe().virusAlert().phaseTime + 1.f / 60.f >= 0.85f;
            frame();
        }
        ASSERT_EQ(probe().screen(), screenOf(portal));
        EXPECT_TRUE(Pad::primary());
        EXPECT_FALSE(Pad::pressedPrimary());
        frame(); // the minigame's first frame
        EXPECT_FALSE(Pad::pressedPrimary());
    }
}

TEST_F(VirusMode, EscapeDuringTheAlertLeavesTheRunAndTheAlertStaysAway) {
    startVirusRun();
    probe().virusAlertTimer() = 0.01f;
    frame();
    ASSERT_TRUE(probe().virusAlert().active);
    frame({keyEvent(sf::Keyboard::Escape)});
    EXPECT_EQ(probe().screen(), Screen::Menu);
    EXPECT_FALSE(probe().virusMode());
    EXPECT_FALSE(probe().virusAlert().active);
    for (int f = 0; f < 400; ++f)
        frame();
    EXPECT_EQ(probe().screen(), Screen::Menu);
}

TEST_F(VirusMode, TheAlertIsDrawnOverTheHud) {
    startVirusRun();
    auto records = recordDraw();
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(findText(records, "VIRUS ALERT"), nullptr);
    probe().virusAlert().begin();
    records = recordDraw();
    const VectorFont::DrawRecord* alert = findText(records, "VIRUS ALERT");
    ASSERT_NE(alert, nullptr);
    // Every HUD line comes before the alert's texts; its last line ends the frame.
    EXPECT_EQ(records.back().text, "ERR 0xV1RU5  mem_dump... injecting payload...");
    EXPECT_NE(records.front().text, "VIRUS ALERT");
}

// A seeded Virus run under random keys, pad buttons, sticks and plugs: alerts
// come every couple of seconds, most of them open Pyramid Hop, and ended runs
// start again. KT_SOAK_SEED picks another seed.
TEST_F(VirusMode, SoakThroughAlertsPortalsAndPyramidHop) {
    game(); // built first: it seeds the generator from the clock
    const char* seedText = std::getenv("KT_SOAK_SEED");
    std::srand(seedText ? static_cast<unsigned>(std::atoi(seedText)) : 20240611u);
    const std::vector<sf::Keyboard::Key> keys = {
        sf::Keyboard::Left,  sf::Keyboard::Right,    sf::Keyboard::Up,     sf::Keyboard::Down,
        sf::Keyboard::A,     sf::Keyboard::D,        sf::Keyboard::W,      sf::Keyboard::S,
        sf::Keyboard::Space, sf::Keyboard::Enter,    sf::Keyboard::LShift, sf::Keyboard::X,
        sf::Keyboard::V,     sf::Keyboard::LControl, sf::Keyboard::Escape};
    startVirusRun();
    probe().player().invulnerableTime = 0.f;
    int lastScore = 0;
    QbertWatch watch;
    int alerts = 0;
    int qbertRuns = 0;
    int restarts = 0;
    Screen before = probe().screen();
    int onScreen = 0; // frames on the current screen
    sf::RenderTexture texture;
    ASSERT_TRUE(texture.create(640, 360));
    const int frames = soakFrames(20000);
    for (int f = 0; f < frames; ++f) {
        if (probe().screen() == Screen::GameOver || probe().screen() == Screen::Menu) {
            probe().startGame(true);
            lastScore = 0;
            ++restarts;
        }
        if (probe().screen() == Screen::Arcade && probe().virusAlertTimer() > 2.f)
            probe().virusAlertTimer() = 2.f;

        std::vector<sf::Event> events = randomInputFrame(pad, keys);
        // The other minigames are bailed out of after 4 s, so that the run
        // keeps meeting alerts.
        onScreen = probe().screen() == before ? onScreen + 1 : 0;
        if (probe().screen() != Screen::Arcade && probe().screen() != Screen::PyramidHop && onScreen > 240)
            events.push_back(keyEvent(sf::Keyboard::Escape));
        const bool alertBefore = probe().virusAlert().active;
        frame(events);

        const Screen now = probe().screen();
        if (probe().virusAlert().active && !alertBefore) {
            ++alerts;
            if (std::rand() % 3 != 0)
                probe().virusAlert().chosenType = PowerType::PyramidHop;
        }
        ASSERT_GE(probe().lives(), 0);
        if (now != Screen::Arcade) {
            ASSERT_FALSE(probe().virusAlert().active) << "frame " << f;
        }
        if (before == Screen::Arcade && now == Screen::Arcade) {
            ASSERT_GE(probe().score(), lastScore) << "frame " << f;
        }
        lastScore = probe().score();

        const QbertMode& q = probe().qbert();
        if (now == Screen::PyramidHop) {
            if (before != Screen::PyramidHop) {
                ASSERT_TRUE(q.active);
                ASSERT_EQ(q.score, 0);
                watch.start(q);
                ++qbertRuns;
            }
            ASSERT_NO_FATAL_FAILURE(watch.check(q)) << "frame " << f;
        } else {
            ASSERT_FALSE(q.active) << "frame " << f;
        }
        before = now;
        if (f % 20 == 0)
            game().draw(texture);
    }
    EXPECT_GT(alerts, soakFrames(20000) / 1000);
    EXPECT_GT(qbertRuns, soakFrames(20000) / 10000);
    EXPECT_GT(restarts, 0);
}

// Events on a minigame screen go to the minigame alone, so Pad hears of no
// plug; its frame sampling picks the pad up, and the hints follow.
TEST_F(GameMinigames, APadPluggedOrPulledMidMinigameChangesItsHintsNextFrame) {
    frame();
    game().debugStartQbert();
    frame();
    const std::string keyboard = "AW/DW/AS/DS hop  Enter+chord fire  Space spray  Esc bail";
    const std::string padHint = "D-pad/stick hop  RB+chord fire  A spray  B bail";
    EXPECT_NE(findText(recordDraw(), keyboard), nullptr);
    plugPad();
    sf::Event plug;
    plug.type = sf::Event::JoystickConnected;
    plug.joystickConnect.joystickId = 0;
    frame({plug});
    EXPECT_NE(findText(recordDraw(), padHint), nullptr);
    // The stick now hops: down-right from the apex.
    pad.joysticks[0].axis[sf::Joystick::X] = 100.f;
    pad.joysticks[0].axis[sf::Joystick::Y] = 100.f;
    frame();
    EXPECT_EQ(probe().qbert().row, 1);
    EXPECT_EQ(probe().qbert().col, 1);
    pad.joysticks[0] = {};
    plug.type = sf::Event::JoystickDisconnected;
    frame({plug});
    EXPECT_NE(findText(recordDraw(), keyboard), nullptr);
    EXPECT_EQ(probe().screen(), Screen::PyramidHop);
}
