// Items: the roll by place, the eight effects, peels and shells on the
// track, item boxes and coins.
#include "minigames/KartTestKit.h"

#include "support/SoundLog.h"

#include "actors/VectorMath.h"
#include "support/RandTrace.h"

#include <algorithm>
#include <cmath>
#include <vector>

// A race with the computer karts parked and nothing on the track; the world
// items move over a hand-made grid of road (100 x 100 cells of 3 units)
// where a test builds its walls.
class KartItems : public KartTest {
protected:
    // Some tests call this again inside their loops to get a fresh race for each case. The player
    // is put far outside so that items and pickups near the origin do not touch it unless a test
    // moves it.
    void SetUp() override {
        KartTest::SetUp();
        beginSeeded(12);
        runCountdown();
        parkRivals();
        mode.trackCoins.clear();
        mode.itemBoxes.clear();
        mode.worldItems.clear();
        player().pos = {-500.f, -500.f};
    }
    // Only the grid is replaced; waypoints and driving lines still belong to the real track. The
    // new world is 300 x 300 units, and SetUp puts the real grid back, so this has to come after
    // it.
    void flatWorld() {
        mode.gridWidth = mode.gridHeight = 100;
        mode.cellSize = 3.f;
        mode.cells.assign(100 * 100, Cell::Road);
    }
    // Cell x covers 3x to 3x + 3 units: wall(20, y) stands from 60 to 63.
    void wall(int x, int y) { mode.cells[static_cast<std::size_t>(x + 100 * y)] = Cell::Barrier; }
    // The result points into the vector and is good only until the next add, which may move the
    // elements. The default owner is a computer kart, so hits score nothing. Zero velocity makes
    // the item a resting one.
    WorldItem& add(KartItem item, sf::Vector2f pos, sf::Vector2f vel, float life, int owner = 1) {
        WorldItem w;
        w.item = item;
        w.pos = pos;
        w.vel = vel;
        w.life = life;
        w.owner = owner;
        w.bouncesLeft = item == KartItem::Bounce ? 5 : 0;
        w.resting = vel == sf::Vector2f();
        mode.worldItems.push_back(w);
        return mode.worldItems.back();
    }
    // A computer kart standing still at pos.
    Kart& standing(std::size_t index, sf::Vector2f pos) {
        Kart& k = mode.karts[index];
        // Replaces the whole kart, which wipes timers, item, progress and the finished flag of a
        // previous case.
        k = Kart{};
        k.pos = pos;
        k.coins = 5;
        k.isPlayer = index == 0;
        return k;
    }
};

// The roll is predicted from the first draw of each seed. The bounds add up: in second place a
// draw of 72 is past 25 and 50 but below 75, so it is a BOOST. Place 0 counts as first, and places
// past 4 as fourth.
TEST_F(KartItems, RollByPlace) {
    // Items by place for c = rand() % 100, as upper bounds of each range.
    struct Range {
        int below;
        KartItem item;
    };
    const std::vector<Range> first = {
        {40, KartItem::Peel}, {70, KartItem::Bounce}, {90, KartItem::Coin}, {100, KartItem::Boost}};
    const std::vector<Range> second = {{25, KartItem::Peel},
                                       {50, KartItem::Bounce},
                                       {75, KartItem::Boost},
                                       {90, KartItem::Seeker},
                                       {100, KartItem::Hop}};
    const std::vector<Range> third = {{20, KartItem::Bounce}, {45, KartItem::Boost}, {70, KartItem::Seeker},
                                      {85, KartItem::Hop},    {95, KartItem::Aura},  {100, KartItem::Storm}};
    const std::vector<Range> fourth = {{15, KartItem::Boost}, {35, KartItem::Seeker},
                                       {55, KartItem::Aura},  {75, KartItem::Storm},
                                       {90, KartItem::Hop},   {100, KartItem::Bounce}};
    struct Case {
        int place;
        const std::vector<Range>* table;
    };
    const Case cases[] = {{0, &first}, {1, &first}, {2, &second}, {3, &third}, {4, &fourth}, {7, &fourth}};
    for (const Case& c : cases) {
        // One counter per item value, 0 to 8, with None at 0.
        std::vector<int> seen(9, 0);
        for (unsigned seed = 1; seed <= 400; ++seed) {
            const int draw = randSequence(seed, 1)[0] % 100;
            KartItem want = KartItem::None;
            for (const Range& r : *c.table) {
                if (draw < r.below) {
                    want = r.item;
                    break;
                }
            }
            std::srand(seed);
            ASSERT_EQ(mode.rollItemForPlace(c.place), want) << "place " << c.place << " c " << draw;
            ++seen[static_cast<std::size_t>(want)];
            // A roll has to take exactly one draw. A second one would shift all random results
            // after it, such as the predicted rolls of the item boxes.
            if (seed <= 10) {
                EXPECT_EQ(drawsUsed(
                              seed, [&] { mode.rollItemForPlace(c.place); }, 10),
                          1);
            }
        }
        // Without this a table row could go untested, if none of the 400 seeds had landed in it.
        for (const Range& r : *c.table)
            EXPECT_GT(seen[static_cast<std::size_t>(r.item)], 0) << "place " << c.place;
    }
}

