/*
 * Plays a show in phases 0 to 6: banner, "presents", title, ship rising, shooting, fly-off and
 * fade to the menu. updateIntro advances the clocks, moves ship, shots and particles, and lets
 * stepIntroPhase change phase last; the const draw methods derive their picture from the same
 * phase, phase time and letter list. Times in stepIntroPhase and the draw methods therefore belong
 * together. beginIntro must run first, as it lays out the letters that give the ship's mark, the
 * aim and the hits. The starfield stands apart: initStarfield fills two point arrays, which
 * drawStarfield draws between a gradient and twinkles.
 */
#include "game/Game.h"
#include "game/Palette.h"

#include "services/PadInput.h"
#include "services/VectorFont.h"

#include <SFML/Graphics/CircleShape.hpp>
#include <SFML/Graphics/RectangleShape.hpp>

#include <algorithm>
#include <cmath>
#include <string>

// The intro title sequence, in which the ship shoots the title apart letter
// by letter, and the starfield backdrop of every screen but the minigames.

namespace {

const char* const kIntroTitle = "Kw(azzors)-tumbly";
const char* const kMakerBanner = "TOBBLIN QUORP";
const float kIntroPowers = 60.f; // s of every power the intro ship keeps

// An alpha of 0..1 as a colour channel, truncated.
sf::Uint8 alphaOf(float a) {
    // Callers keep a within 0..1, because the narrowing to 8 bits wraps: 1.1 would give 280,
    // stored as 24, so a slight overshoot would look almost transparent.
    return static_cast<sf::Uint8>(static_cast<int>(a * 255.f));
}

sf::Color withAlpha(sf::Color c, float a) {
    c.a = alphaOf(a);
    return c;
}

const int kFarStars = 480;
const int kNearStars = 140;
const int kTwinkles = 22;

// Star i of the additive low-discrepancy sequence, on the playfield.
sf::Vector2f starPosition(int i) {
    // Subtracting the floor keeps the fraction, so any index lands inside the field. Star 0 sits
    // at its centre (0.5, 0.5); star 1 has fx 1.2549 and lands at 0.2549 of the width. Positions
    // depend on i alone and come out the same on every run.
    const float fx = 0.5f + 0.7548777f * static_cast<float>(i);
    const float fy = 0.5f + 0.5698403f * static_cast<float>(i);
    return {kFieldW * (fx - std::floor(fx)), kFieldH * (fy - std::floor(fy))};
}

} // namespace

void Game::beginIntro() {
    screen = Screen::Intro;
    // Also zeroes the phase clock; introTime runs on through all phases and drives the pulses.
    enterIntroPhase(0);
    introTime = 0.f;
    introFade = 0.f;
    introShotCooldown = 0.f;
    introNextLetter = 0;
    introBullets.clear();
    particles.clear();
    // Has to come before introShipMark below, which measures from the first letter and would
    // otherwise use an old layout or its fallback.
    layoutIntroTitle();

    // The ship waits below the field at its mark, pointing up.
    const sf::Vector2f mark(introShipMark(), 390.f);
    introShip.reset(mark);
    introShip.arsenal.armFully(kIntroPowers);
    introShip.setCinematic(mark, -90.f, true);
    music.setPlaylist(MusicPlaylist::Intro);
}

void Game::layoutIntroTitle() {
    introTitleSize = 22.f;
    const float width = VectorFont::measureWidth(kIntroTitle, introTitleSize);
    float x = std::floor((kFieldW - width) / 2.f);
    // Text is placed so that its middle lies 0.35 of its size above y. With size 22, y is 187.7
    // and the middle falls on 180, the height that introLetterCenter and introAim get back by
    // subtracting the same term.
    const float y = 0.35f * introTitleSize + 180.f;
    introLetters.clear();
    for (const char ch : std::string(kIntroTitle)) {
        IntroLetter letter;
        letter.ch = ch;
        letter.x = x;
        letter.y = y;
        // Letters are measured singly because each is drawn, hit and removed by itself; the width
        // of the whole string sets just the left edge of the first one.
        letter.width = VectorFont::measureWidth(std::string(1, ch), introTitleSize);
        letter.alive = true;
        letter.flash = 0.f;
        introLetters.push_back(letter);
        x += letter.width;
    }
}

