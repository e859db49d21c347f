// The ARP / SEQ page ("ARP / CHORD / SEQUENCER"): the arpeggiator, chord
// memory and the 32-step six-lane sequencer with its pattern clipboard and
// eight banks. Every value is a parameter; the pattern operations are the
// processor's, each its own named undo step.

#include "editor/KorvaneAudioProcessorEditor.h"
#include "editor/EditorVisibility.h"
#include "editor/PageBuilding.h"

#include "processor/KorvaneAudioProcessor.h"
#include "processor/SceneQueries.h"
#include "ui/ComponentProperties.h"
#include "ui/InterfaceLanguage.h"
#include "ui/LanguageTypography.h"
#include "ui/TextHelpers.h"
#include "ui/Translate.h"

namespace
{
using namespace kvane::editor::arpseq;

// This page's entry in the editor's page backgrounds.
constexpr int arpSeqBackground = 6;

// choiceTable gives the length of these lists as a number, so a label added here needs its count
// raised there as well.
const char* const offOn[] { kvane::ui::translatable ("Off"), kvane::ui::translatable ("On") };
const char* const arpModes[] { kvane::ui::translatable ("Up"), kvane::ui::translatable ("Down"), kvane::ui::translatable ("Up/Down"),
                               kvane::ui::translatable ("Random"), kvane::ui::translatable ("Order") };
// Note values are the same in every language.
const char* const rates[] { "1/4", "1/8", "1/16", "1/32", "1/8T", "1/16T" };

// One captioned combo box. Row i of choiceTable fills a.choices[i], a.choiceCaptions[i] and
// a.bindings[i], and takes its place from choiceCells[i].
struct Choice
{
    const char* caption;
    const char* parameterId;
    juce::StringArray items;
};
const Choice choiceTable[] {
    { kvane::ui::translatable ("ARP"), "arpEnabled", juce::StringArray (offOn, 2) },
    { kvane::ui::translatable ("MODE"), "arpMode", juce::StringArray (arpModes, 5) },
    { kvane::ui::translatable ("RATE"), "arpRate", juce::StringArray (rates, 6) },
    { kvane::ui::translatable ("CHORD"), "chordEnabled", juce::StringArray (offOn, 2) },
    { kvane::ui::translatable ("SEQUENCER"), "seqEnabled", juce::StringArray (offOn, 2) },
    { kvane::ui::translatable ("SEQ RATE"), "seqRate", juce::StringArray (rates, 6) },
};
// In the order of choiceTable, as x, y, width and height. Cell 3, CHORD, stands apart at x = 884
// beside the chord dials, and cells 4 and 5 drop to y = 296 with the sequencer controls.
// Reordering one table alone puts a box in another's place.
const juce::Rectangle<int> choiceCells[] { { 34, 116, 128, 94 }, { 166, 116, 144, 94 }, { 314, 116, 128, 94 },
                                           { 884, 116, 118, 94 }, { 32, 296, 130, 64 },  { 166, 296, 130, 64 } };

// One captioned rotary control; the suffix carries its own leading space, or is empty for plain
// counts.
struct Dial
{
    const char* caption;
    const char* suffix;
    const char* parameterId;
};
// Besides matching dialCells, two positions have a meaning in setupArpSeqPage(): row 0 gets the
// tempo tooltip and row lengthDial gets the "seq.length" component ID.
const Dial dialTable[] {
    { kvane::ui::translatable ("TEMPO"), " BPM", "performanceTempoBpm" }, { kvane::ui::translatable ("OCT"), "", "arpOctaves" },
    { kvane::ui::translatable ("GATE"), " %", "arpGate" },                { kvane::ui::translatable ("SWING"), " %", "arpSwing" },
    { kvane::ui::translatable ("TRANS"), " st", "chordTranspose" },       { "I1", " st", "chordInterval1" },
    { "I2", " st", "chordInterval2" },                                   { "I3", " st", "chordInterval3" },
    { "I4", " st", "chordInterval4" },                                   { kvane::ui::translatable ("LENGTH"), "", "seqLength" },
};
// The index of the LENGTH row in dialTable; it has to move with that row.
constexpr int lengthDial = 9;
// In the order of dialTable: four arpeggiator dials, five chord dials, then LENGTH, which starts
// at x = 300, just right of the SEQ RATE box that ends at 296.
const juce::Rectangle<int> dialCells[] { { 450, 114, 98, 122 },  { 550, 114, 88, 122 },  { 640, 114, 98, 122 }, { 740, 114, 98, 122 },
                                         { 1006, 114, 110, 122 }, { 1124, 114, 108, 122 }, { 1232, 114, 108, 122 },
                                         { 1340, 114, 108, 122 }, { 1448, 114, 108, 122 }, { 300, 294, 96, 66 } };

// findColour also sees a colour that comes from the look and feel, so a label already showing the
// right one gets no override of its own.
void setSecondary (juce::Label& label, juce::Colour colour)
{
    if (label.findColour (juce::Label::textColourId) != colour)
        label.setColour (juce::Label::textColourId, colour);
}
} // namespace

