// Kart Cup's track: the generated cell grid, its ground image, the waypoints,
// the item boxes and coins placed on it, the computer karts' driving lines,
// and the geometric queries the race and the view use.
#include "minigames/KartMode.h"

#include "actors/VectorMath.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

namespace {

// Builds the race track and answers questions about it. generateTrack turns random control points
// into a closed centre line, stamps walls and road along it into cells, and derives the waypoints,
// ground image, item boxes and coins from the result. buildAiPaths needs those waypoints and
// cells, so it must run after it; the path queries then read the lines it stored. The centre line
// is laid out in cell units, while stored positions and query arguments are in world units,
// cellSize times larger.
const float kTwoPi = 2.f * kPi;

// 400 cells of 3 units make a world 1200 units on a side.
const int kGridCells = 400;     // cells per side after generation
const float kCellUnits = 3.f;   // world units per cell after generation
const int kSamplesPerSpan = 48; // centre-line samples between two control points
// The road disc is 3 cells smaller, which leaves a barrier band of 3 cells (9 units) on either
// side of the road.
const int kWallRadius = 24;     // cells, the barrier disc stamped around every sample
const int kRoadRadius = 21;     // cells, the road disc stamped over the walls
// More than the wall radius of 24, so the disc around a control point fits in the grid.
const int kPointMargin = 36;    // cells kept free around the control points
const float kBoxSpacing = 14.f; // units between the boxes of a row
const int kCoinAttempts = 40;

// Driving lines: sideways offset (units) and base skill of lanes 1 to 3.
const std::array<float, 3> kLaneOffset = {-12.f, 0.f, 12.f};
const std::array<float, 3> kLaneSkill = {1.05f, 1.10f, 1.02f};

// The small term turns a zero vector into zero instead of dividing by zero. The price is a result
// slightly shorter than 1.
sf::Vector2f unitOf(sf::Vector2f v) {
    return v / (vectorLength(v) + 0.001f);
}

// i wrapped into 0..n-1 for any sign.
int wrapIndex(int i, int n) {
    // The % operator keeps the sign of i: for n = 18, -1 % 18 is -1, and adding 18 gives 17. n
    // must not be 0.
    return ((i % n) + n) % n;
}

// Point t (0 to 1) of the uniform Catmull-Rom span from p1 to p2.
sf::Vector2f catmullRom(sf::Vector2f p0, sf::Vector2f p1, sf::Vector2f p2, sf::Vector2f p3, float t) {
    // The curve passes through p1 at t = 0 and p2 at t = 1; p0 and p3 only set the slope there.
    // Neighbouring spans share that slope, so they join without a kink.
    const float t2 = t * t;
    const float t3 = t2 * t;
    return 0.5f * (2.f * p1 + (p2 - p0) * t + (2.f * p0 - 5.f * p1 + 4.f * p2 - p3) * t2 +
                   (3.f * p1 - p0 - 3.f * p2 + p3) * t3);
}

} // namespace

