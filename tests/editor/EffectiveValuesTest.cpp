#include "editor/EffectiveValues.h"
#include "processor/KorvaneAudioProcessor.h"
#include "ui/ComponentProperties.h"
#include "ui/KorvaneDial.h"
#include "ui/ParameterBinding.h"

#include "TestHelpers.h"
#include "editor/RepaintSpy.h"
#include "ui/KorvaneLookAndFeel.h"
#include "ui/UiTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace
{
using Settings = std::vector<std::pair<const char*, float>>;

struct EffectiveValuesFixture : ::testing::Test
{
    KorvaneAudioProcessor processor;
    ControlEnablement enablement;
    KorvaneAudioProcessorEditor::EffectiveValues values { processor, enablement };
    juce::Component editor; // stands in for the editor component the frames are published on

    void set (const Settings& settings)
    {
        for (const auto& [id, value] : settings)
            kvane::test::setPlainValue (processor.getParameterTree(), id, value);
    }
    void refresh (bool live = false, const kvane::SceneEvaluationState& snapshot = {})
    {
        values.refreshSceneEffectiveValues (editor, snapshot, live);
    }
};
} // namespace

TEST_F (EffectiveValuesFixture, WithoutScenesTheStoredValuesShow)
{
    const Settings stored { { "vectorAmount", 0 }, { "fmAmount", 37 }, { "filterCutoffHz", 1234 }, { "oscillatorGain", -6 },
                            { "osc2Pan", -40 }, { "filterResonance", 12.5f }, { "attackMs", 250 }, { "fxSlot4Mix", 33 } };
    set (stored);
    refresh();
    for (const auto& [id, value] : stored)
        EXPECT_NEAR (values.getEffectiveValue (id), value, 1e-3 * std::max (1.0f, std::abs (value))) << id;

    // The frame carries the same values; an unknown ID reads 0.
    const auto frame = editor.getProperties()[kvane::ui::props::kvaneEffectiveFrame];
    ASSERT_NE (frame.getDynamicObject(), nullptr);
    EXPECT_NEAR ((double) frame.getDynamicObject()->getProperty ("fmAmount"), 37.0, 1e-3);
    EXPECT_EQ (values.getEffectiveValue ("noSuchParameter"), 0.0);
}

TEST_F (EffectiveValuesFixture, CustomLogTargetsBlendGeometricallyAndSilentOscillatorsStaySilent)
{
    // A CUSTOM lane at half depth on filter 1's cutoff, every corner at
    // 2,000 Hz (position 2/3 of 20-20,000 Hz), base 200 Hz.
    set ({ { "sceneCustomEnabled", 1 }, { "vectorAmount", 50 }, { "filterCutoffHz", 200 }, { "filter1SceneCutoffEnabled", 1 },
           { "sceneCustom1Target", 10 }, { "sceneCustom1Curve", 0 }, { "sceneCustomRelativeControls", 0 } });
    for (const char* corner : { "sceneCustom1A", "sceneCustom1B", "sceneCustom1C", "sceneCustom1D" })
        set ({ { corner, 100.0f * 2.0f / 3.0f } });
    for (const char* other : { "sceneCustom2Target", "sceneCustom3Target", "sceneCustom4Target", "sceneCustom5Target",
                               "sceneCustom6Target", "sceneCustom7Target", "sceneCustom8Target" })
        set ({ { other, 0 } }); // the init sound's lanes would move the cutoff too
    refresh();
    EXPECT_NEAR (values.getEffectiveValue ("filterCutoffHz"), 632.5, 3.0);

    // The OSC MIX bank at full depth on corner A: oscillator 4 is faded out,
    // and one already at -100 dB stays there.
    set ({ { "sceneCustomEnabled", 0 }, { "homeSceneBank", 0 }, { "vectorAmount", 100 }, { "vectorX", 0 }, { "vectorY", 100 },
           { "oscillatorGain", -100 }, { "osc4Gain", -3 } });
    refresh();
    EXPECT_EQ (values.getEffectiveValue ("oscillatorGain"), -100.0);
    EXPECT_EQ (values.getEffectiveValue ("osc4Gain"), -100.0);
}

