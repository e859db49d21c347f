/*
 * Runs a brick-breaking game on a 60 Hz timer, with positions and sizes held as fractions of the
 * field. Each timer callback reads the arrow keys and calls tick(), which moves the bat, splits
 * the elapsed time into step() calls and repaints what changed. Two flags work together:
 * state.running says a ball is in flight, and paused says time stands still, so a ball held in
 * mid-air has both set. After a change of paused, updatePauseState() brings the timer, the button
 * text and the clock into line.
 */
#include "editor/home/game/KorvaneVectorBreakPanel.h"

#include "editor/EditorVisibility.h"
#include "ui/ComponentProperties.h"
#include "ui/KorvaneLookAndFeel.h"
#include "ui/TextHelpers.h"
#include "ui/Translate.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float rightWall = 1.0f - KorvaneVectorBreakPanel::ballRadius;
// Frames longer than this are cut short, and each is integrated in
// sub-steps of at most 1/240 s, so a late tick never lets the ball tunnel.
constexpr float longestFrameSeconds = 0.05f;
constexpr float subStepsPerSecond = 240.0f;
constexpr float batSpeed = 0.9f; // field widths per second while an arrow is held

// What moves in a frame of play, in the panel's pixels: the bat and the ball
// with their glows (the painter's field and sizes), a pixel wider all round.
juce::Rectangle<int> movingArea (const KorvaneVectorBreakPanel::GameState& s, int width, int height)
{
    // The side margins of 12 pixels are used again in setBatFromMouse(), so the two must change
    // together. The lower limit of 1 keeps the field's size positive on a tiny panel.
    const float fw = std::max ((float) width - 24.0f, 1.0f), fh = std::max ((float) height - 88.0f, 1.0f);
    const float x0 = 12.0f, y0 = 58.0f;
    // The bat reaches 0.1 to each side of batX. On a panel 424 pixels wide the field is 400, so a
    // bat at 0.5 covers 169 to 255 here, glow included.
    const juce::Rectangle<float> bat (x0 + fw * (s.batX - 0.1f) - 3.0f, y0 + KorvaneVectorBreakPanel::batLineY * fh - 3.0f, 0.2f * fw + 6.0f, 10.0f);
    // Scaled by the shorter side so the ball stays round, and at least 3 pixels in radius before
    // the glow is added.
    const float radius = std::max (KorvaneVectorBreakPanel::ballRadius * std::min (fw, fh), 3.0f) + 3.0f;
    const auto ball = juce::Rectangle<float> (2.0f * radius, 2.0f * radius).withCentre ({ x0 + fw * s.ballX, y0 + fh * s.ballY });
    return bat.getSmallestIntegerContainer().expanded (2).getUnion (ball.getSmallestIntegerContainer().expanded (2));
}

// Whether a frame changed more than the bat and the ball: a brick, the score
// line, or the band that shows while the game waits.
bool moreThanBatAndBall (const KorvaneVectorBreakPanel::GameState& a, const KorvaneVectorBreakPanel::GameState& b)
{
    // State that is drawn outside the bat and ball areas has to be compared here, or tick() will
    // not repaint it when it changes.
    return a.bricks != b.bricks || a.score != b.score || a.lives != b.lives || a.level != b.level || a.running != b.running
           || a.gameOver != b.gameOver;
}
} // namespace

juce::Rectangle<float> KorvaneVectorBreakPanel::brickBounds (int index) noexcept
{
    const int column = index % columns, row = index / columns;
    // Indices run along a row, then down. The pitch of 0.106 by 0.052 leaves gaps of 0.008 between
    // columns and 0.016 between rows.
    return { 0.025f + 0.106f * (float) column, 0.09f + 0.052f * (float) row, 0.098f, 0.036f };
}

