#include "editor/panels/KorvaneOscillatorLabPanel.h"

#include "editor/EditorVisibility.h"
#include "editor/UndoSteps.h"
#include "editor/panels/OscillatorLabLayout.h"
#include "editor/panels/OscillatorLabModel.h"
#include "processor/KorvaneAudioProcessor.h"
#include "ui/ComponentProperties.h"
#include "ui/KorvaneLookAndFeel.h"
#include "ui/LanguageTypography.h"
#include "ui/SelectorControls.h"
#include "ui/Translate.h"

namespace lab = kvane::editor::oscillatorlab;
namespace props = kvane::ui::props;
using kvane::ui::translatable;

namespace
{
const char* const letters[] { "A", "B", "C", "D" };

const char* const engineNames[] { translatable ("Wavetable"), translatable ("Vintage"), translatable ("Hard Digital"),
                                  translatable ("Electric"), translatable ("FM Operators") };

const char* const engineHelp[] {
    translatable ("Wavetable: your selected library bank. WT POS and Warp remain active."),
    translatable ("Vintage: classic band-limited waves. Character adds body; Drift adds slow pitch movement."),
    translatable ("Hard Digital: two phase-offset wave layers. Character changes their phase and balance."),
    translatable ("Electric: original harmonic engine. Character moves from rounded to bright metallic partials."),
    translatable ("FM: four sine operators with phase modulation. Open FM OPERATORS to edit their ratios and envelopes."),
};

const char* const envelopeHelp =
    translatable ("This operator's envelope shapes its contribution to the FM algorithm. The main AMP envelope still limits the voice lifetime.");

struct DialSpec
{
    const char* suffix;
    const char* caption;
    const char* unit;
    const char* help;
};

const DialSpec operatorDials[] {
    { "Ratio", translatable ("RATIO"), "x",
      translatable ("Frequency ratio relative to the played note. Integer ratios produce harmonic partials; fractional ratios produce inharmonic colors.") },
    { "Level", translatable ("LEVEL"), "%",
      translatable ("Output level of this operator. Carriers affect volume; modulators affect harmonic complexity, according to the selected algorithm.") },
    { "Attack", translatable ("ATTACK"), "ms", envelopeHelp },
    { "Decay", translatable ("DECAY"), "ms", envelopeHelp },
    { "Sustain", translatable ("SUSTAIN"), "%", envelopeHelp },
    { "Release", translatable ("RELEASE"), "ms", envelopeHelp },
};

const char* const helpText = translatable (
    "OSC A-D select their engines independently. The four FM operators form one shared bank. Each oscillator retains its own pitch, unison and phase. The AMP envelope limits note lifetime. On each envelope, drag A/D/S/R points or press Enter for exact entry; Shift makes fine adjustments.");
} // namespace

