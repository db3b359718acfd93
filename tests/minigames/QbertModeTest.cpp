/*
 * These tests drive a pyramid-hopping minigame headlessly: they write held keys and pad state into
 * a fake input device, set the game's public fields directly, then call one move, one event or one
 * update and compare the fields afterwards. A test begins a run, places the player and enemies,
 * and only then acts, because beginning a run resets what was set before. Random draws are
 * predicted by seeding the generator, sound by the bank's voice counter, and drawing by recorded
 * texts or rendered pixels. The last test feeds random input for many frames while a watcher
 * checks the state after each one.
 */
#include "minigames/QbertMode.h"

#include "minigames/QbertWatch.h"

#include "services/PadInput.h"
#include "services/SoundFx.h"
#include "services/VectorFont.h"
#include "support/PadRig.h"
#include "support/RandTrace.h"
#include "support/RandomInput.h"
#include "support/RenderImage.h"
#include "support/Soak.h"
#include "support/SoundLog.h"
#include "support/TextRecords.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

using Key = sf::Keyboard::Key;

// One step at 60 frames a second. Frame counts in the tests follow from it: a pause of 0.18 s is
// 10.8 steps, so it ends on the 11th.
const float kFrame = 1.f / 60.f;

struct Tile {
    int row;
    int col;
};

// Each test gets a new fixture, so pad state and game object start afresh; only the sound bank
// outlives a test. A game that has not been begun is already usable here, and one test depends on
// that.
class QbertModeTest : public ::testing::Test {
protected:
    // A run with nothing pending on its own: no invulnerability left and the
    // first enemy far off.
    void start(int lives = 3) {
        // begin sets both timers itself, 1 s of shield and 2 s to the first enemy, so the
        // overrides have to come after it.
        q.begin(lives);
        q.invulnerableTimer = 0.f;
        q.spawnTimer = 100.f;
    }
    // Writes the position only: the tile is not turned, nothing is scored and no hop pause starts.
    // After start() the apex therefore remains the only turned tile.
    void placePlayer(int row, int col) {
        q.row = row;
        q.col = col;
    }
    // An enemy that will not step for a long while.
    void placeEnemy(int row, int col) { q.enemies.push_back({row, col, 100.f, true}); }

    // Adds to the keys already down. A test that holds different keys in turn calls releaseAll
    // first, unless it wants them to combine.
    void hold(std::initializer_list<Key> keys) {
        for (const Key k : keys)
            pad.keys[k] = true;
    }
    // Clears the keyboard only; pad buttons and stick axes keep their values and are reset
    // separately.
    void releaseAll() { pad.keys.fill(false); }

    void plugPad() {
        plugXboxPad(pad);
        Pad::update(); // picks the pad
    }

    // One bank serves the whole program and its voice counter carries over between tests. Sound
    // checks therefore note nextVoice beforehand and look only at what was played since.
    static SoundFx& sound() {
        static std::unique_ptr<SoundFx> bank = std::make_unique<SoundFx>();
        return *bank;
    }

    std::vector<VectorFont::DrawRecord> recordDraw() const { return recordTexts(q); }

    // Must stay above pad: members are initialised in declaration order, and pad is a reference
    // into this object.
    InputSeam seam;
    PadDeviceState& pad = seam.pad;
    QbertMode q;
};

// Looks by tile rather than by list position, because an update removes dead enemies and so shifts
// the positions. A dead enemy still in the list does not count.
bool enemyAliveAt(const QbertMode& q, int row, int col) {
    for (const QbertMode::Enemy& e : q.enemies) {
        if (e.alive && e.row == row && e.col == col)
            return true;
    }
    return false;
}

} // namespace

// ---------------------------------------------------------------------------
// tiles and distances

TEST_F(QbertModeTest, TileCentresRowByRowInSinglePrecision) {
    struct Case {
        int row, col;
        float x, y;
    };
    // A row is 21.84 px high and a column 28 px wide, with each row starting 14 px further left.
    // For (3, 2): x = 320 + (2 x 2 - 3) x 14 = 334 and y = 48 + 3 x 21.84 = 113.52.
    const Case cases[] = {
        {0, 0, 320.f, 48.f},    {1, 0, 306.f, 69.84f},  {1, 1, 334.f, 69.84f},
        {3, 2, 334.f, 113.52f}, {6, 0, 236.f, 179.04f}, {6, 6, 404.f, 179.04f},
    };
    for (const Case& c : cases) {
        const sf::Vector2f p = q.tilePos(c.row, c.col);
        // Compared exactly, not within a tolerance, so even reordering the float arithmetic in
        // tilePos can fail here.
        EXPECT_EQ(p.x, c.x) << c.row << "," << c.col;
        EXPECT_EQ(p.y, c.y) << c.row << "," << c.col;
    }
    // Row r holds r + 1 tiles, so seven rows give 28 and row r starts at index r(r + 1) / 2. For
    // (3, 2) that is 6 + 2 = 8.
    EXPECT_EQ(q.tileCount(), 28);
    EXPECT_EQ(q.index(0, 0), 0);
    EXPECT_EQ(q.index(3, 2), 8);
    EXPECT_EQ(q.index(6, 0), 21);
    EXPECT_EQ(q.index(6, 6), 27);
    for (const Tile t : {Tile{0, 0}, Tile{6, 6}, Tile{4, 0}}) {
        EXPECT_TRUE(q.valid(t.row, t.col));
    }
    // One tile past each limit: above the apex, right of a row's end, below the base, left of the
    // edge, and right of the base's end. The column limit depends on the row, which is why (0, 1)
    // fails.
    for (const Tile t : {Tile{-1, 0}, Tile{0, 1}, Tile{7, 0}, Tile{3, -1}, Tile{6, 7}}) {
        EXPECT_FALSE(q.valid(t.row, t.col)) << t.row << "," << t.col;
    }
}

