// processBlock gives exactly, bit for bit, what process gives one sample at a
// time, for the kinds that take runs of samples at once, in every mode and in
// the settings that cut their runs short or keep them out of a run: tempo
// sync, short delays, low rates, moving grains, HOLD, row ramps, modulation
// switching on and off, a non-finite input, chunks of every length.

#include "ExtendedFxTestHelpers.h"

#include "effects/FxMeters.h"

#include <gtest/gtest.h>

#include <bit>
#include <limits>
#include <string>

namespace
{
using kvane::ExtendedFxProcessor;
using kvane::ExtendedFxSettings;

struct RunCase
{
    const char* name;
    int kind;
    int mode;
    double rate;
    void (*tweak) (ExtendedFxSettings&);
};

void none (ExtendedFxSettings&) {}
void synced (ExtendedFxSettings& s) { s.sync = true; }
void lowQuality (ExtendedFxSettings& s) { s.highQuality = false; }
void shortEcho (ExtendedFxSettings& s) { s.params[0] = 1.5f; }    // TIME: 72 samples, a run shorter than a chunk
void pitchedGrains (ExtendedFxSettings& s) { s.params[1] = 24.0f; } // PITCH: the grains' delays shrink to one sample
void backwardGrains (ExtendedFxSettings& s) { s.params[4] = -2.0f; s.params[0] = 5.0f; } // SPEED, SIZE: short grains growing apart
void held (ExtendedFxSettings& s) { s.params[5] = 1.0f; }          // Buffer's HOLD
void shortEnsemble (ExtendedFxSettings& s) { s.params[2] = 1.0f; s.params[1] = 20.0f; s.params[5] = 6.0f; } // DELAY, DEPTH, VOICES
void triangle (ExtendedFxSettings& s) { s.params[6] = 1.0f; }       // SHAPE of Ensemble and Comb
void square (ExtendedFxSettings& s) { s.params[6] = 2.0f; }
void slowDeepComb (ExtendedFxSettings& s) { s.params[0] = 8.0f; s.params[1] = 8.0f; s.params[2] = 0.1f; } // RATE, DEPTH, DELAY

constexpr RunCase cases[] {
    { "Echo Tape", 15, 0, 48000.0, none },          { "Echo BBD", 15, 1, 48000.0, none },
    { "Echo Reverse", 15, 2, 48000.0, none },       { "Echo Multi-Tap", 15, 3, 48000.0, none },
    { "Echo Modulated", 15, 4, 48000.0, none },     { "Echo Ducked", 15, 5, 48000.0, none },
    { "Echo Band", 15, 6, 48000.0, none },          { "Echo Filter Pong", 15, 7, 48000.0, none },
    { "Echo Tape synced", 15, 0, 48000.0, synced }, { "Echo Tape short", 15, 0, 48000.0, shortEcho },
    { "Echo Ducked short", 15, 5, 8000.0, shortEcho },
    { "Buffer Granular", 21, 0, 48000.0, none },    { "Buffer Stutter", 21, 1, 48000.0, none },
    { "Buffer Reverse", 21, 3, 48000.0, none },     { "Buffer Time Stretch", 21, 4, 48000.0, backwardGrains },
    { "Buffer Freeze", 21, 5, 48000.0, none },      { "Buffer Granular pitched", 21, 0, 48000.0, pitchedGrains },
    { "Buffer Granular held", 21, 0, 48000.0, held }, { "Buffer Granular LQ synced", 21, 0, 48000.0, [] (ExtendedFxSettings& s) { lowQuality (s); synced (s); } },
    { "Ensemble Multi Voice", 23, 0, 48000.0, none }, { "Ensemble Tri Chorus", 23, 1, 48000.0, triangle },
    { "Ensemble Dimension I", 23, 2, 48000.0, none }, { "Ensemble Dimension IV", 23, 5, 48000.0, square },
    { "Ensemble short", 23, 0, 48000.0, shortEnsemble }, { "Ensemble low rate", 23, 0, 8000.0, none },
    { "Ensemble synced", 23, 0, 48000.0, synced },
    { "Comb Classic", 25, 0, 48000.0, none },       { "Comb Through Zero", 25, 1, 48000.0, none },
    { "Comb Negative", 25, 2, 48000.0, triangle },  { "Comb Classic deep", 25, 0, 48000.0, slowDeepComb },
    { "Comb low rate", 25, 0, 8000.0, none },       { "Comb Through Zero low rate", 25, 1, 8000.0, synced },
};

float input (int i, int channel)
{
    std::uint32_t h = (std::uint32_t) i * 2654435761u + (std::uint32_t) channel * 40503u;
    h ^= h >> 15;
    h *= 2246822519u;
    h ^= h >> 13;
    const float noise = (float) (h & 0xFFFFu) / 32768.0f - 1.0f;
    return 0.3f * std::sin (0.021f * (float) i + (float) channel) + 0.2f * noise;
}

// What happens before a stretch of the script, and the chunk lengths of that stretch.
enum class Step
{
    none,
    rowMoves,     // a row ramps to a new value
    modulateOn,   // a row's modulation switches on inside the run
    modulateOff,
    syncToggle,   // tempo sync switches, the rows holding
    burst,        // an infinite input sample
    silence,      // the tails
};

struct Stretch
{
    int samples;
    int chunk;
    Step step;
};

constexpr Stretch script[] {
    { 6000, 64, Step::none },       { 700, 37, Step::none },       { 900, 64, Step::rowMoves }, { 3000, 5, Step::none },
    { 500, 64, Step::modulateOn },  { 300, 13, Step::none },       { 1000, 64, Step::modulateOff },
    { 2000, 64, Step::syncToggle }, { 130, 1, Step::none },        { 400, 64, Step::burst },
    { 3000, 200, Step::none },      { 9000, 64, Step::silence },
};

// Runs the script on a case both ways; stops at the case's first difference.
void expectRunsMatchSamples (const RunCase& c)
{
    {
        auto settings = kvane::test::defaultExtendedSettings (c.kind, c.mode);
        settings.highQuality = true;
        c.tweak (settings);
        auto bySample = kvane::test::makeExtended (c.kind, settings, c.rate);
        auto byBlock = kvane::test::makeExtended (c.kind, settings, c.rate);

        int at = 0;
        bool silent = false;
        for (const auto& stretch : script)
        {
            switch (stretch.step)
            {
                case Step::rowMoves: settings.params[3] *= 0.5f; break;
                case Step::syncToggle: settings.sync = ! settings.sync; break;
                case Step::silence: silent = true; break;
                default: break;
            }
            for (auto* p : { bySample.get(), byBlock.get() })
            {
                p->applySettings (c.kind, settings);
                if (stretch.step == Step::modulateOff)
                    p->modulation.fill (0.0f);
            }

            std::vector<float> l1 ((std::size_t) stretch.samples), r1 ((std::size_t) stretch.samples);
            for (int i = 0; i < stretch.samples; ++i)
            {
                l1[(std::size_t) i] = silent ? 0.0f : input (at + i, 0);
                r1[(std::size_t) i] = silent ? 0.0f : input (at + i, 1);
            }
            if (stretch.step == Step::burst)
                r1[101] = std::numeric_limits<float>::infinity();
            auto l2 = l1, r2 = r1;

            float peak1 = 0.0f, peak2 = 0.0f;
            for (int from = 0; from < stretch.samples; from += stretch.chunk)
            {
                const int n = std::min (stretch.chunk, stretch.samples - from);
                // Modulation switches on part-way into this stretch's second chunk.
                const bool modulate = stretch.step == Step::modulateOn && from == stretch.chunk;
                for (int k = 0; k < n; ++k)
                {
                    if (modulate && k == n / 2)
                        bySample->modulation[1] = 0.1f;
                    bySample->process (l1[(std::size_t) (from + k)], r1[(std::size_t) (from + k)]);
                    kvane::FxRackMeters::capture (peak1, bySample->gainReductionDb);
                }
                if (modulate)
                {
                    byBlock->processBlock (l2.data() + from, r2.data() + from, n / 2, peak2);
                    byBlock->modulation[1] = 0.1f;
                    byBlock->processBlock (l2.data() + from + n / 2, r2.data() + from + n / 2, n - n / 2, peak2);
                }
                else
                {
                    byBlock->processBlock (l2.data() + from, r2.data() + from, n, peak2);
                }
            }

            for (int i = 0; i < stretch.samples; ++i)
            {
                const auto k = (std::size_t) i;
                ASSERT_EQ (std::bit_cast<std::uint32_t> (l1[k]), std::bit_cast<std::uint32_t> (l2[k]))
                    << c.name << ", left at sample " << at + i << ": " << l1[k] << " against " << l2[k];
                ASSERT_EQ (std::bit_cast<std::uint32_t> (r1[k]), std::bit_cast<std::uint32_t> (r2[k]))
                    << c.name << ", right at sample " << at + i << ": " << r1[k] << " against " << r2[k];
            }
            EXPECT_EQ (peak1, peak2) << c.name;
            at += stretch.samples;
        }
        EXPECT_EQ (bySample->isHistoryFrozen(), byBlock->isHistoryFrozen()) << c.name;
    }
}

TEST (ExtendedFxRuns, ARunGivesWhatItsSamplesGiveOneAtATime)
{
    for (const auto& c : cases)
        expectRunsMatchSamples (c);
}
} // namespace
