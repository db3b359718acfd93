#include "services/VectorFont.h"

#include "services/HersheySimplex.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kCapitalHeight = 21.f;    // font units; a text of size s is s pixels high
constexpr float kTopOffset = 16.f;        // font units from the drawing position down to the baseline
constexpr float kWeightPerSize = 0.06f;   // stroke weight per pixel of size
constexpr float kThickWeight = 1.1f;      // weights above this draw three lines per segment
constexpr float kSideLineOffset = 0.35f;  // side lines sit this many weights off the centre line
constexpr float kMinThickSegment = 0.01f; // px; shorter segments get no side lines
constexpr int kQuestionRow = '?' - 32;
constexpr int kDashRow = '-' - 32;

std::vector<VectorFont::DrawRecord>* recorder_ = nullptr;

// The table row a text position draws and how many bytes it takes: bytes 32
// to 126 draw their own glyph, the UTF-8 em dash (E2 80 94) one hyphen, and
// every other byte a question mark.
int rowAt(const std::string& text, std::size_t i, std::size_t& bytes) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    bytes = 1;
    if (c >= 32 && c <= 126)
        return c - 32;
    if (c == 0xE2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
        static_cast<unsigned char>(text[i + 2]) == 0x94) {
        bytes = 3;
        return kDashRow;
    }
    return kQuestionRow;
}

// Mesa's software rasteriser (llvmpipe), drawing with multisampling, drops
// a 1-pixel line that runs along the edge of one of its 64-pixel tiles just
// inside the tile before it: a vertical line whose framebuffer x, or a
// horizontal one whose framebuffer y (counted up from the bottom), lies
// above 64k - 0.5 and up to 64k - 0.375. Whole strokes of letters vanish
// there. An axis-parallel line with a fraction anywhere from 0.375 to 0.625
// covers the same four samples of one pixel on a correct rasteriser, so such
// lines are moved by at most 1/16 pixel to a fraction of 0.4375 (or, at 0.625
// and just above, to 0.6875, on the other side of the samples' edge): off
// the dropped positions, with 1/64 pixel to spare for rounding, and drawn the
// same everywhere else.
constexpr float kSteerFrom = 0.484375f; // fractions steered: the dropped ones, and 1/64 around them
constexpr float kSteerTo = 0.640625f;
constexpr float kSampleEdge = 0.625f; // where the samples an axis-parallel line covers change
constexpr float kBelowEdge = 0.4375f; // fractions steered to, either side of that edge
constexpr float kAboveEdge = 0.6875f;

float steered(float pixel) {
    const float whole = std::floor(pixel);
    const float fraction = pixel - whole;
    if (fraction < kSteerFrom || fraction > kSteerTo)
        return pixel;
    return whole + (fraction < kSampleEdge ? kBelowEdge : kAboveEdge);
}

// Steers the vertical and horizontal lines of `lines` as drawn on `target`
// through its current view (not rotated: a turned view draws no such lines
// from these strokes and is left alone).
void steerAxisLines(sf::VertexArray& lines, const sf::RenderTarget& target) {
    const sf::View& view = target.getView();
    if (view.getRotation() != 0.f)
        return;
    const sf::IntRect port = target.getViewport(view);
    const float height = static_cast<float>(target.getSize().y);
    const sf::Vector2f size = view.getSize();
    const sf::Vector2f corner = view.getCenter() - size / 2.f;
    const float perX = static_cast<float>(port.width) / size.x; // framebuffer pixels per view unit
    const float perY = static_cast<float>(port.height) / size.y;
    const float left = static_cast<float>(port.left);
    const float top = static_cast<float>(port.top);
    // Framebuffer coordinates: x to the right, y up from the bottom row.
    const auto fbX = [&](float x) { return left + (x - corner.x) * perX; };
    const auto fbY = [&](float y) { return height - (top + (y - corner.y) * perY); };
    for (std::size_t i = 0; i + 1 < lines.getVertexCount(); i += 2) {
        sf::Vector2f& a = lines[i].position;
        sf::Vector2f& b = lines[i + 1].position;
        if (a.x == b.x) {
            const float x = fbX(a.x);
            const float to = steered(x);
            if (to != x)
                a.x = b.x = corner.x + (to - left) / perX;
        } else if (a.y == b.y) {
            const float y = fbY(a.y);
            const float to = steered(y);
            if (to != y)
                a.y = b.y = corner.y + (height - to - top) / perY;
        }
    }
}

void appendLine(sf::VertexArray& lines, sf::Vector2f a, sf::Vector2f b, sf::Color color) {
    lines.append(sf::Vertex(a, color));
    lines.append(sf::Vertex(b, color));
}

} // namespace

float VectorFont::measureWidth(const std::string& text, float size) {
    const float k = size / kCapitalHeight;
    float width = 0.f;
    std::size_t bytes = 1;
    for (std::size_t i = 0; i < text.size(); i += bytes)
        width += static_cast<float>(kHersheySimplex[rowAt(text, i, bytes)][1]) * k;
    return width;
}

sf::VertexArray VectorFont::strokes(const std::string& text, sf::Vector2f pos, float size, sf::Color color) {
    const float k = size / kCapitalHeight;
    const float weight = std::max(1.f, kWeightPerSize * size);
    const bool thick = weight > kThickWeight;
    const float side = kSideLineOffset * weight;

    sf::VertexArray lines(sf::Lines);
    float pen = pos.x;
    std::size_t bytes = 1;
    for (std::size_t i = 0; i < text.size(); i += bytes) {
        const int* row = kHersheySimplex[rowAt(text, i, bytes)];
        const int count = row[0];
        bool penDown = false;
        sf::Vector2f last;
        for (int v = 0; v < count; ++v) {
            const int x = row[2 + 2 * v];
            const int y = row[3 + 2 * v];
            if (x == -1 && y == -1) {
                penDown = false;
                continue;
            }
            const sf::Vector2f point(pen + static_cast<float>(x) * k,
                                     pos.y + (kTopOffset - static_cast<float>(y)) * k);
            if (penDown) {
                appendLine(lines, last, point, color);
                const float dx = point.x - last.x;
                const float dy = point.y - last.y;
                const float length = std::sqrt(dx * dx + dy * dy);
                if (thick && length > kMinThickSegment) {
                    const sf::Vector2f offset(-dy / length * side, dx / length * side);
                    appendLine(lines, last + offset, point + offset, color);
                    appendLine(lines, last - offset, point - offset, color);
                }
            }
            last = point;
            penDown = true;
        }
        pen += static_cast<float>(row[1]) * k;
    }
    return lines;
}

void VectorFont::draw(sf::RenderTarget& target, const std::string& text, sf::Vector2f pos, float size,
                      sf::Color color) {
    if (recorder_)
        recorder_->push_back(DrawRecord{text, pos, size, color});
    // One draw call per text: the same lines as one call per segment, far
    // fewer trips to the driver.
    sf::VertexArray lines = strokes(text, pos, size, color);
    if (lines.getVertexCount() == 0)
        return;
    steerAxisLines(lines, target);
    target.draw(lines);
}

void VectorFont::drawCentered(sf::RenderTarget& target, const std::string& text, float y, float size,
                              sf::Color color, float width) {
    const float x = std::floor((width - measureWidth(text, size)) / 2.f);
    draw(target, text, {x, std::floor(y)}, size, color);
}

void VectorFont::setRecorder(std::vector<DrawRecord>* recorder) {
    recorder_ = recorder;
}
