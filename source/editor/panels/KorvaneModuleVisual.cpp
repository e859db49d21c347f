#include "editor/panels/KorvaneModuleVisual.h"

#include "processor/KorvaneAudioProcessor.h"
#include "processor/SceneQueries.h"
#include "ui/KorvaneLookAndFeel.h"
#include "ui/ParameterBinding.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
constexpr std::uint64_t fnvPrime = 0x100000001B3ull;

juce::String oscillatorPrefix (int oscillator) { return "osc" + juce::String (oscillator + 1); }

// What each kind draws from. Oscillator 1 keeps its older IDs.
juce::StringArray parametersOf (int kind, int index)
{
    using K = KorvaneModuleVisual;
    switch (kind)
    {
        case K::vectorCore:
        case K::vectorMotion:
            return { "vectorX", "vectorY", "vectorAmount", "homeSceneBank", "sceneCustomEnabled", "sceneOwnXY",
                     "vectorMotionEnabled", "vectorMotionShape", "vectorMotionDepthX", "vectorMotionDepthY" };
        case K::signalFlow:
            return { "filterRouting", "filterSplitMode", "oscillatorGain", "osc2Gain", "osc3Gain", "osc4Gain",
                     "osc1FilterRoute", "osc2FilterRoute", "osc3FilterRoute", "osc4FilterRoute", "finishEnabled" };
        case K::oscillatorWarp:
        {
            const int n = std::clamp (index, 0, 3);
            return { n == 0 ? juce::String ("wavetablePosition") : oscillatorPrefix (n) + "WavetablePosition",
                     oscillatorPrefix (n) + "WarpAmount", oscillatorPrefix (n) + "WarpMode" };
        }
        case K::unisonField: return { "unisonVoices", "detuneCents", "stereoSpread", "unisonCurve" };
        case K::macrosA:
        case K::macrosB:
            return { "macro1", "macro2", "macro3", "macro4", "macro5", "macro6", "macro7", "macro8" };
        case K::lfo:
        {
            const auto prefix = "lfo" + juce::String (std::clamp (index, 0, 3) + 1);
            return { prefix + "Shape", prefix + "RateHz", prefix + "Depth" };
        }
        case K::sequencer: return { "seqEnabled", "seqLength", "seqRate" };
        case K::envelope:
            if (index <= 0)
                return { "attackMs", "decayMs", "sustain", "releaseMs" };
            return { "env" + juce::String (index + 1) + "AttackMs", "env" + juce::String (index + 1) + "DecayMs",
                     "env" + juce::String (index + 1) + "Sustain", "env" + juce::String (index + 1) + "ReleaseMs" };
        default: break;
    }
    juce::StringArray ids;
    for (int s = 1; s <= 16; ++s)
    {
        ids.add ("fxSlot" + juce::String (s) + "TypeCode");
        ids.add ("fxSlot" + juce::String (s) + "Enabled");
    }
    return ids;
}

std::uint64_t mix (std::uint64_t signature, std::uint64_t value) noexcept { return (signature ^ value) * fnvPrime; }

std::uint32_t bitsOf (float value) noexcept
{
    std::uint32_t bits = 0;
    std::memcpy (&bits, &value, sizeof bits);
    return bits;
}
} // namespace

KorvaneModuleVisual::KorvaneModuleVisual (KorvaneAudioProcessor& p, int visualKind, int visualIndex)
    : processor (p), kind (std::clamp (visualKind, 0, (int) fxFlow)), index (visualIndex),
      parameterIds (parametersOf (kind, visualIndex))
{
    setComponentID ("detail.visual." + juce::String (kind) + "." + juce::String (index));
    setInterceptsMouseClicks (false, false);
}

void KorvaneModuleVisual::refreshIfChanged (const kvane::SceneEvaluationState& snapshot, bool live)
{
    if (! isShowing())
        return;

    auto& tree = processor.getParameterTree();
    std::uint64_t s = 0x14650FB0739D0383ull;
    for (const auto& id : parameterIds)
    {
        const float value = (float) kvane::ui::getFrameParameterValue (*this, id, kvane::readParameterOrZero (tree, id), false);
        s = mix (s, bitsOf (value));
    }

    if (kind == oscillatorWarp)
        s ^= (std::uint64_t) (std::uintptr_t) processor.getOscillatorWavetableBank (std::clamp (index, 0, 3)).get();
    if (kind == fxFlow)
    {
        s ^= (std::uint64_t) processor.getFxRoutingTopology();
        for (int position = 0; position < 16; ++position)
        {
            const int slot = processor.getFxSlotAtPosition (position);
            s = mix (s, (std::uint64_t) (3 * slot + processor.getFxSlotBranch (slot)));
        }
    }
    if (kind == macrosA || kind == macrosB)
        for (int m = 0; m < 8; ++m)
            s = mix (s, (std::uint64_t) processor.getMacroColour (m) ^ (std::uint64_t) processor.getMacroName (m).hashCode64());
    if (kind == vectorCore || kind == vectorMotion)
    {
        auto position = getVectorPosition();
        if (live && snapshot.activeVoiceCount > 0)
            position = { snapshot.displayVectorX, snapshot.displayVectorY };
        s ^= ((std::uint64_t) std::lround (position.x * 2048.0f) << 16) ^ (std::uint64_t) std::lround (position.y * 2048.0f);
    }

    if (s != signature)
    {
        signature = s;
        repaint();
    }
}

juce::Point<float> KorvaneModuleVisual::getVectorPosition() const
{
    const auto position = kvane::getActiveScenePosition (processor.getParameterTree());
    return { position.x, position.y };
}

void KorvaneModuleVisual::paint (juce::Graphics& g)
{
    // The drawing of each kind arrives with the pages that show it; until then
    // the visual is a quiet inset card.
    const auto* lf = dynamic_cast<const KorvaneLookAndFeel*> (&getLookAndFeel());
    if (lf == nullptr)
        return;
    const auto& palette = lf->getPalette();
    const auto area = getLocalBounds().toFloat().reduced (1.0f);
    g.setColour (palette.inset.withAlpha (0.6f));
    g.fillRoundedRectangle (area, 4.0f);
    g.setColour (palette.outline.withAlpha (0.5f));
    g.drawRoundedRectangle (area, 4.0f, 0.8f);
}