// 48 px left of the first letter's middle.
float Game::introShipMark() const {
    if (introLetters.empty()) {
        // Matches the fallback centre of introLetterCenter: 320 - 48 = 272.
        return 272.f;
    }
    return introLetters[0].x + 0.5f * introLetters[0].width - 48.f;
}

sf::Vector2f Game::introAim() const {
    if (introLetters.empty()) {
        return {272.f, 180.f};
    }
    // Level with the middle of the letters, so a shot flying straight right passes through their
    // centres.
    return {introShipMark(), introLetters[0].y - 0.35f * introTitleSize};
}

sf::Vector2f Game::introLetterCenter(int i) const {
    // A bad index, -1 from nextAliveIntroLetter included, gives a fixed point instead of reading
    // outside the vector.
    if (i < 0 || i >= static_cast<int>(introLetters.size())) {
        return {320.f, 180.f};
    }
    const IntroLetter& letter = introLetters[static_cast<std::size_t>(i)];
    return {letter.x + 0.5f * letter.width, letter.y - 0.35f * introTitleSize};
}

int Game::nextAliveIntroLetter(int from) const {
    // Live letters before `from` are not looked at; a negative `from` counts as 0, and -1 means
    // that none is left.
    for (int i = std::max(from, 0); i < static_cast<int>(introLetters.size()); ++i) {
        if (introLetters[static_cast<std::size_t>(i)].alive) {
            return i;
        }
    }
    return -1;
}

void Game::destroyIntroLetter(int i) {
    // A dead letter is left alone, so skipIntro can call this for every index without a second
    // burst or sound for letters already shot.
    if (i < 0 || i >= static_cast<int>(introLetters.size()) ||
        !introLetters[static_cast<std::size_t>(i)].alive) {
        return;
    }
    IntroLetter& letter = introLetters[static_cast<std::size_t>(i)];
    // The letter stays in the vector, which keeps the indices valid and lets drawIntroTitle show
    // its flash at the old place.
    letter.alive = false;
    letter.flash = 1.f;
    const sf::Vector2f centre = introLetterCenter(i);
    particles.burst(centre, 14, sf::Color(255, 120, 140, 255));
    particles.burst(centre, 10, sf::Color(255, 220, 100, 255));
    particles.sparkleTrail(centre);
    sfx.playExplode();
}

void Game::updateIntro(float dt) {
    introTime += dt;
    introPhaseTime += dt;
    introShip.arsenal.armFully(kIntroPowers); // its powers never run out
    // The fly-off in phase 5 takes the ship out to x 840, so from there on it is just posed and
    // the wrap cannot interfere.
    if (introPhase <= 4) {
        introShip.update(dt, kFieldW, kFieldH); // timers, drone and wrap; posed anew below
    }
    updateIntroShots(dt);
    particles.update(dt);
    for (IntroLetter& letter : introLetters) {
        // A flash of 1 is gone after about 0.42 s (1 / 2.4), in whatever phase the intro is by
        // then.
        letter.flash = std::max(letter.flash - 2.4f * dt, 0.f);
    }
    // Comes last so that the poses of phases 3 and 4 override what introShip.update did. A shot
    // fired here first moves in the next frame.
    stepIntroPhase(dt);
}

// The shots fly; while the ship shoots, each one takes the next live letter
// once it is within 10 px of its centre or has passed 2 px before it.
void Game::updateIntroShots(float dt) {
    for (Bullet& shot : introBullets) {
        shot.update(dt, kFieldW, kFieldH, nullptr);
    }
    if (introPhase == 4) {
        for (Bullet& shot : introBullets) {
            if (!shot.alive) {
                continue;
            }
            const int target = nextAliveIntroLetter(introNextLetter);
            // Shots left over when the last letter is gone fly on until their own update ends
            // them; phase 4 waits for that.
            if (target < 0) {
                break;
            }
            const sf::Vector2f c = introLetterCenter(target);
            const float dx = shot.pos.x - c.x;
            const float dy = shot.pos.y - c.y;
            // 100 is the 10 px radius squared. The second test catches long frames: at 380 px/s a
            // shot covers 38 px in 0.1 s and could jump right over the 20 px wide circle.
            if (dx * dx + dy * dy < 100.f || shot.pos.x >= c.x - 2.f) {
                destroyIntroLetter(target);
                shot.alive = false;
                // Moves on at once, so another shot in the same pass is tested against the
                // following letter.
                introNextLetter = target + 1;
            }
        }
    }
    introBullets.erase(
        std::remove_if(introBullets.begin(), introBullets.end(), [](const Bullet& b) { return !b.alive; }),
        introBullets.end());
}