TEST_F(KartItems, NamesOfTheItems) {
    const char* names[] = {"", "PEEL", "BOUNCE", "SEEKER", "BOOST", "AURA", "STORM", "HOP", "COIN"};
    // The position in the list is the item's numeric value, so a reordered enum fails here.
    for (int i = 0; i <= 8; ++i)
        EXPECT_STREQ(KartMode::itemName(static_cast<KartItem>(i)), names[i]);
    // Values outside the enum get an empty name too, rather than reading past the end of a table.
    EXPECT_STREQ(KartMode::itemName(static_cast<KartItem>(9)), "");
    EXPECT_STREQ(KartMode::itemName(static_cast<KartItem>(200)), "");
}

// The item is decided and stored the moment it is granted; the roulette merely holds back its use.
// A use during the roulette is spent on stopping it.
TEST_F(KartItems, RouletteDelaysTheUseOnly) {
    Kart& p = player();
    mode.grantItem(p, KartItem::Storm);
    EXPECT_TRUE(p.rouletteActive);
    EXPECT_EQ(p.rouletteTimer, 1.1f);
    EXPECT_EQ(p.roulettePhase, 0.f);
    EXPECT_EQ(p.item, KartItem::Storm);
    mode.grantItem(p, KartItem::Boost); // already one
    EXPECT_EQ(p.item, KartItem::Storm);
    // A use while it runs stops it and keeps the item.
    mode.tryUseItem(p, false, nullptr);
    EXPECT_FALSE(p.rouletteActive);
    EXPECT_EQ(p.rouletteTimer, 0.f);
    EXPECT_EQ(p.item, KartItem::Storm);
    // The flash is the visible part of a STORM, so 0 shows that the first use only stopped the
    // roulette. The second one works at once, which means the first started no cooldown.
    EXPECT_EQ(mode.flashTimer, 0.f);
    mode.tryUseItem(p, false, nullptr);
    EXPECT_EQ(p.item, KartItem::None);
    EXPECT_EQ(mode.flashTimer, 0.55f);

    // Left alone it runs down in 1.1 s, turning its phase 14 per second.
    Kart& k = mode.karts[1];
    mode.grantItem(k, KartItem::Hop);
    float t = 0.f;
    while (k.rouletteActive && t < 2.f) {
        // 66 frames bring the roulette to its end and the phase to about 14 x 1.1 = 15.4. The loop
        // ends on the frame it stops, so the item is still held.
        mode.updateKart(k, kFrame, true, nullptr);
        t += kFrame;
    }
    EXPECT_NEAR(t, 1.1f, 1.5f * kFrame);
    EXPECT_NEAR(k.roulettePhase, 14.f * t, 1e-3f);
    EXPECT_EQ(k.item, KartItem::Hop);
}

