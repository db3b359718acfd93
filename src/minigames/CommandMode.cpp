// Command Base: the frame (begin, dismiss), the input and the order of one
// update.
#include "minigames/CommandMode.h"

#include "minigames/MinigameFrame.h"
#include "services/FrameTime.h"
#include "services/PadInput.h"
#include "services/SoundFx.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kDoublePressTime = 0.35f; // s for a second press on a unit

// The build mode a digit key chooses (1 to 8 on either row), or -1.
int digitBuild(sf::Keyboard::Key key) {
    if (key >= sf::Keyboard::Num1 && key <= sf::Keyboard::Num8)
        return key - sf::Keyboard::Num0;
    if (key >= sf::Keyboard::Numpad1 && key <= sf::Keyboard::Numpad8)
        return key - sf::Keyboard::Numpad0;
    return -1;
}

} // namespace

// frame

void CommandMode::begin(int startLives) {
    MinigameFrame::startRun(*this, startLives);
    money = 500;
    enemyMoney = 400;
    baseHp = 100.f;
    baseHpMax = 100.f;
    incomeTimer = 0.f;
    enemyIncomeTimer = 0.f;
    wavesLaunched = 0;
    winTimer = -1.f;
    waveActive = 0;
    recruitTimer = 0.8f;
    musterTime = 0.f;
    waveTime = 0.f;
    musterTarget = 4;
    tankQuota = 1;
    threat = 0;
    selectClickTimer = 0.f;
    selectClickArmed = false;
    powerSupply = 0;
    powerDemand = 0;
    enemyPowerSupply = 0;
    enemyPowerDemand = 0;
    commandCap = 0;
    commandUsed = 0;
    enemyCommandCap = 0;
    enemyCommandUsed = 0;
    cursor = {10, 10};
    buildMode = Build::None;
    padSecured = false;
    truckBuilt = false;
    units.clear();
    projectiles.clear();
    particles.clear();
    enemyMoneyFlash = 0.f;
    generateMap();
    refreshEconomy();
    assessPlayerPressure();
}

void CommandMode::dismiss() {
    MinigameFrame::park(*this);
    cells.clear();
    owners.clear();
    ore.clear();
    units.clear();
    projectiles.clear();
    particles.clear();
}

// input

void CommandMode::moveCursor(int dx, int dy) {
    cursor.x = std::clamp(cursor.x + dx, 0, kCols - 1);
    cursor.y = std::clamp(cursor.y + dy, 0, kRows - 1);
}

void CommandMode::handleEvent(const sf::Event& event) {
    // Cancel is spent on the build mode, then on the selection; only a cancel
    // with neither ends the run (the frame's rule).
    if (MinigameFrame::running(*this) && Pad::isCancelEvent(event)) {
        if (buildMode != Build::None) {
            buildMode = Build::None;
            clearSelection();
            return;
        }
        if (anySelected()) {
            clearSelection();
            return;
        }
    }
    if (MinigameFrame::takeFrameEvent(*this, event))
        return;

    // While the win is celebrated only the cursor and cancel still act.
    const bool acts = !celebrating();
    const bool spaceKey = event.type == sf::Event::KeyPressed && event.key.code == sf::Keyboard::Space;
    if (Pad::isConfirmEvent(event) || spaceKey) {
        if (acts)
            onSpace();
        return;
    }
    if (event.type == sf::Event::KeyPressed) {
        const sf::Keyboard::Key key = event.key.code;
        if (key == sf::Keyboard::A || key == sf::Keyboard::Left)
            moveCursor(-1, 0);
        else if (key == sf::Keyboard::D || key == sf::Keyboard::Right)
            moveCursor(1, 0);
        else if (key == sf::Keyboard::W || key == sf::Keyboard::Up)
            moveCursor(0, -1);
        else if (key == sf::Keyboard::S || key == sf::Keyboard::Down)
            moveCursor(0, 1);
        else if (key == sf::Keyboard::Num0 || key == sf::Keyboard::Numpad0) {
            buildMode = Build::None;
            clearSelection();
        } else if (const int b = digitBuild(key); b > 0 && acts)
            buildMode = static_cast<Build>(b);
        return;
    }
    if (event.type == sf::Event::JoystickButtonPressed && acts) {
        const unsigned button = event.joystickButton.button;
        if (button >= 2 && button <= 5)
            buildMode = static_cast<Build>(button - 1); // X Depot, Y Turret, LB Truck, RB Collector
    }
}

