#pragma once

#include "services/VectorFont.h"
#include "support/RenderImage.h"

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
