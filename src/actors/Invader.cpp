/*
 * Runs a formation of aliens from fly-in to last kill. spawn lays out the grid slots and the
 * starting points off the field; update first brings the live invaders to their slots, and only
 * after that marches the block, turns it at the sides and drops bombs. The wave's entering flag
 * separates the two phases, and each invader's alive flag decides whether it moves, counts towards
 * the block's edges, can bomb and is drawn.
 */
#include "actors/Invader.h"

#include "actors/VectorMath.h"
#include "services/OrganicArt.h"

#include <algorithm>
#include <cstdlib>

namespace {

const float kFlySpeed = 110.f;  // px/s of the fly-in
const float kSideMargin = 10.f; // px the block keeps from the field sides
const float kGridX = 14.f;      // px between columns
const float kGridY = 11.f;      // px between rows
const float kTopRow = 24.f;     // y of the top row's slots

// A bomb falls straight down from under the invader.
Bullet bomb(sf::Vector2f from, float marchSpeed) {
    // At a march speed of 25 the bomb falls at 65 px/s, and its 4 s of life carry it about 260 px.
    return hostileShot({from.x, from.y + 6.f}, {0.f, 55.f + 0.4f * marchSpeed}, 2.f, 4.f);
}

} // namespace

sf::FloatRect Invader::bounds() const {
    return {pos.x - width / 2.f, pos.y - height / 2.f, width, height};
}

void Invader::draw(sf::RenderTarget& target) const {
    if (!alive)
        return;
    // The body is drawn slightly larger than the hit box: for a width of 11, hx is 6.05 against
    // 5.5.
    const float hx = 0.55f * width;
    const float hy = 0.55f * height;
    const std::vector<sf::Vector2f> body = {
        {-hx, -0.2f * hy}, {-0.5f * hx, -hy},        {0.5f * hx, -hy},          {hx, -0.2f * hy},
        {0.7f * hx, hy},   {0.25f * hx, 0.45f * hy}, {-0.25f * hx, 0.45f * hy}, {-0.7f * hx, hy},
    };
    OrganicArt::drawGradPoly(target, body, pos, 0.f, sf::Color(140, 255, 160, 255),
                             sf::Color(40, 120, 70, 255));
    const sf::Vector2f leftTip = pos + sf::Vector2f(-0.55f * hx, -1.5f * hy);
    const sf::Vector2f rightTip = pos + sf::Vector2f(0.55f * hx, -1.5f * hy);
    const sf::Color stalk(80, 200, 120, 255);
    OrganicArt::drawLine(target, pos + sf::Vector2f(-0.35f * hx, -hy), leftTip, stalk, 1.4f);
    OrganicArt::drawLine(target, pos + sf::Vector2f(0.35f * hx, -hy), rightTip, stalk, 1.4f);
    for (const sf::Vector2f tip : {leftTip, rightTip}) {
        OrganicArt::drawGradBlob(target, tip, 1.4f, 1.4f, 10, sf::Color(255, 100, 160, 255),
                                 sf::Color(180, 40, 80, 255), sf::Color(255, 160, 200, 255), 0.f, 0.15f);
    }
    const sf::Color glint(255, 255, 100, 255);
    OrganicArt::drawEye(target, pos + sf::Vector2f(-2.5f, -1.f), 1.5f, glint);
    OrganicArt::drawEye(target, pos + sf::Vector2f(2.5f, -1.f), 1.5f, glint);
}

