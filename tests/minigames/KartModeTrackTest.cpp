// The generated track: the random draws replayed here give the control
// points, the centre line, the boxes, the coins and the skills, and the grid,
// image, waypoints and driving lines must follow from them.
#include "minigames/KartTestKit.h"

#include "actors/VectorMath.h"
#include "support/RandTrace.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <set>
#include <utility>
#include <vector>

namespace {

const float kTwoPi = 2.f * kPi;

// What the draws after srand(seed) make of a track, worked out here from the
// rand() sequence alone.
struct ReplayedTrack {
    // Between 18 and 23. There are 48 samples per control point and 48 waypoints, so n is also the
    // step in samples from one waypoint to the next.
    int n = 0;
    std::vector<sf::Vector2f> points;  // control points, cells
    std::vector<sf::Vector2f> samples; // centre line, cells
    std::vector<sf::Vector2f> boxes;   // world units
    std::vector<sf::Vector2f> coins;   // world units
    std::vector<float> coinPhases;
    // Entry lane - 1 belongs to lanes 1 to 3. These are the raw fractions, before the lane's base
    // skill and the scaling are applied.
    std::array<float, 3> skills{};
    int draws = 0; // rand() values used by begin
};

// Counts the values taken from rand(). Constructing one reseeds the global generator, so it has to
// exist before the first draw, and fraction() goes through next() so that the count stays exact.
class Draws {
public:
    explicit Draws(unsigned seed) { std::srand(seed); }
    int next() {
        ++count;
        return std::rand();
    }
    float fraction() { return unitOf(next()); }
    int count = 0;
};

// The 0.001 keeps a zero vector from dividing by zero; it comes back as zero. The result is
// slightly shorter than 1: a vector of length 10 gives about 0.9999.
sf::Vector2f unit(sf::Vector2f v) {
    return v / (vectorLength(v) + 0.001f);
}

// A world position on road or start line, read from the replayed grid rule:
// within 21 cells of a sample's truncated cell.
bool replayedOnRoad(const std::vector<sf::Vector2f>& samples, sf::Vector2f world) {
    // floor sends a position just below zero to cell -1, where a plain cast would pull it into
    // cell 0.
    const int cx = static_cast<int>(std::floor(world.x / 3.f));
    const int cy = static_cast<int>(std::floor(world.y / 3.f));
    for (const sf::Vector2f& s : samples) {
        const int dx = cx - static_cast<int>(s.x);
        const int dy = cy - static_cast<int>(s.y);
        // 441 is 21 squared, with the edge included: offsets (21, 0) give 441 and are road, (21,
        // 1) give 442 and are not.
        if (dx * dx + dy * dy <= 441)
            return true;
    }
    return false;
}

// Takes the values in a fixed order: point count, phase, the control points, box rows, coins,
// skills. Some control points take more values than others, so one draw added, dropped or moved
// shifts everything after it. Calling this reseeds and advances the global rand(), so a comparison
// must start the mode from the same seed again.
ReplayedTrack replay(unsigned seed) {
    ReplayedTrack r;
    Draws d(seed);
    r.n = 18 + d.next() % 6;
    const float phi = d.fraction() * kTwoPi;
    const float rx = 110.f + 16.f * std::sin(phi);
    const float ry = 88.f + 12.f * std::cos(1.3f * phi);
    for (int i = 0; i < r.n; ++i) {
        // The same float operations as the generator, so that truncated
        // sample cells agree exactly.
        const float a = (static_cast<float>(i) / static_cast<float>(r.n)) * kTwoPi - kPi / 2.f + 0.15f * phi;
        const float ca = std::cos(a);
        const float sa = std::sin(a);
        // Polar radius of an ellipse with half axes rx and ry: at ca = 1, sa = 0 it comes to rx,
        // at ca = 0, sa = 1 to ry. The small term under the root barely changes it.
        float rad = rx * ry / std::sqrt((ry * ca) * (ry * ca) + (rx * sa) * (rx * sa) + 0.001f);
        // The waves use whole multiples of the angle, so after a full turn they return to their
        // starting values and the loop closes without a jump.
        rad += 30.f * std::sin(2.f * a + phi) + 22.f * std::cos(3.f * a - 0.7f * phi) +
               14.f * std::sin(5.f * a + 1.2f) + 10.f * std::cos(7.f * a - 0.4f);
        rad += d.fraction() * 14.f - 6.f;
        // The factor is drawn only when the test passes, here and in the next test, and both can
        // pass for one point. A control point therefore uses four to six rand() values; drawing
        // the factor unconditionally would put the replay out of step.
        if (d.next() % 100 < 24)
            rad *= 0.55f + d.fraction() * 0.17f;
        if (d.next() % 100 < 18)
            rad *= 1.12f + d.fraction() * 0.2f;
        rad = std::min(std::max(rad, 55.f), 155.f);
        // w moves the point at right angles to its radius, along (-sa, ca). It is added after the
        // radius is clamped, so the position needs its own clamp below.
        const float w = 18.f * std::sin(4.f * a + 2.f * phi) + 12.f * std::cos(6.f * a - 0.9f) +
                        d.fraction() * 10.f - 5.f;
        sf::Vector2f p(200.f + rad * ca - w * sa, 200.f + rad * sa + w * ca);
        // In a grid of 400 cells this keeps a control point at least 36 cells from the edge, which
        // leaves 12 cells beyond the 24-cell reach of road and wall around that point.
        p.x = std::min(std::max(p.x, 36.f), 364.f);
        p.y = std::min(std::max(p.y, 36.f), 364.f);
        r.points.push_back(p);
    }
    // 864 samples for 18 control points, up to 1104 for 23.
    const int count = 48 * r.n;
    for (int j = 0; j < count; ++j) {
        const int g = j / 48;
        // Position within the segment, from 0 to 47/48. It never reaches 1, because that point is
        // sample 0 of the next segment.
        const float t = static_cast<float>(j) / 48.f - static_cast<float>(g);
        // Adding n before the remainder keeps the index from going negative: for g = 0 it picks
        // point n - 1, which closes the loop.
        const sf::Vector2f p0 = r.points[static_cast<std::size_t>((g - 1 + r.n) % r.n)];
        const sf::Vector2f p1 = r.points[static_cast<std::size_t>(g)];
        const sf::Vector2f p2 = r.points[static_cast<std::size_t>((g + 1) % r.n)];
        const sf::Vector2f p3 = r.points[static_cast<std::size_t>((g + 2) % r.n)];
        // A Catmull-Rom segment from p1 to p2, with p0 and p3 shaping its ends. At t = 0 only 0.5
        // * 2 * p1 remains, so sample 48 * g is control point g itself.
        r.samples.push_back(0.5f *
                            (2.f * p1 + (p2 - p0) * t + (2.f * p0 - 5.f * p1 + 4.f * p2 - p3) * (t * t) +
                             (3.f * p1 - p0 - 3.f * p2 + p3) * (t * t * t)));
    }
    const int rows = 5 + d.next() % 3;
    for (int l = 0; l < rows; ++l) {
        // Rows are spread evenly with a gap on both sides of the start. With 864 samples and 5
        // rows, the first row begins at 1 * 864 / 6 = 144 and the draw moves it to between 144 and
        // 163.
        const int b = (l + 1) * count / (rows + 1) + d.next() % 20;
        const sf::Vector2f a = r.samples[static_cast<std::size_t>(b % count)] * 3.f;
        // The sample four places on gives the driving direction, from which the row's sideways
        // direction is taken.
        const sf::Vector2f e = r.samples[static_cast<std::size_t>((b + 4) % count)] * 3.f;
        const sf::Vector2f u = unit(e - a);
        for (int k = -1; k <= 1; ++k) {
            const sf::Vector2f side = a + 14.f * static_cast<float>(k) * sf::Vector2f(-u.y, u.x);
            // The side boxes stand 14 units, under 5 cells, from the centre line. Three boxes are
            // added per row whichever position is chosen, so 5 to 7 rows give 15, 18 or 21 boxes.
            r.boxes.push_back(replayedOnRoad(r.samples, side) ? side : a);
        }
    }
    for (int i = 0; i < 40; ++i) {
        // The index must be drawn before the phase. The 40 coins use 80 values, and two coins may
        // land on the same sample.
        const int index = d.next() % count;
        const float phase = d.fraction() * kTwoPi;
        r.coins.push_back(r.samples[static_cast<std::size_t>(index)] * 3.f);
        r.coinPhases.push_back(phase);
    }
    for (float& skill : r.skills)
        skill = d.fraction();
    r.draws = d.count;
    return r;
}

// Squared cell distance from every cell to the nearest sample's truncated
// cell, up to 26 cells; INT_MAX beyond.
std::vector<int> nearestSampleDistance(const ReplayedTrack& r) {
    // Stored row by row, cell (x, y) at x + 400 * y. A cell still at INT_MAX is farther than 26
    // cells from the line, so it falls outside the 24-cell wall band as well.
    std::vector<int> best(400 * 400, INT_MAX);
    for (const sf::Vector2f& s : r.samples) {
        const int sx = static_cast<int>(s.x);
        const int sy = static_cast<int>(s.y);
        for (int dy = -26; dy <= 26; ++dy)
            for (int dx = -26; dx <= 26; ++dx) {
                const int x = sx + dx;
                const int y = sy + dy;
                // Without this test a cell past the right edge would be counted in the next row:
                // (400, 0) has the same index as (0, 1).
                if (x < 0 || y < 0 || x >= 400 || y >= 400)
                    continue;
                int& b = best[static_cast<std::size_t>(x + 400 * y)];
                b = std::min(b, dx * dx + dy * dy);
            }
    }
    return best;
}

const unsigned kSeeds[] = {1, 2, 3, 7, 11, 42, 99, 123, 2024, 31337, 65535, 777777};

} // namespace

