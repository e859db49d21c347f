// The core sound of each built-in preset: the parameters it changes from the
// defaults, in the order they are applied. Choice parameters hold the 0-based
// index of their label; routes hold ModSource / ModDestination codes.

#include "content/factory/BuiltInPresetList.h"

#include <iterator>

namespace kvane
{
namespace
{
using O = FactoryCoreOverride;

// Whole numbers such as 66 become float inside the braces because they are constants a float holds
// exactly; an int variable in the same place would not compile. Parameters missing from a list
// keep their defaults, so a changed default also changes every preset that does not name it.
constexpr O zbqWideSaw[] = {
    { "wavetablePosition", 66 }, { "unisonVoices", 7 }, { "detuneCents", 14 }, { "stereoSpread", 95 },
    { "oscillatorGain", -10 }, { "filterCutoffHz", 7500 }, { "filterResonance", 8 }, { "releaseMs", 320 },
    { "unisonCurve", 55 }, { "unisonRandomDetune", 2.5f }, { "unisonRandomPan", 18 },
};

// filter1Model 1 is the ladder, as the row texts here and for Analog Brass confirm, and voiceMode
// 1 is mono, which the 55 ms glide goes with.
constexpr O neonBass[] = {
    { "wavetablePosition", 72 }, { "oscillatorGain", -7 }, { "subGain", -13 }, { "subWaveform", 1 },
    { "filter1Model", 1 }, { "filter1DriveStyle", 2 }, { "filterCutoffHz", 720 }, { "filterResonance", 24 },
    { "filterDriveDb", 8 }, { "attackMs", 2 }, { "decayMs", 220 }, { "sustainPercent", 45 },
    { "releaseMs", 120 }, { "voiceMode", 1 }, { "glideMs", 55 },
};

// A matrix route takes three entries: source, destination and amount. Here source 1 is LFO 1 and
// destination 3 the Filter 1 cutoff. At 0.18 Hz one sweep lasts about 5.6 s, longer than the 3.2 s
// that attack and decay take together (1400 + 1800 ms), so the filter still moves once the level
// has settled.
constexpr O darkReactorPad[] = {
    { "wavetablePosition", 52 }, { "unisonVoices", 8 }, { "detuneCents", 17 }, { "stereoSpread", 100 },
    { "oscillatorGain", -14 }, { "osc2WavetablePosition", 100 }, { "osc2Gain", -16 }, { "osc2FineCents", 7 },
    { "filterCutoffHz", 2400 }, { "filterResonance", 16 }, { "attackMs", 1400 }, { "decayMs", 1800 },
    { "sustainPercent", 72 }, { "releaseMs", 3800 }, { "unisonCurve", 65 }, { "unisonRandomDetune", 3 },
    { "unisonRandomPan", 24 }, { "lfo1RateHz", 0.18f }, { "mod1Source", 1 }, { "mod1Destination", 3 },
    { "mod1Amount", 22 },
};

// 19 semitones is an octave plus a fifth (12 + 7), close to three times the base frequency
// (2^(19/12) = 2.997). Retuning the second oscillator changes the sync timbre as well as the pitch
// balance.
constexpr O syncVectorLead[] = {
    { "wavetablePosition", 66 }, { "oscillatorGain", -8 }, { "osc2WavetablePosition", 100 },
    { "osc2CoarseSemitones", 19 }, { "osc2Gain", -15 }, { "syncMode", 1 }, { "fmAmount", 12 },
    { "filter1Model", 1 }, { "filterCutoffHz", 4200 }, { "filterResonance", 22 }, { "filterDriveDb", 5 },
    { "voiceMode", 1 }, { "glideMs", 85 }, { "releaseMs", 240 },
};

// The width comes from osc2FineCents alone, as no unison is set. Eight cents down turns 440 Hz
// into about 438 Hz, which beats roughly twice a second against an undetuned first oscillator, and
// faster on higher notes.
constexpr O analogBrass[] = {
    { "wavetablePosition", 70 }, { "oscillatorGain", -10 }, { "osc2WavetablePosition", 66 }, { "osc2FineCents", -8 },
    { "osc2Gain", -13 }, { "filter1Model", 1 }, { "filterCutoffHz", 1700 }, { "filterResonance", 12 },
    { "filterDriveDb", 6 }, { "attackMs", 45 }, { "decayMs", 420 }, { "sustainPercent", 62 }, { "releaseMs", 380 },
};

// Seven semitones plus nine cents give a ratio of about 1.506, slightly off a pure 3:2 fifth, so
// the FM and ring products do not line up with the harmonics. Sustain at 8 leaves most of the note
// to the 650 ms decay.
constexpr O metalKeys[] = {
    { "wavetablePosition", 0 }, { "oscillatorGain", -12 }, { "osc2WavetablePosition", 0 },
    { "osc2CoarseSemitones", 7 }, { "osc2FineCents", 9 }, { "osc2Gain", -17 }, { "fmAmount", 30 },
    { "ringAmount", 28 }, { "filterCutoffHz", 9000 }, { "attackMs", 1 }, { "decayMs", 650 },
    { "sustainPercent", 8 }, { "releaseMs", 900 },
};

// filter1Model 3 is the comb, so the cutoff sets its tuning and the resonance of 78 its ring. With
// zero sustain the envelope is done about 121 ms after note-on (1 + 120), so the 480 ms release
// only shapes notes let go before that.
constexpr O combPluck[] = {
    { "wavetablePosition", 100 }, { "oscillatorGain", -12 }, { "noiseGain", -24 }, { "filter1Model", 3 },
    { "filterCutoffHz", 480 }, { "filterResonance", 78 }, { "filterDriveDb", 3 }, { "attackMs", 1 },
    { "decayMs", 120 }, { "sustainPercent", 0 }, { "releaseMs", 480 },
};

// Destination 15 is the OSC1 warp amount, the same code Macro Morph Performance uses for Macro 2.
// The LFO moves around the base of 34, one cycle taking about 1.5 s at 0.65 Hz, so osc1WarpAmount
// and mod1Amount have to be balanced together.
constexpr O pwmMotion[] = {
    { "wavetablePosition", 80 }, { "unisonVoices", 5 }, { "detuneCents", 9 }, { "osc1WarpMode", 4 },
    { "osc1WarpAmount", 34 }, { "lfo1Wave", 1 }, { "lfo1RateHz", 0.65f }, { "mod1Source", 1 },
    { "mod1Destination", 15 }, { "mod1Amount", 38 }, { "filterCutoffHz", 2600 }, { "filterResonance", 18 },
};

// Source 2 is LFO 2, so the rate that counts is lfo2RateHz: 0.22 Hz is about 4.5 s per cycle. The
// route goes to the wavetable position, starting from 12. The shimmer is the second oscillator,
// tuned an octave up.
constexpr O glassMotion[] = {
    { "wavetablePosition", 12 }, { "oscillatorGain", -13 }, { "osc2WavetablePosition", 100 },
    { "osc2CoarseSemitones", 12 }, { "osc2Gain", -18 }, { "osc2WarpMode", 5 }, { "osc2WarpAmount", 28 },
    { "filterMode", 2 }, { "filterCutoffHz", 4600 }, { "filterResonance", 28 }, { "lfo2RateHz", 0.22f },
    { "mod1Source", 2 }, { "mod1Destination", 1 }, { "mod1Amount", 52 }, { "releaseMs", 1500 },
};

// Source 7 is aftertouch, sent to the cutoff (3); source 6 is the mod wheel, sent to FM (13). The
// cutoff starts low at 900 Hz to leave room for pressure to open it, and fmAmount is not
// overridden, so what the wheel adds sits on the default.
constexpr O pressureSweep[] = {
    { "wavetablePosition", 66 }, { "unisonVoices", 4 }, { "oscillatorGain", -10 }, { "osc2WavetablePosition", 100 },
    { "osc2Gain", -18 }, { "filterCutoffHz", 900 }, { "filterResonance", 24 }, { "mod1Source", 7 },
    { "mod1Destination", 3 }, { "mod1Amount", 48 }, { "mod2Source", 6 }, { "mod2Destination", 13 },
    { "mod2Amount", 35 },
};

// The sub carries the sound: its gain of -5 stands 13 above the main oscillator's -18. Raising
// oscillatorGain alone soon turns this into an ordinary wavetable bass.
constexpr O subGravity[] = {
    { "wavetablePosition", 0 }, { "oscillatorGain", -18 }, { "subGain", -5 }, { "subWaveform", 0 },
    { "subOctave", 0 }, { "filter1Model", 1 }, { "filterCutoffHz", 850 }, { "filterResonance", 8 },
    { "velocityAmount", 45 }, { "voiceMode", 1 }, { "releaseMs", 120 },
};

// The two LFOs run at 0.09 and 0.13 Hz, about 11.1 s and 7.7 s per cycle. After 100 s they have
// made 9 and 13 whole cycles, so their combined movement takes that long to repeat. Equal rates
// would reduce it to one short, obvious loop.
constexpr O nuclearAtmosphere[] = {
    { "wavetablePosition", 45 }, { "unisonVoices", 6 }, { "detuneCents", 22 }, { "oscillatorGain", -18 },
    { "osc2WavetablePosition", 92 }, { "osc2Gain", -21 }, { "noiseGain", -20 }, { "filterMode", 2 },
    { "filterCutoffHz", 1800 }, { "filterResonance", 35 }, { "filter2Mode", 1 }, { "filter2CutoffHz", 260 },
    { "filterRouting", 0 }, { "attackMs", 2200 }, { "releaseMs", 5000 }, { "lfo1RateHz", 0.09f },
    { "lfo2RateHz", 0.13f }, { "mod1Source", 1 }, { "mod1Destination", 3 }, { "mod1Amount", 30 },
    { "mod2Source", 2 }, { "mod2Destination", 11 }, { "mod2Amount", 24 },
};

// Each effect is switched on by its own Enabled entry, listed next to its settings. The chorus
// depth of 7 ms stays below its 14 ms base delay, which leaves the moving delay time above zero.
constexpr O wideChorusHeaven[] = {
    { "wavetablePosition", 62 }, { "unisonVoices", 7 }, { "detuneCents", 13 }, { "stereoSpread", 100 },
    { "attackMs", 650 }, { "releaseMs", 2600 }, { "fxChorusEnabled", 1 }, { "fxChorusRateHz", 0.28f },
    { "fxChorusDepthMs", 7 }, { "fxChorusDelayMs", 14 }, { "fxChorusMix", 36 }, { "fxReverbEnabled", 1 },
    { "fxReverbSize", 72 }, { "fxReverbDamping", 48 }, { "fxReverbWidth", 100 }, { "fxReverbMix", 28 },
};

// The delay times stand in a 2:3 ratio, so the echoes interleave and meet at 660 ms, on the third
// left and second right repeat. They are given in milliseconds; change both by the same factor to
// keep the pattern.
constexpr O tapeSpaceBass[] = {
    { "wavetablePosition", 72 }, { "subGain", -13 }, { "filter1Model", 1 }, { "filterCutoffHz", 920 },
    { "voiceMode", 1 }, { "fxDistEnabled", 1 }, { "fxDistMode", 2 }, { "fxDistDriveDb", 9 }, { "fxDistMix", 32 },
    { "fxDelayEnabled", 1 }, { "fxDelayTimeLeftMs", 220 }, { "fxDelayTimeRightMs", 330 },
    { "fxDelayFeedback", 24 }, { "fxDelayLowpassHz", 3200 }, { "fxDelayMix", 14 },
};

// This core list holds no matrix route: its movement comes from the phaser, about 2.4 s per sweep
// at 0.42 Hz. The sync setting and the 19 semitone offset match Sync Vector Lead.
constexpr O vadevAzedaza[] = {
    { "wavetablePosition", 68 }, { "osc1WarpMode", 5 }, { "osc1WarpAmount", 32 }, { "syncMode", 1 },
    { "osc2CoarseSemitones", 19 }, { "osc2Gain", -17 }, { "fxPhaserEnabled", 1 }, { "fxPhaserRateHz", 0.42f },
    { "fxPhaserDepth", 78 }, { "fxPhaserFeedback", 24 }, { "fxPhaserMix", 38 },
};

// The 42 ms pre-delay is shorter than the 180 ms attack, so the reverb comes in while the note is
// still rising. Release and reverb tail add up, which makes overlapping notes build quickly.
constexpr O cathedralGlass[] = {
    { "wavetablePosition", 18 }, { "osc2WavetablePosition", 100 }, { "osc2CoarseSemitones", 12 },
    { "osc2Gain", -18 }, { "attackMs", 180 }, { "releaseMs", 3200 }, { "fxReverbEnabled", 1 },
    { "fxReverbSize", 90 }, { "fxReverbDamping", 32 }, { "fxReverbWidth", 100 }, { "fxReverbPreDelayMs", 42 },
    { "fxReverbMix", 42 },
};

// Sources 8 and 9 are Macro 1 and Macro 2. Macro 1 starts at 15, so its cutoff route already acts
// when the preset loads; Macro 2 starts at 0, so its warp route adds nothing until the knob moves
// and only the base warp of 10 is heard.
constexpr O macroMorphPerformance[] = {
    { "wavetablePosition", 64 }, { "unisonVoices", 6 }, { "detuneCents", 12 }, { "filterCutoffHz", 650 },
    { "filterResonance", 22 }, { "osc1WarpMode", 5 }, { "osc1WarpAmount", 10 }, { "filterRouting", 1 },
    { "filter2Mode", 1 }, { "filter2CutoffHz", 20 }, { "macro1", 15 }, { "macro2", 0 }, { "mod1Source", 8 },
    { "mod1Destination", 3 }, { "mod1Amount", 52 }, { "mod2Source", 9 }, { "mod2Destination", 15 },
    { "mod2Amount", 65 },
};

// The pitches climb a minor seventh chord to the octave and back (0, 3, 7, 10, 12, 10, 7, 3), so
// the loop returns to 0 without repeating a step. Source 15 is Macro 8, counting up from Macro 1
// at 8, and the Mod lane reaches the cutoff through it, peaking at step 5. A seqLength above 8
// would bring in steps this list does not set.
constexpr O nuclearSequence[] = {
    { "wavetablePosition", 68 }, { "unisonVoices", 4 }, { "detuneCents", 9 }, { "filterCutoffHz", 1100 },
    { "filterResonance", 24 }, { "arpEnabled", 1 }, { "arpMode", 2 }, { "arpRate", 2 }, { "arpOctaves", 2 },
    { "arpGate", 70 }, { "arpSwing", 18 }, { "seqEnabled", 1 }, { "seqRate", 2 }, { "seqLength", 8 },
    { "seq1Pitch", 0 }, { "seq2Pitch", 3 }, { "seq3Pitch", 7 }, { "seq4Pitch", 10 }, { "seq5Pitch", 12 },
    { "seq6Pitch", 10 }, { "seq7Pitch", 7 }, { "seq8Pitch", 3 }, { "seq1Velocity", 95 }, { "seq2Velocity", 78 },
    { "seq3Velocity", 88 }, { "seq4Velocity", 72 }, { "seq5Velocity", 100 }, { "seq6Velocity", 82 },
    { "seq7Velocity", 90 }, { "seq8Velocity", 75 }, { "seq4Ratchet", 2 }, { "seq8Ratchet", 2 }, { "seq1Mod", 10 },
    { "seq2Mod", 25 }, { "seq3Mod", 45 }, { "seq4Mod", 70 }, { "seq5Mod", 100 }, { "seq6Mod", 70 },
    { "seq7Mod", 45 }, { "seq8Mod", 25 }, { "mod1Source", 15 }, { "mod1Destination", 3 }, { "mod1Amount", 42 },
};

// The intervals are semitones above the played key: C gives C, E flat, G and B flat. Each of the
// four notes has five unison voices, twenty for a single key, so raising either count quickly adds
// load.
constexpr O oneFingerMinor7[] = {
    { "chordEnabled", 1 }, { "chordInterval1", 0 }, { "chordInterval2", 3 }, { "chordInterval3", 7 },
    { "chordInterval4", 10 }, { "wavetablePosition", 54 }, { "unisonVoices", 5 }, { "detuneCents", 11 },
    { "attackMs", 28 }, { "releaseMs", 900 }, { "filterCutoffHz", 2600 },
};

// The lanes use separate steps: pitch and Mod on 1, 5, 9 and so on, ratchets on 4, 12, 20 and 28,
// probability on 8, 16, 24 and 32. Steps not named keep their defaults. If the four chances are
// independent, all of them play in about 15% of passes (0.55 x 0.72 x 0.48 x 0.80).
constexpr O nuclearSequence32[] = {
    { "wavetablePosition", 70 }, { "unisonVoices", 5 }, { "detuneCents", 10 }, { "filterCutoffHz", 900 },
    { "filterResonance", 26 }, { "arpEnabled", 1 }, { "arpMode", 4 }, { "arpRate", 2 }, { "arpOctaves", 2 },
    { "arpGate", 68 }, { "arpSwing", 16 }, { "seqEnabled", 1 }, { "seqRate", 2 }, { "seqLength", 32 },
    { "seq1Pitch", 0 }, { "seq5Pitch", 7 }, { "seq9Pitch", 12 }, { "seq13Pitch", 7 }, { "seq17Pitch", -5 },
    { "seq21Pitch", 3 }, { "seq25Pitch", 10 }, { "seq29Pitch", 12 }, { "seq4Ratchet", 2 }, { "seq12Ratchet", 3 },
    { "seq20Ratchet", 2 }, { "seq28Ratchet", 4 }, { "seq8Probability", 55 }, { "seq16Probability", 72 },
    { "seq24Probability", 48 }, { "seq32Probability", 80 }, { "seq1Mod", 5 }, { "seq5Mod", 25 }, { "seq9Mod", 50 },
    { "seq13Mod", 75 }, { "seq17Mod", 100 }, { "seq21Mod", 75 }, { "seq25Mod", 50 }, { "seq29Mod", 25 },
    { "mod1Source", 15 }, { "mod1Destination", 3 }, { "mod1Amount", 44 },
};

// FilterRoute 0 sends a source to Filter 1, as OSC D Filter Check shows; OSC D uses 1 here, which
// is why Filter 2 gets its own mode, cutoff and resonance. OSC C and D are panned by equal amounts
// to opposite sides, -22 and 22.
constexpr O fourSourceFoundation[] = {
    { "wavetablePosition", 12 }, { "oscillatorGain", -12 }, { "osc2WavetablePosition", 72 }, { "osc2Gain", -16 },
    { "osc3WavetablePosition", 34 }, { "osc3CoarseSemitones", 7 }, { "osc3Gain", -18 }, { "osc3Pan", -22 },
    { "osc3FilterRoute", 0 }, { "osc4WavetablePosition", 100 }, { "osc4CoarseSemitones", 12 }, { "osc4Gain", -19 },
    { "osc4Pan", 22 }, { "osc4FilterRoute", 1 }, { "unisonVoices", 4 }, { "detuneCents", 8 },
    { "stereoSpread", 72 }, { "filterCutoffHz", 2800 }, { "filterResonance", 18 }, { "filter2Mode", 2 },
    { "filter2CutoffHz", 4600 }, { "filter2Resonance", 24 },
};

// X and Y at 50 are the centre of the field. With equal power, four equal shares mean an amplitude
// of 0.5 each, so the balance heard on loading comes from the four gains, which need retuning
// together.
constexpr O rizoviDireMorph[] = {
    { "wavetablePosition", 8 }, { "oscillatorGain", -12 }, { "osc2WavetablePosition", 92 },
    { "osc2CoarseSemitones", 0 }, { "osc2Gain", -12 }, { "osc3WavetablePosition", 38 },
    { "osc3CoarseSemitones", 7 }, { "osc3Gain", -13.5f }, { "osc4WavetablePosition", 100 },
    { "osc4CoarseSemitones", 12 }, { "osc4Gain", -14 }, { "osc4FilterRoute", 0 }, { "unisonVoices", 3 },
    { "detuneCents", 6 }, { "stereoSpread", 68 }, { "vectorX", 50 }, { "vectorY", 50 }, { "vectorAmount", 100 },
    { "filterCutoffHz", 5200 }, { "filterResonance", 14 }, { "attackMs", 20 }, { "releaseMs", 750 },
};

// vectorX and vectorY are the centre of the orbit, so moving either off 50 shifts the whole path
// towards one side. Rate mode 1 follows the tempo, and sync rate 2 is the one-bar cycle.
constexpr O vectorOrbitMotion[] = {
    { "wavetablePosition", 10 }, { "oscillatorGain", -12 }, { "osc2WavetablePosition", 88 }, { "osc2Gain", -12 },
    { "osc3WavetablePosition", 36 }, { "osc3CoarseSemitones", 7 }, { "osc3Gain", -13 },
    { "osc4WavetablePosition", 100 }, { "osc4CoarseSemitones", 12 }, { "osc4Gain", -14 }, { "osc4FilterRoute", 0 },
    { "unisonVoices", 3 }, { "detuneCents", 5 }, { "stereoSpread", 72 }, { "vectorX", 50 }, { "vectorY", 50 },
    { "vectorAmount", 100 }, { "vectorMotionEnabled", 1 }, { "vectorMotionShape", 0 },
    { "vectorMotionRateMode", 1 }, { "vectorMotionSyncRate", 2 }, { "vectorMotionDepthX", 88 },
    { "vectorMotionDepthY", 88 }, { "vectorMotionRetrigger", 0 }, { "vectorMotionDirection", 0 },
    { "filterCutoffHz", 4200 }, { "filterResonance", 18 }, { "attackMs", 35 }, { "releaseMs", 1100 },
};

// A gain of -100 dB is an amplitude of 0.00001, which in practice mutes the first three sources.
// vectorAmount 0 matters as well: it keeps the vector mix from scaling the one source under test.
constexpr O oscDFilterCheck[] = {
    { "oscillatorGain", -100 }, { "osc2Gain", -100 }, { "osc3Gain", -100 }, { "osc4WavetablePosition", 66 },
    { "osc4CoarseSemitones", 12 }, { "osc4Gain", -8 }, { "osc4FilterRoute", 0 }, { "filterMode", 0 },
    { "filterCutoffHz", 700 }, { "filterResonance", 18 }, { "vectorAmount", 0 },
};

// Points 1 and 8 are both -100, so the loop joins without a jump; change them as a pair. Source 16
// is MSEG 1 and destination 27 is Vector X. The curve is bipolar, so X has to rest at 50 for it to
// reach both sides equally. Y has no route, which keeps the path horizontal.
constexpr O msegVectorSweep[] = {
    { "wavetablePosition", 8 }, { "oscillatorGain", -12 }, { "osc2WavetablePosition", 88 }, { "osc2Gain", -12 },
    { "osc3WavetablePosition", 35 }, { "osc3Gain", -13 }, { "osc4WavetablePosition", 100 }, { "osc4Gain", -14 },
    { "osc4FilterRoute", 0 }, { "vectorX", 50 }, { "vectorY", 50 }, { "vectorAmount", 100 }, { "mseg1Mode", 1 },
    { "mseg1RateMode", 1 }, { "mseg1SyncRate", 2 }, { "mseg1Retrigger", 0 }, { "mseg1Point1", -100 },
    { "mseg1Point2", -70 }, { "mseg1Point3", 30 }, { "mseg1Point4", 100 }, { "mseg1Point5", 45 },
    { "mseg1Point6", -25 }, { "mseg1Point7", -80 }, { "mseg1Point8", -100 }, { "mseg1Curve2", 35 },
    { "mseg1Curve3", -30 }, { "mseg1Curve5", 28 }, { "mod1Source", 16 }, { "mod1Destination", 27 },
    { "mod1Amount", 50 },
};

// Engine 1 is Vintage. This list uses the V2 filter parameters, whose numbering differs: the
// ladder is filter1ModelV2 2 with response 0 for low-pass, whereas it is filter1Model 1 in the
// older lists. Copying the number from one to the other selects a different model.
constexpr O velvetVoltage[] = {
    { "osc1Engine", 1 }, { "osc2Engine", 1 }, { "osc2SourceShape", 1 }, { "osc1Character", 62 },
    { "osc2Character", 38 }, { "osc1Drift", 2.2f }, { "osc2Drift", 3.1f }, { "oscillatorGain", 0 },
    { "osc2Gain", -5 }, { "masterGain", 6 }, { "osc2CoarseSemitones", -12 }, { "filter1ModelV2", 2 },
    { "filter1ResponseV2", 0 }, { "filterCutoffHz", 1050 }, { "filterResonance", 24 }, { "filterDriveDb", 3 },
    { "voiceMode", 1 }, { "attackMs", 3 }, { "decayMs", 260 }, { "sustainPercent", 48 }, { "releaseMs", 160 },
};

// Engine 2 is Hard Digital. The second oscillator sits an octave up and only 2 below the first,
// and three unison voices on both give six layers, so the gains and masterGain decide the headroom
// together.
constexpr O hardlineStack[] = {
    { "osc1Engine", 2 }, { "osc2Engine", 2 }, { "osc1Character", 78 }, { "osc2Character", 46 },
    { "osc2SourceShape", 1 }, { "oscillatorGain", 0 }, { "osc2Gain", -2 }, { "masterGain", 3 }, { "voiceMode", 1 },
    { "osc2CoarseSemitones", 12 }, { "unisonVoices", 3 }, { "detuneCents", 7 }, { "stereoSpread", 65 },
    { "filterCutoffHz", 7400 }, { "filterResonance", 12 }, { "attackMs", 5 }, { "releaseMs", 260 },
};

// Engine 3 is Electric. The contrast lies in paired settings: shapes 3 and 2, characters 72 and
// 28, with the second source a fifth higher and 4 quieter.
constexpr O electricAlloy[] = {
    { "osc1Engine", 3 }, { "osc2Engine", 3 }, { "osc1SourceShape", 3 }, { "osc2SourceShape", 2 },
    { "osc1Character", 72 }, { "osc2Character", 28 }, { "oscillatorGain", 0 }, { "osc2Gain", -4 },
    { "masterGain", 3 }, { "osc2CoarseSemitones", 7 }, { "filterCutoffHz", 6200 }, { "filterResonance", 16 },
    { "attackMs", 2 }, { "decayMs", 900 }, { "sustainPercent", 24 }, { "releaseMs", 650 },
};

// Engine 4 is the four-operator FM. Operators 2 and 4 modulate and fade at different speeds (720
// and 270 ms, down to 5 and 0), so the tone starts bright and ends nearly pure. Their ratios are
// slightly off whole numbers: on a 220 Hz note 2.01 gives 442.2 Hz instead of 440, a slow shimmer.
constexpr O operatorGlass[] = {
    { "osc1Engine", 4 }, { "fm4Algorithm", 2 }, { "fm4Index", 29 }, { "fm4Feedback", 7 }, { "fm4Op1Ratio", 1 },
    { "fm4Op2Ratio", 2.01f }, { "fm4Op3Ratio", 3 }, { "fm4Op4Ratio", 5.02f }, { "fm4Op2Level", 47 },
    { "fm4Op4Level", 32 }, { "fm4Op2Decay", 720 }, { "fm4Op2Sustain", 5 }, { "fm4Op4Decay", 270 },
    { "fm4Op4Sustain", 0 }, { "oscillatorGain", 0 }, { "masterGain", 3 }, { "filterCutoffHz", 11500 },
    { "attackMs", 2 }, { "decayMs", 1400 }, { "sustainPercent", 18 }, { "releaseMs", 900 }, { "qualityMode", 2 },
};

// fm4ModSource 5 is ENV 2. With zero sustain it has run out about 241 ms after note-on (1 + 240),
// and the index falls back to its base of 16. The whole-number ratios keep the bass harmonic.
constexpr O operatorCurrent[] = {
    { "osc1Engine", 4 }, { "fm4Algorithm", 0 }, { "fm4Index", 16 }, { "fm4Feedback", 13 }, { "fm4Op2Ratio", 1 },
    { "fm4Op3Ratio", 2 }, { "fm4Op4Ratio", 3 }, { "fm4Op2Level", 58 }, { "fm4Op3Level", 36 }, { "fm4Op4Level", 24 },
    { "fm4ModSource", 5 }, { "fm4ModDepth", 38 }, { "env2AttackMs", 1 }, { "env2DecayMs", 240 },
    { "env2Sustain", 0 }, { "oscillatorGain", 0 }, { "masterGain", 6 }, { "filterCutoffHz", 3100 },
    { "attackMs", 2 }, { "decayMs", 350 }, { "sustainPercent", 48 }, { "releaseMs", 160 }, { "voiceMode", 1 },
    { "qualityMode", 2 },
};

// The fm4 entries name no oscillator: they shape OSC 1 in Operator Glass and OSC 3 here, wherever
// engine 4 is chosen. Index 0 means the operators do not modulate one another, so ratios 2, 3 and
// 4 can only add plain harmonics.
constexpr O hybridHorizon[] = {
    { "osc1Engine", 1 }, { "osc2Engine", 3 }, { "osc3Engine", 4 }, { "osc1Character", 42 }, { "osc1Drift", 2 },
    { "osc2Character", 31 }, { "osc2SourceShape", 2 }, { "fm4Algorithm", 5 }, { "fm4Index", 0 },
    { "fm4Op2Ratio", 2 }, { "fm4Op3Ratio", 3 }, { "fm4Op4Ratio", 4 }, { "oscillatorGain", 0 }, { "osc2Gain", -6 },
    { "osc3Gain", -11 }, { "masterGain", 3 }, { "osc2Pan", -28 }, { "osc3Pan", 32 }, { "unisonVoices", 2 },
    { "detuneCents", 4 }, { "stereoSpread", 56 }, { "filterCutoffHz", 4200 }, { "attackMs", 480 },
    { "releaseMs", 1600 },
};

// Takes the count from the array itself, so a list can grow or shrink without a second edit.
// std::size needs a real array and will not compile for a null pointer, which is why Init is
// written out by hand. Commas in the texts do no harm, being inside string literals.
#define KVANE_ROW(name, category, description, list) { name, category, description, list, std::size (list) }

// A row's position is its built-in index, so inserting, removing or swapping rows renumbers those
// after it; a new row at the end leaves the others alone. Names count too, because further layers
// are chosen by them. Init has a null list with count 0, so a reader must go by the count and not
// look for an end marker.
const BuiltInPresetRow rows[] = {
    { "Init", "Init", "Clean default state for sound design.", nullptr, 0 },
    KVANE_ROW ("ZBQ Wide Saw", "Lead", "Wide modern saw stack with controlled randomised unison.", zbqWideSaw),
    KVANE_ROW ("Neon Bass", "Bass", "Mono ladder bass with sub reinforcement and short glide.", neonBass),
    KVANE_ROW ("Dark Reactor Pad", "Pad", "Slow dual-oscillator pad with evolving filter movement.", darkReactorPad),
    KVANE_ROW ("Sync Vector Lead", "Lead", "Hard-synced lead with a bright upper oscillator and glide.", syncVectorLead),
    KVANE_ROW ("Analog Brass", "Brass", "Warm ladder brass using two slightly detuned wavetable oscillators.", analogBrass),
    KVANE_ROW ("Metal Keys", "Keys", "Inharmonic FM and ring-mod keys with a fast amplitude contour.", metalKeys),
    KVANE_ROW ("Comb Pluck", "Pluck", "Short transient feeding a resonant tuned comb.", combPluck),
    KVANE_ROW ("PWM Motion", "Sequence", "Phase-warped wavetable motion driven by LFO 1.", pwmMotion),
    KVANE_ROW ("Glass Motion", "Keys", "Slow wavetable morph with high octave shimmer.", glassMotion),
    KVANE_ROW ("Pressure Sweep", "Performance", "Aftertouch opens the filter while the mod wheel adds FM.", pressureSweep),
    KVANE_ROW ("Sub Gravity", "Bass", "Simple deep sub patch with velocity response reduced.", subGravity),
    KVANE_ROW ("Nuclear Atmosphere", "Atmosphere",
               "Noise-rich evolving texture using dual filters and slow modulation.", nuclearAtmosphere),
    KVANE_ROW ("Wide Chorus Heaven", "Pad", "Wide pad showing the global chorus and reverb chain.", wideChorusHeaven),
    KVANE_ROW ("Tape Space Bass", "Bass", "Driven mono bass with dark stereo delay.", tapeSpaceBass),
    KVANE_ROW ("Vadev Azedaza", "Sequence", "Phaser movement over a sync and warp timbre.", vadevAzedaza),
    KVANE_ROW ("Cathedral Glass", "Atmosphere", "Glass-like timbre with long pre-delayed reverb.", cathedralGlass),
    KVANE_ROW ("Macro Morph Performance", "Performance",
               "Macro 1 opens Filter 1 while Macro 2 warps OSC1; designed for MIDI Learn.", macroMorphPerformance),
    KVANE_ROW ("Nuclear Sequence", "Sequence",
               "Tempo-synced arpeggiator and 8-step pattern; the step modulation lane drives Macro 8.", nuclearSequence),
    KVANE_ROW ("One Finger Minor 7", "Performance",
               "One-finger chord memory: root, minor third, fifth and minor seventh.", oneFingerMinor7),
    KVANE_ROW ("Nuclear Sequence 32", "Sequence",
               "32-step PPQ-synced pattern demonstrating both sequencer pages and Macro 8 motion.", nuclearSequence32),
    KVANE_ROW ("Four Source Foundation", "Performance",
               "OSC A-D active with complementary tuning and split filter routing; groundwork for Rizovi Dire.",
               fourSourceFoundation),
    KVANE_ROW ("Rizovi Dire Morph", "Performance",
               "Full A/B/C/D equal-power vector morph centered in the XY field; drag the Rizovi Dire point or "
               "modulate X/Y in the matrix.",
               rizoviDireMorph),
    KVANE_ROW ("Vector Orbit Motion", "Performance",
               "Four-source vector patch with a tempo-synced one-bar orbit around the center position.", vectorOrbitMotion),
    KVANE_ROW ("OSC D Filter Check", "Utility",
               "Diagnostic patch: OSC D only, routed through Filter 1 low-pass so cutoff movement is unmistakable.",
               oscDFilterCheck),
    KVANE_ROW ("MSEG Vector Sweep", "Performance",
               "MSEG 1 loops through a bipolar eight-point curve and drives Vector X across the four-source field.",
               msegVectorSweep),
    KVANE_ROW ("Velvet Voltage", "Bass",
               "Vintage saw and pulse, slow drift, ladder low-pass and a focused mono envelope.", velvetVoltage),
    KVANE_ROW ("Hardline Stack", "Lead",
               "Hard Digital phase layers with a restrained stereo stack and a bright filter contour.", hardlineStack),
    KVANE_ROW ("Electric Alloy", "Keys",
               "Original Electric partials with two contrasting source shapes and a short resonant decay.", electricAlloy),
    KVANE_ROW ("Operator Glass", "Keys",
               "Two FM carrier chains: decaying upper operators create a struck glass-like tone.", operatorGlass),
    KVANE_ROW ("Operator Current", "Bass",
               "Four-operator FM chain with ENV 2 driving index and a compact low register contour.", operatorCurrent),
    KVANE_ROW ("Hybrid Horizon", "Pad",
               "Vintage, Electric and FM sources layered independently, with a slow shared amplitude contour.",
               hybridHorizon),
};

#undef KVANE_ROW
} // namespace

// Hands out the static table itself, not a copy: the caller must not free it, and the pointer
// stays valid for the life of the program. The table is built from constants, so it is ready even
// during static initialisation elsewhere.
const BuiltInPresetRow* builtInPresetRows (std::size_t& count) noexcept
{
    // The size has to be taken here, where rows is still an array; the returned pointer no longer
    // carries it. The count is 32, so valid indices run from 0 to 31.
    count = std::size (rows);
    return rows;
}
} // namespace kvane
