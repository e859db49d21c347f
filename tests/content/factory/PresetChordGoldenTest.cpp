// Golden renders of every built-in preset, so that speed work on the voice
// (clouds, sculpting, the modulation matrix, note start) cannot change a
// preset's sound unnoticed. Each preset is loaded through the preset library
// into a fresh processor, as a host loads it, and played as a host plays it:
// one block and the message thread's poll, then a 16-note chord (notes 36,
// 39, ... 81, velocity 100) struck at the start of a block, held for 0.4 s
// and released, 0.6 s in all (112 blocks) at 48 kHz in 256-sample blocks. That runs the voice start, every source, filter
// and modulation path the preset switches on at full polyphony (or its voice
// limit and mono handling), the release and the preset's FX rack.
//
// What is kept (PresetChordGoldens.h): per channel, the RMS of each 1,024-sample
// window (21 ms) and 96 sampled values; and the RMS of the whole render.
//
// Tolerance: a value passes within 2e-4 times the preset's whole-render RMS
// (about -74 dB below its level), the window RMS within 1e-4 times it. The
// table keeps seven significant digits: the build it was written with
// reproduces it within 3e-6 of the level. Changing only the float rounding
// (another order of summing grains or copies, values side by side in vector
// lanes, a product formed once per block instead of per sample) moves single
// values by a few 1e-7 of full scale, which the filters, drive stages and the
// FX rack's feedback paths carry on without growing them past the tolerance
// within 0.6 s. A change of the algorithm moves them by far more: the grain
// law's 0.18 made 0.181 moves the window RMS of every preset with clouds by
// 9e-4 to 0.14 of its level. The renders are the same from run to run and
// whatever thread plays them: each preset has its own processor, the voices'
// random values follow from their note and start order, and nothing reads the
// clock.
//
// KORVANE_PRESET_GOLDENS_REPORT=1 prints each preset's largest deviations.
// After a deliberate change of the sound, write the table again:
//   KORVANE_WRITE_PRESET_GOLDENS=tests/content/factory/PresetChordGoldens.h \
//     build/tests/korvane_tests --gtest_filter='PresetChordGolden.*'

#include "PresetChordGoldens.h"
#include "../PresetTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

