// Command Base: drawing and HUD. The whole field is painted from the state
// every frame; nothing changes here.
#include "minigames/CommandMode.h"

#include "actors/VectorMath.h"
#include "minigames/MinigameFrame.h"
#include "services/DrawBatch.h"
#include "services/OrganicArt.h"
#include "services/PadInput.h"
#include "services/Playfield.h"
#include "services/VectorFont.h"

#include <SFML/Graphics/CircleShape.hpp>
#include <SFML/Graphics/ConvexShape.hpp>
#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/VertexArray.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <string>

namespace {

using Cell = CommandMode::Cell;
using Owner = CommandMode::Owner;
using Build = CommandMode::Build;
using Kind = CommandMode::Unit::Kind;

// Paints the whole Command Base field and builds its HUD texts from the game state, changing none
// of it. Small builders make SFML shapes, the add functions combine them into icons, and a
// ShapeSink passes each shape on, either into a batch or straight to the target. The public draw
// methods for a single icon, shot or bar wrap the same add functions that draw uses, so both paths
// look alike. Order is layering: ground and cell icons, build range, waypoint, units, shots, base
// bar, cursor, then particles and text. This flag is shared by every sink and read again for each
// shape.
bool batching_ = true; // shapes of a frame share vertex arrays (see setShapeBatching)

// Declared ahead of its definition because addRect in the class below already calls it.
sf::RectangleShape rect(sf::Vector2f size, sf::Vector2f pos, sf::Color fill);

// The shapes of a frame go through one DrawBatch, or, with batching off (the
// drawing tests' reference), each on its own.
class ShapeSink {
public:
    // Keeps a reference, so the target must outlive the sink.
    explicit ShapeSink(sf::RenderTarget& target) : target_(target), batch_(target) {}

    void add(const sf::Shape& shape) {
        if (batching_)
            batch_.shape(shape);
        else
            target_.draw(shape);
    }

