#include "app/AppShell.h"

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderTexture.hpp>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

CommandLine parse(std::vector<std::string> args) {
    std::vector<const char*> argv{"kwazzors-tumbly"};
    for (const std::string& a : args)
        argv.push_back(a.c_str());
    return parseCommandLine(static_cast<int>(argv.size()), argv.data());
}

} // namespace

TEST(AppShell, WindowedSizeTable) {
    struct Case {
        unsigned dw, dh, w, h;
    };
    const Case cases[] = {
        {1920, 1080, 1742, 980}, {1366, 768, 1188, 668}, {1280, 1024, 1200, 675},
        {80, 60, 640, 360},      {700, 90, 640, 360},    {3840, 2160, 3662, 2060},
    };
    for (const Case& c : cases) {
        const sf::Vector2u s = windowedSize(c.dw, c.dh);
        EXPECT_EQ(s.x, c.w) << c.dw << "x" << c.dh;
        EXPECT_EQ(s.y, c.h) << c.dw << "x" << c.dh;
    }
}

TEST(AppShell, PlayfieldFitTable) {
    struct Case {
        unsigned w, h, maxTexture, cw, ch;
    };
    const Case cases[] = {
        {1000, 1000, 16384, 1000, 563},
        {1366, 768, 16384, 1365, 768},
        {2560, 1080, 16384, 1920, 1080},
        {100, 100, 16384, 640, 360},
        {640, 360, 16384, 640, 360},
        {1742, 980, 16384, 1742, 980},
        {300, 200, 16384, 640, 360},
        // no wider than the largest texture, still 16:9
        {17000, 10000, 16384, 16384, 9216},
        {40000, 40000, 16384, 16384, 9216},
        {16384, 9216, 16384, 16384, 9216},
        {16385, 9217, 16384, 16384, 9216},
        {5000, 3000, 4096, 4096, 2304},
        {3000, 5000, 1280, 1280, 720},
        // a driver smaller than the smallest playfield changes nothing
        {1000, 1000, 512, 1000, 563},
    };
    for (const Case& c : cases) {
        const sf::Vector2u s = fittedPlayfieldSize(c.w, c.h, c.maxTexture);
        EXPECT_EQ(s.x, c.cw) << c.w << "x" << c.h << " max " << c.maxTexture;
        EXPECT_EQ(s.y, c.ch) << c.w << "x" << c.h << " max " << c.maxTexture;
    }
}

TEST(AppShell, PlayfieldOffsetCentresAndCrops) {
    EXPECT_EQ(playfieldOffset({1000, 1000}, {1000, 563}), sf::Vector2f(0.f, 218.f));
    EXPECT_EQ(playfieldOffset({300, 200}, {640, 360}), sf::Vector2f(-170.f, -80.f));
    EXPECT_EQ(playfieldOffset({641, 361}, {640, 360}), sf::Vector2f(0.f, 0.f));
}

TEST(AppShell, DisplayModeFlags) {
    struct Case {
        std::vector<std::string> args;
        bool saved;
        bool fullscreen;
    };
    const std::vector<Case> cases = {
        {{}, true, true},
        {{}, false, false},
        {{"--windowed"}, true, false},
        {{"--windowed", "--fullscreen"}, false, true},
        {{"--fullscreen", "--windowed"}, false, true},
        {{"--fullscreen"}, false, true},
        {{"--Windowed", "-windowed", "--windowed=1"}, true, true}, // whole, case-sensitive
    };
    for (const Case& c : cases)
        EXPECT_EQ(startFullscreen(parse(c.args), c.saved), c.fullscreen) << ::testing::PrintToString(c.args);
}