void Game::enterIntroPhase(int phase) {
    introPhase = phase;
    introPhaseTime = 0.f;
}

void Game::stepIntroPhase(float dt) {
    // Copied before the switch, since enterIntroPhase sets introPhaseTime back to 0. Time beyond a
    // phase's end is dropped, not carried into the next phase.
    const float t = introPhaseTime;
    const sf::Vector2f aim = introAim();
    switch (introPhase) {
    case 0:
        // True in just the one frame that crosses 1.65 s: with dt 0.02, t going from 1.64 to 1.66
        // fires, and the next frame starts from 1.66. It is also the moment at which
        // drawIntroBanner begins to burst the banner.
        if (t - dt < 1.65f && t >= 1.65f) {
            particles.burst({320.f, 180.f}, 28, sf::Color(255, 120, 140, 255));
            particles.shockwaveRing({320.f, 180.f});
        }
        if (t >= 2.55f) {
            enterIntroPhase(1);
        }
        break;
    case 1:
        // The squash in drawIntroPresents starts at 1.25 s and takes 0.85 s, which ends here.
        if (t >= 2.1f) {
            enterIntroPhase(2);
        }
        break;
    case 2:
        if (t >= 1.4f) {
            enterIntroPhase(3);
        }
        break;
    case 3: {
        // Rises from below the field and turns from up to right.
        const float u = std::min(t / 1.25f, 1.f);
        // Smoothstep: slow at both ends. At u = 0.5, s is 0.5 and the ship is half way up at -45
        // degrees; at u = 0.25, s is about 0.16.
        const float s = (3.f - 2.f * u) * u * u;
        const sf::Vector2f from(aim.x, 388.f);
        introShip.setCinematic(from + (aim - from) * s, 90.f * s - 90.f, true);
        if (u >= 1.f) {
            enterIntroPhase(4);
            // With no wait left, the first frame of phase 4 fires.
            introShotCooldown = 0.f;
            introNextLetter = 0;
        }
        break;
    }
    case 4: {
        introShip.setCinematic(aim, 0.f, true);
        introShotCooldown -= dt;
        // Taken after updateIntroShots ran in this frame, so no shot is fired once the last letter
        // has been hit.
        const bool lettersLeft = nextAliveIntroLetter(introNextLetter) >= 0;
        if (lettersLeft && introShotCooldown <= 0.f) {
            introBullets.push_back(
                friendlyShot(introShip.pos + sf::Vector2f(8.f, 0.f), {380.f, 0.f}, 2.f, 2.f));
            introShotCooldown = 0.11f;
            sfx.playShoot();
        }
        // Shots still in flight hold the ship back, so the fly-off begins on an empty field.
        if (!lettersLeft && introBullets.empty()) {
            // Phase 5 moves introShip.pos every frame, so its path needs this fixed starting
            // point.
            introShipHome = introShip.pos;
            enterIntroPhase(5);
        }
        break;
    }
    case 5: {
        const float v = std::min(t / 0.55f, 1.f);
        const sf::Vector2f away(720.f, introShipHome.y);
        // Squaring v makes the ship speed up: at half the time it has covered a quarter of the
        // way.
        introShip.setCinematic(introShipHome + (away - introShipHome) * (v * v), 0.f, true);
        if (v >= 1.f) {
            introShip.setCinematic({840.f, introShipHome.y}, 0.f, false);
            enterIntroPhase(6);
            // A fade already under way is not started again. Here it lasts as long as phase 6 at
            // its longest, 1.15 s.
            if (music.fadeDuration <= 0.f) {
                music.fadeOut(1.15f);
            }
        }
        break;
    }
    default:
        // The veil is full at 1.05 s, so the change to the menu at 1.15 s happens behind it.
        introFade = std::min(t / 1.05f, 1.f);
        // Ends early once the music neither plays nor fades.
        if (t >= 1.15f || (!music.playing() && music.fadeDuration <= 0.f)) {
            finishIntroToMenu();
        }
        break;
    }
}

