// The MODULATION page: four LFOs, envelopes 2-4 and the 64-route matrix, in
// three views of which one shows. The LFO WAVE, TRIGGER and RATE controls
// write pairs of parameters (an older one and its extension), so they carry
// no attachment: handlers write them and the slow refresh shows them.

#include "editor/KorvaneAudioProcessorEditor.h"

#include "editor/ControlUndoSteps.h"
#include "editor/EditorVisibility.h"
#include "editor/PageBuilding.h"
#include "editor/UndoSteps.h"
#include "processor/KorvaneAudioProcessor.h"
#include "processor/SceneQueries.h"
#include "ui/SelectorControls.h"
#include "ui/Translate.h"

namespace
{
using kvane::ui::translatable;

// This page's entry in the editor's page backgrounds.
constexpr int modulationBackground = 1;

// Indexed by view number, so the order must match the view buttons: 0 is LFO, 1 is ENV, 2 is the
// matrix. setModulationView picks the entry for the page heading.
const char* const modulationSubtitles[] {
    translatable ("Shape four LFOs. Draw custom shapes in MSEG."),
    translatable ("ENV 1 / AMP is on Home and Synth. Edit ENV 2-4 below."),
    translatable ("Assign modulation sources to sound parameters. 64 routes available."),
};

// One column of dials. The parameter id is put together from the group, its number and idSuffix,
// so LFO 2 with "PhaseDegrees" gives "lfo2PhaseDegrees".
struct DialRow
{
    const char* caption;
    const char* suffix;
    const char* idSuffix;
};
// The order is relied on by index: RATE must stay first, because setupModPage gives special
// handling to the dial where i % 5 is 0, and lfoRateChanged and refreshLfoControls look it up
// there.
const DialRow lfoDials[] { { translatable ("RATE"), " Hz", "RateHz" },   { translatable ("PHASE"), " deg", "PhaseDegrees" },
                           { translatable ("DELAY"), " ms", "DelayMs" }, { translatable ("FADE"), " ms", "FadeInMs" },
                           { translatable ("SLEW"), " ms", "SlewMs" } };
// The order also decides the layout: the first five entries form the upper row of an envelope's
// section and the last four the lower row.
const DialRow envDials[] { { translatable ("ATTACK"), " ms", "AttackMs" },      { translatable ("HOLD"), " ms", "HoldMs" },
                           { translatable ("DECAY"), " ms", "DecayMs" },        { translatable ("SUSTAIN"), " %", "Sustain" },
                           { translatable ("RELEASE"), " ms", "ReleaseMs" },    { translatable ("A CURVE"), " %", "AttackCurve" },
                           { translatable ("D CURVE"), " %", "DecayCurve" },    { translatable ("R CURVE"), " %", "ReleaseCurve" },
                           { translatable ("VELOCITY"), " %", "Velocity" } };

// The position here is the offset shared with lfoChoiceSuffixes and lfoChoiceItems. Offsets 0-2
// fill the left column of an LFO's section and 3-5 the right one.
const char* const lfoChoiceCaptions[] { translatable ("WAVE"), translatable ("TRIGGER"), translatable ("SCOPE"),
                                        translatable ("MODE"), translatable ("DIV"),     translatable ("POLARITY") };
const char* const lfoChoiceSuffixes[] { "Wave", "Retrigger", "Scope", "TempoSync", "SyncDivision", "Polarity" };

// The position of an item is what gets stored, so reordering a list changes what a saved value
// means. WAVE and TRIGGER are the exceptions: their last items are stored in a second parameter,
// as their handlers in setupModPage show.
juce::StringArray lfoChoiceItems (int offset)
{
    switch (offset)
    {
        case 0: return { translatable ("Sine"), translatable ("Triangle"), translatable ("Saw Up"), translatable ("Square"),
                         translatable ("Saw Down"), translatable ("Sample & Hold") };
        case 1: return { translatable ("Off"), translatable ("Note"), translatable ("Transport") };
        case 2: return { translatable ("Global"), translatable ("Poly") };
        case 3: return { translatable ("Free"), translatable ("Sync") };
        case 4:
        {
            // Each base length yields three neighbours: plain, D and T. The index is therefore
            // base * 3 + variant, so "1/4 D" is 4 * 3 + 1 = 13 in a list of 33.
            juce::StringArray divisions;
            for (const char* base : { "1/64", "1/32", "1/16", "1/8", "1/4", "1/2", "1/1", "2/1", "4/1", "8/1", "16/1" })
                divisions.addArray ({ base, juce::String (base) + " D", juce::String (base) + " T" });
            return divisions;
        }
        default: return { translatable ("Bipolar"), translatable ("Unipolar") };
    }
}

// Entry k belongs to envelope k + 1. A table is needed because the first id does not follow the
// "envN" pattern of the others.
const char* const loopIds[] { "ampEnvLoop", "env2Loop", "env3Loop", "env4Loop" };

// n counts from 1, while the control arrays count from 0, hence the n - 1 wherever an LFO's
// controls are looked up.
juce::String lfoId (int n, const char* suffix) { return "lfo" + juce::String (n) + suffix; }

using kvane::editor::setParameterFromUi;
using kvane::editor::writeParameterStep;
} // namespace

