// The logo menu's little game: serving, the bat's steering, bricks and their
// score, lives and levels, the frame cap that keeps the ball from tunnelling,
// and the panel's pause, close and picture states.

#include "GallerySupport.h"
#include "HomeTestSupport.h"
#include "editor/home/game/KorvaneVectorBreakPanel.h"
#include "ui/KorvaneLookAndFeel.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using Game = KorvaneVectorBreakPanel;

// A shown panel with a clock the test advances.
struct ShownGame
{
    // The clock captures this, so a fixture must stay where it was built. It is set before the
    // panel is shown, so that a time read on showing already comes from now.
    ShownGame()
    {
        panel.setClock ([this] { return now; });
        panel.setBounds (0, 0, 600, 420);
        panel.setVisible (true);
    }
    // Moves the clock first and hands tick the same time, so both sources agree. arrows is the
    // held direction: -1 moves the bat left, 0 leaves it alone.
    void frame (double ms, int arrows = 0)
    {
        now += ms;
        panel.tick (now, arrows);
    }
    Game panel;
    double now = 1000.0;
};
} // namespace

TEST (VectorBreakGame, ServesFromTheBatFasterEachLevelUpToACap)
{
    // The upward speed grows by 0.035 a level from 0.55: level 3 gives 0.55 + 2 * 0.035 = 0.62 and
    // level 12 gives 0.935. Level 13 would be 0.97 and is held at 0.95. The sideways speed stays
    // 0.22.
    const struct
    {
        int level;
        float velocityY;
    } cases[] = { { 1, -0.55f }, { 3, -0.62f }, { 12, -0.935f }, { 13, -0.95f }, { 40, -0.95f } };
    for (const auto& c : cases)
    {
        Game game;
        game.getStateForTesting().level = c.level;
        game.setBat (0.3f);
        game.launch();
        const auto& s = game.getState();
        EXPECT_TRUE (s.running);
        EXPECT_FLOAT_EQ (s.ballX, 0.3f);
        EXPECT_FLOAT_EQ (s.ballY, 0.9f);
        EXPECT_FLOAT_EQ (s.velocityX, 0.22f);
        EXPECT_NEAR (s.velocityY, c.velocityY, 1e-6) << c.level;
    }

    // The waiting ball follows the bat, which stays inside 0.1-0.9.
    Game game;
    game.setBat (2.0f);
    EXPECT_FLOAT_EQ (game.getState().batX, 0.9f);
    EXPECT_FLOAT_EQ (game.getState().ballX, 0.9f);
    game.launch();
    game.setBat (0.0f);
    EXPECT_FLOAT_EQ (game.getState().batX, 0.1f);
    EXPECT_FLOAT_EQ (game.getState().ballX, 0.9f); // in play, it does not
}

TEST (VectorBreakGame, WhereTheBallMeetsTheBatSteersIt)
{
    // Both speeds used, (0.3, 0.4) and (0, 0.5), have length 0.5, so a share of 0.8 is 0.4
    // sideways and leaves 0.3 upwards. The offset of 0.11 expects the same 0.8 as 0.1, so the
    // share stops growing there.
    const struct
    {
        float offset, velocityX, velocityY;
        float expectedX;
    } cases[] = {
        { 0.0f, 0.3f, 0.4f, 0.0f },          // the centre sends it straight up
        { 0.1f, 0.3f, 0.4f, 0.8f * 0.5f },   // a tenth off centre: 0.8 of the speed sideways
        { -0.11f, 0.0f, 0.5f, -0.8f * 0.5f },
    };
    for (const auto& c : cases)
    {
        Game game;
        auto& s = game.getStateForTesting();
        s.running = true;
        s.batX = 0.5f;
        // Starts the ball back by what it travels in the step, so that it meets the bat exactly at
        // the offset: for 0.1 it goes from 0.597 to 0.6.
        s.ballX = 0.5f + c.offset - c.velocityX * 0.01f;
        s.ballY = 0.925f;
        s.velocityX = c.velocityX;
        s.velocityY = c.velocityY;
        game.step (0.01f);
        EXPECT_NEAR (s.velocityX, c.expectedX, 1e-5) << c.offset;
        EXPECT_LT (s.velocityY, 0.0f);
        EXPECT_NEAR (std::hypot (s.velocityX, s.velocityY), 0.5f, 1e-5) << c.offset;
        // The step carries the ball past the bat's contact height, 0.925 + 0.4 * 0.01 = 0.929, and
        // it must be put back on 0.928 rather than left inside the bat.
        EXPECT_FLOAT_EQ (s.ballY, 0.928f);
    }

    // A slow ball still leaves upwards at sqrt (0.08) at least.
    Game game;
    // Here the speed is not kept: 0.05 comes in and about 0.283 goes out. The cases above stay
    // clear of this floor, since 0.5² - 0.4² = 0.09 is more than 0.08.
    auto& s = game.getStateForTesting();
    s.running = true;
    s.ballX = s.batX = 0.5f;
    s.ballY = 0.927f;
    s.velocityX = 0.0f;
    s.velocityY = 0.05f;
    game.step (0.02f);
    EXPECT_NEAR (s.velocityY, -std::sqrt (0.08f), 1e-6);
}