TEST_F (EffectiveValuesFixture, LiveStateStandsInOnlyWhileFresh)
{
    struct Case
    {
        int quality, sequence;
        double age;
        bool fresh;
    };
    for (const auto& c : { Case { 2, 7, 10.0, true }, Case { 2, 7, 299.0, true }, Case { 2, 7, 300.0, false },
                           Case { 0, 7, 10.0, false }, Case { 2, 0, 10.0, false } })
        EXPECT_EQ (kvane::isLiveSnapshotFresh (c.quality, c.sequence, c.age), c.fresh) << c.quality << " " << c.sequence << " " << c.age;

    set ({ { "fmAmount", 20 } });
    kvane::SceneEvaluationState snapshot;
    snapshot.sequence = 5;
    snapshot.customTargetValues[6] = 0.8f; // row 6 is FM
    refresh (true, snapshot);
    EXPECT_NEAR (values.getEffectiveValue ("fmAmount"), 80.0, 1e-4);
    refresh (false, snapshot); // stale: back to the message thread's own evaluation
    EXPECT_NEAR (values.getEffectiveValue ("fmAmount"), 20.0, 1e-4);

    // A new live state with the same values (a host playing silence) keeps
    // them; one whose values moved shows the move.
    refresh (true, snapshot);
    snapshot.sequence = 6;
    snapshot.scope[3] = 0.5f;
    refresh (true, snapshot);
    EXPECT_NEAR (values.getEffectiveValue ("fmAmount"), 80.0, 1e-4);
    snapshot.customTargetValues[6] = 0.3f;
    refresh (true, snapshot);
    EXPECT_NEAR (values.getEffectiveValue ("fmAmount"), 30.0, 1e-4);
}

TEST_F (EffectiveValuesFixture, LevelTermsAndCutoffDisplay)
{
    struct Term
    {
        float offset;
        double db;
    };
    for (const auto& t : { Term { -1.0f, -100.0 }, Term { -2.0f, -100.0 }, Term { 0.0f, 0.0 }, Term { 1.0f, 6.0206 },
                           Term { 3.0f, 6.0206 }, Term { 0.5f, 3.5218 }, Term { -0.5f, -6.0206 } })
        EXPECT_NEAR (kvane::modulationLevelTermDb (t.offset), t.db, 1e-3) << t.offset;

    using Sum = kvane::ModDestinationValues::Sum;
    set ({ { "filterCutoffHz", 1000 }, { "subGain", -12 }, { "filter2Resonance", 20 } });
    kvane::SceneEvaluationState display;
    display.destinationValues.sums[(size_t) Sum::filter1Cutoff] = 7.0f;
    display.destinationValues.sums[(size_t) Sum::bothFilterCutoff] = 5.0f;
    display.destinationValues.sums[(size_t) Sum::subLevel] = -1.0f;
    display.destinationValues.sums[(size_t) Sum::filter2Resonance] = 0.25f;
    values.clearValues();
    values.applyModulationDisplay (display);
    EXPECT_NEAR (values.getEffectiveValue ("filterCutoffHz"), 2000.0, 1e-3) << "+12 semitones";
    EXPECT_NEAR (values.getEffectiveValue ("subGain"), -112.0, 1e-3);
    EXPECT_NEAR (values.getEffectiveValue ("filter2Resonance"), 45.0, 1e-3);

    // Sounding: the newest voice's own values.
    display.activeVoiceCount = 2;
    display.filterCutoffsHz = { 3300.0f, 400.0f };
    display.oscillatorLevels[1] = 0.0f;
    values.applyModulationDisplay (display);
    EXPECT_NEAR (values.getEffectiveValue ("filterCutoffHz"), 3300.0, 1e-3);
    EXPECT_EQ (values.getEffectiveValue ("osc2Gain"), -100.0);
}

