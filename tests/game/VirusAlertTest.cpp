/*
 * Tests an alert overlay by driving begin(), update(), dismiss() and draw() and then reading its
 * public fields, its recorded texts or its rendered pixels. Randomness is tamed by seeding rand()
 * before an alert begins; the Replay helpers walk the same number sequence to predict the shuffled
 * desktop, the garbled labels and the chosen icon. The timeline helpers step an alert until its
 * phase changes, so a test can start from the first moment of a phase, where the phase clock reads
 * 0. A test that needs a certain phase must therefore call begin() first, then runToPhase(), and
 * only then add its own time.
 */
#include "game/VirusAlert.h"

#include "actors/PowerUp.h"
#include "services/VectorFont.h"
#include "support/RandTrace.h"
#include "support/RenderImage.h"
#include "support/TextRecords.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

namespace {

const float kFrame = 1.f / 60.f;

// The desktop a seed gives, worked out from the rand() sequence alone in the
// order the alert draws it: the shuffle, each icon's garbled name, the pick.
struct ReplayedDesktop {
    // The icons lie in slot order, so `chosen` is an index into this list and not a portal type;
    // `draws` is how many rand() values were used up to and including the pick.
    std::vector<VirusAlert::DesktopIcon> icons;
    int chosen = 0;
    int draws = 0;
};

// Hands out the seeded numbers front to back with no wrap-around, so 400 must cover the longest
// desktop. The seven names have 48 letters at up to 3 draws each (144), then up to 3 per name for
// extension and front glyph (21), 6 for the shuffle and 1 for the pick: 172 at most.
class Replay {
public:
    explicit Replay(unsigned seed) : seq_(randSequence(seed, 400)) {}
    // The index doubles as the draw count that used() reports, so each value taken must go through
    // here.
    int next() { return seq_[static_cast<std::size_t>(used_++)]; }
    int used() const { return used_; }

private:
    std::vector<int> seq_;
    int used_ = 0;
};

char replayGlyph(Replay& r) {
    return "X$#@%&*!01Zq"[r.next() % 12];
}

// Garbles one name with the same number of draws, in the same order, as the alert must use. A kept
// letter costs one draw, a letter in the vowel table also one, and any other letter two, or three
// when it becomes a glyph. A single extra or missing draw would shift the rest of the desktop.
std::string replayGarble(Replay& r, const std::string& name) {
    const char* ext[6] = {".exe", ".dll", ".scr", ".bat", ".com", ".vbs"};
    // The two tables are read in parallel: a letter's place here picks its digit below, for either
    // case. 'o' is at place 7 and becomes '0', 's' is at place 9 and becomes '5'.
    const std::string vowels = "AaEeIiOoSs";
    const std::string digits = "4433110055";
    std::string out;
    for (const char ch : name) {
        if (r.next() % 3 != 0) {
            out += ch;
        } else if (vowels.find(ch) != std::string::npos) {
            out += digits[vowels.find(ch)];
        } else if (r.next() % 2 == 0) {
            out += replayGlyph(r);
        } else {
            out += ch;
        }
    }
    out += ext[r.next() % 6];
    // The coin is tossed for each name, but the glyph draw happens only when it comes up even, so
    // the front glyph costs one or two draws.
    if (r.next() % 2 == 0)
        out = std::string(1, replayGlyph(r)) + out;
    return out;
}

ReplayedDesktop replayBegin(unsigned seed) {
    const char* names[7] = {"platform", "sideshoot", "kartcup", "evolve", "moon", "command", "pyramid"};
    Replay r(seed);
    int order[7] = {0, 1, 2, 3, 4, 5, 6};
    // A Fisher-Yates shuffle from the back: six draws with shrinking ranges, 7 down to 2. Going
    // forwards would use as many draws but give another order.
    for (int i = 6; i >= 1; --i) {
        const int j = r.next() % (i + 1);
        std::swap(order[i], order[j]);
    }
    ReplayedDesktop d;
    const float xs[4] = {136.f, 226.f, 316.f, 406.f};
    for (int s = 0; s < 7; ++s) {
        VirusAlert::DesktopIcon icon;
        // The portal types are seven consecutive values from 11 to 17, in the order of `names`, so
        // one shuffled number selects both type and name.
        icon.type = static_cast<PowerType>(11 + order[s]);
        icon.label = replayGarble(r, names[order[s]]);
        // Four icons stand in the upper row and three in the lower one, which reuses the first
        // three columns: slot 5 gives x = xs[1] = 226 and y = 176.
        icon.pos = {xs[s % 4], s < 4 ? 106.f : 176.f};
        icon.color = powerColor(icon.type);
        d.icons.push_back(icon);
    }
    // The pick comes after the last label, so it depends on how many draws the garbling took.
    d.chosen = r.next() % 7;
    d.draws = r.used();
    return d;
}

bool endsWith(const std::string& s, const std::string& tail) {
    // The length is compared first because the unsigned subtraction would wrap round for a string
    // shorter than its tail.
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Runs frames of dt until the phase changes; returns the frames it took.
int framesToLeave(VirusAlert& a, float dt = kFrame) {
    const int from = a.phase;
    int frames = 0;
    // The cap of 1000 frames ends the loop when the phase no longer changes, as with a finished
    // alert; the result is then 1000.
    while (a.phase == from && frames < 1000) {
        a.update(dt);
        ++frames;
    }
    return frames;
}

// Brings a begun alert to the start of `phase` at 1/60 s a frame.
void runToPhase(VirusAlert& a, int phase) {
    // Has no cap of its own, so the alert must be active and `phase` no higher than 5, the last
    // one. An alert already at or past `phase` is left untouched.
    while (a.phase < phase)
        framesToLeave(a);
}

} // namespace

// ---------------------------------------------------------------------------
// desktop

TEST(VirusAlert, StartsIdleOnThePlatformPortalAndDrawsNothing) {
    const VirusAlert a;
    EXPECT_FALSE(a.active);
    EXPECT_FALSE(a.finished);
    EXPECT_EQ(a.chosenType, PowerType::PlatformLeap);
    EXPECT_TRUE(a.icons.empty());
    // The magenta fill is a colour the alert does not use, so a stray wash or text over the two
    // sampled points would show.
    const sf::Image image = renderImage(
        640, 360, [&](sf::RenderTarget& t) { a.draw(t); }, sf::Color(200, 0, 200));
    EXPECT_EQ(image.getPixel(320, 180), sf::Color(200, 0, 200));
    EXPECT_EQ(image.getPixel(3, 350), sf::Color(200, 0, 200));
}

TEST(VirusAlert, SeededDesktopsFollowTheDrawOrderOfShuffleNamesAndPick) {
    for (const unsigned seed : {1u, 2u, 77u, 1234u, 99999u}) {
        SCOPED_TRACE(seed);
        const ReplayedDesktop want = replayBegin(seed);
        VirusAlert a;
        EXPECT_EQ(drawsUsed(seed, [&] { a.begin(); }), want.draws);
        // The counted begin() above has already moved the sequence on, so the seed is set again
        // before the desktop that gets compared.
        std::srand(seed);
        a.begin();
        ASSERT_EQ(a.icons.size(), 7u);
        for (std::size_t i = 0; i < 7; ++i) {
            EXPECT_EQ(a.icons[i].type, want.icons[i].type) << i;
            EXPECT_EQ(a.icons[i].label, want.icons[i].label) << i;
            EXPECT_EQ(a.icons[i].pos, want.icons[i].pos) << i;
            EXPECT_EQ(a.icons[i].color, want.icons[i].color) << i;
        }
        EXPECT_EQ(a.chosenIndex, want.chosen);
        EXPECT_EQ(a.chosenType, want.icons[static_cast<std::size_t>(want.chosen)].type);
        // The glide aims at a point inside the chosen tile, 18 px right of and 16 px below the
        // icon's corner.
        EXPECT_EQ(a.glideTo,
                  want.icons[static_cast<std::size_t>(want.chosen)].pos + sf::Vector2f(18.f, 16.f));
        EXPECT_EQ(a.cursor, sf::Vector2f(320.f, 306.f));
        EXPECT_EQ(a.glideFrom, sf::Vector2f(320.f, 306.f));
        EXPECT_TRUE(a.active);
        EXPECT_EQ(a.phase, 0);
    }
}

TEST(VirusAlert, EveryDesktopHoldsTheSevenPortalsWithExtensionsAndEveryPickComesUp) {
    const char* exts[] = {".exe", ".dll", ".scr", ".bat", ".com", ".vbs"};
    const std::string names[7] = {"platform", "sideshoot", "kartcup", "evolve", "moon", "command", "pyramid"};
    const std::string pool = "X$#@%&*!01Zq";
    int chosen[7] = {};
    int slot[7] = {};
    bool unchangedName = false;
    bool frontGlyph = false;
    std::srand(555);
    VirusAlert a;
    for (int run = 0; run < 2100; ++run) {
        a.begin();
        unsigned seen = 0;
        for (const VirusAlert::DesktopIcon& icon : a.icons) {
            // One bit per portal, bit 0 for type 11 up to bit 6 for type 17. With seven icons the
            // mask reaches 0x7F only if no portal appears twice.
            seen |= 1u << (static_cast<int>(icon.type) - 11);
            bool ext = false;
            for (const char* e : exts)
                ext = ext || endsWith(icon.label, e);
            EXPECT_TRUE(ext) << icon.label;
            // The name keeps its length; one glyph of the pool may stand in front.
            const std::string& name = names[static_cast<int>(icon.type) - 11];
            // What is left after the four-character extension and the name: "moon.dll" gives 8 - 4
            // - 4 = 0, "Xmoon.dll" gives 1. A label that is too short wraps to a huge unsigned
            // value and fails the check below as well.
            const std::size_t front = icon.label.size() - 4 - name.size();
            ASSERT_LE(front, 1u) << icon.label;
            if (front == 1) {
                EXPECT_NE(pool.find(icon.label[0]), std::string::npos) << icon.label;
                frontGlyph = true;
            }
            // An untouched name is common enough to be certain in practice: "moon" survives with
            // chance 5/6 * 2/3 * 2/3 * 5/6, about 31% of the runs.
            unchangedName = unchangedName || icon.label.substr(front, name.size()) == name;
        }
        EXPECT_EQ(seen, 0x7Fu);
        ++chosen[static_cast<int>(a.chosenType) - 11];
        ++slot[a.chosenIndex];
    }
    // The bounds are loose on purpose: the spread of each count is about 16, so 100 either side of
    // the expected 300 is some six times that.
    for (int i = 0; i < 7; ++i) {
        EXPECT_GT(chosen[i], 200) << "portal " << 11 + i; // 300 expected of each
        EXPECT_LT(chosen[i], 400) << "portal " << 11 + i;
        EXPECT_GT(slot[i], 200) << "slot " << i;
    }
    EXPECT_TRUE(unchangedName);
    EXPECT_TRUE(frontGlyph);
}

TEST(VirusAlert, BeginOverARunningAlertStartsOverAndDismissEmptiesTheDesktop) {
    std::srand(3);
    VirusAlert a;
    a.begin();
    // By phase 4 the cursor has glided and the window is opaque, so the checks below have values
    // that begin() really must reset.
    runToPhase(a, 4);
    a.begin();
    EXPECT_EQ(a.phase, 0);
    EXPECT_EQ(a.totalTime, 0.f);
    EXPECT_EQ(a.clickStage, 0);
    EXPECT_EQ(a.windowAlpha, 0.f);
    EXPECT_EQ(a.cursor, sf::Vector2f(320.f, 306.f));
    EXPECT_EQ(a.icons.size(), 7u);

    const PowerType chosen = a.chosenType;
    a.update(0.5f);
    a.dismiss();
    EXPECT_FALSE(a.active);
    EXPECT_FALSE(a.finished);
    EXPECT_TRUE(a.icons.empty());
    EXPECT_EQ(a.chosenType, chosen); // the rest keeps its values
    EXPECT_EQ(a.totalTime, 0.5f);
    a.update(10.f);
    EXPECT_EQ(a.totalTime, 0.5f);
}

// ---------------------------------------------------------------------------
// timeline

TEST(VirusAlert, TimelineRunsItsFivePhasesInFourPointEightSeconds) {
    std::srand(8);
    VirusAlert a;
    a.begin();
    struct Step {
        int phase;
        float length; // s
    };
    const Step steps[] = {{0, 1.35f}, {1, 0.9f}, {2, 0.55f}, {3, 1.15f}, {4, 0.85f}};
    int total = 0;
    for (const Step& s : steps) {
        ASSERT_EQ(a.phase, s.phase);
        if (s.phase == 4) {
            // The double click: down, up, down again, counted afresh each frame.
            std::vector<int> stages;
            // This phase is stepped here and not by framesToLeave(), because the click stage has
            // to be read after each frame.
            while (a.phase == 4) {
                a.update(kFrame);
                ++total;
                if (stages.empty() || stages.back() != a.clickStage)
                    stages.push_back(a.clickStage);
            }
            EXPECT_EQ(stages, (std::vector<int>{0, 1, 2, 3}));
            EXPECT_EQ(a.phase, 5);
            EXPECT_EQ(a.phaseTime, 0.f);
            continue;
        }
        const int frames = framesToLeave(a);
        // 1.35 s makes 81 frames and 0.55 s makes 33; summing 1/60 in floats can cross the limit a
        // frame early or late, hence the tolerance of one.
        EXPECT_NEAR(frames, std::ceil(s.length * 60.f), 1) << "phase " << s.phase;
        EXPECT_EQ(a.phase, s.phase + 1); // one phase at a time
        EXPECT_EQ(a.phaseTime, 0.f);     // each change starts the new phase at 0
        total += frames;
    }
    EXPECT_TRUE(a.finished);
    // Each of the five phases may overrun by up to a frame, and the overrun is not carried into
    // the next phase, so the whole may be up to five frames off 4.8 s.
    EXPECT_NEAR(a.totalTime, 4.8f, 5.f * kFrame);
    EXPECT_NEAR(static_cast<float>(total) * kFrame, a.totalTime, 1e-3f);
    EXPECT_EQ(a.cursor, a.glideTo);
    EXPECT_EQ(a.windowAlpha, 1.f);

    // Finished: nothing moves any more.
    const float t = a.totalTime;
    a.update(1.f);
    EXPECT_EQ(a.totalTime, t);
    EXPECT_EQ(a.phase, 5);
}

TEST(VirusAlert, WindowFadesInOverThirtyFiveHundredthsOfASecond) {
    std::srand(9);
    VirusAlert a;
    a.begin();
    runToPhase(a, 2);
    EXPECT_EQ(a.windowAlpha, 0.f);
    a.update(0.175f);
    EXPECT_FLOAT_EQ(a.windowAlpha, 0.5f);
    // The phase clock now stands at 0.375 s, past the 0.35 s fade but short of the 0.55 s phase,
    // which shows that the alpha stops at 1.
    a.update(0.2f);
    EXPECT_EQ(a.windowAlpha, 1.f);
    EXPECT_EQ(a.phase, 2);
}

TEST(VirusAlert, LongFramesMoveOnePhaseAnUpdateAndPassedClickMarksCountAtOnce) {
    std::srand(10);
    VirusAlert a;
    a.begin();
    for (int expected = 1; expected <= 5; ++expected) {
        // Ten seconds is longer than the whole timeline, yet each call may finish only the current
        // phase; the leftover time is dropped.
        a.update(10.f);
        EXPECT_EQ(a.phase, expected);
    }
    EXPECT_TRUE(a.finished);
    EXPECT_EQ(a.clickStage, 3);
    EXPECT_EQ(a.cursor, a.glideTo);

    // The double click's marks: button down after 0.12 s, up after 0.32 s,
    // down again after 0.55 s; a frame passing several counts them all.
    struct Case {
        float dt;
        int stage;
        bool finished;
    };
    // The rows at 0.12 s and 0.32 s show that the marks are strict: a stage counts only once the
    // clock has passed its mark. The last row reaches 0.85 s, the full length of the phase, and so
    // finishes the alert.
    const Case cases[] = {{0.12f, 0, false}, {0.13f, 1, false}, {0.32f, 1, false},
                          {0.33f, 2, false}, {0.56f, 3, false}, {0.85f, 3, true}};
    for (const Case& c : cases) {
        std::srand(11);
        a.begin();
        runToPhase(a, 4);
        a.update(c.dt);
        EXPECT_EQ(a.clickStage, c.stage) << c.dt;
        EXPECT_EQ(a.finished, c.finished) << c.dt;
    }
}

TEST(VirusAlert, NanOrNegativeFrameTimeCountsAsNone) {
    std::srand(12);
    VirusAlert a;
    a.begin();
    a.update(0.3f);
    // A NaN added to a clock would stay there for good and a negative time would run it backwards,
    // so both clocks must still read 0.3 s after each.
    for (const float dt : {std::numeric_limits<float>::quiet_NaN(), -1.f}) {
        a.update(dt);
        EXPECT_FLOAT_EQ(a.phaseTime, 0.3f);
        EXPECT_FLOAT_EQ(a.totalTime, 0.3f);
        EXPECT_EQ(a.phase, 0);
    }
}

TEST(VirusAlert, GlideSmoothStepsWithAFadingWobble) {
    std::srand(13);
    VirusAlert a;
    a.begin();
    runToPhase(a, 3);
    const sf::Vector2f from = a.glideFrom;
    const sf::Vector2f to = a.glideTo;
    EXPECT_EQ(from, sf::Vector2f(320.f, 306.f)); // the cursor had not moved before
    struct Case {
        float t; // s into the glide
        float f; // smooth step of t / 1.15
    };
    // The smooth step is 3e² - 2e³: a quarter of the way in, e = 0.25 gives 0.1875 - 0.03125 =
    // 0.15625.
    const Case cases[] = {{0.2875f, 0.15625f}, {0.575f, 0.5f}, {0.8625f, 0.84375f}};
    float at = 0.f;
    for (const Case& c : cases) {
        a.update(c.t - at);
        at = c.t;
        const float e = c.t / 1.15f;
        EXPECT_NEAR(a.glide, e, 1e-5f);
        EXPECT_NEAR(a.cursor.y, from.y + (to.y - from.y) * c.f, 1e-3f) << c.t;
        // Only x wobbles, by up to 3 px, and the factor (1 - e) shrinks it to nothing at the end.
        // At e = 0.25 it is 3 * 0.75 * sin(4.025), about -1.7 px.
        EXPECT_NEAR(a.cursor.x, from.x + (to.x - from.x) * c.f + 3.f * (1.f - e) * std::sin(14.f * c.t),
                    1e-3f)
            << c.t;
    }
    // The remaining time completes the glide, and the cursor must then sit on the target exactly,
    // not just near it.
    a.update(1.15f - at);
    EXPECT_EQ(a.phase, 4);
    EXPECT_EQ(a.cursor, to);
}

// ---------------------------------------------------------------------------
// drawing

TEST(VirusAlert, AlertTextsSwitchEightTimesASecondUntilTheWindowOpens) {
    std::srand(14);
    VirusAlert a;
    a.begin();
    // int(8 t) even: the plain alert with its subtitle.
    a.update(0.3f); // 2.4
    auto records = recordTexts(a);
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[0].text, "VIRUS ALERT");
    EXPECT_EQ(records[0].pos.y, 120.f);
    EXPECT_EQ(records[0].size, 28.f);
    EXPECT_EQ(records[0].color, sf::Color(255, 40, 40, 255));
    EXPECT_EQ(records[1].text, "SYSTEM COMPROMISED");
    EXPECT_EQ(records[1].pos.y, 160.f);
    EXPECT_EQ(records[1].size, 12.f);
    EXPECT_EQ(records[1].color, sf::Color(255, 200, 80, 255));
    EXPECT_EQ(records[2].text, "do not turn off your spacecraft");
    EXPECT_EQ(records[2].pos.y, 200.f);
    EXPECT_EQ(records[2].size, 9.f);
    EXPECT_EQ(records[2].color, sf::Color(180, 255, 180, 255));
    EXPECT_EQ(records[3].text, "ERR 0xV1RU5  mem_dump... injecting payload...");
    EXPECT_EQ(records[3].pos, sf::Vector2f(6.f, 348.f));
    EXPECT_EQ(records[3].size, 7.f);
    EXPECT_EQ(records[3].color, sf::Color(80, 255, 100, 200));