TEST_F(QbertModeTest, HopDistanceCountsHopsAndRefusesTilesOffThePyramid) {
    struct Case {
        Tile a, b;
        int hops;
    };
    // A hop changes the row by one and moves half a tile sideways. A neighbour in the same row
    // thus costs two hops, and crossing the base from (6, 0) to (6, 6) costs 12. An invalid tile
    // gives 999 even when both ends are the same, as with (1, 2).
    const Case cases[] = {
        {{3, 1}, {3, 1}, 0},   {{3, 1}, {3, 2}, 2},    {{0, 0}, {1, 1}, 1},   {{0, 0}, {6, 0}, 6},
        {{0, 0}, {6, 6}, 6},   {{6, 0}, {6, 6}, 12},   {{6, 0}, {0, 0}, 6},   {{2, 0}, {2, 2}, 4},
        {{0, 0}, {7, 0}, 999}, {{-1, 0}, {0, 0}, 999}, {{1, 2}, {1, 2}, 999},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(q.hopDist(c.a.row, c.a.col, c.b.row, c.b.col), c.hops)
            << c.a.row << "," << c.a.col << " to " << c.b.row << "," << c.b.col;
    }
    // Over every pair: symmetric, at most 12, and 1 exactly for the four hops.
    for (int r0 = 0; r0 < 7; ++r0)
        for (int c0 = 0; c0 <= r0; ++c0)
            for (int r1 = 0; r1 < 7; ++r1)
                for (int c1 = 0; c1 <= r1; ++c1) {
                    const int d = q.hopDist(r0, c0, r1, c1);
                    EXPECT_EQ(d, q.hopDist(r1, c1, r0, c0));
                    EXPECT_LE(d, 12);
                    const int dr = r1 - r0;
                    const int dc = c1 - c0;
                    // Upward the column stays or drops by one; downward it stays or grows by one.
                    // These are the same four steps that the key chords make.
                    const bool hop = (dr == -1 && (dc == -1 || dc == 0)) || (dr == 1 && (dc == 0 || dc == 1));
                    EXPECT_EQ(d == 1, hop);
                }
}

TEST_F(QbertModeTest, ParkedObjectHasNoTilesAndItsMovesDoNothing) {
    // Before begin the tile list is empty. No tiles must not read as all tiles turned, or an idle
    // object would look like a won one.
    EXPECT_FALSE(q.allFlipped());
    EXPECT_EQ(q.flippedCount(), 0);
    placeEnemy(0, 0); // would be hit by every kind of move if it counted
    q.tryHop(1, 0, &sound());
    q.tryHop(-1, 0, &sound());
    q.tryShoot(&sound());
    q.tryShootDir(1, 1, &sound());
    // The lives are already 3 without begin, so an unchanged count shows that the upward hop off
    // the apex was refused rather than counted as a fall.
    EXPECT_EQ(q.lives, 3);
    EXPECT_EQ(q.score, 0);
    EXPECT_EQ(q.row, 0);
    EXPECT_TRUE(q.flipped.empty());
    EXPECT_TRUE(q.particles.particles.empty());
    // The shots were refused before they could start their pause, which even a miss does in a
    // running game.
    EXPECT_EQ(q.shotCooldown, 0.f);
}

// ---------------------------------------------------------------------------
// begin and hops

TEST_F(QbertModeTest, BeginTurnsTheApexAndShieldsThePlayerForOneSecond) {
    // Leaves traces of an earlier run in score, position, win timer, enemies and particles, so the
    // checks below show that begin clears them rather than finding defaults.
    q.score = 80;
    q.row = 4;
    q.winTimer = 0.3f;
    placeEnemy(6, 2);
    q.particles.burst({10.f, 10.f}, 5, sf::Color::Red);
    q.begin(3);
    EXPECT_TRUE(q.active);
    EXPECT_EQ(q.lives, 3);
    EXPECT_EQ(q.score, 0);
    EXPECT_EQ(q.row, 0);
    EXPECT_EQ(q.col, 0);
    EXPECT_EQ(q.invulnerableTimer, 1.f);
    EXPECT_EQ(q.spawnTimer, 2.f);
    // A negative win timer means that no celebration is running. Zero already counts as one, so
    // clearing it to 0 would not do.
    EXPECT_EQ(q.winTimer, -1.f);
    ASSERT_EQ(q.flipped.size(), 28u);
    EXPECT_EQ(q.flipped[0], 1);
    // The apex counts as turned from the start but brings no points: the score above is still 0.
    EXPECT_EQ(q.flippedCount(), 1);
    EXPECT_TRUE(q.enemies.empty());
    EXPECT_TRUE(q.particles.particles.empty());
}

TEST_F(QbertModeTest, EveryChordOfTheFourDirectionsHopsByItsTable) {
    // From (3, 1): up-left (2, 0), up-right (2, 1), down-left (4, 1),
    // down-right (4, 2); left before right, up before down.
    struct Case {
        bool left, right, up, down;
        Tile to;
    };
    const Tile stay{3, 1};
    // The rows count up in binary over left, right, up and down. A hop needs one sideways and one
    // vertical key; if both of a pair are held, left beats right and up beats down.
    const Case cases[16] = {
        {false, false, false, false, stay}, {false, false, false, true, stay},
        {false, false, true, false, stay},  {false, false, true, true, stay},
        {false, true, false, false, stay},  {false, true, false, true, {4, 2}},
        {false, true, true, false, {2, 1}}, {false, true, true, true, {2, 1}},
        {true, false, false, false, stay},  {true, false, false, true, {4, 1}},
        {true, false, true, false, {2, 0}}, {true, false, true, true, {2, 0}},
        {true, true, false, false, stay},   {true, true, false, true, {4, 1}},
        {true, true, true, false, {2, 0}},  {true, true, true, true, {2, 0}},
    };
    for (const Case& c : cases) {
        // A new run for each chord also clears the hop pause. Without that, the hop of one case
        // would hold up the hop of the next.
        start();
        placePlayer(3, 1);
        releaseAll();
        pad.keys[Key::Left] = c.left;
        pad.keys[Key::Right] = c.right;
        pad.keys[Key::Up] = c.up;
        pad.keys[Key::Down] = c.down;
        q.update(kFrame, nullptr);
        EXPECT_EQ(q.row, c.to.row) << c.left << c.right << c.up << c.down;
        EXPECT_EQ(q.col, c.to.col) << c.left << c.right << c.up << c.down;
        EXPECT_EQ(q.lives, 3);
    }
}

