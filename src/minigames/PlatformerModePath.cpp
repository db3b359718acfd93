// Platform Leap's path guarantee: a model of what one jump or drop reaches,
// the two searches over standable cells, and the repair loop that edits the
// level until the ground in front of the castle can be reached from the start.
#include "minigames/PlatformerMode.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <deque>
#include <queue>
#include <vector>

namespace {

using TileId = PlatformerMode::TileId;

const int kStartX = 2;  // start cell of both searches: column 2 ...
const int kStartY = 19; // ... standing on the ground row
// Upper bound on edits in the repair loop. Each step can run both searches over the whole grid, so
// this also bounds the cost of generating a level.
const int kRepairSteps = 96;

bool isPlatformOrBlock(TileId id) {
    return id == TileId::Platform || id == TileId::Block;
}

// Largest horizontal reach of a jump by rows risen (negative: dropped); -1
// when no jump gets there.
int reachFor(int rise) {
    if (rise > 6)
        return -1;
    if (rise >= 2)
        return 8 - rise; // 6 -> 2, 5 -> 3, 4 -> 4, 3 -> 5, 2 -> 6
    if (rise >= 0)
        return 7;
    // A drop adds one column of reach for every two rows fallen: 5 rows give 5 / 2 + 7 = 9
    // columns, 12 rows give 13. The searches below ask for at most six columns, so for level moves
    // and drops the column limit never binds there.
    const int drop = -rise;
    if (drop <= 12)
        return drop / 2 + 7;
    return -1;
}

// Calls visit(nx, ny, cost) for every move out of the standable cell (x, y),
// in the order the searches take them: a walk or fall to each side, then the
// jumps from six columns left to six columns right.
template <class Visit> void forEachMove(const PlatformerMode& m, int x, int y, Visit&& visit) {
    for (const int dx : {-1, 1}) {
        const int nx = x + dx;
        if (nx < 0 || nx >= m.gridWidth)
            continue;
        if (m.isStandable(nx, y)) {
            visit(nx, y, 1);
            continue;
        }
        const int last = std::min(y + 10, m.gridHeight - 1);
        for (int i = y + 1; i <= last; ++i) {
            if (!PlatformerMode::isSolidTile(m.tileAt(nx, i)))
                continue;
            // The tile at (nx, y) itself was not scanned. When the first solid row is y + 1, that
            // tile may be solid too and cover the landing, which this test rejects.
            if (i >= 1 && !PlatformerMode::isSolidTile(m.tileAt(nx, i - 1)) && m.canJumpBetween(x, y, nx, i))
                visit(nx, i, i - y + 1);
            break;
        }
    }
    for (int dx = -6; dx <= 6; ++dx) {
        if (dx == 0)
            continue;
        const int nx = x + dx;
        if (nx < 0 || nx >= m.gridWidth)
            continue;
        const int adx = dx < 0 ? -dx : dx;
        // Six rows up is the highest rise reachFor accepts. Rows beyond the grid are skipped, so
        // cells near an edge need no special case.
        for (int ty = y + 8; ty >= y - 6; --ty) {
            if (ty < 0 || ty >= m.gridHeight)
                continue;
            if (m.isStandable(nx, ty) && m.canJumpBetween(x, y, nx, ty)) {
                // Three columns over and two rows up costs 3 + 2 + 2 = 7. The cost is at least the
                // number of columns crossed, which the estimate in hasPathToCastle depends on.
                const int rows = ty > y ? ty - y : y - ty;
                visit(nx, ty, adx + rows + 2);
            }
        }
    }
}

} // namespace

// The two ends may come in either order and are both tested. A row outside the grid counts as
// blocked, so callers clamp their range first.
bool PlatformerMode::columnClear(int x, int y0, int y1) const {
    const int lo = std::min(y0, y1);
    const int hi = std::max(y0, y1);
    for (int y = lo; y <= hi; ++y) {
        if (y < 0 || y >= gridHeight)
            return false;
        if (isSolidTile(tileAt(x, y)))
            return false;
    }
    return true;
}

