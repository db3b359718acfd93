#include "game/Game.h"
#include "game/Palette.h"

#include "online/ScoreName.h"
#include "services/PadInput.h"
#include "services/VectorFont.h"

#include <SFML/Graphics/RectangleShape.hpp>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

// The Scoreboard and NameEntry pages whole: their events, polled input and
// frame steps, the requests they send to the score service, how each answer
// is shown, and their drawing.

namespace {

const int kLimits[3] = {3, 10, 100};

// The three views of an open table: tab label, row spacing (px) and the row
// that says the table is empty.
const char* const kViewLabels[3] = {"TOP 3", "TOP 10", "TOP 100"};
const float kRowSpacing[3] = {22.f, 18.f, 16.f};
const int kEmptyTableRow[3] = {1, 5, 5};

const char* const kBoardLabels[3] = {"Standard", "Virus", "Back"};

const sf::Color kCurrentTab(80, 160, 220); // the current view's tab and its outline
const float kTabGap = 28.f;                // px between two tabs
const float kTabY = 42.f;
const float kTabBoxTop = 764.f / 21.f; // top edge of the current tab's outline
const float kTabBoxHeight = 17.f;
const float kRankX = 28.f; // columns of an open table
const float kPilotX = 90.f;
const float kScoreX = 520.f;

// The view of a limit index: 0 and 1 are TOP 3 and TOP 10, any other value
// the TOP 100 view.
int viewOf(int limitIndex) {
    return limitIndex == 0 || limitIndex == 1 ? limitIndex : 2;
}

// The keyboard's confirm; the pad's A arrives through the polled edge, so
// one press acts once.
bool isEnterKey(const sf::Event& event) {
    return event.type == sf::Event::KeyPressed && Pad::isConfirmEvent(event);
}

} // namespace

// ---------------------------------------------------------------------------
// frame

// Runs right after the score client's poll: the caret blink, a finished
// submission, the download of a table that had to wait, and the continue
// prompt's polled confirm.
void Game::updateScorePages() {
    caretVisible = ((clock.getElapsedTime().asMilliseconds() / 400) & 1) == 0;
    applySubmitResult();
    // A download may have brought fewer rows than the scroll had reached.
    const int count = static_cast<int>(scoreboard.entries().size());
    scoresScroll = std::min(scoresScroll, std::max(count - scoresTablePageSize(), 0));
    startWaitingScoresTable();
    if (screen == Screen::Menu && menuPage == MenuPage::NameEntry && !awaitingSubmit &&
        !scoreboard.inFlight && submitContinues && Pad::pressedConfirm()) {
        showGameOver(0);
    }
}

// ---------------------------------------------------------------------------
// Scoreboard page

void Game::handleScoresEvent(const sf::Event& event) {
    if (isEnterKey(event)) {
        confirmScoresMenu();
    } else if (Pad::isCancelEvent(event)) {
        if (scoresTableOpen != 0) {
            shutScoresTable();
        } else {
            leaveScores();
        }
    }
}

void Game::updateScoresInput() {
    if (scoresTableOpen != 0) {
        if (Pad::pressedLeft()) {
            cycleScoresLimit(-1);
        }
        if (Pad::pressedRight()) {
            cycleScoresLimit(1);
        }
        if (scoresLimitIndex == 2) {
            const int count = static_cast<int>(scoreboard.entries().size());
            if (Pad::pressedUp()) {
                scoresScroll = std::max(scoresScroll - 1, 0);
            }
            if (Pad::pressedDown()) {
                scoresScroll = std::min(std::max(count - scoresTablePageSize(), 0), scoresScroll + 1);
            }
        }
    } else {
        stepCursor(scoresBoard, 3);
    }
    if (Pad::pressedConfirm()) {
        confirmScoresMenu();
    }
}

int Game::scoresLimitValue() const {
    return kLimits[std::clamp(scoresLimitIndex, 0, 2)];
}

int Game::scoresTablePageSize() const {
    return scoresLimitIndex == 0 ? 3 : scoresLimitIndex == 1 ? 10 : 11;
}

