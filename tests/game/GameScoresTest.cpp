#include "game/GameProbe.h"

#include "online/ScoreServer.h"
#include "services/PadInput.h"
#include "services/VectorFont.h"
#include "support/Soak.h"
#include "support/TempHome.h"

#include <SFML/Graphics/RenderTexture.hpp>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

// The score pages of Game against a real score service on loopback.

namespace {

const sf::Color kPink(255, 120, 140);
const sf::Color kWhite(230, 235, 240);
const sf::Color kGrey(170, 185, 200);
const sf::Color kYellow(255, 230, 120);
const sf::Color kGreen(140, 230, 170);
const sf::Color kBlue(80, 160, 220);

const std::string kEmDash = "\xE2\x80\x94";
const std::string kEmptyTable = "No scores yet " + kEmDash + " be the first!";

class GameScores : public ::testing::Test {
protected:
    void SetUp() override {
        Pad::setDeviceState(&pad);
        Pad::resetForTest();
        freshGame();
    }
    void TearDown() override {
        game.reset();
        Pad::setDeviceState(nullptr);
        Pad::resetForTest();
    }
    // A new Game past its intro, on the root menu.
    void freshGame() {
        game = std::make_unique<Game>();
        GameProbe(*game).finishIntro();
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

    // The Scoreboard page from the root menu, the board choice shown.
    void openScoresPage() {
        frame();
        probe().menuCursor() = 3;
        frame({keyEvent(sf::Keyboard::Enter)});
        ASSERT_EQ(probe().menuPage(), MenuPage::Scoreboard);
    }
    // Opens the board's table (virus or standard) in a view (0 TOP 3, 1 TOP
    // 10, 2 TOP 100) with every download answered by `body`, and waits for
    // the last one.
    void openTable(bool virus, int view, const std::string& body) {
        openScoresPage();
        probe().scoresBoard() = virus ? 1 : 0;
        server.script({200, body, {}, 0, false});
        frame({keyEvent(sf::Keyboard::Enter)});
        ASSERT_EQ(probe().scoresTableOpen(), 1);
        ASSERT_TRUE(settle());
        if (view != 0) {
            server.script({200, body, {}, 0, false});
            pressKey(view == 1 ? sf::Keyboard::Right : sf::Keyboard::Left);
            ASSERT_TRUE(settle());
        }
        ASSERT_EQ(probe().scoresLimitIndex(), view);
    }
    void plugPad(bool connected) {
        PadDeviceState::Joystick& js = pad.joysticks[0];
        js.connected = connected;
        js.buttonCount = 11;
        sf::Event event;
        event.type = connected ? sf::Event::JoystickConnected : sf::Event::JoystickDisconnected;
        event.joystickConnect.joystickId = 0;
        frame({event});
    }
    // What the font draws in one frame of the current screen.
    std::vector<VectorFont::DrawRecord> recordDraw() {
        if (!texture) {
            texture = std::make_unique<sf::RenderTexture>();
            EXPECT_TRUE(texture->create(640, 360));
        }
        std::vector<VectorFont::DrawRecord> records;
        VectorFont::setRecorder(&records);
        game->draw(*texture);
        VectorFont::setRecorder(nullptr);
        return records;
    }

    TempHome home;
    ScoreServer server{home.path()};
    PadDeviceState pad;
    std::unique_ptr<Game> game;
    std::unique_ptr<sf::RenderTexture> texture; // made by the first recordDraw
};

// One text a page draws; x = kCentred for a text centred across the field.
struct Line {
    std::string text;
    float x = 0.f;
    float y = 0.f;
    float size = 0.f;
    sf::Color color;
};
const float kCentred = -1.f;

float centredX(const std::string& text, float size) {
    return std::floor((640.f - VectorFont::measureWidth(text, size)) / 2.f);
}

// The records are exactly these texts, in this order.
void expectLines(const std::vector<VectorFont::DrawRecord>& records, const std::vector<Line>& want) {
    std::string drawn;
    for (const VectorFont::DrawRecord& r : records) {
        drawn += "\n  " + r.text;
    }
    ASSERT_EQ(records.size(), want.size()) << "drawn:" << drawn;
    for (std::size_t i = 0; i < want.size(); ++i) {
        const Line& w = want[i];
        const VectorFont::DrawRecord& r = records[i];
        EXPECT_EQ(r.text, w.text) << "line " << i;
        EXPECT_FLOAT_EQ(r.pos.x, w.x == kCentred ? centredX(w.text, w.size) : w.x) << w.text;
        EXPECT_FLOAT_EQ(r.pos.y, w.y) << w.text;
        EXPECT_FLOAT_EQ(r.size, w.size) << w.text;
        EXPECT_EQ(r.color, w.color) << w.text;
    }
}

// The texts drawn on one row of the playfield.
std::vector<VectorFont::DrawRecord> atY(const std::vector<VectorFont::DrawRecord>& records, float y) {
    std::vector<VectorFont::DrawRecord> out;
    for (const VectorFont::DrawRecord& r : records) {
        if (r.pos.y == y) {
            out.push_back(r);
        }
    }
    return out;
}

bool drew(const std::vector<VectorFont::DrawRecord>& records, const std::string& text) {
    for (const VectorFont::DrawRecord& r : records) {
        if (r.text == text) {
            return true;
        }
    }
    return false;
}

// The ranks of the table rows drawn, top to bottom.
std::vector<std::string> drawnRanks(const std::vector<VectorFont::DrawRecord>& records) {
    std::vector<std::string> ranks;
    for (const VectorFont::DrawRecord& r : records) {
        if (r.pos.x == 28.f && !r.text.empty() && r.text[0] == '#') {
            ranks.push_back(r.text);
        }
    }
    return ranks;
}

std::vector<std::string> rankRange(int first, int last) {
    std::vector<std::string> ranks;
    for (int i = first; i <= last; ++i) {
        ranks.push_back("#" + std::to_string(i));
    }
    return ranks;
}

// The x of each view tab: widths at size 11, gaps of 28, the row centred.
std::vector<float> tabXs() {
    const float w1 = VectorFont::measureWidth("TOP 3", 11.f);
    const float w2 = VectorFont::measureWidth("TOP 10", 11.f);
    const float w3 = VectorFont::measureWidth("TOP 100", 11.f);
    const float x1 = std::floor((640.f - (w1 + w2 + w3 + 56.f)) / 2.f);
    return {x1, x1 + w1 + 28.f, x1 + w1 + 28.f + w2 + 28.f};
}

// The text is whole UTF-8 characters of one to three bytes.
bool wholeUtf8(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = lead < 0x80             ? 1
                                   : (lead & 0xE0) == 0xC0 ? 2
                                   : (lead & 0xF0) == 0xE0 ? 3
                                                           : 0;
        if (length == 0 || i + length > text.size()) {
            return false;
        }
        for (std::size_t k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) {
                return false;
            }
        }
        i += length;
    }
    return true;
}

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
        freshGame();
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
        if (c.page == MenuPage::NameEntry) {
            // Confirm continues to the game-over screen after a result that
            // did not enter the table; after a refused name it tries the
            // (now empty) name again, which sends nothing.
            const std::size_t sent = server.requests().size();
            frame({keyEvent(sf::Keyboard::Enter)});
            const bool continues = c.status.find("continue") != std::string::npos;
            EXPECT_EQ(probe().screen(), continues ? Screen::GameOver : Screen::Menu);
            EXPECT_EQ(probe().gameOverCursor(), 0);
            EXPECT_EQ(server.requests().size(), sent);
            if (!continues) {
                EXPECT_EQ(probe().submitStatus(), "Enter a name (letters and spaces).");
            }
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
    openScoresPage();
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

// ---------------------------------------------------------------------------
// waiting tables: a table asked for while another request runs

// A view change during a held download ends with the new view's rows: its
// download starts as soon as the first one is in.
TEST_F(GameScores, ViewChangedDuringADownloadGetsItsOwnRows) {
    openScoresPage();
    server.script({200, rowsBody(3), {}, 0, true});
    server.script({200, rowsBody(10), {}, 0, false});
    frame({keyEvent(sf::Keyboard::Enter)});
    ASSERT_TRUE(server.waitForRequests(1));
    pressKey(sf::Keyboard::Right); // TOP 10 while TOP 3 is held
    EXPECT_TRUE(probe().scoresTableWaiting());
    frame();
    const auto held = recordDraw();
    EXPECT_EQ(atY(held, 300).at(0).text, "Downloading scores...");
    EXPECT_TRUE(atY(held, 214).empty()) << "no empty-table message while a download runs";

    server.openGate();
    ASSERT_TRUE(settle());
    const std::vector<SeenRequest> seen = server.requests();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].target, kScoresPath + "?gamemode=standard&limit=3");
    EXPECT_EQ(seen[1].target, kScoresPath + "?gamemode=standard&limit=10");
    EXPECT_EQ(probe().scoreboard().entries().size(), 10u);
    EXPECT_EQ(drawnRanks(recordDraw()), rankRange(1, 10));
}