void KartMode::generateTrack() {
    gridWidth = kGridCells;
    gridHeight = kGridCells;
    cellSize = kCellUnits;
    // Starting again from grass matters because barrier discs write on grass only; cells left from
    // an earlier track would block them.
    cells.assign(static_cast<std::size_t>(gridWidth) * static_cast<std::size_t>(gridHeight), Cell::Grass);
    const sf::Vector2f centre(static_cast<float>(gridWidth / 2), static_cast<float>(gridHeight / 2));

    // Control points around a wobbly ellipse.
    const int pointDraw = std::rand();
    // 18 to 23 control points.
    const int n = 18 + pointDraw % 6;
    const float phi = fraction() * kTwoPi;
    const float rx = 110.f + 16.f * std::sin(phi);
    const float ry = 88.f + 12.f * std::cos(1.3f * phi);
    std::vector<sf::Vector2f> points(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        // Starts at -90 degrees, the top of the map since y grows downward, and then turned by a
        // share of phi.
        const float a = (static_cast<float>(i) / static_cast<float>(n)) * kTwoPi - kPi / 2.f + 0.15f * phi;
        const float ca = std::cos(a);
        const float sa = std::sin(a);
        // Radius of an ellipse in the direction a: at a = 0 it is rx, a quarter turn on it is ry.
        // The waves added next can move it by up to 76 cells.
        float r = rx * ry / std::sqrt((ry * ca) * (ry * ca) + (rx * sa) * (rx * sa) + 0.001f);
        r += 30.f * std::sin(2.f * a + phi) + 22.f * std::cos(3.f * a - 0.7f * phi) +
             14.f * std::sin(5.f * a + 1.2f) + 10.f * std::cos(7.f * a - 0.4f);
        r += fraction() * 14.f - 6.f;
        const int pinch = std::rand();
        if (pinch % 100 < 24)
            r *= 0.55f + fraction() * 0.17f;
        const int bulge = std::rand();
        if (bulge % 100 < 18)
            r *= 1.12f + fraction() * 0.2f;
        // Clamped after the pinch and the bulge because both multiply: a radius of 90 pinched by
        // 0.55 is 49.5 and is lifted to 55.
        r = std::clamp(r, 55.f, 155.f);
        // A shift along the tangent, so the points also crowd together and spread apart around the
        // loop.
        const float w =
            18.f * std::sin(4.f * a + 2.f * phi) + 12.f * std::cos(6.f * a - 0.9f) + fraction() * 10.f - 5.f;
        sf::Vector2f p = centre + r * sf::Vector2f(ca, sa) + w * sf::Vector2f(-sa, ca);
        p.x = std::clamp(p.x, static_cast<float>(kPointMargin), static_cast<float>(gridWidth - kPointMargin));
        p.y =
            std::clamp(p.y, static_cast<float>(kPointMargin), static_cast<float>(gridHeight - kPointMargin));
        points[static_cast<std::size_t>(i)] = p;
    }

    // The closed centre line through them, in cell units.
    const int sampleCount = kSamplesPerSpan * n;
    std::vector<sf::Vector2f> samples(static_cast<std::size_t>(sampleCount));
    for (int j = 0; j < sampleCount; ++j) {
        // g is the span and t the place in it: sample 100 lies in span 2 at t = 4/48.
        const int g = j / kSamplesPerSpan;
        const float t = static_cast<float>(j) / static_cast<float>(kSamplesPerSpan) - static_cast<float>(g);
        // Wrapping closes the loop: span 0 takes the last point as its predecessor, and the last
        // span runs into point 0.
        const auto at = [&](int k) { return points[static_cast<std::size_t>(wrapIndex(k, n))]; };
        samples[static_cast<std::size_t>(j)] = catmullRom(at(g - 1), at(g), at(g + 1), at(g + 2), t);
    }

    // Every wall before any road, so that road overwrites the walls between
    // two stretches that come close.
    for (const sf::Vector2f& s : samples)
        stampRoad(static_cast<int>(s.x), static_cast<int>(s.y), kWallRadius, Cell::Barrier);
    for (const sf::Vector2f& s : samples)
        stampRoad(static_cast<int>(s.x), static_cast<int>(s.y), kRoadRadius, Cell::Road);

    // The start stripe, five cells thick across the road at sample 0.
    const sf::Vector2f s0 = samples[0];
    // The direction is taken eight samples on, since neighbouring samples lie close together.
    const sf::Vector2f u = unitOf(samples[8 % sampleCount] - s0);
    const sf::Vector2f m(-u.y, u.x);
    for (int l = -kRoadRadius; l <= kRoadRadius; ++l) {
        for (int k = -2; k <= 2; ++k) {
            const sf::Vector2f p = s0 + static_cast<float>(l) * m + static_cast<float>(k) * u;
            const int cx = static_cast<int>(p.x);
            const int cy = static_cast<int>(p.y);
            if (cx < 0 || cy < 0 || cx >= gridWidth || cy >= gridHeight)
                continue;
            Cell& c = cells[static_cast<std::size_t>(cx + cy * gridWidth)];
            // Only road is repainted, so the barriers beside the stripe stay solid.
            if (c == Cell::Road)
                c = Cell::StartLine;
        }
    }

    waypoints.resize(kWaypointCount);
    // There are 48 * n samples, so kWaypointCount may not exceed 48 or k * n runs past the end.
    // Waypoint 0 is sample 0, the middle of the start stripe.
    for (int k = 0; k < kWaypointCount; ++k)
        waypoints[static_cast<std::size_t>(k)] = samples[static_cast<std::size_t>(k * n)] * cellSize;

    // One pixel per cell, four bytes each. The cells must be final by now, stripe included,
    // because the image is not updated from them later in this method.
    std::vector<sf::Uint8> pixels(cells.size() * 4);
    for (int y = 0; y < gridHeight; ++y) {
        for (int x = 0; x < gridWidth; ++x) {
            const std::size_t i = static_cast<std::size_t>(x + y * gridWidth);
            const sf::Color c = sampleGround(cells[i], x, y);
            pixels[i * 4] = c.r;
            pixels[i * 4 + 1] = c.g;
            pixels[i * 4 + 2] = c.b;
            pixels[i * 4 + 3] = c.a;
        }
    }
    groundImage.create(static_cast<unsigned>(gridWidth), static_cast<unsigned>(gridHeight), pixels.data());
    if (groundTexture.loadFromImage(groundImage))
        groundTexture.setSmooth(false);

    // Item boxes: rows of three across the road.
    itemBoxes.clear();
    const int rowDraw = std::rand();
    const int rows = 5 + rowDraw % 3;
    for (int l = 0; l < rows; ++l) {
        const int jitter = std::rand() % 20;
        // Dividing by rows + 1 keeps the rows away from the start: 5 rows on 864 samples begin at
        // 144, 288, 432, 576 and 720, each moved on by 0 to 19 samples.
        const int b = ((l + 1) * sampleCount) / (rows + 1) + jitter;
        const sf::Vector2f a = samples[static_cast<std::size_t>(b % sampleCount)] * cellSize;
        const sf::Vector2f e = samples[static_cast<std::size_t>((b + 4) % sampleCount)] * cellSize;
        const sf::Vector2f ua = unitOf(e - a);
        const sf::Vector2f ma(-ua.y, ua.x);
        for (int k = -1; k <= 1; ++k) {
            const sf::Vector2f p = a + kBoxSpacing * static_cast<float>(k) * ma;
            ItemBox box;
            // A side box that would be off the road goes to the row's centre, the same spot as the
            // middle box.
            box.pos = onRoad(p) ? p : a;
            itemBoxes.push_back(box);
        }
    }

    // Coins on centre-line samples.
    trackCoins.clear();
    // 40 is the number of tries, so it is an upper limit on the coins. Two tries may pick the same
    // sample.
    for (int i = 0; i < kCoinAttempts; ++i) {
        const int index = std::rand() % sampleCount;
        const float phase = fraction() * kTwoPi;
        const sf::Vector2f p = samples[static_cast<std::size_t>(index)] * cellSize;
        if (!onRoad(p))
            continue;
        TrackCoin coin;
        coin.pos = p;
        coin.phase = phase;
        trackCoins.push_back(coin);
    }
}

