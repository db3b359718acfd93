#include "services/VectorFont.h"
#include "app/AppShell.h"
#include "services/HersheySimplex.h"

#include "support/RenderImage.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

const std::string kEmDash = "\xE2\x80\x94";

float advance(char c) {
    return static_cast<float>(kHersheySimplex[c - 32][1]);
}

std::vector<sf::Vector2f> positions(const sf::VertexArray& lines) {
    std::vector<sf::Vector2f> out;
    for (std::size_t i = 0; i < lines.getVertexCount(); ++i)
        out.push_back(lines[i].position);
    return out;
}

void expectNear(sf::Vector2f got, sf::Vector2f want, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, 1e-4f) << what;
    EXPECT_NEAR(got.y, want.y, 1e-4f) << what;
}

int litColumns(const sf::Image& image, unsigned y, unsigned fromX, unsigned toX) {
    int lit = 0;
    for (unsigned x = fromX; x <= toX; ++x)
        lit += image.getPixel(x, y) != sf::Color::Black;
    return lit;
}

} // namespace

TEST(VectorFontTable, MetricsOfTheSimplexFont) {
    for (int row = 0; row < 95; ++row) {
        const int count = kHersheySimplex[row][0];
        const int width = kHersheySimplex[row][1];
        EXPECT_GE(count, 0) << row + 32;
        EXPECT_LE(count, 55) << row + 32;
        EXPECT_GE(width, 8) << row + 32;
        EXPECT_LE(width, 30) << row + 32;
        for (int p = count; p < 55; ++p) {
            EXPECT_EQ(kHersheySimplex[row][2 + 2 * p], -1) << row + 32;
            EXPECT_EQ(kHersheySimplex[row][3 + 2 * p], -1) << row + 32;
        }
    }
    EXPECT_EQ(kHersheySimplex[0][0], 0);
    EXPECT_EQ(advance(' '), 16.f);
    EXPECT_EQ(advance('?'), 18.f);
    EXPECT_EQ(advance('A'), 18.f);
    // "A": apex at (9, 21), feet on the baseline.
    const int a[] = {8, 18, 9, 21, 1, 0, -1, -1, 9, 21, 17, 0, -1, -1, 4, 7, 14, 7};
    for (int i = 0; i < 18; ++i)
        EXPECT_EQ(kHersheySimplex['A' - 32][i], a[i]) << i;
}

TEST(VectorFontTable, MatchesItsGenerator) {
    const char* font = "/usr/share/hershey-fonts/rowmans.jhf";
    if (!fileExists(font))
        GTEST_SKIP() << "hershey-fonts-data is not installed";
    TempHome home;
    const std::string out = home.path() + "/HersheySimplex.cpp";
    const std::string command =
        std::string("'") + KT_BINARY_DIR + "/tools/kt-hershey-gen' " + font + " '" + out + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    EXPECT_EQ(readFile(out), readFile(std::string(KT_SOURCE_DIR) + "/src/services/HersheySimplex.cpp"));
}

