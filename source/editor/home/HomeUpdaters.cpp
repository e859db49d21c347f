// Keeping HOME's modulation strip and filter cards in step with the sound.
// The refresh runs these on every tick, so each derives everything from the
// current values, sets state without notifications, and rebinds or rebuilds
// tooltips only when something really changed.
#include "editor/home/KorvaneDashboard.h"

#include "editor/SoundControlRules.h"

#include "processor/KorvaneAudioProcessor.h"
#include "processor/SceneQueries.h"
#include "ui/ModulationSources.h"
#include "ui/Translate.h"

namespace
{
using kvane::ui::translatable;

struct ModDial
{
    const char* caption;
    const char* unit;
};

// Entry i here, in ampEnvelopeIds and in envelopeSuffixes describes the same dial, so the three
// arrays have to keep one order. The update also relies on VELOCITY being index 5.
constexpr ModDial envelopeDials[6] { { translatable ("ATTACK"), "ms" }, { translatable ("HOLD"), "ms" },
                                     { translatable ("DECAY"), "ms" },  { translatable ("SUSTAIN"), "%" },
                                     { translatable ("RELEASE"), "ms" }, { translatable ("VELOCITY"), "%" } };
// The first envelope's ids have no common prefix, so they are written whole; the others join a
// prefix and a suffix, as in env2AttackMs.
constexpr const char* ampEnvelopeIds[6] { "attackMs", "ampEnvHoldMs", "decayMs", "sustainPercent", "releaseMs", "velocityAmount" };
constexpr const char* envelopeSuffixes[6] { "AttackMs", "HoldMs", "DecayMs", "Sustain", "ReleaseMs", "Velocity" };
constexpr const char* msegCaptions[5] { translatable ("TIME"), "P2", "P4", "P6", "P8" };

// Gives the start of a source's parameter ids: 5 and 6 become mseg1 and mseg2, and envelope index
// 1 becomes env2. Envelope index 0 gives an empty prefix, so callers have to take its ids from
// ampEnvelopeIds and ampEnvLoop instead.
juce::String sourcePrefix (int s)
{
    if (kvane::ui::isEnvelopeSource (s))
    {
        const int e = kvane::ui::envelopeIndexOfSource (s);
        return e == 0 ? juce::String() : "env" + juce::String (e + 1);
    }
    if (s == 5 || s == 6)
        return "mseg" + juce::String (s - 4);
    return "lfo" + juce::String (kvane::ui::lfoNumberOfSource (s));
}

// Item ids are the choice index plus one, because a ComboBox uses id 0 for no selection. A null
// parameter, or one that is not a choice, leaves the box empty.
void fillChoices (juce::ComboBox& box, juce::RangedAudioParameter* parameter)
{
    box.clear (juce::dontSendNotification);
    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (parameter))
        for (int i = 0; i < choice->choices.size(); ++i)
            box.addItem (choice->choices[i], i + 1); // catalogue: the parameter's own choice names
}
} // namespace

void KorvaneDashboard::selectModulationSource (int source)
{
    selectedModulationSource = juce::jlimit (0, 9, source);
    for (int r = 0; r < 7; ++r)
        modulation.quickSourceButtons[(size_t) r].setToggleState (quickSourceSlots[(size_t) r] == selectedModulationSource, juce::dontSendNotification);
    modulation.modulationSourceSelector.setSelectedId (selectedModulationSource + 1, juce::dontSendNotification);
    // An empty key matches no source, so the update below rebinds the dials even when the same
    // source is chosen again.
    modulationBindingKey.clear();
    updateModulationControls();
    repaint (layout.modulationCard());
}