class KartTrack : public KartTest {};

TEST_F(KartTrack, ControlPointsAndCentreLineGiveTheWaypoints) {
    for (const unsigned seed : kSeeds) {
        SCOPED_TRACE(seed);
        const ReplayedTrack r = replay(seed);
        beginSeeded(seed);
        ASSERT_EQ(mode.gridWidth, 400);
        ASSERT_EQ(mode.gridHeight, 400);
        ASSERT_EQ(mode.cellSize, 3.f);
        ASSERT_EQ(mode.cells.size(), 160000u);
        ASSERT_EQ(mode.waypoints.size(), 48u);
        for (int k = 0; k < 48; ++k) {
            // Waypoint k is sample k * n: with n = 18, waypoint 1 is sample 18. The last index, 47
            // * n, is still below the 48 * n samples.
            const sf::Vector2f want = r.samples[static_cast<std::size_t>(k * r.n)] * 3.f;
            EXPECT_NEAR(mode.waypoints[static_cast<std::size_t>(k)].x, want.x, 1e-3f) << "waypoint " << k;
            EXPECT_NEAR(mode.waypoints[static_cast<std::size_t>(k)].y, want.y, 1e-3f) << "waypoint " << k;
        }
        // Waypoint 0 is the first control point: the spline passes through them.
        EXPECT_NEAR(mode.waypoints[0].x, r.points[0].x * 3.f, 1e-3f);
        EXPECT_NEAR(mode.waypoints[0].y, r.points[0].y * 3.f, 1e-3f);
    }
}

