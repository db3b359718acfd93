/*
 * Runs a pyramid-hopping minigame in which the player turns tiles by landing on them while enemies
 * that start on the bottom row give chase. begin fills the tile flags that the hop code indexes,
 * so it has to come before play. Input events and the per-frame update lead to the same chord
 * handler, and shared cooldowns keep a held chord from acting on every call. Shots only mark
 * enemies dead, and update later drops them from the list. Turning the last tile starts a
 * countdown that ends the run as won; losing the last life ends it as lost.
 */
#include "minigames/QbertMode.h"

#include "minigames/MinigameFrame.h"
#include "services/DrawBatch.h"
#include "services/PadInput.h"
#include "services/Playfield.h"
#include "services/SoundFx.h"
#include "services/VectorFont.h"

#include <SFML/Graphics/CircleShape.hpp>
#include <SFML/Graphics/ConvexShape.hpp>
#include <SFML/Graphics/VertexArray.hpp>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <utility>

namespace {

const int kRows = 7;
// Row r holds r + 1 tiles, so seven rows give 1 + 2 + ... + 7 = 28. Change it together with kRows:
// it sizes the tile flags and the arrays in hopDist.
const int kTiles = 28;
const int kFar = 999; // hop distance to a tile off the pyramid

const int kHopPoints = 20;
const int kKillPoints = 40;
const int kWinBonus = 500;

const float kHopPause = 0.18f;       // s after a hop
const float kFallHopPause = 0.25f;   // s after a fall
const float kShotPause = 0.28f;      // s after either shot
const float kStartShield = 1.0f;     // s invulnerable after begin
const float kRespawnShield = 1.5f;   // s invulnerable after a lost life
const float kCelebration = 1.6f;     // s
const float kFirstSpawn = 2.0f;      // s
const float kEnemyStepPause = 0.65f; // s between enemy steps

const sf::Color kTurnBurst(180, 100, 255, 255);
const sf::Color kShotBurst(255, 220, 120, 255);

// Takes the effect as a member pointer so that callers can pass a null sound bank and stay silent
// without testing it themselves.
void play(SoundFx* sfx, void (SoundFx::*effect)()) {
    if (sfx)
        (sfx->*effect)();
}

// The four hops as (row step, column step): up-left, up-right, down-left,
// down-right; the search below visits neighbours in this order.
struct Step {
    int dRow;
    int dCol;
};
const Step kStep[4] = {{-1, -1}, {-1, 0}, {1, 0}, {1, 1}};

} // namespace

// ---------------------------------------------------------------------------
// the frame

void QbertMode::begin(int startLives) {
    MinigameFrame::startRun(*this, startLives);
    row = 0;
    col = 0;
    hopCooldown = 0.f;
    shotCooldown = 0.f;
    invulnerableTimer = kStartShield;
    spawnTimer = kFirstSpawn;
    // A negative value means no celebration is running; zero or more means the board is finished
    // and play is frozen.
    winTimer = -1.f;
    flipped.assign(kTiles, 0);
    flipped[0] = 1; // the apex starts turned
    enemies.clear();
    particles.clear();
}

void QbertMode::handleEvent(const sf::Event& event) {
    if (MinigameFrame::takeFrameEvent(*this, event))
        return;
    // Releases and other events stop here. The event is only a trigger, since the chord itself is
    // read from the current state of the controls.
    if (event.type != sf::Event::KeyPressed && event.type != sf::Event::JoystickButtonPressed &&
        event.type != sf::Event::JoystickMoved)
        return;
    // During the celebration only a cancel acts.
    if (winTimer >= 0.f)
        return;
    // A chord hops at once on the event that completes it. Moves made here
    // have no sound bank and are silent.
    actOnChord(nullptr);
    if (!MinigameFrame::running(*this))
        return; // the last life fell
    const bool spray = (event.type == sf::Event::KeyPressed && event.key.code == sf::Keyboard::Space) ||
                       (event.type == sf::Event::JoystickButtonPressed && event.joystickButton.button == 0);
    if (spray && shotCooldown <= 0.f)
        tryShoot(nullptr);
}