TEST_F(QbertModeTest, HopTurnsANewTileOnceAndAHeldChordHopsAgainAfterItsPause) {
    start();
    SoundFx& sfx = sound();
    const int voice = sfx.nextVoice;
    hold({Key::D, Key::S}); // down-right
    q.update(kFrame, &sfx);
    EXPECT_EQ(q.row, 1);
    EXPECT_EQ(q.col, 1);
    EXPECT_EQ(q.score, 20);
    // (1, 1) has index 1 + 1 = 2.
    EXPECT_EQ(q.flipped[2], 1);
    // The full 0.18 s is still there after the update, so the pause is counted down before the hop
    // and not once more after it.
    EXPECT_FLOAT_EQ(q.hopCooldown, 0.18f);
    ASSERT_EQ(q.particles.particles.size(), 6u);
    for (const Particle& p : q.particles.particles) {
        EXPECT_EQ(p.pos, q.tilePos(1, 1));
    }
    if (sfx.ready) {
        EXPECT_EQ(soundsPlayedSince(sfx, voice), std::vector<SoundFx::Id>{SoundFx::Thud});
    }

    // Held, the chord hops again once 0.18 s have run out: the 11th frame.
    for (int f = 0; f < 10; ++f)
        q.update(kFrame, &sfx);
    // Ten frames use up 0.1667 s and leave about 0.0133 s. The next frame takes the pause below
    // zero and hops within the same update.
    EXPECT_EQ(q.row, 1);
    q.update(kFrame, &sfx);
    EXPECT_EQ(q.row, 2);
    EXPECT_EQ(q.col, 2);
    EXPECT_EQ(q.score, 40);

    // Back up onto a turned tile: no points, no burst, no sound.
    releaseAll();
    // The second hop has just started a new pause; it is cleared so that it cannot hold up the
    // direct call below.
    q.hopCooldown = 0.f;
    q.particles.clear();
    const int before = sfx.nextVoice;
    q.tryHop(-1, -1, &sfx);
    EXPECT_EQ(q.row, 1);
    EXPECT_EQ(q.col, 1);
    EXPECT_EQ(q.score, 40);
    EXPECT_TRUE(q.particles.particles.empty());
    EXPECT_EQ(sfx.nextVoice, before);
}

TEST_F(QbertModeTest, FallsCostALifeAndTheLastOneEndsTheRunWhereThePlayerStood) {
    struct Case {
        int lives;
        Tile from;
        int dRow, dCol;
        bool ends;
        Tile after;
    };
    // Two rules show in the last two columns. With lives left the player returns to the apex
    // wherever the fall began; with the last life the position stays, as (6, 3) does.
    const Case cases[] = {
        {3, {0, 0}, -1, -1, false, {0, 0}}, {3, {0, 0}, -1, 0, false, {0, 0}},
        {3, {6, 3}, 1, 1, false, {0, 0}},   {2, {4, 4}, -1, 0, false, {0, 0}},
        {1, {6, 3}, 1, 0, true, {6, 3}},    {1, {0, 0}, -1, -1, true, {0, 0}},
    };
    for (const Case& c : cases) {
        start(c.lives);
        placePlayer(c.from.row, c.from.col);
        // Taken before the hop, because a fall that leaves lives moves the player to the apex
        // while the explosion belongs to the tile that was left.
        const sf::Vector2f leaving = q.tilePos(c.from.row, c.from.col);
        q.tryHop(c.dRow, c.dCol, nullptr);
        EXPECT_EQ(q.lives, c.lives - 1);
        EXPECT_EQ(q.finished, c.ends);
        EXPECT_FALSE(q.won);
        EXPECT_EQ(q.row, c.after.row);
        EXPECT_EQ(q.col, c.after.col);
        ASSERT_EQ(q.particles.particles.size(), 684u); // the kaboom
        EXPECT_EQ(q.particles.particles.front().pos, leaving);
        if (!c.ends) {
            EXPECT_FLOAT_EQ(q.invulnerableTimer, 1.5f);
            EXPECT_FLOAT_EQ(q.hopCooldown, 0.25f);
        } else {
            // A fall that ends the run starts neither shield nor pause, so both keep the zeros
            // they had before the hop.
            EXPECT_EQ(q.invulnerableTimer, 0.f);
            EXPECT_EQ(q.hopCooldown, 0.f);
        }
        EXPECT_EQ(q.flippedCount(), 1); // turned tiles stay turned
    }
}

TEST_F(QbertModeTest, AFallFromTheHeldChordWithTheLastLifeEndsTheUpdateAtOnce) {
    start(1);
    // The timers here and below are shorter than one frame. Any part of the update that still ran
    // after the fall would visibly change one of them or the enemy list.
    q.spawnTimer = 0.001f; // would spawn this frame
    placeEnemy(2, 0);      // two hops away: the held Space would spray it
    q.enemies.back().hopTimer = 0.001f;
    // Up-left from the apex leaves the pyramid, and start(1) has left no shield or spare life.
    hold({Key::A, Key::W, Key::Space});
    q.update(kFrame, nullptr);
    EXPECT_TRUE(q.finished);
    EXPECT_FALSE(q.won);
    EXPECT_EQ(q.lives, 0);
    EXPECT_EQ(q.score, 0);
    EXPECT_EQ(q.enemies.size(), 1u); // nothing spawned
    // An untouched value shows that the spawn countdown comes after the hop in the update; run
    // first, a frame of 0.0167 s would have taken it below zero.
    EXPECT_FLOAT_EQ(q.spawnTimer, 0.001f);
    EXPECT_TRUE(q.enemies[0].alive);
    EXPECT_FLOAT_EQ(q.enemies[0].hopTimer, 0.001f);
    EXPECT_EQ(q.shotCooldown, 0.f);

    // Later frames and events change nothing: no life below 0.
    for (int f = 0; f < 30; ++f) {
        // Events reach the moves by another path than update, so they have to respect the finished
        // run as well.
        q.handleEvent(keyEvent(Key::W));
        q.update(kFrame, nullptr);
    }
    EXPECT_EQ(q.lives, 0);
    EXPECT_EQ(q.score, 0);
}

// ---------------------------------------------------------------------------
// spray and directional shot

