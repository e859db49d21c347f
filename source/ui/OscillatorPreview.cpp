/*
 * Draws an oscillator's waveform by running a WavetableOscillator offline and keeping its output.
 * Parameters are read into a key, the key and the wavetable bank are compared with that
 * oscillator's cache entry, and only a difference leads to a new render. readOscillatorPreviewKey
 * fills the key's numbers and render unpacks them by position, so a change of order in one needs
 * the same change in the other.
 */
#include "ui/OscillatorPreview.h"

#include "engine/sources/FmOperators.h"
#include "engine/sources/WavetableBank.h"
#include "engine/sources/WavetableOscillator.h"
#include "processor/KorvaneAudioProcessor.h"

#include <map>

namespace kvane::ui
{
namespace
{
float raw (juce::AudioProcessorValueTreeState& tree, const juce::String& id)
{
    auto* value = tree.getRawParameterValue (id);
    return value != nullptr ? value->load() : 0.0f;
}

OscillatorPreview render (const OscillatorPreviewKey& key, const WavetableBank& bank)
{
    // Slots 0-3 are engine, source shape, character and table position, 4-6 the FM algorithm,
    // index and feedback, and 7-14 the four operators' ratio and level in pairs.
    const auto& n = key.numbers;
    OscillatorEngineSettings engine;
    engine.engine = (int) n[0];
    engine.sourceShape = (int) n[1];
    engine.character = n[2];
    FmSettings fm;
    fm.algorithm = (int) n[4];
    fm.index = n[5];
    fm.feedback = n[6];
    for (size_t k = 0; k < 4; ++k)
    {
        auto& op = fm.operators[k];
        op.ratio = n[7 + 2 * k];
        op.level = n[8 + 2 * k];
        op.attackSeconds = 0.001f; // fixed envelopes: the preview shows the held tone
        op.decaySeconds = 0.001f;
        op.sustain = 1.0f;
    }

    WavetableOscillator oscillator;
    oscillator.prepare (48000.0, &bank);
    oscillator.setEngineSettings (engine, fm);
    oscillator.setFrequency (375.0); // 128 samples per cycle
    oscillator.resetPhase (0.0);
    oscillator.startNote (true);
    const float position = n[3];
    // 2048 samples are 16 whole cycles of 128, so the kept samples start on a cycle boundary.
    for (int i = 0; i < 2048; ++i) // let smoothing and envelopes settle
        oscillator.renderSample (position, 0.0, 0, 0.0f, 0.0f);
    OscillatorPreview samples {};
    for (auto& s : samples)
        s = oscillator.renderSample (position, 0.0, 0, 0.0f, 0.0f);
    return samples;
}
} // namespace

OscillatorPreviewKey readOscillatorPreviewKey (KorvaneAudioProcessor& processor, int oscillatorIndex)
{
    auto& tree = processor.getParameterTree();
    const juce::String osc = "osc" + juce::String (juce::jlimit (0, 3, oscillatorIndex) + 1);
    OscillatorPreviewKey key;
    auto& n = key.numbers;
    // Cut to a whole number, as render uses it, so a fraction alone cannot cause a new render.
    n[0] = (float) (int) raw (tree, osc + "Engine");
    n[1] = (float) (int) raw (tree, osc + "SourceShape");
    n[2] = raw (tree, osc + "Character") * 0.01f;
    // Oscillator 0's position parameter carries no "osc1" prefix, unlike its other parameters.
    n[3] = raw (tree, oscillatorIndex <= 0 ? juce::String ("wavetablePosition") : osc + "WavetablePosition") * 0.01f;
    n[4] = (float) (int) raw (tree, "fm4Algorithm");
    n[5] = raw (tree, "fm4Index") * 0.01f;
    n[6] = raw (tree, "fm4Feedback") * 0.01f;
    for (int k = 1; k <= 4; ++k)
    {
        // k counts from 1 here and from 0 in render: operator 1 fills slots 7 and 8, operator 4
        // slots 13 and 14.
        n[(size_t) (5 + 2 * k)] = raw (tree, "fm4Op" + juce::String (k) + "Ratio");
        n[(size_t) (6 + 2 * k)] = raw (tree, "fm4Op" + juce::String (k) + "Level") * 0.01f;
    }
    return key;
}

OscillatorPreview buildOscillatorPreview (OscillatorPreviewCache& cache, int oscillatorIndex,
                                          const OscillatorPreviewKey& key,
                                          const std::shared_ptr<const WavetableBank>& bank)
{
    auto& entry = cache.entries[(size_t) juce::jlimit (0, 3, oscillatorIndex)];
    const bool factory = bank == nullptr;
    // With no bank the flag decides, because a weak pointer that has expired and one that was
    // never set both lock to null.
    const bool sameBank = factory ? entry.factory : (! entry.factory && entry.bank.lock() == bank);
    // valid stops a new entry, whose samples are still zero, from being returned as a picture.
    if (entry.valid && sameBank && entry.key == key)
        return entry.samples;

    entry.samples = render (key, factory ? WavetableBank::getFactoryBank() : *bank);
    entry.key = key;
    entry.bank = bank;
    entry.factory = factory;
    entry.valid = true;
    ++cache.renders;
    return entry.samples;
}

OscillatorPreview buildOscillatorPreview (KorvaneAudioProcessor& processor, int oscillatorIndex)
{
    // One cache per processor. An entry outliving its processor is harmless:
    // a later processor at the same address only reuses a picture whose every
    // input is equal; the map is emptied when it grows past any real session.
    static std::map<const KorvaneAudioProcessor*, OscillatorPreviewCache> caches;
    // Emptied only when a new processor arrives, so one already in the map keeps its pictures.
    if (caches.size() > 64 && caches.find (&processor) == caches.end())
        caches.clear();
    // Clamped once, so the key and the bank belong to the same oscillator.
    const int index = juce::jlimit (0, 3, oscillatorIndex);
    return buildOscillatorPreview (caches[&processor], index, readOscillatorPreviewKey (processor, index),
                                   processor.getOscillatorWavetableBank (index));
}
} // namespace kvane::ui
