/*
 * Runs two stereo effects in place, one sample pair per call: a filtered feedback delay with
 * cross-feed and swapped routing, and a reverb of parallel combs followed by all-passes. In both,
 * prepare sizes the buffers for the sample rate and has to come first, since process leaves the
 * audio alone while they are empty. applySettings limits the values and only moves the targets of
 * the ramps; process then advances every ramp by one step per sample. reset clears the sound held
 * in the buffers and puts the ramps straight on their targets.
 */
#include "effects/FxDelay.h"

#include "effects/FxDsp.h"

#include <algorithm>
#include <cmath>

namespace kvane
{
namespace
{
double finiteTempo (double bpm) noexcept
{
    // std::clamp returns NaN unchanged, so values that are not finite are caught first. The lower
    // limit of 20 also keeps the divisions by tempo below away from zero.
    return std::isfinite (bpm) ? std::clamp (bpm, 20.0, 400.0) : 120.0;
}

float finiteOr (float v, float fallback) noexcept
{
    return std::isfinite (v) ? v : fallback;
}

// Sets the ramps without a glide, for moments when the buffers have just been cleared.
template <std::size_t N>
void jump (std::array<LinearSmoother, N>& ramps, const std::array<float, N>& targets) noexcept
{
    for (std::size_t i = 0; i < N; ++i)
        ramps[i].setCurrentAndTargetValue (targets[i]);
}

// Leaves each ramp at its current value and lets it glide to the new target, so a change of
// settings does not step the sound.
template <std::size_t N>
void aim (std::array<LinearSmoother, N>& ramps, const std::array<float, N>& targets) noexcept
{
    for (std::size_t i = 0; i < N; ++i)
        ramps[i].setTargetValue (targets[i]);
}
} // namespace

void FxDelay::prepare (double newSampleRate) noexcept
{
    sampleRate = std::max (1.0, newSampleRate);
    // Four seconds plus 16 samples, well above the 3000 ms limit on delay times: at 48 kHz 192016
    // samples against 144000.
    const auto n = 16 + static_cast<std::size_t> (4.0 * sampleRate);
    leftLine.assign (n, 0.0f);
    rightLine.assign (n, 0.0f);
    // Ramp lengths in the order of targets(): both times, feedback, cross-feedback, cut-off, mix,
    // routing. The same order is read back in process.
    constexpr float times[7] { 0.050f, 0.050f, 0.030f, 0.030f, 0.050f, 0.030f, 0.030f };
    for (std::size_t i = 0; i < ramps.size(); ++i)
        ramps[i].reset (sampleRate, times[i]);
    writePosition = 0;
    lowpassLeft = lowpassRight = 0.0f;
    // No clamped cut-off is negative, so the next lowpass call must recompute the coefficient,
    // which depends on the sample rate.
    cachedCutoff = -1.0f;
    jump (ramps, targets());
}

void FxDelay::applySettings (const FxDelaySettings& s) noexcept
{
    settings = s;
    settings.timeLeftMs = std::clamp (s.timeLeftMs, 1.0f, 3000.0f);
    settings.timeRightMs = std::clamp (s.timeRightMs, 1.0f, 3000.0f);
    settings.feedback = std::clamp (s.feedback, 0.0f, 0.94f);
    settings.crossFeedback = std::clamp (s.crossFeedback, 0.0f, 0.9f);
    settings.lowpassHz = std::clamp (s.lowpassHz, 250.0f, 20000.0f);
    settings.mix = std::clamp (s.mix, 0.0f, 1.0f);
    settings.syncLeftBeats = std::clamp (finiteOr (s.syncLeftBeats, 0.75f), 0.0416667f, 1.0f);
    settings.syncRightBeats = std::clamp (finiteOr (s.syncRightBeats, 1.0f), 0.0416667f, 1.0f);
    settings.tempoBpm = finiteTempo (s.tempoBpm);
    settings.routing = std::clamp (s.routing, 0, 1);
    aim (ramps, targets());
}

std::array<float, 7> FxDelay::targets() const noexcept
{
    // The routing choice becomes 0 or 1 so that it can be ramped, and switching it cross-fades
    // between the two routings.
    return { delayTimeMs (settings.timeLeftMs, settings.syncLeftBeats),
             delayTimeMs (settings.timeRightMs, settings.syncRightBeats),
             settings.feedback,
             settings.crossFeedback,
             settings.lowpassHz,
             settings.mix,
             settings.routing == 1 ? 1.0f : 0.0f };
}

float FxDelay::delayTimeMs (float ms, float beats) const noexcept
{
    if (! settings.tempoSync)
        return std::clamp (ms, 1.0f, 3000.0f);
    // 60000 / bpm is the length of a beat in ms. At 120 bpm, 0.75 beats give 375 ms; at 20 bpm one
    // beat gives 3000 ms, just the upper limit.
    const auto synced = static_cast<float> (60000.0 / finiteTempo (settings.tempoBpm) * beats);
    return std::clamp (synced, 1.0f, 3000.0f);
}

void FxDelay::reset() noexcept
{
    std::fill (leftLine.begin(), leftLine.end(), 0.0f);
    std::fill (rightLine.begin(), rightLine.end(), 0.0f);
    writePosition = 0;
    lowpassLeft = lowpassRight = 0.0f;
    jump (ramps, targets());
}

float FxDelay::readLine (const std::vector<float>& line, float delaySamples) const noexcept
{
    return fxReadInterpolated (line, writePosition, delaySamples);
}

float FxDelay::lowpass (float x, float cutoffHz, float& state) noexcept
{
    // Both channels share this cache. process calls with the same cut-off twice per sample, so the
    // second call reuses the coefficient while each channel keeps its own state.
    if (cutoffHz != cachedCutoff)
    {
        // The coefficient follows the ramped cut-off; while the ramp stands
        // still it is the same every sample.
        cachedCutoff = cutoffHz;
        // Holds the cut-off below half the sample rate: at 44.1 kHz, 20000 Hz becomes 19845 Hz.
        const double f = std::clamp (static_cast<double> (cutoffHz), 50.0, 0.45 * sampleRate);
        cachedCoefficient = static_cast<float> (1.0 - std::exp (-fxTwoPi * f / sampleRate));
    }
    state += cachedCoefficient * (x - state);
    return state;
}

void FxDelay::process (float& left, float& right) noexcept
{
    // Returning before the ramps advance freezes them and the lines, so old repeats are still
    // there when the effect is enabled again without a reset.
    if (! settings.enabled || leftLine.empty())
        return;

    const float timeL = ramps[0].getNextValue();
    const float timeR = ramps[1].getNextValue();
    const float fb = ramps[2].getNextValue();
    const float cross = ramps[3].getNextValue();
    const float cutoff = ramps[4].getNextValue();
    const float mix = ramps[5].getNextValue();
    const float pp = ramps[6].getNextValue();

    const auto samplesPerMs = static_cast<float> (sampleRate * 0.001);
    // Both lines are read before either is written, so the feedback of each side uses only earlier
    // samples.
    const float readR = readLine (rightLine, timeR * samplesPerMs);
    const float readL = readLine (leftLine, timeL * samplesPerMs);
    const float l = lowpass (readL, cutoff, lowpassLeft);
    const float r = lowpass (readR, cutoff, lowpassRight);

    const float toLeft = fb * l + cross * r;
    const float toRight = fb * r + cross * l;
    // With pp at 0 each line takes its own feedback sum; at 1 the sums are swapped and repeats
    // change sides. Feedback and cross-feedback may add up to 0.94 + 0.9 = 1.84, so the loop
    // depends on fxTanh to keep the stored level bounded.
    leftLine[(std::size_t) writePosition] = fxTanh (left + toLeft + pp * (toRight - toLeft));
    rightLine[(std::size_t) writePosition] = fxTanh (right + toRight + pp * (toLeft - toRight));
    // One position serves both lines, which therefore need equal lengths.
    if (++writePosition >= static_cast<int> (leftLine.size()))
        writePosition = 0;

    left = (1.0f - mix) * left + mix * l;
    right = (1.0f - mix) * right + mix * r;
}

namespace
{
// Comb and all-pass lengths at 44.1 kHz: left bank, right bank.
constexpr int combTuning[8] { 1557, 1617, 1491, 1422, 1580, 1640, 1514, 1445 };
// Each right length is 17 samples above its left partner, and 23 in the combs, so the two sides do
// not ring alike.
constexpr int allPassTuning[4] { 225, 556, 242, 573 };

std::size_t scaledLength (int samplesAt44k, double sampleRate) noexcept
{
    // Drops the fraction: 1557 at 48 kHz gives 1694. The floor of 8 keeps a line from being empty
    // at very low rates.
    const auto n = static_cast<long long> (samplesAt44k * sampleRate / 44100.0);
    return n < 9 ? 8 : static_cast<std::size_t> (n);
}

float processComb (FxReverb::Comb& comb, float x, float damping, float feedback) noexcept
{
    if (comb.line.empty())
        return 0.0f;
    auto& slot = comb.line[(std::size_t) comb.position];
    const float out = slot;
    // A low-pass inside the loop: damping 0 feeds the output back unchanged, and higher values
    // dull each pass more.
    comb.memory = damping * comb.memory + (1.0f - damping) * out;
    slot = comb.memory * feedback + x;
    if (++comb.position >= static_cast<int> (comb.line.size()))
        comb.position = 0;
    return out;
}

float processAllPass (FxReverb::AllPass& allPass, float x) noexcept
{
    if (allPass.line.empty())
        return x;
    auto& slot = allPass.line[(std::size_t) allPass.position];
    const float b = slot;
    // A single 1 comes out as -1 at once, then as 1 after one line length and 0.5 after two,
    // halving from there.
    slot = 0.5f * b + x;
    if (++allPass.position >= static_cast<int> (allPass.line.size()))
        allPass.position = 0;
    return b - x;
}
} // namespace

void FxReverb::prepare (double newSampleRate) noexcept
{
    sampleRate = std::max (1.0, newSampleRate);
    for (std::size_t i = 0; i < combs.size(); ++i)
        combs[i].line.assign (scaledLength (combTuning[i], sampleRate), 0.0f);
    for (std::size_t i = 0; i < allPasses.size(); ++i)
        allPasses[i].line.assign (scaledLength (allPassTuning[i], sampleRate), 0.0f);
    // 0.8 s covers the longest synced pre-delay, 750 ms, with a few samples to spare.
    const auto preDelayLength = 8 + static_cast<std::size_t> (0.8 * sampleRate);
    preDelayLeft.assign (preDelayLength, 0.0f);
    preDelayRight.assign (preDelayLength, 0.0f);
    for (std::size_t i = 0; i < ramps.size(); ++i)
        ramps[i].reset (sampleRate, i == 5 ? 0.030f : 0.050f);
    reset();
}

void FxReverb::applySettings (const FxReverbSettings& s) noexcept
{
    settings = s;
    settings.size = std::clamp (s.size, 0.0f, 1.0f);
    settings.damping = std::clamp (s.damping, 0.0f, 1.0f);
    settings.width = std::clamp (s.width, 0.0f, 1.0f);
    settings.preDelayMs = std::clamp (s.preDelayMs, 0.0f, 180.0f);
    settings.mix = std::clamp (s.mix, 0.0f, 1.0f);
    settings.preDelayBeats = std::clamp (finiteOr (s.preDelayBeats, 0.03125f), 0.0208333f, 0.25f);
    settings.tempoBpm = finiteTempo (s.tempoBpm);
    settings.inputMode = std::clamp (s.inputMode, 0, 1);
    aim (ramps, targets());
}

float FxReverb::effectivePreDelayMs() const noexcept
{
    // The 750 ms limit is a quarter beat at 20 bpm, the slowest tempo and longest division
    // allowed.
    if (settings.preDelaySync)
        return std::clamp (static_cast<float> (60000.0 / finiteTempo (settings.tempoBpm) * settings.preDelayBeats), 0.0f, 750.0f);
    return std::clamp (settings.preDelayMs, 0.0f, 180.0f);
}

std::array<float, 6> FxReverb::targets() const noexcept
{
    return { settings.size, settings.damping, settings.width, effectivePreDelayMs(), settings.mix,
             settings.inputMode == 1 ? 1.0f : 0.0f };
}

void FxReverb::reset() noexcept
{
    for (auto& comb : combs)
    {
        std::fill (comb.line.begin(), comb.line.end(), 0.0f);
        comb.position = 0;
        comb.memory = 0.0f;
    }
    for (auto& allPass : allPasses)
    {
        std::fill (allPass.line.begin(), allPass.line.end(), 0.0f);
        allPass.position = 0;
    }
    std::fill (preDelayLeft.begin(), preDelayLeft.end(), 0.0f);
    std::fill (preDelayRight.begin(), preDelayRight.end(), 0.0f);
    preDelayPosition = 0;
    jump (ramps, targets());
}

void FxReverb::process (float& left, float& right) noexcept
{
    if (! settings.enabled || preDelayLeft.empty())
        return;

    const float size = ramps[0].getNextValue();
    const float damping = ramps[1].getNextValue();
    const float width = ramps[2].getNextValue();
    const float preDelayMs = ramps[3].getNextValue();
    const float mix = ramps[4].getNextValue();
    const float inputAmount = ramps[5].getNextValue();

    const int length = static_cast<int> (preDelayLeft.size());
    auto d = static_cast<int> (sampleRate * 0.001 * static_cast<double> (preDelayMs));
    // A delay equal to the length would wrap round to the sample just written, so the last usable
    // value is length - 1.
    d = std::clamp (d, 0, length - 1);

    // Written before the read, so a pre-delay of 0 returns the current input.
    preDelayLeft[(std::size_t) preDelayPosition] = left;
    preDelayRight[(std::size_t) preDelayPosition] = right;
    int readIndex = preDelayPosition - d;
    if (readIndex < 0)
        readIndex += length;
    const float l = preDelayLeft[(std::size_t) readIndex];
    const float r = preDelayRight[(std::size_t) readIndex];
    if (++preDelayPosition >= length)
        preDelayPosition = 0;

    const float mono = 0.35f * (l + r);
    // Fades from the mono sum at 0 to a stereo feed at 1, where 0.32 of the same side meets 0.08
    // of the other.
    const float combInLeft = mono + inputAmount * (0.32f * l + 0.08f * r - mono);
    const float combInRight = mono + inputAmount * (0.08f * l + 0.32f * r - mono);
    // Runs from 0.68 to 0.95, below one, so the tail dies away even at full size.
    const float feedback = 0.27f * size + 0.68f;

    float wetL = 0.0f, wetR = 0.0f;
    for (std::size_t i = 0; i < 4; ++i)
        wetL += processComb (combs[i], combInLeft, damping, feedback);
    for (std::size_t i = 4; i < 8; ++i)
        wetR += processComb (combs[i], combInRight, damping, feedback);

    // The factor 0.25 averages the four combs of a side before its two all-passes in series.
    wetL = processAllPass (allPasses[1], processAllPass (allPasses[0], wetL * 0.25f));
    wetR = processAllPass (allPasses[3], processAllPass (allPasses[2], wetR * 0.25f));

    // Width 0 leaves the same wet signal on both sides; width 1 gives back wetL and wetR exactly
    // as the banks made them, apart from rounding.
    const float side = (wetL - wetR) * width * 0.5f;
    const float mid = (wetL + wetR) * 0.5f;
    left = (mid + side) * mix + (1.0f - mix) * left;
    right = (mid - side) * mix + (1.0f - mix) * right;
}
} // namespace kvane