TEST_F (EffectiveValuesFixture, ControlsShowTheirEffectiveValueAndChoice)
{
    juce::Slider slider;
    auto sliderBinding = kvane::ui::attachParameterSlider (processor.getParameterTree(), "fmAmount", slider);
    juce::ComboBox box;
    for (int i = 1; i <= 5; ++i)
        box.addItem ("Item " + juce::String (i), i);
    box.setSelectedId (1);
    box.getProperties().set (kvane::ui::props::kvaneParameterId, "fmAmount");

    set ({ { "vectorAmount", 0 }, { "fmAmount", 40 } });
    refresh();
    EXPECT_FALSE (slider.getProperties().contains (kvane::ui::props::kvaneModLivePosition)) << "equal: no live marker";
    EXPECT_NEAR ((double) slider.getProperties()[kvane::ui::props::kvaneEffectiveValue], 40.0, 1e-4);

    values.setEffectiveValue ("fmAmount", 55.0);
    values.applyToControl (slider);
    EXPECT_NEAR ((double) slider.getProperties()[kvane::ui::props::kvaneModLivePosition], 0.55, 1e-4);

    struct Choice
    {
        double value;
        const char* text;
    };
    for (const auto& c : { Choice { 2.6, "Item 4" }, Choice { -0.7, "Item 1" }, Choice { 9.0, "Item 1" }, Choice { 0.0, "Item 1" } })
    {
        values.setEffectiveValue ("fmAmount", c.value);
        values.applyToControl (box);
        EXPECT_EQ (box.getProperties()[kvane::ui::props::kvaneEffectiveChoiceText].toString(), juce::String (c.text)) << c.value;
    }
}

TEST_F (EffectiveValuesFixture, MacroRoutesAloneMoveTheirTargets)
{
    set ({ { "macro3", 50 }, { "macro1", 100 } });
    // Route 1: macro 3 -> OSC1 WT Pos at 40 %; route 2: LFO 1 -> OSC1 WT Pos;
    // route 3: macro 1 via LFO 1 -> OSC1 WT Pos.
    set ({ { "mod1Source", 10 }, { "mod1Destination", 1 }, { "mod1Amount", 40 }, { "mod1Enabled", 1 } });
    set ({ { "mod2Source", 1 }, { "mod2Destination", 1 }, { "mod2Amount", 100 }, { "mod2Enabled", 1 } });
    set ({ { "mod3Source", 8 }, { "mod3Via", 1 }, { "mod3Destination", 1 }, { "mod3Amount", 100 }, { "mod3Enabled", 1 } });
    ASSERT_EQ (processor.getModRouteDestination (0), 1);

    const auto result = values.evaluateMacroModulation();
    EXPECT_NEAR (result.destinations[kvane::ModDestinationValues::osc1WtPos], 0.2f, 1e-5f);

    set ({ { "mod1Enabled", 0 } });
    EXPECT_EQ (values.evaluateMacroModulation().destinations[kvane::ModDestinationValues::osc1WtPos], 0.0f);
}

TEST_F (EffectiveValuesFixture, AMovedKnobRepaintsAPageOnlyWhereTheKnobIs)
{
    // A page is a plain component that draws nothing itself: only the knob's
    // area of it changes. A component of its own kind may draw the value
    // anywhere and is repainted whole.
    struct DrawingParent : juce::Component
    {
    };
    for (const bool plainPage : { true, false })
    {
        std::unique_ptr<juce::Component> page = plainPage ? std::make_unique<juce::Component>() : std::make_unique<DrawingParent>();
        page->setBounds (0, 0, 600, 400);
        page->setVisible (true);
        juce::Slider slider;
        auto binding = kvane::ui::attachParameterSlider (processor.getParameterTree(), "fmAmount", slider);
        slider.setBounds (10, 10, 60, 60);
        page->addAndMakeVisible (slider);
        auto& repaints = kvane::test::recordRepaints (*page);

        values.setEffectiveValue ("fmAmount", plainPage ? 61.0 : 62.0);
        values.applyToControl (slider);
        const auto asked = repaints.take();
        EXPECT_TRUE (asked.intersectsRectangle (slider.getBounds())) << plainPage;
        EXPECT_EQ (asked.intersectsRectangle ({ 400, 300, 50, 50 }), ! plainPage) << plainPage;
    }
}