// Each item is used once by the player in a fresh race with three others: a plain kart, one under
// an aura and one that has finished. That trio shows whom a STORM spares; the other items leave
// them unchecked.
TEST_F(KartItems, Effects) {
    SoundFx sfx;
    struct Case {
        KartItem item;
        SoundFx::Id sound;
    };
    const Case cases[] = {{KartItem::Boost, SoundFx::Powerup}, {KartItem::Aura, SoundFx::Life},
                          {KartItem::Storm, SoundFx::Beam},    {KartItem::Hop, SoundFx::Hyperspace},
                          {KartItem::Coin, SoundFx::Powerup},  {KartItem::Peel, SoundFx::Shoot},
                          {KartItem::Bounce, SoundFx::Shoot},  {KartItem::Seeker, SoundFx::Missile}};
    for (const Case& c : cases) {
        SCOPED_TRACE(KartMode::itemName(c.item));
        SetUp();
        Kart& p = player();
        p.pos = {600.f, 600.f};
        // A short boost is already running, so the checks show that BOOST sets the timer to 1.15
        // rather than adding to it, and that AURA lifts it to 1.
        p.boostTimer = 0.3f;
        p.coins = 3;
        Kart& slow = standing(1, {900.f, 900.f});
        slow.speed = 100.f;
        Kart& shielded = standing(2, {950.f, 900.f});
        shielded.speed = 100.f;
        shielded.auraTimer = 2.f;
        Kart& done = standing(3, {1000.f, 900.f});
        done.speed = 100.f;
        done.finished = true;
        p.item = c.item;
        const int scoreBefore = mode.score;
        // Remembers which voice comes next, so that just the sounds started by this use are looked
        // at.
        const int fromVoice = sfx.nextVoice;
        mode.tryUseItem(p, false, &sfx);
        EXPECT_EQ(p.item, KartItem::None);
        EXPECT_EQ(p.itemCooldown, 0.25f);
        // Sounds are compared only when the sound effects came up; the rest of the test runs
        // without them.
        if (sfx.ready) {
            const std::vector<SoundFx::Id> played = soundsPlayedSince(sfx, fromVoice);
            ASSERT_EQ(played.size(), 1u);
            EXPECT_EQ(played[0], c.sound);
        }
        switch (c.item) {
        case KartItem::Boost:
            EXPECT_EQ(p.boostTimer, 1.15f);
            break;
        case KartItem::Aura:
            EXPECT_EQ(p.auraTimer, 5.5f);
            EXPECT_EQ(p.invulnTimer, 5.5f);
            EXPECT_EQ(p.boostTimer, 1.f);
            break;
        // The other karts slow to 0.4 of their speed and are under the storm for 6.5 s. The user,
        // finished karts and karts with an aura are left out.
        case KartItem::Storm:
            EXPECT_EQ(mode.flashTimer, 0.55f);
            EXPECT_EQ(slow.stormTimer, 6.5f);
            EXPECT_FLOAT_EQ(slow.speed, 40.f);
            EXPECT_EQ(shielded.stormTimer, 0.f);
            EXPECT_EQ(shielded.speed, 100.f);
            EXPECT_EQ(done.stormTimer, 0.f);
            EXPECT_EQ(p.stormTimer, 0.f);
            break;
        case KartItem::Hop:
            EXPECT_EQ(p.hopTimer, 0.55f);
            EXPECT_EQ(p.hopHeight, 1.f);
            break;
        case KartItem::Coin:
            EXPECT_EQ(p.coins, 5);
            EXPECT_EQ(mode.score, scoreBefore + 10);
            break;
        // Peel, shell and seeker only have to put one item into the world here; where and how fast
        // is checked in SpawnTable.
        default:
            EXPECT_EQ(mode.worldItems.size(), 1u);
            break;
        }
    }
}

// The item adds two coins but stops at 15, while coins on the track go up to 18. A plain minimum
// of coins + 2 and 15 would take three coins from a kart holding 18, so counts above 15 have to be
// left as they are.
TEST_F(KartItems, CoinFillsUpToFifteenAndNeverTakesAny) {
    struct Case {
        int before, after;
    };
    for (const Case c : {Case{0, 2}, Case{13, 15}, Case{14, 15}, Case{15, 15}, Case{16, 16}, Case{18, 18}}) {
        Kart& k = mode.karts[1];
        k = Kart{};
        k.coins = c.before;
        k.item = KartItem::Coin;
        const int score = mode.score;
        mode.tryUseItem(k, false, nullptr);
        EXPECT_EQ(k.coins, c.after) << c.before;
        EXPECT_EQ(mode.score, score); // points only for the player
    }
}

TEST_F(KartItems, NoUseWhileCoolingSpinningRecoveringOrFinished) {
    for (int guard = 0; guard < 4; ++guard) {
        Kart& k = mode.karts[1];
        k = Kart{};
        k.item = KartItem::Boost;
        // A use that got past the guards would stop the roulette first. Its still running shows
        // that the guards are tested before anything is changed.
        k.rouletteActive = true;
        k.itemCooldown = guard == 0 ? 0.1f : 0.f;
        k.spinning = guard == 1;
        k.recoverTimer = guard == 2 ? 0.3f : 0.f;
        k.finished = guard == 3;
        mode.tryUseItem(k, false, nullptr);
        EXPECT_TRUE(k.rouletteActive) << guard;
        EXPECT_EQ(k.item, KartItem::Boost) << guard;
        EXPECT_EQ(k.boostTimer, 0.f) << guard;
    }
    Kart& k = mode.karts[1];
    k = Kart{};
    mode.tryUseItem(k, false, nullptr); // nothing held: nothing happens
    EXPECT_EQ(k.itemCooldown, 0.f);
}