// Downloads the open table. While another request runs the client would drop
// this one, so the table waits and its download starts in the first frame the
// client is free (startWaitingScoresTable): the rows under a title end up
// being that table's.
void Game::fetchScoresTable() {
    scoresScroll = 0;
    if (scoreboard.inFlight) {
        scoresTableWaiting = true;
        return;
    }
    scoresTableWaiting = false;
    scoreboard.requestFetch(Scoreboard::gamemodeForSession(scoresBoard == 1), scoresLimitValue());
}

// Starts the download of a table that had to wait, in the first frame the
// client is free, while that table is still open.
void Game::startWaitingScoresTable() {
    if (scoresTableWaiting && !scoreboard.inFlight && screen == Screen::Menu &&
        menuPage == MenuPage::Scoreboard && scoresTableOpen != 0) {
        fetchScoresTable();
    }
}

void Game::cycleScoresLimit(int step) {
    if (scoresTableOpen == 0) {
        return;
    }
    scoresLimitIndex = (scoresLimitIndex + step + 3) % 3;
    fetchScoresTable();
}

void Game::openScores(bool fromGameOver) {
    scoresFromGameOver = fromGameOver;
    scoresTableOpen = 0;
    scoresTableWaiting = false;
    scoresBoard = virusMode ? 1 : 0;
    scoresLimitIndex = 0;
    scoresScroll = 0;
    screen = Screen::Menu;
    menuPage = MenuPage::Scoreboard;
    menuCursor = 0;
}

void Game::confirmScoresMenu() {
    if (scoresTableOpen != 0) {
        shutScoresTable();
    } else if (scoresBoard == 2) {
        leaveScores();
    } else {
        scoresTableOpen = 1;
        scoresLimitIndex = 0;
        fetchScoresTable();
    }
}

// Shutting the table forgets a download that was waiting for it.
void Game::shutScoresTable() {
    scoresTableOpen = 0;
    scoresTableWaiting = false;
}

void Game::leaveScores() {
    scoresTableWaiting = false;
    if (scoresFromGameOver) {
        showGameOver(1);
    } else {
        menuPage = MenuPage::Root;
        menuCursor = 3;
    }
}

// ---------------------------------------------------------------------------
// NameEntry page

void Game::openSubmit() {
    nameInput.clear();
    scoresFromGameOver = true;
    submitStatus = "Letters & spaces (accents OK). Enter submit  Esc cancel";
    submitContinues = false;
    awaitingSubmit = false;
    screen = Screen::Menu;
    menuPage = MenuPage::NameEntry;
}

void Game::handleNameEntryEvent(const sf::Event& event) {
    if (event.type == sf::Event::TextEntered) {
        if (!awaitingSubmit) {
            editNameInput(event.text.unicode);
        }
    } else if (isEnterKey(event)) {
        nameEntryConfirm();
    } else if (Pad::isCancelEvent(event)) {
        // Also while a submission runs: its result is then never applied.
        awaitingSubmit = false;
        showGameOver(0);
    }
}

void Game::updateNameEntryInput() {
    if (Pad::pressedConfirm()) {
        nameEntryConfirm();
    }
}

// Confirm does nothing while a request runs; after a result that did not
// enter the table it returns to the game-over screen, otherwise it submits.
// The flag, not the status text, decides: a server's refusal of a name may
// well contain the word "continue".
void Game::nameEntryConfirm() {
    if (awaitingSubmit || scoreboard.inFlight) {
        return;
    }
    if (submitContinues) {
        showGameOver(0);
    } else {
        trySubmitScore();
    }
}

// Checks the typed name and, when it passes, sends the run's score under it.
void Game::trySubmitScore() {
    const ScoreNameResult result = ScoreName::validate(nameInput);
    if (!result.ok) {
        submitStatus = result.message;
        return;
    }
    nameInput = result.name;
    awaitingSubmit = true;
    submitStatus = "Sending...";
    scoreboard.requestSubmit(score, nameInput, Scoreboard::gamemodeForSession(virusMode),
                             sessionAchievements());
}