TEST_F (EffectiveValuesFixture, AKnobIsDrawnAgainOnlyOnceItsPositionMovedAVisibleStep)
{
    // A 60 px knob turns through 1.6 pi at its rim (30 px): half a pixel
    // there is a third of a percent of its travel, so 0.33 of fmAmount's
    // 0-100. Its own value stays 0: an effective value apart from it is drawn
    // in the modulated look. Only a creep by less than a step that changes
    // nothing else drawn is left undrawn; a knob with a text box draws every
    // change of its number.
    juce::Component page;
    page.setBounds (0, 0, 600, 400);
    page.setVisible (true);
    juce::Slider slider;
    auto binding = kvane::ui::attachParameterSlider (processor.getParameterTree(), "fmAmount", slider);
    slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    slider.setRotaryParameters (1.2f * juce::MathConstants<float>::pi, 2.8f * juce::MathConstants<float>::pi, true);
    slider.setBounds (10, 10, 60, 60);
    page.addAndMakeVisible (slider);
    auto& repaints = kvane::test::recordRepaints (page);

    struct Move
    {
        double value;
        bool drawn, drawnWithTextBox;
        const char* why;
    };
    const Move moves[] {
        { 40.0, true, true, "first value" },
        { 40.1, false, true, "a tenth of a pixel (another number)" },
        { 40.25, false, true, "still within the step of the drawn 40" },
        { 40.4, true, true, "the creep adds up to a step" },
        { 40.5, false, true, "within the step of 40.4" },
        { 40.501, false, false, "within the step and the same number" },
        { 20.0, true, true, "a large move" },
        { 0.2, true, true, "near the own value, still apart from it" },
        { 0.1, false, true, "creeping towards the own value" },
        { 0.0, true, true, "back at the own value within a step: the modulated look goes" },
        { 0.1, true, true, "apart again within a step: the modulated look comes back" },
    };
    for (const bool textBox : { false, true })
    {
        slider.setTextBoxStyle (textBox ? juce::Slider::TextBoxBelow : juce::Slider::NoTextBox, false, 60, 16);
        for (const auto& m : moves)
        {
            values.setEffectiveValue ("fmAmount", m.value);
            values.applyToControl (slider);
            EXPECT_EQ (! repaints.take().isEmpty(), textBox ? m.drawnWithTextBox : m.drawn) << m.why << (textBox ? ", with a text box" : "");
            // The values shown on demand (tooltips, the knob's next drawing) are always the newest.
            EXPECT_NEAR ((double) slider.getProperties()[kvane::ui::props::kvaneEffectiveValue], m.value, 1e-9) << m.why;
        }
        values.setEffectiveValue ("fmAmount", 20.0);
        values.applyToControl (slider);
        repaints.take();
    }
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 60, 16);

    // Bound again, the knob holds no value and no drawing of one: it takes
    // the value and is drawn, though the value is the one it had.
    binding.reset();
    binding = kvane::ui::attachParameterSlider (processor.getParameterTree(), "fmAmount", slider);
    repaints.take();
    values.applyToControl (slider);
    EXPECT_NEAR ((double) slider.getProperties()[kvane::ui::props::kvaneEffectiveValue], 20.0, 1e-9);
    EXPECT_FALSE (repaints.take().isEmpty());

    // A dial that shows the value as text draws again whenever the text
    // changes; one that shows only its caption draws nothing for a sub-step move.
    for (const bool boxed : { true, false })
    {
        KorvaneDial dial;
        dial.bind (processor.getParameterTree(), "fmAmount", "FM", "%", 0);
        dial.largeReadout = boxed;
        dial.setBounds (100, 100, 90, 120);
        page.addAndMakeVisible (dial);
        auto& dialRepaints = kvane::test::recordRepaints (dial);
        values.setEffectiveValue ("fmAmount", 30.0);
        values.applyToControl (dial.getSlider());
        dialRepaints.take();
        values.setEffectiveValue ("fmAmount", 30.1);
        values.applyToControl (dial.getSlider());
        EXPECT_EQ (! dialRepaints.take().isEmpty(), boxed) << boxed;
        page.removeChildComponent (&dial);
    }
}