TEST_F(QbertModeTest, SprayHitsExactlyTwoHopsAwayAndAlwaysSetsItsPause) {
    struct Case {
        std::vector<Tile> enemies;
        std::vector<bool> dies;
    };
    // Player on (3, 1).
    const Case cases[] = {
        {{}, {}},
        {{{2, 0}, {4, 1}, {3, 0}}, {false, false, true}},                            // 1, 1, 2 hops
        {{{3, 2}, {5, 1}, {5, 3}, {1, 0}, {6, 0}}, {true, true, true, true, false}}, // 2, 2, 2, 2, 5
        {{{3, 1}, {1, 1}}, {false, true}},
    };
    SoundFx& sfx = sound();
    for (const Case& c : cases) {
        start();
        placePlayer(3, 1);
        for (const Tile t : c.enemies)
            placeEnemy(t.row, t.col);
        const int voice = sfx.nextVoice;
        q.tryShoot(&sfx);
        int killed = 0;
        for (std::size_t i = 0; i < c.enemies.size(); ++i) {
            // The spray only marks enemies as dead; removal is left to update. After the direct
            // call the list positions therefore still match the case's order.
            EXPECT_EQ(!q.enemies[i].alive, c.dies[i]) << c.enemies[i].row << "," << c.enemies[i].col;
            killed += c.dies[i] ? 1 : 0;
        }
        EXPECT_EQ(q.score, 40 * killed);
        EXPECT_EQ(q.particles.particles.size(), 54u * static_cast<unsigned>(killed));
        // The pause starts even when the pyramid is empty or the spray misses.
        EXPECT_FLOAT_EQ(q.shotCooldown, 0.28f);
        if (sfx.ready) {
            // One thud for the whole spray, none for a miss.
            EXPECT_EQ(soundsPlayedSince(sfx, voice).size(), killed > 0 ? 1u : 0u);
        }
        // Inside the pause a second spray does nothing.
        q.tryShoot(&sfx);
        EXPECT_EQ(q.score, 40 * killed);
    }
}