KorvaneVectorBreakPanel::KorvaneVectorBreakPanel()
{
    setComponentID ("home.vector.break");
    setWantsKeyboardFocus (true);
    getProperties().set ("paused", true);

    closeButton.setComponentID ("home.vector.break.close");
    closeButton.setTooltip ("Return to Rizovi Dire. Escape also closes the game.");
    closeButton.getProperties().set (kvane::ui::props::kvaneLiteralText, true); // a symbol, the same everywhere
    closeButton.onClick = [this] { close(); };
    pauseButton.setComponentID ("home.vector.break.pause");
    pauseButton.onClick = [this] { togglePlay(); };
    // Keys always reach the game, never a button.
    for (auto* button : { &closeButton, &pauseButton })
    {
        button->setWantsKeyboardFocus (false);
        button->setMouseClickGrabsKeyboardFocus (false);
        addAndMakeVisible (button);
    }
}

KorvaneVectorBreakPanel::~KorvaneVectorBreakPanel() { stopTimer(); }

bool KorvaneVectorBreakPanel::onScreen() const { return kvane::editor::isVisibleInHierarchy (*this); }

void KorvaneVectorBreakPanel::launch()
{
    if (state.gameOver)
        state = GameState();
    // A ball in flight keeps its place and speed.
    if (state.running)
        return;
    state.ballX = state.batX;
    state.ballY = 0.9f;
    state.velocityX = 0.22f;
    // Up is negative. The speed grows with the level: 0.55 at level 1, 0.62 at level 3, and the
    // cap of 0.95 from level 13 on.
    state.velocityY = -std::min (0.55f + 0.035f * (float) (state.level - 1), 0.95f);
    state.running = true;
}

void KorvaneVectorBreakPanel::setBat (float x)
{
    // These limits keep the whole bat, 0.1 to each side, inside the field. A ball waiting for
    // launch is carried along with it.
    state.batX = std::clamp (x, 0.1f, 0.9f);
    if (! state.running && ! state.gameOver)
    {
        state.ballX = state.batX;
        state.ballY = 0.9f;
    }
}

void KorvaneVectorBreakPanel::setBatFromMouse (float mouseX)
{
    // Taken before the bat moves: both the old and the new area need painting, or the old bat
    // would stay on screen.
    const auto before = movingArea (state, getWidth(), getHeight());
    setBat ((mouseX - 12.0f) / (float) std::max (getWidth() - 24, 1));
    repaint (before);
    repaint (movingArea (state, getWidth(), getHeight()));
}

void KorvaneVectorBreakPanel::updatePauseState()
{
    pauseButton.setButtonText (paused ? "PLAY" : "PAUSE");
    getProperties().set ("paused", paused);
    // Restarting the clock keeps the time spent paused out of the next tick's dt.
    lastTickMs = nowMs();
    if (paused || ! onScreen())
        stopTimer();
    else
        startTimerHz (60);
}

void KorvaneVectorBreakPanel::togglePlay()
{
    // With a ball in flight the button only holds or releases it; otherwise it serves a new one.
    if (state.running)
        paused = ! paused;
    else
    {
        launch();
        paused = false;
    }
    updatePauseState();
    repaint();
}

void KorvaneVectorBreakPanel::pause()
{
    paused = true;
    updatePauseState();
    repaint();
}

void KorvaneVectorBreakPanel::resumePlay()
{
    paused = false;
    updatePauseState();
}