// Builds the page once: it fills the controls, binds them to their parameters and installs the
// callbacks. A second call would add the combo box items again. Positions come from
// layoutArpSeqPage(), and the texts with a number inside from applyArpSeqTexts(), called at the
// end when the controls exist.
void KorvaneAudioProcessorEditor::setupArpSeqPage()
{
    auto& tree = korvaneProcessor.getParameterTree();
    auto& a = arpSeq;

    a.modTargets.setComponentID ("seq.modTargets");
    a.modTargets.setTooltip ("Assign the per-step MOD lane through Macro 8 to any destination supported by the modulation matrix.");
    a.modTargets.onClick = [this] {
        auto& p = performance;
        // The index counts from 0, so 7 is the Macro 8 named in the tooltip. It is set before the
        // refresh calls below, which are to show this macro.
        p.selectedMacroIndex = 7;
        // Without a notification the button's own callback doesn't run, which is why the
        // assignments and the edit mode are refreshed by hand before the page is shown.
        p.configure.setToggleState (true, juce::dontSendNotification);
        // An armed CLEAR ASSIGNMENTS belonged to the macro shown before.
        endClearAssignmentsArming();
        refreshMacroAssignments (true);
        updateMacroEditMode();
        showPage (performancePageIndex);
    };
    arpSeqPage.addAndMakeVisible (a.modTargets);

    a.stepPage.setComponentID ("seq.page");
    a.selection.setComponentID ("seq.selection");
    a.selection.setFont (kvane::ui::fontForLanguage (11.0f, juce::Font::plain));
    a.selection.setJustificationType (juce::Justification::centredLeft);
    a.selection.getProperties().set (kvane::ui::props::kvaneLiteralText, true); // composed from translated pieces

    pageBackgrounds[arpSeqBackground].setHeading ("ARP / CHORD / SEQUENCER",
                                                  "Tempo-synced performance generation, chord memory, pattern workflow and 32-step modulation sequencing.");
    arpSeqPage.addAndMakeVisible (pageBackgrounds[arpSeqBackground]);

    // The frames are tinted backdrops for the step columns. They are added before the step
    // controls, so JUCE draws them behind, and they let mouse clicks through.
    for (auto& frame : a.groupFrames)
    {
        frame.setInterceptsMouseClicks (false, false);
        arpSeqPage.addAndMakeVisible (frame);
    }
    arpSeqPage.addAndMakeVisible (a.selection);

    a.stepPageCaption.setText ("STEP PAGE", juce::dontSendNotification);
    a.stepPageCaption.setJustificationType (juce::Justification::centred);
    arpSeqPage.addAndMakeVisible (a.stepPageCaption);
    // The item IDs matter: onChange below treats ID 2 as the second page and any other as the
    // first.
    a.stepPage.addItem ("1 - 16", 1);
    a.stepPage.addItem ("17 - 32", 2);
    a.stepPage.setSelectedId (1, juce::dontSendNotification);
    arpSeqPage.addAndMakeVisible (a.stepPage);

    a.bankCaption.setText ("BANK {pattern}", juce::dontSendNotification);
    a.bankCaption.setJustificationType (juce::Justification::centred);
    arpSeqPage.addAndMakeVisible (a.bankCaption);
    // The item ID equals the number in the text. It starts at 1 because JUCE keeps ID 0 for
    // "nothing selected".
    for (int b = 1; b <= numBanks; ++b)
        a.bank.addItem (kvane::ui::translateWithArgs ("Pattern %1", { juce::String (b) }), b); // catalogue: translated here, again by applyArpSeqTexts
    a.bank.getProperties().set (kvane::ui::props::kvaneLiteralText, true);
    a.bank.setSelectedId (1, juce::dontSendNotification);
    arpSeqPage.addAndMakeVisible (a.bank);

    for (auto* button : { &a.copy, &a.paste, &a.clear, &a.random, &a.rotateLeft, &a.rotateRight, &a.store, &a.load })
        arpSeqPage.addAndMakeVisible (*button);
    a.patternStatus.setJustificationType (juce::Justification::centredLeft);
    a.patternStatus.getProperties().set (kvane::ui::props::kvaneLiteralText, true); // composed from translated pieces
    arpSeqPage.addAndMakeVisible (a.patternStatus);

    // Shows the result of a pattern action. Clearing statusShowsBank keeps
    // refreshPatternBankButtons() from replacing the message with the bank's state at the next
    // refresh. The lambda is local to the setup, so the callbacks capture it by value.
    const auto status = [this] (const juce::String& text) {
        arpSeq.statusShowsBank = false;
        arpSeq.patternStatus.setText (text, juce::dontSendNotification); // catalogue: translated by the callers
    };
    a.stepPage.onChange = [this] {
        // Turning the page moves the selection too, so the selected step isn't left on the hidden
        // page. The new step has to be stored before the refresh, which reads it to mark the
        // button and compose the selection line.
        arpSeq.selectedSequencerStep = stepOnPage (arpSeq.selectedSequencerStep, arpSeq.stepPage.getSelectedId() == 2 ? 1 : 0);
        refreshSequencerStepEditor();
    };
    a.bank.onChange = [this] { refreshPatternBankButtons(); };
    a.copy.onClick = [this, status] {
        korvaneProcessor.copySequencerPattern();
        status (kvane::ui::translate ("Copied"));
    };
    a.paste.onClick = [this, status] {
        // The processor returns false when there was nothing to paste, and the message says so.
        status (korvaneProcessor.pasteSequencerPattern() ? kvane::ui::translate ("Pasted") : kvane::ui::translate ("Clipboard empty"));
    };
    a.clear.onClick = [this, status] {
        korvaneProcessor.clearSequencerPattern();
        status (kvane::ui::translate ("Cleared"));
    };
    a.random.onClick = [this, status] {
        korvaneProcessor.randomizeSequencerPattern();
        status (kvane::ui::translate ("Randomized"));
    };
    // One loop wires both buttons; direction is captured by value, -1 for left and 1 for right,
    // and goes to the processor unchanged.
    for (const int direction : { -1, 1 })
    {
        auto& button = direction < 0 ? a.rotateLeft : a.rotateRight;
        button.onClick = [this, status, direction] {
            // A pattern of one step has nothing to rotate, and the processor
            // leaves it alone: say so rather than claim a rotation.
            const auto* length = korvaneProcessor.getParameterTree().getRawParameterValue ("seqLength");
            // LENGTH is read at each click, so the answer fits the current pattern; a missing
            // parameter counts as 0.
            if (rotationStepCount (length != nullptr ? length->load() : 0.0f) < 2)
            {
                status (kvane::ui::translate ("Nothing to rotate"));
                return;
            }
            korvaneProcessor.rotateSequencerPattern (direction);
            status (direction < 0 ? kvane::ui::translate ("Rotated left") : kvane::ui::translate ("Rotated right"));
        };
    }
    a.store.onClick = [this, status] {
        // k counts from 0 for the processor, while the message prints k + 1: the item "Pattern 3"
        // is bank 2 here and is reported as bank 3.
        const int k = bankFromSelectedId (arpSeq.bank.getSelectedId());
        korvaneProcessor.storeSequencerBank (k);
        status (kvane::ui::translateWithArgs ("Stored bank %1", { juce::String (k + 1) }));
        // LOAD is disabled for an empty bank, so it must be checked again once the bank has been
        // filled. The message set just before survives, since status() has cleared the flag.
        refreshPatternBankButtons();
    };
    a.load.onClick = [this, status] {
        const int k = bankFromSelectedId (arpSeq.bank.getSelectedId());
        status (korvaneProcessor.loadSequencerBank (k) ? kvane::ui::translateWithArgs ("Loaded bank %1", { juce::String (k + 1) })
                                                       : kvane::ui::translate ("Bank is empty"));
        refreshPatternBankButtons();
    };

    // The bindings share one array: the boxes take slots 0 to 5 and the dials below 6 to 15, so
    // LENGTH, dial 9, is slot 15. Another choice row would shift the dials' offset of 6.
    for (int i = 0; i < 6; ++i)
    {
        const auto& choice = choiceTable[i];
        // catalogue: captions and items marked in the table above
        kvane::ui::setupChoiceControl (arpSeqPage, a.choices[(size_t) i], a.choiceCaptions[(size_t) i], choice.caption, choice.items);
        a.bindings[(size_t) i] = kvane::ui::attachComboBox (tree, choice.parameterId, a.choices[(size_t) i]);
    }
    for (int i = 0; i < 10; ++i)
    {
        const auto& dial = dialTable[i];
        // catalogue: captions marked in the table above (I1-I4 are interval names)
        kvane::ui::setupRotaryControl (&tree, arpSeqPage, a.dials[(size_t) i], a.dialCaptions[(size_t) i], dial.caption, dial.suffix);
        a.bindings[(size_t) (6 + i)] = kvane::ui::attachParameterSlider (tree, dial.parameterId, a.dials[(size_t) i]);
    }
    a.dials[lengthDial].setComponentID ("seq.length");
    a.dials[0].setTooltip ("Tempo for Standalone or when the host supplies no tempo. DAW transport tempo takes precedence.");

    for (int l = 0; l < numLanes; ++l)
    {
        auto& caption = a.laneCaptions[(size_t) l];
        caption.setText (lane (l).caption, juce::dontSendNotification); // catalogue: marked in the lane table
        caption.setJustificationType (juce::Justification::centredRight);
        caption.setFont (kvane::ui::fontForLanguage (11.0f, juce::Font::bold));
        arpSeqPage.addAndMakeVisible (caption);
    }

    // Controls are made for both step pages at once; refreshSequencerStepEditor() then shows 16
    // steps at a time. Numbers in texts, component IDs and parameter IDs count from 1, while s
    // counts from 0.
    for (int s = 0; s < numSteps; ++s)
    {
        const auto n = juce::String (s + 1);
        auto& button = a.stepButtons[(size_t) s];
        button.setButtonText (n); // catalogue: the step number
        button.setComponentID ("seq.step." + n + ".select");
        // A click doesn't flip this state by itself: refreshSequencerStepEditor() sets it from
        // selectedSequencerStep, so clicking the selected step again leaves it on.
        button.setToggleable (true); // the selected step is on
        button.getProperties().set (kvane::ui::props::quiet, true);
        button.getProperties().set (kvane::ui::props::primaryAction, false);
        button.getProperties().set (kvane::ui::props::destructiveAction, false);
        button.getProperties().set (kvane::ui::props::chromeControl, false);
        button.getProperties().set (kvane::ui::props::kvaneLiteralText, true);
        // Shared by the step's button and its lane sliders, with s captured by value, so touching
        // a value also moves the selection to its step.
        const auto select = [this, s] {
            arpSeq.selectedSequencerStep = s;
            refreshSequencerStepEditor();
        };
        button.onClick = select;
        arpSeqPage.addAndMakeVisible (button);

        for (int l = 0; l < numLanes; ++l)
        {
            // The values lie lane after lane: with 32 steps, lane 2 of step 5 (s = 4) is 2 * 32 +
            // 4 = 68. The tooltips, the layout and the refresh use the same formula, so change
            // them together.
            const auto index = (size_t) (l * numSteps + s);
            auto& slider = a.stepValues[index];
            slider.setComponentID ("seq.step." + n + "." + lane (l).idWord);
            slider.setParameterTree (&tree);
            // With the wheel off, scrolling over the grid can't change a step by accident.
            slider.setScrollWheelEnabled (false);
            slider.setWantsKeyboardFocus (true);
            // A drag, a typed value or a key press selects the step before its value changes.
            slider.onDragStart = select;
            slider.setSliderStyle (juce::Slider::LinearBar);
            slider.setTextBoxStyle (juce::Slider::TextBoxLeft, false, 56, 22);
            arpSeqPage.addAndMakeVisible (slider);
            // The parameter ID is built from the step number counted from 1 and the lane's suffix,
            // so s = 4 binds to "seq5" plus the suffix.
            a.stepBindings[index] = kvane::ui::attachParameterSlider (tree, "seq" + n + lane (l).parameterSuffix, slider);
            // The interval is read at each call, so the decimals follow the slider's current
            // range. Setting the function doesn't touch the text already in the box; updateText()
            // renews it.
            slider.textFromValueFunction = [&slider] (double value) { return kvane::ui::formatNumber (value, slider.getInterval()); };
            slider.updateText();
        }
    }
    applyArpSeqTexts();
}