KorvaneOscillatorLabPanel::KorvaneOscillatorLabPanel (KorvaneAudioProcessor& p) : processor (p)
{
    setComponentID ("tone.sourceLab");
    auto& tree = processor.getParameterTree();
    const auto bindDial = [this, &tree] (KorvaneDial& dial, const juce::String& id, const char* caption, const char* unit, int accent,
                                         const char* help)
    {
        // catalogue: marked in the tables above
        dial.bind (tree, id, caption, unit, accent);
        addAndMakeVisible (dial);
        dial.largeReadout = true;
        dial.resized();
        // catalogue: marked in the tables above
        dial.setHelpText (help);
    };

    for (int k = 0; k < 4; ++k)
    {
        const auto n = juce::String (k + 1);
        addParameterComboBox (sourceBoxes[(size_t) (2 * k)], "osc" + n + "Engine",
                              { "Wavetable", "Vintage", "Hard Digital", "Electric", "FM Operators" });
        addParameterComboBox (sourceBoxes[(size_t) (2 * k + 1)], "osc" + n + "SourceShape", { "Saw", "Pulse", "Triangle", "Sine" });
        bindDial (sourceDials[(size_t) (2 * k)], "osc" + n + "Character", translatable ("CHARACTER"), "%", k,
                  translatable ("Engine-specific timbre: body in Vintage, phase balance in Hard Digital, harmonic brightness in Electric. Inactive for Wavetable and FM."));
        bindDial (sourceDials[(size_t) (2 * k + 1)], "osc" + n + "Drift", translatable ("DRIFT"), "ct", k,
                  translatable ("Slow pitch drift in cents, independent for this oscillator. Inactive for Wavetable; zero preserves stable tuning."));
        sourceBoxes[(size_t) (2 * k + 1)].setTooltip (
            "Base waveform for Vintage, Hard Digital and Electric. FM uses its four operators; Wavetable uses the library.");
    }

    addParameterComboBox (algorithmBox, "fm4Algorithm",
                          { "4 > 3 > 2 > 1", "4 + 3 + 2 > 1", "4 > 3 / 2 > 1", "4 > 3 + 2 > 1", "4 + 3 > 2 > 1", "1 + 2 + 3 + 4" });
    addParameterComboBox (modSourceBox, "fm4ModSource",
                          { "Off", "LFO 1", "LFO 2", "LFO 3", "LFO 4", "ENV 2", "ENV 3", "ENV 4", "Macro 1", "Macro 2", "Macro 3", "Macro 4",
                            "Macro 5", "Macro 6", "Macro 7", "Macro 8", "Velocity" });

    bindDial (fmDials[0], "fm4Index", translatable ("INDEX"), "%", 2,
              translatable ("Phase modulation depth. Higher values add sidebands and can produce a brighter or metallic sound."));
    bindDial (fmDials[1], "fm4Feedback", translatable ("FEEDBACK 4"), "%", 2,
              translatable ("Operator 4 feeds back into itself. Increase gently for a rougher harmonic spectrum."));
    bindDial (fmDials[2], "fm4ModDepth", translatable ("MOD DEPTH"), "%", 2,
              translatable ("Amount contributed by the INDEX MODULATION source. The shared bank is used by every oscillator currently set to FM."));
    for (int op = 0; op < 4; ++op)
        for (int j = 0; j < 6; ++j)
        {
            const auto& spec = operatorDials[j];
            bindDial (fmDials[(size_t) (3 + 6 * op + j)], "fm4Op" + juce::String (op + 1) + spec.suffix, spec.caption, spec.unit, op,
                      spec.help);
        }

    for (int op = 0; op < 4; ++op)
    {
        envelopeEditors[(size_t) op] = std::make_unique<KorvaneFmEnvelopeEditor> (tree, &processor.getUndoManager(), op);
        envelopeEditors[(size_t) op]->onExactEntryRequested = [this, op] (int point) { openExactEntry (op, point); };
        addAndMakeVisible (*envelopeEditors[(size_t) op]);
    }

    helpButton.setComponentID ("tone.source.help");
    helpButton.setButtonText ("?");
    // catalogue: marked above
    helpButton.setTooltip (kvane::ui::translate (helpText));
    kvane::ui::setButtonRole (helpButton, 1);
    helpButton.onClick = [this]
    {
        // catalogue: marked above
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::InfoIcon, kvane::ui::translate ("Oscillators and FM"),
                                                kvane::ui::translate (helpText), kvane::ui::translate ("OK"), this);
    };
    addAndMakeVisible (helpButton);

    for (int k = 0; k < 4; ++k)
    {
        auto& button = fmSwitchButtons[(size_t) k];
        button.setComponentID ("tone.fm.osc" + juce::String (k + 1));
        // It shows FM on or off (a screen reader hears that only from a
        // toggleable button); a click does not flip it, the engine it sets does.
        button.setToggleable (true);
        button.setClickingTogglesState (false);
        auto& properties = button.getProperties();
        properties.set (props::accentRole, k);
        properties.set (props::quiet, true);
        properties.set (props::primaryAction, false);
        properties.set (props::destructiveAction, false);
        properties.set (props::chromeControl, false);
        button.onClick = [this, k] { toggleOscillatorFm (k); };
        addAndMakeVisible (button);
    }

    fmStatusLabel.setComponentID ("tone.fm.status");
    fmStatusLabel.setFont (kvane::ui::fontForLanguage (11.0f, juce::Font::plain));
    fmStatusLabel.setJustificationType (juce::Justification::centredLeft);
    addAndMakeVisible (fmStatusLabel);

    setFmMode (false);

    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
        {
            const auto id = ranged->getParameterID();
            const bool oscillator = id.startsWith ("osc")
                                    && (id.endsWith ("Engine") || id.endsWith ("SourceShape") || id.endsWith ("Character") || id.endsWith ("Drift"));
            if (id.startsWith ("fm4") || oscillator)
            {
                listenedParameterIds.add (id);
                tree.addParameterListener (id, this);
            }
        }
}