// The result of the submission this page started, once the client has it.
// A submission left running when the page was left is never applied.
void Game::applySubmitResult() {
    if (!awaitingSubmit || scoreboard.inFlight) {
        return;
    }
    awaitingSubmit = false;
    const Scoreboard::SubmitJob& job = scoreboard.lastSubmit();
    if (job.nameRejected) {
        submitStatus = job.message.empty() ? "Server rejected that name. Please retype." : job.message;
        submitContinues = false;
        nameInput.clear();
    } else if (job.accepted) {
        endRunToRootMenu();
        submitStatus.clear();
        submitContinues = false;
        nameInput.clear();
    } else if (job.notRanked) {
        submitStatus =
            (job.message.empty() ? std::string("Not in the top 100.") : job.message) + "  Enter/Esc continue";
        submitContinues = true;
    } else {
        submitStatus =
            (job.message.empty() ? std::string("Submit failed.") : job.message) + "  Enter/Esc continue";
        submitContinues = true;
    }
}

// One TextEntered code point on the NameEntry page: Backspace and Delete erase
// the last UTF-8 character, control characters are ignored, anything else up
// to U+FFFF is appended while the text holds at most 95 bytes.
void Game::editNameInput(sf::Uint32 codePoint) {
    if (codePoint == 8 || codePoint == 127) {
        while (!nameInput.empty() && (static_cast<unsigned char>(nameInput.back()) & 0xC0) == 0x80) {
            nameInput.pop_back();
        }
        if (!nameInput.empty()) {
            nameInput.pop_back();
        }
        return;
    }
    if (codePoint < 32 || codePoint > 0xFFFF || nameInput.size() > 95) {
        return;
    }
    if (codePoint < 0x80) {
        nameInput += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        nameInput += static_cast<char>(0xC0 | (codePoint >> 6));
        nameInput += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        nameInput += static_cast<char>(0xE0 | (codePoint >> 12));
        nameInput += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        nameInput += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

// ---------------------------------------------------------------------------
// drawing

void Game::drawScores(sf::RenderTarget& target) const {
    if (scoresTableOpen != 0) {
        drawScoresTable(target);
    } else {
        drawScoresBoardChoice(target);
    }
}

void Game::drawScoresBoardChoice(sf::RenderTarget& target) const {
    drawCenteredText(target, "SCOREBOARD", 28.f, 16.f, Palette::kTitle);
    drawCenteredText(target, "Choose board", 60.f, 11.f, Palette::kHint);
    for (int row = 0; row < 3; ++row) {
        const bool highlighted = row == scoresBoard;
        drawCenteredText(target, rowText(kBoardLabels[row], highlighted),
                         100.f + 24.f * static_cast<float>(row), highlighted ? 14.f : 12.f,
                         highlighted ? Palette::kHighlight : Palette::kBody);
    }
    drawCenteredText(target, Pad::labels("W/S select  Enter open  Esc back", "Stick select  A open  B back"),
                     330.f, 9.f, Palette::kHint);
}

void Game::drawScoresTable(sf::RenderTarget& target) const {
    const int view = viewOf(scoresLimitIndex);
    const std::vector<ScoreEntry>& rows = scoreboard.entries();
    const int count = static_cast<int>(rows.size());
    const int pageSize = scoresTablePageSize();
    const bool longTable = view == 2 && count > pageSize;

    drawCenteredText(target, std::string(scoresBoard == 1 ? "VIRUS" : "STANDARD") + " HIGH SCORES", 14.f,
                     14.f, Palette::kTitle);

    float widths[3] = {};
    for (int i = 0; i < 3; ++i) {
        widths[i] = VectorFont::measureWidth(kViewLabels[i], 11.f);
    }
    float x = std::floor((kFieldW - (widths[0] + widths[1] + widths[2] + 2.f * kTabGap)) / 2.f);
    for (int i = 0; i < 3; ++i) {
        if (i == view) {
            sf::RectangleShape box(sf::Vector2f(widths[i] + 10.f, kTabBoxHeight));
            box.setPosition(x - 5.f, kTabBoxTop);
            box.setFillColor(sf::Color::Transparent);
            box.setOutlineColor(kCurrentTab);
            box.setOutlineThickness(1.f);
            target.draw(box);
        }
        VectorFont::draw(target, kViewLabels[i], {x, kTabY}, 11.f, i == view ? kCurrentTab : Palette::kHint);
        x += widths[i] + kTabGap;
    }
    drawCenteredText(target, Pad::labels("< Left / Right >", "< Stick L/R >"), 68.f, 8.f, Palette::kHint);

    VectorFont::draw(target, "RANK", {kRankX, 100.f}, 9.f, Palette::kHead);
    VectorFont::draw(target, "PILOT", {kPilotX, 100.f}, 9.f, Palette::kHead);
    VectorFont::draw(target, "SCORE", {kScoreX, 100.f}, 9.f, Palette::kHead);

    const int first = std::min(std::max(scoresScroll, 0), std::max(count - pageSize, 0));
    const float spacing = kRowSpacing[view];
    for (int r = 0; r < pageSize && first + r < count; ++r) {
        const ScoreEntry& entry = rows[static_cast<std::size_t>(first + r)];
        const float y = 106.f + static_cast<float>(r + 1) * spacing;
        VectorFont::draw(target, "#" + std::to_string(entry.rank), {kRankX, y}, 10.f, Palette::kHighlight);
        VectorFont::draw(target, entry.name, {kPilotX, y}, 10.f, Palette::kBody);
        VectorFont::draw(target, std::to_string(entry.score), {kScoreX, y}, 10.f, Palette::kHead);
    }
    if (!scoreboard.inFlight && count == 0) {
        drawCenteredText(target, "No scores yet \xE2\x80\x94 be the first!",
                         106.f + static_cast<float>(kEmptyTableRow[view] + 1) * spacing, 11.f,
                         Palette::kHint);
    }

    const std::string& status = scoreboard.status();
    if (scoreboard.inFlight || !status.empty()) {
        drawCenteredText(target, status, 300.f, 8.f, Palette::kTitle);
    } else if (longTable) {
        const std::string range = std::to_string(first + 1) + "-" +
                                  std::to_string(first + std::min(pageSize, count - first)) + " of " +
                                  std::to_string(count);
        drawCenteredText(target, range, 300.f, 8.f, Palette::kHint);
    }

    drawCenteredText(
        target,
        longTable ? Pad::labels("Left/Right views  W/S scroll  Esc back", "L/R views  Stick scroll  B back")
                  : Pad::labels("Left/Right views  Esc back", "L/R views  B back"),
        330.f, 8.f, Palette::kHint);
}

void Game::drawSubmit(sf::RenderTarget& target) const {
    drawCenteredText(target, "SUBMIT SCORE", 40.f, 16.f, Palette::kTitle);
    drawCenteredText(target, "Score " + std::to_string(score) + "   " + (virusMode ? "Virus" : "Standard"),
                     74.f, 12.f, Palette::kHint);
    drawCenteredText(target, "Pilot name", 120.f, 11.f, Palette::kHint);
    std::string field = nameInput;
    if (caretVisible && !awaitingSubmit) {
        field += "_";
    }
    if (field.empty()) {
        field = "_"; // an empty field shows a steady caret
    }
    drawCenteredText(target, field, 150.f, 18.f, Palette::kHighlight);
    drawCenteredText(target, submitStatus, 200.f, 10.f, Palette::kBody);
    drawCenteredText(target, "Letters, spaces & accents \xE2\x80\x94 no numbers or symbols", 240.f, 9.f,
                     Palette::kHint);
    drawCenteredText(target, Pad::labels("Type name  Enter send  Esc cancel", "Type name  A send  B cancel"),
                     320.f, 9.f, Palette::kHint);
}