// Shutting the table, choosing the other board, opening it and changing its
// view twice during one held download give one follow-up request, for the
// table open at the end.
TEST_F(GameScores, OnlyTheLastTableAskedForIsDownloadedAfterAHeldOne) {
    openScoresPage();
    server.script({200, rowsBody(3), {}, 0, true});
    server.script({200, rowsBody(40), {}, 0, false});
    frame({keyEvent(sf::Keyboard::Enter)}); // Standard TOP 3
    ASSERT_TRUE(server.waitForRequests(1));
    frame({keyEvent(sf::Keyboard::Escape)});
    pressKey(sf::Keyboard::Down);           // Virus
    frame({keyEvent(sf::Keyboard::Enter)}); // Virus TOP 3
    pressKey(sf::Keyboard::Right);          // TOP 10
    pressKey(sf::Keyboard::Right);          // TOP 100
    server.openGate();
    ASSERT_TRUE(settle());
    for (int i = 0; i < 20; ++i) {
        frame();
    }
    const std::vector<SeenRequest> seen = server.requests();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].target, kScoresPath + "?gamemode=virus&limit=100");
    const auto records = recordDraw();
    EXPECT_EQ(records.at(0).text, "VIRUS HIGH SCORES");
    EXPECT_EQ(drawnRanks(records), rankRange(1, 11));
    EXPECT_EQ(atY(records, 300).at(0).text, "1-11 of 40");
}