TEST_F(QbertModeTest, DirectionalShotHitsThroughTheMiddleTileButNeverOnIt) {
    struct Case {
        const char* name;
        Tile player;
        int dRow, dCol;
        std::vector<Tile> enemies;
        std::vector<bool> dies;
        sf::Vector2f endOffset; // the effect's end point from the player's tile centre
        unsigned sparks;
    };
    // The pixel height of one row, computed from the tile centres' own values so that the end
    // points below keep their float rounding.
    const float rowDy = 69.84f - 48.f; // one row down, px
    // In these cases the enemies that fall are both two hops from the player and one hop from the
    // middle tile. From (3, 1) down-right the middle is (4, 2): (3, 2) meets both conditions,
    // whereas (3, 0) is two hops from the player but too far from the middle.
    const Case cases[] = {
        // Through (4, 2) to (5, 3): also (5, 2) and (3, 2); (4, 2) itself is
        // one hop away; (5, 1) and (3, 0) are two hops away the other way.
        {"down-right",
         {3, 1},
         1,
         1,
         {{5, 3}, {5, 2}, {3, 2}, {4, 2}, {5, 1}, {3, 0}},
         {true, true, true, false, false, false},
         {28.f, 2.f * rowDy},
         10},
        {"down-right, nothing there", {3, 1}, 1, 1, {{4, 2}}, {false}, {28.f, 2.f * rowDy}, 4},
        // Target (7, 6) off the base, middle (6, 5) on it: (5, 5) still
        // falls; the end point is the fixed offset, with no sideways term.
        {"target off", {5, 4}, 1, 1, {{5, 5}, {6, 5}}, {true, false}, {0.f, 22.f}, 10},
        // Middle tile off the pyramid: nothing is hit, 4 sparks half way to
        // the fixed offset ((column step - row step) x 20, row step x 22).
        {"up-left at the apex", {0, 0}, -1, -1, {{1, 0}, {2, 1}}, {false, false}, {0.f, -22.f}, 4},
        {"up-right at the apex", {0, 0}, -1, 0, {{1, 1}}, {false}, {20.f, -22.f}, 4},
        {"down-left off the base", {6, 2}, 1, 0, {{6, 3}, {5, 1}}, {false, false}, {-20.f, 22.f}, 4},
        {"up-right off the edge", {4, 4}, -1, 0, {{4, 2}, {2, 2}}, {false, false}, {20.f, -22.f}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start();
        placePlayer(c.player.row, c.player.col);
        for (const Tile t : c.enemies)
            placeEnemy(t.row, t.col);
        // Called directly, so only the shot runs: no hop, no spray and no removal of the dead.
        q.tryShootDir(c.dRow, c.dCol, nullptr);
        int killed = 0;
        for (std::size_t i = 0; i < c.enemies.size(); ++i) {
            EXPECT_EQ(!q.enemies[i].alive, c.dies[i]) << c.enemies[i].row << "," << c.enemies[i].col;
            killed += c.dies[i] ? 1 : 0;
        }
        EXPECT_EQ(q.score, 40 * killed);
        EXPECT_FLOAT_EQ(q.shotCooldown, 0.28f);
        // The pops first, then the burst.
        ASSERT_EQ(q.particles.particles.size(), 54u * static_cast<unsigned>(killed) + c.sparks);
        const sf::Vector2f from = q.tilePos(c.player.row, c.player.col);
        // The sparks sit half way along the shot. For (3, 1) down-right that is (14, 21.84) from
        // the player's centre, which is the centre of the middle tile (4, 2).
        const sf::Vector2f mid = (from + (from + c.endOffset)) / 2.f;
        // The last particle has to belong to the sparks, since they are added after the pops; the
        // first one would lie on a killed enemy's tile.
        const Particle& spark = q.particles.particles.back();
        EXPECT_NEAR(spark.pos.x, mid.x, 1e-3f);
        EXPECT_NEAR(spark.pos.y, mid.y, 1e-3f);
    }
}

TEST_F(QbertModeTest, ModifierWithAChordShootsInsteadOfHoppingAndBlocksTheSpray) {
    // Player on (3, 1); enemies on (5, 3) (two hops, along the down-right
    // shot) and (2, 1) (one hop from (3, 1), two from (4, 2)).
    struct Case {
        const char* name;
        std::initializer_list<Key> keys;
        Tile after;
        bool farDies;  // (5, 3)
        bool nearDies; // (2, 1)
        int score;
    };
    // The third case shows the order inside an update: the hop comes first and the spray is
    // measured from (4, 2), where (2, 1) is two hops away and (5, 3) only one. It earns 20 for the
    // new tile and 40 for the enemy.
    const Case cases[] = {
        {"Enter and chord shoot; the spray waits", {Key::Enter, Key::D, Key::S}, {3, 1}, true, false, 40},
        {"Enter alone sprays", {Key::Enter}, {3, 1}, true, false, 40},
        {"Space and chord hop, then spray", {Key::Space, Key::D, Key::S}, {4, 2}, false, true, 20 + 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start();
        placePlayer(3, 1);
        placeEnemy(5, 3);
        placeEnemy(2, 1);
        releaseAll();
        hold(c.keys);
        q.update(kFrame, nullptr);
        EXPECT_EQ(q.row, c.after.row);
        EXPECT_EQ(q.col, c.after.col);
        // The update has already removed the dead, so a fixed list position would point to the
        // wrong enemy or past the end.
        EXPECT_EQ(enemyAliveAt(q, 5, 3), !c.farDies);
        EXPECT_EQ(enemyAliveAt(q, 2, 1), !c.nearDies);
        EXPECT_EQ(q.score, c.score);
    }

    // Pad: RB or X with the stick held down-right shoots; X alone does nothing.
    releaseAll();
    plugPad();
    // Stick and buttons are set straight on the device. Both buttons must act as the modifier: the
    // row stays 3 and the shot takes (5, 3).
    for (const unsigned button : {5u, 2u}) {
        start();
        placePlayer(3, 1);
        placeEnemy(5, 3);
        // Releases the button of the previous round, so that each one is tested alone.
        pad.joysticks[0].buttons.fill(false);
        pad.joysticks[0].buttons[button] = true;
        pad.joysticks[0].axis[sf::Joystick::X] = 100.f;
        pad.joysticks[0].axis[sf::Joystick::Y] = 100.f;
        q.update(kFrame, nullptr);
        EXPECT_EQ(q.row, 3) << button;
        EXPECT_FALSE(enemyAliveAt(q, 5, 3)) << button;
    }
    start();
    // Two hops from the apex, so a spray would score. The zero score and zero pause below show
    // that the button without a direction triggers no attack.
    placeEnemy(2, 0);
    pad.joysticks[0].axis[sf::Joystick::X] = 0.f;
    pad.joysticks[0].axis[sf::Joystick::Y] = 0.f;
    pad.joysticks[0].buttons.fill(false);
    pad.joysticks[0].buttons[2] = true;
    q.update(kFrame, nullptr);
    EXPECT_EQ(q.score, 0);
    EXPECT_EQ(q.shotCooldown, 0.f);
}

// ---------------------------------------------------------------------------
// enemies

TEST_F(QbertModeTest, SpawnDrawsTheColumnFirstThenTheStepPause) {
    for (const unsigned seed : {1u, 7u, 2024u}) {
        const std::vector<int> seq = randSequence(seed, 6);
        // Seeding again rewinds the generator, so the game draws the numbers just recorded.
        // start() comes after it, so this also requires that begin draws none.
        std::srand(seed);
        start();
        q.spawnEnemy();
        q.spawnEnemy();
        q.spawnEnemy();
        ASSERT_EQ(q.enemies.size(), 3u);
        for (std::size_t i = 0; i < 3; ++i) {
            const QbertMode::Enemy& e = q.enemies[i];
            EXPECT_EQ(e.row, 6);
            // Each spawn takes two numbers, so enemy i uses draws 2i and 2i + 1. Swapping them
            // inside the spawn would change both column and pause.
            EXPECT_EQ(e.col, seq[2 * i] % 7) << seed;
            // The remainder runs from 0 to 39, which gives a first pause between 0.70 and 1.09 s.
            EXPECT_FLOAT_EQ(e.hopTimer, static_cast<float>(seq[2 * i + 1] % 40) * 0.01f + 0.7f) << seed;
            EXPECT_TRUE(e.alive);
        }
    }
}

TEST_F(QbertModeTest, SpawnTimerShortensWithTheScoreDownToOnePointTwoSeconds) {
    struct Case {
        int score;
        float next;
    };
    // The values fit 2.5 - 0.002 x score with a floor of 1.2. At 640 this gives 1.22; at 660 it
    // would give 1.18, so the floor applies.
    const Case cases[] = {{0, 2.5f}, {300, 1.9f}, {640, 1.22f}, {660, 1.2f}, {5000, 1.2f}};
    for (const Case& c : cases) {
        const unsigned seed = 99;
        const std::vector<int> seq = randSequence(seed, 2);
        std::srand(seed);
        start();
        q.score = c.score;
        q.spawnTimer = 0.01f;
        q.update(kFrame, nullptr);
        ASSERT_EQ(q.enemies.size(), 1u) << c.score;
        EXPECT_EQ(q.enemies[0].col, seq[0] % 7);
        // The timer restarts at the full value: the roughly 0.007 s by which the frame overran it
        // are not deducted.
        EXPECT_NEAR(q.spawnTimer, c.next, 1e-5f) << c.score;
        // The new enemy ran its first step timer in the same frame.
        EXPECT_FLOAT_EQ(q.enemies[0].hopTimer, static_cast<float>(seq[1] % 40) * 0.01f + 0.7f - kFrame);
    }
}

TEST_F(QbertModeTest, EnemyStepsTowardThePlayerAndTiesKeepTheEarlierCandidate) {
    struct Case {
        Tile player, enemy, to;
    };
    // The 8 and 7 of the first case match row and column differences added up, 5 + 3 and 5 + 2.
    // They are not hop counts, since both tiles are five hops from the apex. A change to this
    // measure can alter the chosen step.
    const Case cases[] = {
        {{0, 0}, {6, 3}, {5, 2}}, // (5, 3) is 8 away, (5, 2) 7
        {{6, 6}, {6, 3}, {5, 3}}, // (5, 3) 4, (5, 2) 5
        {{3, 1}, {4, 2}, {3, 1}}, // onto the player
        {{6, 0}, {3, 1}, {4, 1}}, // (4, 1) 2, (4, 2) 3
        {{3, 1}, {3, 1}, {4, 1}}, // on the player: (4, 1) and (2, 1) tie at 1, the first wins
        {{3, 3}, {3, 3}, {4, 3}}, // on the player: (4, 3) 1, (4, 4) 2, (2, 2) 2
        {{6, 2}, {6, 2}, {5, 2}}, // on the base: (5, 2) 1, (5, 1) 2
        {{6, 6}, {6, 6}, {5, 5}}, // base corner: (5, 5) is the only step
        {{0, 0}, {0, 0}, {1, 0}}, // on the apex: (1, 0) 1, (1, 1) 2
    };
    for (const Case& c : cases) {
        start();
        placePlayer(c.player.row, c.player.col);
        // Needed because some enemies start on the player or step onto it; a contact would cost a
        // life and send the player to the apex.
        q.invulnerableTimer = 100.f; // no contact
        q.enemies.push_back({c.enemy.row, c.enemy.col, 0.01f, true});
        // The frame overruns the 0.01 s step timer by 0.04 s. If the overrun were carried over,
        // the timer would end at 0.61 instead of 0.65.
        q.update(0.05f, nullptr);
        ASSERT_EQ(q.enemies.size(), 1u);
        EXPECT_EQ(q.enemies[0].row, c.to.row) << c.enemy.row << "," << c.enemy.col;
        EXPECT_EQ(q.enemies[0].col, c.to.col) << c.enemy.row << "," << c.enemy.col;
        EXPECT_EQ(q.enemies[0].hopTimer, 0.65f); // reset, not carried over
    }
}

TEST_F(QbertModeTest, ContactCostsALifeOnceAFrameAndTheLastEndsTheRunAtOnce) {
    // Two enemies on the player: the first takes a life, the new shield
    // protects from the second.
    start(3);
    placePlayer(4, 2);
    placeEnemy(4, 2);
    placeEnemy(4, 2);
    q.update(kFrame, nullptr);
    EXPECT_EQ(q.lives, 2);
    EXPECT_FALSE(q.finished);
    EXPECT_EQ(q.row, 0);
    EXPECT_EQ(q.col, 0);
    // The shield is still at its full value, so its countdown for this frame ran before the
    // contact.
    EXPECT_FLOAT_EQ(q.invulnerableTimer, 1.5f);
    ASSERT_EQ(q.particles.particles.size(), 684u);
    EXPECT_EQ(q.particles.particles.front().pos, q.tilePos(4, 2));

    // While shielded nothing happens.
    placeEnemy(0, 0);
    q.update(kFrame, nullptr);
    EXPECT_EQ(q.lives, 2);

    // Last life: the run ends at once; later enemies are not processed and
    // dead ones stay in the list this frame.
    start(1);
    placePlayer(6, 2);
    // Placed first, the dead enemy shows that it neither hits the player nor is removed when the
    // run ends in the middle of the enemy loop.
    q.enemies.push_back({1, 0, 5.f, false}); // dead
    placeEnemy(6, 2);
    q.enemies.push_back({2, 1, 5.f, true});
    q.update(kFrame, nullptr);
    EXPECT_TRUE(q.finished);
    EXPECT_FALSE(q.won);
    EXPECT_EQ(q.lives, 0);
    EXPECT_EQ(q.row, 6);
    ASSERT_EQ(q.enemies.size(), 3u);
    // The middle enemy counted down its step timer before it was tested for contact, while the one
    // after it was never reached and keeps exactly 5 s.
    EXPECT_FLOAT_EQ(q.enemies[1].hopTimer, 100.f - kFrame);
    EXPECT_FLOAT_EQ(q.enemies[2].hopTimer, 5.f);

    // Shielded, the enemy spawned on the player's base tile passes; without
    // the shield it hits at once.
    for (const bool shielded : {true, false}) {
        const unsigned seed = 5;
        const std::vector<int> seq = randSequence(seed, 2);
        std::srand(seed);
        start(3);
        // The spawn draws its column first, so the first recorded number tells where the enemy
        // will appear and the player can wait there.
        placePlayer(6, seq[0] % 7);
        q.invulnerableTimer = shielded ? 0.5f : 0.f;
        // Runs out within this frame, so the spawn and the contact test both happen in the single
        // update below.
        q.spawnTimer = 0.001f;
        q.update(kFrame, nullptr);
        EXPECT_EQ(q.lives, shielded ? 3 : 2);
    }
}

TEST_F(QbertModeTest, DeadEnemiesLeaveTheListInOrderAtTheEndOfTheUpdate) {
    start();
    placePlayer(3, 1);
    placeEnemy(6, 0);
    placeEnemy(3, 0); // sprayed
    placeEnemy(6, 5);
    placeEnemy(1, 1); // sprayed
    placeEnemy(6, 6);
    // The spray comes from the held key inside update, so marking and removing are tested together
    // in one call.
    hold({Key::Space});
    q.update(kFrame, nullptr);
    ASSERT_EQ(q.enemies.size(), 3u);
    // Each enemy has its own column, which identifies the survivors and shows that they have kept
    // their order.
    EXPECT_EQ(q.enemies[0].col, 0);
    EXPECT_EQ(q.enemies[1].col, 5);
    EXPECT_EQ(q.enemies[2].col, 6);
    EXPECT_EQ(q.score, 80);
}

// ---------------------------------------------------------------------------
// celebration

TEST_F(QbertModeTest, LastTileCelebratesForOnePointSixSecondsThenPaysTheBonus) {
    start(2);
    q.flipped.assign(28, 1);
    // Leaves one tile unturned, the one the hop below lands on, so that single hop completes the
    // pyramid.
    q.flipped[static_cast<std::size_t>(q.index(1, 0))] = 0;
    SoundFx& sfx = sound();
    const int voice = sfx.nextVoice;
    q.tryHop(1, 0, &sfx);
    // Only the 20 points of the tile so far; the bonus is withheld until the celebration has run
    // out.
    EXPECT_EQ(q.score, 20);
    EXPECT_FLOAT_EQ(q.winTimer, 1.6f);
    EXPECT_EQ(q.particles.particles.size(), 6u + 40u); // the burst, then the confetti
    if (sfx.ready) {
        EXPECT_EQ(soundsPlayedSince(sfx, voice), (std::vector<SoundFx::Id>{SoundFx::Thud, SoundFx::Life}));
    }

    // An enemy on the player and a held chord do nothing meanwhile; nor do
    // hop and shot events.
    q.enemies.push_back({1, 0, 0.01f, true});
    hold({Key::A, Key::W, Key::Space});
    q.spawnTimer = 0.01f;
    int frames = 0;
    // The frame limit stops the loop if the celebration never ends; the checks after it then fail
    // instead of the test hanging.
    while (!q.finished && frames < 200) {
        q.handleEvent(keyEvent(Key::W));
        q.handleEvent(keyEvent(Key::Space));
        q.update(kFrame, &sfx);
        ++frames;
        if (!q.finished) {
            EXPECT_EQ(q.score, 20);
        }
    }
    EXPECT_NEAR(frames, 96, 1); // 1.6 s at 60 frames a second, give or take the float sum
    EXPECT_TRUE(q.finished);
    EXPECT_TRUE(q.won);
    // The 20 points of the last tile plus a bonus of 500.
    EXPECT_EQ(q.score, 520);
    EXPECT_EQ(q.lives, 2);
    EXPECT_EQ(q.row, 1);
    EXPECT_EQ(q.enemies.size(), 1u);
    // The enemy never counted down its 0.01 s, so the enemy loop was skipped throughout; otherwise
    // it would also have taken a life on the player's tile.
    EXPECT_FLOAT_EQ(q.enemies[0].hopTimer, 0.01f);
}

// ---------------------------------------------------------------------------
// events

TEST_F(QbertModeTest, OnlyPressAndStickEventsActAndTheirMovesAreSilent) {
    struct Case {
        const char* name;
        sf::Event event;
        bool hops;
    };
    sf::Event released;
    released.type = sf::Event::KeyReleased;
    released.key = {Key::W, false, false, false, false};
    sf::Event text;
    text.type = sf::Event::TextEntered;
    text.text.unicode = 'w';
    sf::Event moved;
    moved.type = sf::Event::JoystickMoved;
    moved.joystickMove = {0, sf::Joystick::X, 100.f};
    sf::Event buttonUp;
    buttonUp.type = sf::Event::JoystickButtonReleased;
    buttonUp.joystickButton = {0, 3};
    sf::Event mouse;
    mouse.type = sf::Event::MouseMoved;
    mouse.mouseMove = {10, 10};
    // A press is only the trigger: the direction comes from the keys held at that moment. That is
    // why F5, or even W, with D and S down hops down-right.
    const Case cases[] = {
        {"key pressed", keyEvent(Key::W), true},  {"any key pressed", keyEvent(Key::F5), true},
        {"button pressed", buttonEvent(3), true}, {"stick moved", moved, true},
        {"key released", released, false},          {"text", text, false},
        {"button released", buttonUp, false},       {"mouse", mouse, false},
    };
    SoundFx& sfx = sound();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start();
        releaseAll();
        hold({Key::D, Key::S});
        const int voice = sfx.nextVoice;
        q.handleEvent(c.event);
        EXPECT_EQ(q.row, c.hops ? 1 : 0);
        EXPECT_EQ(q.score, c.hops ? 20 : 0);
        // The bank is not handed to handleEvent, so a hop that would thud through update leaves
        // the voice counter alone.
        EXPECT_EQ(sfx.nextVoice, voice);
    }

    // Space completes a hop and sprays in the same event; with the modifier
    // it shoots along the chord and the spray waits for the pause.
    start();
    placePlayer(3, 1);
    placeEnemy(5, 3); // one hop from (4, 2): the spray passes it
    placeEnemy(2, 1); // two hops from (4, 2)
    releaseAll();
    hold({Key::D, Key::S});
    // Space is not among the held keys, so the spray comes from the event itself. It is measured
    // after the hop, from (4, 2).
    q.handleEvent(keyEvent(Key::Space));
    EXPECT_EQ(q.row, 4);
    EXPECT_EQ(q.col, 2);
    EXPECT_TRUE(enemyAliveAt(q, 5, 3));
    EXPECT_FALSE(enemyAliveAt(q, 2, 1));
    EXPECT_EQ(q.score, 20 + 40);

    start();
    placePlayer(3, 1);
    placeEnemy(5, 3); // along the shot
    placeEnemy(3, 0); // two hops away, not along it: the spray would take it
    // D and S are still down from the block above, so together with Enter they make a shot
    // down-right from (3, 1).
    hold({Key::Enter});
    q.handleEvent(keyEvent(Key::Space));
    EXPECT_EQ(q.row, 3);
    EXPECT_FALSE(enemyAliveAt(q, 5, 3));
    // This enemy would fall to a spray, being two hops away. It survives because the shot in the
    // same event has already started the shared pause.
    EXPECT_TRUE(enemyAliveAt(q, 3, 0));
    EXPECT_EQ(q.score, 40);

    // Pad button 0 sprays as Space does.
    start();
    placePlayer(3, 1);
    placeEnemy(3, 0);
    // Without a held direction the button event cannot hop, so the 40 points can only come from
    // the spray.
    releaseAll();
    q.handleEvent(buttonEvent(0));
    EXPECT_EQ(q.score, 40);
}

TEST_F(QbertModeTest, NanOrNegativeFrameTimeCountsAsNone) {
    // Subtracting NaN would turn each timer into NaN, and such a timer compares false with
    // everything and never runs out. A negative step would lengthen the timers instead.
    for (const float dt : {std::numeric_limits<float>::quiet_NaN(), -0.5f, -0.f}) {
        start();
        q.invulnerableTimer = 0.7f;
        q.hopCooldown = 0.1f;
        q.spawnTimer = 0.2f;
        placeEnemy(6, 0);
        q.enemies.back().hopTimer = 0.3f;
        q.update(dt, nullptr);
        // Exact comparison is right here, because a frame without time must not alter even the
        // last bit of a timer.
        EXPECT_EQ(q.invulnerableTimer, 0.7f);
        EXPECT_EQ(q.hopCooldown, 0.1f);
        EXPECT_EQ(q.spawnTimer, 0.2f);
        EXPECT_EQ(q.enemies[0].hopTimer, 0.3f);
        EXPECT_FALSE(q.finished);
    }
}

// ---------------------------------------------------------------------------
// drawing

TEST_F(QbertModeTest, HudLineHintAndBannerFollowTheRunAndTheDevice) {
    q.begin(3);
    // The texts are recorded in drawing order: the status line first, then the hint or the banner.
    auto records = recordDraw();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].text, "PYRAMID  Tiles 1/28  Lives 3  Score+0");
    EXPECT_EQ(records[0].pos, sf::Vector2f(6.f, 4.f));
    EXPECT_EQ(records[0].size, 10.f);
    EXPECT_EQ(records[0].color, sf::Color(240, 230, 255));
    EXPECT_EQ(records[1].text, "AW/DW/AS/DS hop  Enter+chord fire  Space spray  Esc bail");
    EXPECT_EQ(records[1].pos, sf::Vector2f(6.f, 346.f));
    EXPECT_EQ(records[1].size, 8.f);
    EXPECT_EQ(records[1].color, sf::Color(200, 180, 220));

    // The hint names the controls of the device in use, so plugging in the pad is enough to change
    // the second text.
    plugPad();
    q.lives = 2;
    q.score = 140;
    q.flipped.assign(28, 1);
    // One tile of 28 is set back, so the line has to count the turned tiles: 27.
    q.flipped[5] = 0;
    records = recordDraw();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].text, "PYRAMID  Tiles 27/28  Lives 2  Score+140");
    EXPECT_EQ(records[1].text, "D-pad/stick hop  RB+chord fire  A spray  B bail");

    // The banner replaces the hint, centred.
    q.winTimer = 0.f;
    records = recordDraw();
    ASSERT_EQ(records.size(), 2u);
    // The escapes are the three UTF-8 bytes of a long dash, which keeps the text independent of
    // the encoding the source is read in.
    const std::string banner = "PYRAMID PURPLE \xE2\x80\x94 LAUNCH!";
    EXPECT_EQ(records[1].text, banner);
    EXPECT_EQ(records[1].pos.y, 150.f);
    // Rounded down to a whole pixel, so the centred text does not start between two.
    EXPECT_EQ(records[1].pos.x, std::floor((640.f - VectorFont::measureWidth(banner, 16.f)) / 2.f));
    EXPECT_EQ(records[1].size, 16.f);
    EXPECT_EQ(records[1].color, sf::Color(220, 160, 255));
}