// Splits the work in two: dials are bound and the sync menu filled only when the binding key
// changes, while visibility, enablement and selections are set on each call from the current
// values.
void KorvaneDashboard::updateModulationControls()
{
    auto& m = modulation;
    const int s = selectedModulationSource;
    const bool envelope = kvane::ui::isEnvelopeSource (s), lfo = kvane::ui::isLfoSource (s), mseg = s == 5 || s == 6;
    const auto p = sourcePrefix (s);

    auto& tree = processor.getParameterTree();
    const juce::String loopId = s == 0 ? juce::String ("ampEnvLoop") : p + "Loop";
    m.loopButton.setVisible (envelope && ! scenesOpen);
    m.loopButton.setToggleState (envelope && getParameterValue (loopId) >= 0.5f, juce::dontSendNotification);
    // LOOP shows the selected envelope's switch; at a full sustain it has
    // nothing to repeat, as on MOD.
    kvane::ui::tagParameterButton (m.loopButton, envelope ? loopId : juce::String());
    m.loopButton.setEnabled (! envelope || kvane::editor::actsAtCurrentSustain (tree, loopId));

    // Synced swaps the first dial for the sync menu; extended makes that dial edit the second rate
    // or duration parameter. LFOs and MSEGs keep both switches under different ids.
    const bool synced = (lfo && getParameterValue (p + "TempoSync") >= 0.5f) || (mseg && getParameterValue (p + "RateMode") >= 0.5f);
    const bool extended = (lfo && getParameterValue (p + "UseRateHz2") >= 0.5f) || (mseg && getParameterValue (p + "UseDurationMs2") >= 0.5f);
    // The key holds just what decides the bindings. Tempo sync is left out because it changes
    // visibility, not which parameter a dial edits.
    const auto key = juce::String (s) + (extended ? ":extended" : ":legacy");
    const bool rebind = key != modulationBindingKey;
    modulationBindingKey = key;
    // The stored count starts at two points: 3 means 5 points, so P2 and P4 stay enabled while P6
    // and P8 do not. A missing parameter counts as 6, giving 8 points.
    const int points = mseg ? juce::jlimit (2, 32, (int) getParameterValue (p + "PointCount", 6.0f) + 2) : 0;
    const auto envelopeId = [&] (int i) { return s == 0 ? juce::String (ampEnvelopeIds[i]) : p + envelopeSuffixes[i]; };

    if (rebind)
    {
        // An LFO binds two dials and an MSEG five; the rest keep their earlier binding and are
        // hidden further down.
        for (int i = 0; i < 6; ++i)
        {
            auto& dial = m.modulationDials[(size_t) i];
            if (envelope)
                dial.bind (tree, envelopeId (i), envelopeDials[i].caption, // catalogue: marked above
                           envelopeDials[i].unit, 1);
            else if (lfo && i < 2)
                dial.bind (tree, i == 0 ? p + (extended ? "RateHz2" : "RateHz") : p + "PhaseDegrees", // catalogue: marked
                           i == 0 ? translatable ("RATE") : translatable ("PHASE"), i == 0 ? "Hz" : "deg", 1);
            else if (mseg && i < 5)
                dial.bind (tree, i == 0 ? p + (extended ? "DurationMs2" : "DurationMs") : p + "Point" + juce::String (2 * i), // catalogue: marked above, or a point's name
                           msegCaptions[i], i == 0 ? "ms" : "%", 2);
        }
        if (lfo)
            fillChoices (m.syncRateSelector, tree.getParameter (p + "SyncDivision"));
        else if (mseg)
        {
            fillChoices (m.syncRateSelector, tree.getParameter (p + "SyncRate"));
            // These four follow the parameter's own choices, which are expected to take ids 1 to
            // 9. They are stored apart, in SyncExtension, so their ids have to match the index
            // worked out below when the selection is set.
            m.syncRateSelector.addItem ("8 Bars", 10);
            m.syncRateSelector.addItem ("16 Bars", 11);
            m.syncRateSelector.addItem ("1/32", 12);
            m.syncRateSelector.addItem ("1/64", 13);
        }
    }

    const bool strip = ! scenesOpen;
    m.lfoWaveSelector.setVisible (strip && lfo);
    m.lfoTriggerSelector.setVisible (strip && lfo);
    m.rateModeSelector.setVisible (strip && lfo);
    m.syncRateSelector.setVisible (strip && synced);
    for (int i = 0; i < 6; ++i)
    {
        auto& dial = m.modulationDials[(size_t) i];
        bool visible = envelope || (mseg && i < 5) || (lfo && i < 2);
        if (synced && i == 0)
            visible = false;
        dial.setVisible (strip && visible);
        // An MSEG's points past its count, the amplifier's velocity at a
        // fixed velocity and an envelope's stages a full sustain skips
        // shape nothing. Set once a pass: a flag set twice would tell the
        // dial of two changes.
        bool enabled = ! (mseg && i > 0 && 2 * i > points);
        if (envelope)
            enabled = kvane::editor::actsAtCurrentSustain (tree, envelopeId (i))
                      && (i != 5 || s != 0 || getParameterValue ("fixedVelocityEnabled") < 0.5f);
        dial.setEnabled (enabled);
    }
    if (lfo)
    {
        // An extension above 0 overrides Wave: 1 gives index 4, and 2 or more gives 5. Without
        // one, Wave itself is held to 0-3. The menu id is one higher.
        const int e = std::max (0, (int) getParameterValue (p + "WaveExtension"));
        const int wave = e > 0 ? (e < 3 ? e + 3 : 5) : juce::jlimit (0, 3, (int) getParameterValue (p + "Wave"));
        m.lfoWaveSelector.setSelectedId (wave + 1, juce::dontSendNotification);
        // Two switches share one menu: TransportRetrigger wins with index 2, otherwise Retrigger
        // supplies 0 or 1.
        const int trigger = getParameterValue (p + "TransportRetrigger") >= 0.5f ? 2 : juce::jlimit (0, 1, (int) getParameterValue (p + "Retrigger"));
        m.lfoTriggerSelector.setSelectedId (trigger + 1, juce::dontSendNotification);
        m.rateModeSelector.setSelectedId (synced ? 2 : 1, juce::dontSendNotification);
        m.syncRateSelector.setSelectedId ((int) getParameterValue (p + "SyncDivision") + 1, juce::dontSendNotification);
    }
    else if (mseg)
    {
        // An extension of 1 to 4 gives index 9 to 12, so 1 selects id 10, 8 Bars, and 4 selects id
        // 13, 1/64; larger values stay on the last. At 0 the index comes from SyncRate, held to
        // 0-8.
        const int e = std::max (0, (int) getParameterValue (p + "SyncExtension"));
        const int index = e > 0 ? (e < 5 ? e + 8 : 12) : juce::jlimit (0, 8, (int) getParameterValue (p + "SyncRate"));
        m.syncRateSelector.setSelectedId (index + 1, juce::dontSendNotification);
    }

    for (juce::Component* c : { (juce::Component*) &m.modulationSourceSelector, (juce::Component*) &m.pinButton, (juce::Component*) &m.matrixButton,
                                (juce::Component*) &scenes.scenesOpenButton })
        c->setVisible (strip);
    for (auto& row : m.quickSourceButtons)
        row.setVisible (strip);
    layoutModulationHeader();
}

