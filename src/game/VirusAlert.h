#pragma once

#include "actors/PowerType.h"

#include <SFML/Graphics/Color.hpp>
#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/System/Vector2.hpp>

#include <string>
#include <vector>

// The 4.8 s cut-scene that hands a Virus Mode run over to a minigame: a red
// "VIRUS ALERT", a glitch, then a fake desktop window of seven icons with
// garbled file names, and a scripted cursor that glides to one of them and
// double-clicks it. The icon opened is chosenType. It only animates and
// draws; Game starts it, updates it on the arcade screen, draws it over the
// frozen field and, once it is finished, enters the chosen portal. Its
// randomness is rand(), in the order begin, buildDesktop and garbleName state.
class VirusAlert {
public:
    // One icon of the desktop.
    struct DesktopIcon {
        PowerType type = PowerType::PlatformLeap; // the portal it opens
        std::string label;                        // the garbled file name
        sf::Vector2f pos;                         // top-left corner of the 36 x 40 tile, px
        sf::Color color = sf::Color::White;       // the emblem's fill
    };

    bool active = false;   // the cut-scene is running
    bool finished = false; // the double click is done: Game enters chosenType
    int phase = 0;         // 0 red alert, 1 glitch, 2 window, 3 glide, 4 double click, 5 done
    float phaseTime = 0.f; // s in the current phase
    float totalTime = 0.f; // s since begin; drives every pulse and glitch of the drawing
    PowerType chosenType = PowerType::PlatformLeap; // the portal of the icon opened
    int chosenIndex = 0;                            // that icon's index in `icons`
    std::vector<DesktopIcon> icons;                 // the seven icons; empty when idle
    sf::Vector2f cursor;                            // the cursor's tip, px
    sf::Vector2f glideFrom;                         // where the glide starts, px
    sf::Vector2f glideTo;                           // where it ends: the chosen emblem's centre, px
    float glide = 0.f;                              // glide progress 0 to 1
    int clickStage = 0;      // 0 to 3: marks of the double click passed (1 and 3: button down)
    float windowAlpha = 0.f; // 0 to 1: opacity of the desktop window

    // Starts (or starts over) with a new desktop and a new choice.
    void begin();
    // One frame of the timeline, at most one phase change; dt in s, NaN or
    // negative counts as 0. Nothing unless active and not finished.
    void update(float dt);
    void draw(sf::RenderTarget& target) const; // nothing unless active
    void dismiss();                            // idle again; icons emptied

    void buildDesktop();
    static std::string garbleName(const char* name);
    void drawGlitchBars(sf::RenderTarget& target, float intensity) const;
    void drawIcon(sf::RenderTarget& target, const DesktopIcon& icon, bool highlighted) const;
    void drawCursor(sf::RenderTarget& target) const;
};