void KorvaneAudioProcessorEditor::applyArpSeqTexts()
{
    // Texts with a number inside are translated whole here, and again after
    // a change of language.
    auto& a = arpSeq;
    // refreshArpSeqPage() compares this with the current revision. If it weren't stored, each
    // refresh would rewrite the bank items and the tooltips of all the steps.
    a.languageRevision = kvane::ui::languageRevision();
    kvane::ui::rewriteItemTexts (a.bank, [] (int b) {
        return kvane::ui::translateWithArgs ("Pattern %1", { juce::String (b) }); // catalogue: translated here
    });
    for (int s = 0; s < numSteps; ++s)
    {
        const auto n = juce::String (s + 1);
        a.stepButtons[(size_t) s].setTooltip (
            kvane::ui::translateWithArgs ("Select step %1 for editing. This does not indicate playback position.", { n })); // catalogue: translated here
        // The lane name is translated separately and inserted as %2, so one catalogue sentence
        // serves each lane.
        for (int l = 0; l < numLanes; ++l)
            a.stepValues[(size_t) (l * numSteps + s)].setTooltip (
                kvane::ui::translateWithArgs ("Step %1 / %2. Drag or type a value; steps outside LENGTH are stored for later use.",
                                              { n, kvane::ui::translate (lane (l).caption) })); // catalogue: translated here
    }
}

