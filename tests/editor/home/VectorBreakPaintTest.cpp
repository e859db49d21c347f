// What the game shows once it is over: the last ball fell below the field, and
// the picture must not show it lying over the footer's help line.

#include "GallerySupport.h"
#include "editor/home/game/KorvaneVectorBreakPanel.h"
#include "ui/KorvaneLookAndFeel.h"

#include <gtest/gtest.h>

namespace
{
juce::Image paintGame (KorvaneVectorBreakPanel& game)
{
    juce::Image image (juce::Image::ARGB, game.getWidth(), game.getHeight(), true);
    juce::Graphics g (image);
    game.paintEntireComponent (g, false);
    return image;
}

int differingPixels (const juce::Image& a, const juce::Image& b)
{
    int count = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            count += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;
    return count;
}
} // namespace

TEST (VectorBreakPaint, AFinishedGameShowsNoLostBall)
{
    KorvaneLookAndFeel lookAndFeel;
    KorvaneVectorBreakPanel game;
    game.setLookAndFeel (&lookAndFeel);
    game.setBounds (0, 0, 600, 420);
    auto& s = game.getStateForTesting();

    // Where the ball lies, the table's rows: in play it is drawn, and the
    // picture changes with its place; once the game is over it never does.
    const struct
    {
        bool gameOver;
        float ballY;
        bool pictureChanges;
    } cases[] { { false, 0.6f, true }, { true, 1.03f, false }, { true, 1.2f, false }, { true, 0.6f, false } };
    for (const auto& c : cases)
    {
        s.gameOver = c.gameOver;
        s.running = false;
        s.lives = c.gameOver ? 0 : 1;
        s.ballY = c.ballY;
        s.ballX = 0.3f;
        const auto left = paintGame (game);
        s.ballX = 0.7f;
        const auto right = paintGame (game);
        EXPECT_EQ (differingPixels (left, right) > 0, c.pictureChanges) << "over " << c.gameOver << ", ball y " << c.ballY;
    }
    game.setLookAndFeel (nullptr);
}