    // odd: the leet alert alone, centred
    a.update(0.1f); // 3.2
    records = recordTexts(a);
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].text, "V1RU5 4L3RT");
    EXPECT_EQ(records[0].color, sf::Color(0, 255, 80, 255));
    // Centred on the 640 px wide field, with the left edge rounded down to a whole pixel.
    EXPECT_EQ(records[0].pos.x, std::floor((640.f - VectorFont::measureWidth("V1RU5 4L3RT", 28.f)) / 2.f));
    EXPECT_EQ(records[1].text, "do not turn off your spacecraft");

    // The glitch phase keeps the texts.
    runToPhase(a, 1);
    EXPECT_NE(findText(recordTexts(a), "do not turn off your spacecraft"), nullptr);
}

TEST(VirusAlert, DesktopTextsFadeWithTheWindowAndTheOpenedLabelFollows) {
    std::srand(15);
    VirusAlert a;
    a.begin();
    runToPhase(a, 2);
    a.update(0.175f); // half faded in
    auto records = recordTexts(a);
    const VectorFont::DrawRecord* title = findText(records, "C:\\WIN\\Temp\\g4m3_payload\\");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->pos, sf::Vector2f(118.f, 60.f));
    EXPECT_EQ(title->size, 8.f);
    // Half of 255 is 127.5, and the alpha is cut to 127, not rounded up.
    EXPECT_EQ(title->color, sf::Color(220, 230, 255, 127));
    EXPECT_EQ(findText(records, "VIRUS ALERT"), nullptr);
    // Icon labels at full strength, none highlighted yet; no "opening" line.
    for (const VirusAlert::DesktopIcon& icon : a.icons) {
        const VectorFont::DrawRecord* label = findText(records, icon.label);
        ASSERT_NE(label, nullptr) << icon.label;
        EXPECT_EQ(label->pos, icon.pos + sf::Vector2f(-4.f, 42.f));
        EXPECT_EQ(label->size, 6.f);
        EXPECT_EQ(label->color, sf::Color(200, 210, 220));
    }
    const std::string opening = "opening " + a.icons[static_cast<std::size_t>(a.chosenIndex)].label;
    EXPECT_EQ(findText(records, opening), nullptr);
    EXPECT_EQ(records.back().text, "ERR 0xV1RU5  mem_dump... injecting payload...");

    // The chosen label lights up once the glide is past 0.85.
    runToPhase(a, 3);
    a.update(0.97f); // glide 0.843
    const std::string chosen = a.icons[static_cast<std::size_t>(a.chosenIndex)].label;
    EXPECT_EQ(findText(recordTexts(a), chosen)->color, sf::Color(200, 210, 220));
    a.update(0.02f); // glide 0.861
    EXPECT_EQ(findText(recordTexts(a), chosen)->color, sf::Color(255, 255, 180));

    runToPhase(a, 4);
    records = recordTexts(a);
    const VectorFont::DrawRecord* line = findText(records, opening);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->pos.y, 267.f);
    EXPECT_EQ(line->size, 8.f);
    EXPECT_EQ(line->color, sf::Color(255, 255, 120, 255));
    EXPECT_EQ(findText(records, "C:\\WIN\\Temp\\g4m3_payload\\")->color, sf::Color(220, 230, 255, 255));
}