void CommandMode::onSpace() {
    if (buildMode != Build::None) {
        tryBuild(buildMode);
        return;
    }
    const bool hadSelection = anySelected();
    if (!hadSelection) {
        const Cell here = cells[static_cast<std::size_t>(cellIndex(cursor.x, cursor.y))];
        if ((here == Cell::Barracks || here == Cell::Factory) && playerProductionPowered() &&
            produceAt(here)) {
            selectClickArmed = false;
            return;
        }
    }
    Unit* u = unitAtCursor();
    if (!u) {
        // A press on no unit orders a selection there, else clears it.
        if (hadSelection)
            orderSelected(cursor.x, cursor.y);
        else
            clearSelection();
        return;
    }
    if (selectClickArmed && selectClickTimer > 0.f && lastSelectKind == u->kind) {
        // A double press: every living unit of that kind. Without a
        // selection before it the press is spent; with one it stays armed.
        selectAllOfKind(u->kind);
        if (!hadSelection)
            selectClickArmed = false;
        return;
    }
    selectUnit(*u, false);
    lastSelectKind = u->kind;
    selectClickArmed = true;
    selectClickTimer = kDoublePressTime;
}

// update

void CommandMode::update(float dt, SoundFx* bank) {
    if (!MinigameFrame::running(*this))
        return;
    dt = usableFrameTime(dt);

    particles.update(dt);
    if (selectClickTimer > 0.f) {
        selectClickTimer -= dt;
        if (selectClickTimer <= 0.f)
            selectClickArmed = false;
    }
    if (enemyMoneyFlash > 0.f)
        enemyMoneyFlash -= dt;

    // The stick and the D-pad move the cursor one cell per push; a keyboard
    // direction already moved it through its key-press event.
    if (Pad::pressedLeft() && !Pad::keyLeft())
        moveCursor(-1, 0);
    if (Pad::pressedRight() && !Pad::keyRight())
        moveCursor(1, 0);
    if (Pad::pressedUp() && !Pad::keyUp())
        moveCursor(0, -1);
    if (Pad::pressedDown() && !Pad::keyDown())
        moveCursor(0, 1);

    refreshEconomy();

    if (celebrating()) {
        winTimer -= dt;
        if (winTimer <= 0.f) {
            score += kWinBonus;
            MinigameFrame::endRun(*this, true);
        }
        return;
    }

    // The player's income.
    incomeTimer += dt;
    if (incomeTimer >= 2.5f) {
        incomeTimer = 0.f;
        if (playerProductionPowered())
            money += 2 * countStructures(Cell::Depot, Owner::Player);
    }

    tryEnemyEconomy(dt, bank);
    updateEnemyWaves(dt, bank);

    // Units added during the step wait for the next update.
    const std::size_t count = units.size();
    for (std::size_t i = 0; i < count; ++i) {
        Unit& u = units[i];
        if (!u.alive)
            continue;
        u.fireCooldown -= dt;
        if (u.kind == Unit::Kind::Turret) {
            if (playerProductionPowered() && u.fireCooldown <= 0.f)
                updateCombatUnit(u, dt, bank);
            continue;
        }
        moveUnit(u, dt);
        switch (u.kind) {
        case Unit::Kind::Collector:
            updateCollector(u, dt, bank);
            break;
        case Unit::Kind::Infantry:
        case Unit::Kind::Tank:
            if (u.fireCooldown <= 0.f)
                updateCombatUnit(u, dt, bank);
            break;
        case Unit::Kind::Truck:
            updateTruck(u, bank);
            break;
        case Unit::Kind::EnemyInfantry:
        case Unit::Kind::EnemyTank:
            updateEnemyFighter(u);
            break;
        default: // enemy collectors think in the enemy's economy step
            break;
        }
    }
    updateProjectiles(dt, bank);

    if (!finished) {
        units.erase(std::remove_if(units.begin(), units.end(), [](const Unit& u) { return !u.alive; }),
                    units.end());
        refreshEconomy();
    }
}