// Every live letter goes at once, and the fade starts. Only on the intro and
// only before its fade.
void Game::skipIntro() {
    if (screen != Screen::Intro || introPhase == 6) {
        return;
    }
    for (int i = 0; i < static_cast<int>(introLetters.size()); ++i) {
        destroyIntroLetter(i);
    }
    particles.shockwaveRing({320.f, 180.f});
    // Shots in the air are kept; in phase 6 they fly on without hitting anything, and drawIntro
    // shows them until the fade reaches 0.35.
    enterIntroPhase(6);
    if (music.fadeDuration <= 0.f) {
        music.fadeOut(1.1f);
    }
}

void Game::finishIntroToMenu() {
    music.stop();
    introBullets.clear();
    // The effects are shared with the game itself, so remains of the intro must not show up there.
    particles.clear();
    screen = Screen::Menu;
    menuPage = MenuPage::Root;
    menuCursor = 0;
    music.setPlaylist(MusicPlaylist::Main);
}

// ---------------------------------------------------------------------------
// intro drawing

void Game::drawIntro(sf::RenderTarget& target) const {
    if (introPhase == 0) {
        drawIntroBanner(target);
    } else if (introPhase == 1) {
        drawIntroPresents(target);
    }
    if (introPhase >= 2) {
        drawIntroTitle(target);
    }
    if (introPhase >= 3 && introPhase <= 5) {
        for (const Bullet& shot : introBullets) {
            shot.draw(target);
        }
        introShip.draw(target);
    } else if (introPhase == 6 && introFade < 0.35f) {
        for (const Bullet& shot : introBullets) {
            shot.draw(target);
        }
    }
    particles.draw(target, 0.f);
    if (introPhase != 6) {
        // The wave runs from -0.1 to 1, times 0.65. Its lowest part is cut to 0, as a negative
        // alpha would wrap in alphaOf to nearly opaque.
        const float pulse = std::max(0.f, (std::sin(3.5f * introTime) * 0.55f + 0.45f) * 0.65f);
        VectorFont::drawCentered(target, Pad::labels("Enter skip", "A skip"), 338.f, 8.f,
                                 withAlpha(Palette::kHint, pulse), kFieldW);
    }
    // Drawn last, so that letters, shots and particles all fade together.
    if (introFade > 0.f) {
        sf::RectangleShape veil(sf::Vector2f(kFieldW, kFieldH));
        veil.setFillColor(sf::Color(4, 5, 10, alphaOf(introFade)));
        target.draw(veil);
    }
}

// The maker's banner: fades in, grows, then bursts apart with two ghosts.
void Game::drawIntroBanner(sf::RenderTarget& target) const {
    const float t = introPhaseTime;
    float alpha = 1.f;
    float scale = 1.f;
    float spread = 0.f;
    if (t < 0.75f) {
        alpha = t / 0.75f;
    } else if (t < 1.65f) {
        // Reaches 2 at 1.65 s, where the next branch takes over at 2, so the size does not jump;
        // from there it goes on to 6.5.
        scale = 1.f + (t - 0.75f) / 0.9f;
    } else {
        const float g = std::min((t - 1.65f) / 0.9f, 1.f);
        alpha = 1.f - g;
        scale = 2.f + 4.5f * g;
        spread = 28.f * g;
    }
    if (alpha <= 0.02f) {
        return;
    }
    const float size = 16.f * scale;
    // Measured anew at the current size, which keeps the banner centred while it grows.
    const float x = std::floor((kFieldW - VectorFont::measureWidth(kMakerBanner, size)) / 2.f);
    const float y = 0.35f * size + 180.f;
    if (spread > 0.5f) {
        VectorFont::draw(target, kMakerBanner, {x - spread, y}, size,
                         withAlpha(sf::Color(80, 255, 220), alpha * 0.45f));
        VectorFont::draw(target, kMakerBanner, {x + spread, y}, size,
                         withAlpha(Palette::kTitle, alpha * 0.45f));
    }
    VectorFont::draw(target, kMakerBanner, {x, y}, size, withAlpha(Palette::kTitle, alpha));
}

