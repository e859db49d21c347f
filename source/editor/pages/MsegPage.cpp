// The MSEG page: construction, layout, painting and the parameter bindings.
// The refresh and the handlers that write parameters are in mseg/MsegPageSync.cpp.

#include "editor/pages/MsegPage.h"

#include "editor/pages/mseg/MsegGraph.h"
#include "processor/KorvaneAudioProcessor.h"
#include "ui/ComponentProperties.h"
#include "ui/LanguageTypography.h"
#include "ui/Translate.h"

using kvane::ui::translatable;
using Box = MsegPageControls::Box;
using Binding = MsegPageControls::Binding;

namespace
{
// Indexed by the Box values, as is boxIds below: entry i captions box i, and the constructor reads
// both tables for i from 0 up to Box::numBoxes. A new box therefore needs an entry at the same
// position in both.
const char* const boxCaptionTexts[] { translatable ("MODE"),      translatable ("CLOCK"),    translatable ("SYNC RATE"),
                                      translatable ("TRIGGER"),   translatable ("SCOPE"),    translatable ("POLARITY"),
                                      translatable ("POINTS"),    translatable ("GRID"),     translatable ("LOOP START"),
                                      translatable ("LOOP END"),  translatable ("SUSTAIN"),  translatable ("SEGMENT"),
                                      translatable ("TYPE") };
const char* const boxIds[] { "mseg.mode",     "mseg.rateMode", "mseg.syncRate", "",          "mseg.scope",
                             "",              "mseg.pointCount", "",            "mseg.loopStart", "mseg.loopEnd",
                             "mseg.sustain",  "mseg.segment",  "mseg.segmentType" };
// The position of a name fixes its item ID, which is the index plus one: "1/4" at index 4 gets ID
// 5 and "8 Bars" at index 9 gets ID 10. The names are not sorted by length, and sorting them would
// give existing IDs a different rate.
const char* const syncRateNames[] { translatable ("4 Bars"), translatable ("2 Bars"), translatable ("1 Bar"),
                                    translatable ("1/2"),    translatable ("1/4"),    translatable ("1/8"),
                                    translatable ("1/16"),   translatable ("1/8T"),   translatable ("1/16T"),
                                    translatable ("8 Bars"), translatable ("16 Bars"), translatable ("1/32"),
                                    translatable ("1/64") };

// Shared set-up for the four knobs. A drag of 240 pixels, sideways or up and down, sweeps the full
// range. The mouse wheel is switched off so that scrolling over a knob leaves its value alone.
// Ranges are not set here.
void setupKnob (kvane::ui::ParameterSlider& knob, juce::AudioProcessorValueTreeState& tree)
{
    knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    knob.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 82, 20);
    knob.setMouseDragSensitivity (240);
    knob.setScrollWheelEnabled (false);
    knob.setWantsKeyboardFocus (true);
    knob.setParameterTree (&tree);
}

void setupCaption (juce::Label& label, const juce::String& text)
{
    // catalogue: the captions are marked where they are defined
    label.setText (text, juce::dontSendNotification);
    // Clicks pass through the caption to whatever lies under it.
    label.setJustificationType (juce::Justification::centred);
    label.setInterceptsMouseClicks (false, false);
}

// The segment and point selectors' items read their word in the language of
// the moment, and are written again after a change of language (refreshTexts).
juce::String segmentItemText (int n)
{
    return kvane::ui::translate ("SEG") + " " + juce::String (n); // catalogue: translated with its number
}

juce::String pointItemText (int n)
{
    return kvane::ui::translate ("POINT") + " " + juce::String (n); // catalogue: translated with its number
}

// The item ID equals the number shown, so the IDs start at 1. ComboBox reserves ID 0 for "nothing
// selected", so it cannot be used for an item.
void addNumberItems (juce::ComboBox& box, int count)
{
    for (int i = 1; i <= count; ++i)
        box.addItem (juce::String (i), i); // catalogue: a number
}
} // namespace

