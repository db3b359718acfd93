#include "app/AppShell.h"

#include "services/DataFile.h"
#include "services/Playfield.h"

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/View.hpp>
#include <SFML/Window/VideoMode.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr float kAspect = 1.7777778f;

const char* const kIconPaths[] = {
    "/usr/share/kwazzors-tumbly/icon.png",  "/usr/share/icons/hicolor/256x256/apps/kwazzors-tumbly.png",
    "packaging/kwazzors-tumbly-256.png",    "kwazzors-tumbly-256.png",
    "../packaging/kwazzors-tumbly-256.png",
};

sf::ContextSettings contextSettings(unsigned antialiasing) {
    sf::ContextSettings cs;
    cs.depthBits = 0;
    cs.stencilBits = 0;
    cs.antialiasingLevel = antialiasing;
    cs.majorVersion = 1;
    cs.minorVersion = 1;
    cs.attributeFlags = sf::ContextSettings::Default;
    cs.sRgbCapable = false;
    return cs;
}

// Fits w x h to 16:9 by shrinking the longer side, rounding to nearest.
sf::Vector2u fitAspect(unsigned w, unsigned h) {
    if (static_cast<float>(w) / static_cast<float>(h) > kAspect)
        w = static_cast<unsigned>(static_cast<float>(h) * kAspect + 0.5f);
    else
        h = static_cast<unsigned>(static_cast<float>(w) / kAspect + 0.5f);
    return {w, h};
}

// SFML 2.5 records the new size before a creation can fail, so the
// texture's own size is trusted only when our last creation at it worked.
sf::Vector2u createdSize_{0, 0};
// The fitted size whose creation failed last, while the texture could be put
// back at the size it had; it is not tried again until the size asked for
// changes, so a window the driver cannot match costs one attempt, not one
// per frame.
sf::Vector2u refusedSize_{0, 0};

[[nodiscard]] bool createPlayfield(sf::RenderTexture& playfield, sf::Vector2u size) {
    createdSize_ = {0, 0};
    if (!playfield.create(size.x, size.y, contextSettings(4)) &&
        !playfield.create(size.x, size.y, contextSettings(0)))
        return false;
    createdSize_ = size;
    playfield.setSmooth(false);
    playfield.setView(sf::View(sf::FloatRect(0.f, 0.f, kFieldW, kFieldH)));
    return true;
}

} // namespace

CommandLine parseCommandLine(int argc, const char* const* argv) {
    CommandLine cl;
    struct Flag {
        const char* name;
        bool CommandLine::*field;
    };
    static const Flag kFlags[] = {
        {"--fullscreen", &CommandLine::fullscreen},
        {"--windowed", &CommandLine::windowed},
        {"--qbert", &CommandLine::qbert},
        {"--command", &CommandLine::command},
        {"--luna", &CommandLine::luna},
        {"--evolve", &CommandLine::evolve},
        {"--kart", &CommandLine::kart},
        {"--sideshooter", &CommandLine::sideshooter},
        {"--platform", &CommandLine::platform},
    };
    for (int i = 1; i < argc; ++i) {
        if (!argv[i])
            continue;
        for (const Flag& f : kFlags)
            if (std::strcmp(argv[i], f.name) == 0)
                cl.*f.field = true;
    }
    return cl;
}

bool startFullscreen(const CommandLine& cl, bool savedFullscreen) {
    if (cl.fullscreen)
        return true;
    if (cl.windowed)
        return false;
    return savedFullscreen;
}

BootOption chosenBootOption(const CommandLine& cl) {
    if (cl.qbert)
        return BootOption::Qbert;
    if (cl.command)
        return BootOption::Command;
    if (cl.luna)
        return BootOption::Luna;
    if (cl.evolve)
        return BootOption::Evolve;
    if (cl.kart)
        return BootOption::Kart;
    if (cl.sideshooter)
        return BootOption::SideShooter;
    if (cl.platform)
        return BootOption::Platform;
    return BootOption::None;
}

