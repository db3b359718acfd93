#pragma once

#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/Graphics/RenderWindow.hpp>
#include <SFML/System/Vector2.hpp>

// The entry's window and playfield handling, kept beside main so that the
// sizing rules can be tested on their own.

// The command line, read all at once. Every argument is compared whole and
// case-sensitively; anything unknown is ignored.
struct CommandLine {
    bool fullscreen = false; // "--fullscreen"
    bool windowed = false;   // "--windowed"
    bool qbert = false;      // the boot options, in the order they are honoured
    bool command = false;
    bool luna = false;
    bool evolve = false;
    bool kart = false;
    bool sideshooter = false;
    bool platform = false;
};

CommandLine parseCommandLine(int argc, const char* const* argv);

// Display mode at start: --fullscreen wins, then --windowed, then the saved
// setting.
bool startFullscreen(const CommandLine& cl, bool savedFullscreen);

// The one boot option honoured (the first present in the order above), with
// the line written to standard output; None when there is none.
enum class BootOption { None, Qbert, Command, Luna, Evolve, Kart, SideShooter, Platform };
BootOption chosenBootOption(const CommandLine& cl);
const char* bootLine(BootOption option);

// Windowed size for a desktop of dw x dh: 80 px narrower and 100 px lower,
// then fitted to 16:9.
sf::Vector2u windowedSize(unsigned dw, unsigned dh);

// The largest 16:9 size that fits w x h, at least 640 x 360, and no wider
// than maxTexture (the largest texture side the driver makes).
sf::Vector2u fittedPlayfieldSize(unsigned w, unsigned h, unsigned maxTexture);

// (Re)creates the window in the given mode with the title, icon, frame limit,
// vertical sync and key repeat the game uses. A window the system cannot open
// simply stays closed.
void createGameWindow(sf::RenderWindow& window, bool fullscreen);

// Keeps the playfield texture at the fitted size for w x h (no wider than
// maxTexture, by default the driver's largest texture side) and its view at
// 640 x 360. True when the texture has that size afterwards. False when it
// cannot be created there (with antialiasing 4, nor with 0): the texture is
// then made again at the size it had, if it had one, and later calls for the
// refused size keep that texture and return true, until a different size is
// asked for. False with no texture at all when there was none before.
[[nodiscard]] bool ensurePlayfield(sf::RenderTexture& playfield, unsigned w, unsigned h,
                                   unsigned maxTexture = sf::Texture::getMaximumSize());

// Where the playfield sprite goes in a window of the given size: centred,
// floored; negative when the window is smaller (the playfield is cropped).
sf::Vector2f playfieldOffset(sf::Vector2u window, sf::Vector2u texture);