TEST(AppShell, BootOptionOrderAndLines) {
    struct Case {
        std::vector<std::string> args;
        BootOption option;
        std::string line;
    };
    const std::vector<Case> cases = {
        {{}, BootOption::None, ""},
        {{"--platform", "--qbert"},
         BootOption::Qbert,
         "Booting straight into pyramid hop test mode (--qbert)"},
        {{"--bogus", "--kart"}, BootOption::Kart, "Booting straight into kart cup test mode (--kart)"},
        {{"--platform"}, BootOption::Platform, "Booting straight into platformer test mode (--platform)"},
        {{"--sideshooter", "--platform"},
         BootOption::SideShooter,
         "Booting straight into side-shooter test mode (--sideshooter)"},
        {{"--evolve", "--kart"}, BootOption::Evolve, "Booting straight into evolution mode (--evolve)"},
        {{"--luna", "--evolve"}, BootOption::Luna, "Booting straight into luna lander (--luna)"},
        {{"--command", "--luna", "--command"},
         BootOption::Command,
         "Booting straight into command mode (--command)"},
        {{"--qbert", "--qbert"}, BootOption::Qbert, "Booting straight into pyramid hop test mode (--qbert)"},
        {{"--QBERT", "qbert", "--qbert2"}, BootOption::None, ""},
    };
    for (const Case& c : cases) {
        const BootOption got = chosenBootOption(parse(c.args));
        EXPECT_EQ(got, c.option) << ::testing::PrintToString(c.args);
        EXPECT_EQ(std::string(bootLine(got)), c.line);
    }
}

// Needs an X display (run under Xvfb).
TEST(AppShell, EnsurePlayfieldCreatesOnceAndKeepsView) {
    sf::RenderTexture tex;
    ASSERT_TRUE(ensurePlayfield(tex, 1000, 1000));
    EXPECT_EQ(tex.getSize(), sf::Vector2u(1000, 563));
    EXPECT_FALSE(tex.isSmooth());
    EXPECT_EQ(tex.getView().getSize(), sf::Vector2f(640.f, 360.f));
    EXPECT_EQ(tex.getView().getCenter(), sf::Vector2f(320.f, 180.f));

    // Same fitted size: nothing is re-created and a changed view is kept.
    const unsigned before = tex.getTexture().getNativeHandle();
    sf::View custom(sf::FloatRect(0.f, 0.f, 100.f, 100.f));
    tex.setView(custom);
    ASSERT_TRUE(ensurePlayfield(tex, 1000, 600));
    EXPECT_EQ(tex.getTexture().getNativeHandle(), before);
    EXPECT_EQ(tex.getView().getSize(), sf::Vector2f(100.f, 100.f));

    // A small window never shrinks the playfield below 640 x 360.
    ASSERT_TRUE(ensurePlayfield(tex, 300, 200));
    EXPECT_EQ(tex.getSize(), sf::Vector2u(640, 360));
    EXPECT_EQ(tex.getView().getSize(), sf::Vector2f(640.f, 360.f));
}

// SFML 2.5 stores the new size before a creation can fail, so a texture whose
// last creation failed reports the size it never got. Such a texture is made
// again, not taken as already right. (An antialiasing level beyond what the
// driver offers fails after the size is stored.)
TEST(AppShell, EnsurePlayfieldRemakesATextureWhoseCreationFailed) {
    sf::RenderTexture tex;
    ASSERT_TRUE(ensurePlayfield(tex, 640, 360));

    sf::ContextSettings unsupported;
    unsupported.antialiasingLevel = 1024;
    ASSERT_FALSE(tex.create(960, 540, unsupported));
    ASSERT_EQ(tex.getSize(), sf::Vector2u(960, 540)) << "SFML no longer keeps the size of a failed creation";

    ASSERT_TRUE(ensurePlayfield(tex, 960, 540));
    EXPECT_EQ(tex.getSize(), sf::Vector2u(960, 540));
    EXPECT_EQ(tex.getView().getSize(), sf::Vector2f(640.f, 360.f));

    // The texture really draws: a cleared colour reads back.
    tex.clear(sf::Color(10, 200, 30));
    tex.display();
    const sf::Image image = tex.getTexture().copyToImage();
    ASSERT_EQ(image.getSize(), sf::Vector2u(960, 540));
    EXPECT_EQ(image.getPixel(480, 270), sf::Color(10, 200, 30));
}

