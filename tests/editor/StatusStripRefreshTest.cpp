// The status strip's refresh, run by the editor as its timer runs it, on the
// chrome's clock: the on-screen keyboard's latch line and RELEASE, the output
// meter's tooltip from the peaks the audio thread left (each taken once), the
// display's glow and phase, and the live flag, which goes off 300 ms after
// the engine last published.

#include "EditorTestSupport.h"

#include "editor/KorvaneAudioProcessorEditor.h"
#include "processor/KorvaneAudioProcessor.h"
#include "ui/ChromeWidgets.h"
#include "ui/KorvanePageBackground.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

namespace
{
template <typename T>
T* findById (juce::Component& root, const juce::String& id)
{
    if (root.getComponentID() == id)
        return dynamic_cast<T*> (&root);
    for (auto* child : root.getChildren())
        if (auto* found = findById<T> (*child, id))
            return found;
    return nullptr;
}

struct StatusStripRefresh : ::testing::Test
{
    void SetUp() override
    {
        editor.reset (dynamic_cast<KorvaneAudioProcessorEditor*> (processor.createEditorIfNeeded()));
        ASSERT_NE (editor, nullptr);
        if (! kvane::test::showOnTestDisplay (*editor))
            GTEST_SKIP() << "needs an X display (run the tests under xvfb-run)";
        editor->setStatusClock ([this] { return now; });
        processor.setUiVisualQuality (2);
        editor->applyVisualQualityRate();
        editor->showPage (KorvaneAudioProcessorEditor::synthPageIndex);
    }

    void TearDown() override
    {
        if (editor != nullptr)
            processor.editorBeingDeleted (editor.get());
        editor.reset();
    }

    // One refresh this far on the clock, with these peaks left by the audio thread.
    void refreshAfter (double ms, float left = 0.0f, float right = 0.0f)
    {
        now += ms;
        processor.outputPeaks[0].store (left);
        processor.outputPeaks[1].store (right);
        editor->refreshStatusStrip();
    }

    KorvaneAudioProcessor processor;
    std::unique_ptr<KorvaneAudioProcessorEditor> editor;
    double now = 100000.0;
};
} // namespace

TEST_F (StatusStripRefresh, TheLatchLineCountsTheHeldNotes)
{
    auto* status = findById<juce::Label> (*editor, "synth.keyboard.status");
    auto* release = findById<juce::Button> (*editor, "synth.keyboard.release");
    auto* latchButton = findById<juce::Button> (*editor, "synth.keyboard.latch");
    ASSERT_TRUE (status != nullptr && release != nullptr && latchButton != nullptr);
    auto& latch = processor.getKeyboardLatch();

    latch.setLatchMode (true);
    refreshAfter (10.0);
    EXPECT_EQ (status->getText(), "LATCH ON  /  0 HELD  /  CLICK A KEY AGAIN TO RELEASE");
    EXPECT_FALSE (release->isEnabled());
    EXPECT_TRUE (latchButton->getToggleState());

    for (const int note : { 60, 64, 67 })
        ASSERT_TRUE (latch.handleLatchingClick (1, note, 0.8f));
    refreshAfter (10.0);
    EXPECT_EQ (status->getText(), "LATCH ON  /  3 HELD  /  CLICK A KEY AGAIN TO RELEASE");
    EXPECT_TRUE (release->isEnabled());

    latch.releaseAll();
    latch.setLatchMode (false);
    refreshAfter (10.0);
    EXPECT_EQ (status->getText(), "CLICK TO PLAY  /  LATCH HOLDS ON-SCREEN NOTES WHILE YOU EDIT");
    EXPECT_FALSE (release->isEnabled());
    EXPECT_FALSE (latchButton->getToggleState());
}