// Scrolling over the previous rows while a TOP 100 download runs, then fewer
// rows arriving: the scroll comes back within the new rows.
TEST_F(GameScores, ScrollStaysWithinTheRowsADownloadBrings) {
    openTable(false, 2, rowsBody(40));
    server.script({200, rowsBody(40), {}, 0, false});
    pressKey(sf::Keyboard::Right); // TOP 3
    ASSERT_TRUE(settle());
    server.script({200, rowsBody(40), {}, 0, false});
    pressKey(sf::Keyboard::Right); // TOP 10
    ASSERT_TRUE(settle());
    server.script({200, rowsBody(14), {}, 0, true});
    pressKey(sf::Keyboard::Right); // TOP 100, held
    for (int i = 0; i < 20; ++i) {
        pressKey(sf::Keyboard::Down);
    }
    EXPECT_EQ(probe().scoresScroll(), 20);
    server.openGate();
    ASSERT_TRUE(settle());
    EXPECT_EQ(probe().scoresScroll(), 3);
    pressKey(sf::Keyboard::Up);
    EXPECT_EQ(probe().scoresScroll(), 2);
    const auto records = recordDraw();
    EXPECT_EQ(drawnRanks(records), rankRange(3, 13));
    EXPECT_EQ(atY(records, 300).at(0).text, "3-13 of 14");
}

// Shutting the table or leaving the page forgets the table that waited.
TEST_F(GameScores, AWaitingTableIsForgottenWhenShutOrLeft) {
    const std::vector<std::vector<sf::Event>> leaves = {
        {keyEvent(sf::Keyboard::Escape)},
        {keyEvent(sf::Keyboard::Escape), keyEvent(sf::Keyboard::Escape)},
    };
    for (const std::vector<sf::Event>& leave : leaves) {
        SCOPED_TRACE(leave.size());
        freshGame();
        const std::size_t before = server.requests().size();
        openScoresPage();
        server.script({200, rowsBody(3), {}, 0, false});
        frame({keyEvent(sf::Keyboard::Enter)});
        pressKey(sf::Keyboard::Right); // asked for while TOP 3 may still run
        frame(leave);
        EXPECT_FALSE(probe().scoresTableWaiting());
        ASSERT_TRUE(settle());
        for (int i = 0; i < 20; ++i) {
            frame();
        }
        // Either the TOP 10 download had started at once (the TOP 3 answer
        // was already in) or it was forgotten: never a download after leaving.
        const std::size_t seen = server.requests().size() - before;
        EXPECT_LE(seen, 2u);
        EXPECT_FALSE(probe().scoreboard().inFlight);
        if (seen == 2u) {
            EXPECT_EQ(server.requests().back().target, kScoresPath + "?gamemode=standard&limit=10");
        }
    }
}

// Leaving the NameEntry page during a held submission and opening the
// Scoreboard from the game-over screen: the table waits for the submission,
// no frame claims the table is empty, and its own rows arrive.
TEST_F(GameScores, TableOpenedDuringALeftSubmissionWaitsForIt) {
    server.script({201, R"({"rank":1,"id":2})", {}, 0, true});
    server.script({200, rowsBody(3), {}, 0, false});
    startSubmission(false);
    ASSERT_TRUE(server.waitForRequests(1));
    frame({keyEvent(sf::Keyboard::Escape)});
    ASSERT_EQ(probe().screen(), Screen::GameOver);
    pressKey(sf::Keyboard::Down);
    frame({keyEvent(sf::Keyboard::Enter)}); // Scoreboard
    ASSERT_EQ(probe().menuPage(), MenuPage::Scoreboard);
    frame({keyEvent(sf::Keyboard::Enter)}); // Standard TOP 3
    EXPECT_TRUE(probe().scoresTableWaiting());
    const auto waiting = recordDraw();
    EXPECT_EQ(atY(waiting, 300).at(0).text, "Submitting score...");

    server.openGate();
    bool settled = false;
    for (int i = 0; i < 5000 && !settled; ++i) {
        frame();
        EXPECT_FALSE(drew(recordDraw(), kEmptyTable)) << "frame " << i;
        settled = !probe().scoreboard().inFlight && !probe().scoresTableWaiting();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(settled);
    const std::vector<SeenRequest> seen = server.requests();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].method, "POST");
    EXPECT_EQ(seen[1].target, kScoresPath + "?gamemode=standard&limit=3");
    EXPECT_EQ(drawnRanks(recordDraw()), rankRange(1, 3));
    // The accepted submission that was left running is not applied.
    EXPECT_EQ(probe().menuPage(), MenuPage::Scoreboard);
    EXPECT_EQ(probe().runKind(), RunKind::Standard);
}