// A knob that crept by less than a step is not asked to be drawn; when a part
// of it is painted all the same (something over it asked), the pointer stands
// where the last ask put it, so the part joins the rest of the knob's picture.
TEST_F (EffectiveValuesFixture, AKnobPaintedAfterASubStepCreepDrawsThePositionItWasAskedFor)
{
    KorvaneLookAndFeel look;
    juce::Component page;
    page.setBounds (0, 0, 600, 400);
    page.setVisible (true);
    juce::Slider slider;
    slider.setLookAndFeel (&look);
    auto binding = kvane::ui::attachParameterSlider (processor.getParameterTree(), "fmAmount", slider);
    slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    slider.setRotaryParameters (1.2f * juce::MathConstants<float>::pi, 2.8f * juce::MathConstants<float>::pi, true);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    slider.setBounds (10, 10, 60, 60);
    page.addAndMakeVisible (slider);
    auto& repaints = kvane::test::recordRepaints (page);

    // Half a pixel at the rim is 0.33 of fmAmount's travel (see above).
    for (const double base : { 40.0, 0.2 })
    {
        values.setEffectiveValue ("fmAmount", base);
        values.applyToControl (slider);
        repaints.take();
        const auto asked = kvane::test::paintToImage (slider);
        for (const double creep : { 0.1, 0.3 })
        {
            values.setEffectiveValue ("fmAmount", base + creep);
            values.applyToControl (slider);
            EXPECT_TRUE (repaints.take().isEmpty()) << base << " + " << creep;
            EXPECT_TRUE (kvane::test::sameImages (kvane::test::paintToImage (slider), asked)) << base << " + " << creep;
        }
        // Come to rest there, it is drawn once more where it stands, as a
        // fresh knob at that value draws it.
        values.applyToControl (slider);
        EXPECT_FALSE (repaints.take().isEmpty()) << base;
        values.applyToControl (slider);
        EXPECT_TRUE (repaints.take().isEmpty()) << base;
        const auto rested = kvane::test::paintToImage (slider);
        values.setEffectiveValue ("fmAmount", base + 10.0);
        values.applyToControl (slider);
        values.setEffectiveValue ("fmAmount", base + 0.3);
        values.applyToControl (slider);
        EXPECT_TRUE (kvane::test::sameImages (kvane::test::paintToImage (slider), rested)) << base;
        // A step on: asked for, and drawn where it now stands.
        values.setEffectiveValue ("fmAmount", base + 2.0);
        values.applyToControl (slider);
        EXPECT_FALSE (repaints.take().isEmpty()) << base;
        EXPECT_FALSE (kvane::test::sameImages (kvane::test::paintToImage (slider), asked)) << base;
    }
    slider.setLookAndFeel (nullptr);
}

namespace
{
// Every entry of a published frame, by name.
std::map<juce::String, double> frameEntries (const juce::Component& editor, const juce::Identifier& frameName)
{
    std::map<juce::String, double> entries;
    if (auto* frame = editor.getProperties()[frameName].getDynamicObject())
        for (const auto& entry : frame->getProperties())
            entries[entry.name.toString()] = (double) entry.value;
    return entries;
}
} // namespace

// The values are kept from one refresh to the next and made again only from
// what moved; after any change, what the kept values show must be what a
// refresh made from nothing shows. Each step runs on the state the steps
// before it left.
TEST_F (EffectiveValuesFixture, AKeptRefreshShowsWhatARefreshFromNothingShows)
{
    auto& library = processor.getPresetLibrary();
    const auto loadPreset = [&library] (const char* name) {
        const auto& presets = library.getFactoryPresets();
        for (size_t k = 0; k < presets.size(); ++k)
            if (juce::String (presets[k].name) == name)
                return library.loadFactoryPreset ((int) k);
        return false;
    };
    // A live state that sounds, with values of its own.
    kvane::SceneEvaluationState sounding;
    sounding.sequence = 3;
    sounding.activeVoiceCount = 2;
    sounding.wavetablePositions = { 0.25f, 0.5f, 0.75f, 1.0f };
    sounding.filterCutoffsHz = { 900.0f, 2500.0f };
    sounding.customTargetValues[6] = 0.6f;
    sounding.slotDriveDb[0] = 7.0f;

    struct Step
    {
        const char* what;
        std::function<void()> change;
        bool live;
    };
    const Step steps[] {
        { "first refresh", [] {}, false },
        { "host automation", [&] { set ({ { "fmAmount", 63 }, { "filterCutoffHz", 3100 } }); }, false },
        { "preset load", [&] { ASSERT_TRUE (loadPreset ("Cathedral Glass")); }, false },
        { "scene move", [&] { set ({ { "vectorAmount", 100 }, { "vectorX", 10 }, { "vectorY", 80 } }); }, false },
        { "quality mode", [&] { set ({ { "qualityMode", 2 } }); }, false },
        { "macro route in silence",
          [&] { set ({ { "mod1Source", 10 }, { "mod1Destination", 1 }, { "mod1Amount", 40 }, { "mod1Enabled", 1 }, { "macro3", 50 } }); },
          false },
        { "macro moved", [&] { set ({ { "macro3", 90 } }); }, false },
        { "sound starts", [] {}, true },
        { "sound moves", [&] {
              sounding.sequence = 4;
              sounding.wavetablePositions[0] = 0.4f;
              sounding.customTargetValues[6] = 0.2f;
          }, true },
        { "automation while sounding", [&] { set ({ { "ringAmount", 44 } }); }, true },
        { "sound stops", [] {}, false },
        { "another preset", [&] { ASSERT_TRUE (loadPreset ("ZBQ Wide Saw")); }, false },
    };
    for (const auto& step : steps)
    {
        step.change();
        refresh (step.live, sounding);

        ControlEnablement freshEnablement;
        KorvaneAudioProcessorEditor::EffectiveValues fresh { processor, freshEnablement };
        juce::Component freshEditor;
        fresh.refreshSceneEffectiveValues (freshEditor, sounding, step.live);

        for (const auto& frameName : { kvane::ui::props::kvaneEffectiveFrame, kvane::ui::props::kvaneStaticFrame })
        {
            const auto kept = frameEntries (editor, frameName);
            const auto made = frameEntries (freshEditor, frameName);
            ASSERT_FALSE (made.empty()) << step.what;
            EXPECT_EQ (kept.size(), made.size()) << step.what << " " << frameName.toString();
            for (const auto& [id, value] : made)
            {
                const auto found = kept.find (id);
                ASSERT_NE (found, kept.end()) << step.what << " " << id;
                EXPECT_NEAR (found->second, value, 1e-9 * std::max (1.0, std::abs (value))) << step.what << " " << id;
                EXPECT_EQ (values.getEffectiveValue (id), fresh.getEffectiveValue (id)) << step.what << " " << id;
            }
        }
    }
}