TEST_F (StatusStripRefresh, TheMeterTakesEachPeakOnceAndTheDisplayGlowsWithTheLouderChannel)
{
    auto* display = findById<KorvaneOledDisplay> (*editor, "chrome.oled");
    ASSERT_NE (display, nullptr);
    const auto tooltip = [] (const char* left, const char* right) {
        return juce::String ("Output sample peaks (dBFS), after Master and wavetable audition.\nL: ") + left + "   R: " + right
               + "\nPeak hold: 1 second. Below -60 is outside the display range. Red: samples above 0 dBFS. Click to clear overload indicators.";
    };

    refreshAfter (1000.0); // silence: the glow rests
    EXPECT_EQ (display->amount, 0.0f);
    const float phase = display->phase;

    // -6 dB left, -12 dB right: the readouts, the peaks taken, the glow an
    // eighth of the way towards (-6 + 60) / 60 and its phase on by 0.35 a second.
    refreshAfter (50.0, 0.5f, 0.25f);
    EXPECT_EQ (editor->getOutputMeter().getTooltip(), tooltip ("-6.0 dBFS", "-12.0 dBFS"));
    EXPECT_EQ (processor.outputPeaks[0].load(), 0.0f);
    EXPECT_EQ (processor.outputPeaks[1].load(), 0.0f);
    const float norm = (20.0f * std::log10 (0.5f) + 60.0f) / 60.0f;
    EXPECT_NEAR (display->amount, 0.12f * norm, 1.0e-5f);
    EXPECT_NEAR (display->phase - phase, 0.35f * 0.05f, 1.0e-5f);

    // A long gap moves the phase by a tenth of a second's worth at most.
    const float amount = display->amount;
    refreshAfter (2000.0, 0.5f, 0.5f);
    EXPECT_NEAR (display->amount, amount + (norm - amount) * 0.12f, 1.0e-5f);
    EXPECT_NEAR (display->phase - phase, 0.35f * 0.15f, 1.0e-5f);

    // At visual quality 0 the display does not glow.
    processor.setUiVisualQuality (0);
    editor->applyVisualQualityRate();
    refreshAfter (50.0, 1.0f, 1.0f);
    EXPECT_EQ (display->amount, 0.0f);
}

TEST_F (StatusStripRefresh, LiveUntil300MillisecondsAfterTheEngineLastPublished)
{
    auto* strip = findById<KorvaneEnvelopeActivity> (*editor, "detail.envProgress.1");
    ASSERT_NE (strip, nullptr);
    ASSERT_TRUE (strip->isShowing());
    processor.prepareToPlay (48000.0, 512);
    editor->applyVisualQualityRate(); // the engine publishes while the level is above 0
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.8f), 0);
    processor.processBlock (buffer, midi);
    midi.clear();

    refreshAfter (10.0); // the refresh that sees the publication
    EXPECT_TRUE (strip->active) << "a new publication";
    EXPECT_GT (strip->stage, 0);
    refreshAfter (299.0);
    EXPECT_TRUE (strip->active) << "299 ms on";
    refreshAfter (2.0);
    EXPECT_FALSE (strip->active) << "301 ms on, nothing new";

    processor.processBlock (buffer, midi);
    refreshAfter (10.0);
    EXPECT_TRUE (strip->active) << "published again";

    // At visual quality 0 the engine publishes nothing: never live.
    processor.setUiVisualQuality (0);
    editor->applyVisualQualityRate();
    processor.processBlock (buffer, midi);
    refreshAfter (10.0);
    EXPECT_FALSE (strip->active);
}

// The DSP readout follows every figure it shows and the language, tick by
// tick, though it is composed only when one of them changed; a static
// interface holds back only the load's flicker, never another figure.
TEST_F (StatusStripRefresh, TheDspReadoutFollowsItsFiguresAndTheLanguage)
{
    auto* readout = findById<juce::Button> (*editor, "performance.open");
    ASSERT_NE (readout, nullptr);
    for (const int quality : { 2, 0 })
    {
        SCOPED_TRACE ("visual quality " + juce::String (quality));
        processor.setUiVisualQuality (quality);
        editor->applyVisualQualityRate();
        refreshAfter (50.0);
        const auto first = readout->getButtonText();
        EXPECT_TRUE (first.startsWith ("DSP ")) << first;

        struct Step
        {
            const char* what;
            std::function<void()> apply;
            const char* shows; // a part of the line after the tick
        };
        std::unique_ptr<kvane::test::ScopedLanguage> language;
        const Step steps[] {
            { "nothing changed", [] {}, "/" },
            { "another voice limit", [&] { processor.setVoiceLimit (8); }, "/8 |" },
            { "another language", [&] { language = std::make_unique<kvane::test::ScopedLanguage> ("de"); }, "STIMMEN" },
            { "back to English", [&] { language.reset(); }, "VOICES" },
            { "the voice limit back", [&] { processor.setVoiceLimit (16); }, "/16 |" },
            { "the largest voice limit", [&] { processor.setVoiceLimit (64); }, "/64 |" },
            { "the voice limit back again", [&] { processor.setVoiceLimit (16); }, "/16 |" },
        };
        for (const auto& step : steps)
        {
            SCOPED_TRACE (step.what);
            step.apply();
            refreshAfter (50.0);
            EXPECT_TRUE (readout->getButtonText().contains (step.shows)) << readout->getButtonText();
        }
    }
}
