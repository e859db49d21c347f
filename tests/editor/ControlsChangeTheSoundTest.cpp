// Every sound control the editor shows enabled changes the sound in the
// state it is shown in. The table is the editor's own: every control bound
// to a parameter, and every toggle button that shows one, on HOME (with each
// source its modulation strip shows) and the SYNTH, WAVE, MOD, TONE and FX
// pages (in each of their views), on a handful of sounds
// that reach each filter model, each oscillator engine and an effect of each
// kind. Each parameter is set to its two ends and a short chord is rendered
// through the processor from a fresh start; where both ends render the same
// sample for sample, the control must be shown disabled, or be one of the few
// below that act on what this chord does not reach.

#include "editor/KorvaneAudioProcessorEditor.h"
#include "effects/FxKinds.h"
#include "processor/KorvaneAudioProcessor.h"
#include "ui/ComponentProperties.h"
#include "ui/ParameterBinding.h"

#include "EditorTestSupport.h"
#include "pages/SynthPageFixture.h"
#include "TestHelpers.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <regex>
#include <utility>
#include <vector>

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 256;
constexpr int blocks = 24; // 128 ms

struct Setting
{
    const char* id;
    const char* value; // a choice's label, or a plain number
};

void apply (juce::AudioProcessorValueTreeState& tree, const Setting& s)
{
    auto* parameter = tree.getParameter (s.id);
    ASSERT_NE (parameter, nullptr) << s.id;
    float normalised = 0.0f;
    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (parameter))
    {
        int index = choice->choices.indexOf (s.value);
        if (index < 0 && juce::String (s.value) == "On")
            index = 1; // an Off / On choice
        ASSERT_GE (index, 0) << s.id << " " << s.value;
        normalised = choice->convertTo0to1 ((float) index);
    }
    else if (auto* toggle = dynamic_cast<juce::AudioParameterBool*> (parameter))
        normalised = juce::String (s.value) == "On" ? 1.0f : 0.0f;
    else
        normalised = parameter->convertTo0to1 (juce::String (s.value).getFloatValue());
    parameter->setValueNotifyingHost (normalised);
}

// Three notes that start one after another and end together: a later note
// reaches glide and the voice modes, the end reaches the releases.
std::vector<float> renderChord (KorvaneAudioProcessor& p)
{
    p.releaseResources();
    p.prepareToPlay (rate, blockSize);
    juce::AudioBuffer<float> buffer (2, blockSize);
    std::vector<float> out;
    out.reserve ((size_t) (2 * blocks * blockSize));
    const int notes[] { 48, 55, 64 };
    for (int b = 0; b < blocks; ++b)
    {
        juce::MidiBuffer midi;
        for (int n = 0; n < 3; ++n)
        {
            if (b == 2 * n)
                midi.addEvent (juce::MidiMessage::noteOn (1, notes[n], (juce::uint8) (90 + 10 * n)), 17 * n);
            if (b == 14)
                midi.addEvent (juce::MidiMessage::noteOff (1, notes[n], (juce::uint8) 64), 0);
        }
        buffer.clear();
        p.processBlock (buffer, midi);
        for (int c = 0; c < 2; ++c)
            out.insert (out.end(), buffer.getReadPointer (c), buffer.getReadPointer (c) + blockSize);
    }
    return out;
}

// Every oscillator, the sub and the noise sound, both filters are in use and
// every modulation source reaches the sound through the matrix.
const std::vector<Setting> busy {
    { "qualityMode", "ECO 1x" },
    { "osc2Gain", "-6" }, { "osc3Gain", "-6" }, { "osc4Gain", "-6" }, { "subGain", "-12" }, { "noiseGain", "-18" },
    { "filterCutoffHz", "2500" }, { "filterResonance", "30" }, { "filter2Mode", "LP" }, { "filter2CutoffHz", "3000" },
    { "osc2FilterRoute", "Filter 2" }, { "osc4FilterRoute", "Both" },
    { "mod1Source", "LFO 1" }, { "mod1Destination", "Filter1 Cutoff" }, { "mod1Amount", "30" },
    { "mod2Source", "LFO 2" }, { "mod2Destination", "Filter1 Resonance" }, { "mod2Amount", "40" },
    { "mod3Source", "LFO 3" }, { "mod3Destination", "OSC2 Pitch" }, { "mod3Amount", "10" },
    { "mod4Source", "LFO 4" }, { "mod4Destination", "OSC3 Pan" }, { "mod4Amount", "50" },
    { "mod5Source", "ENV 2" }, { "mod5Destination", "Filter2 Resonance" }, { "mod5Amount", "40" },
    { "mod6Source", "ENV 3" }, { "mod6Destination", "OSC4 Level" }, { "mod6Amount", "-40" },
    { "mod7Source", "ENV 4" }, { "mod7Destination", "Ring Amount" }, { "mod7Amount", "60" },
    { "mod8Source", "MSEG 1" }, { "mod8Destination", "OSC3 Pitch" }, { "mod8Amount", "50" },
    { "mod9Source", "MSEG 2" }, { "mod9Destination", "OSC4 Pitch" }, { "mod9Amount", "50" },
    { "env3AttackMs", "5" }, // its later stages within the chord
    // Every envelope reaches its sustain within the chord, where LOOP starts
    // it again.
    { "decayMs", "20" }, { "env2DecayMs", "20" }, { "env3DecayMs", "20" }, { "env4DecayMs", "20" },
    { "env2Sustain", "40" }, { "env4Sustain", "40" }, // and its release starts from a level
    { "mseg1DurationMs", "60" }, { "mseg2DurationMs", "60" }, // every point of the MSEGs within the chord
};