// A held note that nothing modulates shows its knobs' settings exactly: the
// engine's float smoothers and unit conversions stay off the read-outs
// (Init's cutoff read 18000.01 Hz), while a value the voice really moves
// still shows as it plays.
TEST_F (EffectiveValuesFixture, AHeldNoteNothingMovesShowsTheSettingsExactly)
{
    processor.prepareToPlay (48000.0, 256);
    processor.getEngine().setUiSnapshotEnabled (true);
    juce::AudioBuffer<float> block (2, 256);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.8f), 0);
    for (int b = 0; b < 80; ++b)
    {
        block.clear();
        processor.processBlock (block, midi);
        midi.clear();
    }
    const auto snapshot = processor.getEngine().readUiSnapshot();
    ASSERT_GT (snapshot.activeVoiceCount, 0);
    const auto stored = [this] (const char* id) { return (double) processor.getParameterTree().getRawParameterValue (id)->load(); };

    const struct
    {
        const char* id;
        float live; // as the snapshot carries it
    } rows[] { { "filterCutoffHz", snapshot.filterCutoffsHz[0] }, { "filter2CutoffHz", snapshot.filterCutoffsHz[1] },
               { "filterResonance", snapshot.filterResonances[0] * 100.0f }, { "wavetablePosition", snapshot.wavetablePositions[0] * 100.0f },
               { "osc2WavetablePosition", snapshot.wavetablePositions[1] * 100.0f }, { "oscillatorGain", 20.0f * std::log10 (snapshot.oscillatorLevels[0]) } };
    for (const auto& row : rows)
    {
        // The engine plays the setting, give or take the float's last digits.
        ASSERT_NEAR (row.live, stored (row.id), 1.0e-5 * std::max (1.0, std::abs (stored (row.id)))) << row.id;
    }
    values.refreshSceneEffectiveValues (editor, snapshot, true);
    // Within a thousandth of the knobs' last shown digit (the scene's percent
    // round trip leaves a few millionths), the cutoff exactly.
    for (const auto& row : rows)
        EXPECT_NEAR (values.getEffectiveValue (row.id), stored (row.id), 1.0e-5) << row.id;
    EXPECT_EQ (values.getEffectiveValue ("filterCutoffHz"), 18000.0);

    // A voice that plays another cutoff (a tenth of a cent away) shows it.
    auto moved = snapshot;
    moved.filterCutoffsHz[0] = 18000.0f * std::exp2 (0.001f / 12.0f);
    values.refreshSceneEffectiveValues (editor, moved, true);
    EXPECT_NEAR (values.getEffectiveValue ("filterCutoffHz"), moved.filterCutoffsHz[0], 1e-3);
    EXPECT_NE (values.getEffectiveValue ("filterCutoffHz"), 18000.0);
}
