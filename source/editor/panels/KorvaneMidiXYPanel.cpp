/*
 * Edits the processor's hardware XY mapping through two identical rows of controls, one for each
 * axis, and follows its learn and range capture. refreshControls copies the mapping into the
 * controls; a change by the user makes commitControls read them back, hand the result to the
 * processor and refresh again. The processor holds the mapping, so the controls may be overwritten
 * at each refresh. While the panel shows, a timer repeats the refresh, which brings in changes
 * made outside it. Hiding or destroying the panel ends a running learn or capture.
 */
#include "editor/panels/KorvaneMidiXYPanel.h"

#include "editor/EditorVisibility.h"
#include "processor/KorvaneAudioProcessor.h"
#include "ui/KorvaneLookAndFeel.h"
#include "ui/LanguageTypography.h"
#include "ui/TextHelpers.h"
#include "ui/Translate.h"

using kvane::HardwareXyAxis;

namespace
{
// One mapped axis is enough: with X on a CC and Y off, calibration can still be started.
bool anyAxisMapped (const kvane::HardwareXyMapping& m) { return m.x.source != HardwareXyAxis::none || m.y.source != HardwareXyAxis::none; }
} // namespace

// The callbacks are in place before the controls hold any values. The refreshControls at the end
// fills them from the mapping without notifying, so building the panel stores nothing.
KorvaneMidiXYPanel::KorvaneMidiXYPanel (KorvaneAudioProcessor& p) : processor (p)
{
    setComponentID ("midi.xy.panel");
    for (int a = 0; a < 2; ++a)
    {
        auto& axis = axes[(size_t) a];
        const juce::String prefix = a == 0 ? "midi.xy.x." : "midi.xy.y.";
        axis.sourceBox.setComponentID (prefix + "source");
        // Item IDs start at 1 because JUCE keeps 0 for "nothing selected". The order has to follow
        // the numeric source constants: refreshControls selects source + 1 and commitControls
        // stores the ID minus 1, so Pitch Bend, the fourth item, stands for source 3.
        axis.sourceBox.addItemList ({ kvane::ui::translatable ("Off"), kvane::ui::translatable ("MIDI CC"), kvane::ui::translatable ("14-bit CC"),
                                      kvane::ui::translatable ("Pitch Bend"), kvane::ui::translatable ("Channel Pressure") },
                                    1);
        axis.controllerBox.setComponentID (prefix + "cc");
        axis.channelBox.setComponentID (prefix + "channel");
        // Omni has ID 1 and is stored as channel 0; channel 10 has ID 11 and is stored as 10.
        axis.channelBox.addItem ("Omni", 1);
        for (int c = 1; c <= 16; ++c)
            // catalogue: a channel number
            axis.channelBox.addItem (juce::String (c), c + 1);
        for (auto* slider : { &axis.minimumSlider, &axis.maximumSlider })
        {
            slider->setSliderStyle (juce::Slider::LinearBar);
            slider->setTextBoxStyle (juce::Slider::TextBoxLeft, false, 62, 24);
            slider->setRange (0.0, 100.0, 0.1);
            slider->setTextValueSuffix (" %");
            // Fires at each step of a drag, so the mapping follows the bar while it moves and not
            // just on release.
            slider->onValueChange = [this] { commitControls(); };
        }
        axis.minimumSlider.setComponentID (prefix + "minimum");
        axis.maximumSlider.setComponentID (prefix + "maximum");
        axis.invertToggle.setComponentID (prefix + "invert");
        axis.learnButton.setComponentID (prefix + "learn");
        for (auto* box : { &axis.sourceBox, &axis.controllerBox, &axis.channelBox })
            box->onChange = [this] { commitControls(); };
        axis.invertToggle.onClick = [this] { commitControls(); };
        // One button both arms and cancels. The axis number is captured by value, since the loop
        // variable is gone by the time of a click. If the other axis is armed, a click here arms
        // this one instead of cancelling.
        axis.learnButton.onClick = [this, a]
        {
            if (processor.getHardwareXyLearnAxis() == a)
                processor.cancelHardwareXyLearn();
            else
                processor.armHardwareXyLearn (a);
            refreshControls();
        };
        // The casts give the list a single element type; the mixed control types could not be
        // deduced without them.
        for (juce::Component* c : { (juce::Component*) &axis.sourceBox, (juce::Component*) &axis.controllerBox,
                                    (juce::Component*) &axis.channelBox, (juce::Component*) &axis.minimumSlider,
                                    (juce::Component*) &axis.maximumSlider, (juce::Component*) &axis.invertToggle,
                                    (juce::Component*) &axis.learnButton })
            addAndMakeVisible (c);
    }

    enabledToggle.setComponentID ("midi.xy.enabled");
    autoDepthToggle.setComponentID ("midi.xy.autoDepth");
    closeButton.setComponentID ("midi.xy.close");
    calibrateButton.setComponentID ("midi.xy.calibrate");
    applyButton.setComponentID ("midi.xy.apply");
    cancelButton.setComponentID ("midi.xy.cancel");
    resetRangeButton.setComponentID ("midi.xy.resetRange");
    commonButton.setComponentID ("midi.xy.common");

    enabledToggle.onClick = [this] { commitControls(); };
    autoDepthToggle.onClick = [this] { commitControls(); };
    // Hiding is all that is needed: visibilityChanged then stops the timer and ends learn and
    // capture.
    closeButton.onClick = [this] { setVisible (false); };
    calibrateButton.onClick = [this]
    {
        // Clears learn and capture, seeds empty ranges, then starts the capture.
        processor.beginHardwareXyRangeCapture();
        refreshControls();
    };
    applyButton.onClick = [this]
    {
        // The result of finishing counts as a save result, so a failure shows up in the status
        // line.
        lastSaveSucceeded = processor.finishHardwareXyRangeCapture();
        refreshControls();
    };
    cancelButton.onClick = [this]
    {
        // The button is enabled for a learn as well as a capture, so both are ended. The result of
        // the last save stays as it was.
        endLearnAndCapture();
        refreshControls();
    };
    resetRangeButton.onClick = [this]
    {
        // Starts from the current mapping so that source, controller, channel and inversion
        // survive; only the range ends change.
        auto mapping = processor.getHardwareXy().load();
        for (int a = 0; a < 2; ++a)
        {
            mapping.axis (a).minimum = 0.0f;
            mapping.axis (a).maximum = 1.0f;
        }
        lastSaveSucceeded = processor.setHardwareXyMapping (mapping, true);
        refreshControls();
    };
    commonButton.onClick = [this]
    {
        // Starts from a new mapping, not the stored one, so both axes are replaced as a whole.
        kvane::HardwareXyMapping mapping;
        mapping.enabled = true;
        mapping.autoDepth = true;
        for (int a = 0; a < 2; ++a)
        {
            auto& axis = mapping.axis (a);
            axis.source = HardwareXyAxis::controller7Bit;
            // X gets controller 16 and Y controller 17; channel 0 below is the Omni choice.
            axis.controller = 16 + a;
            axis.channel = 0;
            axis.minimum = 0.0f;
            axis.maximum = 1.0f;
            axis.inverted = false;
        }
        lastSaveSucceeded = processor.setHardwareXyMapping (mapping, true);
        refreshControls();
    };
    for (juce::Component* c : { (juce::Component*) &enabledToggle, (juce::Component*) &autoDepthToggle, (juce::Component*) &closeButton,
                                (juce::Component*) &calibrateButton, (juce::Component*) &applyButton, (juce::Component*) &cancelButton,
                                (juce::Component*) &resetRangeButton, (juce::Component*) &commonButton })
        addAndMakeVisible (c);

    refreshControls();
}