TEST(VectorFontMeasure, WidthsAndSubstitutes) {
    struct Case {
        std::string text;
        float size;
        float width;
    };
    const float dash = advance('-');
    const Case cases[] = {
        {"A", 21, 18},
        {" ", 42, 32},
        {"", 30, 0},
        {"?", 21, 18},
        {std::string(1, '\x7f'), 21, 18},
        {std::string(1, '\x01'), 21, 18},
        {"\n", 42, 36},
        {std::string(1, '\xff'), 21, 18},
        {"\xC3\xA9", 21, 36}, // two UTF-8 bytes, two question marks
        {kEmDash, 21, dash},
        {"a" + kEmDash + "b", 21, advance('a') + dash + advance('b')},
        {"\xE2\x80", 21, 36},     // a cut-off dash is two strange bytes
        {"\xE2\x80\x93", 21, 54}, // the en dash is not substituted
        {"AA", 10.5f, 18},
        {"Hello", 21, advance('H') + advance('e') + 2 * advance('l') + advance('o')},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(VectorFont::measureWidth(c.text, c.size), c.width) << c.text;
}

TEST(VectorFontStrokes, SegmentsPenLiftsAndPositions) {
    // "!" at size 10.5 (half a pixel per unit, thin): its bar from y 21 to 7,
    // a pen lift, then its dot as a closed loop of four segments.
    const sf::VertexArray bang = VectorFont::strokes("!", {10.25f, 20.75f}, 10.5f, sf::Color::Green);
    EXPECT_EQ(bang.getPrimitiveType(), sf::Lines);
    const std::vector<sf::Vector2f> units = {{5, 21}, {5, 7}, {5, 2}, {4, 1}, {4, 1},
                                             {5, 0},  {5, 0}, {6, 1}, {6, 1}, {5, 2}};
    const std::vector<sf::Vector2f> got = positions(bang);
    ASSERT_EQ(got.size(), units.size());
    for (std::size_t i = 0; i < units.size(); ++i)
        expectNear(got[i], {10.25f + units[i].x * 0.5f, 20.75f + (16 - units[i].y) * 0.5f},
                   "vertex " + std::to_string(i));
    for (std::size_t i = 0; i < bang.getVertexCount(); ++i)
        EXPECT_EQ(bang[i].color, sf::Color::Green);

    // The pen moves by each advance, also over glyphs without strokes; the
    // baseline lies 16 units below the position and scales with the size.
    const sf::VertexArray spaced = VectorFont::strokes(" I", {0, 0}, 10.5f, sf::Color::White);
    ASSERT_EQ(spaced.getVertexCount(), 2u);
    expectNear(spaced[0].position, {(16 + 4) * 0.5f, -5 * 0.5f}, "top of I");
    expectNear(spaced[1].position, {(16 + 4) * 0.5f, 16 * 0.5f}, "foot of I");
    const sf::VertexArray pair = VectorFont::strokes("AI", {0, 0}, 10.5f, sf::Color::White);
    ASSERT_EQ(pair.getVertexCount(), 8u);
    expectNear(pair[6].position, {(18 + 4) * 0.5f, -5 * 0.5f}, "I after the 18 units of A");
    EXPECT_EQ(VectorFont::strokes("   ", {0, 0}, 21, sf::Color::White).getVertexCount(), 0u);
    EXPECT_EQ(VectorFont::strokes("", {0, 0}, 21, sf::Color::White).getVertexCount(), 0u);
}

TEST(VectorFontStrokes, ThickTextsDrawThreeLinesPerSegment) {
    EXPECT_EQ(VectorFont::strokes("!", {0, 0}, 18, sf::Color::White).getVertexCount(), 10u); // weight 1.08
    const sf::VertexArray thick = VectorFont::strokes("I", {0, 0}, 19, sf::Color::White);    // weight 1.14
    ASSERT_EQ(thick.getVertexCount(), 6u);
    const float k = 19.f / 21.f;
    // The bar runs down; its left normal points to -x, so the first side line
    // sits 0.399 px left of the centre line and the second 0.399 px right.
    expectNear(thick[0].position, {4 * k, -5 * k}, "centre top");
    expectNear(thick[1].position, {4 * k, 16 * k}, "centre foot");
    expectNear(thick[2].position, {4 * k - 0.399f, -5 * k}, "first side top");
    expectNear(thick[3].position, {4 * k - 0.399f, 16 * k}, "first side foot");
    expectNear(thick[4].position, {4 * k + 0.399f, -5 * k}, "second side top");
    expectNear(thick[5].position, {4 * k + 0.399f, 16 * k}, "second side foot");
    // The weight passes 1.1 between sizes 18.33 and 18.34.
    EXPECT_EQ(VectorFont::strokes("I", {0, 0}, 18.33f, sf::Color::White).getVertexCount(), 2u);
    EXPECT_EQ(VectorFont::strokes("I", {0, 0}, 18.34f, sf::Color::White).getVertexCount(), 6u);
    // Every segment of a thick text gets its side lines, all in the text's colour.
    const sf::VertexArray bang = VectorFont::strokes("!", {0, 0}, 40, sf::Color::Magenta);
    EXPECT_EQ(bang.getVertexCount(), 30u);
    for (std::size_t i = 0; i < bang.getVertexCount(); ++i)
        EXPECT_EQ(bang[i].color, sf::Color::Magenta) << i;
}

TEST(VectorFontStrokes, StrangeBytesDrawAsQuestionMarksAndTheEmDashAsAHyphen) {
    const auto same = [](const std::string& text, const std::string& as) {
        const std::vector<sf::Vector2f> a =
            positions(VectorFont::strokes(text, {3, 4}, 21, sf::Color::White));
        const std::vector<sf::Vector2f> b = positions(VectorFont::strokes(as, {3, 4}, 21, sf::Color::White));
        ASSERT_EQ(a.size(), b.size()) << text;
        for (std::size_t i = 0; i < a.size(); ++i)
            expectNear(a[i], b[i], text);
    };
    same(std::string(1, '\x01'), "?");
    same("\n", "?");
    same(std::string(1, '\x7f'), "?");
    same("\xC3\xA9", "??");
    same(kEmDash, "-");
    same("Go " + kEmDash + " now", "Go - now");
    same("\xE2\x80", "??");
    same(kEmDash + "\xE2", "-?");
}

TEST(VectorFontDraw, RecordsAndCentresOnWholePixels) {
    sf::RenderTexture texture;
    ASSERT_TRUE(texture.create(64, 36));
    std::vector<VectorFont::DrawRecord> records;
    VectorFont::setRecorder(&records);
    VectorFont::draw(texture, "HI", {1.5f, 2.25f}, 12, sf::Color::Cyan);
    VectorFont::drawCentered(texture, "A", 10.7f, 21, sf::Color::Red, 640);
    // 981 units at size 21, far wider than 640: (640 - 981) / 2 = -170.5.
    const std::string wide = std::string(40, 'W') + "B";
    VectorFont::drawCentered(texture, wide, -3.2f, 21, sf::Color::Red, 640);
    VectorFont::drawCentered(texture, "B", 0, 21, sf::Color::Red, 640); // (640 - 21) / 2 = 309.5
    VectorFont::setRecorder(nullptr);
    VectorFont::draw(texture, "not recorded", {0, 0}, 12, sf::Color::Cyan);

    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[0].text, "HI");
    EXPECT_EQ(records[0].pos, sf::Vector2f(1.5f, 2.25f));
    EXPECT_EQ(records[0].size, 12.f);
    EXPECT_EQ(records[0].color, sf::Color::Cyan);
    EXPECT_EQ(records[1].pos, sf::Vector2f(311, 10)); // floor((640 - 18) / 2), floor(10.7)
    EXPECT_EQ(VectorFont::measureWidth(wide, 21), 981.f);
    EXPECT_EQ(records[2].pos, sf::Vector2f(-171, -4)); // floored, not cut toward zero
    EXPECT_EQ(records[3].pos, sf::Vector2f(309, 0));   // floored, not rounded
}

