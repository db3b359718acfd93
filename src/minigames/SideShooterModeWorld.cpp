// Side Shooter's corridor: the two random walks that make the ceiling and the
// floor, the stars, and the wall tests the ship, the enemies and the shots
// make against it.
#include "minigames/SideShooterMode.h"

#include "services/Playfield.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

const float kSegmentWidth = 16.f;  // px of world x per segment
const int kFirstSegments = 160;    // made by generateWorld
const int kCalmEntrance = 8;       // the first segments, flattened
const float kCalmThickness = 36.f; // px of rock above and below the entrance
const int kStarCount = 90;
const int kSegmentsBeyond = 24; // kept ahead of the point ensureWorldAhead is asked for
const float kMinWall = 24.f;    // px, the walks' clamp
const float kMaxWall = 130.f;

} // namespace

float SideShooterMode::frac() {
    const int r = std::rand() % 1000;
    return static_cast<float>(r) / 1000.f;
}

void SideShooterMode::generateWorld() {
    segments.clear();
    segmentCount = 0;
    ceilingWalk = 48.f;
    floorWalk = 48.f;
    segments.reserve(kFirstSegments);
    appendCorridor(kFirstSegments);
    for (int i = 0; i < kCalmEntrance; ++i) {
        segments[static_cast<std::size_t>(i)].ceiling = kCalmThickness;
        segments[static_cast<std::size_t>(i)].floor = kCalmThickness;
    }

    stars.clear();
    stars.reserve(kStarCount);
    for (int i = 0; i < kStarCount; ++i) {
        Star star;
        star.x = kFieldW * frac();
        star.y = kFieldH * frac();
        const int layer = std::rand() % 3;
        if (layer == 0) {
            star.parallax = 0.15f;
        } else {
            const int nearer = std::rand();
            star.parallax = (nearer & 1) == 0 ? 0.6f : 0.35f;
        }
        star.size = 0.7f + 1.5f * frac();
        star.twinklePhase = 6.28f * frac();
        stars.push_back(star);
    }
}

void SideShooterMode::appendCorridor(int n) {
    if (n <= 0)
        return;
    segments.reserve(static_cast<std::size_t>(segmentCount + n));
    for (int k = 0; k < n; ++k) {
        const int i = segmentCount;
        ceilingWalk += 12.f * frac() - 6.f;
        floorWalk += 12.f * frac() - 6.f;
        // A jump to a new pair, then a narrow stretch, which wins where both fall.
        if (i % 37 == 0) {
            ceilingWalk = 28.f + 62.f * frac();
            floorWalk = 28.f + 62.f * frac();
        }
        if (i % 55 == 20) {
            ceilingWalk = 70.f + 40.f * frac();
            floorWalk = 70.f + 40.f * frac();
        }
        ceilingWalk = std::max(kMinWall, std::min(kMaxWall, ceilingWalk));
        floorWalk = std::max(kMinWall, std::min(kMaxWall, floorWalk));
        WallSeg seg;
        seg.x = kSegmentWidth * static_cast<float>(i);
        seg.ceiling = ceilingWalk;
        seg.floor = floorWalk;
        segments.push_back(seg);
        segmentCount += 1;
    }
}

void SideShooterMode::ensureWorldAhead(float worldX) {
    const int need = static_cast<int>(std::ceil(worldX / kSegmentWidth)) + kSegmentsBeyond;
    if (segmentCount < need)
        appendCorridor(need - segmentCount);
}

bool SideShooterMode::terrainHit(sf::FloatRect r) const {
    if (segmentCount <= 0 || segments.empty())
        return false;
    const float s = scrollX;
    const int first = std::max(0, static_cast<int>((r.left + s) / kSegmentWidth) - 1);
    const int last = std::min(segmentCount - 1, static_cast<int>((r.left + r.width + s) / kSegmentWidth) + 1);
    for (int i = first; i <= last; ++i) {
        const WallSeg& seg = segments[static_cast<std::size_t>(i)];
        const float sx = seg.x - s;
        const sf::FloatRect ceilingBlock(sx, 0.f, kSegmentWidth, seg.ceiling);
        const sf::FloatRect floorBlock(sx, kFieldH - seg.floor, kSegmentWidth, seg.floor);
        if (r.intersects(ceilingBlock) || r.intersects(floorBlock))
            return true;
    }
    return false;
}

bool SideShooterMode::circleTerrainHit(sf::Vector2f c, float r) const {
    return terrainHit(sf::FloatRect(c.x - r, c.y - r, 2.f * r, 2.f * r));
}

float SideShooterMode::groundYAtScreenX(float x, bool ceiling) const {
    if (segments.empty())
        return ceiling ? 40.f : 320.f;
    const int i = std::max(0, std::min(segmentCount - 1, static_cast<int>((x + scrollX) / kSegmentWidth)));
    const WallSeg& seg = segments[static_cast<std::size_t>(i)];
    return ceiling ? seg.ceiling : kFieldH - seg.floor;
}
