#include "game/GameProbe.h"
#include "services/DataFile.h"

#include "support/RandTrace.h"
#include "support/SoundLog.h"

#include <gtest/gtest.h>

#include <cstdlib>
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
        const bool joined = probe().minigameJoined(screenOf(c.type));
        if (joined) {
            // It plays until it is bailed out of.
            EXPECT_EQ(probe().screen(), screenOf(c.type));
            frame({keyEvent(sf::Keyboard::Escape)});
        }
        EXPECT_EQ(probe().screen(), Screen::Menu);
        EXPECT_EQ(probe().menuPage(), MenuPage::Minigames);
        EXPECT_EQ(probe().menuCursor(), 0);
        EXPECT_EQ(probe().runKind(), RunKind::None);
        EXPECT_EQ(probe().lives(), 3);
        expectLine(recordDraw(), std::string("> ") + Progress::label(c.type), 104, 12,
                   sf::Color(255, 230, 120));
    }
    // Platform Leap and Pyramid Hop have joined; the other five follow with
    // their classes.
    EXPECT_TRUE(probe().minigameJoined(Screen::PlatformLeap));
    EXPECT_TRUE(probe().minigameJoined(Screen::PyramidHop));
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