// ---------------------------------------------------------------------------
// name entry: the continue prompt comes from the result, not the wording

TEST_F(GameScores, RefusedNameWhoseMessageSaysContinueTakesANewName) {
    server.script(
        {400, R"({"reason":"profanity","message":"Pick another name to continue."})", {}, 0, false});
    server.script({201, R"({"rank":9,"id":3})", {}, 0, false});
    startSubmission(false, "Ann");
    ASSERT_TRUE(settle());
    EXPECT_EQ(probe().submitStatus(), "Pick another name to continue.");
    EXPECT_EQ(probe().nameInput(), "");
    frame({textEvent('B'), textEvent('o'), textEvent('b')});
    frame({keyEvent(sf::Keyboard::Enter)});
    EXPECT_EQ(probe().screen(), Screen::Menu);
    EXPECT_TRUE(probe().awaitingSubmit());
    ASSERT_TRUE(settle());
    const std::vector<SeenRequest> seen = server.requests();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_NE(seen[1].record.find(R"("name":"Bob")"), std::string::npos) << seen[1].record;
    EXPECT_EQ(probe().menuPage(), MenuPage::Root);
}

// ---------------------------------------------------------------------------
// drawing

TEST_F(GameScores, BoardChoiceDrawsItsRowsAndHint) {
    for (const bool withPad : {false, true}) {
        for (int chosen = 0; chosen < 3; ++chosen) {
            SCOPED_TRACE(std::to_string(chosen) + (withPad ? " pad" : " keyboard"));
            freshGame();
            plugPad(withPad);
            openScoresPage();
            probe().scoresBoard() = chosen;
            std::vector<Line> want = {{"SCOREBOARD", kCentred, 28, 16, kPink},
                                      {"Choose board", kCentred, 60, 11, kGrey}};
            const char* const labels[3] = {"Standard", "Virus", "Back"};
            for (int row = 0; row < 3; ++row) {
                const bool on = row == chosen;
                want.push_back({(on ? "> " : "  ") + std::string(labels[row]), kCentred,
                                100.f + 24.f * static_cast<float>(row), on ? 14.f : 12.f,
                                on ? kYellow : kWhite});
            }
            want.push_back({withPad ? "Stick select  A open  B back" : "W/S select  Enter open  Esc back",
                            kCentred, 330, 9, kGrey});
            expectLines(recordDraw(), want);
        }
    }
}

TEST_F(GameScores, OpenTableDrawsEveryLineInOrder) {
    openTable(false, 1, rowsBody(3));
    const std::vector<float> x = tabXs();
    expectLines(recordDraw(), {
                                  {"STANDARD HIGH SCORES", kCentred, 14, 14, kPink},
                                  {"TOP 3", x[0], 42, 11, kGrey},
                                  {"TOP 10", x[1], 42, 11, kBlue},
                                  {"TOP 100", x[2], 42, 11, kGrey},
                                  {"< Left / Right >", kCentred, 68, 8, kGrey},
                                  {"RANK", 28, 100, 9, kGreen},
                                  {"PILOT", 90, 100, 9, kGreen},
                                  {"SCORE", 520, 100, 9, kGreen},
                                  {"#1", 28, 124, 10, kYellow},
                                  {"P1", 90, 124, 10, kWhite},
                                  {"9999", 520, 124, 10, kGreen},
                                  {"#2", 28, 142, 10, kYellow},
                                  {"P2", 90, 142, 10, kWhite},
                                  {"9998", 520, 142, 10, kGreen},
                                  {"#3", 28, 160, 10, kYellow},
                                  {"P3", 90, 160, 10, kWhite},
                                  {"9997", 520, 160, 10, kGreen},
                                  {"Left/Right views  Esc back", kCentred, 330, 8, kGrey},
                              });

    // The Virus board with a pad: its title and the pad's wording.
    freshGame();
    plugPad(true);
    openTable(true, 2, rowsBody(40));
    const auto records = recordDraw();
    expectLines({records.front()}, {{"VIRUS HIGH SCORES", kCentred, 14, 14, kPink}});
    expectLines(atY(records, 68), {{"< Stick L/R >", kCentred, 68, 8, kGrey}});
    expectLines(atY(records, 330), {{"L/R views  Stick scroll  B back", kCentred, 330, 8, kGrey}});
}

