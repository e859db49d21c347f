// The oscillator lab: its bindings, the enablement each engine gives, the FM
// switches as named undo steps and the algorithm diagrams.

#include "editor/panels/KorvaneOscillatorLabPanel.h"
#include "editor/panels/OscillatorLabModel.h"
#include "editor/panels/PanelTestSupport.h"

#include <gtest/gtest.h>

namespace lab = kvane::editor::oscillatorlab;

// Checks the lab in two layers: the model's plain functions on their own, then a whole panel built
// on a real processor. The panel tests change a parameter or work a control, then read the result
// from the other side. Each builds its own processor, so no engine choice or undo history passes
// from one test to the next.
TEST (OscillatorLab, AlgorithmDiagrams)
{
    using Arrows = std::vector<std::pair<int, int>>;
    const struct
    {
        int value;
        // Each pair is source then target, counted from 0. Value 2 has 3 feeding 2 and 1 feeding
        // 0, so 2 and 0, which feed nothing, are its outputs.
        Arrows arrows;
        std::vector<int> outputs;
    } cases[] {
        { 0, { { 3, 2 }, { 2, 1 }, { 1, 0 } }, { 0 } }, { 1, { { 3, 0 }, { 2, 0 }, { 1, 0 } }, { 0 } },
        { 2, { { 3, 2 }, { 1, 0 } }, { 0, 2 } },         { 3, { { 3, 2 }, { 2, 0 }, { 1, 0 } }, { 0 } },
        { 4, { { 3, 1 }, { 2, 1 }, { 1, 0 } }, { 0 } }, { 5, {}, { 0, 1, 2, 3 } },
        { 9, { { 3, 2 }, { 2, 1 }, { 1, 0 } }, { 0 } },
    };
    for (const auto& c : cases)
    {
        // The value 9 lies past the listed diagrams and must give the same one as 0.
        const auto a = lab::algorithm (c.value);
        EXPECT_EQ (a.arrows, c.arrows) << c.value;
        EXPECT_EQ (a.outputs, c.outputs) << c.value;
    }
    EXPECT_EQ (lab::fmStatus ({ "A", "C" }), "FM ACTIVE / OSC A, C");
    EXPECT_EQ (lab::fmStatus ({}), "FM OFF / Select an oscillator above to use the operators.");
}

namespace
{
// The raw value is in the parameter's own range, not 0 to 1, so it compares directly with an
// engine number. n counts from 1.
float engineOf (KorvaneAudioProcessor& p, int n) { return p.getParameterTree().getRawParameterValue ("osc" + juce::String (n) + "Engine")->load(); }
} // namespace

TEST (OscillatorLab, BindingsAndEngineEnablement)
{
    KorvaneAudioProcessor processor;
    KorvaneOscillatorLabPanel panel (processor);
    panel.setSize (1560, 790);
    EXPECT_EQ (panel.getComponentID(), "tone.sourceLab");
    // Boxes come in pairs per oscillator, engine then shape: box 2 is the engine of oscillator 2,
    // box 7 the shape of oscillator 4.
    EXPECT_EQ (panel.getSourceBox (2).getComponentID(), "tone.source.osc2Engine");
    EXPECT_EQ (panel.getSourceBox (7).getComponentID(), "tone.source.osc4SourceShape");
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE (panel.getSourceDial (i).isBound()) << i;
    for (int i = 0; i < 27; ++i)
        EXPECT_TRUE (panel.getFmDial (i).isBound()) << i;
    // Three dials come first, then six per operator: 3 + 6 * 2 + 4 = 19 is the fifth dial of
    // operator 3, and 3 + 6 * 4 gives the 27 above.
    EXPECT_EQ (panel.getFmDial (3 + 6 * 2 + 4).getSlider().getName(), "fm4Op3Sustain");

    // The engine box drives the parameter, and the parameter the box.
    panel.getSourceBox (2).setSelectedId (3, juce::sendNotificationSync);
    // Item ids start at 1 because a JUCE combo box keeps 0 for no selection, so id 3 is engine 2.
    EXPECT_EQ (engineOf (processor, 2), 2.0f);

    const struct
    {
        float engine;
        bool shape, character, drift;
    } cases[] { { 0, false, false, false }, { 1, true, true, true }, { 3, true, true, true }, { 4, false, false, true } };
    for (const auto& c : cases)
    {
        kvane::test::setPanelParameter (processor, "osc1Engine", c.engine);
        panel.updateEngineHelp();
        EXPECT_EQ (panel.getSourceBox (1).isEnabled(), c.shape) << c.engine;
        EXPECT_EQ (panel.getSourceDial (0).isEnabled(), c.character) << c.engine;
        EXPECT_EQ (panel.getSourceDial (1).isEnabled(), c.drift) << c.engine;
    }

    // Only one view's controls show.
    panel.setFmMode (true);
    EXPECT_TRUE (panel.getFmDial (0).isVisible());
    EXPECT_FALSE (panel.getSourceBox (0).isVisible());
    EXPECT_TRUE (panel.getEnvelopeEditor (2).isVisible());
    EXPECT_EQ (panel.getFmSwitch (0).getX(), 956);
}