TEST_F(KartTrack, BeginUsesTheDrawsInTheirOrder) {
    for (const unsigned seed : kSeeds) {
        SCOPED_TRACE(seed);
        const ReplayedTrack r = replay(seed);
        // An equal count shows that begin uses no draws beyond the replayed ones; the comparisons
        // below show that the values went to the right places.
        EXPECT_EQ(drawsUsed(seed, [&] { mode.begin(3); }), r.draws);
        ASSERT_EQ(mode.itemBoxes.size(), r.boxes.size());
        EXPECT_TRUE(r.boxes.size() == 15u || r.boxes.size() == 18u || r.boxes.size() == 21u);
        for (std::size_t i = 0; i < r.boxes.size(); ++i) {
            EXPECT_NEAR(mode.itemBoxes[i].pos.x, r.boxes[i].x, 1e-3f) << "box " << i;
            EXPECT_NEAR(mode.itemBoxes[i].pos.y, r.boxes[i].y, 1e-3f) << "box " << i;
            EXPECT_TRUE(mode.itemBoxes[i].active);
            EXPECT_EQ(mode.itemBoxes[i].phase, 0.f);
        }
        ASSERT_EQ(mode.trackCoins.size(), 40u);
        for (std::size_t i = 0; i < 40; ++i) {
            EXPECT_NEAR(mode.trackCoins[i].pos.x, r.coins[i].x, 1e-3f) << "coin " << i;
            EXPECT_NEAR(mode.trackCoins[i].pos.y, r.coins[i].y, 1e-3f) << "coin " << i;
            EXPECT_FLOAT_EQ(mode.trackCoins[i].phase, r.coinPhases[i]);
            EXPECT_TRUE(mode.onRoad(mode.trackCoins[i].pos));
        }
        // Base skill for lanes 1 to 3. The draw moves it by 0.05 times the fraction, less 0.02: a
        // fraction of 0.5 in lane 1 gives 1.05 + 0.025 - 0.02 = 1.055.
        const std::array<float, 3> base = {1.05f, 1.10f, 1.02f};
        for (int lane = 1; lane <= 3; ++lane)
            EXPECT_FLOAT_EQ(mode.karts[static_cast<std::size_t>(lane)].aiSkill,
                            base[static_cast<std::size_t>(lane - 1)] +
                                r.skills[static_cast<std::size_t>(lane - 1)] * 0.05f - 0.02f);
    }
}