TEST (VectorBreakGame, BricksScoreByRowAndAClearedFieldIsTheNextLevel)
{
    Game game;
    auto& s = game.getStateForTesting();
    s.batX = 0.4f;
    for (int i = 0; i < Game::brickCount; ++i)
    {
        // Rising into brick i from below: it goes, the ball turns down.
        const auto brick = Game::brickBounds (i);
        // The ball is set up afresh for each brick, because the hit before has turned it round.
        // The step lifts it by 0.005, more than the 0.001 gap, so it overlaps the brick by 0.004.
        s.running = true;
        s.ballX = brick.getCentreX();
        s.ballY = brick.getBottom() + Game::ballRadius + 0.001f;
        s.velocityX = 0.0f;
        s.velocityY = -0.5f;
        game.step (0.01f);
        // The last brick is left out: clearing it refills the field and puts the ball back on the
        // bat, so neither its flag nor the bounce can be seen. The checks after the loop cover
        // that case.
        if (i < Game::brickCount - 1)
        {
            EXPECT_FALSE (s.bricks[(size_t) i]) << i;
            EXPECT_GT (s.velocityY, 0.0f) << i;
        }
    }
    // The total fits five rows of nine bricks worth 50, 40, 30, 20 and 10 from the top: 9 * 150 =
    // 1350. Brick 10, in the second row, gives 40 in the side hit below.
    EXPECT_EQ (s.score, 1350);
    EXPECT_EQ (s.level, 2);
    EXPECT_FALSE (s.running);
    EXPECT_EQ (std::count (s.bricks.begin(), s.bricks.end(), true), Game::brickCount);
    EXPECT_FLOAT_EQ (s.ballX, 0.4f);
    EXPECT_FLOAT_EQ (s.ballY, 0.9f);

    // A side hit sends it back the way it came, one brick a step.
    Game side;
    auto& t = side.getStateForTesting();
    const auto brick = Game::brickBounds (10);
    t.bricks[9] = false; // its left neighbour stands closer than the ball is wide
    t.running = true;
    // The step moves the ball 0.005 to the right across a gap of 0.002. It ends 0.003 inside the
    // brick and must be set back to just touching the edge.
    t.ballX = brick.getX() - Game::ballRadius - 0.002f;
    t.ballY = brick.getCentreY();
    t.velocityX = 0.5f;
    t.velocityY = 0.0f;
    side.step (0.01f);
    EXPECT_FALSE (t.bricks[10]);
    EXPECT_LT (t.velocityX, 0.0f);
    EXPECT_FLOAT_EQ (t.ballX, brick.getX() - Game::ballRadius);
    EXPECT_EQ (t.score, 40);
}

TEST (VectorBreakGame, ThreeLostBallsEndTheGameAndTheNextLaunchStartsAgain)
{
    ShownGame shown;
    auto& game = shown.panel;
    auto& s = game.getStateForTesting();
    for (int life = 3; life >= 1; --life)
    {
        game.togglePlay();
        EXPECT_FALSE (game.isPaused());
        // Bat and ball are at opposite sides, so no bounce can save it. At 0.6 a second the 16 ms
        // frame takes the ball from 1.035 to about 1.045, which has to cost one life.
        s.batX = 0.9f;
        s.ballX = 0.1f;
        s.ballY = 1.035f;
        s.velocityX = 0.0f;
        s.velocityY = 0.6f;
        shown.frame (16.0);
        EXPECT_EQ (s.lives, life - 1);
        EXPECT_FALSE (s.running);
        EXPECT_TRUE (game.isPaused()); // waits for Space or a click
    }
    EXPECT_TRUE (s.gameOver);

    // Nothing was scored in this test, so a score is planted to make the reset to 0 visible.
    s.score = 990;
    game.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey));
    EXPECT_FALSE (s.gameOver);
    EXPECT_TRUE (s.running);
    EXPECT_EQ (s.lives, 3);
    EXPECT_EQ (s.level, 1);
    EXPECT_EQ (s.score, 0);
}

TEST (VectorBreakGame, FramesAreCappedAndSubSteppedSoTheBallNeverTunnels)
{
    ShownGame shown;
    auto& game = shown.panel;
    auto& s = game.getStateForTesting();
    game.togglePlay();
    // A fast ball just below the bottom row, and a frame a whole second late.
    const auto brick = Game::brickBounds (40);
    // Uncapped and in one step, this frame would carry the ball three field heights up, past the
    // brick 0.03 above it. Hitting the brick and turning down shows that the path was checked in
    // small pieces.
    s.ballX = brick.getCentreX();
    s.ballY = brick.getBottom() + 0.03f;
    s.velocityX = 0.0f;
    s.velocityY = -3.0f;
    shown.frame (1000.0);
    EXPECT_FALSE (s.bricks[40]);
    EXPECT_GT (s.velocityY, 0.0f);

    // Held arrows move the bat 0.9 field widths a second; a paused game does not move.
    const float bat = s.batX;
    // 20 ms lies under the frame cap and counts in full: 0.9 * 0.02 = 0.018 to the left.
    shown.frame (20.0, -1);
    EXPECT_NEAR (s.batX, bat - 0.9f * 0.02f, 1e-5);
    game.togglePlay();
    EXPECT_TRUE (game.isPaused());
    const auto before = s.ballY;
    shown.frame (20.0, 1);
    EXPECT_EQ (s.ballY, before);
    EXPECT_NEAR (s.batX, bat - 0.9f * 0.02f, 1e-5);
}

