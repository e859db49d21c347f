// The unison bank's runs of copies that run a shaped engine (Vintage, Hard
// Digital, Electric, FM Operators), each copy over the whole run, against the
// same bank rendering sample by sample: the same bits out, the same phases,
// last outputs and operator outputs after every run, whichever of the run
// calls (plain, ramp, warp, phase-modulated) the voice makes.

#include "engine/sources/UnisonOscillatorBank.h"
#include "engine/sources/WavetableBank.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace
{
using kvane::UnisonOscillatorBank;
using kvane::WavetableOscillator;

// Also the row width of every output and offset buffer here: sample t of copy c sits at t * lanes
// + c, even when fewer copies play.
constexpr int lanes = UnisonOscillatorBank::maxCopies;

// Frame 0 holds one sine cycle and frame 1 two, so a wrong frame or blend changes the samples.
std::shared_ptr<const kvane::WavetableBank> twoFrameBank()
{
    kvane::WavetableBank::Frames frames;
    for (int f = 0; f < 2; ++f)
    {
        std::vector<float> frame (2048);
        for (int i = 0; i < 2048; ++i)
            frame[(std::size_t) i] = static_cast<float> (std::sin (6.283185307179586 * (f + 1) * i / 2048.0));
        frames.push_back (frame);
    }
    return kvane::WavetableBank::createFromFrames (frames, "Test");
}

// Comparing bits is stricter than ==: it tells 0 from -0, and it lets two NaNs with the same bits
// match instead of always failing.
std::uint32_t bitsOf (float v) { return std::bit_cast<std::uint32_t> (v); }
std::uint64_t bitsOf (double v) { return std::bit_cast<std::uint64_t> (v); }

// Picks the call byRun makes; bySample always goes through render, with arguments chosen to match.
enum class Call
{
    plain,     // renderRun
    ramp,      // renderRamp, a position per sample
    warp,      // renderWarpRun, the warp amount moving per sample
    modulated  // renderModulatedRun, a phase offset per copy and sample
};

struct Case
{
    const char* what;
    int engine;
    int shape;
    // Goes into the engine settings; FM runs both with it at 0 and at 3.
    float drift;
    Call call;
    // Read for warp and modulated calls only. A modulated case with 0 still passes warp amounts,
    // which must then change nothing.
    int warpMode;
};

// Compares the first n copies only. A failed ASSERT leaves this helper, not the test that called
// it, so the step and copy go into the message.
void expectSameState (const UnisonOscillatorBank& a, const UnisonOscillatorBank& b, int n, int step)
{
    for (int c = 0; c < n; ++c)
    {
        ASSERT_EQ (bitsOf (a.getPhase (c)), bitsOf (b.getPhase (c))) << "step " << step << " copy " << c;
        ASSERT_EQ (bitsOf (a.getCopy (c).getLastOutput()), bitsOf (b.getCopy (c).getLastOutput())) << "step " << step << " copy " << c;
        for (int op = 0; op < 4; ++op)
            ASSERT_EQ (bitsOf (a.getCopy (c).getFmBlock().getPreviousOutput (op)),
                       bitsOf (b.getCopy (c).getFmBlock().getPreviousOutput (op)))
                << "step " << step << " copy " << c << " operator " << op;
    }
}

// Both banks carry their state through 64 runs without a reset between them, so a small slip in
// one run also shows in those after it.
TEST (UnisonShapedRuns, RunsEqualRenderingSampleBySample)
{
    const Case cases[] {
        { "vintage saw", WavetableOscillator::vintage, WavetableOscillator::saw, 2.0f, Call::plain, 0 },
        { "vintage triangle, ramp", WavetableOscillator::vintage, WavetableOscillator::triangleShape, 0.0f, Call::ramp, 0 },
        { "hard digital pulse, warp", WavetableOscillator::hardDigital, WavetableOscillator::pulse, 0.0f, Call::warp,
          WavetableOscillator::bendPlus },
        { "electric triangle, modulated", WavetableOscillator::electric, WavetableOscillator::triangleShape, 1.0f,
          Call::modulated, 0 },
        { "fm", WavetableOscillator::fmOperators, 0, 0.0f, Call::plain, 0 },
        { "fm with drift", WavetableOscillator::fmOperators, 0, 3.0f, Call::plain, 0 },
        { "fm, ramp", WavetableOscillator::fmOperators, 0, 0.0f, Call::ramp, 0 },
        { "fm, warp", WavetableOscillator::fmOperators, 0, 0.0f, Call::warp, WavetableOscillator::fold },
        { "fm, modulated", WavetableOscillator::fmOperators, 0, 0.0f, Call::modulated, 0 },
        { "fm, modulated and warped", WavetableOscillator::fmOperators, 0, 0.0f, Call::modulated, WavetableOscillator::pwm },
    };
    // The lengths repeat every 7 steps, 519 samples a cycle, mixing single samples and odd counts
    // with long runs.
    const int runLengths[] { 16, 1, 7, 128, 3, 64, 300 };
    const auto table = twoFrameBank();

    for (const auto& k : cases)
        for (const int n : { 1, 2, 5, 8 })
        {
            SCOPED_TRACE (std::string (k.what) + ", copies " + std::to_string (n));
            kvane::OscillatorEngineSettings engine;
            engine.engine = k.engine;
            engine.sourceShape = k.shape;
            engine.character = 0.6f;
            engine.drift = k.drift;
            // Made anew for each case and copy count, because the steps below change it and the
            // next combination must not inherit that.
            kvane::FmSettings fm;
            fm.algorithm = 2;
            fm.feedback = 0.4f;
            fm.index = 0.7f;

            UnisonOscillatorBank byRun, bySample;
            // Both banks need the very same calls in the same order, here and between runs, or the
            // comparison means nothing.
            for (auto* b : { &byRun, &bySample })
            {
                // A low rate, so that the declick of the switch to another
                // engine and back dies away within the test.
                b->prepare (6000.0, table.get());
                b->setEngineSettings (engine, fm);
                b->reset(); // no declick from the Wavetable engine: the runs start as the engine's own
                // Sets up all lanes, not just the n that play. Copies differ in pitch and phase
                // (copy 2: 112.86 Hz from 0.22), so mixed-up lanes would show.
                for (int c = 0; c < lanes; ++c)
                {
                    b->setFrequency (c, 110.0 * (1.0 + 0.013 * c));
                    b->resetPhase (c, 0.11 * c);
                }
                b->startNote (true);
            }

            std::vector<float> run, single, offsets, positions, warps;
            for (int step = 0; step < 64; ++step)
            {
                const int count = runLengths[step % 7];
                // A period of 3 against the 7 run lengths: within 21 steps every length is met
                // both with and without an FM index.
                const float fmIndex = step % 3 == 0 ? 0.25f : 0.0f;
                // Between runs: a new pitch, a note released, another engine
                // (its declick), new FM settings that glide.
                if (step % 5 == 2)
                    for (auto* b : { &byRun, &bySample })
                        b->setFrequency (step % n, 40.0 + 23.0 * step);
                if (step == 40)
                    for (auto* b : { &byRun, &bySample })
                        b->releaseNote();
                // Step 10 keeps the engine and changes only FM settings, step 24 switches engine,
                // and step 27 returns. The steps between take 128 + 3 + 64 = 195 samples, about 33
                // ms at 6000 Hz, and the return falls on a 300-sample run.
                if (step == 10 || step == 24 || step == 27)
                {
                    auto other = engine;
                    other.engine = step == 24 ? (k.engine == WavetableOscillator::electric ? 1 : 3) : k.engine;
                    fm.operators[1].ratio = step == 24 ? 3.5f : 2.0f;
                    fm.index = step == 10 ? 0.2f : 0.9f;
                    for (auto* b : { &byRun, &bySample })
                        b->setEngineSettings (other, fm);
                }

                offsets.assign ((std::size_t) count * lanes, 0.0f);
                positions.assign ((std::size_t) count, 0.0f);
                warps.assign ((std::size_t) count, 0.0f);
                // Positions stay within 0.1 to 0.9 and warp amounts within 0.05 to 0.95. As 300 is
                // the longest run, step * 300 + t never repeats between steps.
                for (int t = 0; t < count; ++t)
                {
                    positions[(std::size_t) t] = 0.5f + 0.4f * std::sin (0.01f * (float) (step * 300 + t));
                    warps[(std::size_t) t] = 0.5f + 0.45f * std::sin (0.02f * (float) (step * 300 + t));
                    for (int c = 0; c < lanes; ++c)
                        offsets[(std::size_t) (t * lanes + c)] = 0.8f * std::sin (0.03f * (float) (step * 300 + t) + (float) c);
                }
                // Now and then an offset that is not a number counts as none.
                if (step % 7 == 4)
                    offsets[1] = std::numeric_limits<float>::quiet_NaN();

                // Both buffers start at the same filler and are compared whole, so lanes beyond n
                // must also end up alike.
                run.assign ((std::size_t) count * lanes, -5.0f);
                single.assign ((std::size_t) count * lanes, -5.0f);
                const float position = 0.3f;
                switch (k.call)
                {
                    case Call::plain: byRun.renderRun (n, position, fmIndex, count, run.data()); break;
                    case Call::ramp: byRun.renderRamp (n, positions.data(), fmIndex, count, run.data()); break;
                    case Call::warp:
                        byRun.renderWarpRun (n, position, nullptr, k.warpMode, 0.5f, warps.data(), fmIndex, count, run.data());
                        break;
                    case Call::modulated:
                        // Held values (0.3 and 0.5) go in beside the per-sample arrays; the
                        // reference below uses the arrays, so these must win.
                        byRun.renderModulatedRun (n, position, positions.data(), offsets.data(), k.warpMode, 0.5f, warps.data(),
                                                  fmIndex, count, run.data());
                        break;
                }
                for (int t = 0; t < count; ++t)
                {
                    const auto u = (std::size_t) t;
                    const bool modulated = k.call == Call::modulated;
                    // Tells render when to warp: for the other calls it gets mode 0 and amount 0,
                    // whatever the warps buffer holds.
                    const bool warped = k.call == Call::warp || (modulated && k.warpMode != 0);
                    bySample.render (n, k.call == Call::ramp || modulated ? positions[u] : position,
                                     modulated ? offsets.data() + u * lanes : nullptr, warped ? k.warpMode : 0,
                                     warped ? warps[u] : 0.0f, fmIndex, single.data() + u * lanes);
                }

                for (std::size_t i = 0; i < run.size(); ++i)
                    ASSERT_EQ (bitsOf (run[i]), bitsOf (single[i])) << "step " << step << " sample " << i / lanes << " copy " << i % lanes;
                // Checked after each run, so a wrong phase is reported at the step that caused it,
                // even if the samples still agreed.
                expectSameState (byRun, bySample, n, step);
            }
        }
}
} // namespace