// Each view with 0, 3 and 40 rows, at the top and scrolled as far as it goes.
TEST_F(GameScores, TableViewsShowTheirRowsMessageAndFooter) {
    const std::string longHint = "Left/Right views  W/S scroll  Esc back";
    const std::string shortHint = "Left/Right views  Esc back";
    struct Case {
        int view;
        int rows;
        int downs; // scroll presses
        int firstRank;
        int lastRank;       // 0: no rows drawn
        float messageY;     // 0: no empty-table message
        std::string footer; // empty: no footer
        sf::Color footerColor;
        std::string hint;
    };
    const Case cases[] = {
        {0, 0, 0, 0, 0, 150, "No scores yet.", kPink, shortHint},
        {0, 3, 0, 1, 3, 0, "", kPink, shortHint},
        {0, 40, 5, 1, 3, 0, "", kPink, shortHint},
        {1, 0, 0, 0, 0, 214, "No scores yet.", kPink, shortHint},
        {1, 3, 0, 1, 3, 0, "", kPink, shortHint},
        {1, 40, 5, 1, 10, 0, "", kPink, shortHint},
        {2, 0, 0, 0, 0, 202, "No scores yet.", kPink, shortHint},
        {2, 3, 2, 1, 3, 0, "", kPink, shortHint},
        {2, 40, 0, 1, 11, 0, "1-11 of 40", kGrey, longHint},
        {2, 40, 35, 30, 40, 0, "30-40 of 40", kGrey, longHint},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("view " + std::to_string(c.view) + " rows " + std::to_string(c.rows) + " downs " +
                     std::to_string(c.downs));
        freshGame();
        openTable(false, c.view, rowsBody(c.rows));
        for (int i = 0; i < c.downs; ++i) {
            pressKey(sf::Keyboard::Down);
        }
        const auto records = recordDraw();
        EXPECT_EQ(drawnRanks(records),
                  c.lastRank == 0 ? std::vector<std::string>{} : rankRange(c.firstRank, c.lastRank));
        if (c.messageY > 0.f) {
            expectLines(atY(records, c.messageY), {{kEmptyTable, kCentred, c.messageY, 11, kGrey}});
        } else {
            EXPECT_FALSE(drew(records, kEmptyTable));
        }
        if (c.footer.empty()) {
            EXPECT_TRUE(atY(records, 300).empty());
        } else {
            expectLines(atY(records, 300), {{c.footer, kCentred, 300, 8, c.footerColor}});
        }
        expectLines(atY(records, 330), {{c.hint, kCentred, 330, 8, kGrey}});
    }
}

// A download running or failed keeps the rows of the last one on screen,
// with the client's status in the footer and no empty-table message.
TEST_F(GameScores, RunningOrFailedDownloadKeepsThePreviousRows) {
    openTable(false, 0, rowsBody(0));
    server.script({503, R"({"message":"Maintenance"})", {}, 0, false});
    pressKey(sf::Keyboard::Right);
    ASSERT_TRUE(settle());
    auto records = recordDraw();
    expectLines(atY(records, 300), {{"Maintenance", kCentred, 300, 8, kPink}});

    server.script({200, rowsBody(3), {}, 0, false});
    pressKey(sf::Keyboard::Right); // TOP 100 with three rows
    ASSERT_TRUE(settle());
    server.script({500, "", {}, 0, true});
    pressKey(sf::Keyboard::Right); // TOP 3, held
    ASSERT_TRUE(server.waitForRequests(4));
    records = recordDraw();
    EXPECT_EQ(drawnRanks(records), rankRange(1, 3));
    expectLines(atY(records, 300), {{"Downloading scores...", kCentred, 300, 8, kPink}});
    server.openGate();
    ASSERT_TRUE(settle());
    records = recordDraw();
    EXPECT_EQ(drawnRanks(records), rankRange(1, 3));
    expectLines(atY(records, 300), {{"Server error (500)", kCentred, 300, 8, kPink}});
    EXPECT_FALSE(drew(records, kEmptyTable));
}

// Rows from a broken service are drawn as they came: long and binary names
// unchanged (the font shows bytes outside 32..126 as "?").
TEST_F(GameScores, HostileRowsAreDrawnAsTheyCame) {
    std::string longName(100, 'W');
    std::string binary = "A\x01\x7f\xC3\xA9\xFF";
    const std::string body = R"({"scores":[{"rank":1,"id":1,"name":")" + longName +
                             R"(","score":-5},{"rank":2147483647,"id":2,"name":")" + binary +
                             R"(","score":7}]})";
    openTable(false, 0, body);
    const auto records = recordDraw();
    expectLines(
        atY(records, 128),
        {{"#1", 28, 128, 10, kYellow}, {longName, 90, 128, 10, kWhite}, {"-5", 520, 128, 10, kGreen}});
    expectLines(
        atY(records, 150),
        {{"#2147483647", 28, 150, 10, kYellow}, {binary, 90, 150, 10, kWhite}, {"7", 520, 150, 10, kGreen}});
}

TEST_F(GameScores, ViewTabsSitSideBySideWithTheCurrentOneHighlighted) {
    const std::vector<float> x = tabXs();
    openTable(false, 0, rowsBody(3));
    for (int view : {0, 1, 2}) {
        SCOPED_TRACE(view);
        if (view != 0) {
            server.script({200, rowsBody(3), {}, 0, false});
            pressKey(sf::Keyboard::Right);
            ASSERT_TRUE(settle());
        }
        const std::vector<std::string> labels = {"TOP 3", "TOP 10", "TOP 100"};
        std::vector<Line> want;
        for (int i = 0; i < 3; ++i) {
            want.push_back({labels[static_cast<std::size_t>(i)], x[static_cast<std::size_t>(i)], 42, 11,
                            i == view ? kBlue : kGrey});
        }
        expectLines(atY(recordDraw(), 42), want);
    }
}