KorvaneOscillatorLabPanel::~KorvaneOscillatorLabPanel()
{
    for (const auto& id : listenedParameterIds)
        processor.getParameterTree().removeParameterListener (id, this);
    cancelPendingUpdate();
    comboAttachments.clear();
}

void KorvaneOscillatorLabPanel::addParameterComboBox (juce::ComboBox& box, const juce::String& id, const juce::StringArray& items)
{
    box.setComponentID ("tone.source." + id);
    // catalogue: the item texts are marked by the callers' literals
    box.addItemList (items, 1);
    addAndMakeVisible (box);
    comboAttachments.push_back (std::make_unique<juce::AudioProcessorValueTreeState::ComboBoxAttachment> (processor.getParameterTree(), id, box));
}

float KorvaneOscillatorLabPanel::rawValue (const juce::String& id) const
{
    if (auto* value = processor.getParameterTree().getRawParameterValue (id))
        return value->load();
    return 0.0f;
}

void KorvaneOscillatorLabPanel::setFmMode (bool fm)
{
    fmMode = fm;
    for (auto& box : sourceBoxes)
        box.setVisible (! fm);
    for (auto& dial : sourceDials)
        dial.setVisible (! fm);
    for (auto& dial : fmDials)
        dial.setVisible (fm);
    for (juce::Component* c : { (juce::Component*) &algorithmBox, (juce::Component*) &modSourceBox, (juce::Component*) &fmStatusLabel })
        c->setVisible (fm);
    for (auto& editor : envelopeEditors)
        editor->setVisible (fm);
    for (auto& button : fmSwitchButtons)
        button.setVisible (fm);
    updateEngineHelp();
    resized();
}

void KorvaneOscillatorLabPanel::updateEngineHelp()
{
    const auto& state = processor.getParameterTree().state;
    juce::StringArray fmLetters;
    for (int k = 0; k < 4; ++k)
    {
        const auto n = juce::String (k + 1);
        const int engine = lab::engineIndex (rawValue ("osc" + n + "Engine"));
        // catalogue: marked in engineHelp
        sourceBoxes[(size_t) (2 * k)].setTooltip (kvane::ui::translate (engineHelp[engine]));
        sourceBoxes[(size_t) (2 * k + 1)].setEnabled (engine >= 1 && engine <= 3);
        sourceDials[(size_t) (2 * k)].setEnabled (engine >= 1 && engine <= 3);
        sourceDials[(size_t) (2 * k + 1)].setEnabled (engine != 0);

        returnEngines[(size_t) k] = juce::jlimit (0, 3, (int) state.getProperty ("fmReturnEngine" + n, 0));
        const bool on = engine == 4;
        if (on)
            fmLetters.add (letters[k]);
        else
            returnEngines[(size_t) k] = engine;

        auto& button = fmSwitchButtons[(size_t) k];
        button.setToggleState (on, juce::dontSendNotification);
        // catalogue: the oscillator letter between catalogued words
        button.setButtonText ("OSC " + juce::String (letters[k]) + (on ? " / FM ON" : " / FM OFF"));
        // catalogue: marked in engineNames
        const auto back = kvane::ui::translate (engineNames[returnEngines[(size_t) k]]);
        // catalogue: catalogued sentences with the letter and the engine's catalogued name
        button.setTooltip (on ? kvane::ui::translateWithArgs ("Turn FM off on OSC %1 and return to %2. Operator settings are retained.", { letters[k], back })
                              : kvane::ui::translateWithArgs ("Turn FM on for OSC %1. Turning it off returns to %2; levels, tables and filters are retained.",
                                                              { letters[k], back }));
    }
    // catalogue: the status's catalogued words and the oscillator letters
    fmStatusLabel.setText (lab::fmStatus (fmLetters), juce::dontSendNotification);
    if (const auto* lf = dynamic_cast<const KorvaneLookAndFeel*> (&getLookAndFeel()))
        fmStatusLabel.setColour (juce::Label::textColourId,
                                 fmLetters.isEmpty() ? lf->getPalette().textSecondary : lf->getPalette().textPrimary);
    for (auto& editor : envelopeEditors)
        editor->repaint();
    repaint();
}