namespace {

// Clears the texture and reads the colour back from its middle.
sf::Color clearedColour(sf::RenderTexture& tex, sf::Color colour) {
    tex.clear(colour);
    tex.display();
    const sf::Image image = tex.getTexture().copyToImage();
    return image.getPixel(image.getSize().x / 2, image.getSize().y / 2);
}

} // namespace

// The playfield is made no wider than the largest texture the driver makes.
// A size it cannot be made at is reported once (false); the game goes on
// with the texture it had, made again if the failed attempt spoilt it, and
// the per-frame check keeps it without trying that size again each frame.
// (Telling ensurePlayfield the driver takes larger textures than it does
// makes a creation fail where the cap would otherwise prevent it.)
TEST(AppShell, EnsurePlayfieldGoesOnWithTheTextureItHadWhenASizeIsRefused) {
    const unsigned driverMax = sf::Texture::getMaximumSize();
    sf::RenderTexture tex;
    ASSERT_TRUE(ensurePlayfield(tex, 3000, 2000, 1280));
    EXPECT_EQ(tex.getSize(), sf::Vector2u(1280, 720)) << "capped";
    ASSERT_TRUE(ensurePlayfield(tex, 1000, 1000));
    EXPECT_EQ(tex.getSize(), sf::Vector2u(1000, 563));

    const unsigned tooWide = driverMax + 64;
    EXPECT_FALSE(ensurePlayfield(tex, tooWide, driverMax, 2 * driverMax));
    EXPECT_EQ(tex.getSize(), sf::Vector2u(1000, 563));
    EXPECT_EQ(tex.getView().getSize(), sf::Vector2f(640.f, 360.f));
    EXPECT_EQ(clearedColour(tex, sf::Color(200, 40, 90)), sf::Color(200, 40, 90)) << "still draws";

    const unsigned handle = tex.getTexture().getNativeHandle();
    for (int frame = 0; frame < 3; ++frame)
        EXPECT_TRUE(ensurePlayfield(tex, tooWide, driverMax, 2 * driverMax)) << "kept, not tried again";
    EXPECT_EQ(tex.getTexture().getNativeHandle(), handle);
    EXPECT_EQ(tex.getSize(), sf::Vector2u(1000, 563));

    // Another size is made as usual; the refused one is then tried afresh.
    ASSERT_TRUE(ensurePlayfield(tex, 1200, 675, 2 * driverMax));
    EXPECT_EQ(tex.getSize(), sf::Vector2u(1200, 675));
    EXPECT_FALSE(ensurePlayfield(tex, tooWide, driverMax, 2 * driverMax));
    EXPECT_EQ(tex.getSize(), sf::Vector2u(1200, 675));

    // Without a texture to go on with, the failure stands at every call.
    sf::RenderTexture none;
    EXPECT_FALSE(ensurePlayfield(none, tooWide, driverMax, 2 * driverMax));
    EXPECT_FALSE(ensurePlayfield(none, tooWide, driverMax, 2 * driverMax));
}

// A named pipe named like the icon in the working folder is passed over: the
// window opens instead of waiting for a writer. Run in a child so that a hang
// ends as a failure when its alarm rings.
TEST(AppShell, ANamedPipeAtAnIconPathDoesNotStallTheWindow) {
    namespace fs = std::filesystem;
    const fs::path folder = fs::temp_directory_path() / ("kt-icon-pipe-" + std::to_string(getpid()));
    fs::create_directories(folder);
    ASSERT_EQ(mkfifo((folder / "kwazzors-tumbly-256.png").c_str(), 0644), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        alarm(30);
        if (chdir(folder.c_str()) != 0)
            std::_Exit(2);
        sf::RenderWindow window;
        createGameWindow(window, false);
        std::_Exit(window.isOpen() ? 0 : 3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    fs::remove_all(folder);
    ASSERT_TRUE(WIFEXITED(status)) << "the window creation was stopped by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
}
