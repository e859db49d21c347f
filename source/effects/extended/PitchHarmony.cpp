/*
 * Builds up to four pitch-shifted voices for one stereo sample, pans and averages them, and writes
 * the sum over the input. For each voice, processPitch chooses an interval in semitones, reads the
 * voice pair, blends in mode-specific history taps and only then advances that voice's phase for
 * the next sample. In diatonic mode trackPitch must run first, because diatonicInterval works from
 * the trackedNote it leaves behind. Crystal echo adds feedback, a late tap and a closing reverb
 * after the voices are summed.
 */
#include "effects/extended/ExtendedFxProcessor.h"

#include <algorithm>
#include <cmath>

namespace kvane
{
namespace
{
constexpr float pi = 3.14159265358979323846f;

enum PitchMode { pitchShift, chromaticHarmony, diatonicHarmony, octaver, microDetune, doubler, crystalEcho };

// Semitone offsets above the root in ascending order. Entries from count onwards are padding, so
// loops and octave arithmetic must use count, not 7.
struct Scale
{
    int degrees[7];
    int count;
};

constexpr Scale scales[] = {
    { { 0, 2, 4, 5, 7, 9, 11 }, 7 }, // Major
    { { 0, 2, 3, 5, 7, 8, 10 }, 7 }, // Natural Minor
    { { 0, 2, 3, 5, 7, 8, 11 }, 7 }, // Harmonic Minor
    { { 0, 2, 3, 5, 7, 9, 10 }, 7 }, // Dorian
    { { 0, 2, 4, 5, 7, 9, 10 }, 7 }, // Mixolydian
    { { 0, 2, 4, 7, 9, 0, 0 }, 5 },  // Major Pentatonic
};

// Nearest integer with halves away from zero.
inline int nearest (float x) noexcept { return (int) std::round (x); }

// Rounds the quotient down where plain division rounds towards zero. For target -1 in a 7-note
// scale it gives octave -1, so the degree index is -1 + 7 = 6 rather than a negative one.
int floorDiv (int a, int b) noexcept
{
    const int q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}
} // namespace

// Snaps the tracked note to the nearest scale note, moves by whole scale steps and returns the
// distance in semitones. With root 0, major, note 64 and a setting of 2, voice 0 has index 37,
// target 39, octave 5 and degree 7, giving 67 - 64 = 3. Voice 1 moves four steps and gives 7.
float ExtendedFxProcessor::diatonicInterval (int voice) const noexcept
{
    const auto& scale = scales[std::clamp (nearest (effective[5]), 0, 5)];
    const int h = scale.count;
    const int root = nearest (effective[4]);
    const int note = nearest (trackedNote);

    int best = note, bestIndex = 0, bestDistance = 1000;
    for (int o = -2; o <= 11; ++o)
        for (int k = 0; k < h; ++k)
        {
            const int candidate = root + 12 * o + scale.degrees[k];
            const int distance = std::abs (candidate - note);
            // Candidates rise in pitch, so the strict comparison settles a tie on the lower scale
            // note.
            if (distance < bestDistance)
            {
                bestDistance = distance;
                best = candidate;
                bestIndex = h * o + k;
            }
        }

    const int target = bestIndex + nearest (effective[0]) * (voice + 1);
    const int octave = floorDiv (target, h);
    return (float) (scale.degrees[target - h * octave] + 12 * octave + root - best);
}

// Stores a decimated mono signal and searches it for a period after every 64 stored samples, once
// the ring has filled. If no peak qualifies, trackedNote keeps its last value, so the harmony
// holds through silence or noise.
void ExtendedFxProcessor::trackPitch (float x) noexcept
{
    if (sampleCounter % (std::uint64_t) trackerDecimation != 0)
        return;

    trackerRing[(std::size_t) trackerWrite] = x;
    trackerWrite = (trackerWrite + 1) & 255;
    ++trackerCount;

    if (trackerCount < 256 || trackerCount % 64 != 0)
        return;

    const float rate = (float) (sampleRate / trackerDecimation);
    // The cap of 150 keeps the oldest read at age 99 + 150 = 249, inside the 256-sample ring. The
    // other limit stops the search at 40 Hz.
    const int maxLag = std::min (150, (int) (rate / 40.0f));
    if (maxLag < 3)
        return;

    // Newest sample at trackerWrite - 1; x[n] runs over the newest 100.
    auto sample = [this] (int age) noexcept { return (double) trackerRing[(std::size_t) ((trackerWrite - 1 - age) & 255)]; };
    auto correlation = [&] (int lag) noexcept
    {
        double sxy = 0.0, sxx = 0.0, syy = 0.0;
        for (int n = 0; n < 100; ++n)
        {
            const double a = sample (n), b = sample (n + lag);
            sxy += a * b;
            sxx += a * a;
            syy += b * b;
        }
        // The floor keeps silence from dividing zero by zero; its correlation comes out as 0.
        return sxy / std::sqrt (std::max (1.0e-16, syy * sxx));
    };

    // A peak must follow a genuine rise: starting from the true c(1) and c(2) keeps the
    // falling slope just after lag 0 from passing for a peak at lag 3, which would
    // report every pitch below about 180 Hz as one near 2 kHz.
    double previous2 = correlation (1);  // c(lag - 2) for lag 3
    double previous1 = correlation (2);  // c(lag - 1) for lag 3
    for (int lag = 3; lag <= maxLag; ++lag)
    {
        const double current = correlation (lag);
        if (previous1 > 0.85 && previous1 > previous2 && previous1 >= current)
        {
            // The peak is the previous lag, hence lag - 1. At a rate of 6000 a peak at lag 50
            // means 120 Hz, about note 46.5.
            trackedNote = (float) (69.0 + 12.0 * std::log2 ((double) rate / (440.0 * (lag - 1))));
            return;
        }
        previous2 = previous1;
        previous1 = current;
    }
}

void ExtendedFxProcessor::processPitch (float& left, float& right) noexcept
{
    const int mode = settings.mode;
    const float shift = effective[0], detune = effective[2], window = effective[3], feedback = effective[6];
    const float g = (float) (sampleRate * 0.001);

    int n = 0;
    if (mode == pitchShift)
        n = 1;
    else if (mode == microDetune || mode == doubler)
        n = 2;
    else
        n = std::clamp (nearest (effective[1]), 1, 4);

    if (mode == diatonicHarmony)
        trackPitch ((left + right) * 0.5f);

    static constexpr float octaves[] = { -12.0f, -24.0f, 12.0f, 24.0f };
    float l = 0.0f, r = 0.0f;
    for (int i = 0; i < n; ++i)
    {
        float b;
        if (mode == diatonicHarmony)
            b = diatonicInterval (i);
        else if (mode == octaver)
            b = octaves[i];
        else if (mode == microDetune || mode == doubler)
            b = (i % 2 == 0 ? -1.0f : 1.0f) * detune * 0.01f;
        else
            b = (float) (i + 1) * shift;

        float d, c;
        if (mode == pitchShift && std::abs (b) < 0.0001f)
        {
            d = left;
            c = right;
        }
        else
        {
            readPitchVoicePair (i, window, d, c);
        }

        if (mode == doubler)
        {
            d = 0.25f * readHistory (0, (double) ((9.0f * (float) i + 18.0f) * g)) + 0.75f * d;
            c = 0.25f * readHistory (1, (double) ((27.0f - 9.0f * (float) i) * g)) + 0.75f * c;
        }
        else if (mode == crystalEcho)
        {
            // Each segment lasts three windows, at least 32 samples. The delay grows by two per
            // sample while time moves on by one, so the tap runs backwards through the history at
            // normal speed.
            const auto t = (std::uint64_t) std::max (32, (int) (g * 3.0f * window));
            const auto q = sampleCounter % t;
            const float u = std::sin ((float) q * pi / (float) t);
            d = 0.4f * u * readHistory (0, 2.0 * (double) q + 1.0) + 0.6f * d;
            c = 0.4f * u * readHistory (1, 2.0 * (double) ((sampleCounter + t / 2) % t) + 1.0) + 0.6f * c;
        }

        // Spreads the voices evenly from -0.5 to 0.5. Two voices get left gains of 0.75 and 0.25,
        // mirrored on the right, and the gains of each channel add up to 1.
        const float pan = n == 1 ? 0.0f : (2.0f * (float) i / (float) (n - 1) - 1.0f) * 0.5f;
        l += (1.0f - pan) * d / (float) n;
        r += (1.0f + pan) * c / (float) n;

        auto& phase = voicePhases[(std::size_t) i];
        auto& memo = voiceStepMemos[(std::size_t) i];
        // The power is worked out again only when the interval changes. Up an octave gives a step
        // of -1, down an octave 0.5, and the floor below wraps the phase in both directions.
        if (! (b == memo.interval))
        {
            memo.interval = b;
            memo.step = 1.0 - std::exp2 ((double) b / 12.0);
        }
        phase += memo.step / (double) (g * window);
        phase -= std::floor (phase);
    }

    if (mode == crystalEcho)
    {
        // The feedback takes the voice sum before the 310 ms tap is mixed in, so that tap is not
        // part of what is sent back here.
        addFeedback (0, onePoleLowpass (l, 6500.0f, crystalToneStates[0]), feedback * 0.01f);
        l = 0.3f * readHistory (0, (double) (310.0f * g)) + 0.7f * l;
        addFeedback (1, onePoleLowpass (r, 6500.0f, crystalToneStates[1]), feedback * 0.01f);
        r = 0.3f * readHistory (1, (double) (420.0f * g)) + 0.7f * r;
        processCrystalReverb (l, r);
    }

    left = l;
    right = r;
}
} // namespace kvane

namespace kvane
{
// The crystal echo's closing reverb: the classic rack reverb with fixed settings.
void ExtendedFxProcessor::processCrystalReverb (float& left, float& right) noexcept
{
    crystalReverb.process (left, right);
}
} // namespace kvane
