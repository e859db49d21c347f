/*
 * Produces one stereo reverb sample per call from a tank of eight recirculating delay lines. The
 * delayed input is low-cut and diffused, then added to the tank, whose line outputs are damped,
 * mixed with each other, scaled for the decay time and written back. The output is tapped after
 * damping but before the mix, then gets its mode's reflections or level control and the stereo
 * width. computeSpaceAhead prepares blocks of delayed reads, and processSpace finds its place in
 * them by how far sampleCounter has moved since the block began.
 */
#include "effects/extended/ExtendedFxProcessor.h"
#include "dsp/FloatPairs.h"

#include <algorithm>
#include <cmath>

namespace kvane
{
namespace
{
constexpr double twoPi = 6.283185307179586476925;
constexpr float pi = 3.14159265358979323846f;

// Delay of each tank line in seconds at a size factor of 1, before the mode's scale. The differing
// lengths keep the echoes of the lines from falling together.
constexpr std::array<double, 8> spaceBaseSeconds { 0.0297, 0.0371, 0.0411, 0.0437, 0.0533, 0.0599, 0.0677, 0.0719 };
// One length multiplier per mode, indexed directly by the mode number, so the order must follow
// SpaceMode.
constexpr std::array<double, 12> spaceScale { 0.55, 1.4, 0.85, 0.43, 2.5, 3.3, 1.4, 1.4, 1.4, 1.4, 1.4, 1.4 };

enum SpaceMode { room, hall, plate, spring, cave, cosmic, shimmer, reverse, gated, dual, ducked, distorted };
} // namespace

// While the rows hold, the fixed-delay reads of the coming samples (the
// pre-delayed input and the early reflections) are read together, four
// samples to a register, as far ahead as the shortest of them allows (they may
// only read samples already recorded). The reflections come out already
// scaled, 0.22 x read / l. Returns false where nothing can be read ahead.
bool ExtendedFxProcessor::computeSpaceAhead() noexcept
{
    const int mode = settings.mode;
    const float g = (float) (sampleRate * 0.001);
    const float sizeFactor = effective[1] * 0.013f + 0.35f;
    const double p = (double) (g * effective[5]);
    const bool reflections = mode == room || mode == cave;
    const float step = (mode == room ? 6.0f : 61.0f) * sizeFactor * g;

    // Leaves a margin of two samples and rounds down to whole registers of four: a delay of 45
    // samples gives 43, then 40. A delay too short gives a count below 4, which the caller
    // rejects. The 1.0e6 limit keeps the conversion to int in range.
    auto countFor = [] (double shortest) { return std::min (maxSpaceAhead, (int) std::min (shortest - 2.0, 1.0e6)) & ~3; };
    // The first reflection is the nearest in each channel, so these two delays bound all eight.
    const double shortestReflection = std::min ((double) step + p, (double) (1.13f * step) + p);
    const int count = reflections ? countFor (shortestReflection) : countFor (p);
    if (count < 4 || historyLength == 0)
        return false;
    // Reflections can be read further ahead than a short pre-delay allows. The input is then left
    // out of the block and processSpace reads it sample by sample.
    spaceAheadInput = p >= (double) (count + 2);
    if (! reflections && ! spaceAheadInput)
        return false;

    if (spaceAheadInput)
    {
        readHistoryAhead (0, p, count, spaceAhead[0].data());
        readHistoryAhead (1, p, count, spaceAhead[1].data());
    }
    if (reflections)
        for (int n = 1; n <= 4; ++n)
        {
            const float tl = (float) n * step;
            // Rows 0 and 1 hold the input, 2 to 5 the left reflections and 6 to 9 the right ones.
            // processSpace relies on this layout.
            auto& left = spaceAhead[(std::size_t) (1 + n)];
            auto& right = spaceAhead[(std::size_t) (5 + n)];
            readHistoryAhead (0, (double) tl + p, count, left.data());
            readHistoryAhead (1, (double) (1.13f * tl) + p, count, right.data());
            const __m128 scale = _mm_set1_ps (0.22f), divisor = _mm_set1_ps ((float) n);
            for (int k = 0; k < count; k += 4)
            {
                // Multiplies before dividing, as the direct path in processSpace does. Folding
                // both into one factor could change the rounding and make the two paths differ.
                _mm_store_ps (left.data() + k, _mm_div_ps (_mm_mul_ps (_mm_load_ps (left.data() + k), scale), divisor));
                _mm_store_ps (right.data() + k, _mm_div_ps (_mm_mul_ps (_mm_load_ps (right.data() + k), scale), divisor));
            }
        }
    spaceAheadStart = sampleCounter;
    spaceAheadCount = count;
    return true;
}

// The two channels' input paths run side by side in SSE lanes, and the eight
// tank lines in two registers of four (damping, mix, gain and write); every
// lane does the plain per-line and per-channel operations in their order, so
// the result is bit for bit that of one line and one channel at a time.
void ExtendedFxProcessor::processSpace (float& left, float& right) noexcept
{
    using namespace extendedlanes;
    const int mode = settings.mode;
    const float decay = effective[0], size = effective[1], damping = effective[2], diffusion = effective[3];
    const float width = effective[4], predelay = effective[5], lowCut = effective[7], duck = effective[8];
    const float g = (float) (sampleRate * 0.001);
    const bool frozen = effective[6] >= 0.5f;
    const float sizeFactor = size * 0.013f + 0.35f;
    const double p = (double) (g * predelay);
    const int lineSize = (int) spaceLines[0].samples.size();
    if (lineSize < 2)
    {
        left = right = 0.0f; // no tank (never prepared for this kind)
        return;
    }

    // Input, pre-delayed (or read backwards in windowed segments); lanes (left, right).
    __m128 x;
    int aheadAt = -1; // this sample's place among the reads worked out ahead
    if (mode == reverse)
    {
        // Segment length in samples: 180 ms plus 2 ms per unit of size, at least 32. Within a
        // segment the delay grows by two per sample, so the input plays backwards, and the
        // half-sine window is zero where a segment starts, which hides the jump.
        const auto j = (std::uint64_t) std::max (32, (int) ((2.0f * size + 180.0f) * g));
        const auto q = (double) (sampleCounter % j);
        const float window = std::sin ((float) q * pi / (float) j);
        x = _mm_mul_ps (readHistory2 (0, 1, _mm_set1_pd (2.0 * q + p + 1.0)), _mm_set1_ps (window));
    }
    else
    {
        // A block left over from before the rows stopped holding must not be used later, so it is
        // dropped here.
        if (! rowsHeld)
            spaceAheadCount = 0;
        // A new block is worked out only when the current one is empty or used up. It starts at
        // this sample, so aheadAt is then 0.
        const bool ahead = rowsHeld && ((spaceAheadCount > 0 && sampleCounter - spaceAheadStart < (std::uint64_t) spaceAheadCount)
                                        || computeSpaceAhead());
        aheadAt = ahead ? (int) (sampleCounter - spaceAheadStart) : -1;
        if (ahead && spaceAheadInput)
            x = _mm_setr_ps (spaceAhead[0][(std::size_t) aheadAt], spaceAhead[1][(std::size_t) aheadAt], 0.0f, 0.0f);
        else
            x = readHistory2 (0, 1, _mm_set1_pd (p));
    }

    // Low cut and input diffusion: y = s - g x; s = g y + x (cleaned); x = y.
    {
        const float lowCutG = memoCoefficient (coefficientMemos[lowCutMemo], lowCut);
        __m128 lowCutState = kvane::dsp::loadFloatPair (lowCutStates.data());
        // Subtracting the low-pass output from the signal leaves the part above the cut-off.
        x = _mm_sub_ps (x, onePoleStep4 (x, _mm_set1_ps (lowCutG), lowCutState));
        kvane::dsp::storeFloatPair (lowCutStates.data(), lowCutState);

        // One all-pass section on both channels, with its left and right states side by side at 2k
        // and 2k + 1. It smears the input in time without changing the balance of its frequencies.
        auto diffuse2 = [&] (float gain, int k)
        {
            float* states = diffusionStates.data() + 2 * k;
            const __m128 gv = _mm_set1_ps (gain);
            const __m128 state = kvane::dsp::loadFloatPair (states);
            const __m128 y = _mm_sub_ps (state, _mm_mul_ps (gv, x));
            kvane::dsp::storeFloatPair (states, sanitize4 (_mm_add_ps (_mm_mul_ps (gv, y), x)));
            x = y;
        };
        if (mode == spring)
        {
            // The gain rises along the chain: at a diffusion of 100 it goes from 0.475 in the
            // first section to about 0.69 in the last. The other modes use a single gain, 0.8 at
            // that setting.
            for (int k = 0; k < 12; ++k)
                diffuse2 (0.15f + (0.5f + 0.03f * (float) k) * diffusion * 0.0065f, k);
        }
        else
        {
            const int sections = mode == plate ? (settings.highQuality ? 16 : 8) : 4;
            const float gain = diffusion * 0.0065f + 0.15f;
            for (int k = 0; k < sections; ++k)
                diffuse2 (gain, k);
        }
    }
    alignas (16) float feed[4];
    _mm_store_ps (feed, x);

    // Tank read: the line lengths hold while SIZE does, unless the lines are modulated.
    const bool modulated = mode == hall || mode == cosmic || mode == shimmer;
    if (modulated || sizeFactor != spaceLengthSize || mode != spaceLengthMode || lineSize != spaceLengthLineSize)
    {
        const double scale = spaceScale[(std::size_t) mode];
        for (int j = 0; j < 8; ++j)
        {
            // Each line's sine is offset by j radians, so the lines drift by up to three samples
            // at different moments.
            const double c = modulated ? 3.0 * std::sin (twoPi * lfoPhase + j) : 0.0;
            const int length = (int) (spaceBaseSeconds[(std::size_t) j] * sampleRate * (double) sizeFactor * scale + c);
            // Staying below lineSize means a single wrap is enough to bring the read index back
            // into the buffer.
            spaceLengths[(std::size_t) j] = std::clamp (length, 1, lineSize - 1);
        }
        // With a size setting of zero or more the factor is never -1, so this value marks
        // modulated lengths as not reusable.
        spaceLengthSize = modulated ? -1.0f : sizeFactor;
        spaceLengthMode = mode;
        spaceLengthLineSize = lineSize;
    }
    const auto& lengths = spaceLengths;

    // Every line is written on every sample, so they share one position and fill.
    const int writeIndex = spaceLines[0].writeIndex;
    const int filled = spaceLines[0].filled;
    alignas (16) float w[8];
    for (int j = 0; j < 8; ++j)
    {
        const int length = lengths[(std::size_t) j];
        int index = writeIndex - length;
        if (index < 0)
            index += lineSize;
        // A line stays silent until it has recorded as many samples as its length, so contents not
        // yet written since the fill count was last zero are not heard.
        w[j] = filled >= length ? spaceLines[(std::size_t) j].samples[(std::size_t) index] : 0.0f;
    }
    if (mode == spring && settings.highQuality)
        for (int j = 0; j < 8; ++j)
        {
            // The 12 input sections of spring mode use states 0 to 23. These per-line sections
            // take 24 to 31, so the two sets do not overlap.
            float& s = diffusionStates[(std::size_t) (2 * (12 + j / 2) + (j & 1))];
            const float gain = 0.3f + 0.06f * (float) j;
            const float y = s - gain * w[j];
            s = sanitizeSample (gain * y + w[j]);
            w[j] = y;
        }
    if (mode == shimmer)
        for (int j = 0; j < 8; ++j)
            w[j] = 0.72f * w[j] + 0.28f * readPitchVoice (j & 1, j & 1, 80.0f);
    // The shaping sits inside the loop, so it acts on the tail again on every pass rather than
    // once on the output.
    if (mode == distorted)
        for (int j = 0; j < 8; ++j)
            w[j] = 0.5f * fxTanh (2.0f * w[j]);

    // Damping (when frozen the state still moves, with the widest cut-off, but w passes unfiltered).
    const float dampingG = frozen ? memoCoefficient (coefficientMemos[dampingMemo], (float) (0.45 * sampleRate))
                                  : memoCoefficient (coefficientMemos[dampingMemo], damping);
    __m128 lo = _mm_load_ps (w), hi = _mm_load_ps (w + 4);
    {
        __m128 stateLo = _mm_load_ps (spaceDamp.data()), stateHi = _mm_load_ps (spaceDamp.data() + 4);
        const __m128 gv = _mm_set1_ps (dampingG);
        const __m128 dampedLo = onePoleStep4 (lo, gv, stateLo);
        const __m128 dampedHi = onePoleStep4 (hi, gv, stateHi);
        if (! frozen)
        {
            lo = dampedLo;
            hi = dampedHi;
        }
        _mm_store_ps (spaceDamp.data(), stateLo);
        _mm_store_ps (spaceDamp.data() + 4, stateHi);
    }
    alignas (16) float xs[8];
    _mm_store_ps (xs, lo);
    _mm_store_ps (xs + 4, hi);

    // Unnormalised Walsh-Hadamard mix: spans 1 and 2 inside each register (a + (-b)
    // is a - b), span 4 across the two.
    auto inRegister = [] (__m128 v) noexcept
    {
        // Takes (a, b, c, d) to (a + b, a - b, c + d, c - d); the return line then adds and
        // subtracts the two halves. Flipping the sign bit with the -0.0 lanes does the negation.
        v = _mm_add_ps (_mm_shuffle_ps (v, v, _MM_SHUFFLE (2, 2, 0, 0)),
                        _mm_xor_ps (_mm_shuffle_ps (v, v, _MM_SHUFFLE (3, 3, 1, 1)), _mm_setr_ps (0.0f, -0.0f, 0.0f, -0.0f)));
        return _mm_add_ps (_mm_movelh_ps (v, v), _mm_xor_ps (_mm_movehl_ps (v, v), _mm_setr_ps (0.0f, 0.0f, -0.0f, -0.0f)));
    };
    const __m128 hLo = inRegister (lo), hHi = inRegister (hi);
    __m128 uLo, uHi;
    if (mode == dual)
    {
        alignas (16) float u[8];
        // Each output draws only on lines of its own parity, so the even and odd lines form two
        // separate tanks, fed from left and right. The factor 0.5 keeps this mix
        // energy-preserving.
        for (int k = 0; k < 8; ++k)
            u[k] = 0.5f * (xs[(k + 2) & 7] + xs[(k + 4) & 7] + xs[(k + 6) & 7] - xs[k]);
        uLo = _mm_load_ps (u);
        uHi = _mm_load_ps (u + 4);
    }
    else
    {
        // This is 1 / sqrt(8), which makes the eight-way mix preserve energy, so the decay is set
        // by the line gains and the damping.
        const __m128 norm = _mm_set1_ps (0.35355338f);
        uLo = _mm_mul_ps (_mm_add_ps (hLo, hHi), norm);
        uHi = _mm_mul_ps (_mm_sub_ps (hLo, hHi), norm);
    }

    // Tank write.
    const float t = mode == cosmic ? 1.8f * decay : decay;
    if (! frozen)
        for (int k = 0; k < 8; ++k)
        {
            const auto kk = (std::size_t) k;
            if (spaceGainLength[kk] != lengths[kk] || spaceGainDecay[kk] != t)
            {
                spaceGainLength[kk] = lengths[kk];
                spaceGainDecay[kk] = t;
                // Gain per pass for a fall of 60 dB in t seconds. A line of 4800 samples at 48 kHz
                // with t = 2 gets 0.001 to the power 0.05, about 0.71. Longer lines get less, so
                // all fade at the same rate. The result is kept until the length or decay changes.
                spaceGain[kk] = std::pow (0.001f, (float) lengths[kk] / ((float) sampleRate * t));
            }
        }
    alignas (16) float written[8];
    {
        // Freezing combines unit gain, no new input and the damping bypass above, so the tank goes
        // on circulating what it already holds.
        const __m128 gainLo = frozen ? _mm_set1_ps (1.0f) : _mm_loadu_ps (spaceGain.data());
        const __m128 gainHi = frozen ? _mm_set1_ps (1.0f) : _mm_loadu_ps (spaceGain.data() + 4);
        // 0.22 x feed (left for even lines, right for odd ones), nothing when frozen.
        const __m128 v = frozen ? _mm_setzero_ps() : _mm_mul_ps (_mm_set1_ps (0.22f), _mm_setr_ps (feed[0], feed[1], feed[0], feed[1]));
        _mm_store_ps (written, sanitize4 (_mm_add_ps (_mm_mul_ps (uLo, gainLo), v)));
        _mm_store_ps (written + 4, sanitize4 (_mm_add_ps (_mm_mul_ps (uHi, gainHi), v)));
    }
    const int nextWrite = writeIndex + 1 == lineSize ? 0 : writeIndex + 1;
    const int nextFilled = std::min (filled + 1, lineSize);
    for (int k = 0; k < 8; ++k)
    {
        auto& line = spaceLines[(std::size_t) k];
        line.samples[(std::size_t) writeIndex] = written[k];
        line.writeIndex = nextWrite;
        line.filled = nextFilled;
    }

    // Even lines make the left output and odd lines the right, matching how they are fed.
    float l = 0.25f * (xs[0] + xs[2] + xs[4] + xs[6]);
    float r = 0.25f * (xs[1] + xs[3] + xs[5] + xs[7]);

    if (mode == room || mode == cave)
    {
        // Four reflections per channel, summed in their order.
        alignas (16) float reflectL[4], reflectR[4];
        if (aheadAt >= 0)
        {
            for (int n = 0; n < 4; ++n)
            {
                reflectL[n] = spaceAhead[(std::size_t) (2 + n)][(std::size_t) aheadAt];
                reflectR[n] = spaceAhead[(std::size_t) (6 + n)][(std::size_t) aheadAt];
            }
        }
        else
        {
            // These delays must be computed exactly as in computeSpaceAhead, or the sound would
            // shift when the code changes between the two paths. In a room at size 50 the left
            // reflections fall at about 6, 12, 18 and 24 ms after the pre-delay, and the right
            // ones 1.13 times as late.
            const float step = (mode == room ? 6.0f : 61.0f) * sizeFactor * g;
            alignas (16) double delays[8];
            for (int n = 1; n <= 4; ++n)
            {
                const float tl = (float) n * step;
                delays[n - 1] = (double) tl + p;
                delays[n + 3] = (double) (1.13f * tl) + p;
            }
            const __m128 scale = _mm_set1_ps (0.22f), counts = _mm_setr_ps (1.0f, 2.0f, 3.0f, 4.0f);
            _mm_store_ps (reflectL, _mm_div_ps (_mm_mul_ps (readHistory4 (0, 0, 0, 0, _mm_load_pd (delays), _mm_load_pd (delays + 2)), scale), counts));
            _mm_store_ps (reflectR, _mm_div_ps (_mm_mul_ps (readHistory4 (1, 1, 1, 1, _mm_load_pd (delays + 4), _mm_load_pd (delays + 6)), scale), counts));
        }
        for (int n = 0; n < 4; ++n)
        {
            l += reflectL[n];
            r += reflectR[n];
        }
    }
    else if (mode == spring)
    {
        const __m128 taps = readHistory2 (0, 1, _mm_setr_pd ((double) (19.0f * sizeFactor * g) + p, (double) (23.0f * sizeFactor * g) + p));
        alignas (16) float tap[4];
        _mm_store_ps (tap, taps);
        l += 0.22f * tap[0];
        r += 0.22f * tap[1];
    }
    else if (mode == gated)
    {
        // The gate opens linearly as the envelope rises from 0.002 to 0.006, so 0.004 gives half
        // level. Only the output is gated; the tank keeps ringing behind it.
        const float open = std::clamp ((envelopeFast - 0.002f) * 250.0f, 0.0f, 1.0f);
        l *= open;
        r *= open;
    }
    else if (mode == ducked)
    {
        // An envelope of 0.25 with duck at 50 gives 1 / (1 + 2), a third of the level. With
        // silence the gain returns to 1.
        const float duckGain = 1.0f / (1.0f + envelopeFast * duck * 0.16f);
        l *= duckGain;
        r *= duckGain;
    }

    const float mid = (l + r) * 0.5f;
    // A width of 100 leaves the channels as they are, 0 makes them mono and larger values widen
    // them.
    const float side = (l - r) * 0.5f * width * 0.01f;
    left = mid + side;
    right = mid - side;

    lfoPhase += 0.17 / sampleRate;
    lfoPhase -= std::floor (lfoPhase);
    // One full cycle every 80 ms, downwards. This equals the step of -1 that processPitch derives
    // for 12 semitones, so the shimmer voices sound an octave up. The cast through float gives the
    // same rounding as g.
    const double shimmerStep = 1.0 / ((double) (float) (sampleRate * 0.001) * 80.0);
    // These phases advance in every mode, not just in shimmer, and the floor keeps them from 0 up
    // to 1.
    for (int v = 0; v < 2; ++v)
    {
        auto& phase = voicePhases[(std::size_t) v];
        phase -= shimmerStep;
        phase -= std::floor (phase);
    }
}
} // namespace kvane