struct Sound
{
    const char* name;
    std::vector<Setting> settings;
    std::vector<int> effects; // kinds, in rack order
};

// A control that leaves this chord as it is, and why that is right. Matched
// over the parameter ID, an effect's as its kind's name and the ID without
// its slot ("Delay:DelayFeedback").
struct Exception
{
    const char* pattern; // a regular expression over the whole key
    const char* reason;
};
const Exception exceptions[] {
    { "modMidiCcNumber", "the MIDI CC source's controller: it acts when that controller arrives, and the chord sends none" },
    { "ampEnvRetrigger|env[2-4]Retrigger",
      "restarts a voice that still sounds (a stolen voice, a mono retrigger) from zero or from its level; each note here starts a voice of its own" },
    { "osc[1-4]WarpMode", "a warp mode shapes as far as its amount goes: at 0 % every mode leaves the wave as it is (the amount is disabled while the mode is Off)" },
    { "filter[12]VowelB", "the far end of the vowel morph: it sounds as the morph moves from vowel A towards it, and the morph is at 0 here" },
    { "(Delay|Character Delay|Granular / Glitch):.*", "its echoes and grains start after this short chord" },
    { "Compressor:(Enabled|Mix|Compressor(Ratio|AttackMs|ReleaseMs))|Limiter:Limiter(ReleaseMs|KneeDb)|Lookahead Limiter:LimitV2(Mode|P3)",
      "the chord stays below the threshold, where a compressor or limiter leaves the signal as it is, on or bypassed" },
    { "3-Band EQ:(Enabled|Mix|Eq.*(Frequency|Q).*)|4-Band Parametric EQ:(Enabled|Mix|ParamEQ(Mode|P1|P3|P4|P6|P7|P9|P10|P12|P13|P14|P15|P16))",
      "every band of the EQ stands at 0 dB, where its frequency, width, mix and power change nothing" },
    { "macro[1-8]", "a macro acts through the routes it is assigned to, and these sounds assign none" },
    { ".*:HoldLatch", "a display option of the HOLD / FREEZE button: whether a click latches it or it holds while pressed; "
                      "the hold itself is the control that changes the sound" },
};

const Exception* exceptionFor (const juce::String& key)
{
    for (const auto& e : exceptions)
        if (std::regex_match (key.toStdString(), std::regex (e.pattern)))
            return &e;
    return nullptr;
}

bool shownOn (const juce::Component& control, const juce::Component& page)
{
    if (! page.isParentOf (&control))
        return false;
    for (auto* c = &control; c != nullptr && c != &page; c = c->getParentComponent())
        if (! c->isVisible())
            return false;
    return true;
}

std::vector<juce::Button*> buttonsShowingAParameter (juce::Component& parent)
{
    std::vector<juce::Button*> found;
    for (auto* child : parent.getChildren())
    {
        if (auto* button = dynamic_cast<juce::Button*> (child);
            button != nullptr && button->getProperties()[kvane::ui::props::kvaneParameterId].toString().isNotEmpty())
            found.push_back (button);
        const auto inside = buttonsShowingAParameter (*child);
        found.insert (found.end(), inside.begin(), inside.end());
    }
    return found;
}

struct Shown
{
    juce::String id, where, componentId;
    bool enabled;
};
} // namespace