// Builds every control on the page itself and connects it, then lets setupModulationViews hand the
// controls to their views. The activity strips and the matrix list must exist before that last
// call, and array positions alone tie a control to its LFO or envelope.
void KorvaneAudioProcessorEditor::setupModPage()
{
    auto& tree = korvaneProcessor.getParameterTree();
    auto& m = modulation;
    pageBackgrounds[modulationBackground].setHeading ("MODULATION", {});
    modulationPage.addAndMakeVisible (pageBackgrounds[modulationBackground]);

    // LOOP buttons and activity strips; the amplifier envelope's go to SYNTH.
    for (int k = 0; k < 4; ++k)
    {
        // Index 0 is the amplifier envelope. It keeps this parent, as setupModulationViews moves
        // only indices 1 to 3.
        auto& parent = k == 0 ? synthPage : modulationPage;
        auto& loop = m.loopButtons[(size_t) k];
        loop.setButtonText ("LOOP");
        loop.setClickingTogglesState (true);
        loop.setComponentID (juce::String ("detail.") + loopIds[k]);
        kvane::ui::tagParameterButton (loop, loopIds[k]);
        loop.setTooltip ("Repeat Attack / Hold / Decay while the note is held. Note-off starts Release.");
        kvane::ui::setButtonRole (loop, 1);
        // The button has already flipped when onClick runs, so the toggle state read here is the
        // new one to store.
        loop.onClick = [this, k] {
            writeParameterStep (korvaneProcessor.getParameterTree(), korvaneProcessor.getUndoManager(), loopIds[k],
                                modulation.loopButtons[(size_t) k].getToggleState() ? 1.0f : 0.0f, "Switch envelope loop");
        };
        parent.addAndMakeVisible (loop);
        auto& activity = m.envelopeActivity[(size_t) k];
        activity = std::make_unique<KorvaneEnvelopeActivity>();
        activity->setComponentID ("detail.envProgress." + juce::String (k + 1));
        // The strip is display only; clicks fall through to whatever lies beneath it.
        activity->setInterceptsMouseClicks (false, false);
        parent.addAndMakeVisible (*activity);
    }

    // Dials 0-19 are four LFOs of five, and from 20 on each envelope has nine. For example i = 7
    // is LFO 2 PHASE, and i = 31 gives (31 - 20) / 9 + 2 = 3 and entry 11 % 9 = 2, so
    // "env3DecayMs".
    for (int i = 0; i < ModulationPageControls::numDials; ++i)
    {
        auto& dial = m.dials[(size_t) i];
        const bool lfo = i < 20;
        const int n = lfo ? i / 5 + 1 : (i - 20) / 9 + 2;
        const auto& row = lfo ? lfoDials[i % 5] : envDials[(i - 20) % 9];
        const auto id = (lfo ? "lfo" : "env") + juce::String (n) + row.idSuffix;
        // catalogue: captions marked in the dial tables above
        kvane::ui::setupRotaryControl (&tree, modulationPage, dial, m.dialCaptions[(size_t) i], row.caption, row.suffix);
        if (lfo && i % 5 == 0)
        {
            // No attachment supplies a range for this dial, so it is set by hand, in Hz.
            dial.setRange (0.01, 40.0, 0.001);
            kvane::ui::configureParameterSlider (dial, id);
            dial.setComponentID ("generator.lfo" + juce::String (n) + ".rate");
            // The default comes from the extended parameter, the one this dial writes. It is
            // stored normalised and has to be converted to Hz, the unit the slider works in.
            if (auto* extended = tree.getParameter (lfoId (n, "RateHz2")))
                dial.setDoubleClickReturnValue (true, extended->convertFrom0to1 (extended->getDefaultValue()));
            // Flushing comes before the new transaction so that changes still waiting in the tree
            // do not end up in the drag's undo step. The host gesture opened here stays open until
            // onDragEnd.
            dial.onDragStart = [this, n] {
                auto& parameters = korvaneProcessor.getParameterTree();
                kvane::editor::flushParameterTree (parameters);
                korvaneProcessor.getUndoManager().beginNewTransaction ("Adjust LFO frequency");
                // While this is set, lfoRateChanged opens no undo step or gesture of its own, and
                // refreshLfoControls leaves the dial alone.
                modulation.lfoRateDragging[(size_t) n - 1] = true;
                if (auto* extended = parameters.getParameter (lfoId (n, "RateHz2")))
                    extended->beginChangeGesture();
            };
            // Mirrors onDragStart: the gesture is closed under the same null check that guarded
            // its opening, so begin and end stay paired.
            dial.onDragEnd = [this, n] {
                auto& parameters = korvaneProcessor.getParameterTree();
                if (auto* extended = parameters.getParameter (lfoId (n, "RateHz2")))
                    extended->endChangeGesture();
                modulation.lfoRateDragging[(size_t) n - 1] = false;
                // The drag is one step of its own.
                kvane::editor::flushParameterTree (parameters);
                // Starts a fresh transaction after the flush, so that the next edit does not join
                // the drag.
                korvaneProcessor.getUndoManager().beginNewTransaction();
            };
            // Runs for every change of value, including those made without a drag, such as typed
            // text or a double-click. lfoRateChanged tells the two cases apart by the dragging
            // flag.
            dial.onValueChange = [this, n] { lfoRateChanged (n); };
        }
        else
        {
            m.dialBindings[(size_t) i] = kvane::ui::attachParameterSlider (tree, id, dial);
            kvane::ui::configureParameterSlider (dial, id);
        }
        dial.setName (id);
    }

    // Choices 0-23 are four LFOs of six; from 24 on there is one RETRIGGER box per envelope,
    // starting at ENV 2. For example j = 9 is LFO 2 with offset 3, its MODE box.
    for (int j = 0; j < ModulationPageControls::numChoices; ++j)
    {
        auto& box = m.choices[(size_t) j];
        const bool lfo = j < 24;
        const int n = lfo ? j / 6 + 1 : j - 24 + 2;
        // For the envelope boxes this is a meaningless remainder: j = 24 also gives 0. That is why
        // each use below tests lfo first; otherwise ENV 2's box would get the WAVE handler.
        const int offset = j % 6;
        kvane::ui::setupChoiceControl (modulationPage, box, m.choiceCaptions[(size_t) j],
                                       lfo ? lfoChoiceCaptions[offset] : translatable ("RETRIGGER"),
                                       lfo ? lfoChoiceItems (offset) : juce::StringArray { translatable ("From Zero"), translatable ("From Current") });
        const auto id = lfo ? lfoId (n, lfoChoiceSuffixes[offset]) : "env" + juce::String (n) + "Retrigger";
        // The lambda may hold box by reference because it is an element of the editor's own array,
        // not a local of the loop. n is copied, as it ends with each pass.
        if (lfo && offset == 0)
            box.onChange = [this, n, &box] {
                const int index = box.getSelectedItemIndex();
                // A combo box reports -1 when no item is selected; nothing is written then.
                if (index < 0)
                    return;
                auto& parameters = korvaneProcessor.getParameterTree();
                // Items 4 and 5 live in the extension as 1 and 2, so "Sample & Hold" stores 5 - 3
                // = 2. The older parameter keeps its value, since a non-zero extension takes
                // precedence in refreshLfoControls.
                if (index >= 4)
                {
                    writeParameterStep (parameters, korvaneProcessor.getUndoManager(), lfoId (n, "WaveExtension"), (float) (index - 3),
                                        "Change LFO wave");
                    return;
                }
                // Both writes belong to one undo step. The extension must return to 0, or the
                // refresh would go on showing the extended wave instead of the one just picked.
                kvane::editor::UndoStep step (parameters, korvaneProcessor.getUndoManager(), "Change LFO wave");
                setParameterFromUi (parameters, lfoId (n, "Wave"), (float) index);
                setParameterFromUi (parameters, lfoId (n, "WaveExtension"), 0.0f);
            };
        else if (lfo && offset == 1)
            box.onChange = [this, n, &box] {
                const int index = box.getSelectedItemIndex();
                if (index < 0)
                    return;
                auto& parameters = korvaneProcessor.getParameterTree();
                // "Transport" is a separate flag that overrides Retrigger in the display, so
                // Retrigger can keep its earlier value.
                if (index == 2)
                {
                    writeParameterStep (parameters, korvaneProcessor.getUndoManager(), lfoId (n, "TransportRetrigger"), 1.0f,
                                        "Change LFO trigger");
                    return;
                }
                // Off and Note need the transport flag cleared as well as the index written; one
                // step lets a single undo restore both.
                kvane::editor::UndoStep step (parameters, korvaneProcessor.getUndoManager(), "Change LFO trigger");
                setParameterFromUi (parameters, lfoId (n, "TransportRetrigger"), 0.0f);
                setParameterFromUi (parameters, lfoId (n, "Retrigger"), (float) index);
            };
        else
            m.choiceBindings[(size_t) j] = kvane::ui::attachComboBox (tree, id, box);
    }

    // WAVE, TRIGGER and the LFO rates have no attachment to give them a first value, so they are
    // filled in here.
    refreshLfoControls();

    ModMatrixList::Hooks hooks;
    hooks.transientStatus = [this] (const juce::String& text, bool isError) { showTransientStatus (text, isError); };
    hooks.showMatrixView = [this] { setModulationView (2); };
    hooks.refreshRangeIndicators = [this] { refreshModulationRangeIndicators(); };
    // A route whose target moved may leave or join a macro's assignments.
    hooks.destinationChanged = [this] { refreshMacroAssignments (true); };
    // The list is given views[2] as its home and reaches the editor only through the hooks. Until
    // this line has run, selectMatrixRoute and showRouteStatus take their fallback paths.
    m.matrix = std::make_unique<ModMatrixList> (korvaneProcessor, m.views[2], std::move (hooks));

    setupModulationViews();
}

