// Command Base: the HUD texts through the font's recorder, pixel probes of
// the field, and the batched drawing against one draw call per shape.
#include "CommandKit.h"

#include "services/VectorFont.h"

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderTexture.hpp>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

// The bytes are written as escapes, so the expected texts do not depend on the encoding the
// compiler assumes for this source.
const std::string kDash = "\xE2\x80\x94";

// Colour channels within one step of each other (blending rounds).
::testing::AssertionResult near(sf::Color got, sf::Color want) {
    // The channels are widened to int before subtracting, so 3 against 5 gives -2 and abs makes it
    // 2. A difference of 1 passes, 2 fails.
    const auto off = [](sf::Uint8 a, sf::Uint8 b) {
        return std::abs(static_cast<int>(a) - static_cast<int>(b)) > 1;
    };
    // Alpha takes no part in the comparison, so an expected colour can be given as three channels.
    if (off(got.r, want.r) || off(got.g, want.g) || off(got.b, want.b))
        return ::testing::AssertionFailure()
               << "(" << int(got.r) << "," << int(got.g) << "," << int(got.b) << ") instead of ("
               << int(want.r) << "," << int(want.g) << "," << int(want.b) << ")";
    return ::testing::AssertionSuccess();
}

// The first pixel of a cell: no icon, bar or seam reaches it.
sf::Color cornerOf(const sf::Image& image, int x, int y) {
    // Cells are 16 px square: cell (5, 3) is read at pixel (80, 48).
    return image.getPixel(static_cast<unsigned>(16 * x), static_cast<unsigned>(16 * y));
}

} // namespace

// The tests set the fields of one mode directly and then look at what draw() makes of them, either
// as pixels through picture() or as recorded strings through texts(). No frame is updated in
// between, so a value set by a test is still there when it is drawn. Values that the game derives,
// such as power and command points, follow a change only after refreshEconomy().
class CommandDraw : public CommandTest {
protected:
    void SetUp() override {
        CommandTest::SetUp();
        beginSeeded(m, 9);
        // The recruiting countdown is put far out of reach, so no enemy unit can join the ones a
        // test counts.
        m.recruitTimer = 1e9f;
    }
    void TearDown() override {
        // The switch is static and outlives the fixture. The batching test ends with it off, so it
        // is turned on again here for whichever test runs next, even after an early exit from a
        // failed ASSERT.
        CommandMode::setShapeBatching(true);
        CommandTest::TearDown();
    }
    // One 640x360 playfield for the whole test, made on first use.
    sf::Image picture(const CommandMode& mode) {
        // EXPECT rather than ASSERT below, because ASSERT returns without a value and this
        // function has to return an image.
        if (!field) {
            field = std::make_unique<sf::RenderTexture>();
            EXPECT_TRUE(field->create(640, 360));
        }
        // The texture is reused, so without the clear the previous picture would show wherever the
        // new one draws nothing or blends.
        field->clear(sf::Color::Black);
        mode.draw(*field);
        // SFML brings the texture up to date only on display(), so it has to come before the copy.
        // The copy is an ordinary image in memory, which a later call of picture() does not
        // change.
        field->display();
        return field->getTexture().copyToImage();
    }
    std::vector<VectorFont::DrawRecord> texts(const CommandMode& mode) {
        std::vector<VectorFont::DrawRecord> records;
        // The recorder is a global pointer to this local vector. It has to be taken away again
        // before returning, or later text drawing would write through a dangling pointer.
        VectorFont::setRecorder(&records);
        picture(mode);
        VectorFont::setRecorder(nullptr);
        return records;
    }
    // The line is found by its position, not its index, because the enemy's money adds a row ahead
    // of it while it flashes. Without a match the placeholder makes the failed comparison
    // readable.
    std::string statusText() {
        for (const VectorFont::DrawRecord& r : texts(m))
            if (r.pos == sf::Vector2f(6, 16))
                return r.text;
        return "(none)";
    }
    CommandMode m;
    std::unique_ptr<sf::RenderTexture> field;
};