// Places the controls at fixed coordinates of the page; only the background follows the page's
// size. The closing refresh calls then set which steps show and whether LOAD is enabled.
void KorvaneAudioProcessorEditor::layoutArpSeqPage()
{
    auto& a = arpSeq;
    auto& background = pageBackgrounds[arpSeqBackground];
    background.setBounds (arpSeqPage.getLocalBounds());
    background.setSections (sections());

    for (int i = 0; i < 6; ++i)
        kvane::ui::layoutChoiceCell (a.choices[(size_t) i], a.choiceCaptions[(size_t) i], choiceCells[i]);
    for (int i = 0; i < 10; ++i)
        kvane::ui::layoutDialCell (a.dials[(size_t) i], a.dialCaptions[(size_t) i], dialCells[i]);

    // Each caption spans its box: STEP PAGE runs long in most languages.
    a.stepPageCaption.setBounds (412, 298, 96, 18);
    a.stepPage.setBounds (412, 319, 96, 28);
    a.bankCaption.setBounds (520, 298, 96, 18);
    a.bank.setBounds (520, 319, 96, 28);
    // The buttons form one row with 4 px gaps. The wider gap after LOAD, from 752 to 770,
    // separates the bank controls from the pattern actions.
    a.store.setBounds (624, 319, 62, 28);
    a.load.setBounds (690, 319, 62, 28);
    a.copy.setBounds (770, 319, 62, 28);
    a.paste.setBounds (836, 319, 64, 28);
    a.clear.setBounds (904, 319, 64, 28);
    a.random.setBounds (972, 319, 74, 28);
    a.rotateLeft.setBounds (1050, 319, 64, 28);
    a.rotateRight.setBounds (1118, 319, 64, 28);
    a.modTargets.setBounds (1200, 319, 120, 28);
    a.patternStatus.setBounds (1330, 314, 220, 34);

    const auto& palette = lookAndFeel.getPalette();
    // Even groups get the fainter tint and odd ones the stronger, so neighbouring groups stand
    // apart. The tint is taken from the palette here, whereas the label colours are renewed in
    // refreshArpSeqPage().
    for (int g = 0; g < 4; ++g)
    {
        a.groupFrames[(size_t) g].setBounds (stepGroupBounds (g));
        a.groupFrames[(size_t) g].setColour (juce::Label::backgroundColourId, palette.textPrimary.withAlpha (g % 2 == 0 ? 0.04f : 0.075f));
    }
    for (int l = 0; l < numLanes; ++l)
        a.laneCaptions[(size_t) l].setBounds (laneCaptionBounds (l));
    // Steps on the hidden page get their bounds too, so turning the page only has to change
    // visibility.
    for (int s = 0; s < numSteps; ++s)
    {
        a.stepButtons[(size_t) s].setBounds (stepButtonBounds (s));
        for (int l = 0; l < numLanes; ++l)
            a.stepValues[(size_t) (l * numSteps + s)].setBounds (stepValueBounds (s, l));
    }
    a.selection.setBounds (44, 797, 1512, 32);

    refreshSequencerStepEditor();
    refreshPatternBankButtons();
}