// Both y values name the row of the tile stood on, so the body moves through the rows above them.
// The target must be standable and within reach, and the tiles over the take-off and along the arc
// must be clear.
bool PlatformerMode::canJumpBetween(int x0, int y0, int x1, int y1) const {
    if (!isStandable(x1, y1))
        return false;
    const int rise = y0 - y1;
    const int dx = x1 > x0 ? x1 - x0 : x0 - x1;
    if (dx == 0 && rise == 0)
        return false;
    const int reach = reachFor(rise);
    if (reach < 0 || dx > reach)
        return false;
    // Taking off from row 19 needs rows 14 to 17 clear. On a rise of 4 the arc test below looks
    // only at rows 10 to 14, so a low ceiling over the start would slip past it.
    if (x0 >= 0 && x0 < gridWidth && y0 >= 2) {
        for (int y = y0 - 2; y >= std::max(0, y0 - 5); --y)
            if (isSolidTile(tileAt(x0, y)))
                return false;
    }
    // The arc over every column between the two, whichever way the jump goes.
    const int top = std::min(y0, y1);
    // A jump from row 19 to row 16 needs rows 11 to 15 clear in each column crossed. If either end
    // is on row 0 the range becomes 0 to -1, which columnClear rejects.
    for (int c = std::min(x0, x1); c <= std::max(x0, x1); ++c)
        if (!columnClear(c, std::max(0, top - 5), top - 1))
            return false;
    return true;
}

// A* search from the start cell, with success as soon as a cell in the goal column or beyond is
// taken from the queue, whatever its row. The width test keeps the start column inside the grid.
bool PlatformerMode::hasPathToCastle() const {
    if (gridWidth <= 2 || !isStandable(kStartX, kStartY))
        return false;
    const int goalCol = castleCol > 0 ? castleCol : gridWidth - 12;
    // No move costs less than the columns it crosses, so this never overestimates. Cells past the
    // goal get 0.
    const auto estimate = [goalCol](int x) { return std::max(0, goalCol - x); };

    struct Node {
        int x = 0;
        int y = 0;
        int g = 0; // cost from the start
        int f = 0; // g plus the estimate
    };
    // priority_queue puts the largest element on top, so the comparison is reversed to take the
    // smallest f first.
    const auto later = [](const Node& a, const Node& b) { return a.f > b.f; };
    std::priority_queue<Node, std::vector<Node>, decltype(later)> open(later);
    std::vector<int> cost(static_cast<std::size_t>(gridWidth * gridHeight), INT_MAX);
    std::vector<bool> closed(cost.size(), false);

    cost[static_cast<std::size_t>(kStartX + kStartY * gridWidth)] = 0;
    open.push({kStartX, kStartY, 0, estimate(kStartX)});
    while (!open.empty()) {
        const Node node = open.top();
        open.pop();
        if (node.x >= goalCol)
            return true;
        const std::size_t index = static_cast<std::size_t>(node.x + node.y * gridWidth);
        // A cell is pushed again whenever a cheaper way to it turns up; the older, dearer entries
        // are dropped here.
        if (closed[index])
            continue;
        closed[index] = true;
        forEachMove(*this, node.x, node.y, [&](int nx, int ny, int moveCost) {
            const int g = node.g + moveCost;
            int& known = cost[static_cast<std::size_t>(nx + ny * gridWidth)];
            if (g < known) {
                known = g;
                open.push({nx, ny, g, g + estimate(nx)});
            }
        });
    }
    return false;
}

// Breadth-first flood over the same moves as hasPathToCastle, without costs. The result tells the
// repair steps where progress stopped; 0 means the start cell cannot be stood on.
int PlatformerMode::furthestReachableX() const {
    if (gridWidth <= 2 || !isStandable(kStartX, kStartY))
        return 0;
    struct Node {
        int x = 0;
        int y = 0;
    };
    std::deque<Node> queue;
    std::vector<bool> visited(static_cast<std::size_t>(gridWidth * gridHeight), false);
    visited[static_cast<std::size_t>(kStartX + kStartY * gridWidth)] = true;
    queue.push_back({kStartX, kStartY});
    int best = kStartX;
    while (!queue.empty()) {
        const Node node = queue.front();
        queue.pop_front();
        forEachMove(*this, node.x, node.y, [&](int nx, int ny, int) {
            const std::size_t index = static_cast<std::size_t>(nx + ny * gridWidth);
            if (visited[index])
                return;
            visited[index] = true;
            queue.push_back({nx, ny});
            best = std::max(best, nx);
        });
    }
    return best;
}