void QbertMode::update(float dt, SoundFx* sfx) {
    if (!MinigameFrame::running(*this))
        return;
    // Written as a negated comparison because every comparison with NaN is false, so dt <= 0 would
    // let NaN through into the timers.
    if (!(dt > 0.f))
        dt = 0.f; // NaN or negative
    particles.update(dt);
    // Timers may end slightly below zero and then rest there, which is why the tests elsewhere ask
    // for <= 0 and not for equality.
    for (float* timer : {&hopCooldown, &shotCooldown, &invulnerableTimer}) {
        if (*timer > 0.f)
            *timer -= dt;
    }

    // The celebration freezes everything else.
    if (winTimer >= 0.f) {
        winTimer -= dt;
        // The bonus is added before the run ends, so the score is already final when endRun is
        // called.
        if (winTimer <= 0.f) {
            score += kWinBonus;
            MinigameFrame::endRun(*this, true);
        }
        return;
    }

    actOnChord(sfx);
    if (!MinigameFrame::running(*this))
        return; // the held chord fell off with the last life

    if (Pad::primary() && shotCooldown <= 0.f)
        tryShoot(sfx);

    spawnTimer -= dt;
    if (spawnTimer <= 0.f) {
        spawnEnemy();
        // Spawns speed up with the score: 2.5 s at 0 points, 2.1 s at 200, and from 650 points on
        // the floor of 1.2 s.
        spawnTimer = std::max(1.2f, 2.5f - static_cast<float>(score) * 0.002f);
    }

    for (Enemy& enemy : enemies) {
        if (!enemy.alive)
            continue;
        enemy.hopTimer -= dt;
        if (enemy.hopTimer <= 0.f) {
            // The timer is set afresh and not topped up, so one long frame gives an enemy a single
            // step and no burst of catch-up steps.
            enemy.hopTimer = kEnemyStepPause;
            stepEnemy(enemy);
        }
        // Contact is tested on every update, not just after an enemy steps, so a player who hops
        // onto an enemy is caught as well. The enemy survives the contact.
        if (invulnerableTimer <= 0.f && enemy.row == row && enemy.col == col) {
            particles.playerKaboom(tilePos(row, col));
            lives -= 1;
            play(sfx, &SoundFx::playExplode);
            if (lives <= 0) {
                MinigameFrame::endRun(*this, false);
                return;
            }
            row = 0;
            col = 0;
            // Set inside the loop on purpose: enemies later in the same pass see the shield and
            // cannot take a second life.
            invulnerableTimer = kRespawnShield;
        }
    }

    // Removal waits until the loops over the list are done, because erasing during them would
    // invalidate their iterators.
    enemies.erase(std::remove_if(enemies.begin(), enemies.end(), [](const Enemy& e) { return !e.alive; }),
                  enemies.end());
}

// With the flags emptied, allFlipped reports false and draw would show each tile as unturned.
// begin has to fill them again before the next hop.
void QbertMode::dismiss() {
    MinigameFrame::park(*this);
    flipped.clear();
    enemies.clear();
    particles.clear();
}

// ---------------------------------------------------------------------------
// moves

void QbertMode::actOnChord(SoundFx* sfx) {
    bool left = false;
    bool right = false;
    bool up = false;
    bool down = false;
    readChord(left, right, up, down);
    int dRow = 0;
    int dCol = 0;
    if (!chordHop(left, right, up, down, dRow, dCol))
        return;
    // Holding the fire control turns the chord into an aimed shot. While the shot is cooling down
    // the chord does nothing, so the player never hops by accident with fire held.
    if (enterHeld()) {
        if (shotCooldown <= 0.f)
            tryShootDir(dRow, dCol, sfx);
    } else if (hopCooldown <= 0.f) {
        tryHop(dRow, dCol, sfx);
    }
}

void QbertMode::tryHop(int dRow, int dCol, SoundFx* sfx) {
    if (!MinigameFrame::running(*this) || hopCooldown > 0.f)
        return;
    const int toRow = row + dRow;
    const int toCol = col + dCol;
    // Leaving the pyramid costs a life even under the shield, which only guards against enemies.
    // The explosion is shown on the tile the player left, since the target has no place on the
    // board.
    if (!valid(toRow, toCol)) {
        particles.playerKaboom(tilePos(row, col));
        lives -= 1;
        play(sfx, &SoundFx::playExplode);
        if (lives < 1) {
            MinigameFrame::endRun(*this, false);
            return;
        }
        row = 0;
        col = 0;
        invulnerableTimer = kRespawnShield;
        hopCooldown = kFallHopPause;
        return;
    }

    row = toRow;
    col = toCol;
    hopCooldown = kHopPause;
    std::uint8_t& tile = flipped[static_cast<std::size_t>(index(row, col))];
    // Tiles never turn back, so each pays once. With the apex turned from the start, a full board
    // yields 27 * 20 = 540 points before the bonus.
    if (tile == 0) {
        tile = 1;
        score += kHopPoints;
        particles.burst(tilePos(row, col), 6, kTurnBurst);
        play(sfx, &SoundFx::playThud);
    }
    // Both callers of actOnChord return early once winTimer is set, so the countdown cannot be
    // restarted by another hop.
    if (allFlipped()) {
        winTimer = kCelebration;
        particles.confetti(tilePos(row, col), 40);
        play(sfx, &SoundFx::playLife);
    }
}

