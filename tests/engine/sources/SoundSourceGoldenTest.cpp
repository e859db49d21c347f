// Stored output of the sound sources for fixed settings. The tables, seeds and
// formulas behind them are fixed, so any change of these numbers, say by an
// optimisation that reorders arithmetic, is a change of the sound and must be
// deliberate.

#include "engine/modulation/Envelope.h"
#include "engine/modulation/Lfo.h"
#include "engine/modulation/MsegGenerator.h"
#include "engine/sources/WavetableBank.h"
#include "engine/sources/WavetableOscillator.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using namespace kvane;

// Compares within four units in the last place, the tolerance of EXPECT_FLOAT_EQ, so a last-bit
// rounding difference passes. The size check is an ASSERT, so a mismatch leaves this helper before
// an index can run past the shorter vector; the calling test still goes on.
void expectSequence (const std::vector<float>& got, const std::vector<float>& expected, const char* what)
{
    ASSERT_EQ (got.size(), expected.size()) << what;
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_FLOAT_EQ (got[i], expected[i]) << what << " [" << i << "]";
}

// Each call builds its own oscillator, so no state passes from one case to the next. The warm-up
// samples are rendered and dropped because rendering moves the state on: the eight values returned
// are samples warmUp to warmUp + 7 after startNote.
std::vector<float> renderOscillator (int engine, int shape, float character, float drift, double hz, float position,
                                     int warmUp)
{
    WavetableOscillator osc;
    osc.prepare (48000.0, &WavetableBank::getFactoryBank());
    OscillatorEngineSettings settings;
    settings.engine = engine;
    settings.sourceShape = shape;
    settings.character = character;
    settings.drift = drift;
    osc.setEngineSettings (settings, FmSettings {});
    osc.reset();
    osc.setFrequency (hz);
    osc.resetPhase (0.1);
    osc.startNote (true);

    for (int i = 0; i < warmUp; ++i)
        osc.renderSample (position, 0.0, 0, 0.0f, 0.0f);

    std::vector<float> out;
    for (int i = 0; i < 8; ++i)
        out.push_back (osc.renderSample (position, 0.0, 0, 0.0f, 0.0f));
    return out;
}

TEST (SoundSourceGolden, WavetableBankTables)
{
    const auto& factory = WavetableBank::getFactoryBank();
    expectSequence ({ factory.getTable (2, 10)[1], factory.getTable (2, 10)[100], factory.getTable (2, 10)[1000],
                      factory.getTable (1, 3)[300], factory.getTable (3, 5)[700], factory.getTable (3, 10)[5] },
                    { 1.0f, 0.76428777f, 0.0198862385f, 0.607400298f, 0.829241097f, 0.882301509f }, "factory");

    std::vector<float> frame (100);
    // Rises from 0 to 1 at sample 30, then falls to 1 - 69/70 x 1.5, about -0.479, at sample 99,
    // so the cycle jumps where it closes. With 100 samples given and indices up to 1500 read
    // below, the bank's conversion to its own table length is covered too.
    for (int i = 0; i < 100; ++i)
        frame[(size_t) i] = i < 30 ? i / 30.0f : 1.0f - (i - 30) / 70.0f * 1.5f;
    const auto user = WavetableBank::createFromFrames ({ frame }, "golden");
    ASSERT_NE (user, nullptr);
    expectSequence ({ user->getTable (0, 4)[0], user->getTable (0, 4)[500], user->getTable (0, 10)[1500],
                      user->getTable (0, 0)[256] },
                    { -0.601661503f, 0.599661291f, -0.315473616f, 0.0826088712f }, "user bank");
}

TEST (SoundSourceGolden, OscillatorEngines)
{
    // No warm-up here: the first stored value is the first sample after the note starts at phase
    // 0.1.
    expectSequence (renderOscillator (0, 0, 0.35f, 0.0f, 440.0, 2.0f / 3.0f, 0),
                    { 0.695257962f, 0.70500046f, 0.652140439f, 0.63454634f, 0.65152055f, 0.618587673f, 0.582983553f,
                      0.593226016f },
                    "Wavetable");
    // 100 samples at 440 Hz are 100 x 440 / 48000 = 0.917 cycles, so from 0.1 the phase stands
    // near 0.017: the values catch the saw rising just after its wrap.
    expectSequence (renderOscillator (1, 0, 0.35f, 0.0f, 440.0, 0.0f, 100),
                    { -0.86323297f, -0.847020507f, -0.831031382f, -0.815211415f, -0.799500942f, -0.783841968f,
                      -0.768184185f, -0.75248909f },
                    "Vintage saw");
    expectSequence (renderOscillator (2, 1, 0.5f, 0.0f, 440.0, 0.0f, 100),
                    { 0.758163214f, 0.761530578f, 0.764897943f, 0.768265307f, 0.771632612f, 0.775000036f, 0.778367341f,
                      0.781734705f },
                    "Hard Digital pulse");
    // The one case with drift above zero. Whatever varies the pitch must start alike in each run,
    // or these values would not repeat.
    expectSequence (renderOscillator (3, 2, 0.8f, 6.0f, 440.0, 0.0f, 100),
                    { 0.882197678f, 0.855365038f, 0.805901527f, 0.744511783f, 0.682409108f, 0.629540145f, 0.593044639f,
                      0.576204002f },
                    "Electric triangle with drift");
    expectSequence (renderOscillator (4, 0, 0.35f, 0.0f, 220.0, 0.0f, 200),
                    { -0.479611695f, -0.421962142f, -0.352114767f, -0.269197285f, -0.173099726f, -0.0647597909f,
                      0.0536349602f, 0.178620949f },
                    "FM Operators");
}