// Stores the RATE dial's value in the extended parameter and makes that parameter the one in use.
// A drag already has its transaction and gesture from onDragStart; any other change gets an undo
// step here that lasts until the method returns.
void KorvaneAudioProcessorEditor::lfoRateChanged (int n)
{
    auto& tree = korvaneProcessor.getParameterTree();
    auto* extended = tree.getParameter (lfoId (n, "RateHz2"));
    if (extended == nullptr)
        return;
    const bool dragging = modulation.lfoRateDragging[(size_t) n - 1];
    std::unique_ptr<kvane::editor::UndoStep> step;
    if (! dragging)
        step = std::make_unique<kvane::editor::UndoStep> (tree, korvaneProcessor.getUndoManager(), "Set LFO frequency");
    // The first edit switches the LFO over to the extended rate. It comes after the undo step is
    // opened, so that undoing a typed value also undoes the switch.
    if (kvane::readParameterOrZero (tree, lfoId (n, "UseRateHz2")) < 0.5f)
        setParameterFromUi (tree, lfoId (n, "UseRateHz2"), 1.0f);
    // The RATE dials are every fifth one: n = 3 reads dial 10. Hosts take normalised values, hence
    // the conversion from Hz.
    const float value = extended->convertTo0to1 ((float) modulation.dials[(size_t) (n - 1) * 5].getValue());
    // The drag's gesture is still open, so only the value is sent; beginning another gesture on
    // the same parameter would nest them.
    if (dragging)
        extended->setValueNotifyingHost (value);
    else
        kvane::editor::writeParameterGesture (tree, lfoId (n, "RateHz2"), value);
}

