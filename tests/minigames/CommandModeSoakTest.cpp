// Command Base: a seeded soak of random keys, pad buttons, stick pushes and a
// pad plugged and unplugged, with money handed to both sides now and then so
// that they build, recruit and fight; the invariants hold in every frame.
#include "CommandKit.h"

#include "services/SoundFx.h"
#include "support/Soak.h"

#include <SFML/Graphics/RenderTexture.hpp>

#include <cmath>
#include <random>

namespace {

// Keys by how often a player presses them: directions, confirms, build
// keys, and a few that do nothing here.
const sf::Keyboard::Key kDirections[] = {sf::Keyboard::Left, sf::Keyboard::Right, sf::Keyboard::Up,
                                         sf::Keyboard::Down, sf::Keyboard::A,     sf::Keyboard::D,
                                         sf::Keyboard::W,    sf::Keyboard::S};
const sf::Keyboard::Key kBuildKeys[] = {sf::Keyboard::Num0,    sf::Keyboard::Num1,    sf::Keyboard::Num2,
                                        sf::Keyboard::Num3,    sf::Keyboard::Num4,    sf::Keyboard::Num5,
                                        sf::Keyboard::Num6,    sf::Keyboard::Num7,    sf::Keyboard::Num8,
                                        sf::Keyboard::Numpad2, sf::Keyboard::Numpad5, sf::Keyboard::Numpad7};
const sf::Keyboard::Key kOtherKeys[] = {sf::Keyboard::LShift, sf::Keyboard::Num9, sf::Keyboard::X};

// N comes from the array itself, so a key table can grow or shrink without a change here; the
// remainder keeps the index in 0 to N - 1. Each call takes one number from the script.
template <std::size_t N> sf::Keyboard::Key pick(const sf::Keyboard::Key (&keys)[N], std::mt19937& script) {
    return keys[script() % N];
}

bool finite(sf::Vector2f v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}

} // namespace

class CommandSoak : public CommandTest {};

