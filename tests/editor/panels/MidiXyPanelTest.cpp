// The MIDI XY panel: learn, calibration, the one-click mapping, saving and
// reloading the mapping file, and what the controls show and store.

#include "editor/panels/KorvaneMidiXYPanel.h"
#include "editor/panels/PanelTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using Controller = kvane::HardwareXyController;

// What the audio thread does with a controller message.
void moveController (KorvaneAudioProcessor& p, int number, int value, int channel = 1)
{
    // processMidi takes the channel before the controller number, the reverse of this helper's
    // parameters. All are plain integers, so a swap would compile unnoticed.
    p.getHardwareXy().processMidi (Controller::controllerInput, channel, number, value);
}
} // namespace

TEST (MidiXyPanel, CommonMappingIsSavedAndReloaded)
{
    // The mapping file is shared by every processor instance, so one left by an earlier run would
    // change the starting state.
    KorvaneAudioProcessor::getMidiXyFile().deleteFile();
    {
        // This scope destroys the first processor and panel before the reload, so the values
        // checked afterwards can't come from the living objects.
        KorvaneAudioProcessor processor;
        KorvaneMidiXYPanel panel (processor);
        EXPECT_FALSE (panel.getCalibrateButton().isEnabled()) << "both axes off";
        // One press turns the mapping on and assigns controllers 16 and 17. With both axes
        // assigned, calibration becomes available.
        kvane::test::pressButton (panel.getCommonButton());
        EXPECT_TRUE (panel.didLastSaveSucceed());
        EXPECT_TRUE (panel.getEnabledToggle().getToggleState());
        EXPECT_TRUE (panel.getAutoDepthToggle().getToggleState());
        EXPECT_EQ (panel.getAxis (0).controllerBox.getText(), "16");
        EXPECT_EQ (panel.getAxis (1).controllerBox.getText(), "17");
        EXPECT_EQ (panel.getAxis (1).channelBox.getText(), "Omni");
        EXPECT_TRUE (panel.getCalibrateButton().isEnabled());

        // A control change stores (and saves) at once.
        panel.getAxis (1).invertToggle.setToggleState (true, juce::sendNotificationSync);
        // The synchronous notification has already run the toggle's handler, so the stored mapping
        // can be read without running a message loop.
        EXPECT_TRUE (processor.getHardwareXy().load().y.inverted);
    }
    ASSERT_TRUE (KorvaneAudioProcessor::getMidiXyFile().existsAsFile());

    // A new instance reads the file back through the bounded reader.
    KorvaneAudioProcessor reloaded;
    // Built after the processor has loaded its mapping, the panel must show the stored inversion
    // without a refresh call.
    KorvaneMidiXYPanel panel (reloaded);
    const auto mapping = reloaded.getHardwareXy().load();
    EXPECT_TRUE (mapping.enabled);
    EXPECT_EQ (mapping.x.controller, 16);
    EXPECT_EQ (mapping.y.controller, 17);
    EXPECT_TRUE (mapping.y.inverted);
    EXPECT_TRUE (panel.getAxis (1).invertToggle.getToggleState());
    KorvaneAudioProcessor::getMidiXyFile().deleteFile();
}

TEST (MidiXyPanel, LearnTakesTheNextMovingControllerAndHidingWithdrawsIt)
{
    KorvaneAudioProcessor processor;
    // A plain parent stands in for the editor, so the panel can be shown and hidden as a child.
    juce::Component editor;
    editor.setVisible (true);
    KorvaneMidiXYPanel panel (processor);
    editor.addAndMakeVisible (panel);

    // While an axis is learning, its own button turns into the cancel button and the status line
    // says which way to move.
    kvane::test::pressButton (panel.getAxis (0).learnButton);
    EXPECT_EQ (panel.getAxis (0).learnButton.getButtonText(), "CANCEL");
    EXPECT_EQ (panel.getStatusText(), "Move the pad horizontally.");
    EXPECT_TRUE (panel.getCancelButton().isEnabled());

    // Several different values are sent because learning looks for a controller that moves.
    // Channel 3 and controller 74 differ from the common mapping, so the result can only come from
    // these messages.
    for (const int value : { 10, 40, 90, 120 })
        moveController (processor, 74, value, 3);
    // Messages reach the processor only; the panel picks up the learned controller at its next
    // refresh.
    panel.refreshControls(); // what the timer does
    EXPECT_EQ (panel.getAxis (0).learnButton.getButtonText(), "LEARN");
    EXPECT_EQ (panel.getAxis (0).sourceBox.getText(), "MIDI CC");
    EXPECT_EQ (panel.getAxis (0).controllerBox.getText(), "74");

    // LEARN on Y, then the panel closes: the request is withdrawn.
    kvane::test::pressButton (panel.getAxis (1).learnButton);
    // The processor holds the request as an axis number: 0 for X, 1 for Y and -1 for none.
    EXPECT_EQ (processor.getHardwareXyLearnAxis(), 1);
    kvane::test::pressButton (panel.getCloseButton());
    EXPECT_FALSE (panel.isVisible());
    // Without this withdrawal, the next controller moved after closing would still be taken for Y,
    // with no visible panel to show it.
    EXPECT_EQ (processor.getHardwareXyLearnAxis(), -1);
    panel.setVisible (true);
    EXPECT_EQ (panel.getAxis (1).learnButton.getButtonText(), "LEARN");
}