// Reads both the plain and the V2 ids and leaves the choice between them to resolveFilterType. The
// first filter's mode id is filterMode, without a number, so it cannot be built from the prefix. A
// missing slope parameter counts as 1.
kvane::ui::EffectiveFilterType KorvaneDashboard::getFilterType (int f) const
{
    const auto q = "filter" + juce::String (f == 0 ? 1 : 2);
    return kvane::ui::resolveFilterType ((int) getParameterValue (q + "Model"), (int) getParameterValue (f == 0 ? "filterMode" : "filter2Mode"),
                                         (int) getParameterValue (q + "ModelV2"), (int) getParameterValue (q + "ResponseV2"),
                                         getParameterValue (q + "SlopeV2", 1.0f) >= 0.5f);
}

void KorvaneDashboard::updateFilterControls()
{
    auto& tree = processor.getParameterTree();
    for (int f = 0; f < 2; ++f)
    {
        auto& ft = filters[(size_t) f];
        const auto q = "filter" + juce::String (f + 1);
        const auto t = getFilterType (f);
        ft.model.setSelectedId (t.menuItemId, juce::dontSendNotification);
        // Item ids are the response number plus one, hence 1 to 9. Responses the current model
        // does not accept stay listed but cannot be chosen.
        for (int id = 1; id <= 9; ++id)
            ft.response.setItemEnabled (id, kvane::home::acceptsFilterResponse (t.legacyModel, t.family, id));
        ft.response.setSelectedId (t.response + 1, juce::dontSendNotification);

        const bool stereo = getParameterValue (q + "StereoEnabled", 1.0f) >= 0.5f;
        // Family 5 takes its frequencies from the vowel controls, so it disables cutoff, stereo,
        // spread and keytrack but keeps the graph and dials 1 and 2. Response 3 disables all of
        // these.
        const bool cutoffActive = t.family != 5 && t.response != 3;
        ft.sceneCutoff.refresh(); // visibility, toggle, text and tooltip from the scene state
        ft.sceneCutoff.setEnabled (cutoffActive);

        ft.stereo.setButtonText (stereo ? "STEREO ON" : "STEREO OFF");
        ft.stereo.setEnabled (cutoffActive);
        ft.spread.setEnabled (stereo && cutoffActive);
        ft.graph.setEnabled (t.response != 3);
        // A scene lock disables the cutoff dial alone. The sceneCutoff button does not depend on
        // it, so the user can still take manual control back.
        const bool locked = kvane::isFilterCutoffSceneLocked (tree, f);
        ft.dials[0].setEnabled (cutoffActive && ! locked);
        ft.dials[1].setEnabled (t.response != 3);
        ft.dials[2].setEnabled (t.response != 3);
        ft.dials[3].setEnabled (cutoffActive);
        ft.dials[0].setHelpText (t.family == 5 ? translatable ("Formant frequencies follow Vowel A/B, Morph and Shift on the CHARACTER page.")
                                 : locked    ? translatable ("Cutoff follows the scene. Click for manual control.")
                                             : translatable ("Filter cutoff frequency."));
        ft.dials[3].setHelpText (t.family == 5 ? translatable ("Keytrack affects cutoff; Formant frequencies follow the vowel controls on the CHARACTER page.")
                                             : translatable ("Filter cutoff keyboard tracking."));
    }
}