// "presents": fades in, holds, then squashes into a thin bar.
void Game::drawIntroPresents(sf::RenderTarget& target) const {
    const float t = introPhaseTime;
    float alpha = 1.f;
    float sx = 1.f;
    float sy = 1.f;
    float y = 184.9f;
    bool squashing = false;
    if (t < 0.7f) {
        alpha = t / 0.7f;
    } else if (t >= 1.25f) {
        const float g = std::min((t - 1.25f) / 0.85f, 1.f);
        // Falls faster than the squash itself: at g = 0.5 it is 0.85 * 0.5 = 0.425.
        alpha = (1.f - 0.3f * g) * (1.f - g);
        sx = 1.f + 0.35f * g;
        sy = std::max(1.f - g, 0.02f);
        // Follows the shrinking height towards 180, the line on which the bar lies; at sy = 1 it
        // equals the 184.9 of the unsquashed word.
        y = 180.f + 14.f * 0.35f * sy;
        squashing = true;
    }
    if (alpha <= 0.02f || (squashing && sy <= 0.02f)) {
        return;
    }
    const sf::Color grey = withAlpha(Palette::kHint, alpha);
    // The font takes a single size, so the mean of both scales stands in for a real squash: at g =
    // 0.5, (1.175 + 0.5) / 2 gives about 11.7.
    VectorFont::drawCentered(target, "presents", y, 14.f * (sx + sy) / 2.f, grey, kFieldW);
    // The bar joins in for the last third, from about 1.8 s, and shrinks towards its 8 px minimum.
    if (sy < 0.35f) {
        const float width = VectorFont::measureWidth("presents", 14.f) * sx * sy + 8.f;
        sf::RectangleShape bar(sf::Vector2f(width, 1.f));
        bar.setOrigin(width / 2.f, 0.5f);
        bar.setPosition(320.f, 180.f);
        bar.setFillColor(withAlpha(Palette::kBody, alpha));
        target.draw(bar);
    }
}

// The title: each live letter with its two coloured ghosts; a shot letter
// as a fading flash.
void Game::drawIntroTitle(sf::RenderTarget& target) const {
    float alpha = 1.f;
    float pulse = 0.f;
    if (introPhase == 2) {
        alpha = std::min(introPhaseTime / 0.55f, 1.f);
        pulse = (std::sin(5.f * introTime) * 0.5f + 0.5f) * 1.2f;
    } else if (introPhase == 6) {
        alpha = 1.f - introFade;
    }
    // The 22 has to equal introTitleSize, from which layout and hits are computed. The pulse
    // enlarges the letters in place without moving their x.
    const float size = 22.f + pulse;
    const float ghost = std::clamp(0.5f * alpha, 0.f, 1.f);
    const float body = std::clamp(alpha, 0.f, 1.f);
    for (int i = 0; i < static_cast<int>(introLetters.size()); ++i) {
        const IntroLetter& letter = introLetters[static_cast<std::size_t>(i)];
        const std::string ch(1, letter.ch);
        if (letter.alive) {
            VectorFont::draw(target, ch, {letter.x - 1.2f, letter.y}, size,
                             withAlpha(sf::Color(80, 255, 220), ghost));
            VectorFont::draw(target, ch, {letter.x + 1.2f, letter.y}, size,
                             withAlpha(Palette::kTitle, ghost));
            VectorFont::draw(target, ch, {letter.x, letter.y}, size, withAlpha(Palette::kBody, body));
        } else if (letter.flash > 0.f) {
            // Grows as the flash fades: 4 px at 1, 12 px at 0.5, close to 20 px at the end.
            const float radius = (1.f - letter.flash) * 16.f + 4.f;
            sf::CircleShape flash(radius, 30);
            flash.setOrigin(radius, radius);
            flash.setPosition(introLetterCenter(i));
            flash.setFillColor(sf::Color(255, 200, 120, alphaOf(std::clamp(0.9f * letter.flash, 0.f, 1.f))));
            target.draw(flash);
        }
    }
}