TEST_F(QbertModeTest, PixelsShowTilesEnemiesTheReachRingAndTheBlinkingPlayer) {
    struct Case {
        float invulnerable;
        bool playerShown;
    };
    // The values fit a blink by whole tenths of a second left: 1 and 9 show the player, 2 and 10
    // hide it. At zero there is no shield, so the player is shown although zero is even.
    const Case cases[] = {{0.f, true}, {0.15f, true}, {0.25f, false}, {0.95f, true}, {1.0f, false}};
    for (const Case& c : cases) {
        start();
        placePlayer(3, 1);
        // The tile under the player is turned so that a hidden player reveals the turned colour,
        // which differs clearly from the player's own.
        q.flipped[static_cast<std::size_t>(q.index(3, 1))] = 1;
        q.invulnerableTimer = c.invulnerable;
        placeEnemy(5, 3); // two hops: ringed
        placeEnemy(6, 0); // three hops
        const sf::Image image = renderImage(640, 360, [&](sf::RenderTarget& t) { q.draw(t); });
        const sf::Vector2f player = q.tilePos(3, 1);
        // Sampled 2 px below the tile centre; the cast drops the fraction, so (306, 115.52) reads
        // pixel (306, 115).
        const sf::Color atPlayer =
            image.getPixel(static_cast<unsigned>(player.x), static_cast<unsigned>(player.y + 2.f));
        EXPECT_EQ(colorNear(atPlayer, sf::Color(80, 220, 255)), c.playerShown) << c.invulnerable;
        EXPECT_EQ(colorNear(atPlayer, sf::Color(160, 70, 220)), !c.playerShown) << c.invulnerable;

        const sf::Vector2f unturned = q.tilePos(2, 2);
        EXPECT_TRUE(
            colorNear(image.getPixel(static_cast<unsigned>(unturned.x), static_cast<unsigned>(unturned.y)),
                      sf::Color(220, 180, 70)));
        for (const Tile t : {Tile{5, 3}, Tile{6, 0}}) {
            const sf::Vector2f e = q.tilePos(t.row, t.col);
            EXPECT_TRUE(colorNear(image.getPixel(static_cast<unsigned>(e.x), static_cast<unsigned>(e.y)),
                                  sf::Color(255, 80, 80)));
        }
        // The ring crosses the row line 11 px left of the enemy's centre.
        auto ringAt = [&](Tile t) {
            const sf::Vector2f e = q.tilePos(t.row, t.col);
            // Three neighbouring pixels are tried, since rounding and the line's soft edge can
            // shift the ring's brightest pixel slightly.
            for (int dx = 10; dx <= 12; ++dx) {
                const sf::Color p = image.getPixel(static_cast<unsigned>(e.x - static_cast<float>(dx)),
                                                   static_cast<unsigned>(e.y));
                // Pale yellow: red and green high, blue clearly lower. The enemy's own red fails
                // on green.
                if (p.r > 200 && p.g > 200 && p.b < 170)
                    return true;
            }
            return false;
        };
        EXPECT_TRUE(ringAt({5, 3}));
        EXPECT_FALSE(ringAt({6, 0}));
        // The backdrop's top-left corner.
        EXPECT_TRUE(colorNear(image.getPixel(1, 1), sf::Color(20, 10, 40)));
        // The lower edge is darker than the upper one, so both ends have to be checked.
        EXPECT_TRUE(colorNear(image.getPixel(1, 358), sf::Color(8, 6, 18)));
    }
}