TEST(VectorFontDraw, PixelsOfThinAndThickText) {
    // "I" of size s at (x, y): a vertical bar at x + 4k from y - 5k to y + 16k, k = s / 21.
    const sf::Image image = renderImage(200, 80, [](sf::RenderTarget& target) {
        VectorFont::draw(target, "I", {22.5f, 20.5f}, 10.5f, sf::Color::White); // thin bar at x 24.5
        VectorFont::draw(target, "I", {100.f, 20.5f}, 42, sf::Color::Yellow);   // bar at x 108, weight 2.52
        VectorFont::drawCentered(target, "-", 60, 21, sf::Color::Red, 200);     // 26 wide: x 87..113 at y 67
    });
    EXPECT_EQ(image.getPixel(24, 24), sf::Color::White);
    EXPECT_EQ(litColumns(image, 24, 18, 30), 1);
    EXPECT_EQ(image.getPixel(24, 16), sf::Color::Black); // above the capital top at 18
    EXPECT_EQ(image.getPixel(24, 30), sf::Color::Black); // below the baseline at 28.5
    EXPECT_EQ(image.getPixel(108, 40), sf::Color::Yellow);
    EXPECT_GE(litColumns(image, 40, 100, 116), 2);
    EXPECT_LE(litColumns(image, 40, 100, 116), 3);
    // The hyphen of the centred text runs from x 87 + 4 to 87 + 22 on row 60 + 7.
    EXPECT_EQ(image.getPixel(100, 67), sf::Color::Red);
    EXPECT_EQ(image.getPixel(88, 67), sf::Color::Black);
    EXPECT_EQ(image.getPixel(112, 67), sf::Color::Black);
}