// The current tab sits in a 1 px outline in its colour, with nothing filled
// inside; the other tabs have none.
TEST_F(GameScores, CurrentTabHasAnOutlinedBox) {
    openTable(false, 1, rowsBody(3));
    const std::vector<float> x = tabXs();
    const float w = VectorFont::measureWidth("TOP 10", 11.f);
    sf::RenderTexture target;
    ASSERT_TRUE(target.create(640, 360));
    game->draw(target);
    target.display();
    const sf::Image image = target.getTexture().copyToImage();
    // The pixel column whose centre lies in the outline's 1 px left of x - 5.
    const auto outlineColumn = [](float tabX) { return static_cast<unsigned>(std::ceil(tabX - 6.5f)); };
    const unsigned left = outlineColumn(x[1]);
    const unsigned middle = static_cast<unsigned>(x[1] + w / 2.f);
    EXPECT_EQ(image.getPixel(left, 44), kBlue);
    EXPECT_EQ(image.getPixel(left, 50), kBlue);
    EXPECT_EQ(image.getPixel(middle, 35), kBlue);   // top edge at 764/21 - 1
    EXPECT_NE(image.getPixel(left + 3, 44), kBlue); // inside, before the text
    EXPECT_NE(image.getPixel(middle, 52), kBlue);   // inside, under the text
    EXPECT_EQ(image.getPixel(middle, 53), kBlue);   // bottom edge, 17 px further down
    EXPECT_NE(image.getPixel(outlineColumn(x[0]), 44), kBlue);
    EXPECT_NE(image.getPixel(outlineColumn(x[2]), 44), kBlue);
}

TEST_F(GameScores, NameEntryDrawsTheFieldCaretAndStatus) {
    struct Case {
        std::string name;
        bool caret;
        bool sending;
        std::string status;
        std::string field;
    };
    const Case cases[] = {
        {"", true, false, "Letters & spaces (accents OK). Enter submit  Esc cancel", "_"},
        {"", false, false, "Name is too short.", "_"},
        {"Ann", true, false, "Server rejected that name. Please retype.", "Ann_"},
        {"Ann", false, false, "Not in the top 100.  Enter/Esc continue", "Ann"},
        {"Ann", true, true, "Sending...", "Ann"},
        {"", true, true, "Sending...", "_"},
        {"Zo\xC3\xAB", true, false, "Submit failed.  Enter/Esc continue", "Zo\xC3\xAB_"},
    };
    for (const bool virus : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.field + " / " + c.status);
            freshGame();
            frame();
            probe().enterGameOver(virus);
            probe().score() = 4321;
            frame({keyEvent(sf::Keyboard::Enter)});
            ASSERT_EQ(probe().menuPage(), MenuPage::NameEntry);
            probe().nameInput() = c.name;
            probe().caretVisible() = c.caret;
            probe().awaitingSubmit() = c.sending;
            probe().submitStatus() = c.status;
            expectLines(recordDraw(),
                        {
                            {"SUBMIT SCORE", kCentred, 40, 16, kPink},
                            {virus ? "Score 4321   Virus" : "Score 4321   Standard", kCentred, 74, 12, kGrey},
                            {"Pilot name", kCentred, 120, 11, kGrey},
                            {c.field, kCentred, 150, 18, kYellow},
                            {c.status, kCentred, 200, 10, kWhite},
                            {"Letters, spaces & accents " + kEmDash + " no numbers or symbols", kCentred, 240,
                             9, kGrey},
                            {"Type name  Enter send  Esc cancel", kCentred, 320, 9, kGrey},
                        });
        }
    }
}

// Typed code points become UTF-8 while the name holds at most 95 bytes, so it
// ends at 96 to 98 bytes of whole characters; erasing takes a whole character.
TEST_F(GameScores, NameEditingKeepsWholeCharactersUpTo98Bytes) {
    const std::string x95(95, 'x');
    const std::string x96(96, 'x');
    const std::string euro = "\xE2\x82\xAC";
    struct Case {
        std::string before;
        sf::Uint32 codePoint;
        std::string after;
    };
    const Case cases[] = {
        // the byte rule at its edge, for characters of one, two and three bytes
        {x95, 'y', x95 + "y"},
        {x95, 0xE9, x95 + "\xC3\xA9"},
        {x95, 0x20AC, x95 + euro},
        {x96, 'y', x96},
        {x96, 0xE9, x96},
        {x95 + euro, 0x20AC, x95 + euro},
        // the encoding at the edges of each length
        {"", 32, " "},
        {"", 126, "~"},
        {"", 0x80, "\xC2\x80"},
        {"", 0x7FF, "\xDF\xBF"},
        {"", 0x800, "\xE0\xA0\x80"},
        {"", 0xFFFF, "\xEF\xBF\xBF"},
        // past U+FFFF and below 32: nothing
        {"A", 0x10000, "A"},
        {"A", 0x10FFFF, "A"},
        {"A", 0, "A"},
        {"A", 31, "A"},
        // Backspace and Delete take the last whole character
        {"A\xC3\xA9", 8, "A"},
        {"A" + euro, 127, "A"},
        {x95 + euro, 8, x95},
        {"", 8, ""},
        {"\xEF\xBF\xBF", 127, ""},
    };
    frame();
    probe().enterGameOver(false);
    frame({keyEvent(sf::Keyboard::Enter)});
    ASSERT_EQ(probe().menuPage(), MenuPage::NameEntry);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.before.size()) + " bytes + U+" + std::to_string(c.codePoint));
        probe().nameInput() = c.before;
        frame({textEvent(c.codePoint)});
        EXPECT_EQ(probe().nameInput(), c.after);
    }

    // A flood of events in one frame, as key repeat gives: the rule holds
    // for every one of them.
    for (const sf::Uint32 codePoint : {sf::Uint32('a'), sf::Uint32(0xE9), sf::Uint32(0x20AC)}) {
        SCOPED_TRACE(codePoint);
        probe().nameInput().clear();
        frame(std::vector<sf::Event>(300, textEvent(codePoint)));
        const std::size_t length = codePoint < 0x80 ? 1 : codePoint < 0x800 ? 2 : 3;
        EXPECT_EQ(probe().nameInput().size(), (95 / length + 1) * length);
        EXPECT_TRUE(wholeUtf8(probe().nameInput()));
        frame(std::vector<sf::Event>(20, textEvent(8)));
        EXPECT_EQ(probe().nameInput().size(), (95 / length + 1 - 20) * length);
    }
}