TEST (ControlEnablement, EveryControlShownEnabledChangesTheSound)
{
    KorvaneAudioProcessor processor;
    auto& tree = processor.getParameterTree();
    processor.setUiVisualQuality (0);
    std::unique_ptr<KorvaneAudioProcessorEditor> editor (
        dynamic_cast<KorvaneAudioProcessorEditor*> (processor.createEditorIfNeeded()));
    if (! kvane::test::showOnTestDisplay (*editor))
        GTEST_SKIP() << "needs an X display (run the tests under xvfb-run)";
    editor->applyUiScale (1.0f);

    // Each filter model on one of the filters, each engine, each effect kind.
    const std::vector<Sound> sounds {
        { "init", {}, {} },
        { "legacy ladder and comb", { { "filter1Model", "Ladder 24" }, { "filter2Model", "Comb" }, { "filter2Mode", "HP" } }, {} },
        { "clean and ladder", { { "filter1ModelV2", "Clean / Multi" }, { "filter2ModelV2", "Ladder" } }, {} },
        { "state variable and formant", { { "filter1ModelV2", "State Variable" }, { "filter2ModelV2", "Formant" } }, {} },
        { "comb and clean high-pass",
          { { "filter1ModelV2", "Comb" }, { "filter2ModelV2", "Clean / Multi" }, { "filter2ResponseV2", "HP" } }, {} },
        { "mono engines and OTA",
          { { "osc1Engine", "Vintage" }, { "osc2Engine", "Hard Digital" }, { "osc3Engine", "Electric" }, { "osc4Engine", "FM Operators" },
            { "filter1Model", "OTA 12" }, { "voiceMode", "Mono" }, { "unisonVoices", "4" }, { "osc1WarpMode", "Fold" },
            { "osc1WarpAmount", "50" }, { "osc2WarpMode", "PWM" }, { "osc2WarpAmount", "50" }, { "osc3WarpMode", "Bend +" },
            { "osc3WarpAmount", "50" }, { "lfo1TempoSync", "On" }, { "lfo2TempoSync", "On" }, { "lfo3TempoSync", "On" },
            { "lfo4TempoSync", "On" }, { "fm4ModSource", "LFO 1" } }, {} },
        // At a full sustain an envelope stays at the top once its attack
        // ends: its hold, decay and LOOP have nothing left to shape.
        { "full sustains",
          { { "sustainPercent", "100" }, { "env2Sustain", "100" }, { "env3Sustain", "100" }, { "env4Sustain", "100" },
            { "ampEnvLoop", "On" }, { "env2Loop", "On" }, { "env3Loop", "On" }, { "env4Loop", "On" } }, {} },
        { "effects 1", {}, { 1, 2, 3, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 4 } },
        { "effects 2", {}, { 16, 17, 18, 19, 20, 22, 23, 24, 25, 26, 27, 28, 29, 15, 21 } },
    };

    // A new sound waits for the slow pass that applies every rule; a view
    // changed after it applies its own rules as it rebinds.
    bool slowPassDue = true;
    const auto settle = [&] {
        kvane::test::dispatchPendingMessages();
        if (std::exchange (slowPassDue, false))
            juce::Thread::sleep (130);
        editor->runRefreshTick();
        // HOME's own refresh, which its timer runs while it shows.
        editor->getDashboard()->refreshTick (juce::Time::getMillisecondCounterHiRes());
        kvane::test::dispatchPendingMessages();
    };

    juce::StringArray failures;
    for (const auto& sound : sounds)
    {
        editor->setVisible (true);
        slowPassDue = true;
        processor.clearFxRack();
        for (auto* parameter : processor.getParameters())
            if (parameter->getValue() != parameter->getDefaultValue())
                parameter->setValueNotifyingHost (parameter->getDefaultValue());
        for (const auto& s : busy)
            apply (tree, s);
        for (const auto& s : sound.settings)
            apply (tree, s);
        for (int kind : sound.effects)
        {
            const int slot = processor.addFxEffect (kind, true);
            // The echoes of a delay at full mix start after this chord: half
            // of it lets what runs before it through.
            if (kind == 4 || kind == 15 || kind == 21)
                apply (tree, { ("fxSlot" + juce::String (slot + 1) + "Mix").toRawUTF8(), "50" });
        }
        kvane::test::dispatchPendingMessages();

        // What each page shows, in each of its views.
        std::vector<Shown> shown;
        const auto collect = [&] (int page, const juce::String& view) {
            editor->showPage (page);
            settle();
            auto* content = editor->getPageTabs().getTabContentComponent (page);
            ASSERT_NE (content, nullptr);
            for (const auto& bound : kvane::ui::boundSliderRegistry())
                if (bound.state == &tree && bound.control != nullptr && shownOn (*bound.control, *content))
                    shown.push_back ({ bound.control->getProperties()[kvane::ui::props::kvaneParameterId].toString(), view,
                                       bound.control->getComponentID(), bound.control->isEnabled() });
            // The toggle buttons that show a parameter and set it themselves.
            for (auto* button : buttonsShowingAParameter (*content))
                if (shownOn (*button, *content))
                    shown.push_back ({ button->getProperties()[kvane::ui::props::kvaneParameterId].toString(), view,
                                       button->getComponentID(), button->isEnabled() });
        };
        const auto choose = [&] (const juce::String& id, int item) {
            kvane::test::findControl<juce::ComboBox> (editor->getContent(), id).setSelectedId (item, juce::sendNotificationSync);
        };
        // The sounds with effects are the synth sounds' first with a rack:
        // only the FX page is new there.
        const bool synthPages = sound.effects.empty();
        for (int pair = 1; pair <= (synthPages ? 2 : 0); ++pair)
            for (int filter = 1; filter <= 2; ++filter)
            {
                editor->showPage (KorvaneAudioProcessorEditor::synthPageIndex);
                choose ("detail.synth.oscillatorPair", pair);
                choose ("detail.synth.filter", filter);
                collect (KorvaneAudioProcessorEditor::synthPageIndex, "SYNTH " + juce::String (pair) + "/" + juce::String (filter));
            }
        if (synthPages)
            collect (KorvaneAudioProcessorEditor::wavetablePageIndex, "WAVE");
        // HOME's modulation strip shows one source at a time: the envelopes,
        // LFOs and MSEGs in turn.
        for (int source = 0; source < (synthPages ? 10 : 0); ++source)
        {
            editor->showPage (KorvaneAudioProcessorEditor::homePage);
            editor->getDashboard()->selectModulationSource (source);
            collect (KorvaneAudioProcessorEditor::homePage, "HOME source " + juce::String (source));
        }
        for (int view = 0; view < (synthPages ? 3 : 0); ++view)
        {
            editor->showPage (KorvaneAudioProcessorEditor::modulationPageIndex);
            editor->setModulationView (view);
            collect (KorvaneAudioProcessorEditor::modulationPageIndex, "MOD view " + juce::String (view));
        }
        for (int view = 0; view < (synthPages ? 3 : 0); ++view)
        {
            editor->showPage (KorvaneAudioProcessorEditor::characterPageIndex);
            editor->setCharacterView (view);
            collect (KorvaneAudioProcessorEditor::characterPageIndex, "TONE view " + juce::String (view));
        }
        for (int n = 0; n < processor.getActiveFxSlotCount(); ++n)
        {
            editor->showPage (KorvaneAudioProcessorEditor::fxPageIndex);
            editor->selectFxSlot (processor.getActiveFxSlot (n));
            collect (KorvaneAudioProcessorEditor::fxPageIndex, "FX slot " + juce::String (processor.getActiveFxSlot (n) + 1));
        }
        // The renders need no window: hidden, it paints nothing meanwhile.
        editor->setVisible (false);

        const auto base = renderChord (processor);
        ASSERT_EQ (base, renderChord (processor)) << sound.name << ": the same sound renders the same twice";
        std::map<juce::String, bool> changes;
        for (const auto& s : shown)
        {
            if (! s.enabled || s.id.isEmpty())
                continue;
            auto found = changes.find (s.id);
            if (found == changes.end())
            {
                auto* parameter = tree.getParameter (s.id);
                if (parameter == nullptr)
                    continue;
                const float kept = parameter->getValue();
                parameter->setValueNotifyingHost (0.0f);
                kvane::test::dispatchPendingMessages();
                const auto low = renderChord (processor);
                parameter->setValueNotifyingHost (1.0f);
                kvane::test::dispatchPendingMessages();
                const auto high = renderChord (processor);
                bool differs = low != high;
                if (! differs)
                {
                    // A cycle's two ends are one setting (a phase at 0 and 360 degrees).
                    parameter->setValueNotifyingHost (0.5f);
                    kvane::test::dispatchPendingMessages();
                    differs = renderChord (processor) != low;
                }
                parameter->setValueNotifyingHost (kept);
                kvane::test::dispatchPendingMessages();
                found = changes.emplace (s.id, differs).first;
            }
            juce::String key = s.id;
            if (s.id.startsWith ("fxSlot"))
            {
                const int slot = s.id.substring (6).getIntValue();
                key = juce::String (kvane::getFxKindDisplayName (processor.getFxSlotKind (slot - 1))) + ":"
                      + s.id.substring (6 + juce::String (slot).length());
            }
            if (! found->second && exceptionFor (key) == nullptr)
                failures.addIfNotAlreadyThere (juce::String (sound.name) + " / " + s.where + " / " + key + " (" + s.componentId + ")");
        }
    }
    EXPECT_TRUE (failures.isEmpty()) << "shown enabled, but both ends render the same:\n" << failures.joinIntoString ("\n");

    editor->removeFromDesktop();
    processor.editorBeingDeleted (editor.get());
}
