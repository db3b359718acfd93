#pragma once

#include "services/PadInput.h"

#include <SFML/System/Vector2.hpp>
#include <SFML/Window/Event.hpp>

#include <algorithm>

// What the seven minigames share. Each is a plain class whose first three
// members are `bool active, finished, won`, with `int lives, score` side by
// side further down, and five operations: begin(int lives),
// handleEvent(const sf::Event&), update(float dt, SoundFx*),
// draw(sf::RenderTarget&) const and dismiss(). The arcade core calls them in
// that order each frame: the frame's events, update, then it reads
// `finished`; once set it takes `won`, `lives` and `score` and calls dismiss.
//
// States: parked (active false), running (active, not finished) and over
// (active and finished). handleEvent and update do nothing unless running;
// draw does nothing while parked and otherwise covers the whole playfield.
namespace MinigameFrame {

// Status line and control hint of every minigame's HUD, px.
const sf::Vector2f kStatusPos(6.f, 4.f);
const sf::Vector2f kHintPos(6.f, 346.f);

// The common start of begin: running, not won, max(lives, 1) lives, 0 points.
// The minigame's own resets and its world follow.
template <class M> void startRun(M& m, int lives) {
    m.active = true;
    m.finished = false;
    m.won = false;
    m.lives = std::max(lives, 1);
    m.score = 0;
}

// True while a run is in progress and not over: the only state in which
// events and updates act.
template <class M> bool running(const M& m) {
    return m.active && !m.finished;
}

// Ends the run at once: over, with the given outcome.
template <class M> void endRun(M& m, bool won) {
    m.finished = true;
    m.won = won;
}

// The common part of handleEvent. Returns true when the event is spent: the
// minigame is not running (every event is ignored, a second one after the run
// ended included), or it was a cancel event, which ends the run not won in
// every phase, a win celebration included. A minigame that gives cancel a use
// of its own first (Command Base) tests Pad::isCancelEvent before calling this.
template <class M> bool takeFrameEvent(M& m, const sf::Event& event) {
    if (!running(m))
        return true;
    if (Pad::isCancelEvent(event)) {
        endRun(m, false);
        return true;
    }
    return false;
}

// The common end of dismiss: parked again; won, lives and score keep the
// outcome for the caller. The minigame empties its own lists and particles.
template <class M> void park(M& m) {
    m.active = false;
    m.finished = false;
}

} // namespace MinigameFrame