// The spray hits each enemy exactly two hops away, in all directions, and leaves adjacent ones
// alone. From the apex that covers the three tiles of row 2. The cooldown starts on a miss too,
// and several kills share one sound.
void QbertMode::tryShoot(SoundFx* sfx) {
    if (!MinigameFrame::running(*this) || shotCooldown > 0.f)
        return;
    bool hit = false;
    for (Enemy& enemy : enemies) {
        if (enemy.alive && hopDist(row, col, enemy.row, enemy.col) == 2) {
            enemy.alive = false;
            score += kKillPoints;
            particles.alienPop(tilePos(enemy.row, enemy.col));
            hit = true;
        }
    }
    shotCooldown = kShotPause;
    if (hit)
        play(sfx, &SoundFx::playThud);
}

// Fires along one hop direction. Aiming down-left from the apex takes (1, 0) as the middle tile
// and (2, 0) as the target, and also hits (2, 1), which is two hops away through the same middle
// tile.
void QbertMode::tryShootDir(int dRow, int dCol, SoundFx* sfx) {
    if (!MinigameFrame::running(*this) || shotCooldown > 0.f)
        return;
    const int tRow = row + 2 * dRow;
    const int tCol = col + 2 * dCol;
    const int mRow = row + dRow;
    const int mCol = col + dCol;
    bool hit = false;
    if (valid(tRow, tCol))
        killEnemyAt(tRow, tCol, sfx, hit);
    // The middle tile can exist when the target does not. From (5, 2) down-left the target (7, 2)
    // is off the board, yet the middle tile (6, 2) still leads to (5, 1).
    if (valid(mRow, mCol)) {
        // The tiles two hops away that are reached through the middle tile.
        for (Enemy& enemy : enemies) {
            // Enemies already killed on the target tile are no longer alive here, so they do not
            // score twice.
            if (enemy.alive && hopDist(row, col, enemy.row, enemy.col) == 2 &&
                hopDist(mRow, mCol, enemy.row, enemy.col) == 1) {
                enemy.alive = false;
                score += kKillPoints;
                particles.alienPop(tilePos(enemy.row, enemy.col));
                play(sfx, &SoundFx::playThud);
                hit = true;
            }
        }
    }
    const sf::Vector2f from = tilePos(row, col);
    const sf::Vector2f to = valid(tRow, tCol) ? tilePos(tRow, tCol)
                                              : from + sf::Vector2f(static_cast<float>((dCol - dRow) * 20),
                                                                    static_cast<float>(dRow * 22));
    // tilePos is linear in row and column, so with a valid target the midpoint is the centre of
    // the middle tile.
    particles.burst((from + to) / 2.f, hit ? 10 : 4, kShotBurst);
    shotCooldown = kShotPause;
}

// Enemies can share a tile, and all of them on it die. hit is only ever raised, so the caller must
// start it at false.
void QbertMode::killEnemyAt(int r, int c, SoundFx* sfx, bool& hit) {
    for (Enemy& enemy : enemies) {
        if (enemy.alive && enemy.row == r && enemy.col == c) {
            enemy.alive = false;
            score += kKillPoints;
            particles.alienPop(tilePos(r, c));
            play(sfx, &SoundFx::playThud);
            hit = true;
        }
    }
}

void QbertMode::spawnEnemy() {
    Enemy enemy;
    enemy.row = 6;
    // Row 6 has seven tiles, so the remainder 0 to 6 is always a valid column.
    const int column = std::rand() % 7;
    enemy.col = column;
    const int pause = std::rand() % 40;
    // The first step comes after 0.7 to 1.09 s, which keeps enemies from moving in lockstep.
    enemy.hopTimer = static_cast<float>(pause) * 0.01f + 0.7f;
    enemy.alive = true;
    enemies.push_back(enemy);
}

