#pragma once

#include <SFML/Graphics/RenderTexture.hpp>

#include <cstdlib>
#include <memory>

// One 640x360 playfield texture for every drawing benchmark, made on first
// use (needs an X display: run the benchmarks under xvfb-run).
inline sf::RenderTexture& benchPlayfield() {
    static std::unique_ptr<sf::RenderTexture> texture = [] {
        auto t = std::make_unique<sf::RenderTexture>();
        if (!t->create(640, 360))
            std::abort();
        return t;
    }();
    return *texture;
}