TEST_F(KartTrack, RoadWallAndGrassFollowTheCentreLine) {
    for (const unsigned seed : {1u, 42u, 2024u, 65535u}) {
        SCOPED_TRACE(seed);
        const ReplayedTrack r = replay(seed);
        beginSeeded(seed);
        const std::vector<int> dist = nearestSampleDistance(r);
        int wrong = 0;
        for (int y = 0; y < 400; ++y)
            for (int x = 0; x < 400; ++x) {
                const int d2 = dist[static_cast<std::size_t>(x + 400 * y)];
                const Cell c = cell(x, y);
                const bool road = c == Cell::Road || c == Cell::StartLine;
                // Road reaches 21 cells from the line, the wall band 24; the
                // wall never stands on road.
                const bool ok = d2 <= 441 ? road : (d2 <= 576 ? c == Cell::Barrier : c == Cell::Grass);
                // The counter goes up only for wrong cells, and only the first five are printed
                // with their position. The check after the loops reports the total.
                if (!ok && ++wrong <= 5)
                    ADD_FAILURE() << "cell (" << x << ", " << y << ") d2 " << d2 << " is "
                                  << static_cast<int>(c);
            }
        EXPECT_EQ(wrong, 0);
    }
}

TEST_F(KartTrack, StartStripeCrossesTheRoadAtWaypointZero) {
    for (const unsigned seed : kSeeds) {
        SCOPED_TRACE(seed);
        const ReplayedTrack r = replay(seed);
        beginSeeded(seed);
        const sf::Vector2f s0 = r.samples[0];
        // The direction comes from the sample eight places on, not from the next waypoint, so the
        // stripe follows the line close to the start.
        const sf::Vector2f u = unit(r.samples[8] - s0);
        const sf::Vector2f m(-u.y, u.x);
        std::set<std::pair<int, int>> stripe;
        // 43 steps across the road by 5 along it. The positions are truncated to cells, and the
        // set drops those that fall in the same cell.
        for (int l = -21; l <= 21; ++l)
            for (int k = -2; k <= 2; ++k) {
                const sf::Vector2f p = s0 + static_cast<float>(l) * m + static_cast<float>(k) * u;
                stripe.insert({static_cast<int>(p.x), static_cast<int>(p.y)});
            }
        const std::vector<int> dist = nearestSampleDistance(r);
        int lineCells = 0;
        for (int y = 0; y < 400; ++y)
            for (int x = 0; x < 400; ++x) {
                if (cell(x, y) != Cell::StartLine)
                    continue;
                ++lineCells;
                EXPECT_TRUE(stripe.count({x, y})) << "stray stripe cell " << x << ", " << y;
                EXPECT_LE(dist[static_cast<std::size_t>(x + 400 * y)], 441) << "stripe off the road";
            }
        // Every stripe cell on road became start line.
        for (const auto& [x, y] : stripe) {
            // The outer corners can lie off the road: 21 across and 2 along is about 441 + 4 = 445
            // from sample 0, beyond the limit of 441. The index needs no bounds test, since sample
            // 0 lies between 36 and 364 and the stripe reaches only about 22 cells from it.
            if (dist[static_cast<std::size_t>(x + 400 * y)] <= 441) {
                EXPECT_EQ(cell(x, y), Cell::StartLine) << x << ", " << y;
            }
        }
        // The stripe has 215 positions, but some share a cell or miss the road, so only a lower
        // bound of 150 is asked for.
        EXPECT_GE(lineCells, 5 * 30);
        // Five cells thick along the driving direction at waypoint 0, road
        // again five cells on.
        for (float k = -2.f; k <= 2.f; k += 1.f)
            EXPECT_EQ(mode.cellAt((s0 + k * u) * 3.f), Cell::StartLine) << k;
        EXPECT_EQ(mode.cellAt((s0 + 5.f * u) * 3.f), Cell::Road);
        EXPECT_EQ(mode.cellAt((s0 - 5.f * u) * 3.f), Cell::Road);
    }
}

