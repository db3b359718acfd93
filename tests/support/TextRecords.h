#pragma once

#include "services/VectorFont.h"
#include "support/RenderImage.h"

#include <SFML/Graphics/Color.hpp>
#include <SFML/System/Vector2.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

// The first record of the font recorder that drew exactly `text`, or null.
inline const VectorFont::DrawRecord* findText(const std::vector<VectorFont::DrawRecord>& records,
                                              const std::string& text) {
    for (const VectorFont::DrawRecord& record : records) {
        if (record.text == text)
            return &record;
    }
    return nullptr;
}

// What the font drew while `drawable` drew itself once on a 640x360 texture.
template <class Drawable> std::vector<VectorFont::DrawRecord> recordTexts(const Drawable& drawable) {
    std::vector<VectorFont::DrawRecord> records;
    renderImage(640, 360, [&](sf::RenderTarget& target) {
        VectorFont::setRecorder(&records);
        drawable.draw(target);
        VectorFont::setRecorder(nullptr);
    });
    return records;
}

// The record holds this text, drawn at pos with this size and colour.
inline void expectRecord(const VectorFont::DrawRecord& r, const std::string& text, sf::Vector2f pos,
                         float size, sf::Color color) {
    EXPECT_EQ(r.text, text);
    EXPECT_EQ(r.pos, pos) << text;
    EXPECT_EQ(r.size, size) << text;
    EXPECT_EQ(r.color, color) << text;
}

// Where VectorFont::drawCentered puts a text on the 640 px playfield.
inline sf::Vector2f centred(const std::string& text, float y, float size) {
    return {std::floor((640.f - VectorFont::measureWidth(text, size)) / 2.f), std::floor(y)};
}
