// A lone voice's decimation run beside its filter kernel (voicedecimation::
// Beside) must give what the engine's decimation of the handed-back run gives,
// bit for bit: directly, against decimateAdd on the same internal samples
// whatever they hold (pieces that meet a value a flush would change go to the
// flushing run), and at the engine, a single note of several patches against
// the voice decimating its own output.

#include "effects/AntiAliasFilter.h"
#include "engine/SynthEngine.h"
#include "engine/sources/UnisonLanes.h"
#include "engine/voice/VoiceDecimation.h"
#include "engine/voice/VoiceFilters.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

namespace
{
using kvane::AntiAliasFilter;

bool sameBits (const std::vector<float>& a, const std::vector<float>& b)
{
    return a.size() == b.size() && std::memcmp (a.data(), b.data(), sizeof (float) * a.size()) == 0;
}

// The default sound's filter blocks (filter 1 a low-pass, filter 2 held at its
// input by Bypass), as the voice's kernel takes them.
std::unique_ptr<kvane::VoiceFilterQuad> defaultQuad()
{
    std::array<kvane::VoiceFilter, 4> blocks;
    for (std::size_t b = 0; b < 4; ++b)
    {
        blocks[b].prepare (96000.0);
        blocks[b].setResponse (b >= 2 ? kvane::VoiceFilter::bypass : kvane::VoiceFilter::lp);
        blocks[b].setCutoffResonance (1200.0f, 0.2f);
    }
    auto quad = std::make_unique<kvane::VoiceFilterQuad>();
    quad->load (blocks);
    return quad;
}

TEST (VoiceDecimationBeside, TheKernelsDecimationMatchesDecimateAddWhateverTheSignal)
{
    if (kvane::unisonlanes::activeKernelKind() != kvane::unisonlanes::KernelKind::avx2)
        GTEST_SKIP() << "the voice's kernel runs only where AVX2 does";

    const float tiny = std::numeric_limits<float>::denorm_min() * 5.0f;
    const struct
    {
        const char* name;
        std::function<float (int)> sample;
    } signals[] {
        { "tones", [] (int i) { return 0.5f * std::sin (0.031f * (float) i) + 0.1f * std::sin (0.7f * (float) i); } },
        { "silence now and then", [] (int i) { return (i / 90) % 3 == 1 ? 0.0f : 0.4f * std::cos (0.05f * (float) i); } },
        { "negative zeros and subnormals", [tiny] (int i)
          { return i % 41 == 3 ? -0.0f : (i % 53 == 7 ? tiny : 0.3f * std::sin (0.2f * (float) i)); } },
        { "a not-a-number and an infinite spike", [] (int i)
          {
              if (i == 150)
                  return std::numeric_limits<float>::quiet_NaN();
              return i == 420 ? std::numeric_limits<float>::infinity() : 0.25f * std::sin (0.09f * (float) i);
          } },
    };
    // Runs of the kernel (internal samples) with what is ready when each
    // starts (host samples): less than, as much as and more than the run takes,
    // lengths that end inside a chunk and a group of four, and runs too short
    // to take any.
    const struct
    {
        int run, ready;
    } runs[] { { 64, 32 }, { 64, 5 }, { 37, 30 }, { 100, 50 }, { 1, 3 },  { 33, 16 },
               { 64, 64 }, { 7, 1 },  { 96, 40 }, { 16, 8 },   { 17, 9 }, { 15, 20 } };

    for (int factor : { 2, 4 })
        for (const auto& signal : signals)
        {
            SCOPED_TRACE (testing::Message() << signal.name << ", factor " << factor);
            std::array<AntiAliasFilter, 2> beside, reference;
            for (auto* pair : { &beside, &reference })
                for (auto& f : *pair)
                    f.prepare (48000.0, factor);
            auto quad = defaultQuad();

            int internal = 0;
            for (const auto& r : runs)
            {
                // The kernel's own run: the default sound's inputs.
                constexpr int stride = 8;
                std::vector<float> in ((std::size_t) (r.run * stride));
                for (int i = 0; i < r.run; ++i)
                    for (int lane = 0; lane < 6; ++lane)
                        in[(std::size_t) (i * stride + lane)] = lane == 2 || lane == 3 ? 0.0f : 0.5f * std::sin (0.05f * (float) i + (float) lane);
                std::vector<float> left ((std::size_t) r.run), right (left.size());

                // What is ready, and the outputs it is added to.
                const int samples = r.ready * factor;
                std::vector<float> inL ((std::size_t) samples), inR (inL.size());
                for (int i = 0; i < samples; ++i)
                {
                    inL[(std::size_t) i] = signal.sample (internal + i);
                    inR[(std::size_t) i] = signal.sample (internal + i + 13);
                }
                internal += samples;
                std::vector<float> hostL ((std::size_t) r.ready), hostR (hostL.size());
                for (int k = 0; k < r.ready; ++k)
                {
                    hostL[(std::size_t) k] = k % 3 == 0 ? -0.0f : 0.125f * (float) (k % 5);
                    hostR[(std::size_t) k] = 0.0625f * (float) (k % 4) - 0.0625f;
                }
                auto expectedL = hostL, expectedR = hostR;
                kvane::voicedecimation::decimateAdd (reference, factor, inL.data(), inR.data(), r.ready, expectedL.data(),
                                                     expectedR.data());

                kvane::voicedecimation::Beside job;
                job.begin (beside, factor, inL.data(), inR.data(), hostL.data(), hostR.data());
                job.ready = r.ready;
                quad->setBesideDecimation (&job);
                ASSERT_TRUE (quad->processMixdown (in.data(), stride, r.run, 1.0f, 2, 1.0f, 2,
                                                   { in.data() + 4, left.data(), right.data(), 1.0f, 1.0f, 1.0f, 1.0f }));
                quad->setBesideDecimation (nullptr);
                // The kernel takes as much as its run allows; the rest is the caller's.
                EXPECT_LE (job.done, r.run / factor);
                EXPECT_EQ (job.done + job.ready, r.ready);
                job.finish (beside, r.ready);

                SCOPED_TRACE (testing::Message() << "run " << r.run << ", ready " << r.ready);
                EXPECT_TRUE (sameBits (hostL, expectedL));
                EXPECT_TRUE (sameBits (hostR, expectedR));
                for (std::size_t side = 0; side < 2; ++side)
                    for (auto section : { &AntiAliasFilter::section1, &AntiAliasFilter::section2 })
                    {
                        const auto& a = beside[side].*section;
                        const auto& b = reference[side].*section;
                        ASSERT_TRUE (std::memcmp (&a.s1, &b.s1, sizeof a.s1) == 0 && std::memcmp (&a.s2, &b.s2, sizeof a.s2) == 0)
                            << "side " << side;
                    }
            }
        }
}

// A single note at the engine, whose shared decimation then runs beside the
// voice's kernel, against the same note decimated by the voice itself: equal
// bit for bit while the note sounds, in blocks long enough for the voice to
// render several chunks per stretch and short ones.
TEST (VoiceDecimationBeside, ALoneNoteRendersAsTheVoiceDecimatingItself)
{
    using kvane::EngineParameters;
    const struct
    {
        const char* name;
        std::function<void (EngineParameters&)> change;
    } patches[] {
        { "the default sound", [] (EngineParameters&) {} },
        { "high quality", [] (EngineParameters& p) { p.qualityMode = 2; } },
        { "a strong tanh drive", [] (EngineParameters& p) { p.filter1Drive = 6.0f; } },
        { "a clean drive, 24 dB", [] (EngineParameters& p) { p.filter1DriveStyle = p.filter2DriveStyle = 0; p.filter1Drive = 4.0f; p.filter1Slope24 = true; } },
        { "soft clip, filter 2 playing a band-pass",
          [] (EngineParameters& p)
          {
              p.filter1DriveStyle = p.filter2DriveStyle = 1;
              p.filter1Drive = 3.0f;
              p.osc2Gain = 0.6f;
              p.osc2FilterRoute = 1;
              p.filter2Response = 2;
              p.filter2CutoffHz = 900.0f;
          } },
        { "mono, unison", [] (EngineParameters& p) { p.voiceMode = 1; p.unisonVoices = 3; p.unisonDetuneCents = 20.0f; } },
        { "a resonant filter", [] (EngineParameters& p) { p.filter1CutoffHz = 400.0f; p.filter1Resonance = 0.9f; } },
    };
    const int sizes[] { 128, 256, 37, 100, 64, 1, 200 };
    for (const auto& patch : patches)
    {
        SCOPED_TRACE (patch.name);
        const auto render = [&] (bool separately)
        {
            auto engine = std::make_unique<kvane::SynthEngine>();
            auto p = std::make_unique<EngineParameters>();
            patch.change (*p);
            p->ampReleaseSeconds = 0.2f;
            engine->setDecimateVoicesSeparately (separately);
            engine->prepare (48000.0);
            engine->applyParameters (*p);
            std::vector<float> out;
            for (int b = 0; b < 60; ++b)
            {
                const int n = sizes[b % (int) std::size (sizes)];
                kvane::EngineEvent e;
                e.type = b == 0 ? kvane::EngineEventType::noteOn : kvane::EngineEventType::noteOff;
                e.note = 52;
                e.channel = 1;
                e.velocity = 0.8f;
                e.sampleOffset = b == 0 ? 3 : n / 2;
                const bool event = b == 0 || b == 40;
                std::vector<float> left ((std::size_t) n), right ((std::size_t) n);
                engine->render (left.data(), right.data(), n, event ? &e : nullptr, event ? 1 : 0);
                out.insert (out.end(), left.begin(), left.end());
                out.insert (out.end(), right.begin(), right.end());
            }
            EXPECT_EQ (engine->getActiveVoiceCount(), 1) << "the note still rings";
            return out;
        };
        const auto beside = render (false);
        const auto own = render (true);
        float peak = 0.0f;
        for (float v : own)
            peak = std::max (peak, std::abs (v));
        EXPECT_GT (peak, 0.02f) << "the note sounds";
        EXPECT_TRUE (sameBits (beside, own));
    }
}

// A lone note that ends inside a block, where the engine cuts its decimation
// after the piece the voice ended in: the same with the decimation beside the
// kernel as with the kernel off (which leaves the whole stretch to the
// engine's decimation afterwards), tail and all.
TEST (VoiceDecimationBeside, AnEndingNoteMatchesTheEngineDecimatingAfterTheVoice)
{
    if (kvane::unisonlanes::activeKernelKind() != kvane::unisonlanes::KernelKind::avx2)
        GTEST_SKIP() << "the voice's kernel runs only where AVX2 does";
    for (int quality : { 1, 2 })
        for (int voiceMode : { 0, 1 })
        {
            SCOPED_TRACE (testing::Message() << "quality " << quality << ", voice mode " << voiceMode);
            const auto render = [&] (bool kernel)
            {
                kvane::VoiceFilterQuad::setVoiceKernel (kernel);
                auto engine = std::make_unique<kvane::SynthEngine>();
                auto p = std::make_unique<kvane::EngineParameters>();
                p->qualityMode = quality;
                p->voiceMode = voiceMode;
                p->ampReleaseSeconds = 0.03f;
                engine->prepare (48000.0);
                engine->applyParameters (*p);
                std::vector<float> out;
                for (int b = 0; b < 40; ++b)
                {
                    kvane::EngineEvent e;
                    e.type = b == 0 ? kvane::EngineEventType::noteOn : kvane::EngineEventType::noteOff;
                    e.note = 60;
                    e.channel = 1;
                    e.velocity = 0.9f;
                    e.sampleOffset = 17;
                    const bool event = b == 0 || b == 10;
                    std::vector<float> left (200), right (200);
                    engine->render (left.data(), right.data(), 200, event ? &e : nullptr, event ? 1 : 0);
                    out.insert (out.end(), left.begin(), left.end());
                    out.insert (out.end(), right.begin(), right.end());
                }
                EXPECT_EQ (engine->getActiveVoiceCount(), 0) << "the note has ended";
                kvane::VoiceFilterQuad::setVoiceKernel (true);
                return out;
            };
            const auto beside = render (true);
            const auto after = render (false);
            EXPECT_TRUE (sameBits (beside, after));
        }
}
} // namespace