// Builds the page in a fixed order: items, ranges and IDs first, then the graph, then the child
// components, and last the handlers and bindings. Binding comes at the end because it selects
// items, attaches controls and calls into the graph, so these must exist by then.
KorvaneMsegEditor::KorvaneMsegEditor (KorvaneAudioProcessor& p)
    : processor (p), parameters (p.getParameterTree())
{
    setComponentID ("mseg.editor");
    auto& c = controls;

    background.setHeading ("MSEG / CURVE STUDIO", "Shape multi-segment envelopes, edit points and build loops.");
    // A faint glow of accent 1 under the heading; like the graph, the page
    // still shows itself in the default theme under a foreign look-and-feel.
    background.setGlow (KorvanePageBackground::Glow { 0.58f, 80.0f, 0.78f, 430.0f, 1, 0.026f });
    background.setPaintsWithoutProductLookAndFeel (true);
    // Added before the other children, so it is painted beneath them.
    addAndMakeVisible (background);

    c.title.setText ("MSEG EDITOR", juce::dontSendNotification);
    c.title.setFont (kvane::ui::fontForLanguage (19.0f, juce::Font::bold));
    c.description.setText ("Up to 32 points. Drag nodes vertically; drag horizontally for custom timing. Loop, One Shot and "
                           "Poly Envelope modes share the same modulation matrix source.",
                           juce::dontSendNotification);
    c.description.setJustificationType (juce::Justification::centredLeft);

    c.msegSelector.setComponentID ("mseg.selector");
    c.msegSelector.addItem ("MSEG 1", 1);
    c.msegSelector.addItem ("MSEG 2", 2);
    c.msegSelector.setSelectedId (1, juce::dontSendNotification);

    auto& b = c.boxes;
    b[Box::mode].addItemList ({ translatable ("One Shot"), translatable ("Loop"), translatable ("Envelope") }, 1);
    b[Box::clock].addItemList ({ translatable ("Free"), translatable ("Sync") }, 1);
    // The ID is the table index plus one, which gives IDs 1 to 13.
    for (int i = 0; i < (int) std::size (syncRateNames); ++i)
        b[Box::syncRate].addItem (syncRateNames[i], i + 1);
    b[Box::trigger].addItemList ({ translatable ("Off"), translatable ("Note"), translatable ("Transport") }, 1);
    b[Box::scope].addItemList ({ translatable ("Global"), translatable ("Poly") }, 1);
    b[Box::polarity].addItemList ({ translatable ("Bipolar"), translatable ("Unipolar") }, 1);
    // Here the ID is one less than the number shown, because the list begins at 2 points: "2" has
    // ID 1 and "32" has ID 31. Code that turns an ID into a point count has to add one, unlike for
    // the loop and sustain boxes, whose ID is the number itself.
    for (int i = 2; i <= 32; ++i)
        b[Box::points].addItem (juce::String (i), i - 1); // catalogue: a number
    b[Box::grid].addItemList ({ translatable ("Off"), translatable ("1/4"), translatable ("1/8"), translatable ("1/16"),
                                translatable ("1/32") },
                              1);
    addNumberItems (b[Box::loopStart], 32);
    addNumberItems (b[Box::loopEnd], 32);
    addNumberItems (b[Box::sustain], 32);
    // 32 points enclose 31 segments, so this list is one shorter than the point selector's.
    for (int i = 1; i <= 31; ++i)
        b[Box::segment].addItem (segmentItemText (i), i); // catalogue: translated with its number
    b[Box::segment].setSelectedId (1, juce::dontSendNotification);
    b[Box::segmentType].addItemList ({ translatable ("Smooth"), translatable ("Linear"), translatable ("Step") }, 1);
    for (int i = 1; i <= 32; ++i)
        c.pointSelector.addItem (pointItemText (i), i); // catalogue: translated with its number
    c.pointSelector.setSelectedId (1, juce::dontSendNotification);
    c.pointSelector.setComponentID ("mseg.pointSelector");
    for (int i = 0; i < Box::numBoxes; ++i)
    {
        b[(size_t) i].setComponentID (boxIds[i]);
        setupCaption (c.boxCaptions[(size_t) i], boxCaptionTexts[i]);
    }

    // Passes the parameter tree to the four knobs alike; the time knob gives it up again further
    // down.
    for (auto* knob : { &c.duration, &c.curve, &c.pointTime, &c.pointValue })
        setupKnob (*knob, parameters);
    c.duration.setComponentID ("mseg.duration");
    c.duration.setTitle ("DURATION");
    // The duration and point time knobs are not attached through rebind, so their ranges are fixed
    // here. The curve and point value knobs are attached there and get no range in this
    // constructor.
    c.duration.setRange (10.0, 60000.0, 0.1);
    // Puts 2000 ms at the middle of the knob's travel. On a linear scale from 10 to 60000 ms the
    // middle would be about 30 seconds, leaving little travel for short times.
    c.duration.setSkewFactorFromMidPoint (2000.0);
    c.duration.setTextValueSuffix (" ms");
    c.curve.setComponentID ("mseg.segmentCurve");
    c.curve.setTitle ("CURVE");
    c.curve.setTextValueSuffix (" %");
    c.pointTime.setComponentID ("mseg.pointTime");
    c.pointTime.setTitle ("Point time");
    // Percent of the cycle, in steps of a thousandth of a percent.
    c.pointTime.setRange (0.0, 100.0, 0.001);
    c.pointTime.setTextValueSuffix (" %");
    c.pointTime.setTooltip ("Point position within the cycle. Interior points stay between their neighbours; the first and "
                            "last times are fixed.");
    // The graph's edit groups the time knob's drags and flushes the tree itself.
    c.pointTime.setParameterTree (nullptr);
    c.pointValue.setComponentID ("mseg.pointValue");
    c.pointValue.setTitle ("Point value");
    c.pointValue.setTextValueSuffix (" %");
    c.pointValue.setTooltip ("Value of the selected point. Click the numeric field for precise entry.");

    setupCaption (c.durationCaption, translatable ("DURATION"));
    setupCaption (c.curveCaption, translatable ("CURVE"));
    setupCaption (c.selectedPointCaption, translatable ("SELECTED POINT"));
    setupCaption (c.timeCaption, translatable ("TIME"));
    setupCaption (c.valueCaption, translatable ("VALUE"));
    c.selection.setComponentID ("mseg.selection");
    c.selection.setJustificationType (juce::Justification::centredLeft);
    c.selection.setFont (kvane::ui::fontForLanguage (12.0f, juce::Font::plain));
    // Numbers and point names change with every refresh: shown as composed.
    c.selection.getProperties().set (kvane::ui::props::kvaneLiteralText, true);

    // Has to exist before bindControls runs, because bindPointControls calls endEdit on it without
    // a null check, as do the layout, visibility and timer code.
    graph = std::make_unique<Graph> (parameters);

    addAndMakeVisible (c.title);
    addAndMakeVisible (c.description);
    addAndMakeVisible (c.msegSelector);
    for (auto& box : b)
        addAndMakeVisible (box);
    addAndMakeVisible (c.duration);
    addAndMakeVisible (c.curve);
    addAndMakeVisible (*graph);
    addAndMakeVisible (c.pointSelector);
    addAndMakeVisible (c.pointTime);
    addAndMakeVisible (c.pointValue);
    addAndMakeVisible (c.selectedPointCaption);
    addAndMakeVisible (c.timeCaption);
    addAndMakeVisible (c.valueCaption);
    addAndMakeVisible (c.selection);
    for (auto& caption : c.boxCaptions)
        addAndMakeVisible (caption);
    addAndMakeVisible (c.durationCaption);
    addAndMakeVisible (c.curveCaption);

    // The handlers are in place before the first binding, so the selections made while binding are
    // sent without notification and under the updating flag.
    installHandlers();
    bindControls();
}