void KorvaneAudioProcessorEditor::refreshArpSeqPage()
{
    // A language change reaches the page's composed texts even while it is
    // hidden, as it reaches the rest of the tree; nothing else is refreshed then.
    auto& a = arpSeq;
    if (a.languageRevision != kvane::ui::languageRevision())
        applyArpSeqTexts();
    // Everything past this point affects only what can be seen, so a hidden page costs one
    // revision check.
    if (! kvane::editor::isVisibleInHierarchy (arpSeqPage))
        return;
    const auto secondary = lookAndFeel.getPalette().textSecondary;
    for (auto* label : { &a.stepPageCaption, &a.bankCaption, &a.patternStatus })
        setSecondary (*label, secondary);
    for (auto& caption : a.laneCaptions)
        setSecondary (caption, secondary);
    refreshPatternBankButtons();
    // This also carries a new LENGTH to the dimming of the steps and the selection line, since the
    // setup gives the LENGTH dial no callback of its own.
    if (getCurrentPage() == arpSeqPageIndex)
        refreshSequencerStepEditor();
}

// Brings the step grid in line with three inputs: the selected step, the chosen page and LENGTH.
// It changes no parameter, so it can be called again at any time.
void KorvaneAudioProcessorEditor::refreshSequencerStepEditor()
{
    auto& a = arpSeq;
    const auto* lengthValue = korvaneProcessor.getParameterTree().getRawParameterValue ("seqLength");
    // A missing parameter counts as a length of 16.
    const int length = lengthValue != nullptr ? patternLength (lengthValue->load()) : 16;
    // The item index is -1 when nothing is selected; the clamp turns that into the first page.
    // Index 1 gives first = 16, which shows steps 17 to 32.
    const int first = 16 * juce::jlimit (0, 1, a.stepPage.getSelectedItemIndex());
    for (int s = 0; s < numSteps; ++s)
    {
        const bool shown = s >= first && s < first + 16;
        const bool selected = s == a.selectedSequencerStep;
        // With a length of 12, s = 0 to 11 are drawn in full and the rest at 0.55. The dimmed
        // steps stay enabled, so their values can still be edited.
        const float alpha = s < length ? 1.0f : 0.55f;
        auto& button = a.stepButtons[(size_t) s];
        button.setVisible (shown);
        button.setToggleState (selected, juce::dontSendNotification);
        button.setAlpha (alpha);
        auto& properties = button.getProperties();
        // Setting a property doesn't repaint the button, so that is done here, and only on a
        // change. On the first run both properties are missing and compare unequal even to false,
        // so they are written then.
        if (properties[kvane::ui::props::selected] != juce::var (selected) || properties[kvane::ui::props::outsideLength] != juce::var (s >= length))
        {
            properties.set (kvane::ui::props::selected, selected);
            properties.set (kvane::ui::props::outsideLength, s >= length);
            button.repaint();
        }
        for (int l = 0; l < numLanes; ++l)
        {
            auto& slider = a.stepValues[(size_t) (l * numSteps + s)];
            slider.setVisible (shown);
            slider.setAlpha (alpha);
        }
    }
    const auto line = selectionLine (a.selectedSequencerStep, length);
    if (a.selection.getText() != line)
        a.selection.setText (line, juce::dontSendNotification); // catalogue: translated where composed
}

// Runs when a bank is chosen, after STORE and LOAD, and with each layout and visible refresh.
void KorvaneAudioProcessorEditor::refreshPatternBankButtons()
{
    auto& a = arpSeq;
    // Asked of the processor at each call rather than remembered, so LOAD follows the bank's
    // present state.
    const bool stored = korvaneProcessor.hasSequencerBank (bankFromSelectedId (a.bank.getSelectedId()));
    a.load.setEnabled (stored);
    // The bank's state shows until a pattern action has its say; it follows
    // the chosen bank while it shows.
    if (a.statusShowsBank || a.patternStatus.getText().isEmpty())
        a.patternStatus.setText (stored ? kvane::ui::translate ("Bank stored") : kvane::ui::translate ("Bank empty"),
                                 juce::dontSendNotification); // catalogue: translated here
}