TEST (VectorBreakGame, HidingPausesAndEscapeCloses)
{
    ShownGame shown;
    auto& game = shown.panel;
    int closed = 0;
    game.onClose = [&closed] { ++closed; };

    game.togglePlay();
    EXPECT_EQ (game.pauseButton.getButtonText(), "PAUSE");
    game.setVisible (false);
    EXPECT_TRUE (game.isPaused());
    EXPECT_EQ (game.pauseButton.getButtonText(), "PLAY");
    EXPECT_TRUE (game.getProperties()["paused"]);

    game.setVisible (true);
    EXPECT_TRUE (game.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (game.isVisible());
    // The panel has been hidden twice by now but onClose ran once: hiding alone pauses the game,
    // while Escape also tells the owner.
    EXPECT_EQ (closed, 1);
    game.setVisible (true);
    game.closeButton.onClick();
    EXPECT_EQ (closed, 2);

    EXPECT_TRUE (game.keyPressed (juce::KeyPress (juce::KeyPress::leftKey)));
    EXPECT_FALSE (game.keyPressed (juce::KeyPress ('a')));
}

TEST (VectorBreakGame, LeavingHomeWhilePlayingPausesItAndOneClickOrSpaceResumes)
{
    // The page is hidden, not the game: another page took HOME's place.
    kvane::test::ShownHome home;
    auto& d = home.dashboard;
    auto& game = d.getVectorBreak();
    const juce::MouseEvent click (juce::Desktop::getInstance().getMainMouseSource(), { 100.0f, 200.0f }, juce::ModifierKeys(), 1.0f, 0.0f, 0.0f,
                                  0.0f, 0.0f, &game, &game, juce::Time(), { 100.0f, 200.0f }, juce::Time(), 1, false);
    // Both handlers are called directly, so the test needs no real mouse input or keyboard focus.
    const std::function<void()> resumes[] { [&] { game.mouseDown (click); },
                                            [&] { game.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey)); } };
    for (const auto& resume : resumes)
    {
        d.openVectorBreak();
        game.togglePlay();
        ASSERT_FALSE (game.isPaused());
        ASSERT_TRUE (game.getState().running);

        // Only the parent is hidden and the game's own visible flag stays set, so the pause has to
        // come from the page no longer showing.
        d.setVisible (false);
        EXPECT_TRUE (game.isPaused());
        EXPECT_EQ (game.pauseButton.getButtonText(), "PLAY");
        EXPECT_TRUE (game.getProperties()["paused"]);

        d.setVisible (true);
        EXPECT_TRUE (game.isPaused()) << "back on HOME it waits";
        resume();
        EXPECT_FALSE (game.isPaused());
        EXPECT_EQ (game.pauseButton.getButtonText(), "PAUSE");
        // The ball stayed in play through the pause, so resuming carries on with it instead of
        // waiting for a serve.
        EXPECT_TRUE (game.getState().running);
        // Closing leaves the game paused for the next pass, where togglePlay must start it rather
        // than stop it.
        game.close();
    }
}

TEST (VectorBreakGame, PicturesOfItsStates)
{
    for (const int theme : kvane::test::galleryThemes)
    {
        KorvaneLookAndFeel lookAndFeel;
        lookAndFeel.setTheme (theme);
        for (const char* state : { "start", "playing", "paused", "game-over" })
        {
            // A new game for each picture, so bricks, score and lives set for one state do not
            // reach the next. The look-and-feel is declared further out and outlives them all.
            ShownGame shown;
            auto& game = shown.panel;
            game.setLookAndFeel (&lookAndFeel);
            auto& s = game.getStateForTesting();
            const juce::String which (state);
            if (which != "start")
            {
                game.togglePlay();
                // Takes out every fourth brick, 0 to 44, so the picture shows gaps in the field.
                for (int i = 0; i < 45; i += 4)
                    s.bricks[(size_t) i] = false;
                s.score = 420;
                s.lives = 2;
                s.ballX = 0.62f;
                s.ballY = 0.55f;
            }
            if (which == "paused")
                game.togglePlay();
            if (which == "game-over")
            {
                game.togglePlay(); // paused, as a lost last ball leaves it
                s.running = false;
                s.gameOver = true;
                s.lives = 0;
            }
            juce::Image image (juce::Image::ARGB, 600, 420, true);
            juce::Graphics g (image);
            game.paintEntireComponent (g, false);
            kvane::test::writeGalleryPng (image, kvane::test::galleryName ("panel-game-" + which, theme));
            game.setLookAndFeel (nullptr);
        }
    }
}