// The processor lives on after the panel, so a learn or capture started here must not be left
// running. It also has to be alive still at this point, because the panel only holds a reference
// to it.
KorvaneMidiXYPanel::~KorvaneMidiXYPanel()
{
    stopTimer();
    endLearnAndCapture();
}

// Callers run this without first asking whether a learn or a capture is active.
void KorvaneMidiXYPanel::endLearnAndCapture()
{
    processor.cancelHardwareXyLearn();
    processor.cancelHardwareXyRangeCapture();
}

// Runs on each timer tick as well as after an edit, so it must neither notify nor disturb a
// control in use. The refreshing flag backs up dontSendNotification: a callback that fired anyway
// would be turned away by commitControls and could not store half-filled controls.
void KorvaneMidiXYPanel::refreshControls()
{
    refreshing = true;
    auto& xy = processor.getHardwareXy();
    // One copy is taken for the whole pass, so both rows show the same state of the mapping.
    const auto mapping = xy.load();
    const int learnAxis = processor.getHardwareXyLearnAxis();
    const bool capturing = processor.isHardwareXyRangeCaptureActive();
    enabledToggle.setToggleState (mapping.enabled, juce::dontSendNotification);
    autoDepthToggle.setToggleState (mapping.autoDepth, juce::dontSendNotification);
    bool spansReached = true;
    for (int a = 0; a < 2; ++a)
    {
        auto& controls = axes[(size_t) a];
        const auto& axis = mapping.axis (a);
        controls.sourceBox.setSelectedId (axis.source + 1, juce::dontSendNotification);
        // A 14-bit CC pairs controller n with n + 32, so just 0 to 31 can be chosen for it; the
        // other sources get the full list of 128.
        const int count = axis.source == HardwareXyAxis::controllerPair ? 32 : 128;
        // Rebuilt only when the length differs. Otherwise the timer would empty and refill the box
        // on each tick.
        if (controls.controllerBox.getNumItems() != count)
        {
            controls.controllerBox.clear (juce::dontSendNotification);
            for (int n = 0; n < count; ++n)
                // catalogue: a controller number
                controls.controllerBox.addItem (juce::String (n), n + 1);
        }
        // Has to come after the rebuild, because clearing drops the selection. Controller 74 is ID
        // 75; in the list of 32 that ID matches no item and the box shows none.
        controls.controllerBox.setSelectedId (axis.controller + 1, juce::dontSendNotification);
        controls.channelBox.setSelectedId (axis.channel + 1, juce::dontSendNotification);
        controls.controllerBox.setEnabled (axis.source == HardwareXyAxis::controller7Bit || axis.source == HardwareXyAxis::controllerPair);
        controls.invertToggle.setToggleState (axis.inverted, juce::dontSendNotification);
        // A bar held by the mouse keeps the user's position, since a tick in the middle of a drag
        // could pull it away. The mapping holds fractions and the bar percent: 0.25 shows as 25 %.
        if (! controls.minimumSlider.isMouseButtonDown())
            controls.minimumSlider.setValue (axis.minimum * 100.0, juce::dontSendNotification);
        if (! controls.maximumSlider.isMouseButtonDown())
            controls.maximumSlider.setValue (axis.maximum * 100.0, juce::dontSendNotification);
        controls.learnButton.setButtonText (learnAxis == a ? "CANCEL" : "LEARN");
        // Each mapped axis must have covered the minimum span before Apply is enabled. An axis
        // that is off is left out, so with only X mapped the span of X decides.
        if (axis.source != HardwareXyAxis::none
            && xy.getCapturedMaximum (a) - xy.getCapturedMinimum (a) < kvane::HardwareXyController::minimumLearnSpan)
            spansReached = false;
    }
    applyButton.setEnabled (capturing && spansReached);
    cancelButton.setEnabled (capturing || learnAxis >= 0);
    calibrateButton.setEnabled (anyAxisMapped (mapping));
    refreshing = false;
    // The status line and the captured figures are painted, not held by controls, so they need a
    // repaint to follow.
    repaint();
}