// Stops the timer first, so that no refresh can run on a page half taken down. The bindings go
// next, while their controls and the parameter tree still exist, and the graph goes last.
KorvaneMsegEditor::~KorvaneMsegEditor()
{
    stopTimer();
    for (int i = Binding::numBindings - 1; i >= 0; --i)
    {
        // A slot stays empty when its parameter was not found, so the pointer passed here can be
        // null. The release comes before the reset because it needs the binding to be alive.
        kvane::ui::releaseParameterControl (controls.bindings[(size_t) i].get());
        controls.bindings[(size_t) i].reset();
    }
    graph.reset();
}

//==============================================================================
bool KorvaneMsegEditor::hasParameter (const juce::String& suffix) const
{
    // The suffix is the parameter ID without the prefix of the selected MSEG, such as "Curve1" or
    // "LoopStart".
    return parameters.getParameter (getParameterPrefix() + suffix) != nullptr;
}

// Returns the value in the parameter's own units, not the normalised 0 to 1 that getValue gives.
// If there is no such parameter, the caller's fallback comes back unchanged.
float KorvaneMsegEditor::readValue (const juce::String& suffix, float missing) const
{
    if (auto* p = parameters.getParameter (getParameterPrefix() + suffix))
        return p->convertFrom0to1 (p->getValue());
    return missing;
}