TEST (SoundSourceGolden, LfoSequences)
{
    // Sample & hold: the values of the restart seed's xorshift sequence.
    Lfo hold;
    hold.prepare (48000.0);
    hold.setWaveform (Lfo::sampleAndHold);
    // 40 Hz at 48000 samples a second is 1200 samples a cycle, so the loop of 1200 x 5 covers five
    // held values and stops before a sixth.
    hold.setRateHz (40.0f);
    hold.reset();
    std::vector<float> held;
    // Outside the range of the held values, so the very first sample counts as a change and is
    // recorded.
    float last = 2.0f;
    for (int i = 0; i < 1200 * 5; ++i)
    {
        const float v = hold.getNextValue();
        // Records a value when it differs from the sample before. Two equal draws in a row would
        // merge into one entry and show up as a wrong count below.
        if (v != last)
            held.push_back (v);
        last = v;
    }
    ASSERT_EQ (held.size(), 5u);
    const std::vector<float> expectedHeld { 0.894793868f, 0.745885253f, 0.436728477f, -0.490145743f, 0.321572542f };
    for (size_t i = 0; i < held.size(); ++i)
        EXPECT_EQ (held[i], expectedHeld[i]) << i; // integer arithmetic: bit for bit

    Lfo sine;
    sine.prepare (48000.0);
    sine.setRateHz (3.3f);
    sine.setPhaseOffset (0.1f);
    sine.reset();
    std::vector<float> sines;
    // 1000 samples at 3.3 Hz advance the phase by 0.06875. From the offset 0.1, the entries are
    // sin (2 pi x 0.1) = 0.5878, then sin (2 pi x 0.16875) = 0.8725, and so on.
    for (int i = 0; i < 8000; ++i)
    {
        const float v = sine.getNextValue();
        if (i % 1000 == 0)
            sines.push_back (v);
    }
    expectSequence (sines,
                    { 0.587785244f, 0.872496009f, 0.996917307f, 0.938191354f, 0.707106769f, 0.346117079f, -0.0784590691f,
                      -0.488621205f },
                    "LFO sine");
}

TEST (SoundSourceGolden, EnvelopeAndMseg)
{
    Envelope env;
    env.prepare (48000.0);
    EnvelopeSettings settings;
    settings.attackSeconds = 0.01f;
    settings.decaySeconds = 0.02f;
    settings.sustain = 0.4f;
    settings.releaseSeconds = 0.015f;
    // A positive curve starts its stage slowly, a negative one quickly: at sample 100, about 0.21
    // of the attack, the level is still only 0.002.
    settings.attackCurve = 0.6f;
    settings.decayCurve = -0.3f;
    settings.releaseCurve = 0.8f;
    env.setSettings (settings);
    env.noteOn (true);

    std::vector<float> levels;
    // Attack takes 480 samples and decay 960, so sustain is reached near 1440, before the release
    // at 1500. That lasts 720 samples and is still falling when the loop ends. The picked samples
    // give two levels each from attack, decay and release.
    for (int i = 0; i < 2000; ++i)
    {
        if (i == 1500)
            env.noteOff();
        const float v = env.getNextValue();
        if (i == 100 || i == 300 || i == 700 || i == 1000 || i == 1600 || i == 1900)
            levels.push_back (v);
    }
    expectSequence (levels, { 0.00196029083f, 0.154632613f, 0.711949468f, 0.484846592f, 0.39997828f, 0.378565222f },
                    "envelope");

    MsegShape shape;
    shape.curves[0] = 0.7f;
    shape.curves[1] = -0.4f;
    // Whatever is not set here comes from MsegShape's defaults, so changing those defaults changes
    // the stored values as well.
    shape.segmentTypes[3] = MsegGenerator::linear;
    shape.segmentTypes[4] = MsegGenerator::step;
    MsegGenerator mseg;
    mseg.prepare (48000.0);
    mseg.setShape (shape);
    std::vector<float> values;
    for (double x : { 0.05, 0.2, 0.4, 0.55, 0.65, 0.9 })
        values.push_back (mseg.valueAt (x));
    expectSequence (values, { 0.00887781661f, 0.686400056f, 0.280000001f, 0.667500019f, 0.75f, 0.38499999f }, "MSEG");
}
} // namespace