// Compares the image with sampleGround, one pixel per cell. This shows only that the two agree;
// the colours themselves are checked in SampleGroundColours.
TEST_F(KartTrack, GroundImageIsTheSampledGrid) {
    beginSeeded(42);
    ASSERT_EQ(mode.groundImage.getSize(), sf::Vector2u(400, 400));
    ASSERT_EQ(mode.groundTexture.getSize(), sf::Vector2u(400, 400));
    EXPECT_FALSE(mode.groundTexture.isSmooth());
    int wrong = 0;
    for (unsigned y = 0; y < 400; ++y)
        for (unsigned x = 0; x < 400; ++x) {
            const sf::Color want = KartMode::sampleGround(cell(static_cast<int>(x), static_cast<int>(y)),
                                                          static_cast<int>(x), static_cast<int>(y));
            if (mode.groundImage.getPixel(x, y) != want)
                ++wrong;
        }
    EXPECT_EQ(wrong, 0);
}

TEST_F(KartTrack, SampleGroundColours) {
    struct Case {
        Cell cell;
        int x, y;
        sf::Color want;
    };
    // Grass adds v to red, v / 2 to green and v / 3 to blue, in whole numbers. At (1, 1), 13 XOR 7
    // is 10, which gives 34 + 10, 125 + 5 and 42 + 3. At (3, 0), 39 AND 31 is 7, which gives 41,
    // 128 and 44. The last case has a cell value that none of the others use and expects the grass
    // colour.
    const Case cases[] = {
        // 3-pixel road checker: x / 3 + y / 3 odd is the light square.
        {Cell::Road, 0, 0, {58, 58, 68}},
        {Cell::Road, 2, 2, {58, 58, 68}},
        {Cell::Road, 3, 0, {78, 78, 88}},
        {Cell::Road, 3, 3, {58, 58, 68}},
        {Cell::StartLine, 1, 0, {245, 245, 210}},
        {Cell::StartLine, 1, 1, {220, 220, 180}},
        {Cell::Barrier, 2, 0, {210, 45, 55}},
        {Cell::Barrier, 1, 1, {245, 245, 245}},
        {Cell::Barrier, 2, 2, {245, 245, 245}},
        // Grass: v = ((13 x) XOR (7 y)) AND 31. Written without the brackets
        // in C++ the AND binds first: (3, 0) would give v = 39.
        {Cell::Grass, 0, 0, {34, 125, 42}},
        {Cell::Grass, 1, 1, {44, 130, 45}},
        {Cell::Grass, 3, 0, {41, 128, 44}},
        {Cell::Grass, 5, 9, {34 + ((65 ^ 63) & 31), 125 + ((65 ^ 63) & 31) / 2, 42 + ((65 ^ 63) & 31) / 3}},
        {static_cast<Cell>(9), 1, 1, {44, 130, 45}},
    };
    for (const Case& c : cases) {
        const sf::Color got = KartMode::sampleGround(c.cell, c.x, c.y);
        EXPECT_EQ(got, c.want) << "cell " << static_cast<int>(c.cell) << " at " << c.x << ", " << c.y
                               << ": got " << int(got.r) << ", " << int(got.g) << ", " << int(got.b);
        EXPECT_EQ(got.a, 255);
    }
}

TEST_F(KartTrack, StampRoadOverwritesOnlyWhereItMay) {
    // A hand-set grid, without begin. The stamps build on one another, so their order matters: a
    // later check relies on the cells that earlier stamps left behind.
    mode.gridWidth = mode.gridHeight = 20;
    mode.cellSize = 3.f;
    mode.cells.assign(400, Cell::Grass);
    mode.stampRoad(10, 10, 2, Cell::Barrier);
    EXPECT_EQ(cell(10, 12), Cell::Barrier);
    EXPECT_EQ(cell(11, 12), Cell::Grass); // 1 + 4 > 4
    // Road replaces the barrier, but only within its own radius: (10, 11) is at squared distance 1
    // and changes, (10, 12) is at 4 and stays barrier.
    mode.stampRoad(10, 10, 1, Cell::Road);
    EXPECT_EQ(cell(10, 11), Cell::Road);
    EXPECT_EQ(cell(10, 12), Cell::Barrier);
    mode.stampRoad(10, 12, 0, Cell::Barrier); // barrier never overwrites road or barrier
    mode.stampRoad(10, 11, 0, Cell::Barrier);
    EXPECT_EQ(cell(10, 11), Cell::Road);
    mode.stampRoad(10, 12, 0, Cell::StartLine); // start line overwrites anything
    EXPECT_EQ(cell(10, 12), Cell::StartLine);
    mode.stampRoad(0, 0, 3, Cell::Road); // cells outside the grid are skipped
    EXPECT_EQ(cell(0, 3), Cell::Road);
    EXPECT_EQ(cell(3, 0), Cell::Road);
}