// Moves one binding slot to another parameter. The old binding is released and destroyed before
// the new one is made, so a control is not tied to two parameters at once. The kind of attachment
// follows from the control's actual type; a control that is neither a slider nor a combo box
// leaves the slot empty.
void KorvaneMsegEditor::rebind (int binding, const juce::String& suffix, juce::Component& control)
{
    auto& slot = controls.bindings[(size_t) binding];
    kvane::ui::releaseParameterControl (slot.get());
    slot.reset();
    const auto id = getParameterPrefix() + suffix;
    if (parameters.getParameter (id) == nullptr)
        return; // the control stays usable but writes nowhere
    if (auto* slider = dynamic_cast<juce::Slider*> (&control))
        slot = kvane::ui::attachParameterSlider (parameters, id, *slider);
    else if (auto* box = dynamic_cast<juce::ComboBox*> (&control))
        slot = kvane::ui::attachComboBox (parameters, id, *box);
}

// Points the page at the MSEG given by msegIndex and starts again at its first segment and point.
// The updating flag stays raised through the final refresh. bindSegmentControls raises it again,
// and since the setter restores the previous value, the flag is still true when that call returns.
void KorvaneMsegEditor::bindControls()
{
    const juce::ScopedValueSetter<bool> guard (updating, true);
    auto& c = controls;
    auto& b = c.boxes;

    // The first MSEG uses accent 6 and the other accent 2. updateBackground makes the same choice
    // for the backdrop, so the two must be changed together.
    const int accent = msegIndex == 0 ? 6 : 2;
    for (juce::Component* control : { (juce::Component*) &c.duration, (juce::Component*) &c.pointTime,
                                       (juce::Component*) &c.pointValue, (juce::Component*) &c.curve,
                                       (juce::Component*) &c.msegSelector, (juce::Component*) &b[Box::mode],
                                       (juce::Component*) &b[Box::trigger], (juce::Component*) &b[Box::syncRate],
                                       (juce::Component*) &b[Box::points], (juce::Component*) &c.pointSelector,
                                       (juce::Component*) &b[Box::segment] })
        control->getProperties().set (kvane::ui::props::accentRole, accent);

    // These seven suffixes do not depend on the selected segment or point. Mode, trigger, sync
    // rate, point count and duration get no binding here.
    rebind (Binding::clockBinding, "RateMode", b[Box::clock]);
    rebind (Binding::scopeBinding, "Scope", b[Box::scope]);
    rebind (Binding::polarityBinding, "Polarity", b[Box::polarity]);
    rebind (Binding::gridBinding, "Grid", b[Box::grid]);
    rebind (Binding::loopStartBinding, "LoopStart", b[Box::loopStart]);
    rebind (Binding::loopEndBinding, "LoopEnd", b[Box::loopEnd]);
    rebind (Binding::sustainBinding, "SustainPoint", b[Box::sustain]);

    // The selections count from 0 while the selectors' item IDs count from 1, so index 0 goes with
    // ID 1. Both are reset before the segment and point controls are bound, because those build
    // their parameter IDs from them.
    selectedSegment = 0;
    selectedPoint = 0;
    b[Box::segment].setSelectedId (1, juce::dontSendNotification);
    c.pointSelector.setSelectedId (1, juce::dontSendNotification);
    updateBackground();

    bindSegmentControls();
    bindPointControls();
    refreshControls();
}