namespace
{
using namespace kvane::test::presetgoldens;

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;
constexpr int heldSamples = 19200;
static_assert (totalSamples % blockSize == 0 && totalSamples % windowSamples == 0);

constexpr double valueTolerance = 2.0e-4;
constexpr double windowTolerance = 1.0e-4;

struct Render
{
    std::vector<float> channels[2];
};

// After loading, as a host goes on: one block, in which the audio thread takes
// the preset's FX rack, then the message thread's poll that makes the buffers
// of the rack's effect kinds.
void settleAfterLoading (KorvaneAudioProcessor& p)
{
    juce::AudioBuffer<float> buffer (2, blockSize);
    buffer.clear();
    juce::MidiBuffer none;
    p.processBlock (buffer, none);
    p.updateFxSlotBuffers();
}

// The notes at the start of one block, their release after 0.4 s.
Render playChord (KorvaneAudioProcessor& p)
{
    juce::AudioBuffer<float> buffer (2, blockSize);
    Render r;
    for (auto& c : r.channels)
        c.reserve ((size_t) totalSamples);
    for (int start = 0; start < totalSamples; start += blockSize)
    {
        buffer.clear();
        juce::MidiBuffer midi;
        for (int note = 36; note <= 81; note += 3)
        {
            if (start == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
            if (start <= heldSamples && heldSamples < start + blockSize)
                midi.addEvent (juce::MidiMessage::noteOff (1, note), heldSamples - start);
        }
        p.processBlock (buffer, midi);
        for (int ch = 0; ch < 2; ++ch)
            r.channels[ch].insert (r.channels[ch].end(), buffer.getReadPointer (ch), buffer.getReadPointer (ch) + blockSize);
    }
    return r;
}

// The first block (the voices' start) closely, then every 350th sample.
int sampledIndex (int k)
{
    return k < 16 ? k * 16 + 3 : 256 + (k - 16) * 350 + 11;
}

Golden summarise (const char* name, const Render& r)
{
    Golden g {};
    g.name = name;
    double all = 0.0;
    for (int ch = 0; ch < 2; ++ch)
    {
        const auto& x = r.channels[ch];
        for (int w = 0; w < windowCount; ++w)
        {
            double sum = 0.0;
            for (int i = w * windowSamples; i < (w + 1) * windowSamples; ++i)
                sum += (double) x[(size_t) i] * x[(size_t) i];
            all += sum;
            g.windowRms[ch][w] = (float) std::sqrt (sum / windowSamples);
        }
        for (int k = 0; k < sampledValues; ++k)
            g.values[ch][k] = x[(size_t) sampledIndex (k)];
    }
    g.rms = (float) std::sqrt (all / (2.0 * totalSamples));
    return g;
}

void writeTable (const char* path, const std::vector<Golden>& set)
{
    std::FILE* f = std::fopen (path, "w");
    ASSERT_NE (f, nullptr) << path;
    std::fprintf (f, "// Written by PresetChordGoldenTest.cpp (see there); do not edit by hand.\n"
                     "#pragma once\n\n#include \"PresetChordGoldenLayout.h\"\n\n"
                     "namespace kvane::test::presetgoldens\n{\n// clang-format off\n"
                     "inline const Golden goldens[] = {\n");
    for (const auto& g : set)
    {
        std::fprintf (f, "    { \"%s\", %.8e,\n      {\n", g.name, (double) g.rms);
        for (int ch = 0; ch < 2; ++ch)
        {
            std::fprintf (f, "        {");
            for (int w = 0; w < windowCount; ++w)
                std::fprintf (f, "%s%.6e", w == 0 ? " " : ", ", (double) g.windowRms[ch][w]);
            std::fprintf (f, " },\n");
        }
        std::fprintf (f, "      },\n      {\n");
        for (int ch = 0; ch < 2; ++ch)
        {
            std::fprintf (f, "        {");
            for (int k = 0; k < sampledValues; ++k)
                std::fprintf (f, "%s%.6e", k == 0 ? " " : ", ", (double) g.values[ch][k]);
            std::fprintf (f, " },\n");
        }
        std::fprintf (f, "      } },\n");
    }
    std::fprintf (f, "};\n// clang-format on\n} // namespace kvane::test::presetgoldens\n");
    std::fclose (f);
}

const Golden* findGolden (const char* name)
{
    for (const auto& g : goldens)
        if (std::strcmp (g.name, name) == 0)
            return &g;
    return nullptr;
}

// The largest distance of the values and of the window RMS from the golden,
// as fractions of the preset's level.
std::pair<double, double> largestDeviations (const Golden& actual, const Golden& expected)
{
    const double scale = std::max ((double) expected.rms, 1.0e-6);
    double values = 0.0, windows = 0.0;
    for (int ch = 0; ch < 2; ++ch)
    {
        for (int w = 0; w < windowCount; ++w)
            windows = std::max (windows, std::abs ((double) actual.windowRms[ch][w] - expected.windowRms[ch][w]) / scale);
        for (int k = 0; k < sampledValues; ++k)
            values = std::max (values, std::abs ((double) actual.values[ch][k] - expected.values[ch][k]) / scale);
    }
    return { values, windows };
}

// Where the actual render leaves the golden's tolerance, or an empty text.
std::string compare (const Golden& actual, const Golden& expected)
{
    const double scale = std::max ((double) expected.rms, 1.0e-6);
    char text[200] {};
    for (int ch = 0; ch < 2; ++ch)
    {
        for (int w = 0; w < windowCount; ++w)
            if (! (std::abs ((double) actual.windowRms[ch][w] - expected.windowRms[ch][w]) <= windowTolerance * scale))
            {
                std::snprintf (text, sizeof (text), "channel %d window %d: RMS %.6e, golden %.6e (level %.3e)", ch, w,
                               (double) actual.windowRms[ch][w], (double) expected.windowRms[ch][w], scale);
                return text;
            }
        for (int k = 0; k < sampledValues; ++k)
            if (! (std::abs ((double) actual.values[ch][k] - expected.values[ch][k]) <= valueTolerance * scale))
            {
                std::snprintf (text, sizeof (text), "channel %d sample %d: %.6e, golden %.6e (level %.3e)", ch,
                               sampledIndex (k), (double) actual.values[ch][k], (double) expected.values[ch][k], scale);
                return text;
            }
    }
    return {};
}
} // namespace

using PresetChordGolden = kvane::test::PresetLibraryFixture;

// The presets play in parallel, each on a processor of its own: loaded on this
// (the message) thread, played on its own thread as a host's audio thread.
TEST_F (PresetChordGolden, EveryBuiltInPresetRendersItsGoldenChord)
{
    const auto& definitions = library().getFactoryPresets();
    const int count = (int) definitions.size();
    const int workers = (int) juce::jlimit (1u, 4u, std::thread::hardware_concurrency());

    std::vector<Golden> set ((size_t) count);
    for (int from = 0; from < count; from += workers)
    {
        std::vector<std::unique_ptr<KorvaneAudioProcessor>> processors;
        std::vector<std::thread> threads;
        for (int i = from; i < std::min (count, from + workers); ++i)
        {
            auto& p = *processors.emplace_back (std::make_unique<KorvaneAudioProcessor>());
            p.prepareToPlay (sampleRate, blockSize);
            ASSERT_TRUE (p.getPresetLibrary().loadFactoryPreset (i)) << definitions[(size_t) i].name;
            settleAfterLoading (p);
            threads.emplace_back ([&set, &p, i, name = definitions[(size_t) i].name] {
                set[(size_t) i] = summarise (name, playChord (p));
            });
        }
        for (auto& t : threads)
            t.join();
    }

    if (const char* path = std::getenv ("KORVANE_WRITE_PRESET_GOLDENS"))
    {
        writeTable (path, set);
        GTEST_SKIP() << "wrote " << path;
    }

    EXPECT_EQ (std::size (goldens), (size_t) count) << "the golden table lists another set of presets";
    const bool report = std::getenv ("KORVANE_PRESET_GOLDENS_REPORT") != nullptr;
    for (const auto& actual : set)
    {
        const auto* expected = findGolden (actual.name);
        if (expected == nullptr)
        {
            ADD_FAILURE() << actual.name << " has no golden";
            continue;
        }
        EXPECT_GT (expected->rms, 1.0e-4f) << actual.name << " renders silence";
        if (report)
        {
            const auto [values, windows] = largestDeviations (actual, *expected);
            std::printf ("%-26s level %.3e  largest deviation: values %.2e, window RMS %.2e of the level\n", actual.name,
                         (double) expected->rms, values, windows);
        }
        const auto where = compare (actual, *expected);
        EXPECT_TRUE (where.empty()) << actual.name << ": " << where;
    }
}