TEST(VirusAlert, PixelsOfTheBackdropCloseBoxTitleBarAndEmblems) {
    std::srand(16);
    VirusAlert a;
    a.begin();
    // Phase 0: a dark red wash over the field.
    const sf::Image alert = renderImage(640, 360, [&](sf::RenderTarget& t) { a.draw(t); });
    // Sampled below the three alert lines and above the error line at the bottom, so only the wash
    // colours this point.
    const sf::Color wash = alert.getPixel(600, 250);
    EXPECT_GT(wash.r, 10);
    EXPECT_LT(wash.g + wash.b, 60);

    runToPhase(a, 2);
    // The alpha is only 0.05 / 0.35, about 0.14, so a close box or emblem that faded with the
    // window would miss its colour by far.
    a.update(0.05f); // the window is still faint
    sf::Image image = renderImage(640, 360, [&](sf::RenderTarget& t) { a.draw(t); });
    // The close box and the emblems are opaque from the start.
    EXPECT_EQ(image.getPixel(517, 66), sf::Color(180, 40, 40));
    for (const VirusAlert::DesktopIcon& icon : a.icons) {
        const sf::Vector2f c = icon.pos + sf::Vector2f(18.f, 16.f);
        EXPECT_TRUE(
            colorNear(image.getPixel(static_cast<unsigned>(c.x), static_cast<unsigned>(c.y)), icon.color))
            << icon.label;
    }

    runToPhase(a, 4);
    image = renderImage(640, 360, [&](sf::RenderTarget& t) { a.draw(t); });
    EXPECT_EQ(image.getPixel(400, 66), sf::Color(20, 60, 120)); // title bar, right of the title text
    EXPECT_EQ(image.getPixel(517, 66), sf::Color(180, 40, 40));
    // The chosen tile's outline is the highlight yellow, 2 px wide outside the tile.
    const sf::Vector2f tile = a.icons[static_cast<std::size_t>(a.chosenIndex)].pos;
    // The point lies 20 px along the tile's top edge and 2 px above it. The cursor arrow extends
    // down from its tip inside the tile and does not cover it.
    EXPECT_TRUE(
        colorNear(image.getPixel(static_cast<unsigned>(tile.x) + 20, static_cast<unsigned>(tile.y) - 2),
                  sf::Color(255, 255, 120)));
}