TEST_F(KartTrack, DrivingLinesKeepToTheRoad) {
    for (const unsigned seed : kSeeds) {
        SCOPED_TRACE(seed);
        beginSeeded(seed);
        ASSERT_EQ(mode.aiPaths.size(), 4u);
        ASSERT_EQ(mode.aiPathLengths.size(), 4u);
        // Lane 0 is kart 0, the player's, and has no driving line.
        EXPECT_TRUE(mode.aiPaths[0].empty());
        EXPECT_EQ(mode.aiPathLengths[0], 0.f);
        const std::array<float, 3> offsets = {-12.f, 0.f, 12.f};
        for (int lane = 1; lane <= 3; ++lane) {
            const auto& line = mode.aiPaths[static_cast<std::size_t>(lane)];
            ASSERT_EQ(line.size(), 48u);
            float length = 0.f;
            for (int j = 0; j < 48; ++j) {
                const sf::Vector2f w = mode.waypoint(j);
                const sf::Vector2f u = unit(mode.waypoint(j + 1) - w);
                const sf::Vector2f m(-u.y, u.x);
                // In world units: a lane set 12 units aside tries 12, then 10.8, and so on down to
                // 1.2.
                const float o = offsets[static_cast<std::size_t>(lane - 1)];
                // The first of the offset and its tenths 0.9 down to 0.1 that is
                // on road, else the waypoint.
                sf::Vector2f want = w;
                for (int tenths = 10; tenths >= 1; --tenths) {
                    const sf::Vector2f q = w + o * (static_cast<float>(tenths) / 10.f) * m;
                    if (mode.onRoad(q)) {
                        want = q;
                        break;
                    }
                }
                const sf::Vector2f got = line[static_cast<std::size_t>(j)];
                EXPECT_NEAR(got.x, want.x, 1e-3f) << "lane " << lane << " point " << j;
                EXPECT_NEAR(got.y, want.y, 1e-3f) << "lane " << lane << " point " << j;
                EXPECT_TRUE(mode.onRoad(got) || got == w);
                // The offset of lane 2 is zero, so its points must equal the waypoints exactly,
                // not just within the tolerance.
                if (lane == 2) {
                    EXPECT_EQ(got, w);
                }
                // The remainder adds the closing piece from point 47 back to point 0, so this is
                // the length of the whole loop.
                length += vectorLength(line[static_cast<std::size_t>((j + 1) % 48)] - got);
            }
            EXPECT_NEAR(mode.aiPathLengths[static_cast<std::size_t>(lane)], length, length * 1e-5f);
            EXPECT_GE(mode.aiPathLength(lane), 1.f);
        }
        // Waypoint 0 lies on the start stripe, so this also requires onRoad to accept start line
        // cells.
        for (const sf::Vector2f& w : mode.waypoints)
            EXPECT_TRUE(mode.onRoad(w));
    }
}

// A hand-made track: a 4 x 4 cell grid of road and one driving line, a square
// of side 10 units, for the query edges.
class KartQueries : public KartTest {
protected:
    // The base set-up has to run first, because the fields below replace parts of the mode.
    void SetUp() override {
        KartTest::SetUp();
        mode.gridWidth = mode.gridHeight = 4;
        mode.cellSize = 3.f;
        mode.cells.assign(16, Cell::Road);
        // Index 5 is cell (1, 1), which covers 3 to 6 units on both axes.
        mode.cells[5] = Cell::Barrier;
        mode.waypoints = {{0.f, 0.f}, {10.f, 0.f}, {10.f, 10.f}, {0.f, 10.f}};
        mode.aiPaths.assign(4, {});
        mode.aiPaths[1] = mode.waypoints;
        // Lane 2 has no points and a length below 1, so it serves for both the empty-line cases
        // and the lower limit on length.
        mode.aiPathLengths = {0.f, 40.f, 0.5f, 0.f};
    }
};