    // A filled rectangle without outline or rotation, corner at `pos`: two
    // triangles batched, which cover the pixels of SFML's fan of four.
    void addRect(sf::Vector2f size, sf::Vector2f pos, sf::Color fill) {
        // The same colour at all four corners turns the gradient quad into a flat fill, matching
        // what rect gives on the other branch.
        if (batching_)
            batch_.gradientQuad(pos, size, fill, fill, fill, fill);
        else
            target_.draw(rect(size, pos, fill));
    }

private:
    sf::RenderTarget& target_;
    DrawBatch batch_;
};

// Shape builders: sizes in px, positions on the field.

sf::RectangleShape rect(sf::Vector2f size, sf::Vector2f pos, sf::Color fill) {
    sf::RectangleShape r(size);
    r.setPosition(pos);
    r.setFillColor(fill);
    return r;
}

// A rectangle whose middle is at `centre`.
sf::RectangleShape centredRect(sf::Vector2f size, sf::Vector2f centre, sf::Color fill, float outline = 0.f,
                               sf::Color outlineColor = sf::Color::Transparent) {
    sf::RectangleShape r(size);
    // The origin is half the size without the outline. A positive outline grows outward, so a 10 x
    // 8 box with a 0.7 outline covers 11.4 x 9.4 px and stays centred.
    r.setOrigin(size.x / 2, size.y / 2);
    r.setPosition(centre);
    r.setFillColor(fill);
    r.setOutlineThickness(outline);
    r.setOutlineColor(outlineColor);
    return r;
}

sf::CircleShape disc(float radius, sf::Vector2f centre, sf::Color fill, float outline = 0.f,
                     sf::Color outlineColor = sf::Color::Transparent) {
    // The outline adds to the radius: the launch pad's ring of radius 6 with a 1.5 outline reaches
    // 7.5 px, just inside the 8 px half cell. A transparent fill leaves only the ring.
    sf::CircleShape c = OrganicArt::centredCircle(centre, radius, fill);
    c.setOutlineThickness(outline);
    c.setOutlineColor(outlineColor);
    return c;
}

sf::ConvexShape polygon(std::initializer_list<sf::Vector2f> points, sf::Vector2f pos, sf::Color fill,
                        float outline = 0.f, sf::Color outlineColor = sf::Color::Transparent) {
    // Points are offsets from `pos`, and the origin stays at (0, 0), so a later rotation turns the
    // shape about `pos`. The points must go round a convex outline in order, as SFML's ConvexShape
    // requires.
    sf::ConvexShape p(points.size());
    std::size_t i = 0;
    for (const sf::Vector2f& point : points)
        p.setPoint(i++, point);
    p.setPosition(pos);
    p.setFillColor(fill);
    p.setOutlineThickness(outline);
    p.setOutlineColor(outlineColor);
    return p;
}

sf::Color groundColor(Cell type, Owner owner, int x, int y) {
    // Only a Depot's ground depends on its owner; the other buildings look the same on both sides.
    switch (type) {
    case Cell::Rock:
        return {42, 38, 34};
    case Cell::Ore:
        return {28, 55, 34};
    case Cell::Depot:
        return owner == Owner::Enemy ? sf::Color(90, 45, 45) : sf::Color(40, 70, 110);
    case Cell::LaunchPad:
        return {90, 70, 28};
    case Cell::Barracks:
        return {50, 60, 40};
    case Cell::Factory:
        return {70, 55, 35};
    case Cell::Power:
        return {55, 58, 68};
    case Cell::Farm:
        return {38, 65, 32};
    default: // Empty: a checkerboard
        // Neighbours differ in the parity of x + y: (0, 0) gets the darker green, (1, 0) and (0,
        // 1) the lighter one.
        return ((x + y) & 1) ? sf::Color(28, 40, 28) : sf::Color(24, 36, 24);
    }
}

// The icons, added to a sink.

void addCellIcon(ShapeSink& sink, const CommandMode& m, int x, int y, Cell type) {
    // The icon follows `type`, but the Ore and Depot cases also look up the amount or the owner at
    // (x, y), so the coordinates must lie on the grid: the ore lookup has no bounds check.
    const sf::Vector2f c = CommandMode::cellCenter(x, y);
    switch (type) {
    case Cell::Rock:
        sink.add(polygon({{-5, 2}, {-3, -4}, {2, -5}, {5, -1}, {3, 4}}, c, {70, 62, 52}));
        break;
    case Cell::Ore: {
        const float amount =
            static_cast<float>(m.ore[static_cast<std::size_t>(CommandMode::cellIndex(x, y))]);
        // The crystal shrinks as the ore runs out, yet never below 55 % so that it stays visible.
        // 280 or more gives full size; 140 gives 0.55 + 0.45 * 0.5 = 0.775, which puts the top
        // point 4.65 px above the centre.
        const float e = 0.55f + 0.45f * std::min(1.f, std::max(0.f, amount / 280.f));
        sink.add(polygon({{0, -6 * e}, {4 * e, 0}, {0, 5 * e}, {-4 * e, 0}}, c, {60, 200, 110}, 0.8f,
                         {180, 255, 200}));
        break;
    }
    case Cell::Depot: {
        const bool enemy = m.ownerAt(x, y) == Owner::Enemy;
        const sf::Vector2f at(c.x, c.y + 1);
        sink.add(centredRect({10, 8}, at, enemy ? sf::Color(160, 70, 70) : sf::Color(70, 120, 190), 0.7f,
                             enemy ? sf::Color(255, 140, 120) : sf::Color(160, 200, 255)));
        sink.add(polygon({{-6, -2}, {0, -7}, {6, -2}}, at,
                         enemy ? sf::Color(200, 90, 80) : sf::Color(100, 160, 220)));
        break;
    }
    case Cell::LaunchPad:
        sink.add(disc(6, c, sf::Color::Transparent, 1.5f, {220, 170, 50}));
        sink.add(centredRect({10, 1.5f}, c, {255, 200, 80}));
        sink.add(centredRect({1.5f, 10}, c, {255, 200, 80}));
        break;
    case Cell::Barracks: {
        sink.add(centredRect({11, 9}, c, {90, 100, 70}, 0.8f, {200, 210, 140}));
        sf::RectangleShape door = rect({3, 5}, {c.x, c.y - 1}, {40, 40, 30});
        // Centres the door sideways but hangs it from its top edge, so it runs from 1 px above the
        // cell's centre to 4 px below, just short of the wall's foot at 4.5.
        door.setOrigin(1.5f, 0);
        sink.add(door);
        sink.addRect({2, 4}, {c.x + 3, c.y - 7}, {80, 180, 255});
        break;
    }
    case Cell::Factory:
        sink.add(centredRect({12, 8}, c, {110, 90, 60}, 0.8f, {220, 180, 100}));
        sink.addRect({2.5f, 7}, {c.x + 3, c.y - 8}, {80, 70, 50});
        // The smoke spans 9 to 13 px above the centre and so reaches into the cell above. It stays
        // visible because draw paints the rows from top to bottom; the other way round, that
        // cell's ground would cover it.
        sink.add(disc(2, {c.x + 2.5f, c.y - 11}, {160, 160, 160, 160}));
        break;
    case Cell::Power:
        sink.add(centredRect({10, 7}, c, {80, 85, 95}, 0.8f, {180, 200, 230}));
        sink.add(polygon({{0, -7}, {3, 0}, {-3, 0}}, {c.x, c.y - 1}, {255, 230, 80}));
        sink.addRect({2, 5}, {c.x + 3, c.y - 7}, {60, 65, 75});
        break;
    case Cell::Farm:
        sink.add(centredRect({12, 8}, c, {60, 100, 45}, 0.7f, {140, 200, 90}));
        // Three plants 3 px apart and 4 px wide at the foot overlap slightly and span 10 of the
        // field's 12 px.
        for (const float dx : {-3.f, 0.f, 3.f})
            sink.add(polygon({{0, -4}, {-2, 2}, {2, 2}}, {c.x + dx, c.y - 1}, {90, 180, 60}));
        break;
    default:
        break;
    }
}

void addHpBar(ShapeSink& sink, sf::Vector2f centre, float hp, float maxHp, float width) {
    // Guards the division below; a unit without maximum hit points gets no bar.
    if (maxHp <= 0.f)
        return;
    // Clamped so that the fill neither runs past the bar nor gets a negative width.
    const float f = std::clamp(hp / maxHp, 0.f, 1.f);
    const sf::Vector2f corner(centre.x - width / 2, centre.y - 11);
    sink.addRect({width, 2.5f}, corner, {20, 20, 20, 200});
    // The limits belong to the better colour: 35 of 100 hit points is already yellow, 65 of 100
    // already green.
    const sf::Color color = f < 0.35f   ? sf::Color(220, 60, 50)
                            : f < 0.65f ? sf::Color(220, 200, 60)
                                        : sf::Color(80, 220, 80);
    // Shrinks toward the left end: at half health a 12 px bar shows 6 px of colour over the dark
    // backing.
    sink.addRect({width * f, 2.5f}, corner, color);
}

void addUnitIcon(ShapeSink& sink, const CommandMode::Unit& u) {
    const sf::Vector2f p = u.pos;
    // Added before the body so that the unit covers the ring's inside; with its outline the ring
    // reaches 9.5 px, beyond the unit's cell.
    if (u.selected)
        sink.add(disc(8, p, sf::Color::Transparent, 1.5f, {255, 255, 80}));
    switch (u.kind) {
    case Kind::Truck: {
        sf::RectangleShape box =
            rect({11, 7}, p, u.loaded ? sf::Color(255, 210, 70) : sf::Color(70, 140, 220));
        // The off-centre origin puts the box from 7 px left of the unit's position to 4 px right
        // of it, which leaves room for the cab in front.
        box.setOrigin(7, 3.5f);
        box.setOutlineThickness(0.8f);
        box.setOutlineColor(sf::Color::White);
        sink.add(box);
        sf::RectangleShape cab =
            rect({5, 6}, p, u.loaded ? sf::Color(230, 180, 40) : sf::Color(50, 110, 190));
        // A negative origin pushes the cab right, to between 2 and 7 px from the position. It
        // overlaps the box by 2 px, and the whole Truck is 14 px long, centred on its position.
        cab.setOrigin(-2, 3);
        sink.add(cab);
        sink.add(disc(1.6f, {p.x - 4, p.y + 4}, {30, 30, 30}));
        sink.add(disc(1.6f, {p.x + 2, p.y + 4}, {30, 30, 30}));
        break;
    }
    case Kind::Collector:
    case Kind::EnemyCollector: {
        const bool enemy = u.kind == Kind::EnemyCollector;
        sink.add(centredRect({9, 6}, p, enemy ? sf::Color(90, 130, 55) : sf::Color(50, 160, 100),
                             enemy ? 1.f : 0.8f, enemy ? sf::Color(200, 80, 60) : sf::Color(180, 255, 200)));
        sink.add(polygon({{-5, -2}, {-9, 3}, {-2, 3}}, p,
                         enemy ? sf::Color(70, 100, 40) : sf::Color(40, 120, 80)));
        // A full load is 8 px wide, so 10 of 40 ore gives 2 px. The casts keep the division from
        // truncating to 0, and cargoCap must not be 0.
        if (u.cargo > 0)
            sink.addRect({8.f * static_cast<float>(u.cargo) / static_cast<float>(u.cargoCap), 1.5f},
                         {p.x - 4, p.y + 5}, enemy ? sf::Color(255, 200, 70) : sf::Color(255, 230, 80));
        break;
    }
    case Kind::Infantry:
    case Kind::EnemyInfantry: {
        const bool enemy = u.kind == Kind::EnemyInfantry;
        sink.add(disc(2.2f, {p.x, p.y - 3}, enemy ? sf::Color(255, 140, 120) : sf::Color(180, 220, 255)));
        sink.add(polygon({{0, -1}, {-4, 5}, {4, 5}}, p,
                         enemy ? sf::Color(200, 50, 50) : sf::Color(60, 120, 200), 0.6f,
                         enemy ? sf::Color(255, 160, 140) : sf::Color(160, 200, 255)));
        break;
    }
    case Kind::Tank:
    case Kind::EnemyTank: {
        const bool enemy = u.kind == Kind::EnemyTank;
        sink.add(centredRect({12, 8}, p, enemy ? sf::Color(160, 40, 40) : sf::Color(50, 110, 70), 0.8f,
                             enemy ? sf::Color(255, 120, 100) : sf::Color(140, 220, 160)));
        sink.add(disc(3, p, enemy ? sf::Color(120, 30, 30) : sf::Color(40, 90, 55)));
        sf::RectangleShape barrel = rect({8, 2}, p, enemy ? sf::Color(80, 20, 20) : sf::Color(30, 70, 40));
        // The barrel starts at the hull's centre and sticks out 2 px past its right edge. It is
        // never rotated, so it does not show where the Tank aims.
        barrel.setOrigin(0, 1);
        sink.add(barrel);
        break;
    }
    case Kind::Turret: {
        sink.add(disc(5.5f, p, {90, 95, 70}, 1.f, {200, 200, 120}));
        sf::RectangleShape barrel = rect({9, 2.5f}, p, {220, 210, 100});
        // Sets the barrel's tail 1 px behind the centre, so it ends 8 px to the right, beyond the
        // 6.5 px edge of the base; it too keeps this direction.
        barrel.setOrigin(1, 1.25f);
        sink.add(barrel);
        break;
    }
    }
    // Placed after the switch so that every kind gets its bar, on top of its own icon.
    addHpBar(sink, p, u.hp, u.maxHp, 12);
}

void addProjectile(ShapeSink& sink, const CommandMode::Projectile& s) {
    if (s.fromPlayer) {
        sf::RectangleShape bolt = rect({7, 2}, s.pos, {255, 240, 120});
        // The origin at the bolt's middle makes it turn about the shot's position. Enemy shots are
        // round and need no heading.
        bolt.setOrigin(3.5f, 1);
        bolt.setRotation(headingDegrees(s.vel));
        sink.add(bolt);
    } else {
        sink.add(disc(2.4f, s.pos, {255, 90, 60}, 0.7f, {255, 200, 160}));
    }
}

void addBuildRange(ShapeSink& sink, const CommandMode& m) {
    if (m.buildMode == Build::None)
        return;
    // inBuildRange for every cell, with the player's Depots found once.
    std::vector<sf::Vector2i> depots;
    // One pass over the 880 cells collects the Depots, so the second pass tests each open cell
    // against this short list instead of searching the grid again.
    for (int y = 0; y < CommandMode::kRows; ++y)
        for (int x = 0; x < CommandMode::kCols; ++x)
            if (m.cellAt(x, y) == Cell::Depot && m.ownerAt(x, y) == Owner::Player)
                depots.push_back({x, y});
    for (int y = 0; y < CommandMode::kRows; ++y)
        for (int x = 0; x < CommandMode::kCols; ++x) {
            // Only open ground is tinted, since structures and Turrets go nowhere else.
            if (m.cellAt(x, y) != Cell::Empty)
                continue;
            const bool inRange = std::any_of(depots.begin(), depots.end(), [&](sf::Vector2i d) {
                // The larger of the two distances counts, so the range is a square: for a Depot at
                // (12, 10), cell (20, 18) is 8 away and inside, while (21, 10) is 9 away and
                // outside.
                return std::max(std::abs(d.x - x), std::abs(d.y - y)) <= CommandMode::kBuildRange;
            });
            if (inRange)
                sink.addRect({15, 15}, CommandMode::cellCenter(x, y) - sf::Vector2f(8, 8),
                             {80, 140, 200, 35});
        }
}

// The em dash of the texts is written as its UTF-8 bytes; the font draws it
// as one dash.

// The status-line wording of a build mode.
std::string buildText(Build b) {
    const CommandMode::BuildRule& rule = CommandMode::buildRule(b);
    const std::string head =
        std::string("BUILD ") + rule.name + " ($" + std::to_string(rule.cost) + ") \xE2\x80\x94 ";
    // Farms leave early with their command points as the hint, so their text names neither the key
    // nor the range.
    if (b == Build::Farm)
        return head + "+8 CP when powered";
    const bool placed = b != Build::Truck && b != Build::Collector;
    // The 8 is written out here and must be kept in step with kBuildRange.
    const std::string tail = placed ? " place (range 8)" : "";
    return head + Pad::labels("Space", "A") + tail;
}

std::string productionText(Cell type) {
    // Dereferenced without a check: `type` must be Barracks or Factory, as productionOf gives null
    // for other cells. statusLine tests this before calling.
    const CommandMode::ProductionRule& rule = *CommandMode::productionOf(type);
    const bool barracks = type == Cell::Barracks;
    return std::string(barracks ? "BARRACKS \xE2\x80\x94 " : "FACTORY \xE2\x80\x94 ") +
           Pad::labels("Space", "A") + " produce " + (barracks ? "Infantry" : "Tank") + " ($" +
           std::to_string(rule.cost) + ", " + std::to_string(CommandMode::unitCommandCost(rule.kind)) +
           " CP)";
}

} // namespace