// Sorts the finished controls into three overlapping containers, so that changing view means
// showing one container instead of handling each control.
void KorvaneAudioProcessorEditor::setupModulationViews()
{
    auto& m = modulation;
    for (auto& view : m.views)
    {
        // A view covers the whole page, so the container itself must let clicks through while its
        // children still receive them.
        view.setInterceptsMouseClicks (false, true);
        modulationPage.addChildComponent (view);
    }
    // Adding a component to a new parent takes it out of the old one. Positions need no
    // conversion, because layoutModulationPage gives each view the bounds of the page.
    const auto moveInto = [] (juce::Component& view, juce::Component& child) { view.addAndMakeVisible (child); };
    for (int i = 0; i < ModulationPageControls::numDials; ++i)
    {
        auto& view = m.views[i < 20 ? 0u : 1u];
        moveInto (view, m.dials[(size_t) i]);
        moveInto (view, m.dialCaptions[(size_t) i]);
    }
    for (int j = 0; j < ModulationPageControls::numChoices; ++j)
    {
        auto& view = m.views[j < 24 ? 0u : 1u];
        moveInto (view, m.choices[(size_t) j]);
        moveInto (view, m.choiceCaptions[(size_t) j]);
    }
    // Starts at 1 because the amplifier envelope's pair stays on the SYNTH page. The strips are
    // dereferenced, so they must have been created already.
    for (int k = 1; k < 4; ++k)
    {
        moveInto (m.views[1], m.loopButtons[(size_t) k]);
        moveInto (m.views[1], *m.envelopeActivity[(size_t) k]);
    }

    const char* const ids[] { "mod.view.lfo", "mod.view.env", "mod.view.matrix" };
    const char* const texts[] { translatable ("LFO"), translatable ("ENV"), translatable ("MOD MATRIX") };
    for (int i = 0; i < 3; ++i)
    {
        auto& button = m.viewButtons[(size_t) i];
        button.setComponentID (ids[i]);
        button.setButtonText (texts[i]);
        // Toggleable, but not toggled by clicks: setModulationView alone sets the state, so
        // pressing the button of the current view cannot turn it off.
        button.setToggleable (true); // the view shown is on
        button.onClick = [this, i] { setModulationView (i); };
        modulationPage.addAndMakeVisible (button);
    }
    m.openMseg.setComponentID ("mod.openMseg");
    m.openMseg.setTooltip ("Draw looping or one-shot modulation shapes with up to 32 points and segment curves in MSEG.");
    m.openMseg.onClick = [this] { showPage (msegPageIndex); };
    modulationPage.addAndMakeVisible (m.openMseg);
    setModulationView (0);
}