// A dropped item lies 16 behind the kart without speed; a thrown one starts 14 ahead and flies
// along the heading. A shell gets its five bounces only when thrown. A reversed peel lives just
// 2.5 s, against 14 s for a dropped one.
TEST_F(KartItems, SpawnTable) {
    struct Case {
        const char* name;
        KartItem item;
        bool reverse;
        float ahead; // units along the heading from the kart
        float speed, life;
        int bounces;
        bool resting;
    };
    const Case cases[] = {
        {"a peel is dropped behind", KartItem::Peel, false, -16.f, 0.f, 14.f, 0, true},
        {"a reversed peel is thrown ahead", KartItem::Peel, true, 14.f, 120.f, 2.5f, 0, false},
        {"a shell is thrown ahead", KartItem::Bounce, false, 14.f, 175.f, 14.f, 5, false},
        {"a reversed shell is dropped behind", KartItem::Bounce, true, -16.f, 0.f, 14.f, 0, true},
        {"a seeker flies ahead", KartItem::Seeker, false, 14.f, 175.f, 5.f, 0, false},
        {"a seeker ignores reverse", KartItem::Seeker, true, 14.f, 175.f, 5.f, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mode.worldItems.clear();
        Kart& k = standing(2, {500.f, 500.f});
        // A heading off both axes, so that swapped or missing sine and cosine parts would show in
        // position and velocity.
        k.heading = 0.7f;
        k.progress = 0.4f;
        Kart& rival = standing(3, {800.f, 800.f});
        // Further along than the user, which makes this kart the one the seeker picks.
        rival.progress = 0.5f;
        k.item = c.item;
        mode.tryUseItem(k, c.reverse, nullptr);
        ASSERT_EQ(mode.worldItems.size(), 1u);
        const WorldItem& w = mode.worldItems[0];
        const sf::Vector2f u = headingVector(0.7f);
        EXPECT_EQ(w.item, c.item);
        EXPECT_NEAR(w.pos.x, 500.f + c.ahead * u.x, 1e-3f);
        EXPECT_NEAR(w.pos.y, 500.f + c.ahead * u.y, 1e-3f);
        EXPECT_NEAR(w.vel.x, c.speed * u.x, 1e-3f);
        EXPECT_NEAR(w.vel.y, c.speed * u.y, 1e-3f);
        EXPECT_EQ(w.life, c.life);
        EXPECT_EQ(w.bouncesLeft, c.bounces);
        EXPECT_EQ(w.resting, c.resting);
        EXPECT_EQ(w.owner, 2);
        EXPECT_TRUE(w.active);
        EXPECT_EQ(w.age, 0.f);
        EXPECT_EQ(w.target, c.item == KartItem::Seeker ? 3 : -1);
    }
}

// The target is the unfinished kart with the smallest lead in progress, wherever it is on the map.
// Only when nobody leads the kart does position count: then it is the nearest one at least 8 units
// ahead along the heading, and -1 if there is none. That is why 10 ahead beats 30, and 7 is too
// close.
TEST_F(KartItems, NearestRivalAhead) {
    struct Kt {
        float progress;
        sf::Vector2f pos;
        bool finished;
    };
    struct Case {
        const char* name;
        Kt k[4];
        int want; // for kart 0 heading along +x from (500, 500)
    };
    const Case cases[] = {
        {"the smallest lead",
         {{0.5f, {500, 500}, false}, {0.9f, {0, 0}, false}, {0.6f, {0, 0}, false}, {0.4f, {0, 0}, false}},
         2},
        {"a tie: the lower index",
         {{0.5f, {500, 500}, false}, {0.6f, {0, 0}, false}, {0.6f, {0, 0}, false}, {0.7f, {0, 0}, false}},
         1},
        {"finished karts are no target",
         {{0.5f, {500, 500}, false}, {0.9f, {0, 0}, false}, {0.6f, {0, 0}, true}, {0.4f, {0, 0}, false}},
         1},
        {"leading: the nearest 8 or more ahead",
         {{0.9f, {500, 500}, false},
          {0.1f, {530, 500}, false},
          {0.2f, {510, 500}, false},
          {0.3f, {507, 500}, false}},
         2},
        {"leading, nobody ahead",
         {{0.9f, {500, 500}, false},
          {0.1f, {400, 500}, false},
          {0.2f, {507.9f, 500}, false},
          {0.3f, {500, 900}, false}},
         -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (std::size_t i = 0; i < 4; ++i) {
            Kart& k = standing(i, c.k[i].pos);
            k.progress = c.k[i].progress;
            k.finished = c.k[i].finished;
            k.heading = 0.f;
        }
        EXPECT_EQ(mode.nearestRivalAhead(player()), c.want);
    }
}

// The walls stand at 30 to 33 and 150 to 153, so the shell crosses about 117 units at 2.9 a frame,
// some 40 frames each way. Five bounces and a sixth contact take around 220 frames, far fewer than
// the 840 of its life, so it must have ended at the wall.
TEST_F(KartItems, ShellBouncesFiveTimesThenBreaks) {
    flatWorld();
    for (int y = 0; y < 100; ++y) {
        wall(10, y);
        wall(50, y);
    }
    add(KartItem::Bounce, {90.f, 150.f}, {175.f, 0.f}, 14.f);
    int flips = 0;
    float lastVx = 175.f;
    int frames = 0;
    // 60 x 14 frames are the shell's whole life, which also keeps the loop from running on.
    while (!mode.worldItems.empty() && frames < 60 * 14) {
        mode.updateWorldItems(kFrame, nullptr);
        ++frames;
        if (mode.worldItems.empty())
            break;
        const WorldItem& w = mode.worldItems[0];
        // Any change of vx counts as a bounce, so the test would also fail if a shell lost speed
        // in flight.
        if (w.vel.x != lastVx) {
            ++flips;
            lastVx = w.vel.x;
            EXPECT_EQ(w.bouncesLeft, 5 - flips);
            // After a bounce the shell must be out of the wall, or the next frame would count
            // another contact.
            EXPECT_EQ(mode.cellAt(w.pos), Cell::Road);
        }
        EXPECT_EQ(w.vel.y, 0.f);
    }
    EXPECT_EQ(flips, 5);
    EXPECT_TRUE(mode.worldItems.empty()) << "gone at the sixth contact";
    EXPECT_LT(frames, 60 * 14) << "before its life ran out";
}

TEST_F(KartItems, ShellIntoACornerTurnsBack) {
    flatWorld();
    wall(20, 20);
    // The step of about 2.06 on each axis ends in the wall cell from 60 to 63. Moving along x
    // alone or y alone would end on road, so neither axis is blocked by itself and both have to
    // turn.
    const sf::Vector2f start(59.7f, 59.7f);
    const float s = 175.f / std::sqrt(2.f);
    add(KartItem::Bounce, start, {s, s}, 14.f);
    mode.updateWorldItems(kFrame, nullptr);
    ASSERT_EQ(mode.worldItems.size(), 1u);
    const WorldItem& w = mode.worldItems[0];
    EXPECT_FLOAT_EQ(w.vel.x, -s);
    EXPECT_FLOAT_EQ(w.vel.y, -s);
    // Turning both components costs one bounce, not two.
    EXPECT_EQ(w.bouncesLeft, 4);
    // The shell already moves by the turned velocity in the frame of the contact.
    EXPECT_NEAR(w.pos.x, start.x - s * kFrame, 1e-4f);
    EXPECT_NEAR(w.pos.y, start.y - s * kFrame, 1e-4f);
    // Along a wall only the component into it turns.
    for (int y = 0; y < 100; ++y)
        wall(40, y);
    mode.worldItems.clear();
    // From 119 the step reaches 121.06, inside the wall at 120 to 123, while y stays free.
    add(KartItem::Bounce, {119.f, 60.f}, {s, s}, 14.f);
    mode.updateWorldItems(kFrame, nullptr);
    EXPECT_FLOAT_EQ(mode.worldItems[0].vel.x, -s);
    EXPECT_FLOAT_EQ(mode.worldItems[0].vel.y, s);
}

TEST_F(KartItems, PeelsAndSeekersBreakAtTheFirstWall) {
    flatWorld();
    for (int y = 0; y < 100; ++y)
        wall(20, y);
    for (const KartItem item : {KartItem::Peel, KartItem::Seeker}) {
        mode.worldItems.clear();
        // One step of 2.9 from 59 ends inside the wall that begins at 60, so a single frame
        // decides. Neither kind has bounces to spend.
        add(item, {59.f, 150.f}, {175.f, 0.f}, 5.f);
        mode.updateWorldItems(kFrame, nullptr);
        EXPECT_TRUE(mode.worldItems.empty()) << static_cast<int>(item);
    }
}

TEST_F(KartItems, ThrownPeelComesToRest) {
    flatWorld();
    add(KartItem::Peel, {30.f, 150.f}, {120.f, 0.f}, 2.5f);
    int frames = 0;
    // 150 frames are the whole life of 2.5 s, so the loop never reads the list after the peel has
    // gone.
    while (!mode.worldItems[0].resting && frames < 150) {
        mode.updateWorldItems(kFrame, nullptr);
        ++frames;
    }
    const WorldItem& w = mode.worldItems[0];
    ASSERT_TRUE(w.resting);
    EXPECT_EQ(w.vel, sf::Vector2f());
    // 120 x (1 - 1.8 dt)^k falls below 20 after 59 frames.
    EXPECT_EQ(frames, 59);
    const sf::Vector2f at = w.pos;
    for (int i = 0; i < 30; ++i)
        mode.updateWorldItems(kFrame, nullptr);
    EXPECT_EQ(mode.worldItems[0].pos, at);
    // It lies until its 2.5 s are over.
    for (int i = 0; i < 100; ++i)
        mode.updateWorldItems(kFrame, nullptr);
    EXPECT_TRUE(mode.worldItems.empty());
}

// A seeker turns toward its target a little each frame and may gain speed on the way, up to 1.15 x
// 175 = 201.25. The target is about 246 units away, and 40 frames at top speed cover only 134, so
// the seeker is still flying when the target finishes.
TEST_F(KartItems, SeekerHomesAtMostAt201) {
    flatWorld();
    Kart& target = standing(1, {250.f, 40.f});
    WorldItem& w = add(KartItem::Seeker, {30.f, 150.f}, {175.f, 0.f}, 5.f, 0);
    // Set by hand, since add() does not go through the choice of target that a thrown seeker gets.
    w.target = 1;
    float fastest = 0.f;
    sf::Vector2f vel;
    for (int i = 0; i < 40 && !mode.worldItems.empty(); ++i) {
        mode.updateWorldItems(kFrame, nullptr);
        if (mode.worldItems.empty())
            break;
        vel = mode.worldItems[0].vel;
        fastest = std::max(fastest, vectorLength(vel));
    }
    EXPECT_LE(fastest, 201.25f + 1e-3f);
    EXPECT_GT(fastest, 200.f);
    EXPECT_LT(vel.y, -50.f) << "turned toward the target";
    // The target finishes: it flies straight on.
    target.finished = true;
    ASSERT_FALSE(mode.worldItems.empty());
    // Compared for exact equality: with the target finished not even a small correction may
    // remain.
    const sf::Vector2f straight = mode.worldItems[0].vel;
    mode.updateWorldItems(kFrame, nullptr);
    EXPECT_EQ(mode.worldItems[0].vel, straight);
    // Without a target it flies straight too.
    mode.worldItems.clear();
    add(KartItem::Seeker, {30.f, 150.f}, {175.f, 0.f}, 5.f).target = -1;
    mode.updateWorldItems(kFrame, nullptr);
    EXPECT_EQ(mode.worldItems[0].vel, sf::Vector2f(175.f, 0.f));
}

TEST_F(KartItems, ShellsClearPeelsAndRestingShells) {
    flatWorld();
    add(KartItem::Peel, {100.f, 150.f}, {}, 14.f);
    add(KartItem::Peel, {100.f, 163.f}, {}, 14.f); // 13 off the line of flight
    add(KartItem::Bounce, {88.f, 150.f}, {175.f, 0.f}, 14.f);
    // After its step the shell is at 90.9, or 9.1 from the first peel and inside the clearing
    // distance of 12. The second peel is 13 to the side and can never come that close. The shell
    // itself survives.
    mode.updateWorldItems(kFrame, nullptr);
    ASSERT_EQ(mode.worldItems.size(), 2u);
    EXPECT_EQ(mode.worldItems[0].pos, sf::Vector2f(100.f, 163.f));
    EXPECT_EQ(mode.worldItems[1].item, KartItem::Bounce);
    // Two dropped shells within 12 of each other: the earlier clears the other.
    mode.worldItems.clear();
    add(KartItem::Bounce, {100.f, 150.f}, {}, 14.f);
    add(KartItem::Bounce, {105.f, 150.f}, {}, 14.f);
    mode.updateWorldItems(kFrame, nullptr);
    ASSERT_EQ(mode.worldItems.size(), 1u);
    EXPECT_EQ(mode.worldItems[0].pos, sf::Vector2f(100.f, 150.f));
    // A flying shell is no target of another shell.
    mode.worldItems.clear();
    add(KartItem::Bounce, {100.f, 150.f}, {175.f, 0.f}, 14.f);
    add(KartItem::Seeker, {100.f, 156.f}, {175.f, 0.f}, 5.f);
    // The two fly 6 apart, well within 12, but moving items do not clear each other.
    mode.updateWorldItems(kFrame, nullptr);
    EXPECT_EQ(mode.worldItems.size(), 2u);
}

TEST_F(KartItems, ItemsKeepInsideTheWorld) {
    flatWorld();
    add(KartItem::Peel, {2.f, 299.f}, {}, 14.f);
    mode.updateWorldItems(kFrame, nullptr);
    // Items keep 4 units from the edge of the 300 x 300 world, against 8 for karts, so 2 becomes 4
    // and 299 becomes 296.
    EXPECT_EQ(mode.worldItems[0].pos, sf::Vector2f(4.f, 296.f));
}

// An item hits within 18 units, or within 18 x 0.7 = 12.6 when a STORM has shrunk the kart. An
// aura or protection stops the spin but still uses the item up, and the player's own item scores
// 25 either way. A kart in the air is passed over and the item stays.
TEST_F(KartItems, HitsOnKarts) {
    struct Case {
        const char* name;
        float distance;
        float storm, aura, invuln, hop;
        int owner;
        bool gone, spun;
        int points;
    };
    const Case cases[] = {
        {"within 18", 17.9f, 0, 0, 0, 0, 1, true, true, 0},
        {"just beyond 18", 18.1f, 0, 0, 0, 0, 1, false, false, 0},
        {"a STORM-shrunk kart within 12.6", 12.5f, 1, 0, 0, 0, 1, true, true, 0},
        {"a STORM-shrunk kart beyond 12.6", 12.7f, 1, 0, 0, 0, 1, false, false, 0},
        {"an aura destroys it", 5.f, 0, 2, 2, 0, 1, true, false, 0},
        {"protection uses it up", 5.f, 0, 0, 2, 0, 1, true, false, 0},
        {"the player's item scores 25", 5.f, 0, 0, 0, 0, 0, true, true, 25},
        {"also on a protected kart", 5.f, 0, 0, 2, 0, 0, true, false, 25},
        {"airborne karts pass over", 5.f, 0, 0, 0, 0.2f, 0, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        // Has to follow SetUp, which brings back the real track.
        flatWorld();
        Kart& k = standing(2, {150.f, 150.f});
        k.stormTimer = c.storm;
        k.auraTimer = c.aura;
        k.invulnTimer = c.invuln;
        k.hopTimer = c.hop;
        // The owner is kart 0 or 1 and the kart under test is 2, so the sparing of an item's owner
        // does not enter here.
        WorldItem& w = add(KartItem::Peel, {150.f + c.distance, 150.f}, {}, 14.f, c.owner);
        w.age = 7.f;
        // Read after SetUp, because the new race has its own score.
        const int score = mode.score;
        mode.updateWorldItems(kFrame, nullptr);
        EXPECT_EQ(mode.worldItems.empty(), c.gone);
        EXPECT_EQ(k.spinning, c.spun);
        EXPECT_EQ(mode.score, score + c.points);
    }
}

TEST_F(KartItems, OwnerIsSparedForTheFirstSecondsOfEveryItem) {
    flatWorld();
    for (const KartItem item : {KartItem::Peel, KartItem::Bounce, KartItem::Seeker}) {
        SCOPED_TRACE(KartMode::itemName(item));
        mode.worldItems.clear();
        Kart& owner = standing(1, {150.f, 150.f});
        Kart& other = standing(2, {250.f, 150.f});
        WorldItem& a = add(item, {150.f, 150.f}, {}, 5.f, 1);
        // Written before the second add, which may move the elements and leave this reference
        // dangling.
        a.resting = true;
        WorldItem& b = add(item, {250.f, 150.f}, {}, 5.f, 1);
        b.resting = true;
        // Another kart is hit at once; the owner only from 0.8 s on.
        mode.updateWorldItems(kFrame, nullptr);
        EXPECT_TRUE(other.spinning);
        EXPECT_FALSE(owner.spinning);
        ASSERT_EQ(mode.worldItems.size(), 1u);
        // One update has already run above, so the clock starts at one frame. The owner should be
        // hit after about 48 frames.
        float t = kFrame;
        while (!owner.spinning && t < 2.f) {
            mode.updateWorldItems(kFrame, nullptr);
            t += kFrame;
        }
        EXPECT_NEAR(t, 0.8f, 1.5f * kFrame);
    }
    // A thrown seeker appears 14 ahead, inside the hit distance of its user:
    // it leaves without touching it.
    mode.worldItems.clear();
    Kart& user = standing(1, {150.f, 150.f});
    // Moved out of the way so that the seeker cannot strike the kart left over from the loop.
    standing(2, {-900.f, -900.f});
    user.item = KartItem::Seeker;
    mode.tryUseItem(user, false, nullptr);
    // The seeker appears inside the hit distance of 18. At 175 a second it has gone about 140
    // units by the time its owner is no longer spared.
    for (int i = 0; i < 60; ++i)
        mode.updateWorldItems(kFrame, nullptr);
    EXPECT_FALSE(user.spinning);
}

TEST_F(KartItems, BoxesGiveItemsAndComeBackTogether) {
    // Three boxes are needed because they return only when all are taken: with a single box,
    // taking it and its coming back would be hard to tell apart.
    KartMode::ItemBox box;
    box.pos = {300.f, 300.f};
    for (int i = 0; i < 3; ++i) {
        mode.itemBoxes.push_back(box);
        box.pos.x += 100.f;
    }
    struct Case {
        const char* name;
        float distance;
        KartItem holding;
        bool roulette;
        float hopTimer, hopHeight;
        bool takes;
    };
    // Two height limits apply. With a hop running a kart at 0.4 still takes the box and one at
    // 0.45 does not; with the timer at 0, 0.5 is low enough and 0.55 is not. A kart with an item
    // or a running roulette leaves the box for others.
    const Case cases[] = {
        {"within 16", 15.9f, KartItem::None, false, 0, 0, true},
        {"beyond 16", 16.1f, KartItem::None, false, 0, 0, false},
        {"holding an item", 2.f, KartItem::Peel, false, 0, 0, false},
        {"roulette running", 2.f, KartItem::None, true, 0, 0, false},
        {"hopping low", 2.f, KartItem::None, false, 0.1f, 0.4f, true},
        {"hopping high", 2.f, KartItem::None, false, 0.1f, 0.45f, false},
        {"landing", 2.f, KartItem::None, false, 0.f, 0.5f, true},
        {"up in the air", 2.f, KartItem::None, false, 0.f, 0.55f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (KartMode::ItemBox& b : mode.itemBoxes)
            b.active = true;
        Kart& k = standing(1, {300.f + c.distance, 300.f});
        k.item = c.holding;
        k.rouletteActive = c.roulette;
        k.hopTimer = c.hopTimer;
        k.hopHeight = c.hopHeight;
        k.place = 4;
        const unsigned seed = 31;
        // Rolls once with the seed to learn the item, then the seed is set again so that the
        // pickup makes the same draw.
        const KartItem rolled = [&] {
            std::srand(seed);
            return mode.rollItemForPlace(4);
        }();
        std::srand(seed);
        mode.updateItemBoxes(kFrame, nullptr);
        EXPECT_EQ(!mode.itemBoxes[0].active, c.takes);
        if (c.takes) {
            EXPECT_EQ(k.item, rolled);
            EXPECT_TRUE(k.rouletteActive);
        }
        // Moved off, so that this kart does not take a box again once they are all back.
        k.pos = {-900.f, -900.f};
    }

    // The player's pickup scores 15; the boxes come back together one frame
    // after the last is taken.
    for (KartMode::ItemBox& b : mode.itemBoxes)
        b.active = true;
    Kart& p = standing(0, {0.f, 0.f});
    int score = mode.score;
    for (std::size_t i = 0; i < 3; ++i) {
        // A new kart for each box: the one from the last round holds an item and could not take
        // another.
        p = Kart{};
        p.isPlayer = true;
        p.pos = mode.itemBoxes[i].pos;
        mode.updateItemBoxes(kFrame, nullptr);
        EXPECT_FALSE(mode.itemBoxes[i].active);
        EXPECT_EQ(mode.score, score + 15);
        score = mode.score;
    }
    // Otherwise the player would stand on the last box when it returns.
    p.pos = {-900.f, -900.f};
    for (const KartMode::ItemBox& b : mode.itemBoxes)
        EXPECT_FALSE(b.active);
    const float phase = mode.itemBoxes[0].phase;
    // The update that took the last box left all three gone; only the next one brings them back.
    mode.updateItemBoxes(kFrame, nullptr);
    for (const KartMode::ItemBox& b : mode.itemBoxes)
        EXPECT_TRUE(b.active);
    EXPECT_FLOAT_EQ(mode.itemBoxes[0].phase, phase + 6.f * kFrame); // it turns while taken too
}

TEST_F(KartItems, CoinsRaiseTheCountToEighteen) {
    KartMode::TrackCoin coin;
    coin.pos = {300.f, 300.f};
    // The second coin lies 300 away, untouched by the cases below, and is kept for the player's
    // pickup at the end.
    mode.trackCoins = {coin, coin};
    mode.trackCoins[1].pos = {600.f, 300.f};
    struct Case {
        float distance;
        int coins, after;
        float hop;
        bool takes;
    };
    // The reach is 12 units. A kart with 18 coins still takes the coin off the track without
    // gaining one. A hop makes no difference here, unlike with the boxes.
    const Case cases[] = {{11.9f, 3, 4, 0.f, true},
                          {12.1f, 3, 3, 0.f, false},
                          {0.f, 17, 18, 0.f, true},
                          {0.f, 18, 18, 0.f, true},
                          {5.f, 3, 4, 0.3f, true}};
    for (const Case& c : cases) {
        mode.trackCoins[0].active = true;
        Kart& k = standing(2, {300.f + c.distance, 300.f});
        k.coins = c.coins;
        k.hopTimer = c.hop;
        const float phase = mode.trackCoins[0].phase;
        mode.updateTrackCoins(kFrame, nullptr);
        EXPECT_EQ(!mode.trackCoins[0].active, c.takes) << c.distance;
        EXPECT_EQ(k.coins, c.after) << c.distance;
        // The coin turns by 6 per second in the frame it is taken too; only from the next frame on
        // does it stop.
        EXPECT_FLOAT_EQ(mode.trackCoins[0].phase, phase + 6.f * kFrame);
        k.pos = {-900.f, -900.f};
    }
    // A taken coin stays taken and stops turning; the player's scores 5.
    const float still = mode.trackCoins[0].phase;
    mode.updateTrackCoins(kFrame, nullptr);
    EXPECT_EQ(mode.trackCoins[0].phase, still);
    Kart& p = standing(0, {600.f, 300.f});
    p.coins = 2;
    const int score = mode.score;
    mode.updateTrackCoins(kFrame, nullptr);
    EXPECT_EQ(p.coins, 3);
    EXPECT_EQ(mode.score, score + 5);
}
