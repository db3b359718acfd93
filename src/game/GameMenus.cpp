/*
 * Drives the menu pages from one shared cursor, menuCursor, whose meaning depends on menuPage.
 * updateMenuInput polls the keys or pad, moves the cursor with stepCursor and passes a confirm to
 * the page's own method, which starts a run, toggles a setting or changes page. drawMenu then
 * draws that page from the same two values. Row numbers are the link between both halves, so a new
 * or moved row has to change in the count, the confirm method and the drawing alike.
 */
#include "game/Game.h"
#include "game/Palette.h"

#include "services/PadInput.h"
#include "services/VectorFont.h"

#include <algorithm>
#include <string>

// The root, Minigames and Options pages: cursor movement, confirm and layout.
// The Scoreboard and NameEntry pages live in GameScores.cpp.

namespace {

// The index is the row: descriptions, the cases of confirmRootMenu and the cursor values set on
// the way back (2 and 4) all rely on this order.
const char* const kRootLabels[5] = {"Standard Mode", "Virus Mode", "Minigames", "Scoreboard", "Options"};
const char* const kRootDescriptions[5] = {
    "Classic dogfight — no virus hijacks", "VIRUS ALERT portals into other games",
    "Play modes you've unlocked in Virus", "Online top scores — Standard & Virus",
    "Display — fullscreen or windowed",
};

} // namespace

std::string Game::rowText(const std::string& label, bool highlighted) {
    // Both prefixes are two characters long, so the text has the same length whether highlighted
    // or not.
    return (highlighted ? "> " : "  ") + label;
}

// ---------------------------------------------------------------------------
// polled input of the current page

void Game::updateMenuInput() {
    // The page is chosen once per call, so a confirm that opens another page is not also handled
    // by that page in the same call.
    switch (menuPage) {
    case MenuPage::Root:
        stepCursor(menuCursor, rootMenuCount());
        if (Pad::pressedConfirm()) {
            confirmRootMenu();
        }
        break;
    case MenuPage::Minigames:
        // stepCursor divides by the row count, so it must never be 0.
        stepCursor(menuCursor, std::max(minigameMenuCount(), 1));
        if (Pad::pressedConfirm()) {
            confirmMinigamesMenu();
        }
        break;
    case MenuPage::Scoreboard:
        updateScoresInput();
        break;
    case MenuPage::NameEntry:
        updateNameEntryInput();
        break;
    case MenuPage::Options:
        // Two rows: 0 is the mode, 1 is Back.
        stepCursor(menuCursor, 2);
        // With two modes, left and right both simply switch to the other one.
        if (menuCursor == 0 && (Pad::pressedLeft() || Pad::pressedRight())) {
            toggleDisplayMode();
        }
        if (Pad::pressedConfirm()) {
            confirmOptionsMenu();
        }
        break;
    }
}

// ---------------------------------------------------------------------------
// rows and confirm

void Game::stepCursor(int& cursor, int rows) {
    if (Pad::pressedUp()) {
        // Adding rows first keeps the remainder from going negative: from row 0 of 5, (0 - 1 + 5)
        // % 5 is 4, the last row. Needs rows above 0.
        cursor = (cursor - 1 + rows) % rows;
    }
    if (Pad::pressedDown()) {
        cursor = (cursor + 1) % rows;
    }
}

int Game::rootMenuCount() const {
    // Must equal the length of kRootLabels and kRootDescriptions, which drawRootBody indexes up to
    // this count.
    return 5;
}

void Game::confirmRootMenu() {
    switch (menuCursor) {
    case 0:
        // The argument chooses between the first two rows: false for Standard Mode, true for Virus
        // Mode.
        startGame(false);
        break;
    case 1:
        startGame(true);
        break;
    case 2:
        menuPage = MenuPage::Minigames;
        // The cursor is shared by the pages; left at 2, it could point past the end of a short
        // Minigames list.
        menuCursor = 0;
        break;
    case 3:
        openScores(false);
        break;
    case 4:
        menuPage = MenuPage::Options;
        menuCursor = 0;
        break;
    default:
        break;
    }
}