// Takes any number and clamps it, so -3 shows the LFOs and 7 the matrix. The closing layout pass
// is needed because layoutModulationPage chooses the section frames by the current view.
void KorvaneAudioProcessorEditor::setModulationView (int view)
{
    modulation.modulationView = view < 0 ? 0 : juce::jmin (view, 2);
    pageBackgrounds[modulationBackground].setHeading ("MODULATION", modulationSubtitles[modulation.modulationView]);
    for (int i = 0; i < 3; ++i)
    {
        modulation.views[(size_t) i].setVisible (i == modulation.modulationView);
        modulation.viewButtons[(size_t) i].setToggleState (i == modulation.modulationView, juce::dontSendNotification);
    }
    resized();
}

// Copies parameter values into the controls that have no attachment. Everything is set without
// notification, otherwise a refresh would run the edit handlers and write the values back as user
// changes.
void KorvaneAudioProcessorEditor::refreshLfoControls()
{
    auto& tree = korvaneProcessor.getParameterTree();
    const auto value = [&tree] (const juce::String& id) { return kvane::readParameterOrZero (tree, id); };
    for (int n = 1; n <= 4; ++n)
    {
        const int ext = juce::jlimit (0, 2, (int) value (lfoId (n, "WaveExtension")));
        const int wave = juce::jlimit (0, 3, (int) value (lfoId (n, "Wave")));
        auto& waveBox = modulation.choices[(size_t) (n - 1) * 6];
        // The extension wins when it is not 0: with extension 2 the box shows item 5 whatever Wave
        // holds. This is the reverse of the mapping in the WAVE handler.
        waveBox.setSelectedItemIndex (ext == 1 ? 4 : ext == 2 ? 5 : wave, juce::dontSendNotification);
        auto& trigger = modulation.choices[(size_t) (n - 1) * 6 + 1];
        trigger.setSelectedItemIndex (value (lfoId (n, "TransportRetrigger")) >= 0.5f ? 2 : juce::jlimit (0, 1, (int) value (lfoId (n, "Retrigger"))),
                                      juce::dontSendNotification);

        auto& rate = modulation.dials[(size_t) (n - 1) * 5];
        // A refresh during a drag or a held mouse button would pull the dial out from under the
        // user.
        if (! modulation.lfoRateDragging[(size_t) n - 1] && ! rate.isMouseButtonDown())
            rate.setValue (value (lfoId (n, "UseRateHz2")) >= 0.5f ? value (lfoId (n, "RateHz2")) : value (lfoId (n, "RateHz")),
                           juce::dontSendNotification);
        // In sync mode the cycle length comes from DIV, so the Hz dial is disabled but still shows
        // its stored value.
        const bool free = value (lfoId (n, "TempoSync")) < 0.5f;
        rate.setEnabled (free);
        rate.setTooltip (free ? translatable ("LFO frequency in Hz. Shift-drag for fine adjustment; double-click restores the default.")
                              : translatable ("Tempo sync is active. Set the cycle length with DIV, or choose Free to edit Hz."));
    }
    // Includes index 0, the button on the SYNTH page, which is why refreshModulationPage also
    // calls this method when only that page is visible.
    for (int k = 0; k < 4; ++k)
        modulation.loopButtons[(size_t) k].setToggleState (value (loopIds[k]) >= 0.5f, juce::dontSendNotification);
}