TEST_F(KartQueries, CellsOutsideTheGridAreGrass) {
    struct Case {
        sf::Vector2f pos;
        Cell want;
    };
    // The grid spans 0 to 12 units, so 11.99 is in cell 3 and 12 is already outside. The -0.01
    // cases fail if positions are truncated, since that would give cell 0. NaN and infinity must
    // be turned away before the conversion to int, which is undefined for them.
    const Case cases[] = {
        {{0.f, 0.f}, Cell::Road},       {{3.5f, 3.5f}, Cell::Barrier}, {{11.99f, 11.99f}, Cell::Road},
        {{12.f, 1.f}, Cell::Grass},     {{1.f, 12.f}, Cell::Grass},    {{-0.01f, 1.f}, Cell::Grass},
        {{1.f, -0.01f}, Cell::Grass},   {{1e9f, 1e9f}, Cell::Grass},   {{std::nanf(""), 1.f}, Cell::Grass},
        {{1.f, INFINITY}, Cell::Grass},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(mode.cellAt(c.pos), c.want) << c.pos.x << ", " << c.pos.y;
        EXPECT_EQ(mode.onRoad(c.pos), c.want == Cell::Road);
    }
    // The grid width and height remain 4 here, so a test against them alone would still let the
    // lookup read the empty vector.
    mode.cells.clear(); // as after dismiss
    EXPECT_EQ(mode.cellAt({1.f, 1.f}), Cell::Grass);
}

TEST_F(KartQueries, WaypointQueriesWrapAndTie) {
    EXPECT_EQ(mode.waypoint(-1), sf::Vector2f(0.f, 10.f));
    EXPECT_EQ(mode.waypoint(4), sf::Vector2f(0.f, 0.f));
    // In C++ -9 % 4 is -1, so the remainder has to be made positive to reach index 3.
    EXPECT_EQ(mode.waypoint(-9), sf::Vector2f(0.f, 10.f));
    EXPECT_EQ(mode.nearestWaypoint({5.f, 0.f}), 0); // equally near 0 and 1: the lower
    EXPECT_EQ(mode.nearestWaypoint({9.f, 1.f}), 1);
    // Progress is the nearest waypoint's index plus the share of the segment that starts there,
    // divided by the number of waypoints. (5, -3) projects halfway along segment 0, which gives
    // 0.5 / 4 = 0.125.
    EXPECT_FLOAT_EQ(mode.trackProgress({5.f, -3.f}), 0.5f / 4.f);
    EXPECT_FLOAT_EQ(mode.trackProgress({0.f, 10.f}), 3.f / 4.f);
    EXPECT_FLOAT_EQ(mode.trackProgress({-2.f, 12.f}), 3.f / 4.f); // t clamped at 0
    mode.waypoints.clear();
    EXPECT_EQ(mode.waypoint(3), sf::Vector2f(0.f, 0.f));
    EXPECT_EQ(mode.nearestWaypoint({5.f, 5.f}), 0);
    EXPECT_EQ(mode.trackProgress({5.f, 5.f}), 0.f);
}

TEST_F(KartQueries, ProgressOnARealTrackRunsFromZeroToBelowOne) {
    // Replaces the hand-made square with a generated track of 48 waypoints.
    beginSeeded(7);
    EXPECT_FLOAT_EQ(mode.trackProgress(mode.waypoint(47)), 47.f / 48.f);
    const sf::Vector2f w0 = mode.waypoint(0);
    const sf::Vector2f u = unit(mode.waypoint(1) - w0);
    const float past = mode.trackProgress(w0 + 2.f * u);
    EXPECT_GT(past, 0.f);
    // One segment is worth 1/48, about 0.0208, so the limit lies just under half a segment.
    EXPECT_LT(past, 0.01f);
    // Walking the whole line in small steps never reaches 1.
    for (int k = 0; k < 48; ++k)
        for (float t = 0.f; t < 1.f; t += 0.01f) {
            // At k = 47 the walk heads back to waypoint 0, across the seam where progress has to
            // start again from 0.
            const float p =
                mode.trackProgress(mode.waypoint(k) + t * (mode.waypoint(k + 1) - mode.waypoint(k)));
            ASSERT_GE(p, 0.f);
            ASSERT_LT(p, 1.f);
        }
}