const char* bootLine(BootOption option) {
    switch (option) {
    case BootOption::Qbert:
        return "Booting straight into pyramid hop test mode (--qbert)";
    case BootOption::Command:
        return "Booting straight into command mode (--command)";
    case BootOption::Luna:
        return "Booting straight into luna lander (--luna)";
    case BootOption::Evolve:
        return "Booting straight into evolution mode (--evolve)";
    case BootOption::Kart:
        return "Booting straight into kart cup test mode (--kart)";
    case BootOption::SideShooter:
        return "Booting straight into side-shooter test mode (--sideshooter)";
    case BootOption::Platform:
        return "Booting straight into platformer test mode (--platform)";
    case BootOption::None:
        break;
    }
    return "";
}

sf::Vector2u windowedSize(unsigned dw, unsigned dh) {
    if (dw <= 80)
        return {kPlayfieldWidth, static_cast<unsigned>(static_cast<float>(kPlayfieldWidth) / kAspect + 0.5f)};
    const unsigned w = std::max(dw - 80, kPlayfieldWidth);
    const unsigned h = std::max(dh > 100 ? dh - 100 : dh, kPlayfieldHeight);
    return fitAspect(w, h);
}

sf::Vector2u fittedPlayfieldSize(unsigned w, unsigned h, unsigned maxTexture) {
    sf::Vector2u size = fitAspect(std::max(w, kPlayfieldWidth), std::max(h, kPlayfieldHeight));
    // A fitted playfield is always wider than high, so only its width can
    // pass the driver's largest texture side.
    if (size.x > maxTexture && maxTexture >= kPlayfieldWidth)
        size = {maxTexture, static_cast<unsigned>(static_cast<float>(maxTexture) / kAspect + 0.5f)};
    return size;
}

void createGameWindow(sf::RenderWindow& window, bool fullscreen) {
    const sf::VideoMode desktop = sf::VideoMode::getDesktopMode();
    if (fullscreen) {
        window.create(desktop, "Kwazzors-tumbly", sf::Style::Fullscreen, contextSettings(4));
    } else {
        const sf::Vector2u size = windowedSize(desktop.width, desktop.height);
        window.create(sf::VideoMode(size.x, size.y, desktop.bitsPerPixel), "Kwazzors-tumbly",
                      sf::Style::Default, contextSettings(4));
    }
    window.setFramerateLimit(60);
    window.setKeyRepeatEnabled(false);
    window.setVerticalSyncEnabled(true);

    for (const char* path : kIconPaths) {
        // Paths that are not there are passed over quietly: SFML would
        // otherwise print a complaint for each one at every window creation.
        // Only a regular file is opened: a named pipe there would wait for a
        // writer before the first frame.
        if (!DataFile::opensAsRegularFile(path))
            continue;
        sf::Image icon;
        if (icon.loadFromFile(path)) {
            window.setIcon(icon.getSize().x, icon.getSize().y, icon.getPixelsPtr());
            break;
        }
    }
}

bool ensurePlayfield(sf::RenderTexture& playfield, unsigned w, unsigned h, unsigned maxTexture) {
    const sf::Vector2u size = fittedPlayfieldSize(w, h, maxTexture);
    const bool usable = createdSize_.x != 0 && playfield.getSize() == createdSize_;
    if (usable && (size == createdSize_ || size == refusedSize_))
        return true;
    const sf::Vector2u lastGood = usable ? createdSize_ : sf::Vector2u(0, 0);
    if (createPlayfield(playfield, size)) {
        refusedSize_ = {0, 0};
        return true;
    }
    // A failed creation can leave the texture without storage: the size that
    // worked before is made again, so the game goes on with it.
    const bool restored = lastGood.x != 0 && createPlayfield(playfield, lastGood);
    refusedSize_ = restored ? size : sf::Vector2u(0, 0);
    return false;
}

sf::Vector2f playfieldOffset(sf::Vector2u window, sf::Vector2u texture) {
    const float x = std::floor((static_cast<float>(window.x) - static_cast<float>(texture.x)) * 0.5f);
    const float y = std::floor((static_cast<float>(window.y) - static_cast<float>(texture.y)) * 0.5f);
    return {x, y};
}