sf::Color KartMode::sampleGround(Cell cell, int x, int y) {
    switch (cell) {
    case Cell::Road:
        // Dividing before the parity test sets the square size: 3 cells here, 2 on the barriers, 1
        // on the stripe.
        return ((x / 3 + y / 3) & 1) ? sf::Color(78, 78, 88) : sf::Color(58, 58, 68);
    case Cell::StartLine:
        return ((x + y) & 1) ? sf::Color(245, 245, 210) : sf::Color(220, 220, 180);
    case Cell::Barrier:
        return ((x / 2 + y / 2) & 1) ? sf::Color(210, 45, 55) : sf::Color(245, 245, 245);
    case Cell::Grass:
    default: {
        // A speckle of 0 to 31 computed from the position, so a cell gets the same shade each
        // time. For x = 1, y = 1 it is 13 ^ 7 = 10, giving the colour 44, 130, 45.
        const int v = ((13 * x) ^ (7 * y)) & 31;
        return sf::Color(static_cast<sf::Uint8>(34 + v), static_cast<sf::Uint8>(125 + v / 2),
                         static_cast<sf::Uint8>(42 + v / 3));
    }
    }
}

// Fills a disc and clips it at the grid's edge, so the centre may lie near or beyond it. Road
// replaces what is there; a barrier takes grass only and cannot close a road already stamped.
void KartMode::stampRoad(int cx, int cy, int radius, Cell cell) {
    const bool overwrites = cell == Cell::Road || cell == Cell::StartLine;
    const int r2 = radius * radius;
    for (int dy = -radius; dy <= radius; ++dy) {
        const int y = cy + dy;
        if (y < 0 || y >= gridHeight)
            continue;
        for (int dx = -radius; dx <= radius; ++dx) {
            const int x = cx + dx;
            if (x < 0 || x >= gridWidth || dx * dx + dy * dy > r2)
                continue;
            const std::size_t i = static_cast<std::size_t>(x + y * gridWidth);
            if (i >= cells.size())
                continue;
            if (overwrites || cells[i] == Cell::Grass)
                cells[i] = cell;
        }
    }
}

