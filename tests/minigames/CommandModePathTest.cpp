// Command Base: the path search against a breadth-first reference, orders,
// movement along a path and new searches around a blocked cell.
#include "CommandKit.h"

#include <cstdlib>
#include <deque>

namespace {

// Shortest path length in cells (start and goal counted, so 1 for the start
// itself) by breadth-first search under the same walls as the game's search:
// walkable terrain, alive units but the mover; the start is always allowed,
// a blocked goal other than the start fails. 0 when there is no path.
int referenceLength(const CommandMode& m, sf::Vector2i start, sf::Vector2i goal, const Unit* mover) {
    const Cell s = m.cellAt(start.x, start.y);
    if (!CommandMode::inBounds(start.x, start.y) || s == Cell::Rock || s == Cell::Barracks ||
        s == Cell::Factory || s == Cell::Power || s == Cell::Farm)
        return 0;
    const auto open = [&](sf::Vector2i c) { return c == start || m.cellFree(c.x, c.y, mover); };
    if (goal != start && !m.cellFree(goal.x, goal.y, mover))
        return 0;
    std::vector<int> dist(CommandMode::kCellCount, -1);
    std::deque<sf::Vector2i> queue{start};
    dist[static_cast<std::size_t>(CommandMode::cellIndex(start.x, start.y))] = 1;
    while (!queue.empty()) {
        const sf::Vector2i c = queue.front();
        queue.pop_front();
        const int d = dist[static_cast<std::size_t>(CommandMode::cellIndex(c.x, c.y))];
        if (c == goal)
            return d;
        for (const sf::Vector2i step :
             {sf::Vector2i(1, 0), sf::Vector2i(-1, 0), sf::Vector2i(0, 1), sf::Vector2i(0, -1)}) {
            const sf::Vector2i n = c + step;
            if (!CommandMode::inBounds(n.x, n.y) || !open(n))
                continue;
            int& nd = dist[static_cast<std::size_t>(CommandMode::cellIndex(n.x, n.y))];
            if (nd < 0) {
                nd = d + 1;
                queue.push_back(n);
            }
        }
    }
    return 0;
}

// A found path runs from start to goal in four-neighbour steps over cells
// free for the mover (the start excepted).
void expectValidPath(const CommandMode& m, const std::vector<sf::Vector2i>& path, sf::Vector2i start,
                     sf::Vector2i goal, const Unit* mover) {
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.front(), start);
    EXPECT_EQ(path.back(), goal);
    for (std::size_t i = 1; i < path.size(); ++i) {
        EXPECT_EQ(std::abs(path[i].x - path[i - 1].x) + std::abs(path[i].y - path[i - 1].y), 1);
        EXPECT_TRUE(m.cellFree(path[i].x, path[i].y, mover)) << path[i].x << "," << path[i].y;
    }
}

} // namespace

class CommandPath : public CommandTest {};

TEST_F(CommandPath, MatchesABreadthFirstReferenceWithUnitsAsWalls) {
    int found = 0;
    int failed = 0;
    for (unsigned seed = 1; seed <= 12; ++seed) {
        CommandMode m;
        beginSeeded(m, seed);
        // A crowd of units standing about: walls for every search but their own.
        std::srand(seed * 31u);
        for (int i = 0; i < 60; ++i) {
            const int x = std::rand() % 40;
            const int y = std::rand() % 22;
            if (m.cellFree(x, y, nullptr))
                addUnit(m, i % 2 ? Kind::Infantry : Kind::EnemyTank, x, y);
        }
        for (int trial = 0; trial < 60; ++trial) {
            const std::size_t who = static_cast<std::size_t>(std::rand()) % m.units.size();
            const Unit* mover = &m.units[who];
            const sf::Vector2i start = mover->cell;
            const sf::Vector2i goal(std::rand() % 40, std::rand() % 22);
            std::vector<sf::Vector2i> path = {{99, 99}};
            const bool ok = m.findPath(start.x, start.y, goal.x, goal.y, path, mover);
            const int expected = referenceLength(m, start, goal, mover);
            SCOPED_TRACE(::testing::Message() << "seed " << seed << " trial " << trial);
            ASSERT_EQ(ok, expected > 0);
            if (ok) {
                ++found;
                EXPECT_EQ(static_cast<int>(path.size()), expected);
                expectValidPath(m, path, start, goal, mover);
            } else {
                ++failed;
                EXPECT_TRUE(path.empty());
            }
        }
    }
    // Both outcomes were exercised.
    EXPECT_GT(found, 100);
    EXPECT_GT(failed, 50);
}