void KorvaneAudioProcessorEditor::refreshModulationPage()
{
    // Hidden pages cost nothing; the amplifier envelope's LOOP sits on SYNTH.
    if (kvane::editor::isVisibleInHierarchy (modulationPage) || kvane::editor::isVisibleInHierarchy (synthPage))
        refreshLfoControls();
    // The matrix list first (rebuilt only when its route set changed and no
    // row is in use), then the knobs' ranges, then the route editor.
    const bool matrixShown = modulation.matrix != nullptr && kvane::editor::isVisibleInHierarchy (modulation.views[2]);
    // matrixShown already implies that the list exists, so the pointer can be used here and below
    // without another check.
    const bool rebuilt = matrixShown && modulation.matrix->refreshListIfChanged();
    refreshQuickModulation();
    if (matrixShown && ! rebuilt)
        modulation.matrix->refreshRouteEditor();
}

// With a list in place the selection is left to it, and it can bring up its view through the
// showMatrixView hook. Without one, the matrix view is merely opened and the route number is
// dropped.
void KorvaneAudioProcessorEditor::selectMatrixRoute (int route)
{
    if (modulation.matrix != nullptr)
        modulation.matrix->selectRoute (route);
    else
        setModulationView (2);
}

void KorvaneAudioProcessorEditor::showRouteStatus (const juce::String& text, int kind)
{
    // In the fallback, kind 1 is shown as an error and any other kind as a plain message.
    if (modulation.matrix != nullptr)
        modulation.matrix->showRouteStatus (text, kind); // also the editor's transient status
    else
        showTransientStatus (text, kind == 1);
}