// Attaches the curve knob and the type box to the selected segment. The index counts from 0 and
// the parameter names from 1, so selectedSegment 4 binds "Curve5" and "SegmentType5".
void KorvaneMsegEditor::bindSegmentControls()
{
    const juce::ScopedValueSetter<bool> guard (updating, true);
    // Discards a number still being typed, which would otherwise be applied to the newly selected
    // segment.
    controls.curve.hideTextBox (true);
    rebind (Binding::curveBinding, "Curve" + juce::String (selectedSegment + 1), controls.curve);
    rebind (Binding::segmentTypeBinding, "SegmentType" + juce::String (selectedSegment + 1),
            controls.boxes[Box::segmentType]);
}

// Moves the point controls to the selected point. An edit still open in the graph is ended first,
// and half-typed numbers are dropped, so neither carries over to the new point. Only the value
// knob gets a binding; for the time knob just the default to return to is updated.
void KorvaneMsegEditor::bindPointControls()
{
    graph->endEdit();
    controls.pointTime.hideTextBox (true);
    controls.pointValue.hideTextBox (true);
    rebind (Binding::pointValueBinding, "Point" + juce::String (selectedPoint + 1), controls.pointValue);
    // A double-click or an Alt-click on the time knob returns it to this point's default time,
    // converted from the normalised default.
    if (auto* time = parameters.getParameter (getParameterPrefix() + "Time" + juce::String (selectedPoint + 1)))
        controls.pointTime.setDoubleClickReturnValue (true, time->convertFrom0to1 (time->getDefaultValue()),
                                                      juce::ModifierKeys::altModifier);
}

//==============================================================================
void KorvaneMsegEditor::updateBackground()
{
    // The page's own backdrop, header and the two sections, in the selected MSEG's accent.
    const int w = getWidth(), h = getHeight();
    const int accent = msegIndex == 0 ? 6 : 2;
    background.setAccentIndex (accent);
    // The sizes are clamped because this also runs from the constructor, before the page has a
    // size: with a width of 0, w - 40 would be negative. The second section ends 40 pixels above
    // the bottom edge, so at a height of 900 it spans y 270 to 860.
    background.setSections ({ { { 20, 70, juce::jmax (0, w - 40), 190 }, translatable ("GENERATOR"),
                                translatable ("MODE / CLOCK / TRIGGER / SCOPE / POLARITY / POINTS"), accent, true },
                              { { 20, 270, juce::jmax (0, w - 40), juce::jmax (0, h - 310) }, translatable ("CURVE EDITOR"),
                                translatable ("2-32 POINTS / CUSTOM TIME / LOOP / SUSTAIN / SEGMENT TYPE"), accent, true } });
}

void KorvaneMsegEditor::refreshTexts()
{
    kvane::ui::rewriteItemTexts (controls.boxes[Box::segment], segmentItemText);
    kvane::ui::rewriteItemTexts (controls.pointSelector, pointItemText);
}

