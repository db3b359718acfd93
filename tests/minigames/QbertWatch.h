#pragma once

#include "minigames/QbertMode.h"

#include <gtest/gtest.h>

// The invariants of one Pyramid Hop run, checked frame by frame by the soaks:
// lives within 0 and the begin value, points never falling and a multiple of
// 20, turned tiles never fewer, the player and every enemy on the pyramid.
// Call inside ASSERT_NO_FATAL_FAILURE.
class QbertWatch {
public:
    void start(const QbertMode& q) {
        beginLives_ = q.lives;
        score_ = q.score;
        turned_ = q.flippedCount();
    }
    int beginLives() const { return beginLives_; }

    void check(const QbertMode& q) {
        ASSERT_GE(q.lives, 0);
        ASSERT_LE(q.lives, beginLives_);
        ASSERT_GE(q.score, score_);
        ASSERT_EQ(q.score % 20, 0);
        ASSERT_GE(q.flippedCount(), turned_);
        ASSERT_TRUE(q.valid(q.row, q.col));
        for (const QbertMode::Enemy& e : q.enemies)
            ASSERT_TRUE(q.valid(e.row, e.col));
        score_ = q.score;
        turned_ = q.flippedCount();
    }

private:
    int beginLives_ = 0;
    int score_ = 0;
    int turned_ = 0;
};