TEST(VirusAlert, CursorArrowKeepsItsNotchAndShrinksAboutItsTipWhilePressed) {
    std::srand(17);
    VirusAlert a;
    a.begin();
    runToPhase(a, 4);
    // Put the tip where nothing else is drawn but the window's fill.
    a.glideTo = {450.f, 230.f};
    // No update follows, so the cursor is moved by hand along with its target.
    a.cursor = a.glideTo;
    auto pixelAt = [&](float dx, float dy, const sf::Image& image) {
        return image.getPixel(static_cast<unsigned>(a.cursor.x + dx), static_cast<unsigned>(a.cursor.y + dy));
    };
    struct Case {
        int stage;
        bool pressed;
    };
    for (const Case c : {Case{0, false}, Case{1, true}, Case{2, false}, Case{3, true}}) {
        // Setting the stage directly lets draw() alone decide the arrow's size; the odd stages are
        // the ones with the button down.
        a.clickStage = c.stage;
        const sf::Image image = renderImage(640, 360, [&](sf::RenderTarget& t) { a.draw(t); });
        EXPECT_EQ(pixelAt(2, 6, image), sf::Color::White) << c.stage; // inside the arrow
        EXPECT_FALSE(colorNear(pixelAt(2, 15, image), sf::Color::White, 60))
            << c.stage; // the notch stays open
        // Compared with !pressed, so it checks both ways: the full-size tail covers this point,
        // and the arrow shrunk towards its tip must leave it bare.
        EXPECT_EQ(colorNear(pixelAt(8, 18, image), sf::Color::White, 60), !c.pressed)
            << c.stage; // the tail's end
    }
}