// Toward the player by row and column difference (not in hops); a later
// candidate wins only when strictly closer.
void QbertMode::stepEnemy(Enemy& enemy) const {
    const Step candidates[4] = {{1, 0}, {1, 1}, {-1, 0}, {-1, -1}};
    bool found = false;
    int bestRow = enemy.row;
    int bestCol = enemy.col;
    int best = 0;
    for (const Step& s : candidates) {
        const int r = enemy.row + s.dRow;
        const int c = enemy.col + s.dCol;
        if (!valid(r, c))
            continue;
        const int d = std::abs(r - row) + std::abs(c - col);
        if (!found || d < best) {
            found = true;
            best = d;
            bestRow = r;
            bestCol = c;
        }
    }
    enemy.row = bestRow;
    enemy.col = bestCol;
}

// ---------------------------------------------------------------------------
// input and queries

void QbertMode::readChord(bool& left, bool& right, bool& up, bool& down) const {
    left = Pad::left();
    right = Pad::right();
    up = Pad::up();
    down = Pad::down();
}

bool QbertMode::enterHeld() const {
    return Pad::keyHeld(sf::Keyboard::Enter) || Pad::rBumper() || Pad::buttonX();
}

// Turns a pair of held directions into a hop. Left wins over right and up over down when both are
// held. Without one direction on each axis it returns false and leaves dRow and dCol untouched.
bool QbertMode::chordHop(bool left, bool right, bool up, bool down, int& dRow, int& dCol) {
    const int horizontal = left ? -1 : (right ? 1 : 0);
    const int vertical = up ? -1 : (down ? 1 : 0);
    if (horizontal == 0 || vertical == 0)
        return false;
    dRow = vertical;
    // Up leads to column c - 1 (left) or c (right) of the row above; down to
    // column c (left) or c + 1 (right) of the row below.
    dCol = vertical < 0 ? (horizontal < 0 ? -1 : 0) : (horizontal < 0 ? 0 : 1);
    return true;
}

// Breadth-first search over the board, so the result is the smallest number of hops; enemies in
// the way are ignored. Neighbours in a row are two hops apart: (1, 0) reaches (1, 1) through (0,
// 0) or (2, 1).
int QbertMode::hopDist(int r0, int c0, int r1, int c1) const {
    if (!valid(r0, c0) || !valid(r1, c1))
        return kFar;
    if (r0 == r1 && c0 == c1)
        return 0;
    int dist[kTiles];
    std::fill(dist, dist + kTiles, -1);
    std::pair<int, int> queue[kTiles]; // each tile is queued at most once
    int head = 0;
    int tail = 0;
    dist[index(r0, c0)] = 0;
    queue[tail++] = {r0, c0};
    while (head < tail) {
        const std::pair<int, int> front = queue[head++];
        const int d = dist[index(front.first, front.second)];
        if (front.first == r1 && front.second == c1)
            return d;
        for (const Step& s : kStep) {
            const int r = front.first + s.dRow;
            const int c = front.second + s.dCol;
            // Marking the distance at the moment of queuing keeps a tile from entering twice,
            // which the fixed queue size depends on.
            if (valid(r, c) && dist[index(r, c)] == -1) {
                dist[index(r, c)] = d + 1;
                queue[tail++] = {r, c};
            }
        }
    }
    return kFar;
}

bool QbertMode::allFlipped() const {
    // all_of is true for an empty range, so without this test an empty board would count as won.
    if (flipped.empty())
        return false;
    return std::all_of(flipped.begin(), flipped.end(), [](std::uint8_t f) { return f != 0; });
}

int QbertMode::flippedCount() const {
    return static_cast<int>(
        std::count_if(flipped.begin(), flipped.end(), [](std::uint8_t f) { return f != 0; }));
}

sf::Vector2f QbertMode::tilePos(int r, int c) const {
    // Each row shifts left by half a tile, which centres it on x = 320. In row 6, column 0 lies at
    // 320 - 84 = 236 and column 3 at 320.
    const float x = 320.f + 28.f * (static_cast<float>(c) - 0.5f * static_cast<float>(r));
    const float y = 48.f + (28.f * static_cast<float>(r)) * 0.78f;
    return {x, y};
}

