#pragma once

#include <SFML/Graphics/Color.hpp>
#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/VertexArray.hpp>
#include <SFML/System/Vector2.hpp>

#include <string>
#include <vector>

// The only text renderer: thin vector strokes from the Hershey simplex font.
// A text of size s has capitals s pixels high (s / 21 pixels per font unit).
// Bytes 32..126 have glyphs; the UTF-8 em dash draws as one "-", and every
// other byte draws as "?". Stateless apart from the optional test recorder.
class VectorFont {
public:
    VectorFont() = delete;

    static float measureWidth(const std::string& text, float size);
    // The position's y is the line 16 font units above the baseline.
    static void draw(sf::RenderTarget& target, const std::string& text, sf::Vector2f pos, float size,
                     sf::Color color);
    // Centred in 0..width, both coordinates floored.
    static void drawCentered(sf::RenderTarget& target, const std::string& text, float y, float size,
                             sf::Color color, float width);
    // The 1-pixel lines (primitive type Lines) that draw() draws for the text:
    // two vertices per glyph segment, six per segment when the text is thick
    // (0.06 size above 1.1), the centre line and its two side lines.
    static sf::VertexArray strokes(const std::string& text, sf::Vector2f pos, float size, sf::Color color);

    // Test seam: while set, every draw call also appends what it drew.
    struct DrawRecord {
        std::string text;
        sf::Vector2f pos;
        float size = 0.f;
        sf::Color color;
    };
    static void setRecorder(std::vector<DrawRecord>* recorder);
};
