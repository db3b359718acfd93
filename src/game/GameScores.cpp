#include "game/Game.h"

#include "online/ScoreName.h"

#include <algorithm>
#include <string>
#include <vector>

// The state of the Scoreboard and NameEntry pages: opening, confirming and
// leaving them, and the typed pilot name.

namespace {

const int kLimits[3] = {3, 10, 100};

} // namespace

int Game::scoresLimitValue() const {
    return kLimits[std::clamp(scoresLimitIndex, 0, 2)];
}

void Game::fetchScoresTable() {
    scoresScroll = 0;
    scoreboard.requestFetch(Scoreboard::gamemodeForSession(scoresBoard == 1), scoresLimitValue());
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
    scoresBoard = virusMode ? 1 : 0;
    scoresLimitIndex = 0;
    scoresScroll = 0;
    screen = Screen::Menu;
    menuPage = MenuPage::Scoreboard;
    menuCursor = 0;
}

void Game::confirmScoresMenu() {
    if (scoresTableOpen != 0) {
        scoresTableOpen = 0;
    } else if (scoresBoard == 2) {
        leaveScores();
    } else {
        scoresTableOpen = 1;
        scoresLimitIndex = 0;
        fetchScoresTable();
    }
}

void Game::leaveScores() {
    if (scoresFromGameOver) {
        screen = Screen::GameOver;
        gameOverCursor = 1;
    } else {
        menuPage = MenuPage::Root;
        menuCursor = 3;
    }
}

void Game::openSubmit() {
    nameInput.clear();
    scoresFromGameOver = true;
    submitStatus = "Letters & spaces (accents OK). Enter submit  Esc cancel";
    awaitingSubmit = false;
    screen = Screen::Menu;
    menuPage = MenuPage::NameEntry;
}

void Game::nameEntryConfirm() {
    if (awaitingSubmit || scoreboard.inFlight) {
        return;
    }
    if (submitOutcomeShown()) {
        screen = Screen::GameOver;
        gameOverCursor = 0;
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

// A finished submission that did not enter the table leaves its outcome on
// the status line with the "continue" prompt.
bool Game::submitOutcomeShown() const {
    return submitStatus.find("continue") != std::string::npos;
}

// The tags of the run that travel with a submission, in this order.
std::vector<std::string> Game::sessionAchievements() const {
    std::vector<std::string> tags;
    tags.push_back(virusMode ? "virus" : "standard");
    tags.push_back("wave-" + std::to_string(wave));
    if (lastLifeKaboom) {
        tags.push_back("kaboom");
    }
    if (wave > 4) {
        tags.push_back("deep-space");
    }
    if (wave > 9) {
        tags.push_back("veteran");
    }
    if (score > 9999) {
        tags.push_back("ten-k");
    }
    if (score > 24999) {
        tags.push_back("ace");
    }
    return tags;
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