TEST (OscillatorLab, FmSwitchesAreNamedUndoSteps)
{
    KorvaneAudioProcessor processor;
    KorvaneOscillatorLabPanel panel (processor);
    auto& undo = processor.getUndoManager();
    auto& state = processor.getParameterTree().state;

    kvane::test::setPanelParameter (processor, "osc2Engine", 1.0f); // Vintage
    // Parameter changes reach the state tree late. Without this flush before the clear, the setup
    // could enter the undo history and break the final canUndo check.
    kvane::editor::flushParameterTree (processor.getParameterTree());
    undo.clearUndoHistory();
    panel.updateEngineHelp();
    EXPECT_EQ (panel.getFmSwitch (1).getButtonText(), "OSC B / FM OFF");
    EXPECT_EQ (panel.getFmStatusLabel().getText(), "FM OFF / Select an oscillator above to use the operators.");

    // Calling onClick directly does not flip the button, so the toggle state checked below must
    // come from the panel.
    panel.getFmSwitch (1).onClick();
    EXPECT_EQ (engineOf (processor, 2), 4.0f);
    EXPECT_EQ ((int) state.getProperty ("fmReturnEngine2"), 1);
    EXPECT_EQ (panel.getFmSwitch (1).getButtonText(), "OSC B / FM ON");
    EXPECT_TRUE (panel.getFmSwitch (1).getToggleState());
    EXPECT_TRUE (panel.getFmSwitch (1).getTooltip().contains ("Vintage"));
    EXPECT_EQ (panel.getFmStatusLabel().getText(), "FM ACTIVE / OSC B");
    EXPECT_EQ (undo.getUndoDescription(), "Enable FM on OSC B");

    panel.getFmSwitch (1).onClick();
    EXPECT_EQ (engineOf (processor, 2), 1.0f);
    EXPECT_EQ (undo.getUndoDescription(), "Disable FM on OSC B");

    // One undo takes back the engine and the remembered engine together.
    undo.undo();
    EXPECT_EQ (engineOf (processor, 2), 4.0f);
    undo.undo();
    EXPECT_EQ (engineOf (processor, 2), 1.0f);
    EXPECT_FALSE (state.hasProperty ("fmReturnEngine2"));
    // Two undos empty the history, so each click added exactly one step.
    EXPECT_FALSE (undo.canUndo());

    // FM chosen in the engine box, nothing remembered: the switch returns to Wavetable.
    kvane::test::setPanelParameter (processor, "osc3Engine", 4.0f);
    panel.getFmSwitch (2).onClick();
    EXPECT_EQ (engineOf (processor, 3), 0.0f);
}