// Plugging or unplugging a pad switches the hints at once.
TEST_F(GameScores, HintsFollowAPadPluggedOnThePage) {
    frame();
    probe().enterGameOver(false);
    frame({keyEvent(sf::Keyboard::Enter)});
    ASSERT_EQ(probe().menuPage(), MenuPage::NameEntry);
    EXPECT_EQ(atY(recordDraw(), 320).at(0).text, "Type name  Enter send  Esc cancel");
    plugPad(true);
    EXPECT_EQ(atY(recordDraw(), 320).at(0).text, "Type name  A send  B cancel");
    frame({buttonEvent(1)});
    ASSERT_EQ(probe().screen(), Screen::GameOver);
    pressKey(sf::Keyboard::Down);
    frame({keyEvent(sf::Keyboard::Enter)});
    ASSERT_EQ(probe().menuPage(), MenuPage::Scoreboard);
    EXPECT_EQ(atY(recordDraw(), 330).at(0).text, "Stick select  A open  B back");
    plugPad(false);
    EXPECT_EQ(atY(recordDraw(), 330).at(0).text, "W/S select  Enter open  Esc back");
}

// ---------------------------------------------------------------------------
// soak

namespace {

// A random answer of a broken or busy service: tables of any length with
// long or binary names, acceptances, refusals and errors whose texts may say
// "continue", bodies that are no JSON at all, and delays.
ScriptedAnswer randomAnswer() {
    ScriptedAnswer a;
    const int kind = std::rand() % 8;
    const int delay = std::rand() % 25;
    a.delayMs = delay;
    switch (kind) {
    case 0: {
        const int rows = std::rand() % 101;
        std::string body = R"({"scores":[)";
        for (int i = 0; i < rows; ++i) {
            std::string name;
            const int length = std::rand() % 101;
            for (int k = 0; k < length; ++k) {
                const int byte = 1 + std::rand() % 255;
                name += byte == '"' || byte == '\\' ? 'x' : static_cast<char>(byte);
            }
            body += (i > 0 ? "," : "") + std::string(R"({"rank":)") + std::to_string(i + 1) + R"(,"name":")" +
                    name + R"(","score":)" + std::to_string(std::rand()) + "}";
        }
        a.body = body + "]}";
        break;
    }
    case 1:
        a.status = 201;
        a.body = R"({"rank":4,"id":9})";
        break;
    case 2:
        a.body = R"({"message":"Keep flying and continue"})";
        break;
    case 3:
        a.status = 400;
        a.body = R"({"reason":"profanity","message":"Choose again to continue"})";
        break;
    case 4:
        a.status = 400;
        a.body = R"({"error":"bad gamemode"})";
        break;
    case 5:
        a.status = 503;
        a.body = R"({"message":")" + std::string(120, 'c') + R"("})";
        break;
    case 6:
        a.body = "{{{ not json";
        break;
    default:
        a.status = 500;
        break;
    }
    return a;
}

sf::Uint32 randomCodePoint() {
    const int kind = std::rand() % 6;
    const int r = std::rand();
    switch (kind) {
    case 0:
    case 1:
        return static_cast<sf::Uint32>('a' + r % 26);
    case 2:
        return r % 2 == 0 ? 8u : 127u;
    case 3:
        return static_cast<sf::Uint32>(r % 32);
    case 4:
        return static_cast<sf::Uint32>(r % 0x110000);
    default:
        return r % 3 == 0 ? 0x20ACu : r % 3 == 1 ? 0xE9u : 0x1F600u;
    }
}

} // namespace

