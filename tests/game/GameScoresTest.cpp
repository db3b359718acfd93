#include "game/GameProbe.h"

#include "online/ScoreServer.h"
#include "services/PadInput.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

// The score pages of Game against a real score service on loopback.

namespace {

std::string rowsBody(int count) {
    std::string body = R"({"scores":[)";
    for (int i = 1; i <= count; ++i) {
        body += (i > 1 ? "," : "") + std::string(R"({"rank":)") + std::to_string(i) + R"(,"id":)" +
                std::to_string(100 + i) + R"(,"name":"P)" + std::to_string(i) + R"(","score":)" +
                std::to_string(10000 - i) + R"(,"gamemode":"standard"})";
    }
    return body + "]}";
}

class GameScores : public ::testing::Test {
protected:
    void SetUp() override {
        Pad::setDeviceState(&pad);
        Pad::resetForTest();
        game = std::make_unique<Game>();
    }
    void TearDown() override {
        game.reset();
        Pad::setDeviceState(nullptr);
        Pad::resetForTest();
    }
    GameProbe probe() { return GameProbe(*game); }

    void frame(const std::vector<sf::Event>& events = {}) { runFrame(*game, events); }
    void pressKey(sf::Keyboard::Key key) { tapKey(*game, pad, key); }
    // Runs frames until the score client has nothing in flight.
    bool settle() {
        for (int i = 0; i < 5000; ++i) {
            frame();
            if (!probe().scoreboard().inFlight && !probe().awaitingSubmit()) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    // The NameEntry page after a finished run, with the name typed and sent.
    void startSubmission(bool virus, const std::string& typed = "  Ann ") {
        frame();
        probe().enterGameOver(virus);
        probe().score() = 1234;
        frame({keyEvent(sf::Keyboard::Enter)});
        ASSERT_EQ(probe().menuPage(), MenuPage::NameEntry);
        std::vector<sf::Event> typing;
        for (const char c : typed) {
            typing.push_back(textEvent(static_cast<unsigned char>(c)));
        }
        frame(typing);
        frame({keyEvent(sf::Keyboard::Enter), textEvent(13)});
    }

    TempHome home;
    ScoreServer server{home.path()};
    PadDeviceState pad;
    std::unique_ptr<Game> game;
};

} // namespace

TEST_F(GameScores, SubmissionResultDecidesThePage) {
    struct Case {
        ScriptedAnswer answer;
        bool virus;
        MenuPage page;
        std::string status;
        std::string name;
    };
    const Case cases[] = {
        {{201, R"({"rank":5,"id":77})", {}, 0, false}, true, MenuPage::Root, "", ""},
        {{201, R"({"rank":5,"id":77})", {}, 0, false}, false, MenuPage::Root, "", ""},
        {{400, R"({"reason":"profanity","message":"No."})", {}, 0, false},
         false,
         MenuPage::NameEntry,
         "No.",
         ""},
        {{200, "", {}, 0, false},
         false,
         MenuPage::NameEntry,
         "Score did not crack the top 100 for this gamemode.  Enter/Esc continue",
         "Ann"},
        {{503, R"({"message":"Maintenance"})", {}, 0, false},
         true,
         MenuPage::NameEntry,
         "Server error (503)  Enter/Esc continue",
         "Ann"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.answer.status));
        game = std::make_unique<Game>();
        server.script(c.answer);
        startSubmission(c.virus);
        ASSERT_TRUE(settle());
        EXPECT_EQ(probe().screen(), Screen::Menu);
        EXPECT_EQ(probe().menuPage(), c.page);
        EXPECT_EQ(probe().submitStatus(), c.status);
        EXPECT_EQ(probe().nameInput(), c.name);
        EXPECT_FALSE(probe().awaitingSubmit());
        if (c.page == MenuPage::Root) {
            EXPECT_EQ(probe().menuCursor(), c.virus ? 1 : 0);
            EXPECT_EQ(probe().runKind(), RunKind::None);
        } else {
            EXPECT_NE(probe().runKind(), RunKind::None);
        }
        if (c.status.find("continue") != std::string::npos) {
            frame({keyEvent(sf::Keyboard::Escape)});
            EXPECT_EQ(probe().screen(), Screen::GameOver);
            EXPECT_EQ(probe().gameOverCursor(), 0);
        }
    }
}

TEST_F(GameScores, ConfirmSendsTheCleanedNameWithTheRunsTags) {
    server.script({201, R"({"rank":3,"id":8})", {}, 0, true});
    startSubmission(true, "  Ann   Lee ");
    EXPECT_TRUE(probe().awaitingSubmit());
    EXPECT_EQ(probe().submitStatus(), "Sending...");
    EXPECT_EQ(probe().nameInput(), "Ann Lee");
    // A second confirm while the request runs sends nothing more.
    frame({keyEvent(sf::Keyboard::Enter)});
    server.openGate();
    ASSERT_TRUE(settle());
    const std::vector<SeenRequest> seen = server.requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(seen[0].opened);
    EXPECT_EQ(seen[0].record,
              R"({"score":1234,"name":"Ann Lee","gamemode":"virus","achievements":["virus","wave-1"]})");
}

TEST_F(GameScores, RefusedNameStaysOnThePageAndSendsNothing) {
    startSubmission(false, "R2D2");
    EXPECT_FALSE(probe().awaitingSubmit());
    EXPECT_EQ(probe().submitStatus(), "Letters and spaces only \xE2\x80\x94 no numbers or symbols.");
    EXPECT_EQ(probe().nameInput(), "R2D2");
    EXPECT_EQ(probe().menuPage(), MenuPage::NameEntry);
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(GameScores, ResultOfALeftSubmissionIsDropped) {
    server.script({201, R"({"rank":1,"id":2})", {}, 0, true});
    startSubmission(true);
    frame({keyEvent(sf::Keyboard::Escape)});
    EXPECT_EQ(probe().screen(), Screen::GameOver);
    EXPECT_FALSE(probe().awaitingSubmit());
    server.openGate();
    ASSERT_TRUE(settle());
    EXPECT_EQ(probe().screen(), Screen::GameOver);
    EXPECT_EQ(probe().runKind(), RunKind::Virus);
    EXPECT_EQ(probe().submitStatus(), "Sending...");
}

TEST_F(GameScores, BoardOpensItsTablesAndTheViewsRefetch) {
    frame();
    probe().menuCursor() = 3;
    frame({keyEvent(sf::Keyboard::Enter)});
    ASSERT_EQ(probe().menuPage(), MenuPage::Scoreboard);
    pressKey(sf::Keyboard::Down); // Virus
    frame({keyEvent(sf::Keyboard::Enter)});
    EXPECT_EQ(probe().scoresTableOpen(), 1);
    ASSERT_TRUE(settle());

    pressKey(sf::Keyboard::Right); // TOP 10
    ASSERT_TRUE(settle());
    pressKey(sf::Keyboard::Left); // TOP 3
    ASSERT_TRUE(settle());
    server.script({200, rowsBody(40), {}, 0, false});
    pressKey(sf::Keyboard::Left); // wraps to TOP 100
    ASSERT_TRUE(settle());
    EXPECT_EQ(probe().scoresLimitIndex(), 2);
    EXPECT_EQ(probe().scoreboard().entries().size(), 40u);

    const std::vector<SeenRequest> seen = server.requests();
    ASSERT_EQ(seen.size(), 4u);
    const char* const limits[] = {"3", "10", "3", "100"};
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].target, kScoresPath + "?gamemode=virus&limit=" + limits[i]);
    }

    // The TOP 100 view scrolls over the rows past its eleven.
    for (int i = 0; i < 35; ++i) {
        pressKey(sf::Keyboard::Down);
    }
    EXPECT_EQ(probe().scoresScroll(), 29);
    pressKey(sf::Keyboard::Up);
    EXPECT_EQ(probe().scoresScroll(), 28);

    // Back shuts the table with the board still chosen; a new open starts at TOP 3.
    frame({keyEvent(sf::Keyboard::Escape)});
    EXPECT_EQ(probe().scoresTableOpen(), 0);
    EXPECT_EQ(probe().menuPage(), MenuPage::Scoreboard);
    EXPECT_EQ(probe().scoresBoard(), 1);
    frame({keyEvent(sf::Keyboard::Enter)});
    EXPECT_EQ(probe().scoresLimitIndex(), 0);
    EXPECT_EQ(probe().scoresScroll(), 0);
    ASSERT_TRUE(settle());
    EXPECT_EQ(server.requests().back().target, kScoresPath + "?gamemode=virus&limit=3");
}

// A pad A press on the NameEntry page sends the name once and stays on the
// page, even when the answer arrives before the frame's update runs.
TEST_F(GameScores, PadPressSubmitsOnceAndWaitsForTheNextPress) {
    PadDeviceState::Joystick& js = pad.joysticks[0];
    js.connected = true;
    js.buttonCount = 11;
    server.script({200, "", {}, 0, false});
    frame();
    probe().enterGameOver(false);
    frame({keyEvent(sf::Keyboard::Enter)});
    ASSERT_EQ(probe().menuPage(), MenuPage::NameEntry);
    frame({textEvent('A'), textEvent('n'), textEvent('n')});

    js.buttons[0] = true;
    game->handleEvent(buttonEvent(0));
    for (int i = 0; i < 2000 && probe().scoreboard().inFlight; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    game->update(1.f / 60.f);
    frame();
    js.buttons[0] = false;
    ASSERT_TRUE(settle());
    EXPECT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(probe().screen(), Screen::Menu);
    EXPECT_EQ(probe().menuPage(), MenuPage::NameEntry);
    EXPECT_EQ(probe().submitStatus(),
              "Score did not crack the top 100 for this gamemode.  Enter/Esc continue");
}