void InvaderWave::spawn(int cols, int rows, float marchSpeed, float fieldWidth) {
    invaders.clear();
    direction = 1.f;
    speed = marchSpeed;
    drop = 7.f;
    bombTimer = 2.2f;
    entering = true;
    // Clamped before the casts below, where a negative count would turn into a huge reserve.
    cols = std::max(cols, 1);
    rows = std::max(rows, 1);
    const int style = std::rand() % 3;
    invaders.reserve(static_cast<std::size_t>(cols) * static_cast<std::size_t>(rows));
    // Centres the slots: 10 columns in a width of 320 span 126 px, so they run from x = 97 to 223.
    const float left = (fieldWidth - kGridX * static_cast<float>(cols - 1)) / 2.f;
    for (int i = 0; i < rows; ++i) {
        const float fi = static_cast<float>(i);
        for (int j = 0; j < cols; ++j) {
            const float fj = static_cast<float>(j);
            Invader invader;
            invader.home = {kGridX * fj + left, kTopRow + kGridY * fi};
            // The stagger lets the top left invader leave first; j = 5 in row i = 2 waits 0.3 +
            // 0.1 = 0.4 s.
            invader.delay = 0.06f * fj + 0.05f * fi;
            invader.entering = true;
            invader.alive = true;
            invader.width = 11.f;
            invader.height = 7.f;
            switch (style) {
            case 0: // drops in from above the field
                invader.pos = {invader.home.x, -20.f - 12.f * fi - 3.f * fj};
                break;
            case 1: // flies in from the left
                invader.pos = {-30.f - 14.f * fj, 24.f + 13.f * fi};
                break;
            default: // flies in from the right
                invader.pos = {fieldWidth + 30.f + 14.f * fj, 24.f + 13.f * fi};
                break;
            }
            invaders.push_back(invader);
        }
    }
}

void InvaderWave::update(float dt, float fieldWidth, std::vector<Bullet>& bullets) {
    // Stays valid through the whole call, as nothing here kills; the early return also keeps
    // rand() % alive below from dividing by zero.
    const int alive = aliveCount();
    if (alive == 0) {
        entering = false;
        return;
    }

    if (entering) {
        bool underway = false;
        for (Invader& invader : invaders) {
            if (!invader.alive || !invader.entering)
                continue;
            if (invader.delay > 0.f) {
                invader.delay -= dt;
                underway = true;
                continue;
            }
            const sf::Vector2f d = invader.home - invader.pos;
            const float dist = vectorLength(d);
            const float step = kFlySpeed * dt;
            // Snaps to the slot once a step would reach or pass it, which prevents overshoot; the
            // 1.5 px test also keeps a zero distance out of the division below.
            if (dist < 1.5f || step >= dist) {
                invader.pos = invader.home;
                invader.entering = false;
            } else {
                invader.pos += d * (step / dist);
                underway = true;
            }
        }
        entering = underway;
        return; // no march and no bombs while flying in
    }

    // Only live invaders set the edges, so the block marches further once its outer columns are
    // gone.
    float left = 1e9f;
    float right = -1e9f;
    for (const Invader& invader : invaders) {
        if (!invader.alive)
            continue;
        left = std::min(left, invader.pos.x - invader.width / 2.f);
        right = std::max(right, invader.pos.x + invader.width / 2.f);
    }
    const float step = direction * speed * dt;
    // Looks one step ahead, at the leading side only. In a width of 320 the limit is 310: right =
    // 309.8 plus step = 0.4 gives 310.2, so the block turns. The next frame tests the left side,
    // so the same edge does not turn it back.
    const bool reverse =
        direction > 0.f ? right + step > fieldWidth - kSideMargin : left + step < kSideMargin;
    if (reverse) {
        // Step down with no sideways move in this frame.
        direction = direction > 0.f ? -1.f : 1.f;
        for (Invader& invader : invaders) {
            if (invader.alive)
                invader.pos.y += drop;
        }
    } else {
        for (Invader& invader : invaders) {
            if (invader.alive)
                invader.pos.x += step;
        }
    }

    bombTimer -= dt;
    if (bombTimer <= 0.f) {
        const int jitter = std::rand() % 100;
        // The pause shrinks with speed: at 25 the base is 0.925 s, plus 0 to 0.825 s of jitter;
        // from about 36 px/s the base stays at 0.55 s.
        bombTimer = std::max(1.8f - 0.035f * speed, 0.55f) + static_cast<float>(jitter) / 120.f;
        // Picks the k-th live invader, counting from 0; k is below alive, so the loop reaches it
        // before the list ends.
        int k = std::rand() % alive;
        for (const Invader& invader : invaders) {
            if (!invader.alive)
                continue;
            if (k == 0) {
                bullets.push_back(bomb(invader.pos, speed));
                break;
            }
            --k;
        }
    }
}

int InvaderWave::aliveCount() const {
    return static_cast<int>(std::count_if(invaders.begin(), invaders.end(),
                                          [](const Invader& invader) { return invader.alive; }));
}

bool InvaderWave::allDead() const {
    return aliveCount() == 0;
}

void InvaderWave::draw(sf::RenderTarget& target) const {
    for (const Invader& invader : invaders)
        invader.draw(target);
}