// Reads both rows, whichever control changed, and lays them over the loaded mapping. The refresh
// at the end shows what the processor holds after the store.
void KorvaneMidiXYPanel::commitControls()
{
    if (refreshing)
        return;
    auto mapping = processor.getHardwareXy().load();
    mapping.enabled = enabledToggle.getToggleState();
    mapping.autoDepth = autoDepthToggle.getToggleState();
    for (int a = 0; a < 2; ++a)
    {
        const auto& controls = axes[(size_t) a];
        auto& axis = mapping.axis (a);
        axis.source = controls.sourceBox.getSelectedId() - 1;
        // A box with nothing selected reports ID 0; the clamp turns that into controller or
        // channel 0 instead of -1.
        axis.controller = juce::jmax (0, controls.controllerBox.getSelectedId() - 1);
        axis.channel = juce::jmax (0, controls.channelBox.getSelectedId() - 1);
        axis.inverted = controls.invertToggle.getToggleState();
        // The bars move in steps of 0.1 %, so a stored 0.12345 shows as 12.3 and goes back as
        // 0.123, even when another control caused the commit.
        axis.minimum = (float) (controls.minimumSlider.getValue() / 100.0);
        axis.maximum = (float) (controls.maximumSlider.getValue() / 100.0);
    }
    lastSaveSucceeded = processor.setHardwareXyMapping (mapping, true);
    refreshControls();
}

