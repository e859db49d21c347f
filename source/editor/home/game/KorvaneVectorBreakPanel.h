#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

// ZIDIRO ZOVIR: a small brick-breaker HOME shows over its vector view when
// the logo menu offers a break. It touches no sound state. Positions are
// fractions of the playing field, x to the right, y downwards. Its 60 Hz
// timer runs only while a ball is in play, unpaused and on screen.
class KorvaneVectorBreakPanel : public juce::Component, private juce::Timer
{
public:
    struct GameState
    {
        std::array<bool, 45> bricks {}; // brick i: column i % 9, row i / 9 (0 at the top)
        float ballX = 0.5f, ballY = 0.9f;
        float velocityX = 0.24f, velocityY = -0.55f; // field fractions per second
        float batX = 0.5f;
        int score = 0, lives = 3, level = 1;
        bool running = false; // a ball is in play
        bool gameOver = false;

        GameState() { bricks.fill (true); }
    };

    // The field's geometry.
    static constexpr float ballRadius = 0.012f, batLineY = 0.94f, batHitHalfWidth = 0.112f, lostBelowY = 1.04f;
    static constexpr int columns = 9, rows = 5, brickCount = columns * rows;
    static juce::Rectangle<float> brickBounds (int index) noexcept;

    KorvaneVectorBreakPanel();
    ~KorvaneVectorBreakPanel() override;

    std::function<void()> onClose;

    // Serves a ball from the bat (a new game after game over).
    void launch();
    void setBat (float x);
    void setBatFromMouse (float mouseX);
    void updatePauseState();
    void togglePlay();
    // Holds the game where it is until Space or a click.
    void pause();
    // One physics sub-step of dt seconds.
    void step (float dt);
    // One frame at the time timeMs with the arrow keys' direction (-1, 0, +1):
    // what the timer does with the clock and the keys it reads.
    void tick (double timeMs, int arrowDirection);
    void close();
    // The clock in milliseconds the pause state and the timer read (the
    // high-resolution counter unless a test hands in its own).
    void setClock (std::function<double()> newClock) { clock = std::move (newClock); }

    const GameState& getState() const noexcept { return state; }
    GameState& getStateForTesting() noexcept { return state; }
    bool isPaused() const noexcept { return paused; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress& key) override;
    bool keyStateChanged (bool isKeyDown) override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void focusLost (FocusChangeType cause) override;
    void visibilityChanged() override;

    juce::TextButton closeButton { "X" };
    juce::TextButton pauseButton { "PAUSE" };

private:
    void timerCallback() override;
    void resumePlay();
    bool onScreen() const;
    void paintField (juce::Graphics& g, juce::Rectangle<float> field) const;

    GameState state;
    bool paused = true;
    double lastTickMs = 0.0;
    std::function<double()> clock;
    double nowMs() const { return clock ? clock() : juce::Time::getMillisecondCounterHiRes(); }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KorvaneVectorBreakPanel)
};