void KorvaneOscillatorLabPanel::toggleOscillatorFm (int k)
{
    auto& tree = processor.getParameterTree();
    const auto n = juce::String (k + 1);
    auto* engine = tree.getParameter ("osc" + n + "Engine");
    if (engine == nullptr)
        return;
    const int current = lab::engineIndex (engine->convertFrom0to1 (engine->getValue()));
    const auto change = lab::fmSwitch (current, (int) tree.state.getProperty ("fmReturnEngine" + n, 0));
    returnEngines[(size_t) k] = change.remembered;
    {
        kvane::editor::UndoStep step (tree, processor.getUndoManager(),
                                      (change.turningOn ? "Enable FM on OSC " : "Disable FM on OSC ") + juce::String (letters[k]));
        tree.state.setProperty ("fmReturnEngine" + n, change.remembered, &processor.getUndoManager());
        engine->beginChangeGesture();
        engine->setValueNotifyingHost (engine->convertTo0to1 ((float) change.target));
        engine->endChangeGesture();
    }
    updateEngineHelp();
}

void KorvaneOscillatorLabPanel::openExactEntry (int op, int point)
{
    auto& dial = fmDials[(size_t) (3 + 6 * juce::jlimit (0, 3, op) + 2 + juce::jlimit (0, 3, point))];
    if (dial.isShowing())
        dial.getSlider().grabKeyboardFocus();
    if (dial.isBound() && dial.getSlider().isEnabled())
        dial.getValueEditor().showEditor();
}

void KorvaneOscillatorLabPanel::visibilityChanged() { updateEngineHelp(); }

void KorvaneOscillatorLabPanel::handleAsyncUpdate()
{
    if (kvane::editor::isVisibleInHierarchy (*this))
        updateEngineHelp();
}

void KorvaneOscillatorLabPanel::resized()
{
    const int w = getWidth(), h = getHeight();
    const int e = (w - 36) / 4;
    for (int k = 0; k < 4; ++k)
    {
        const int s = k * (e + 12), x = s + 18;
        envelopeEditors[(size_t) k]->setBounds (x, 592, e - 36, 140);
        sourceBoxes[(size_t) (2 * k)].setBounds (x, 50, e - 36, 32);
        sourceBoxes[(size_t) (2 * k + 1)].setBounds (x, 114, e - 36, 32);
        sourceDials[(size_t) (2 * k)].setBounds (x, 365, (e - 36) / 2, 160);
        sourceDials[(size_t) (2 * k + 1)].setBounds (s + (w - 36) / 8, 365, (e - 36) / 2, 160);
        for (int j = 0; j < 6; ++j)
            fmDials[(size_t) (3 + 6 * k + j)].setBounds (s + 12 + ((j % 2 == 1) ? e - 24 : 0) / 2, 273 + 106 * (j / 2), (e - 24) / 2, 102);
        fmSwitchButtons[(size_t) k].setBounds (w - 604 + 146 * k, 36, 138, 32);
    }
    helpButton.setBounds (w - 32, h - 30, 28, 24);
    algorithmBox.setBounds (18, 36, 315, 32);
    modSourceBox.setBounds (351, 36, 225, 32);
    fmStatusLabel.setBounds (lab::fmStatusArea (w));
    for (int i = 0; i < 3; ++i)
        fmDials[(size_t) i].setBounds (lab::bankDialArea (i));
}