TEST_F(CommandPath, GoalStartAndMover) {
    CommandMode m;
    beginOpen(m);
    Unit& mover = addUnit(m, Kind::Infantry, 5, 5);
    addUnit(m, Kind::Infantry, 9, 5);
    std::vector<sf::Vector2i> path;

    // An occupied goal fails at once, even when a neighbour of it is reachable.
    EXPECT_FALSE(m.findPath(5, 5, 9, 5, path, &m.units[0]));
    EXPECT_TRUE(path.empty());
    // Without a mover the mover's own cell is a wall too.
    EXPECT_FALSE(m.findPath(2, 2, 5, 5, path, nullptr));
    EXPECT_TRUE(m.findPath(2, 2, 5, 5, path, &m.units[0]));
    EXPECT_EQ(path.size(), 7u);
    // The goal is the start: a path of one cell.
    EXPECT_TRUE(m.findPath(5, 5, 5, 5, path, &m.units[0]));
    EXPECT_EQ(path, std::vector<sf::Vector2i>{sf::Vector2i(5, 5)});
    // The start is allowed even when another unit stands on it.
    EXPECT_TRUE(m.findPath(9, 5, 12, 5, path, &mover));
    EXPECT_EQ(path.size(), 4u);
    // A start on a building, on a rock or outside the grid fails.
    EXPECT_FALSE(m.findPath(13, 11, 20, 11, path, nullptr));
    EXPECT_FALSE(m.findPath(11, 11, 20, 11, path, nullptr));
    m.setCell(3, 3, Cell::Rock, Owner::None);
    EXPECT_FALSE(m.findPath(3, 3, 4, 3, path, nullptr));
    EXPECT_FALSE(m.findPath(-1, 3, 4, 3, path, nullptr));
    // A start on a Depot or the pad is fine.
    EXPECT_TRUE(m.findPath(12, 11, 12, 13, path, nullptr));
    EXPECT_TRUE(m.findPath(35, 11, 37, 11, path, nullptr));
    // A goal walled in by rocks fails after the open field is searched.
    for (const sf::Vector2i c :
         {sf::Vector2i(30, 4), sf::Vector2i(32, 4), sf::Vector2i(31, 3), sf::Vector2i(31, 5)})
        m.setCell(c.x, c.y, Cell::Rock, Owner::None);
    EXPECT_FALSE(m.findPath(2, 2, 31, 4, path, nullptr));
    EXPECT_TRUE(path.empty());
}

TEST_F(CommandPath, OrdersAndClaimedCells) {
    CommandMode m;
    beginOpen(m);
    for (int i = 0; i < 4; ++i)
        addUnit(m, Kind::Infantry, 2 + i, 3).selected = true;
    addUnit(m, Kind::Turret, 6, 3).selected = true; // never ordered
    addUnit(m, Kind::Infantry, 20, 8);              // stands on the goal

    m.orderSelected(20, 8);
    // Each unit its own cell, in ring order around the taken goal.
    const sf::Vector2i expected[4] = {{19, 7}, {20, 7}, {21, 7}, {19, 8}};
    for (int i = 0; i < 4; ++i) {
        const Unit& u = m.units[static_cast<std::size_t>(i)];
        EXPECT_EQ(u.target, expected[i]);
        EXPECT_TRUE(u.moving);
        EXPECT_EQ(u.pathIndex, 0u);
        expectValidPath(m, u.path, u.cell, u.target, &u);
        EXPECT_TRUE(u.selected); // the selection stays
    }
    EXPECT_TRUE(m.units[4].path.empty());
    EXPECT_FALSE(m.units[4].moving);

    // A single order goes to the nearest free cell and reports the search.
    Unit& u = m.units[0];
    EXPECT_TRUE(m.orderUnit(u, 20, 8));
    EXPECT_EQ(u.target, sf::Vector2i(19, 7));
    for (const sf::Vector2i c :
         {sf::Vector2i(24, 15), sf::Vector2i(26, 15), sf::Vector2i(25, 14), sf::Vector2i(25, 16)})
        m.setCell(c.x, c.y, Cell::Rock, Owner::None);
    EXPECT_FALSE(m.orderUnit(u, 25, 15));
    EXPECT_EQ(u.target, sf::Vector2i(25, 15));
    EXPECT_TRUE(u.moving); // it waits for a new order
    EXPECT_TRUE(u.path.empty());
}

TEST_F(CommandPath, UnitsWalkTheirPathAndSearchAgainWhenBlocked) {
    CommandMode m;
    beginOpen(m);
    m.recruitTimer = 1e9f;
    Unit& walker = addUnit(m, Kind::Tank, 2, 2);
    ASSERT_TRUE(m.orderUnit(walker, 6, 2));
    int frames = 0;
    while (m.units[0].moving && frames < 400) {
        m.update(kFrame, nullptr);
        ++frames;
    }
    const Unit& tank = m.units[0];
    EXPECT_EQ(tank.cell, sf::Vector2i(6, 2));
    EXPECT_EQ(tank.pos, sf::Vector2f(104, 40));
    // A frame to snap to its own cell, then per cell 33 frames at 26 px/s
    // until it is within 2 px of the centre and one frame to snap there.
    EXPECT_NEAR(frames, 1 + 4 * 34, 1);

    // A unit steps onto the next cell: the walker searches again from its
    // cell and stands still for that update.
    ASSERT_TRUE(m.orderUnit(m.units[0], 10, 2));
    addUnit(m, Kind::Infantry, 7, 2);
    const sf::Vector2f before = m.units[0].pos;
    m.update(kFrame, nullptr); // reaches its own cell (the path's first)
    m.update(kFrame, nullptr); // (7, 2) is taken now
    EXPECT_EQ(m.units[0].pos, before);
    EXPECT_EQ(m.units[0].pathIndex, 0u);
    ASSERT_FALSE(m.units[0].path.empty());
    EXPECT_EQ(m.units[0].path.front(), sf::Vector2i(6, 2));
    EXPECT_EQ(m.units[0].path.size(), 7u); // around the blocker
    for (const sf::Vector2i& c : m.units[0].path)
        EXPECT_NE(c, sf::Vector2i(7, 2));

    // When the new search fails too, the unit stops with an empty path.
    m.units[0].path = {{6, 2}, {7, 2}};
    m.units[0].pathIndex = 1;
    m.units[0].target = {7, 2};
    m.update(kFrame, nullptr);
    EXPECT_TRUE(m.units[0].path.empty());
    EXPECT_EQ(m.units[0].pos, sf::Vector2f(104, 40));
}
