#pragma once

#include <array>
#include <memory>

class KorvaneAudioProcessor;

namespace kvane
{
class WavetableBank;
}

namespace kvane::ui
{
using OscillatorPreview = std::array<float, 256>;

// What a preview depends on: the oscillator's engine settings and the FM
// block's, as raw parameter values (percentages already scaled to 0-1).
struct OscillatorPreviewKey
{
    std::array<float, 15> numbers {};
    bool operator== (const OscillatorPreviewKey& other) const noexcept { return numbers == other.numbers; }
};

// The previews of one processor's four oscillators. A cached bank is held
// weakly: it keeps the bank's control block alive, so a freed bank can never be
// mistaken for a new one allocated at the same address.
struct OscillatorPreviewCache
{
    struct Entry
    {
        OscillatorPreviewKey key;
        std::weak_ptr<const WavetableBank> bank;
        bool factory = false; // the slot had no bank: the factory bank was drawn
        OscillatorPreview samples {};
        bool valid = false;
    };
    std::array<Entry, 4> entries;
    int renders = 0; // how many previews were computed (tests)
};

// Two cycles (256 samples) of what oscillator 0-3 sounds like now, rendered by
// the engine's own oscillator; unchanged settings and bank return the cached
// picture. The cache belongs to the processor, so two instances never evict
// each other's previews. Message thread.
OscillatorPreview buildOscillatorPreview (KorvaneAudioProcessor& processor, int oscillatorIndex);

// The same from explicit inputs; an empty bank previews the factory bank.
OscillatorPreview buildOscillatorPreview (OscillatorPreviewCache& cache, int oscillatorIndex,
                                          const OscillatorPreviewKey& key,
                                          const std::shared_ptr<const WavetableBank>& bank);

// The key of oscillator 0-3 from the processor's parameters (absent ones read 0).
OscillatorPreviewKey readOscillatorPreviewKey (KorvaneAudioProcessor& processor, int oscillatorIndex);
} // namespace kvane::ui