TEST_F(KartQueries, DrivingLineQueries) {
    // aiPathPoint: outside the lanes (0, 0); an empty line is the waypoints.
    EXPECT_EQ(mode.aiPathPoint(-1, 2), sf::Vector2f(0.f, 0.f));
    EXPECT_EQ(mode.aiPathPoint(4, 2), sf::Vector2f(0.f, 0.f));
    // Waypoint 5 wraps to 1, so the fallback for an empty line wraps its index too.
    EXPECT_EQ(mode.aiPathPoint(2, 5), mode.waypoint(5));
    EXPECT_EQ(mode.aiPathPoint(1, -1), sf::Vector2f(0.f, 10.f));
    EXPECT_EQ(mode.aiPathPoint(1, 6), sf::Vector2f(10.f, 10.f));
    // aiPathLength: at least 1, and 1 outside the table.
    EXPECT_EQ(mode.aiPathLength(1), 40.f);
    EXPECT_EQ(mode.aiPathLength(2), 1.f);
    EXPECT_EQ(mode.aiPathLength(0), 1.f);
    EXPECT_EQ(mode.aiPathLength(-1), 1.f);
    EXPECT_EQ(mode.aiPathLength(4), 1.f);
    EXPECT_EQ(mode.aiPathLength(99), 1.f);

    struct Case {
        float dist;
        sf::Vector2f pos;
        float heading;
    };
    // Each segment counts 0.0001 longer than it is.
    const float seg = 10.0001f;
    // Distances wrap by the stored length of 40, not by the sum of the segments. For -5 that gives
    // 35; three segments take 30.0003, which leaves 4.9997 along the fourth. That one runs from
    // (0, 10) down to (0, 0), hence y near 5 and a heading of -pi / 2.
    const Case cases[] = {
        {0.f, {0.f, 0.f}, 0.f},
        {5.f, {5.f * 10.f / seg, 0.f}, 0.f},
        {10.f, {100.f / seg, 0.f}, 0.f},
        {10.00005f, {10.f * 10.00005f / seg, 0.f}, 0.f}, // still the first segment
        {15.f, {10.f, (15.f - seg) * 10.f / seg}, kPi / 2.f},
        {-5.f, {0.f, 10.f - (35.f - 3.f * seg) * 10.f / seg}, -kPi / 2.f}, // wraps to 35
        {45.f, {5.f * 10.f / seg, 0.f}, 0.f},                              // wraps to 5
        {-80.f, {0.f, 0.f}, 0.f},
    };
    for (const Case& c : cases) {
        // Starting values that none of the cases expect, so an output left unwritten fails the
        // check.
        sf::Vector2f pos(99.f, 99.f);
        float heading = 99.f;
        mode.sampleAiPath(1, c.dist, pos, heading);
        EXPECT_NEAR(pos.x, c.pos.x, 2e-5f) << "dist " << c.dist;
        EXPECT_NEAR(pos.y, c.pos.y, 2e-5f) << "dist " << c.dist;
        EXPECT_NEAR(heading, c.heading, 1e-5f) << "dist " << c.dist;
    }
    sf::Vector2f pos(9.f, 9.f);
    float heading = 9.f;
    mode.sampleAiPath(2, 3.f, pos, heading); // empty line
    EXPECT_EQ(pos, sf::Vector2f(0.f, 0.f));
    EXPECT_EQ(heading, 0.f);
    // A single point has no segment to sample, so the result is (0, 0) and not the point itself.
    mode.aiPaths[3] = {{4.f, 4.f}};
    mode.sampleAiPath(3, 3.f, pos, heading); // one point
    EXPECT_EQ(pos, sf::Vector2f(0.f, 0.f));

    // nearestPathDist: the closest segment's running length plus its share;
    // the square's centre is equally near all four: the first wins.
    EXPECT_NEAR(mode.nearestPathDist(1, {5.f, 5.f}), 5.f, 1e-3f);
    // Here the 0.0001 goes into the squared length before the root, unlike in sampleAiPath, so a
    // side counts as about 10.000005. (12, 4) is closest to the second side: one whole side plus
    // about 4, near 14.
    EXPECT_NEAR(mode.nearestPathDist(1, {12.f, 4.f}), std::sqrt(100.0001f) + 4.f * 10.f / 10.000005f, 1e-3f);
    // Closest to the fourth side, which runs downwards: three whole sides plus half of the last,
    // near 35.
    EXPECT_NEAR(mode.nearestPathDist(1, {-3.f, 5.f}), 3.f * std::sqrt(100.0001f) + 5.f * 10.f / 10.000005f,
                1e-3f);
    EXPECT_EQ(mode.nearestPathDist(2, {5.f, 5.f}), 0.f);
    EXPECT_EQ(mode.nearestPathDist(7, {5.f, 5.f}), 0.f);
}
