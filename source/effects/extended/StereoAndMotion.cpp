/*
 * Applies the stereo and motion effects one sample at a time, writing the results back into left
 * and right. The stereo path first replaces or keeps its two inputs, then scales them as mid and
 * side, and ends with polarity, rotation, balance and gain. The motion path computes the outputs
 * from the present LFO and carrier phases and advances those phases only afterwards, so both
 * channels see the same instant. Both paths read their parameters by slot from effective and keep
 * low-pass memory in bandStates.
 */
#include "effects/extended/ExtendedFxProcessor.h"

#include <algorithm>
#include <cmath>

namespace kvane
{
namespace
{
constexpr double twoPi = 6.283185307179586476925;
constexpr float pi = 3.14159265358979323846f;

enum StereoMode { widthMode, haas, doublerMode, monoBass, midSide, polarity };
enum MotionMode { tremolo, harmonicTremolo, autoPan, vibrato, rotary, autoWah, ringMod, frequencyShifter };

// Windowed (Hamming) 63-tap Hilbert transformer: odd offsets from the centre only.
const std::array<float, 63>& hilbertTaps() noexcept
{
    static const auto taps = []
    {
        std::array<float, 63> t {};
        for (int j = 0; j < 63; ++j)
        {
            const int offset = j - 31;
            // Even offsets keep their initial 0, which also avoids a division by zero at the
            // centre, j = 31. The taps are antisymmetric: j = 32 gives about 0.635 and j = 30
            // about -0.635.
            if ((offset & 1) != 0)
                t[(std::size_t) j] = (float) ((0.54 - 0.46 * std::cos (twoPi * j / 62.0)) * 2.0 / (offset * 3.14159265358979323846));
        }
        return t;
    }();
    return taps;
}
} // namespace

void ExtendedFxProcessor::processStereo (float& left, float& right) noexcept
{
    const int mode = settings.mode;
    const float width = effective[0] * 0.01f, delayMs = effective[1], balance = effective[2] * 0.01f;
    const float bass = effective[3], detune = effective[4], rotation = effective[5], output = effective[6];
    // Samples per millisecond: at 48 kHz g is 48, so a 20 ms delay becomes 960 samples.
    const float g = (float) (sampleRate * 0.001);

    float l = left, r = right;
    if (mode == haas)
    {
        r = readHistory (1, (double) (g * delayMs));
    }
    else if (mode == doublerMode)
    {
        l = readPitchVoice (0, 0, 35.0f);
        r = readPitchVoice (1, 1, 35.0f);
        const double span = (double) (g * 35.0f);
        // The phase moves by one minus the pitch ratio, as a share of the 35 ms span. The two
        // voices are detuned in opposite directions, so their steps have opposite signs; floor
        // below brings negative phases back into 0..1 too.
        voicePhases[0] += (1.0 - std::exp2 (-(double) detune / 1200.0)) / span;
        voicePhases[1] += (1.0 - std::exp2 ((double) detune / 1200.0)) / span;
        voicePhases[0] -= std::floor (voicePhases[0]);
        voicePhases[1] -= std::floor (voicePhases[1]);
    }

    float mid = (l + r) * 0.5f;
    float side = (l - r) * 0.5f;
    // Taking the lows out of the side signal leaves them in mid alone, so they come out equal on
    // both channels.
    if (mode == monoBass)
        side = side - onePoleLowpass (side, bass, bandStates[0]);
    side *= width;
    if (mode == midSide)
    {
        // Negative balance fades the side and positive balance fades the mid: -0.25 leaves 75 % of
        // the side and all of the mid.
        side *= 1.0f + std::min (balance, 0.0f);
        mid *= 1.0f - std::max (balance, 0.0f);
    }
    l = mid + side;
    r = mid - side;

    if (mode == polarity)
    {
        if (effective[0] < 100.0f)
            l = -l;
        else
            r = -r;
    }

    if (rotation != 0.0f)
    {
        // Degrees to radians. The rotation keeps l * l + r * r unchanged; 90 degrees gives l = -r
        // and r = the old l.
        const float a = rotation * pi / 180.0f;
        const float ca = std::cos (a), sa = std::sin (a);
        const float rl = l * ca - r * sa;
        const float rr = r * ca + l * sa;
        l = rl;
        r = rr;
    }

    const float gain = output != 0.0f ? std::pow (10.0f, output / 20.0f) : 1.0f;
    left = l * (1.0f - std::max (balance, 0.0f)) * gain;
    right = r * (1.0f + std::min (balance, 0.0f)) * gain;
}

// FEEDBACK (P4) exists as a row and is ramped and modulated like every other
// row, but no mode reads it: every mode here is a feed-forward path.
void ExtendedFxProcessor::processMotion (float& left, float& right) noexcept
{
    const int mode = settings.mode;
    const float rate = effective[0], c = effective[1] * 0.01f, frequency = effective[2];
    const int shape = (int) std::round (effective[4]);
    const float stereo = effective[5], drive = effective[6];
    const float g = (float) (sampleRate * 0.001);
    float* io[2] = { &left, &right };

    if (mode == autoPan)
    {
        const float t = lfoValue (lfoPhase, shape);
        // The two gains add up to 2: c = 0.5 and t = 1 give 0.5 on the left and 1.5 on the right.
        left = (1.0f - c * t) * left;
        right = (1.0f + c * t) * right;
    }
    else
    {
        const int n = (int) (sampleCounter % 63u);
        for (int i = 0; i < 2; ++i)
        {
            const float x = *io[i];
            // The right channel reads the LFO ahead by stereo degrees: 180 puts it half a cycle
            // from the left.
            const float h = lfoValue (lfoPhase + i * stereo / 360.0, shape);
            const float l = 1.0f - (0.5f * h + 0.5f) * c;
            float y = x;
            switch (mode)
            {
                case tremolo: y = l * x; break;
                case harmonicTremolo:
                {
                    const float lo = onePoleLowpass (x, frequency, bandStates[(std::size_t) i]);
                    // The high band moves against the low one: with c = 1 and h = 1 the highs pass
                    // in full while the lows are silent.
                    y = (1.0f - (0.5f - 0.5f * h) * c) * (x - lo) + l * lo;
                    break;
                }
                // With h between -1 and 1 and full depth, the delay swings from 2 to 14 ms and so
                // stays positive.
                case vibrato: y = readHistory (i, (double) ((6.0f * c * h + 8.0f) * g)); break;
                case rotary:
                {
                    const float lo = onePoleLowpass (x, 800.0f, bandStates[(std::size_t) i]);
                    double pu = 0.5 * i + lfoPhase;
                    const float u = (float) std::sin (twoPi * (pu - std::floor (pu)));
                    const float horn = readHistory (i, (double) ((1.5f * c * u + 3.0f) * g)) - lo;
                    double pv = 0.5 * i + 0.7 * lfoPhase;
                    const float v = (float) std::sin (twoPi * (pv - std::floor (pv)));
                    y = fxTanh ((horn * (0.35f * h + 0.65f) + (0.2f * v + 0.8f) * lo) * (drive * 0.03f + 1.0f));
                    break;
                }
                case autoWah:
                {
                    // Full depth opens the filter by six octaves per unit of envelope: 400 Hz at
                    // an envelope of 0.5 becomes 3200 Hz. The upper limit keeps the tan argument
                    // below pi / 2.
                    const float fc = std::clamp (std::exp2 (6.0f * c * envelopeFast) * frequency, 40.0f, (float) (0.4 * sampleRate));
                    const float gg = std::tan (pi * fc / (float) sampleRate);
                    const float k = 0.3f + 0.7f * (1.0f - c);
                    auto& s = wahStates[(std::size_t) i];
                    // Band-pass output of a state-variable filter solved without a feedback delay.
                    // It must be computed before s[0] and s[1] change, since it needs both old
                    // states.
                    const float bp = (gg * (x - s[1]) + s[0]) / (1.0f + gg * (gg + k));
                    s[0] = sanitizeSample (2.0f * bp - s[0]);
                    s[1] = sanitizeSample (2.0f * (s[1] + gg * bp) - s[1]);
                    y = bp;
                    break;
                }
                case ringMod:
                {
                    const float u = (float) std::sin (twoPi * carrierPhase + twoPi * i * stereo / 360.0);
                    y = (1.0f - c) * x + c * u * x;
                    break;
                }
                default: // frequency shifter
                {
                    auto& ring = hilbertRings[(std::size_t) i];
                    ring[(std::size_t) n] = x;
                    const auto& taps = hilbertTaps();
                    float hilbert = 0.0f;
                    for (int j = 0; j < 63; j += 2) // odd offsets from 31 are the even j
                    {
                        int index = n - j;
                        if (index < 0)
                            index += 63;
                        hilbert += taps[(std::size_t) j] * ring[(std::size_t) index];
                    }
                    // The direct path is delayed by 31 samples, the Hilbert filter's centre, so
                    // that both parts line up and one sideband cancels.
                    int centre = n - 31;
                    if (centre < 0)
                        centre += 63;
                    const float direct = ring[(std::size_t) centre];
                    const float v = (float) std::cos (twoPi * carrierPhase) * direct - (float) std::sin (twoPi * carrierPhase) * hilbert;
                    y = (1.0f - c) * x + c * v;
                    break;
                }
            }
            *io[i] = y;
        }
    }

    lfoPhase += rate / sampleRate;
    lfoPhase -= std::floor (lfoPhase);
    // Running the carrier phase backwards turns the upward shift into a downward one; drive below
    // 50 selects this.
    const double direction = (mode == frequencyShifter && drive < 50.0f) ? -1.0 : 1.0;
    carrierPhase += std::min ((float) (0.4 * sampleRate), frequency) * direction / sampleRate;
    carrierPhase -= std::floor (carrierPhase);
}
} // namespace kvane