// ---------------------------------------------------------------------------
// drawing

void QbertMode::draw(sf::RenderTarget& target) const {
    if (!active)
        return;
    // The backdrop, tiles, enemies and player go out in one batch.
    DrawBatch batch(target);

    sf::VertexArray background(sf::TriangleFan, 4);
    background[0] = sf::Vertex({0.f, 0.f}, sf::Color(20, 10, 40));
    background[1] = sf::Vertex({kFieldW, 0.f}, sf::Color(40, 20, 70));
    background[2] = sf::Vertex({kFieldW, kFieldH}, sf::Color(10, 8, 24));
    background[3] = sf::Vertex({0.f, kFieldH}, sf::Color(8, 6, 18));
    batch.vertices(background);

    sf::ConvexShape tile(4);
    tile.setPoint(0, {-13.f, 0.f});
    tile.setPoint(1, {0.f, -9.1f});
    tile.setPoint(2, {13.f, 0.f});
    tile.setPoint(3, {0.f, 9.1f});
    tile.setOutlineThickness(1.f);
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c <= r; ++c) {
            const std::size_t i = static_cast<std::size_t>(index(r, c));
            // The size test lets the board be drawn even when the flags are empty; its tiles then
            // appear unturned.
            const bool turned = i < flipped.size() && flipped[i] != 0;
            tile.setFillColor(turned ? sf::Color(160, 70, 220) : sf::Color(220, 180, 70));
            tile.setOutlineColor(turned ? sf::Color(220, 160, 255) : sf::Color(160, 120, 40));
            tile.setPosition(tilePos(r, c));
            batch.shape(tile);
        }
    }

    sf::CircleShape body(7.f, 30);
    body.setOrigin(7.f, 7.f);
    body.setFillColor(sf::Color(255, 80, 80));
    sf::CircleShape ring(11.f, 30);
    ring.setOrigin(11.f, 11.f);
    ring.setFillColor(sf::Color::Transparent);
    ring.setOutlineThickness(1.5f);
    ring.setOutlineColor(sf::Color(255, 255, 100));
    for (const Enemy& enemy : enemies) {
        if (!enemy.alive)
            continue;
        const sf::Vector2f at = tilePos(enemy.row, enemy.col);
        body.setPosition(at);
        batch.shape(body);
        // The same distance test as in tryShoot, so a ring marks exactly the enemies a spray would
        // hit now. Change both together.
        if (hopDist(row, col, enemy.row, enemy.col) == 2) {
            ring.setPosition(at);
            batch.shape(ring);
        }
    }

    // Blinks while the shield lasts by showing the player only in odd tenths of a second: 0.95 s
    // left gives 9 and is shown, 0.85 s gives 8 and is hidden.
    const bool shown = invulnerableTimer <= 0.f || (static_cast<int>(invulnerableTimer * 10.f) & 1) == 1;
    if (shown) {
        sf::ConvexShape player(3);
        player.setPoint(0, {0.f, -8.f});
        player.setPoint(1, {-7.f, 6.f});
        player.setPoint(2, {7.f, 6.f});
        player.setFillColor(sf::Color(80, 220, 255));
        player.setOutlineThickness(1.f);
        player.setOutlineColor(sf::Color::White);
        player.setPosition(tilePos(row, col));
        batch.shape(player);
    }

    particles.draw(batch.direct(), 0.f);

    std::ostringstream hud;
    // The count includes the apex, so a new run opens at 1/28.
    hud << "PYRAMID  Tiles " << flippedCount() << "/" << kTiles << "  Lives " << lives << "  Score+" << score;
    VectorFont::draw(target, hud.str(), MinigameFrame::kStatusPos, 10.f, sf::Color(240, 230, 255));

    if (winTimer >= 0.f) {
        VectorFont::drawCentered(target, "PYRAMID PURPLE \xE2\x80\x94 LAUNCH!", 150.f, 16.f,
                                 sf::Color(220, 160, 255), kFieldW);
    } else {
        VectorFont::draw(target,
                         Pad::labels("AW/DW/AS/DS hop  Enter+chord fire  Space spray  Esc bail",
                                     "D-pad/stick hop  RB+chord fire  A spray  B bail"),
                         MinigameFrame::kHintPos, 8.f, sf::Color(200, 180, 220));
    }
}