// Random keys, typed code points, pad buttons, stick and plugging on the two
// pages and the game-over screen against a service answering at random.
TEST_F(GameScores, SoakOnTheScorePagesAgainstARandomService) {
    std::srand(1107);
    for (int i = 0; i < 1500; ++i) {
        server.script(randomAnswer());
    }
    const sf::Keyboard::Key keys[] = {sf::Keyboard::Up,    sf::Keyboard::Down,   sf::Keyboard::Left,
                                      sf::Keyboard::Right, sf::Keyboard::W,      sf::Keyboard::S,
                                      sf::Keyboard::Enter, sf::Keyboard::Escape, sf::Keyboard::BackSpace};
    const unsigned buttons[] = {0, 1, 6, 7, 3};
    PadDeviceState::Joystick& js = pad.joysticks[0];
    js.buttonCount = 11;
    js.hasAxis[sf::Joystick::X] = true;
    js.hasAxis[sf::Joystick::Y] = true;
    frame();
    probe().enterGameOver(false);
    int onPages = 0;
    for (int f = 0; f < soakFrames(20000); ++f) {
        std::vector<sf::Event> events;
        const int actions = std::rand() % 3;
        for (int a = 0; a < actions; ++a) {
            const int kind = std::rand() % 10;
            if (kind < 3) {
                events.push_back(textEvent(randomCodePoint()));
            } else if (kind < 6) {
                const sf::Keyboard::Key key = keys[std::rand() % 9];
                const bool down = std::rand() % 2 == 0;
                pad.keys[key] = down;
                if (down) {
                    events.push_back(keyEvent(key));
                }
            } else if (kind < 8) {
                const unsigned button = buttons[std::rand() % 5];
                const bool down = js.connected && std::rand() % 2 == 0;
                js.buttons[button] = down;
                if (down) {
                    events.push_back(buttonEvent(button));
                }
            } else if (kind == 8) {
                const int axis = std::rand() % 2;
                const int value = std::rand() % 201;
                js.axis[axis == 0 ? sf::Joystick::X : sf::Joystick::Y] = static_cast<float>(value - 100);
            } else if (std::rand() % 20 == 0) {
                js.connected = !js.connected;
                sf::Event plug;
                plug.type = js.connected ? sf::Event::JoystickConnected : sf::Event::JoystickDisconnected;
                plug.joystickConnect.joystickId = 0;
                events.push_back(plug);
            }
        }
        frame(events);
        const Screen screen = probe().screen();
        const bool scoresPage = screen == Screen::Menu && probe().menuPage() == MenuPage::Scoreboard;
        const bool namePage = screen == Screen::Menu && probe().menuPage() == MenuPage::NameEntry;
        if (f % 6 == 0) {
            const auto records = recordDraw();
            ASSERT_TRUE(!(scoresPage || namePage) || records.size() > 5u) << "frame " << f;
        }
        const std::string& name = probe().nameInput();
        ASSERT_LE(name.size(), 98u) << "frame " << f;
        ASSERT_TRUE(wholeUtf8(name)) << "frame " << f;
        const int count = static_cast<int>(probe().scoreboard().entries().size());
        ASSERT_GE(probe().scoresScroll(), 0) << "frame " << f;
        ASSERT_LE(probe().scoresScroll(), std::max(count - 11, 0)) << "frame " << f;
        ASSERT_TRUE(!probe().awaitingSubmit() || namePage) << "frame " << f;
        const int answered = server.answered();
        ASSERT_LE(server.seenCount() - answered, 1) << "frame " << f;
        onPages += scoresPage || namePage ? 1 : 0;

        // Anywhere else (the root menu after an accepted score or "Main
        // menu"), a run has just ended again.
        if (screen != Screen::GameOver && !scoresPage && !namePage) {
            game->quitRequested = false;
            probe().score() = f % 40000;
            probe().enterGameOver((f & 1) == 0);
        }
        // Every 200 frames the walk starts afresh from the game-over screen,
        // in turn staying there, opening a table and sending a name.
        if (f % 200 == 199) {
            const int scene = f / 200 % 3;
            // Out through the pages' own back steps first.
            for (int k = 0; k < 3 && probe().screen() != Screen::GameOver; ++k) {
                frame({keyEvent(sf::Keyboard::Escape)});
            }
            game->quitRequested = false;
            probe().enterGameOver(scene == 1);
            if (scene == 1) {
                probe().gameOverCursor() = 1;
                frame({keyEvent(sf::Keyboard::Enter)});
                frame({keyEvent(sf::Keyboard::Enter)});
            } else if (scene == 2) {
                frame({keyEvent(sf::Keyboard::Enter)});
                frame({textEvent('K'), textEvent('i'), textEvent('m')});
                frame({keyEvent(sf::Keyboard::Enter)});
            }
        }
    }
    EXPECT_GT(onPages, soakFrames(20000) / 4);
    bool fetched = false;
    bool submitted = false;
    for (const SeenRequest& r : server.requests()) {
        fetched = fetched || r.method == "GET";
        submitted = submitted || (r.method == "POST" && r.opened);
    }
    EXPECT_TRUE(fetched);
    EXPECT_TRUE(submitted);
}