// ---------------------------------------------------------------------------
// soak

TEST_F(QbertModeTest, SoakOfRandomKeysButtonsSticksAndPlugsKeepsTheRunSound) {
    // A fixed seed makes each run repeat the same input on a given platform, so a failing frame
    // number can be reached again.
    std::srand(20240610);
    const std::vector<Key> keys = {Key::Left,   Key::Right,    Key::Up, Key::Down,  Key::A,
                                   Key::D,      Key::W,        Key::S,  Key::Space, Key::Enter,
                                   Key::Escape, Key::LControl, Key::X};
    const int frames = soakFrames(20000);
    int runs = 0;
    QbertWatch watch;
    sf::RenderTexture texture;
    ASSERT_TRUE(texture.create(640, 360));
    q.begin(3);
    watch.start(q);
    for (int f = 0; f < frames; ++f) {
        // A run can end by winning, by losing the last life or by being left, and each end leads
        // to a new one.
        if (!q.active || q.finished) {
            q.dismiss();
            q.begin(std::rand() % 7 - 1); // -1 to 5: at least one life
            // The watcher is restarted with each run, because score, tiles and lives jump back in
            // a way that it could otherwise take for an error.
            watch.start(q);
            ++runs;
        }
        for (const sf::Event& event : randomInputFrame(pad, keys))
            q.handleEvent(event);
        // Runs after the events and before the update, so that a pad plugged in or pulled out this
        // frame is noticed before the held controls are read.
        Pad::update();
        // About one frame in fifty lasts 50 ms, three times the usual length, so timers also
        // overrun by larger amounts.
        const float dt = (std::rand() % 50 == 0) ? 0.05f : kFrame;
        q.update(dt, nullptr);

        // A fatal failure inside a helper only leaves that helper. This wrapper ends the test too,
        // so the frame number printed belongs to the first broken state.
        ASSERT_NO_FATAL_FAILURE(watch.check(q)) << "frame " << f;
        if (f % 16 == 0) {
            texture.clear(sf::Color::Magenta);
            q.draw(texture);
        }
    }
    // Shows that the input really brought runs to an end; otherwise the soak could pass while
    // sitting in a single run.
    EXPECT_GT(runs, 3);
}