void CommandMode::setShapeBatching(bool on) {
    // Applies to every CommandMode at once, as the flag belongs to the source file and not to an
    // object.
    batching_ = on;
}

// HUD texts

std::string CommandMode::topLine() const {
    return "COMMAND  $" + std::to_string(money) + "  PWR " + std::to_string(powerSupply) + "/" +
           std::to_string(powerDemand) + "  CP " + std::to_string(commandUsed) + "/" +
           std::to_string(commandCap) + "  Ore " + std::to_string(oreLeft()) + "  Lives " +
           std::to_string(lives);
}

std::string CommandMode::enemyLine() const {
    // While no wave assaults, the line counts the mustering fighters against the number wanted;
    // during a wave it counts the attackers left.
    if (waveActive == 0)
        return "ENEMY MUSTER " + std::to_string(countStagingCombat()) + "/" + std::to_string(musterTarget) +
               "  (threat " + std::to_string(threat) + ")";
    return "ENEMY WAVE " + std::to_string(wavesLaunched) + " ASSAULT  (" +
           std::to_string(countAssaultCombat()) + " left)";
}

std::string CommandMode::statusLine() const {
    // The default text, replaced in rising priority: a build mode overrides it, and a selection
    // overrides both. The hint for a production building appears only with neither, which is also
    // when onSpace tries to produce.
    std::string text = "1 Depot  2 Turret  3 Truck  4 Collector  5 Barracks  6 Factory  7 Power  8 Farm";
    if (buildMode != Build::None)
        text = buildText(buildMode);
    const Cell here = cellAt(cursor.x, cursor.y);
    if (anySelected()) {
        text = Pad::labels("SELECTED \xE2\x80\x94 move cursor, Space to move  double-Space = select all type",
                           "SELECTED \xE2\x80\x94 stick move cursor, A to move  double-A = select all type");
    } else if (buildMode == Build::None && (here == Cell::Barracks || here == Cell::Factory)) {
        // The same power test guards production in onSpace, so the line announces production only
        // when the confirm action would attempt it.
        if (!playerProductionPowered())
            text = here == Cell::Barracks ? "NEEDS POWER \xE2\x80\x94 barracks offline"
                                          : "NEEDS POWER \xE2\x80\x94 factory offline";
        else
            text = productionText(here);
    }
    // Appended after the choice above, so the warning also follows the selection text when a build
    // mode is on.
    if (buildMode != Build::None && !inBuildRange(cursor.x, cursor.y, Owner::Player))
        text += "  (OUT OF RANGE)";
    return text;
}

