// The dials that show their value in the boxed read-out: the OUTPUT page's
// eight, the oscillator lab's CHARACTER, DRIFT and FM dials and HOME's filter
// L/R SPREAD and MIX, each laid out with its caption above the knob and the
// value box under it.

#include "GallerySupport.h"
#include "editor/KorvaneAudioProcessorEditor.h"
#include "editor/home/KorvaneDashboard.h"
#include "editor/panels/KorvaneOscillatorLabPanel.h"
#include "editor/panels/KorvaneOutputFinishPanel.h"
#include "editor/panels/PanelTestSupport.h"
#include "editor/pages/SynthPageFixture.h"

#include "editor/home/HomeTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// Boxed, laid out as the style says, with room for the knob.
void expectBoxed (KorvaneDial& dial, const juce::String& what)
{
    ASSERT_TRUE (dial.largeReadout) << what;
    const auto knob = dial.getSlider().getBounds();
    const auto box = dial.getValueEditor().getBounds();
    const auto caption = dial.getCaptionArea();
    EXPECT_EQ (caption.getHeight(), 16) << what;
    EXPECT_EQ (knob.getY(), caption.getBottom()) << what << ": the knob sits under the caption";
    EXPECT_GT (knob.getWidth(), 20) << what;
    EXPECT_EQ (box.getY(), knob.getBottom()) << what;
    EXPECT_EQ (box.getHeight(), 20) << what;
    EXPECT_EQ (box.getWidth(), juce::jmin (82, dial.getWidth())) << what;
    EXPECT_LE (box.getBottom(), dial.getHeight()) << what;
}
} // namespace

TEST (BoxedReadoutDials, OutputPageLabAndHomeFilters)
{
    KorvaneAudioProcessor processor;
    {
        KorvaneOutputFinishPanel output (processor);
        output.setSize (1600, 915);
        for (int i = 0; i < 8; ++i)
        {
            expectBoxed (output.getDial (i), output.getDial (i).getName());
            EXPECT_EQ (output.getDial (i).getSlider().getWidth(), 82) << i << ": the largest knob of the page";
        }
        kvane::test::setPanelParameter (processor, "finishMonoBass", 0.0f);
        EXPECT_EQ (output.getDial (4).readoutText(), "Off");
    }
    {
        KorvaneOscillatorLabPanel lab (processor);
        lab.setSize (1560, 790);
        for (int i = 0; i < 8; ++i)
            expectBoxed (lab.getSourceDial (i), lab.getSourceDial (i).getName());
        lab.setFmMode (true);
        for (int i = 0; i < 27; ++i)
            expectBoxed (lab.getFmDial (i), lab.getFmDial (i).getName());
    }

    kvane::test::ShownHome home;
    home.dashboard.resized();
    for (int f = 0; f < 2; ++f)
    {
        auto& controls = home.dashboard.getFilterControls (f);
        expectBoxed (controls.spread, controls.spread.getSlider().getComponentID());
        expectBoxed (controls.mix, controls.mix.getSlider().getComponentID());
        EXPECT_FALSE (controls.dials[0].largeReadout) << "CUTOFF keeps its caption under the knob";
    }
}

TEST (BoxedReadoutDials, ValueBubbleDrawsInsideTheScaledEditor)
{
    // The OUTPUT page at 150 % with MASTER held: its value bubble is part of
    // the editor's picture, drawn at the editor's scale, and no desktop window.
    KorvaneAudioProcessor processor;
    std::unique_ptr<KorvaneAudioProcessorEditor> editor (
        dynamic_cast<KorvaneAudioProcessorEditor*> (processor.createEditorIfNeeded()));
    ASSERT_NE (editor, nullptr);
    editor->applyUiScale (1.5f);
    editor->showPage (KorvaneAudioProcessorEditor::outputPageIndex);
    auto* knob = dynamic_cast<juce::Slider*> (kvane::test::findById (*editor, "output.masterGain"));
    ASSERT_NE (knob, nullptr);

    const auto centre = knob->getLocalBounds().getCentre().toFloat();
    knob->mouseEnter (kvane::test::mouseEvent (*knob, centre, {}));
    knob->mouseDown (kvane::test::mouseEvent (*knob, centre, kvane::test::leftButton(), centre));
    auto* bubble = knob->getCurrentPopupDisplay();
    ASSERT_NE (bubble, nullptr);
    EXPECT_FALSE (bubble->isOnDesktop());
    EXPECT_TRUE (editor->isParentOf (bubble));
    const auto onEditor = editor->getLocalArea (bubble, bubble->getLocalBounds());
    EXPECT_TRUE (editor->getLocalBounds().contains (onEditor));
    EXPECT_GT (onEditor.getHeight(), bubble->getHeight()) << "drawn at the editor's scale";

    for (const int theme : kvane::test::galleryThemes)
    {
        editor->applyTheme (theme);
        kvane::test::writeGalleryPicture (*editor, kvane::test::galleryName ("output-value-bubble", theme, 1.5f));
    }
    knob->mouseUp (kvane::test::mouseEvent (*knob, centre, {}, centre));
    processor.editorBeingDeleted (editor.get());
    editor.reset();
}