// ---------------------------------------------------------------------------
// starfield

void Game::initStarfield() {
    farStars.clear();
    farStars.setPrimitiveType(sf::Points);
    for (int i = 0; i < kFarStars; ++i) {
        // Evaluated as (17 * i) % 61. As 17 and 61 share no factor, 61 stars in a row get 61
        // different shades: star 4 has 68 % 61 = 7, so its colour is 42, 42, 70.
        const int k = 17 * i % 61;
        farStars.append(sf::Vertex(starPosition(i),
                                   sf::Color(static_cast<sf::Uint8>(35 + k), static_cast<sf::Uint8>(35 + k),
                                             static_cast<sf::Uint8>(63 + k), 255)));
    }
    nearStars.clear();
    nearStars.setPrimitiveType(sf::Points);
    for (int i = 0; i < kNearStars; ++i) {
        const int k = 17 * i % 91;
        nearStars.append(sf::Vertex(
            starPosition(i), sf::Color(static_cast<sf::Uint8>(140 + k), static_cast<sf::Uint8>(140 + k),
                                       static_cast<sf::Uint8>(std::min(168 + k, 255)), 255)));
    }
}

void Game::drawStarfield(sf::RenderTarget& target) const {
    sf::RectangleShape backdrop(sf::Vector2f(kFieldW, kFieldH));
    // Opaque, so it wipes whatever was drawn before; the starfield has to be the first thing on a
    // screen.
    backdrop.setFillColor(sf::Color(5, 7, 14, 255));
    target.draw(backdrop);

    const sf::Vertex topLeft(sf::Vector2f(0.f, 0.f), sf::Color(22, 14, 48, 50));
    const sf::Vertex topRight(sf::Vector2f(kFieldW, 0.f), sf::Color(10, 28, 52, 35));
    const sf::Vertex bottomRight(sf::Vector2f(kFieldW, kFieldH), sf::Color(8, 10, 20, 20));
    const sf::Vertex bottomLeft(sf::Vector2f(0.f, kFieldH), sf::Color(12, 30, 40, 35));
    // Two triangles that share the diagonal from top left to bottom right. The low alphas merely
    // tint the backdrop.
    const sf::Vertex gradient[6] = {topLeft, topRight, bottomRight, topLeft, bottomRight, bottomLeft};
    target.draw(gradient, 6, sf::Triangles);

    target.draw(farStars);
    target.draw(nearStars);

    // Read from the clock and not from a dt, so the twinkling needs no update call.
    const float seconds = clock.getElapsedTime().asSeconds();
    sf::RectangleShape across(sf::Vector2f(3.f, 1.f));
    across.setOrigin(1.5f, 0.5f);
    sf::RectangleShape upright(sf::Vector2f(1.f, 3.f));
    upright.setOrigin(0.5f, 1.5f);
    for (int i = 0; i < kTwinkles; ++i) {
        const float fi = static_cast<float>(i);
        const sf::Vector2f centre(std::fmod(89.3f * fi + 30.f, kFieldW),
                                  std::fmod(67.1f * fi + 20.f, kFieldH));
        // Brought into 0..1, one cycle taking about 2.6 s; the 0.7 per index keeps neighbours from
        // blinking in step.
        const float twinkle = std::sin(2.4f * seconds + 0.7f * fi) * 0.5f + 0.5f;
        const sf::Color color(230, 235, 255, static_cast<sf::Uint8>(static_cast<int>(twinkle * 200.f)));
        across.setPosition(centre);
        across.setFillColor(color);
        upright.setPosition(centre);
        upright.setFillColor(color);
        target.draw(across);
        target.draw(upright);
    }
}