KartMode::Cell KartMode::cellAt(sf::Vector2f pos) const {
    // floor, not a plain cast: -0.5 becomes -1 and counts as outside, where a cast would give cell
    // 0. Outside reads as grass, so callers get no barrier at the world's edge.
    const float fx = std::floor(pos.x / cellSize);
    const float fy = std::floor(pos.y / cellSize);
    // Also false for a position that is not a number.
    if (!(fx >= 0.f && fy >= 0.f && fx < static_cast<float>(gridWidth) &&
          fy < static_cast<float>(gridHeight)))
        return Cell::Grass;
    const std::size_t i =
        static_cast<std::size_t>(fx) + static_cast<std::size_t>(fy) * static_cast<std::size_t>(gridWidth);
    return i < cells.size() ? cells[i] : Cell::Grass;
}

bool KartMode::onRoad(sf::Vector2f pos) const {
    const Cell c = cellAt(pos);
    return c == Cell::Road || c == Cell::StartLine;
}

sf::Vector2f KartMode::waypoint(int i) const {
    // wrapIndex would divide by zero on an empty list.
    if (waypoints.empty())
        return {0.f, 0.f};
    return waypoints[static_cast<std::size_t>(wrapIndex(i, static_cast<int>(waypoints.size())))];
}

int KartMode::nearestWaypoint(sf::Vector2f pos) const {
    int best = 0;
    float bestD2 = 0.f;
    for (std::size_t i = 0; i < waypoints.size(); ++i) {
        const sf::Vector2f d = pos - waypoints[i];
        const float d2 = dotProduct(d, d);
        if (i == 0 || d2 < bestD2) {
            best = static_cast<int>(i);
            bestD2 = d2;
        }
    }
    return best;
}

// Share of one lap, from 0 up to but not including 1, without counting laps.
float KartMode::trackProgress(sf::Vector2f pos) const {
    if (waypoints.empty())
        return 0.f;
    const int count = static_cast<int>(waypoints.size());
    const int k = nearestWaypoint(pos);
    const sf::Vector2f wk = waypoint(k);
    // The position is projected on the segment that leaves the nearest waypoint. With waypoints 60
    // units apart, 20 past waypoint k gives t = 1/3; at 40 past, k + 1 is nearer, t is clamped to
    // 0 and the result is that waypoint's share.
    const sf::Vector2f s = waypoint(k + 1) - wk;
    const float ss = dotProduct(s, s);
    // A segment of 1 unit or less is too short to project on, so the waypoint's own share is used.
    if (!(ss > 1.f))
        return static_cast<float>(k) / static_cast<float>(count);
    const float t = std::clamp(dotProduct(pos - wk, s) / ss, 0.f, 1.f);
    const float result = (static_cast<float>(k) + t) / static_cast<float>(count);
    // Just short of waypoint 0 the sum can round up to a whole lap; that
    // point is the stripe itself.
    return result < 1.f ? result : 0.f;
}

void KartMode::buildAiPaths() {
    // Lane 0 keeps an empty line and a length of 0. With fewer than 4 waypoints the other lanes do
    // too, and the queries below fall back for them.
    aiPaths.assign(kKartCount, {});
    aiPathLengths.assign(kKartCount, 0.f);
    const int count = static_cast<int>(waypoints.size());
    if (count < 4)
        return;
    for (int lane = 1; lane <= 3; ++lane) {
        const float offset = kLaneOffset[static_cast<std::size_t>(lane - 1)];
        std::vector<sf::Vector2f>& line = aiPaths[static_cast<std::size_t>(lane)];
        line.resize(static_cast<std::size_t>(count));
        for (int j = 0; j < count; ++j) {
            const sf::Vector2f w = waypoint(j);
            const sf::Vector2f u = unitOf(waypoint(j + 1) - w);
            // A quarter turn from the driving direction: heading along +x, a positive offset
            // points to +y.
            const sf::Vector2f m(-u.y, u.x);
            sf::Vector2f p = w + offset * m;
            if (!onRoad(p)) {
                p = w;
                // Pulled in toward the centre line a tenth of the offset at a time.
                for (int tenths = 9; tenths >= 1; --tenths) {
                    // For an offset of 12 this tries 10.8, 9.6 and so on down to 1.2; if none is
                    // on the road, p stays on the waypoint.
                    const sf::Vector2f q = w + offset * (static_cast<float>(tenths) / 10.f) * m;
                    if (onRoad(q)) {
                        p = q;
                        break;
                    }
                }
            }
            line[static_cast<std::size_t>(j)] = p;
        }
        // Counts the closing segment from the last point to the first, as sampleAiPath walks a
        // full loop.
        float length = 0.f;
        for (int j = 0; j < count; ++j)
            length += vectorLength(line[static_cast<std::size_t>((j + 1) % count)] -
                                   line[static_cast<std::size_t>(j)]);
        aiPathLengths[static_cast<std::size_t>(lane)] = std::max(length, 1.f);
        if (static_cast<std::size_t>(lane) < karts.size()) {
            Kart& k = karts[static_cast<std::size_t>(lane)];
            // The base skill varies a little by race: a fraction of 0.5 adds 0.005.
            k.aiSkill = kLaneSkill[static_cast<std::size_t>(lane - 1)] + fraction() * 0.05f - 0.02f;
            k.aiPathDist = 0.f;
        }
    }
}