TEST_F(CommandDraw, TheStatusLine) {
    struct Row {
        const char* what;
        Build mode;
        bool selected;
        bool padPlugged;
        sf::Vector2i cursor;
        bool unpowered;
        std::string text;
    };
    // Within this test the name hides the colour helper above, which is not needed here. The cell
    // is 2 columns and 2 rows from the Depot at (12, 11), well within the range of 8; the next one
    // is 18 columns away.
    const sf::Vector2i near(14, 9);
    const sf::Vector2i far(30, 3);
    const sf::Vector2i barracks(10, 13);
    const sf::Vector2i factory(14, 13);
    const std::string oor = "  (OUT OF RANGE)";
    const std::string sel =
        "SELECTED " + kDash + " move cursor, Space to move  double-Space = select all type";
    // The rows fix an order of precedence: a selection wins over a build mode, a build mode over
    // the building under the cursor, and the list of keys comes last. The range note is a suffix
    // added to the selection text as well, but only while a build mode is set.
    const Row rows[] = {
        {"default", Build::None, false, false, near, false,
         "1 Depot  2 Turret  3 Truck  4 Collector  5 Barracks  6 Factory  7 Power  8 Farm"},
        {"depot", Build::Depot, false, false, near, false,
         "BUILD DEPOT ($150) " + kDash + " Space place (range 8)"},
        {"depot, pad", Build::Depot, false, true, near, false,
         "BUILD DEPOT ($150) " + kDash + " A place (range 8)"},
        {"turret", Build::Turret, false, false, near, false,
         "BUILD TURRET ($150) " + kDash + " Space place (range 8)"},
        {"turret, pad", Build::Turret, false, true, near, false,
         "BUILD TURRET ($150) " + kDash + " A place (range 8)"},
        {"truck", Build::Truck, false, false, near, false, "BUILD TRUCK ($300) " + kDash + " Space"},
        {"truck, pad", Build::Truck, false, true, near, false, "BUILD TRUCK ($300) " + kDash + " A"},
        {"collector", Build::Collector, false, false, near, false,
         "BUILD COLLECTOR ($100) " + kDash + " Space"},
        {"collector, pad", Build::Collector, false, true, near, false,
         "BUILD COLLECTOR ($100) " + kDash + " A"},
        {"barracks", Build::Barracks, false, false, near, false,
         "BUILD BARRACKS ($200) " + kDash + " Space place (range 8)"},
        {"factory, pad", Build::Factory, false, true, near, false,
         "BUILD FACTORY ($350) " + kDash + " A place (range 8)"},
        {"power", Build::Power, false, false, near, false,
         "BUILD POWER ($140) " + kDash + " Space place (range 8)"},
        {"farm", Build::Farm, false, false, near, false,
         "BUILD FARM ($100) " + kDash + " +8 CP when powered"},
        {"farm, pad", Build::Farm, false, true, near, false,
         "BUILD FARM ($100) " + kDash + " +8 CP when powered"},
        {"out of range", Build::Power, false, false, far, false,
         "BUILD POWER ($140) " + kDash + " Space place (range 8)" + oor},
        {"truck out of range", Build::Truck, false, false, far, false,
         "BUILD TRUCK ($300) " + kDash + " Space" + oor},
        {"collector out of range", Build::Collector, false, true, far, false,
         "BUILD COLLECTOR ($100) " + kDash + " A" + oor},
        {"selected", Build::None, true, false, near, false, sel},
        {"selected, pad", Build::None, true, true, near, false,
         "SELECTED " + kDash + " stick move cursor, A to move  double-A = select all type"},
        {"selected over a build", Build::Turret, true, false, near, false, sel},
        {"selected over a build, out of range", Build::Turret, true, false, far, false, sel + oor},
        {"selected on a barracks", Build::None, true, false, barracks, false, sel},
        {"barracks", Build::None, false, false, barracks, false,
         "BARRACKS " + kDash + " Space produce Infantry ($50, 1 CP)"},
        {"barracks, pad", Build::None, false, true, barracks, false,
         "BARRACKS " + kDash + " A produce Infantry ($50, 1 CP)"},
        {"factory", Build::None, false, false, factory, false,
         "FACTORY " + kDash + " Space produce Tank ($120, 2 CP)"},
        {"factory, pad", Build::None, false, true, factory, false,
         "FACTORY " + kDash + " A produce Tank ($120, 2 CP)"},
        {"barracks offline", Build::None, false, false, barracks, true,
         "NEEDS POWER " + kDash + " barracks offline"},
        {"factory offline", Build::None, false, true, factory, true,
         "NEEDS POWER " + kDash + " factory offline"},
        {"barracks in build mode", Build::Farm, false, false, barracks, false,
         "BUILD FARM ($100) " + kDash + " +8 CP when powered"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // Each row starts from a fresh run, so no unit, building or selection of the row before
        // can change the text.
        beginSeeded(m, 9);
        // A pad plugged in by one row would otherwise still be there for the next and turn "Space"
        // into "A".
        pad = {};
        Pad::resetForTest();
        if (r.padPlugged)
            plugPad();
        m.setCell(barracks.x, barracks.y, Cell::Barracks, Owner::Player);
        m.setCell(factory.x, factory.y, Cell::Factory, Owner::Player);
        m.setCell(13, 13, Cell::Power, Owner::Player);
        // The Tank is present in every row, so only its selected flag, not its presence, can bring
        // up the selection text.
        addUnit(m, Kind::Tank, 2, 2).selected = r.selected;
        // The Turrets are the extra load that takes the barracks and the factory offline.
        if (r.unpowered)
            for (int i = 0; i < 8; ++i)
                addUnit(m, Kind::Turret, 1 + i, 20);
        // This has to follow the placing of all buildings and units, since the power balance is
        // worked out from what stands on the map at the time of the call.
        m.refreshEconomy();
        m.buildMode = r.mode;
        m.cursor = r.cursor;
        // The drawn string and the directly returned one are both checked, so draw() cannot show
        // something other than statusLine().
        EXPECT_EQ(statusText(), r.text);
        EXPECT_EQ(m.statusLine(), r.text);
    }
    // The eight labels have 65 characters and the seven double spaces between them 14, together
    // 79.
    EXPECT_EQ(
        std::string("1 Depot  2 Turret  3 Truck  4 Collector  5 Barracks  6 Factory  7 Power  8 Farm").size(),
        79u);
}

// One run is changed step by step, so each block builds on the units and counters left by the one
// before.
TEST_F(CommandDraw, TheHudRowsInOrder) {
    m.money = 734;
    m.lives = 2;
    addUnit(m, Kind::Collector, 3, 3);
    m.refreshEconomy();
    std::vector<VectorFont::DrawRecord> r = texts(m);
    // The ore figure is taken from the mode itself here; the loop further down checks that figure
    // independently.
    const std::string top =
        "COMMAND  $734  PWR 50/15  CP 1/8  Ore " + std::to_string(m.oreLeft()) + "  Lives 2";
    const std::string hint = "Space: select/move/produce  0 clear  Esc cancel  power gates production";
    // ASSERT, because the indexing below would run past the end of a shorter list.
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(r[0].text, top);
    EXPECT_EQ(r[0].pos, sf::Vector2f(6, 4));
    EXPECT_EQ(r[0].size, 9.f);
    EXPECT_EQ(r[0].color, sf::Color(230, 240, 220));
    // The threat is the one assessed at the start, as drawing assesses nothing. A new assessment
    // would give 5 + 734 / 90 + 1 for the Collector, which is 14.
    EXPECT_EQ(r[1].text, "ENEMY MUSTER 0/4  (threat 10)");
    EXPECT_EQ(r[1].pos, sf::Vector2f(6, 334));
    EXPECT_EQ(r[1].size, 8.f);
    EXPECT_EQ(r[1].color, sf::Color(255, 150, 130));
    EXPECT_EQ(r[2].pos, sf::Vector2f(6, 16));
    EXPECT_EQ(r[2].size, 7.f);
    EXPECT_EQ(r[2].color, sf::Color(180, 220, 160));
    EXPECT_EQ(r[3].text, hint);
    EXPECT_EQ(r[3].pos, sf::Vector2f(6, 346));
    EXPECT_EQ(r[3].size, 7.f);
    EXPECT_EQ(r[3].color, sf::Color(160, 180, 160));

    // Ore left is the sum of every ore field.
    int ore = 0;
    // The amount is added only where the cell is still Ore, so a number left under another cell
    // type would not count.
    for (std::size_t i = 0; i < m.cells.size(); ++i)
        ore += m.cells[i] == Cell::Ore ? m.ore[i] : 0;
    EXPECT_GT(ore, 0);
    EXPECT_EQ(m.oreLeft(), ore);

    // Staging and assault counts; the enemy's money after an income tick.
    addUnit(m, Kind::EnemyInfantry, 30, 14).staging = true;
    // Of the four enemy fighters only the two staging ones make up the 2 of "2/4". The third
    // counts as assaulting and the fourth is dead, which is why the assault line later says "1
    // left".
    addUnit(m, Kind::EnemyTank, 31, 14).staging = true;
    addUnit(m, Kind::EnemyInfantry, 29, 14);
    addUnit(m, Kind::EnemyInfantry, 28, 14).alive = false;
    // A positive flash time adds the enemy's money as a row of its own at index 2, which moves the
    // status line to index 3.
    m.enemyMoneyFlash = 0.5f;
    m.enemyMoney = 123;
    r = texts(m);
    ASSERT_EQ(r.size(), 5u);
    EXPECT_EQ(r[1].text, "ENEMY MUSTER 2/4  (threat 10)");
    EXPECT_EQ(r[2].text, "E$123");
    EXPECT_EQ(r[2].pos, sf::Vector2f(570, 4));
    EXPECT_EQ(r[2].size, 9.f);
    EXPECT_EQ(r[2].color, sf::Color(255, 160, 140));
    EXPECT_EQ(r[3].pos, sf::Vector2f(6, 16));
    m.waveActive = 1;
    m.wavesLaunched = 3;
    m.enemyMoneyFlash = 0.f;
    r = texts(m);
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(r[1].text, "ENEMY WAVE 3 ASSAULT  (1 left)");

    // The celebration: the banner, centred, instead of the hint.
    m.winTimer = 1.f;
    r = texts(m);
    ASSERT_EQ(r.size(), 4u);
    const std::string banner = "LAUNCH PAD SECURE " + kDash + " LIFTOFF!";
    EXPECT_EQ(r[3].text, banner);
    // The left edge is rounded down to a whole pixel: a width of 201 would give 219.5 and so 219.
    EXPECT_EQ(r[3].pos.x, std::floor((640.f - VectorFont::measureWidth(banner, 14)) / 2));
    EXPECT_EQ(r[3].pos.y, 140.f);
    EXPECT_EQ(r[3].size, 14.f);
    EXPECT_EQ(r[3].color, sf::Color(255, 220, 80));

    // With a pad: the pad's hint.
    m.winTimer = -1.f;
    plugPad();
    r = texts(m);
    EXPECT_EQ(r.back().text, "A: select/move/produce  X/Y/LB/RB build  B cancel  power gates production");
    // Parked: nothing at all.
    m.dismiss();
    EXPECT_TRUE(texts(m).empty());
}

TEST_F(CommandDraw, PixelProbes) {
    beginOpen(m);
    m.recruitTimer = 1e9f;
    m.setCell(3, 3, Cell::Rock, Owner::None);
    m.setCell(4, 3, Cell::Ore, Owner::None);
    m.ore[static_cast<std::size_t>(CommandMode::cellIndex(4, 3))] = 100;
    m.setCell(5, 3, Cell::Barracks, Owner::Player);
    m.setCell(6, 3, Cell::Factory, Owner::Player);
    m.setCell(7, 3, Cell::Depot, Owner::Player);
    m.cursor = {20, 5};
    const sf::Image image = picture(m);
    struct Probe {
        sf::Vector2i cell;
        sf::Color color;
    };
    // Plain ground is a checkerboard: cells with an even x + y, such as (2, 2) and (39, 21), have
    // the darker green, odd ones such as (2, 3) and (39, 20) the lighter. Cell (39, 21) is the
    // last of the 40 by 22 grid.
    const Probe cells[] = {
        {{3, 3}, {42, 38, 34}},   {{4, 3}, {28, 55, 34}},   {{5, 3}, {50, 60, 40}},
        {{6, 3}, {70, 55, 35}},   {{7, 3}, {40, 70, 110}},  {{33, 11}, {90, 45, 45}},
        {{35, 11}, {90, 70, 28}}, {{13, 11}, {55, 58, 68}}, {{11, 11}, {38, 65, 32}},
        {{2, 3}, {28, 40, 28}},   {{2, 2}, {24, 36, 24}},   {{0, 0}, {24, 36, 24}},
        {{39, 21}, {24, 36, 24}}, {{39, 20}, {28, 40, 28}},
    };
    for (const Probe& p : cells)
        EXPECT_TRUE(near(cornerOf(image, p.cell.x, p.cell.y), p.color)) << p.cell.x << "," << p.cell.y;
    // The 1 px seam between cells shows the clear colour.
    for (const sf::Vector2u px :
         {sf::Vector2u(15, 40), sf::Vector2u(40, 15), sf::Vector2u(623, 300), sf::Vector2u(3, 351)})
        EXPECT_TRUE(near(image.getPixel(px.x, px.y), {18, 28, 18})) << px.x << "," << px.y;
    // Icons: the rock's stone, the ore's crystal, the player Depot's body,
    // the enemy Depot's body, the pad's cross.
    EXPECT_TRUE(near(image.getPixel(16 * 3 + 8, 16 * 3 + 8), {70, 62, 52}));
    EXPECT_TRUE(near(image.getPixel(16 * 4 + 8, 16 * 3 + 8), {60, 200, 110}));
    EXPECT_TRUE(near(image.getPixel(16 * 7 + 8, 16 * 3 + 10), {70, 120, 190}));
    EXPECT_TRUE(near(image.getPixel(16 * 33 + 8, 16 * 11 + 10), {160, 70, 70}));
    EXPECT_TRUE(near(image.getPixel(16 * 35 + 8, 16 * 11 + 8), {255, 200, 80}));
    // The waypoint marker, the cursor's frame (yellow: nothing selected).
    EXPECT_TRUE(near(image.getPixel(16 * 6 + 8, 16 * 11 + 8), {180, 230, 210}));
    // The frame lies just outside the cursor's cell: x 319 and y 79 are the last pixels of the
    // neighbouring cells.
    EXPECT_TRUE(near(image.getPixel(16 * 20 - 1, 16 * 5 + 8), {255, 255, 120}));
    EXPECT_TRUE(near(image.getPixel(16 * 20 + 8, 16 * 5 - 1), {255, 255, 120}));
    // The base's bar, full: green over its first pixels.
    EXPECT_TRUE(near(image.getPixel(16 * 12 + 8, 16 * 11 + 8 + 4 - 10), {80, 220, 80}));

    // A selection turns the cursor green; the pad secured hides the marker;
    // a build mode shades the empty cells in range.
    addUnit(m, Kind::Tank, 1, 20).selected = true;
    m.padSecured = true;
    m.buildMode = Build::Depot;
    const sf::Image after = picture(m);
    EXPECT_TRUE(near(after.getPixel(16 * 20 - 1, 16 * 5 + 8), {120, 255, 160}));
    // (the waypoint's cell lies in range of the Depot, so it is shaded too)
    const auto shaded = [](sf::Color under) {
        // The shade is blended with alpha 35 of 255, leaving 220 parts of the ground; adding 127
        // rounds to the nearest. For ground {28, 40, 28} the result is {35, 54, 52}.
        const auto mix = [](int over, int base) { return (over * 35 + base * 220 + 127) / 255; };
        return sf::Color(static_cast<sf::Uint8>(mix(80, under.r)), static_cast<sf::Uint8>(mix(140, under.g)),
                         static_cast<sf::Uint8>(mix(200, under.b)));
    };
    EXPECT_TRUE(near(after.getPixel(16 * 6 + 8, 16 * 11 + 8), shaded({28, 40, 28})));
    // Column 20 is 8 columns from the Depot at (12, 11): shaded; 21 is not.
    EXPECT_TRUE(near(cornerOf(after, 20, 7), shaded({28, 40, 28})));
    EXPECT_TRUE(near(cornerOf(after, 19, 7), shaded({24, 36, 24})));
    EXPECT_TRUE(near(cornerOf(after, 21, 7), {24, 36, 24}));
    EXPECT_TRUE(near(cornerOf(after, 3, 3), {42, 38, 34})); // rock: never shaded
}

TEST_F(CommandDraw, HitPointBarsAndTheirThresholds) {
    struct Row {
        float hp;
        sf::Color color;
    };
    // Infantry have 18 hit points: below 0.35 red, below 0.65 yellow, else green.
    const Row rows[] = {{18, {80, 220, 80}},    {12, {80, 220, 80}},   {11.6f, {220, 200, 60}},
                        {6.4f, {220, 200, 60}}, {6.2f, {220, 60, 50}}, {1, {220, 60, 50}}};
    for (const Row& r : rows) {
        // A fresh field for each row removes the previous unit, whose bar would lie in the same
        // place.
        beginOpen(m);
        addUnit(m, Kind::Infantry, 20, 5).hp = r.hp;
        const sf::Image image = picture(m);
        // The bar's first pixel column, 11 px above the unit's centre.
        EXPECT_TRUE(near(image.getPixel(16 * 20 + 8 - 6, 16 * 5 + 8 - 10), r.color)) << r.hp;
    }
    // The bar's background shows past the coloured part.
    beginOpen(m);
    addUnit(m, Kind::Infantry, 20, 5).hp = 1;
    const sf::Image image = picture(m);
    // The corner pixel gives the ground colour under the bar without the bar itself, since both
    // lie in cell (20, 4).
    const sf::Color ground = cornerOf(image, 20, 4); // the bar lies in the cell above
    // The background is a dark 20 at alpha 200 of 255. Ground {24, 36, 24} becomes {21, 23, 21}.
    const auto dark = [](int base) { return static_cast<sf::Uint8>((20 * 200 + base * 55 + 127) / 255); };
    EXPECT_TRUE(near(image.getPixel(16 * 20 + 8 + 4, 16 * 5 + 8 - 10),
                     {dark(ground.r), dark(ground.g), dark(ground.b)}));
}

// The colour edges themselves: 0.35 of the hit points is already yellow and
// 0.65 green. A cargo of 3 of 40 is 0.6 px of the 8 px bar, and it shows: the
// bar's width is a fraction, not a whole number of pixels.
TEST_F(CommandDraw, BarsAtTheirExactEdges) {
    struct Row {
        float hp; // of 20
        sf::Color color;
    };
    const Row rows[] = {{7, {220, 200, 60}}, {13, {80, 220, 80}}};
    for (const Row& r : rows) {
        beginOpen(m);
        Unit& u = addUnit(m, Kind::Infantry, 20, 5);
        // With a maximum of 20 the edges can be hit exactly: 7 / 20 and 13 / 20 round to the same
        // floats as 0.35f and 0.65f. With 18 they would need 6.3 and 11.7, which no float holds
        // exactly.
        u.maxHp = 20;
        u.hp = r.hp;
        const sf::Image image = picture(m);
        EXPECT_TRUE(near(image.getPixel(16 * 20 + 8 - 6, 16 * 5 + 8 - 10), r.color)) << r.hp;
    }
    beginOpen(m);
    // A pixel is filled when its centre is covered, so 0.6 px is enough for the first one. A cargo
    // of 2 would be 0.4 px and leave it out.
    addUnit(m, Kind::Collector, 20, 5).cargo = 3;
    const sf::Image image = picture(m);
    EXPECT_TRUE(near(image.getPixel(16 * 20 + 8 - 4, 16 * 5 + 8 + 5), {255, 230, 80}));
}

// Every cell type, unit kind and shot, selected, loaded and carrying, in
// build mode and out of it: the batched picture is the one SFML draws shape
// by shape.
TEST_F(CommandDraw, BatchingKeepsEveryPixel) {
    const auto scene = [this](int variant) {
        beginSeeded(m, 20 + static_cast<unsigned>(variant));
        m.setCell(10, 14, Cell::Barracks, Owner::Player);
        m.setCell(14, 14, Cell::Factory, Owner::Player);
        m.setCell(16, 8, Cell::Depot, Owner::Player);
        m.setCell(9, 8, Cell::Power, Owner::Player);
        m.setCell(9, 9, Cell::Farm, Owner::Player);
        const Kind kinds[] = {Kind::Truck,  Kind::Collector,     Kind::Infantry,  Kind::Tank,
                              Kind::Turret, Kind::EnemyInfantry, Kind::EnemyTank, Kind::EnemyCollector};
        // Seeding again here makes the layout independent of how many numbers the start of the run
        // has drawn.
        std::srand(55 + static_cast<unsigned>(variant));
        for (int i = 0; i < 40; ++i) {
            // The compiler decides which of the two draws is made first, so the layout may differ
            // between builds. That does no harm, as both pictures are taken of the same scene.
            const sf::Vector2i c = m.nearestFreeCell(std::rand() % 40, std::rand() % 22, nullptr, nullptr);
            Unit& u = addUnit(m, kinds[i % 8], c.x, c.y);
            // The offset runs from -5 to 4.99 px in hundredths, so shapes fall between whole
            // pixels, where a difference in rounding would show.
            u.pos += sf::Vector2f(static_cast<float>(std::rand() % 1000) / 100.f - 5.f,
                                  static_cast<float>(std::rand() % 1000) / 100.f - 5.f);
            u.hp = u.maxHp * static_cast<float>(std::rand() % 101) / 100.f;
            // Forty units make five of each of the eight kinds, and as 5 and 8 share no factor,
            // each kind has exactly one selected unit.
            u.selected = i % 5 == 0;
            u.loaded = i % 2 == 1;
            // The cargo stays within 0 to 40, and since 41 is prime the forty units all carry
            // different amounts.
            u.cargo = (i * 7) % 41;
        }
        for (int i = 0; i < 30; ++i) {
            const sf::Vector2f from(static_cast<float>(std::rand() % 640),
                                    static_cast<float>(std::rand() % 360));
            const sf::Vector2f to(static_cast<float>(std::rand() % 640),
                                  static_cast<float>(std::rand() % 360));
            m.fireProjectile(from, to, 3, 200, i % 2 == 0);
        }
        m.particles.megaBoom({300, 200});
        // Variants 1 and 3 have the range shading, 0 and 2 do not; variant 2 alone has the pad
        // secured.
        m.buildMode = variant % 2 ? Build::Turret : Build::None;
        m.padSecured = variant == 2;
        m.cursor = {variant * 7 % 40, variant * 5 % 22};
        m.refreshEconomy();
    };
    for (int variant = 0; variant < 4; ++variant) {
        SCOPED_TRACE(variant);
        // The scene is built once for both pictures and not updated between them, so the batching
        // switch is the only thing that differs.
        scene(variant);
        CommandMode::setShapeBatching(true);
        const sf::Image batched = picture(m);
        CommandMode::setShapeBatching(false);
        const sf::Image single = picture(m);
        int differing = 0;
        for (unsigned y = 0; y < 360; ++y)
            for (unsigned x = 0; x < 640; ++x)
                if (batched.getPixel(x, y) != single.getPixel(x, y)) {
                    // Only the first five pixels are named, to keep a broken picture from flooding
                    // the log; the full number appears in the final check. The comparison is
                    // exact, alpha included, unlike the tolerance used by the probes.
                    if (differing < 5)
                        ADD_FAILURE() << "pixel " << x << "," << y;
                    ++differing;
                }
        EXPECT_EQ(differing, 0);
    }
}