void KorvaneVectorBreakPanel::step (float dt)
{
    constexpr float r = ballRadius;
    // The position before the move tells which side the ball came from, for the bat and the bricks
    // alike.
    const float previousX = state.ballX, previousY = state.ballY;
    state.ballX += state.velocityX * dt;
    state.ballY += state.velocityY * dt;

    // Walls set the sign of the velocity rather than flip it, so a ball touching a wall twice is
    // not sent back into it. The bottom has no wall: falling past it costs a life.
    if (state.ballX < r)
    {
        state.ballX = r;
        state.velocityX = std::abs (state.velocityX);
    }
    else if (state.ballX > rightWall)
    {
        state.ballX = rightWall;
        state.velocityX = -std::abs (state.velocityX);
    }
    if (state.ballY < r)
    {
        state.ballY = r;
        state.velocityY = std::abs (state.velocityY);
    }

    // The ball's lower edge must pass the bat line within this sub-step while moving down. A ball
    // already beneath the line is therefore not lifted back by a bat arriving late.
    const bool crossesBat = state.velocityY > 0.0f && previousY + r <= batLineY && state.ballY + r >= batLineY
                            && std::abs (state.ballX - state.batX) < batHitHalfWidth;
    if (crossesBat)
    {
        // Where the ball meets the bat steers it; the vertical speed never falls below sqrt (0.08).
        const float offset = std::clamp ((state.ballX - state.batX) / 0.1f, -1.0f, 1.0f);
        const float speed = std::hypot (state.velocityX, state.velocityY);
        // The total speed is kept unless the floor below raises it. At speed 0.6 and offset 0.5
        // the sideways part is 0.24 and the upward part sqrt (0.36 - 0.0576), about 0.55.
        state.velocityX = speed * offset * 0.8f;
        state.velocityY = -std::sqrt (std::max (speed * speed - state.velocityX * state.velocityX, 0.08f));
        state.ballY = batLineY - r;
    }
    else if (state.ballY > lostBelowY)
    {
        // With lives left the ball returns to the bat and waits for launch(); bricks and score
        // stay as they are.
        state.running = false;
        if (--state.lives <= 0)
        {
            state.lives = 0;
            state.gameOver = true;
        }
        else
        {
            state.ballX = state.batX;
            state.ballY = 0.9f;
        }
        return;
    }

    for (int i = 0; i < brickCount; ++i)
    {
        if (! state.bricks[(size_t) i])
            continue;
        const auto brick = brickBounds (i);
        // The ball counts as a square of side 2r here, so a corner can touch a brick slightly
        // before the drawn circle would.
        if (state.ballX + r < brick.getX() || state.ballX - r > brick.getRight() || state.ballY + r < brick.getY()
            || state.ballY - r > brick.getBottom())
            continue;

        state.bricks[(size_t) i] = false;
        // The top row pays rows * 10, and each row below it 10 less.
        state.score += (rows - i / columns) * 10;
        // The face hit follows from where the ball was before the move: clear above, clear below,
        // else left or right. The ball is then set flush against that face, so it does not stay
        // inside the brick's space.
        if (previousY + r <= brick.getY())
        {
            state.velocityY = -std::abs (state.velocityY);
            state.ballY = brick.getY() - r;
        }
        else if (previousY - r >= brick.getBottom())
        {
            state.velocityY = std::abs (state.velocityY);
            state.ballY = brick.getBottom() + r;
        }
        else if (brick.getX() > previousX)
        {
            state.ballX = brick.getX() - r;
            state.velocityX = -std::abs (state.velocityX);
        }
        else
        {
            state.ballX = brick.getRight() + r;
            state.velocityX = std::abs (state.velocityX);
        }

        // A cleared field raises the level, which launch() turns into speed; score and lives carry
        // over.
        if (std::none_of (state.bricks.begin(), state.bricks.end(), [] (bool standing) { return standing; }))
        {
            ++state.level;
            state.bricks.fill (true);
            state.ballX = state.batX;
            state.ballY = 0.9f;
            state.running = false;
        }
        return; // one brick a sub-step
    }
}

void KorvaneVectorBreakPanel::tick (double timeMs, int arrowDirection)
{
    const double previous = lastTickMs;
    // Stored even while paused, so held time never builds up.
    lastTickMs = timeMs;
    if (paused)
        return;
    const auto before = state;
    // A clock that stepped back counts as no time.
    const float dt = (float) std::clamp ((timeMs - previous) * 0.001, 0.0, (double) longestFrameSeconds);
    // The bat moves for the whole frame before the ball does, at most 0.045 of the field in one
    // tick.
    if (arrowDirection != 0)
        setBat (state.batX + (float) arrowDirection * dt * batSpeed);

    if (state.running)
    {
        // A 20 ms frame gives ceil (4.8) = 5 sub-steps of 4 ms. The loop ends early once step()
        // clears running.
        const int subSteps = std::max (1, (int) std::ceil (std::clamp (dt, 0.0f, longestFrameSeconds) * subStepsPerSecond));
        for (int i = 0; i < subSteps && state.running; ++i)
            step (dt / (float) subSteps);
    }
    // A lost ball, a cleared level or game over: wait for Space or a click.
    if (! state.running)
    {
        paused = true;
        updatePauseState();
    }
    // Only what moved is painted again: a frame of play is the bat and the
    // ball where they were and where they are.
    if (moreThanBatAndBall (before, state))
        repaint();
    else
    {
        repaint (movingArea (before, getWidth(), getHeight()));
        repaint (movingArea (state, getWidth(), getHeight()));
    }
}