// The first match wins. A failed save outranks the rest and stays until a later store or finished
// capture succeeds; then come learn and capture. The texts are returned in English and translated
// when painted.
juce::String KorvaneMidiXYPanel::getStatusText() const
{
    if (! lastSaveSucceeded)
        return kvane::ui::translatable ("Could not save the preference.");
    const int learnAxis = processor.getHardwareXyLearnAxis();
    if (learnAxis == 0)
        return kvane::ui::translatable ("Move the pad horizontally.");
    if (learnAxis == 1)
        return kvane::ui::translatable ("Move the pad vertically.");
    if (processor.isHardwareXyRangeCaptureActive())
        return kvane::ui::translatable ("Move through all corners, then apply.");
    return kvane::ui::translatable ("Controls the current XY scene. Settings survive preset changes.");
}

void KorvaneMidiXYPanel::visibilityChanged()
{
    if (kvane::editor::isVisibleInHierarchy (*this))
    {
        // Refreshes at once, so the panel does not open with old values until the first tick. 125
        // ms gives eight ticks a second.
        refreshControls();
        startTimer (125);
    }
    else
    {
        stopTimer();
        endLearnAndCapture();
    }
}

// The sliders keep their own copies of these colours, so they have to be set again when the theme
// changes. Under another look-and-feel they keep what they had.
void KorvaneMidiXYPanel::lookAndFeelChanged()
{
    // The range bars' figures stand on the bar's own fill: the theme's
    // primary text reads on it in light and dark themes alike.
    if (const auto* lf = dynamic_cast<const KorvaneLookAndFeel*> (&getLookAndFeel()))
        for (auto& axis : axes)
            for (auto* slider : { &axis.minimumSlider, &axis.maximumSlider })
            {
                slider->setColour (juce::Slider::textBoxTextColourId, lf->getPalette().textPrimary);
                slider->setColour (juce::Slider::trackColourId, lf->getPalette().accent0.withAlpha (0.35f));
            }
}

// All positions are fixed except the close button, which follows the width. paint repeats the same
// columns and rows for its labels, so a control and its label must be moved together. The rows end
// at x = 606.
void KorvaneMidiXYPanel::resized()
{
    const int w = getWidth();
    closeButton.setBounds (w - 38, 12, 26, 24);
    enabledToggle.setBounds (20, 55, 140, 28);
    autoDepthToggle.setBounds (178, 55, 150, 28);
    for (int a = 0; a < 2; ++a)
    {
        auto& c = axes[(size_t) a];
        // The Y row sits 98 below the X row: its source box is at 118 + 98 = 216.
        const int r = 98 * a;
        c.sourceBox.setBounds (40, 118 + r, 145, 27);
        c.controllerBox.setBounds (193, 118 + r, 63, 27);
        c.channelBox.setBounds (264, 118 + r, 77, 27);
        c.invertToggle.setBounds (350, 118 + r, 100, 27);
        c.learnButton.setBounds (460, 118 + r, 146, 27);
        c.minimumSlider.setBounds (75, 152 + r, 205, 25);
        c.maximumSlider.setBounds (356, 152 + r, 250, 25);
    }
    calibrateButton.setBounds (20, 337, 112, 28);
    applyButton.setBounds (140, 337, 78, 28);
    cancelButton.setBounds (226, 337, 90, 28);
    resetRangeButton.setBounds (324, 337, 133, 28);
    commonButton.setBounds (465, 337, 141, 28);
}

