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
    const sf::VertexArray lines = strokes(text, pos, size, color);
    if (lines.getVertexCount() > 0)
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