void KorvaneVectorBreakPanel::timerCallback()
{
    if (! onScreen())
    {
        // Hidden with a page or window around it: hold the ball, so a click
        // or Space resumes it when it shows again.
        pause();
        return;
    }
    int direction = 0;
    // Held keys are polled each tick, so the bat's speed does not hang on key repeat. Both arrows
    // together cancel out.
    if (hasKeyboardFocus (false))
        direction = (juce::KeyPress::isKeyCurrentlyDown (juce::KeyPress::rightKey) ? 1 : 0)
                    - (juce::KeyPress::isKeyCurrentlyDown (juce::KeyPress::leftKey) ? 1 : 0);
    tick (nowMs(), direction);
}

void KorvaneVectorBreakPanel::close()
{
    stopTimer();
    // Set before hiding, since setVisible() can lead through visibilityChanged() to
    // updatePauseState(), which would otherwise see play going on. onClose comes last, and no
    // member is touched after it.
    paused = true;
    setVisible (false);
    if (onClose)
        onClose();
}

bool KorvaneVectorBreakPanel::keyPressed (const juce::KeyPress& key)
{
    if (key == juce::KeyPress::escapeKey)
    {
        close();
        return true;
    }
    if (key == juce::KeyPress::spaceKey)
    {
        if (state.running)
            togglePlay();
        else
        {
            launch();
            resumePlay();
        }
        return true;
    }
    // Arrows are claimed so they do not travel on to a parent component; the movement itself comes
    // from the polling in timerCallback().
    return key.getKeyCode() == juce::KeyPress::leftKey || key.getKeyCode() == juce::KeyPress::rightKey;
}

bool KorvaneVectorBreakPanel::keyStateChanged (bool)
{
    return hasKeyboardFocus (false)
           && (juce::KeyPress::isKeyCurrentlyDown (juce::KeyPress::leftKey) || juce::KeyPress::isKeyCurrentlyDown (juce::KeyPress::rightKey));
}

void KorvaneVectorBreakPanel::mouseMove (const juce::MouseEvent& e) { setBatFromMouse (e.position.x); }

void KorvaneVectorBreakPanel::mouseDrag (const juce::MouseEvent& e) { setBatFromMouse (e.position.x); }

void KorvaneVectorBreakPanel::mouseDown (const juce::MouseEvent& e)
{
    grabKeyboardFocus();
    setBatFromMouse (e.position.x);
    // A click serves when no ball is in flight, resumes when one is held, and in play only moves
    // the bat.
    if (! state.running)
    {
        launch();
        resumePlay();
    }
    else if (paused)
        resumePlay();
    repaint();
}

void KorvaneVectorBreakPanel::focusLost (FocusChangeType)
{
    // Without focus the arrows are not read, so the ball is held until the player resumes.
    paused = true;
    updatePauseState();
    repaint();
}

void KorvaneVectorBreakPanel::visibilityChanged()
{
    // Being shown again does not lift the pause; this only ever sets it, and the timer follows.
    if (! onScreen())
        paused = true;
    updatePauseState();
}

void KorvaneVectorBreakPanel::resized()
{
    // Both buttons hang from the right edge, 7 pixels apart, and end above the field, which starts
    // at 58.
    closeButton.setBounds (getWidth() - 36, 9, 26, 22);
    pauseButton.setBounds (getWidth() - 117, 9, 74, 22);
}