void KorvaneMidiXYPanel::paint (juce::Graphics& g)
{
    const auto* lf = dynamic_cast<const KorvaneLookAndFeel*> (&getLookAndFeel());
    if (lf == nullptr)
        return;
    const auto& palette = lf->getPalette();
    const int w = getWidth();
    const auto bounds = getLocalBounds().toFloat();
    g.setColour (palette.inset);
    g.fillRoundedRectangle (bounds, 6.0f);
    g.setColour (palette.outlineStrong);
    g.drawRoundedRectangle (bounds.reduced (0.5f), 6.0f, 1.0f);

    // Sets colour and font at each call, because other drawing between the calls changes both.
    const auto line = [&g] (const juce::String& marked, juce::Rectangle<int> area, juce::Colour colour, float height, bool bold)
    {
        g.setColour (colour);
        g.setFont (kvane::ui::fontForLanguage (height, bold ? juce::Font::bold : juce::Font::plain));
        // catalogue: the callers pass marked texts
        kvane::ui::drawLocalisedText (g, marked, area, juce::Justification::centredLeft);
    };
    line (kvane::ui::translatable ("MIDI XY"), { 20, 15, w - 70, 27 }, palette.textPrimary, 16.0f, true);
    line (kvane::ui::translatable ("Source"), { 40, 91, 145, 22 }, palette.textSecondary, 11.0f, false);
    line (kvane::ui::translatable ("CC"), { 193, 91, 63, 22 }, palette.textSecondary, 11.0f, false);
    line (kvane::ui::translatable ("CHANNEL"), { 264, 91, 90, 22 }, palette.textSecondary, 11.0f, false);
    auto& xy = processor.getHardwareXy();
    const bool capturing = processor.isHardwareXyRangeCaptureActive();
    for (int a = 0; a < 2; ++a)
    {
        const int r = 98 * a;
        g.setColour (palette.textPrimary);
        g.setFont (kvane::ui::fontForLanguage (14.0f, juce::Font::bold));
        g.drawText (a == 0 ? "X" : "Y", juce::Rectangle<int> (18, 118 + r, 20, 27), juce::Justification::centred);
        line (kvane::ui::translatable ("MIN"), { 40, 152 + r, 35, 25 }, palette.textSecondary, 11.0f, false);
        line (kvane::ui::translatable ("MAX"), { 316, 152 + r, 38, 25 }, palette.textSecondary, 11.0f, false);
        if (capturing)
        {
            // A minimum above the maximum means that nothing has been captured yet, and shows as
            // "--". A capture from 0.031 to 0.968 reads "3.1 - 96.8 %".
            const float lo = xy.getCapturedMinimum (a), hi = xy.getCapturedMaximum (a);
            const auto range = lo <= hi ? juce::String (lo * 100.0f, 1) + " - " + juce::String (hi * 100.0f, 1) + " %" : juce::String ("--");
            g.setColour (palette.accent0);
            g.setFont (kvane::ui::fontForLanguage (11.0f, juce::Font::plain));
            kvane::ui::drawScaledFittedText (g, range, { 350, 174 + r, 256, 20 },
                                             kvane::ui::justificationForText (range, juce::Justification::centredLeft), 1, 0.72f);
        }
    }
    // Set again for the two texts below, as the loop leaves its own colour and font behind.
    g.setColour (palette.textSecondary);
    g.setFont (kvane::ui::fontForLanguage (11.0f, juce::Font::plain));
    // catalogue: marked in getStatusText
    kvane::ui::drawLocalisedFittedText (g, getStatusText(), { 20, 303, w - 40, 30 }, juce::Justification::centredLeft, 2, 0.72f);
    kvane::ui::drawLocalisedFittedText (g, "Enable MIDI input in your host or standalone audio settings.", { 20, 380, w - 40, 30 },
                                        juce::Justification::centredLeft, 2, 0.72f);
}