// Works in fixed page coordinates. The frames are painted by the one shared background and so are
// built for the current view only, while the controls sit in their own containers and can be
// placed for all views at once.
void KorvaneAudioProcessorEditor::layoutModulationPage()
{
    auto& m = modulation;
    const auto page = modulationPage.getLocalBounds();
    pageBackgrounds[modulationBackground].setBounds (page);
    for (int i = 0; i < 3; ++i)
    {
        m.viewButtons[(size_t) i].setBounds (20 + 138 * i, 70, 130, 28);
        m.views[(size_t) i].setBounds (page);
    }
    m.openMseg.setBounds (1380, 70, 200, 28);

    using Frame = KorvanePageBackground::SectionFrame;
    const juce::Rectangle<int> lfoFrames[] { { 20, 110, 770, 350 }, { 810, 110, 770, 350 }, { 20, 480, 770, 350 }, { 810, 480, 770, 350 } };
    const juce::Rectangle<int> envFrames[] { { 20, 110, 510, 770 }, { 545, 110, 510, 770 }, { 1070, 110, 510, 770 } };
    std::vector<Frame> frames;
    if (m.modulationView == 0)
    {
        const int accents[] { 1, 3, 7, 2 };
        for (int n = 0; n < 4; ++n)
            frames.push_back ({ lfoFrames[n], "LFO " + juce::String (n + 1), {}, accents[n], true });
    }
    else if (m.modulationView == 1)
    {
        const int accents[] { 4, 5, 0 };
        for (int n = 0; n < 3; ++n)
            frames.push_back ({ envFrames[n], "ENV " + juce::String (n + 2), {}, accents[n], true });
    }
    else
        frames.push_back ({ { 20, 110, 1560, 710 }, "MODULATION MATRIX", "SOURCE > DESTINATION > AMOUNT", 1, true });
    pageBackgrounds[modulationBackground].setSections (std::move (frames));

    // Every block is placed in every view; hidden views keep their places.
    for (int n = 0; n < 4; ++n)
    {
        const auto r = lfoFrames[n];
        // Width of one choice column, to the right of the 338 pixels left free at the section's
        // left. At 770 wide it is (770 - 352) / 2 = 209.
        const int d = (r.getWidth() - 352) / 2;
        for (int offset = 0; offset < 6; ++offset)
        {
            // Fills downwards first: offset 4, DIV, lands in column 1, row 1, which is the middle
            // of the right column.
            const int c = offset / 3, row = offset % 3;
            const auto j = (size_t) (n * 6 + offset);
            m.choiceCaptions[j].setBounds (r.getX() + 338 + c * d, r.getY() + 44 + 60 * row, d - 10, 20);
            m.choices[j].setBounds (r.getX() + 341 + c * d, r.getY() + 64 + 60 * row, juce::jmax (d - 16, 0), 30);
        }
        // Five equal cells inside an 8 pixel margin: (770 - 16) / 5 = 150, with the remainder left
        // at the right.
        const int cell = (r.getWidth() - 16) / 5;
        for (int i = 0; i < 5; ++i)
        {
            const auto k = (size_t) (n * 5 + i);
            kvane::ui::layoutDialCell (m.dials[k], m.dialCaptions[k], { r.getX() + 8 + cell * i, r.getY() + 236, cell, 104 });
        }
    }
    for (int e = 0; e < 3; ++e)
    {
        const auto r = envFrames[e];
        // The upper row holds five dials and the lower four, so the cells differ in width: at 510
        // wide they are 98 and 121.
        const int f = (r.getWidth() - 20) / 5, g = (r.getWidth() - 24) / 4;
        // Skips the 20 LFO dials and nine per earlier envelope, so ENV 3 (e = 1) starts at dial
        // 29.
        const auto first = (size_t) (20 + 9 * e);
        for (int i = 0; i < 5; ++i)
            kvane::ui::layoutDialCell (m.dials[first + (size_t) i], m.dialCaptions[first + (size_t) i], { r.getX() + 10 + f * i, r.getY() + 284, f, 145 });
        for (int i = 0; i < 4; ++i)
            kvane::ui::layoutDialCell (m.dials[first + 5 + (size_t) i], m.dialCaptions[first + 5 + (size_t) i], { r.getX() + 10 + g * i, r.getY() + 447, g, 125 });
        const auto box = (size_t) (24 + e);
        m.choiceCaptions[box].setBounds (r.getX() + 38, r.getY() + 612, juce::jmax (r.getWidth() - 76, 0), 18);
        m.choices[box].setBounds (r.getX() + 38, r.getY() + 634, juce::jmax (r.getWidth() - 76, 0), 28);
        // The + 1 skips the amplifier envelope at index 0, so e = 0 places ENV 2's button, in the
        // section's top right corner.
        m.loopButtons[(size_t) e + 1].setBounds (r.getRight() - 82, r.getY() + 7, 68, 22);
        if (m.envelopeActivity[(size_t) e + 1] != nullptr)
            m.envelopeActivity[(size_t) e + 1]->setBounds (r.getX() + 12, r.getBottom() - 17, r.getWidth() - 24, 13);
    }
    // The amplifier envelope's LOOP and strip sit in SYNTH's AMP ENVELOPE section.
    m.loopButtons[0].setBounds (868, 537, 68, 22);
    if (m.envelopeActivity[0] != nullptr)
        m.envelopeActivity[0]->setBounds (36, 748, 898, 13);

    // Comes after the views have received their bounds, since the list is laid out inside
    // views[2].
    if (m.matrix != nullptr)
        m.matrix->layout();
}