void Game::confirmMinigamesMenu() {
    // Rows below the unlocked count are minigames, and the one after them is Back. With nothing
    // unlocked, row 0 is Back already.
    if (menuCursor < progress.unlockedCount()) {
        const PowerType type = minigameAtIndex(menuCursor);
        // minigameAtIndex gives None for a row without a minigame; this test stands between that
        // and a start.
        if (progress.unlocked(type)) {
            startMinigame(type);
        }
    } else {
        menuPage = MenuPage::Root;
        // Puts the cursor back on the Minigames row, from which the page was opened.
        menuCursor = 2;
    }
}

void Game::toggleDisplayMode() {
    settings.setFullscreen(!settings.fullscreen); // saves the settings file
    displayModeDirty = true;
}

void Game::confirmOptionsMenu() {
    if (menuCursor == 1) {
        menuPage = MenuPage::Root;
        // The Options row of the root page.
        menuCursor = 4;
    } else if (menuCursor == 0) {
        toggleDisplayMode();
    }
}

int Game::minigameMenuCount() const {
    // The extra row is Back, so the count is 1 even with nothing unlocked.
    return progress.unlockedCount() + 1;
}

PowerType Game::minigameAtIndex(int i) const {
    int seen = 0;
    // Counts unlocked portals in the order of allPortals. If just the second and fifth are
    // unlocked, row 0 is the second, row 1 the fifth, and row 2 gives None. Drawing and confirming
    // both go through here, so a row starts the game it shows.
    for (const PowerType type : Progress::allPortals()) {
        if (!progress.unlocked(type)) {
            continue;
        }
        if (seen == i) {
            return type;
        }
        ++seen;
    }
    return PowerType::None;
}

// ---------------------------------------------------------------------------
// layout

void Game::drawCenteredText(sf::RenderTarget& target, const std::string& text, float y, float size,
                            sf::Color color) const {
    VectorFont::drawCentered(target, text, y, size, color, kFieldW);
}

void Game::drawMenu(sf::RenderTarget& target) const {
    drawCenteredText(target, "TOBBLIN QUORP", 22.f, 12.f, Palette::kTitle);
    drawCenteredText(target, "Kw(Azzors)tumbly", 46.f, 20.f, Palette::kBody);

    switch (menuPage) {
    case MenuPage::Root:
        drawRootBody(target);
        break;
    case MenuPage::Minigames:
        drawMinigamesBody(target);
        break;
    case MenuPage::Options:
        drawOptionsBody(target);
        break;
    // Other pages get the two title lines, the banner and the footer from here, but no body.
    default:
        break;
    }

    // Independent of the page, so the banner stays up when the player changes pages while its time
    // runs.
    if (unlockBannerTime > 0.f) {
        drawCenteredText(target, "UNLOCKED: " + unlockBannerText, 318.f, 11.f, Palette::kHead);
    }
    drawCenteredText(target, "a Tobblin Quorp game", 340.f, 9.f, Palette::kTitle);
}