void KorvaneMsegEditor::resized()
{
    auto& c = controls;
    const int w = getWidth(), h = getHeight();
    background.setBounds (getLocalBounds());
    updateBackground();
    // Both labels are children of the page but are hidden at each layout; the background carries
    // the heading.
    c.title.setVisible (false);
    c.description.setVisible (false);

    // The rows start under the GENERATOR header band (y 70 to 102): its title,
    // mirrored in a right-to-left language, runs over the captions' columns.
    c.msegSelector.setBounds (34, 122, 125, 28);
    // The 202 pixels are the 168 left of the first column plus a right margin of 34. At a width of
    // 1600 a column is 1398 / 6 = 233 pixels wide.
    const int column = (w - 202) / 6;
    // The boxes from mode to sustain fill two rows of six columns; segment and type sit in the
    // bottom row instead. With 233-pixel columns, sustain (index 10) lands in column 4 of row 1,
    // at x 1100 and y 185.
    for (int i = 0; i <= Box::sustain; ++i)
    {
        const int x = 168 + (i % 6) * column, row = i / 6;
        c.boxCaptions[(size_t) i].setBounds (x, 104 + 63 * row, column - 5, 18);
        c.boxes[(size_t) i].setBounds (x, 122 + 63 * row, column - 5, 28);
    }
    c.durationCaption.setBounds (34, 159, 125, 18);
    c.duration.setBounds (34, 176, 125, 78);
    // Ends at h - 151, ten pixels above the highest captions of the bottom row. At a height of 467
    // or less the graph has no height left.
    graph->setBounds (40, 316, juce::jmax (0, w - 80), juce::jmax (0, h - 467));

    // Reference line of the bottom row, 105 pixels above the lower edge but not above y 350, so on
    // a very low page the row keeps clear of the generator section. At a height of 900 it is 795,
    // and the knobs span y 775 to 853.
    const int b = juce::jmax (350, h - 105);
    c.selectedPointCaption.setBounds (44, b - 32, 130, 18);
    c.pointSelector.setBounds (44, b - 12, 130, 28);
    c.timeCaption.setBounds (189, b - 36, 115, 18);
    c.pointTime.setBounds (189, b - 20, 115, 78);
    c.valueCaption.setBounds (314, b - 36, 115, 18);
    c.pointValue.setBounds (314, b - 20, 115, 78);
    c.boxCaptions[Box::segment].setBounds (474, b - 32, 145, 18);
    c.boxes[Box::segment].setBounds (474, b - 12, 145, 28);
    c.boxCaptions[Box::segmentType].setBounds (629, b - 32, 145, 18);
    c.boxes[Box::segmentType].setBounds (629, b - 12, 145, 28);
    c.curveCaption.setBounds (784, b - 36, 115, 18);
    c.curve.setBounds (784, b - 20, 115, 78);
    // Takes the rest of the row up to 49 pixels from the right edge, but at least 100 pixels.
    c.selection.setBounds (929, b - 32, juce::jmax (100, w - 978), 82);
}

void KorvaneMsegEditor::visibilityChanged()
{
    // The page tabs show and hide the page itself; the window around it may
    // come and go without telling the page, so the page's own flag decides.
    if (isVisible())
    {
        // Refreshes at once, so the page does not show old values until the first timer tick 50 ms
        // later.
        refreshControls();
        startTimerHz (20);
        return;
    }
    stopTimer();
    // Hiding the page can interrupt a drag or a number being typed, so the graph's edit is closed
    // and the text in the two point fields is discarded.
    graph->endEdit();
    controls.pointTime.hideTextBox (true);
    controls.pointValue.hideTextBox (true);
}

// Runs 20 times a second while the page is visible. The controls are refreshed before the graph is
// asked to check for changes.
void KorvaneMsegEditor::timerCallback()
{
    refreshControls();
    graph->repaintIfChanged();
}
