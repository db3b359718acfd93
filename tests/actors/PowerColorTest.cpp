/*
 * Checks powerColor against a table: values 0 to 17 each have their own colour, while 18, negative
 * numbers and numbers past the list give opaque white.
 */
#include "actors/PowerUp.h"

#include <gtest/gtest.h>

TEST(PowerColor, TableAndOutOfRange) {
    struct Case {
        int value;
        sf::Color color;
    };
    const Case cases[] = {
        {0, {120, 200, 255}},   {1, {80, 255, 200}},      {2, {255, 120, 80}},    {3, {255, 255, 100}},
        {4, {180, 120, 255}},   {5, {255, 180, 255}},     {6, {255, 80, 80}},     {7, {100, 255, 140}},
        {8, {255, 240, 180}},   {9, {255, 60, 160}},      {10, {60, 220, 255}},   {11, {255, 140, 60}},
        {12, {40, 220, 255}},   {13, {120, 255, 70}},     {14, {200, 80, 255}},   {15, {220, 230, 255}},
        {16, {180, 200, 60}},   {17, {255, 90, 200}},     {18, sf::Color::White}, {-1, sf::Color::White},
        {19, sf::Color::White}, {1000, sf::Color::White},
    };
    for (const Case& c : cases) {
        // The cast lets numbers that name no power, such as -1 and 1000, reach the fallback.
        const sf::Color got = powerColor(static_cast<PowerType>(c.value));
        EXPECT_EQ(got, c.color) << "value " << c.value;
        EXPECT_EQ(got.a, 255);
    }
}