void Game::drawRootBody(sf::RenderTarget& target) const {
    drawCenteredText(target, "Choose a mode", 78.f, 11.f, Palette::kHint);
    for (int row = 0; row < rootMenuCount(); ++row) {
        std::string label = kRootLabels[row];
        if (row == 2) {
            // The total is written out as 7, the number of minigames in visitMinigame, and does
            // not follow a change there.
            label += " (" + std::to_string(progress.unlockedCount()) + "/7)";
        }
        const bool highlighted = row == menuCursor;
        drawCenteredText(target, rowText(label, highlighted), 96.f + 22.f * row, highlighted ? 13.f : 11.f,
                         highlighted ? Palette::kHighlight : Palette::kBody);
    }
    // Guards the array access in case the cursor lies outside the root rows.
    if (menuCursor >= 0 && menuCursor < rootMenuCount()) {
        drawCenteredText(target, kRootDescriptions[menuCursor], 216.f, 10.f, Palette::kHead);
    }
    drawCenteredText(target,
                     Pad::labels("W/S select  Enter confirm  Esc quit", "Stick select  A confirm  B quit"),
                     250.f, 9.f, Palette::kHint);
    drawCenteredText(target, Pad::hintLine(), 264.f, 8.f, Palette::kHint);
    drawCenteredText(target,
                     Pad::labels("Space guns  Shift missiles  Ctrl jump", "A/RT guns  RB missiles  Y jump"),
                     278.f, 9.f, Palette::kHint);
}

void Game::drawMinigamesBody(sf::RenderTarget& target) const {
    drawCenteredText(target, "MINIGAMES", 78.f, 14.f, Palette::kTitle);
    const int unlocked = progress.unlockedCount();
    if (unlocked == 0) {
        drawCenteredText(target, "No unlocks yet", 130.f, 12.f, Palette::kHint);
        drawCenteredText(target, "Play Virus Mode — survive a VIRUS ALERT", 156.f, 10.f, Palette::kBody);
        drawCenteredText(target, "to discover and unlock new games", 174.f, 10.f, Palette::kBody);
        // Drawn as highlighted without asking the cursor, since Back is the sole row here.
        drawCenteredText(target, "> Back", 220.f, 12.f, Palette::kHighlight);
    } else {
        for (int row = 0; row < unlocked; ++row) {
            const bool highlighted = row == menuCursor;
            // Rows are 20 apart from 104. With all seven unlocked they end at 224 and Back sits at
            // 244, still above the hint at 300.
            drawCenteredText(target, rowText(Progress::label(minigameAtIndex(row)), highlighted),
                             104.f + 20.f * row, highlighted ? 12.f : 11.f,
                             highlighted ? Palette::kHighlight : Palette::kBody);
        }
        // Back follows the last minigame, the same row that confirmMinigamesMenu treats as the way
        // out.
        const bool backHighlighted = menuCursor == unlocked;
        drawCenteredText(target, rowText("Back", backHighlighted), 104.f + 20.f * unlocked,
                         backHighlighted ? 12.f : 11.f,
                         backHighlighted ? Palette::kHighlight : Palette::kHint);
    }
    drawCenteredText(target, Pad::labels("Enter play   Esc back", "A play   B back"), 300.f, 9.f,
                     Palette::kHint);
}

void Game::drawOptionsBody(sf::RenderTarget& target) const {
    drawCenteredText(target, "OPTIONS", 78.f, 14.f, Palette::kTitle);
    drawCenteredText(target, "Display mode", 108.f, 11.f, Palette::kHint);
    const bool modeHighlighted = menuCursor == 0;
    // Read from settings at every draw, so the row and the line at the bottom change with the
    // toggle.
    const std::string mode = std::string("Mode: ") + (settings.fullscreen ? "Fullscreen" : "Windowed");
    drawCenteredText(target, rowText(mode, modeHighlighted), 140.f, modeHighlighted ? 13.f : 12.f,
                     modeHighlighted ? Palette::kHighlight : Palette::kBody);
    const bool backHighlighted = menuCursor == 1;
    drawCenteredText(target, rowText("Back", backHighlighted), 172.f, backHighlighted ? 13.f : 12.f,
                     backHighlighted ? Palette::kHighlight : Palette::kHint);
    drawCenteredText(target, Pad::labels("A/D or Enter toggle   Esc back", "Left/Right or A toggle   B back"),
                     240.f, 9.f, Palette::kHint);
    drawCenteredText(target,
                     settings.fullscreen ? "Fills the whole screen (desktop resolution)"
                                         : "1280x720 resizable window",
                     268.f, 10.f, Palette::kHead);
}