// Each frame builds key and button events and changes the faked device, hands both to the mode,
// advances it and then checks its whole state. A finished run is dismissed and begun again in the
// same loop, so the frame count, not a run's length, sets how long the test takes.
TEST_F(CommandSoak, RandomPlayKeepsTheInvariants) {
    static SoundFx bank; // built before the seed: its noise draws rand()
    sf::RenderTexture field;
    ASSERT_TRUE(field.create(640, 360));
    std::mt19937 script(2024); // the input, apart from the game's own rand()
    std::srand(77);
    CommandMode m;
    m.begin(3);
    int lives = m.lives;
    int score = m.score;
    int runs = 1;
    int wins = 0;
    int mostUnits = 0;
    int mostShots = 0;
    int framesWithShots = 0;
    int mostWaves = 0;
    const int frames = soakFrames(20000);
    for (int f = 0; f < frames; ++f) {
        std::vector<sf::Event> events;
        if (script() % 3 == 0) {
            // The roll splits into 45 directions, 25 confirms, 25 build keys and 5 others: 44
            // steers, 69 confirms, 94 builds, and 95 to 99 keep the key picked first. That first
            // pick is made for every roll and takes a number from the script even when it is
            // replaced.
            const unsigned roll = script() % 100;
            sf::Keyboard::Key k = pick(kOtherKeys, script);
            if (roll < 45)
                k = pick(kDirections, script);
            else if (roll < 70)
                k = script() % 2 ? sf::Keyboard::Enter : sf::Keyboard::Space;
            else if (roll < 95)
                k = pick(kBuildKeys, script);
            // The key is both held and sent as an event, so polled and event-driven input are both
            // fed. It stays held until the release step below lets it go.
            pad.keys[k] = true;
            events.push_back(keyEvent(k));
        }
        if (script() % 800 == 0) // cancel: rare, so that runs last
            events.push_back(keyEvent(sf::Keyboard::Escape));
        // On half of the frames each held key is let go with a chance of 1 in 3, so it stays down
        // for about six frames on average. A key pressed in this very frame can be released here
        // too, while its event still goes out.
        if (script() % 2 == 0)
            for (bool& held : pad.keys)
                held = held && script() % 3 != 0;
        if (pad.joysticks[0].connected) {
            if (script() % 25 == 0) {
                const unsigned button = script() % 8;
                // Buttons 1, 6 and 7 get through one time in ten, the others every time. With a
                // pad connected, one of the three arrives about once in 667 frames (25 * 8/3 *
                // 10).
                if (button != 1 && button != 6 && button != 7)
                    events.push_back(buttonEvent(button));
                else if (script() % 10 == 0)
                    events.push_back(buttonEvent(button));
            }
            if (script() % 6 == 0) {
                const sf::Joystick::Axis axes[] = {sf::Joystick::X, sf::Joystick::Y, sf::Joystick::PovX,
                                                   sf::Joystick::PovY};
                // The remainder is cast to int before 100 is taken off, since an unsigned value
                // below 100 would wrap round. Draws of 0 to 200 become -100 to 100, the range of
                // an SFML axis, and the stick stays there until the next push.
                pad.joysticks[0].axis[axes[script() % 4]] =
                    static_cast<float>(static_cast<int>(script() % 201) - 100);
            }
        }
        if (script() % 700 == 0) {
            if (pad.joysticks[0].connected)
                pad.joysticks[0] = {};
            else
                plugPad();
        }
        if (f % 300 == 150) {
            m.money += 500;
            m.enemyMoney += 300;
        }
        // Now and then a player who knows the game: the cursor on a
        // Barracks or a Factory, the selection dropped, two presses.
        if (f % 200 == 100) {
            // Frame 100 looks for a Factory, frame 300 for a Barracks, and so on in turn. If there
            // is no such cell, no events are added.
            const Cell wanted = (f / 200) % 2 ? Cell::Barracks : Cell::Factory;
            for (int i = 0; i < CommandMode::kCellCount; ++i)
                if (m.cells[static_cast<std::size_t>(i)] == wanted) {
                    // Cells are stored row by row: with 40 columns, index 85 is column 5 of row 2.
                    m.cursor = {i % CommandMode::kCols, i / CommandMode::kCols};
                    events.push_back(keyEvent(sf::Keyboard::Num0));
                    events.push_back(keyEvent(sf::Keyboard::Enter));
                    events.push_back(keyEvent(sf::Keyboard::Enter));
                    break;
                }
        }

        // The device state must be taken in before the events and the update, or the mode would
        // run on last frame's keys and sticks.
        Pad::update();
        for (const sf::Event& e : events)
            m.handleEvent(e);
        const float dt = script() % 50 == 0 ? 0.05f : kFrame;
        m.update(dt, &bank);
        if (f % 25 == 0) {
            field.clear();
            m.draw(field);
            field.display();
        }

        // invariants
        ASSERT_TRUE(m.active);
        ASSERT_GE(m.money, 0) << f;
        ASSERT_GE(m.enemyMoney, 0) << f;
        // The locals still hold the previous frame's values, so lives may not rise nor the score
        // fall from one frame to the next within a run.
        ASSERT_LE(m.lives, lives) << f;
        ASSERT_GE(m.lives, 0) << f;
        ASSERT_GE(m.score, score) << f;
        ASSERT_LE(m.baseHp, m.baseHpMax);
        ASSERT_TRUE(m.cursor.x >= 0 && m.cursor.x < 40 && m.cursor.y >= 0 && m.cursor.y < 22);
        ASSERT_EQ(m.cells.size(), 880u);
        for (const Unit& u : m.units) {
            ASSERT_TRUE(finite(u.pos)) << f;
            // The lower limit is 352, not the picture's 360: 640 px over 40 columns makes 16 px
            // cells, and 22 rows of them end at 352.
            ASSERT_TRUE(u.pos.x >= 0.f && u.pos.x <= 640.f && u.pos.y >= 0.f && u.pos.y <= 352.f)
                << f << " " << u.pos.x << "," << u.pos.y;
            ASSERT_LE(u.hp, u.maxHp);
            ASSERT_TRUE(u.cargo >= 0 && u.cargo <= u.cargoCap);
            ASSERT_TRUE(CommandMode::inBounds(u.cell.x, u.cell.y));
            // An index equal to the size is allowed: it is a path walked to its end, or an empty
            // one.
            ASSERT_LE(u.pathIndex, u.path.size());
        }
        for (const CommandMode::Projectile& p : m.projectiles) {
            ASSERT_TRUE(finite(p.pos) && finite(p.vel));
            ASSERT_TRUE(p.pos.x >= -8.f && p.pos.x <= 648.f && p.pos.y >= -8.f && p.pos.y <= 368.f);
        }
        // This holds both ways: a cell with ore left must be an Ore cell, and one that has run out
        // must have stopped being one.
        for (std::size_t i = 0; i < m.cells.size(); ++i)
            ASSERT_EQ(m.ore[i] > 0, m.cells[i] == CommandMode::Cell::Ore);
        ASSERT_LE(m.units.size(), 200u);
        ASSERT_LE(m.projectiles.size(), 400u);
        mostUnits = std::max(mostUnits, static_cast<int>(m.units.size()));
        mostShots = std::max(mostShots, static_cast<int>(m.projectiles.size()));
        framesWithShots += m.projectiles.empty() ? 0 : 1;
        lives = m.lives;
        score = m.score;
        mostWaves = std::max(mostWaves, m.wavesLaunched);

        if (m.finished) {
            wins += m.won ? 1 : 0;
            m.dismiss();
            m.begin(3);
            // The new run starts from its own lives and score; against the old run's last values
            // the next frame's checks would fail.
            lives = m.lives;
            score = m.score;
            ++runs;
        }
    }
    // The soak played: units were made, shots flew, waves came.
    EXPECT_GE(mostUnits, 12);
    // The bound scales with the length of the soak: 20000 frames need 500 with a shot in the air.
    EXPECT_GE(framesWithShots, frames / 40);
    EXPECT_GE(mostWaves, 1);
    RecordProperty("runs", runs);
    RecordProperty("mostUnits", mostUnits);
    RecordProperty("mostShots", mostShots);
    RecordProperty("wins", wins);
}