// drawing

void CommandMode::drawCellIcon(sf::RenderTarget& target, int x, int y, Cell type) const {
    // A sink of its own, whose life ends with this call, so no shape is carried over into a later
    // one.
    ShapeSink sink(target);
    addCellIcon(sink, *this, x, y, type);
}

void CommandMode::drawUnitIcon(sf::RenderTarget& target, const Unit& u) const {
    ShapeSink sink(target);
    addUnitIcon(sink, u);
}

void CommandMode::drawProjectile(sf::RenderTarget& target, const Projectile& p) const {
    ShapeSink sink(target);
    addProjectile(sink, p);
}

void CommandMode::drawBuildRange(sf::RenderTarget& target) const {
    ShapeSink sink(target);
    addBuildRange(sink, *this);
}

void CommandMode::drawHpBar(sf::RenderTarget& target, sf::Vector2f centre, float hp, float maxHp,
                            float width) const {
    ShapeSink sink(target);
    addHpBar(sink, centre, hp, maxHp, width);
}

void CommandMode::draw(sf::RenderTarget& target) const {
    // dismiss empties the cell arrays, and the loops below index them without a bounds check, so
    // an idle game must stop here.
    if (!active)
        return;
    target.clear(sf::Color(18, 28, 18));
    {
        // The enclosing block ends the sink's life before the particles and texts are drawn, so
        // shapes still held in the batch cannot land on top of them.
        ShapeSink sink(target);
        for (int y = 0; y < kRows; ++y)
            for (int x = 0; x < kCols; ++x) {
                const std::size_t i = static_cast<std::size_t>(cellIndex(x, y));
                const Cell type = cells[i];
                const Owner owner = owners[i];
                // 15 px squares on a 16 px grid let the clear colour show through as thin grid
                // lines.
                sink.addRect({15, 15}, {static_cast<float>(kCellPx * x), static_cast<float>(kCellPx * y)},
                             groundColor(type, owner, x, y));
                if (type != Cell::Empty)
                    addCellIcon(sink, *this, x, y, type);
            }
        addBuildRange(sink, *this);
        if (!padSecured) {
            sf::ConvexShape marker = polygon({{7, 0}, {-5, -5}, {-5, 5}}, cellCenter(waypoint.x, waypoint.y),
                                             {180, 230, 210}, 1.f, {80, 120, 110});
            // Turns clockwise about the centre of the waypoint's cell, because the marker's points
            // are offsets from it.
            marker.setRotation(25.f);
            sink.add(marker);
        }
        // The check for living units matters after the run has ended: update then skips removing
        // the dead ones from the list.
        for (const Unit& u : units)
            if (u.alive)
                addUnitIcon(sink, u);
        for (const Projectile& p : projectiles)
            if (p.alive)
                addProjectile(sink, p);
        // addHpBar lifts a bar 11 px, so the offset of 4 leaves this one 7 px above the Depot's
        // centre. Drawn after the units, it is not hidden by those standing there.
        addHpBar(sink, cellCenter(playerDepot.x, playerDepot.y) + sf::Vector2f(0, 4), baseHp, baseHpMax, 18);
        sf::RectangleShape frame =
            rect({16, 16}, {static_cast<float>(kCellPx * cursor.x), static_cast<float>(kCellPx * cursor.y)},
                 sf::Color::Transparent);
        // The outline grows outward from the 16 px cell, so the frame surrounds the cell without
        // covering its contents.
        frame.setOutlineThickness(1.5f);
        frame.setOutlineColor(anySelected() ? sf::Color(120, 255, 160) : sf::Color(255, 255, 120));
        sink.add(frame);
    }
    particles.draw(target, 0.f);

    VectorFont::draw(target, topLine(), MinigameFrame::kStatusPos, 9, {230, 240, 220});
    VectorFont::draw(target, enemyLine(), {6, 334}, 8, {255, 150, 130});
    if (enemyMoneyFlash > 0.f)
        VectorFont::draw(target, "E$" + std::to_string(enemyMoney), {570, 4}, 9, {255, 160, 140});
    VectorFont::draw(target, statusLine(), {6, 16}, 7, {180, 220, 160});
    if (celebrating())
        VectorFont::drawCentered(target, "LAUNCH PAD SECURE \xE2\x80\x94 LIFTOFF!", 140, 14, {255, 220, 80},
                                 kFieldW);
    else
        VectorFont::draw(
            target,
            Pad::labels("Space: select/move/produce  0 clear  Esc cancel  power gates production",
                        "A: select/move/produce  X/Y/LB/RB build  B cancel  power gates production"),
            MinigameFrame::kHintPos, 7, {160, 180, 160});
}
