// Runs of the shaped engines (Vintage, Hard Digital, Electric) against the
// same oscillator rendering sample by sample, on every kernel kind the CPU
// runs: the same bits out, the same phase, wrap flag and last output after
// every run. The runs cross what the wide path must get right lane by lane:
// harmonics dropped near the band edge (and a drift moving the increment
// across those edges within a run), the increment's clamp, a character of 0
// (the Vintage triangle left out), phases offset out of range or by a value
// that is not a number, every warp, and an engine switch whose declick the
// runs must leave to the single-sample path.

#include "engine/sources/UnisonLanes.h"
#include "engine/sources/WavetableOscillator.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace
{
using kvane::WavetableOscillator;
using kvane::unisonlanes::KernelKind;

constexpr double rate = 48000.0;

enum class Call
{
    plain,  // no offsets, no warp
    offset, // a phase offset per sample, some out of [0, 1), one not a number
    warp    // a warp mode, its amount moving per sample
};

std::uint32_t bitsOf (float v) { return std::bit_cast<std::uint32_t> (v); }

struct KindChoice
{
    KindChoice() : before (kvane::unisonlanes::activeKernelKind()) {}
    ~KindChoice() { kvane::unisonlanes::useKernel (before); }
    KernelKind before;
};

TEST (ShapedRuns, RunsEqualRenderingSampleBySample)
{
    KindChoice restore;
    // 7,150 Hz puts 3 x the increment just below 0.45, so a drift of 12 cents
    // moves the third harmonic in and out within a run; 30 kHz is past the
    // increment's clamp.
    const double pitches[] { 110.0, 5100.0, 7150.0, 30000.0 };
    const int runLengths[] { 1, 3, 4, 5, 64, 65, 200, 7, 130 };

    for (const auto kind : { KernelKind::scalar, KernelKind::sse2, KernelKind::avx2 })
    {
        if (! kvane::unisonlanes::useKernel (kind))
            continue;
        for (int engine = 1; engine <= 3; ++engine)
            for (int shape = 0; shape < 4; ++shape)
                for (const double hz : pitches)
                    for (const auto call : { Call::plain, Call::offset, Call::warp })
                    {
                        SCOPED_TRACE ("kind " + std::to_string ((int) kind) + ", engine " + std::to_string (engine) + ", shape "
                                      + std::to_string (shape) + ", " + std::to_string (hz) + " Hz, call "
                                      + std::to_string ((int) call));
                        kvane::OscillatorEngineSettings settings;
                        settings.engine = engine;
                        settings.sourceShape = shape;
                        settings.character = 0.6f;
                        settings.drift = 0.0f;

                        WavetableOscillator byRun;
                        byRun.prepare (rate, nullptr);
                        byRun.setEngineSettings (settings, {});
                        byRun.reset(); // no declick from the Wavetable engine
                        byRun.setFrequency (hz);
                        byRun.resetPhase (0.37);
                        byRun.startNote (true);
                        auto bySample = byRun;

                        std::vector<float> run, offsets, warps;
                        for (int step = 0; step < 18; ++step)
                        {
                            const int count = runLengths[step % 9];
                            // Between runs: the character to 0 and back, a
                            // drift that glides in, an engine switch.
                            if (step == 3 || step == 6 || step == 11 || step == 14)
                            {
                                auto next = settings;
                                next.character = step == 3 ? 0.0f : 0.6f;
                                next.drift = step >= 6 ? 12.0f : 0.0f;
                                next.engine = step == 11 ? (engine == 3 ? 1 : engine + 1) : engine;
                                byRun.setEngineSettings (next, {});
                                bySample.setEngineSettings (next, {});
                                if (step == 3)
                                {
                                    // The character at 0 at once, not gliding there.
                                    byRun.startNote (false);
                                    bySample.startNote (false);
                                }
                            }
                            const int warpMode = call == Call::warp ? 1 + step % 5 : 0;
                            offsets.assign ((std::size_t) count, 0.0f);
                            warps.assign ((std::size_t) count, 0.0f);
                            for (int t = 0; t < count; ++t)
                            {
                                offsets[(std::size_t) t] = 2.5f * std::sin (0.05f * (float) (step * 200 + t));
                                warps[(std::size_t) t] = 0.5f + 0.6f * std::sin (0.02f * (float) (step * 200 + t));
                            }
                            if (count > 2)
                                offsets[2] = std::numeric_limits<float>::quiet_NaN();

                            run.assign ((std::size_t) count + 1, -5.0f);
                            byRun.renderShapedRun (call == Call::offset ? offsets.data() : nullptr, 1, warpMode, 0.3f,
                                                   call == Call::warp ? warps.data() : nullptr, 0.0f, count, run.data(), 1);
                            for (int t = 0; t < count; ++t)
                            {
                                const auto u = (std::size_t) t;
                                const float single = bySample.renderSample (0.0f, call == Call::offset ? (double) offsets[u] : 0.0,
                                                                            warpMode, call == Call::warp ? warps[u] : 0.3f, 0.0f);
                                ASSERT_EQ (bitsOf (run[u]), bitsOf (single)) << "step " << step << " sample " << t;
                            }
                            ASSERT_EQ (run[(std::size_t) count], -5.0f) << "step " << step << ": written past the run";
                            ASSERT_EQ (byRun.getPhase(), bySample.getPhase()) << "step " << step;
                            ASSERT_EQ (byRun.hasWrapped(), bySample.hasWrapped()) << "step " << step;
                            ASSERT_EQ (bitsOf (byRun.getLastOutput()), bitsOf (bySample.getLastOutput())) << "step " << step;
                        }
                    }
    }
}
} // namespace