sf::Vector2f KartMode::aiPathPoint(int lane, int i) const {
    if (lane < 0 || lane > 3)
        return {0.f, 0.f};
    // Lane 0 and lanes not yet built follow the centre line.
    if (static_cast<std::size_t>(lane) >= aiPaths.size() || aiPaths[static_cast<std::size_t>(lane)].empty())
        return waypoint(i);
    const std::vector<sf::Vector2f>& line = aiPaths[static_cast<std::size_t>(lane)];
    return line[static_cast<std::size_t>(wrapIndex(i, static_cast<int>(line.size())))];
}

// At least 1 for any lane, which lets sampleAiPath use it as a divisor.
float KartMode::aiPathLength(int lane) const {
    if (lane < 0 || static_cast<std::size_t>(lane) >= aiPathLengths.size())
        return 1.f;
    return std::max(1.f, aiPathLengths[static_cast<std::size_t>(lane)]);
}

void KartMode::sampleAiPath(int lane, float dist, sf::Vector2f& pos, float& heading) const {
    if (lane < 0 || static_cast<std::size_t>(lane) >= aiPaths.size() ||
        aiPaths[static_cast<std::size_t>(lane)].size() < 2) {
        pos = {0.f, 0.f};
        heading = 0.f;
        return;
    }
    const std::vector<sf::Vector2f>& line = aiPaths[static_cast<std::size_t>(lane)];
    const std::size_t c = line.size();
    const float length = aiPathLength(lane);
    // fmod keeps the sign, so on a line of 700 units a dist of -10 stays -10 and the next step
    // makes it 690.
    float d = std::fmod(dist, length);
    if (d < 0.f)
        d += length;
    float total = 0.f;
    for (std::size_t s = 0; s < c; ++s) {
        const sf::Vector2f start = line[s];
        const sf::Vector2f seg = line[(s + 1) % c] - start;
        const float segLength = vectorLength(seg) + 0.0001f;
        if (total + segLength >= d) {
            pos = start + seg * ((d - total) / segLength);
            heading = std::atan2(seg.y, seg.x);
            return;
        }
        total += segLength;
    }
    // Reached when rounding leaves the summed segments short of d, or when dist is not a number;
    // the start of the line stands in.
    pos = line[0];
    const sf::Vector2f first = line[1] - line[0];
    heading = std::atan2(first.y, first.x);
}

// The reverse of sampleAiPath: how far along the lane the point closest to pos lies. If the first
// segment is 40 long and the closest point is halfway along a second one of 30, the result is 55.
float KartMode::nearestPathDist(int lane, sf::Vector2f pos) const {
    if (lane < 0 || static_cast<std::size_t>(lane) >= aiPaths.size() ||
        aiPaths[static_cast<std::size_t>(lane)].size() < 2)
        return 0.f;
    const std::vector<sf::Vector2f>& line = aiPaths[static_cast<std::size_t>(lane)];
    const std::size_t c = line.size();
    float running = 0.f;
    float best = 0.f;
    float bestD2 = 0.f;
    for (std::size_t s = 1; s <= c; ++s) {
        const sf::Vector2f start = line[s - 1];
        const sf::Vector2f seg = line[s % c] - start;
        const float q = dotProduct(seg, seg) + 0.0001f;
        const float t = std::clamp(dotProduct(pos - start, seg) / q, 0.f, 1.f);
        const sf::Vector2f off = pos - (start + t * seg);
        const float d2 = dotProduct(off, off);
        // The strict comparison keeps the earlier segment on a tie, so a position at the line's
        // first point gives 0 and not the full length.
        if (s == 1 || d2 < bestD2) {
            bestD2 = d2;
            best = running + t * std::sqrt(q);
        }
        running += std::sqrt(q);
    }
    return best;
}