TEST (MidiXyPanel, CalibrationCapturesTheRangeReached)
{
    KorvaneAudioProcessor processor;
    KorvaneMidiXYPanel panel (processor);
    // Calibration is disabled while both axes are off, so a mapping has to exist first.
    kvane::test::pressButton (panel.getCommonButton());

    kvane::test::pressButton (panel.getCalibrateButton());
    EXPECT_TRUE (processor.isHardwareXyRangeCaptureActive());
    EXPECT_EQ (panel.getStatusText(), "Move through all corners, then apply.");
    EXPECT_FALSE (panel.getApplyButton().isEnabled()) << "nothing moved yet";

    for (const int value : { 20, 64, 100 })
        moveController (processor, 16, value);
    panel.refreshControls();
    // Apply needs movement on both axes. X has covered 20 to 100 by now, but that alone is not
    // enough.
    EXPECT_FALSE (panel.getApplyButton().isEnabled()) << "Y has not moved its 4 %";
    for (const int value : { 30, 90 })
        moveController (processor, 17, value);
    panel.refreshControls();
    ASSERT_TRUE (panel.getApplyButton().isEnabled());

    kvane::test::pressButton (panel.getApplyButton());
    EXPECT_TRUE (panel.didLastSaveSucceed());
    EXPECT_FALSE (processor.isHardwareXyRangeCaptureActive());
    // Raw values become percentages of 127: 20 gives 15.7 %, 100 gives 78.7 % and 90 gives 70.9 %.
    // The middle value 64 sets neither limit.
    EXPECT_NEAR (panel.getAxis (0).minimumSlider.getValue(), 20.0 / 127.0 * 100.0, 0.1);
    EXPECT_NEAR (panel.getAxis (0).maximumSlider.getValue(), 100.0 / 127.0 * 100.0, 0.1);
    EXPECT_NEAR (panel.getAxis (1).maximumSlider.getValue(), 90.0 / 127.0 * 100.0, 0.1);

    kvane::test::pressButton (panel.getResetRangeButton());
    EXPECT_EQ (panel.getAxis (0).minimumSlider.getValue(), 0.0);
    EXPECT_EQ (panel.getAxis (1).maximumSlider.getValue(), 100.0);

    // CANCEL ends a capture without touching the mapping.
    kvane::test::pressButton (panel.getCalibrateButton());
    // No controller moves between the two presses, and the range is still the full one from the
    // reset, so 100 must remain.
    kvane::test::pressButton (panel.getCancelButton());
    EXPECT_FALSE (processor.isHardwareXyRangeCaptureActive());
    EXPECT_EQ (panel.getAxis (1).maximumSlider.getValue(), 100.0);
    KorvaneAudioProcessor::getMidiXyFile().deleteFile();
}

TEST (MidiXyPanel, ControlsShowWhatTheProcessorStores)
{
    KorvaneAudioProcessor processor;
    KorvaneMidiXYPanel panel (processor);
    kvane::test::pressButton (panel.getCommonButton());
    auto& x = panel.getAxis (0);

    // 14-bit controllers list 0-31; a stored 16 stays.
    x.sourceBox.setSelectedId (3, juce::sendNotificationSync);
    // Controller 16 from the common mapping lies within the shorter list, so switching the source
    // keeps the selection.
    EXPECT_EQ (x.controllerBox.getNumItems(), 32);
    EXPECT_EQ (x.controllerBox.getText(), "16");
    // Pitch bend disables the controller list.
    x.sourceBox.setSelectedId (4, juce::sendNotificationSync);
    EXPECT_FALSE (x.controllerBox.isEnabled());
    // The list is back to its full length although it is disabled, so it no longer depends on the
    // 14-bit choice.
    EXPECT_EQ (x.controllerBox.getNumItems(), 128);
    // MIN at or above MAX stores the full range.
    x.maximumSlider.setValue (30.0, juce::sendNotificationSync);
    // Order matters: 30 is a valid maximum while the minimum is 0. Only raising the minimum to 60
    // crosses the two, and then both sliders go back to the full range instead of being swapped.
    x.minimumSlider.setValue (60.0, juce::sendNotificationSync);
    EXPECT_EQ (x.minimumSlider.getValue(), 0.0);
    EXPECT_EQ (x.maximumSlider.getValue(), 100.0);
    // Control changes above have saved the mapping, so the file is removed to keep it from the
    // next test.
    KorvaneAudioProcessor::getMidiXyFile().deleteFile();
}