bool PlatformerMode::removeBlockersNear(int x) {
    struct Cand {
        int x = 0;
        int y = 0;
        int score = 0;
    };
    // Columns 0 to 5 at the start and the last 12 columns, which hold the castle, are never
    // touched.
    const int from = std::max(std::max(0, x - 2), 6);
    const int to = std::min(std::min(gridWidth - 1, x + 10), gridWidth - 13);
    std::vector<Cand> cands;
    for (int c = from; c <= to; ++c) {
        for (int y = 0; y <= 18; ++y) {
            const TileId id = tileAt(c, y);
            if (!isPlatformOrBlock(id))
                continue;
            const int kindScore = id == TileId::Block ? 30 : 10;
            // Blocks outrank platforms, then height counts for a tile and distance against it. A
            // block on row 18 two columns away scores 30 + 1 - 2 = 29, a platform on row 13 in
            // column x scores 10 + 6 - 0 = 16.
            cands.push_back({c, y, kindScore + (19 - y) - std::abs(c - x)});
        }
    }
    if (cands.empty())
        return false;
    std::sort(cands.begin(), cands.end(), [](const Cand& a, const Cand& b) { return a.score > b.score; });
    const int col = cands.front().x;
    for (int y = 0; y <= 18; ++y)
        if (isPlatformOrBlock(tileAt(col, y)))
            setTile(col, y, TileId::Empty);
    return true;
}

// Looks right from x for the first column without solid ground and stops short of the castle.
// False means there is no pit left to fill on that stretch.
bool PlatformerMode::fillPitNear(int x) {
    const int s = std::max(0, x);
    const int end = gridWidth - 12;
    if (s >= end)
        return false;
    int e = s;
    while (e < end && isSolidTile(tileAt(e, kGroundRow)))
        ++e;
    if (e >= end)
        return false;
    // At most three columns are filled per call, so a pit of four keeps one open column, which a
    // jump can cross or a later step can fill.
    for (int c = e; c <= e + 2 && c < end; ++c)
        for (int y = kGroundRow; y <= 21; ++y)
            setTile(c, y, TileId::Ground);
    return true;
}

// Each helper returns true only after changing the grid, so every pass through the loop tests a
// new level. Local repairs near the blocked spot come first, and the leftmost loose tile goes only
// when both find nothing.
void PlatformerMode::ensurePathToCastle() {
    const auto deleteOneTile = [this] {
        for (int c = 6; c <= gridWidth - 13; ++c)
            for (int y = 0; y <= 18; ++y)
                if (isPlatformOrBlock(tileAt(c, y))) {
                    setTile(c, y, TileId::Empty);
                    return true;
                }
        return false;
    };
    // Castle tiles are neither platforms nor blocks, so the walls survive while the ground becomes
    // continuous.
    const auto flatten = [this] {
        for (int c = 0; c < gridWidth; ++c) {
            for (int y = kGroundRow; y <= 21; ++y)
                setTile(c, y, TileId::Ground);
            for (int y = 0; y <= 18; ++y)
                if (isPlatformOrBlock(tileAt(c, y)))
                    setTile(c, y, TileId::Empty);
        }
    };

    for (int step = 0; step < kRepairSteps; ++step) {
        if (hasPathToCastle())
            return;
        const int rx = furthestReachableX();
        if (removeBlockersNear(rx) || fillPitNear(rx) || deleteOneTile())
            continue;
        flatten();
        return;
    }
    // Every level ends passable: a level that all the steps left closed is
    // flattened like one with nothing left to remove.
    if (!hasPathToCastle())
        flatten();
}
