/*
 * Filters one signal a sample at a time: the input is driven, run through the selected filter
 * model, and mixed with the undriven input while a bypass fades in or out. The setters work out
 * coefficients and cache them against their inputs, so process does only arithmetic on stored
 * values. The rate enters nearly every coefficient, so prepare comes first and discards what was
 * cached. The two-pole section is shared by several models, while the ladder, OTA and comb models
 * keep their own state.
 */
#include "engine/voice/VoiceFilters.h"

#include "engine/voice/VoiceMath.h"

#include <algorithm>
#include <cmath>

namespace kvane
{
namespace
{
constexpr double pi = 3.14159265358979323846;

// Formant centres in Hz with their linear weights. Two entries are blended element by element, so
// the order of the three formants must match between vowels.
struct Vowel
{
    std::array<float, 3> frequencies;
    std::array<float, 3> gains;
};

// "A", "E", "I", "O", "U": three formants each.
constexpr std::array<Vowel, 5> vowels { {
    { { 800.0f, 1150.0f, 2900.0f }, { 1.0f, 0.62f, 0.34f } },
    { { 400.0f, 1700.0f, 2600.0f }, { 1.0f, 0.58f, 0.32f } },
    { { 300.0f, 2200.0f, 3000.0f }, { 1.0f, 0.52f, 0.30f } },
    { { 500.0f, 1000.0f, 2400.0f }, { 1.0f, 0.64f, 0.36f } },
    { { 350.0f, 900.0f, 2200.0f }, { 1.0f, 0.60f, 0.34f } },
} };
} // namespace

//==============================================================================
void StateVariableFilter::prepare (double newRate) noexcept
{
    // Zero, negative and NaN rates all fail this comparison and become 1, so later divisions by
    // the rate never meet zero.
    rate = newRate >= 1.0 ? newRate : 1.0;
    reset();
    // Without this, asking for the same cutoff at a new rate would take the early return in
    // setCutoffResonance and keep coefficients made for the old one.
    coefficientsValid = false;
}

void StateVariableFilter::setCutoffResonance (float newCutoff, float newResonance) noexcept
{
    if (! std::isfinite (newCutoff))
        newCutoff = cutoff;
    if (! std::isfinite (newResonance))
        newResonance = resonance;

    // At 48000 the top is 21600 Hz, below the half rate where the tangent blows up. The inner max
    // keeps the clamp's bounds in order at very low rates.
    const float c = std::clamp (newCutoff, 10.0f, std::max (10.0f, static_cast<float> (0.45 * rate)));
    const float r = std::clamp (newResonance, 0.0f, 1.0f);
    if (coefficientsValid && c == cutoff && r == resonance)
        return;

    cutoff = c;
    resonance = r;
    coefficientsValid = true;

    const double g = std::tan (pi * static_cast<double> (c) / rate);
    // Damping falls from 2 at resonance 0 to 0.05 at resonance 1. With 12000 Hz at 48000 and no
    // resonance, g is 1 and d1 is 1 / (1 + 1 * 3), so a1, a2 and a3 are all 0.25.
    const double kk = 1.0 / (19.5 * static_cast<double> (r) * r + 0.5);
    const double d1 = 1.0 / (1.0 + g * (g + kk));
    k = static_cast<float> (kk);
    a1 = static_cast<float> (d1);
    a2 = static_cast<float> (g * d1);
    a3 = static_cast<float> (g * g * d1);
}

void StateVariableFilter::takeCoefficients (const StateVariableFilter& other) noexcept
{
    // Coefficients hold only for the rate they were made at, so a section at another rate works
    // out its own. Response and running state are not taken over in either case.
    if (other.rate != rate || ! other.coefficientsValid)
    {
        setCutoffResonance (other.cutoff, other.resonance);
        return;
    }
    cutoff = other.cutoff;
    resonance = other.resonance;
    coefficientsValid = true;
    k = other.k;
    a1 = other.a1;
    a2 = other.a2;
    a3 = other.a3;
}

float StateVariableFilter::process (float x) noexcept
{
    x = flushToZero (x);
    if (response == passThrough)
        return x;

    // Both outputs are solved directly from the two states and the input, so the loop has no
    // one-sample delay. They must be computed before either state is overwritten.
    const float band = a1 * s1 + a2 * (x - s2);
    const float low = s2 + a2 * s1 + a3 * (x - s2);
    s1 = flushToZero (2.0f * band - s1);
    s2 = flushToZero (2.0f * low - s2);

    float y;
    switch (response)
    {
        case lowPass:  y = low; break;
        case highPass: y = x - k * band - low; break;
        case bandPass: y = band; break;
        case notch:    y = x - k * band; break;
        // At zero resonance k is 2 and the band term vanishes, leaving the input flat; at full
        // resonance the factor reaches 0.975.
        case peak:     y = x + 0.5f * (2.0f - k) * band; break;
        default:       y = x; break;
    }
    return flushToZero (y);
}

//==============================================================================
void VoiceFilter::prepare (double newRate) noexcept
{
    // NaN equals nothing, not even itself, so the next formant update cannot match the key. The
    // key does not contain the rate, so a rate change has to be forced through this way.
    formantKey.fill (NAN);
    onePoleValid = false;
    rate = newRate >= 1.0 ? newRate : 1.0;

    stage1.prepare (rate);
    stage2.prepare (rate);
    for (auto& band : formantBands)
        band.prepare (rate);

    // A 5 ms time constant: at 48000 the coefficient is exp (-1 / 240), about 0.9958 per sample.
    dryCoefficient = static_cast<float> (std::exp (-1.0 / (0.005 * rate)));
    dryInitialised = false;
    reset();

    stage1.setResponse (response);
    stage2.setResponse (response);
    stage1.setCutoffResonance (cutoff, resonance);
    stage2.setCutoffResonance (cutoff, resonance);
    updateFormantBands();
    if (model == ladder24 || model == ota12)
        updateOnePole();
}

void VoiceFilter::clearState() noexcept
{
    stage1.reset();
    stage2.reset();
    for (auto& band : formantBands)
        band.reset();
    // The cached tanh values must be cleared together with the stages they belong to, as the
    // ladder subtracts them on the next sample.
    ladder.fill (0.0f);
    ladderTanh.fill (0.0f);
    ota.fill (0.0f);
}

void VoiceFilter::reset() noexcept
{
    clearState();
    // The comb line is not cleared here: a note start would clear 32 kB a
    // block, for every voice of a chord at once. Its reads of what was not
    // written since take 0, what the cleared line would give.
    dryAmount = dryTarget;
    combWriteIndex = 0;
    combWritten = 0;
}

void VoiceFilter::setModel (int newModel) noexcept
{
    if (newModel == model)
        return;

    // Set before the updates below, since updateFormantBands returns early unless the formant
    // model is already in force.
    model = newModel;
    reset();
    if (model == ladder24 || model == ota12)
        updateOnePole();
    updateFormantBands();
}

void VoiceFilter::setResponse (int newResponse) noexcept
{
    requestedResponse = newResponse;
    if (newResponse != bypass)
    {
        response = newResponse;
        stage1.setResponse (newResponse);
        stage2.setResponse (newResponse);
        dryTarget = 0.0f;
    }
    else
    {
        // The response in force keeps running while the output fades to the input.
        dryTarget = 1.0f;
    }

    // The first call after prepare lands on its target at once, so a voice does not begin with a
    // fade; later calls glide.
    if (! dryInitialised)
    {
        dryAmount = dryTarget;
        dryInitialised = true;
    }
}

// Vowel numbers are clamped because they index the five-entry table. A morph or shift that is not
// finite becomes 0, where a bad cutoff keeps the last value.
void VoiceFilter::setFormant (int newVowelA, int newVowelB, float newMorph, float newShift) noexcept
{
    vowelA = std::clamp (newVowelA, 0, 4);
    vowelB = std::clamp (newVowelB, 0, 4);
    morph = std::isfinite (newMorph) ? std::clamp (newMorph, 0.0f, 1.0f) : 0.0f;
    formantShift = std::isfinite (newShift) ? std::clamp (newShift, -24.0f, 24.0f) : 0.0f;
    updateFormantBands();
}

void VoiceFilter::setCutoffResonance (float newCutoff, float newResonance) noexcept
{
    if (! std::isfinite (newCutoff))
        newCutoff = cutoff;
    if (! std::isfinite (newResonance))
        newResonance = resonance;

    cutoff = std::clamp (newCutoff, 10.0f, std::max (10.0f, static_cast<float> (0.45 * rate)));
    resonance = std::clamp (newResonance, 0.0f, 1.0f);
    // Both sections run at one cutoff: the second takes the first's
    // coefficients (a cutoff gliding under a chord recomputes them often).
    stage1.setCutoffResonance (cutoff, resonance);
    stage2.takeCoefficients (stage1);
    updateFormantBands();
    // Other models leave this coefficient stale; setModel refreshes it on a switch to one of these
    // two.
    if (model == ladder24 || model == ota12)
        updateOnePole();
}

void VoiceFilter::updateOnePole() noexcept
{
    if (onePoleValid && onePoleCutoff == static_cast<double> (cutoff) && onePoleRate == rate)
        return;

    onePoleValid = true;
    onePoleCutoff = cutoff;
    onePoleRate = rate;
    // The step a one-pole stage takes towards its input per sample: 1000 Hz at 48000 gives 1 - exp
    // (-0.1309), about 0.123.
    const double g = 1.0 - std::exp (-2.0 * pi * static_cast<double> (cutoff) / rate);
    onePoleCoefficient = static_cast<float> (std::clamp (g, 1.0e-5, 0.95));
}

void VoiceFilter::updateFormantBands() noexcept
{
    // Only the formant model reads the bands and their gains. The other models
    // leave them, and the key they were made for, as they stand (a resonance
    // gliding under a chord would work out three band filters per update for
    // nothing); a switch to the formant model brings them up to date.
    if (model != formant)
        return;
    const std::array<float, 5> key { static_cast<float> (vowelA), static_cast<float> (vowelB), morph, formantShift,
                                     resonance };
    if (key == formantKey)
        return;
    formantKey = key;

    const auto& a = vowels[(std::size_t) vowelA];
    const auto& b = vowels[(std::size_t) vowelB];
    const double e = std::pow (2.0, static_cast<double> (formantShift) / 12.0);
    const float top = static_cast<float> (0.45 * rate);

    for (std::size_t n = 0; n < 3; ++n)
    {
        // Halfway from "A" to "E" the first formant is 600 Hz. The shift is applied after the
        // morph, so +12 semitones moves it to 1200 Hz.
        const float f = a.frequencies[n] + (b.frequencies[n] - a.frequencies[n]) * morph;
        const float shifted = std::clamp (static_cast<float> (f * e), 40.0f, std::max (40.0f, top));
        formantGains[n] = a.gains[n] + (b.gains[n] - a.gains[n]) * morph;
        formantBands[n].setResponse (StateVariableFilter::bandPass);
        // Resonance 0 to 1 maps to 0.55 to 0.90, so the formants stay pronounced even with the
        // control at zero.
        formantBands[n].setCutoffResonance (shifted, 0.35f * resonance + 0.55f);
    }
}

//==============================================================================
float VoiceFilter::processLadder (float d) noexcept
{
    const float g = onePoleCoefficient;
    const float r = resonance;
    auto& s = ladder;
    auto& t = ladderTanh;

    // Feedback comes from the last stage as the previous sample left it, so this line and the next
    // must run before s[3] changes.
    const float u = voicemath::tanh (d - 3.85f * r * s[3]);
    const float t4 = voicemath::tanh (s[3]);

    // Each stage moves by the difference between the new tanh of the stage before and its own tanh
    // from the last sample, which t carries over to save a second call.
    s[0] = flushToZero (s[0] + g * (u - t[0]));
    t[0] = s[0] != 0.0f ? voicemath::tanh (s[0]) : 0.0f;
    s[1] = flushToZero (s[1] + g * (t[0] - t[1]));
    t[1] = s[1] != 0.0f ? voicemath::tanh (s[1]) : 0.0f;
    s[2] = flushToZero (s[2] + g * (t[1] - t[2]));
    t[2] = s[2] != 0.0f ? voicemath::tanh (s[2]) : 0.0f;
    s[3] = flushToZero (s[3] + g * (t[2] - t4));

    switch (response)
    {
        case lp: return twoStages ? s[3] : s[1];
        case hp: return d - s[3];
        case bp: return s[1] - s[3];
        default: return d;
    }
}

float VoiceFilter::processOta (float d) noexcept
{
    const float g = onePoleCoefficient;
    // Here the state itself is subtracted, not its tanh as in the ladder. The first stage sees the
    // second's previous value, the second sees the first's new one.
    ota[0] = flushToZero (ota[0] + g * (voicemath::tanh (d - 1.85f * resonance * ota[1]) - ota[0]));
    ota[1] = flushToZero (ota[1] + g * (voicemath::tanh (1.15f * ota[0]) - ota[1]));

    switch (response)
    {
        case lp: return ota[1];
        case hp: return d - ota[1];
        case bp: return ota[0] - ota[1];
        default: return d;
    }
}

float VoiceFilter::processComb (float d) noexcept
{
    // The delay is one period of the cutoff in whole samples: 480 Hz at 48000 gives 100, and 1000
    // Hz at 44100 truncates to 44.
    const int delay = std::clamp (static_cast<int> (rate / std::max (static_cast<double> (cutoff), 20.0)), 1, combLength - 1);
    // The mask wraps a negative index to the end of the line, which works only while combLength is
    // a power of two. Delays longer than what was written since the reset read 0.
    const float y = delay <= combWritten ? flushToZero (combLine[(std::size_t) ((combWriteIndex - delay) & (combLength - 1))])
                                         : 0.0f;
    // Stored after the read above. Loop gain is at most 0.94, so the echoes die away at full
    // resonance too.
    combLine[(std::size_t) combWriteIndex] = flushToZero (voicemath::tanh (0.94f * resonance * y + d));
    combWriteIndex = (combWriteIndex + 1) & (combLength - 1);
    // Stops at the line's length, so the count cannot overflow on a long note.
    combWritten = std::min (combWritten + 1, combLength);

    switch (response)
    {
        case lp:        return y;
        case hp:        return d - y;
        case bp:
        case combPlus:  return (d + y) * 0.5f;
        case combMinus: return (d - y) * 0.5f;
        default:        return d;
    }
}

float VoiceFilter::processModel (float d) noexcept
{
    switch (model)
    {
        case ladder24:
            return processLadder (d);

        case ota12:
            return processOta (d);

        case comb:
            return processComb (d);

        case stateVariable:
            // Depends on the order of the response values: peak and those numbered after it pass
            // the driven sample through, so renumbering them changes what gets filtered.
            if (response >= peak)
                return d;
            return 0.98f * stage1.process (voicemath::tanh (1.08f * d));

        case formant:
        {
            if (response != vowelMorph)
                return d;
            const float sum = formantGains[0] + formantGains[1] + formantGains[2];
            // Written as a negation so that a NaN sum also leaves here, before the division below.
            if (! (sum > 0.0f))
                return d;
            const float bands = formantGains[0] * formantBands[0].process (d) + formantGains[1] * formantBands[1].process (d)
                              + formantGains[2] * formantBands[2].process (d);
            // Dividing by the summed gains evens out the level between vowels: "A" sums to 1.96,
            // giving a factor of about 0.69.
            return 1.35f / sum * bands;
        }

        default:
        {
            if (response >= vowelMorph)
                return d;
            const float y = stage1.process (d);
            // Only low pass and high pass use the second section; for the other responses its
            // state stands still.
            return (twoStages && (response == lp || response == hp)) ? stage2.process (y) : y;
        }
    }
}

float VoiceFilter::driven (float x, float gain, float root, int driveStyle) noexcept
{
    const float d0 = gain * x;
    switch (driveStyle)
    {
        // The root is the square root of the gain, so a drive of 4 raises the level by 2 rather
        // than 4.
        case 0:  return d0 / root;
        case 1:  return 1.25f * d0 / (std::abs (d0) + 1.0f) / root;
        case 2:  return voicemath::tanh (d0) / root;
        // The positive half is driven harder than the negative one; both meet at 0, so there is no
        // jump between them.
        case 3:  return (d0 >= 0.0f ? voicemath::tanh (1.35f * d0) : voicemath::tanh (0.72f * d0)) / root;
        default: return x;
    }
}

float VoiceFilter::process (float x, float drive, int driveStyle) noexcept
{
    x = flushToZero (x);

    const float b = std::isfinite (drive) ? std::clamp (drive, 1.0f, 32.0f) : 1.0f;
    // The square root is taken only when the clamped drive changes, not for each sample.
    if (b != lastDrive)
    {
        lastDrive = b;
        lastDriveRoot = std::sqrt (b);
    }

    const float d = driven (x, b, lastDriveRoot, driveStyle);
    const float filtered = processModel (d);

    // The model has already run by this point, even when fully bypassed, so its state follows the
    // input and is current when the bypass ends. The blend uses x, not d, so bypass removes the
    // drive as well.
    if (dryAmount != dryTarget)
    {
        dryAmount = flushToZero (std::clamp (dryTarget + (dryAmount - dryTarget) * dryCoefficient, 0.0f, 1.0f));
        return flushToZero ((1.0f - dryAmount) * filtered + dryAmount * x);
    }
    return flushToZero (dryAmount == 0.0f ? filtered : (1.0f - dryAmount) * filtered + dryAmount * x);
}

//==============================================================================
StereoCutoffs computeStereoCutoffs (float cutoff, float spreadSemitones) noexcept
{
    const float s = std::isfinite (spreadSemitones) ? std::clamp (spreadSemitones, -24.0f, 24.0f) : 0.0f;
    if (s == 0.0f)
        return { cutoff, cutoff };

    // The spread is the whole distance between the sides, half to each: 12 semitones gives m of
    // about 1.414, so 1000 Hz becomes about 707 and 1414, an octave apart. A negative spread swaps
    // them.
    const float m = std::exp2 (s / 24.0f);
    return { std::clamp (cutoff / m, 10.0f, 20000.0f), std::clamp (cutoff * m, 10.0f, 20000.0f) };
}
} // namespace kvane