namespace {

// One glyph drawn for the stroke check: where, and its 1-pixel lines.
struct PlacedGlyph {
    char glyph;
    sf::Vector2f pos;
    sf::VertexArray lines;
};

// Places copies of the 95 printable glyphs over the playfield in a grid, each
// copy shifted by a different fraction of a pixel, so that every stroke of
// every glyph lands at many positions against the texture's pixels.
std::vector<PlacedGlyph> glyphGrid(float size, int copies) {
    std::vector<PlacedGlyph> placed;
    const float cell = size * 1.6f; // wider than the widest glyph
    const float line = size * 2.f;  // the glyphs reach from 0.9 size above to 0.6 below the line
    float x = 2.f;
    float y = size;
    for (int copy = 0; copy < copies; ++copy) {
        const float phase = static_cast<float>(copy) * 0.37f;
        for (char c = 32; c < 127; ++c) {
            if (x + cell > 638.f) {
                x = 2.f;
                y += line;
            }
            if (y + line > 360.f)
                return placed;
            const sf::Vector2f pos(x + phase - std::floor(phase), y);
            placed.push_back({c, pos, VectorFont::strokes(std::string(1, c), pos, size, sf::Color::White)});
            x += cell;
        }
    }
    return placed;
}

// The brightest red of the pixels within one pixel of (px, py).
int brightestAround(const sf::Image& image, float px, float py) {
    const int cx = static_cast<int>(std::floor(px));
    const int cy = static_cast<int>(std::floor(py));
    int best = 0;
    for (int y = cy - 1; y <= cy + 1; ++y)
        for (int x = cx - 1; x <= cx + 1; ++x)
            if (x >= 0 && y >= 0 && x < static_cast<int>(image.getSize().x) &&
                y < static_cast<int>(image.getSize().y))
                best = std::max(
                    best,
                    static_cast<int>(image.getPixel(static_cast<unsigned>(x), static_cast<unsigned>(y)).r));
    return best;
}

} // namespace

// Every stroke of every printable glyph, at every size the game draws text
// in, reaches the playfield texture (the game's own, antialiasing 4) at the
// texture widths of common windows: each segment is found lit along its
// length. The software rasteriser here drops vertical 1-pixel lines that sit
// just right of a pixel centre at the edge of its 64-pixel tiles, and the
// glyphs are placed so that their strokes meet those positions.
TEST(VectorFontDraw, EveryStrokeOfEveryGlyphReachesThePlayfield) {
    const unsigned widths[] = {640, 1000, 1200, 1742, 1920};
    const float sizes[] = {6.f, 7.f, 8.f, 9.f, 10.f, 11.f, 12.f, 13.f, 14.f, 16.f, 18.f, 20.f, 22.f, 28.f};
    for (const unsigned width : widths) {
        sf::RenderTexture playfield;
        const unsigned height = static_cast<unsigned>(static_cast<float>(width) / 1.7777778f + 0.5f);
        ASSERT_TRUE(ensurePlayfield(playfield, width, height));
        ASSERT_EQ(playfield.getSize().x, width);
        const sf::Vector2f scale(static_cast<float>(width) / 640.f, static_cast<float>(height) / 360.f);
        int missing = 0;
        for (const float size : sizes) {
            const std::vector<PlacedGlyph> glyphs = glyphGrid(size, 64);
            playfield.clear(sf::Color::Black);
            for (const PlacedGlyph& g : glyphs)
                VectorFont::draw(playfield, std::string(1, g.glyph), g.pos, size, sf::Color::White);
            playfield.display();
            const sf::Image image = playfield.getTexture().copyToImage();
            for (const PlacedGlyph& g : glyphs) {
                for (std::size_t v = 0; v + 1 < g.lines.getVertexCount(); v += 2) {
                    const sf::Vector2f a(g.lines[v].position.x * scale.x, g.lines[v].position.y * scale.y);
                    const sf::Vector2f b(g.lines[v + 1].position.x * scale.x,
                                         g.lines[v + 1].position.y * scale.y);
                    // Points along the inner part of the segment, one per pixel.
                    // A segment shorter than a pixel may cover no sample at all,
                    // on any rasteriser; its neighbours draw that spot.
                    const float length = std::hypot(b.x - a.x, b.y - a.y);
                    if (length < 1.f)
                        continue;
                    const int points = std::max(1, static_cast<int>(length) - 1);
                    int dark = 0;
                    for (int p = 0; p < points; ++p) {
                        const float t = (static_cast<float>(p) + 1.f) / (static_cast<float>(points) + 1.f);
                        const sf::Vector2f q = a + (b - a) * t;
                        dark += brightestAround(image, q.x, q.y) < 60;
                    }
                    if (dark > 0 && ++missing <= 10)
                        ADD_FAILURE() << "width " << width << ", size " << size << ", '" << g.glyph
                                      << "': segment (" << a.x << ", " << a.y << ") to (" << b.x << ", "
                                      << b.y << ") unlit at " << dark << " of " << points << " points";
                }
            }
        }
        EXPECT_EQ(missing, 0) << "width " << width;
    }
}
