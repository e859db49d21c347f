// The starter presets. Wavetable indices: 0 Velvet Prism, 1 Hollow Glass,
// 2 Pocket Wood, 3 Bell Constellation, 4 Fold Reactor, 5 Pulse Alloy,
// 6 Orbital Organ, 7 Vowel Lattice. Route codes: sources 1 LFO 1, 2 LFO 2,
// 3 ENV 2; destinations 1 OSC1 position, 2 OSC2 position, 3 filter 1 cutoff.
// The scenes share a base per scene and a detail layer per level: Lite plays
// one voice per note without effects at 1x quality, Standard adds a little
// unison and one effect, Rich a third oscillator, wide unison, chorus and
// reverb at 4x quality.

#include "starterpack/StarterPresets.h"

namespace kvane::starterpack
{
namespace
{
// Used as the folder of the presets below, so it is part of their ZIP paths: "Velvet Undertow"
// goes to "Presets/Atelier Signature/Velvet Undertow" plus the preset extension. Changing the text
// moves all of them.
constexpr const char* signature = "Atelier Signature";

// ENV 2 -> filter 1 cutoff, with the envelope's shape.
std::vector<Setting> filterEnvelope (float amount, float decayMs, float sustain)
{
    // Takes modulation route 1 and the shape of ENV 2, so a preset that joins this list needs
    // another route for further modulation. For example, filterEnvelope (42, 280, 10) gives an
    // attack of 1, a decay of 280 ms, a sustain of 10 and source 3 to destination 3 with an amount
    // of 42.
    return { { "env2AttackMs", 1 }, { "env2DecayMs", decayMs }, { "env2Sustain", sustain },
             { "mod1Source", 3 }, { "mod1Destination", 3 }, { "mod1Amount", amount } };
}

// Keeps the parts in the order given and doesn't remove repeated ids. Since settings are applied
// from front to back, a later part overrides an earlier one that sets the same parameter.
std::vector<Setting> join (std::initializer_list<std::vector<Setting>> parts)
{
    std::vector<Setting> all;
    for (const auto& p : parts)
        all.insert (all.end(), p.begin(), p.end());
    return all;
}

// The twelve hand-made presets. Unlike the scenes, each one is complete in itself: it names its
// tables and lists the parameters that differ from the init preset, and anything left out keeps
// its init value.
std::vector<StarterPreset> signaturePresets()
{
    // The order here is the order of the entries in the ZIP, so moving a preset changes the pack's
    // bytes. The four table indices belong to oscillators A to D, with -1 for the factory table: {
    // 1, 3, -1, -1 } puts Hollow Glass on the first and Bell Constellation on the second. Velvet
    // Undertow is joined from three lists, 12 settings, 6 from filterEnvelope and 1 for the master
    // gain, 19 in all.
    return {
        { signature, "Velvet Undertow", "Bass", "Round sub-heavy bass; the filter snaps open on each note.",
          "Warm", "bass,sub,round", 30, 20, 30, { 0, -1, -1, -1 },
          join ({ { { "wavetablePosition", 30 }, { "oscillatorGain", -4 }, { "subWaveform", 0 }, { "subGain", -9 },
                    { "filter1Model", 1 }, { "filterCutoffHz", 380 }, { "filterResonance", 18 },
                    { "filterDriveDb", 6 }, { "attackMs", 2 }, { "decayMs", 320 }, { "sustainPercent", 80 },
                    { "releaseMs", 140 } },
                  filterEnvelope (42, 280, 10), { { "masterGain", -1.35f } } }) },
        { signature, "Fold Engine Bass", "Bass", "Growling folded bass with an octave-down layer; the fold opens on the attack.",
          "Aggressive", "bass,growl,fold", 60, 40, 35, { 4, 4, -1, -1 },
          { { "wavetablePosition", 38 }, { "oscillatorGain", -6 }, { "osc2WavetablePosition", 8 },
            { "osc2CoarseSemitones", -12 }, { "osc2Gain", -9 }, { "filterCutoffHz", 1100 },
            { "filterResonance", 22 }, { "filterDriveDb", 7 }, { "attackMs", 3 }, { "decayMs", 400 },
            { "sustainPercent", 70 }, { "releaseMs", 160 }, { "env2DecayMs", 340 }, { "mod1Source", 3 },
            { "mod1Destination", 1 }, { "mod1Amount", 30 }, { "masterGain", -3.25f } } },
        { signature, "Pulse Alloy Lead", "Lead", "Detuned pulse lead whose width breathes with a slow LFO; short echo.",
          "Bright", "lead,pulse,pwm", 70, 55, 40, { 5, -1, -1, -1 },
          { { "wavetablePosition", 25 }, { "oscillatorGain", -6 }, { "unisonVoices", 3 }, { "detuneCents", 9 },
            { "stereoSpread", 60 }, { "filterCutoffHz", 5200 }, { "filterResonance", 14 }, { "attackMs", 4 },
            { "releaseMs", 220 }, { "glideMs", 35 }, { "lfo1RateHz", 0.6f }, { "mod1Source", 1 },
            { "mod1Destination", 1 }, { "mod1Amount", 22 }, { "fxDelayEnabled", 1 }, { "fxDelayMix", 16 },
            { "fxDelayTimeLeftMs", 280 }, { "fxDelayTimeRightMs", 420 }, { "masterGain", 1.35f } } },
        { signature, "Glass Whistle Lead", "Lead", "Hollow glassy lead with a bell an octave above; airy room.",
          "Airy", "lead,glass,bell", 75, 30, 35, { 1, 3, -1, -1 },
          { { "wavetablePosition", 70 }, { "oscillatorGain", -6 }, { "osc2WavetablePosition", 25 },
            { "osc2CoarseSemitones", 12 }, { "osc2Gain", -16 }, { "filterCutoffHz", 7000 },
            { "filterResonance", 10 }, { "attackMs", 12 }, { "releaseMs", 380 }, { "fxReverbEnabled", 1 },
            { "fxReverbMix", 18 }, { "fxReverbSize", 45 }, { "masterGain", 0.45f } } },
        { signature, "Velvet Horizon Pad", "Pad", "Wide slow pad; a drifting LFO opens the prism, organ shimmer an octave up.",
          "Lush", "pad,wide,slow", 55, 60, 60, { 0, 6, -1, -1 },
          { { "wavetablePosition", 55 }, { "oscillatorGain", -7 }, { "unisonVoices", 6 }, { "detuneCents", 16 },
            { "stereoSpread", 90 }, { "osc2WavetablePosition", 70 }, { "osc2CoarseSemitones", 12 },
            { "osc2Gain", -18 }, { "filterCutoffHz", 4200 }, { "attackMs", 900 }, { "decayMs", 1500 },
            { "sustainPercent", 85 }, { "releaseMs", 2500 }, { "lfo1RateHz", 0.12f }, { "mod1Source", 1 },
            { "mod1Destination", 1 }, { "mod1Amount", 25 }, { "fxChorusEnabled", 1 }, { "fxChorusMix", 30 },
            { "fxReverbEnabled", 1 }, { "fxReverbMix", 28 }, { "fxReverbSize", 70 }, { "masterGain", 5.35f } } },
        { signature, "Vowel Choir Pad", "Pad", "Breathy choir that slowly sings A-E-I-O-U across the vowel table.",
          "Vocal", "pad,choir,vowel", 45, 70, 55, { 7, -1, -1, -1 },
          { { "wavetablePosition", 15 }, { "oscillatorGain", -3.5f }, { "unisonVoices", 5 }, { "detuneCents", 10 },
            { "stereoSpread", 85 }, { "filterCutoffHz", 6000 }, { "attackMs", 700 }, { "decayMs", 1200 },
            { "sustainPercent", 90 }, { "releaseMs", 2200 }, { "lfo1Wave", 1 }, { "lfo1RateHz", 0.08f },
            { "mod1Source", 1 }, { "mod1Destination", 1 }, { "mod1Amount", 60 }, { "fxReverbEnabled", 1 },
            { "fxReverbMix", 32 }, { "fxReverbSize", 75 }, { "masterGain", 6 } } },
        { signature, "Pocket Marimba", "Keys", "Short wooden mallet keys with key-tracked brightness.",
          "Woody", "keys,mallet,wood", 45, 15, 25, { 2, -1, -1, -1 },
          { { "wavetablePosition", 45 }, { "oscillatorGain", 0 }, { "filterCutoffHz", 5000 },
            { "filterKeyTracking", 50 }, { "attackMs", 1 }, { "decayMs", 650 }, { "sustainPercent", 0 },
            { "releaseMs", 420 }, { "fxReverbEnabled", 1 }, { "fxReverbMix", 14 }, { "fxReverbSize", 35 },
            { "masterGain", 6 } } },
        { signature, "Orbit Organ", "Keys", "Drawbar organ with a second registration an octave up and a slow chorus.",
          "Classic", "keys,organ,drawbar", 60, 35, 35, { 6, 6, -1, -1 },
          { { "wavetablePosition", 55 }, { "oscillatorGain", -7 }, { "osc2WavetablePosition", 20 },
            { "osc2CoarseSemitones", 12 }, { "osc2Gain", -14 }, { "attackMs", 5 }, { "decayMs", 100 },
            { "sustainPercent", 100 }, { "releaseMs", 90 }, { "fxChorusEnabled", 1 }, { "fxChorusRateHz", 0.9f },
            { "fxChorusDepthMs", 3 }, { "fxChorusMix", 35 }, { "masterGain", 1.5f } } },
        { signature, "Constellation Pluck", "Pluck", "Bright FM pluck that closes as it decays; dotted echo.",
          "Sparkling", "pluck,fm,bell", 75, 35, 30, { 3, -1, -1, -1 },
          { { "wavetablePosition", 20 }, { "oscillatorGain", -1 }, { "filterCutoffHz", 2200 },
            { "filterResonance", 12 }, { "attackMs", 1 }, { "decayMs", 380 }, { "sustainPercent", 0 },
            { "releaseMs", 360 }, { "env2DecayMs", 300 }, { "mod1Source", 3 }, { "mod1Destination", 3 },
            { "mod1Amount", 45 }, { "mod2Source", 3 }, { "mod2Destination", 1 }, { "mod2Amount", 35 },
            { "fxDelayEnabled", 1 }, { "fxDelayMix", 22 }, { "fxDelayTimeLeftMs", 375 },
            { "fxDelayTimeRightMs", 500 }, { "masterGain", 5.25f } } },
        { signature, "Wooden Kalimba", "Pluck", "Thumb-piano pluck: the wood's resonance with a quiet bell partial.",
          "Organic", "pluck,kalimba,wood", 55, 10, 25, { 2, 3, -1, -1 },
          { { "wavetablePosition", 80 }, { "oscillatorGain", 0 }, { "osc2WavetablePosition", 40 },
            { "osc2CoarseSemitones", 24 }, { "osc2Gain", -18 }, { "filterCutoffHz", 5500 }, { "attackMs", 0 },
            { "decayMs", 700 }, { "sustainPercent", 0 }, { "releaseMs", 500 }, { "fxReverbEnabled", 1 },
            { "fxReverbMix", 16 }, { "fxReverbSize", 40 }, { "masterGain", 6 } } },
        { signature, "Reactor Drift", "FX", "Slowly swelling folded drone with wind noise; the fold sweeps over a minute.",
          "Dark", "fx,drone,noise", 40, 85, 55, { 4, -1, -1, -1 },
          { { "wavetablePosition", 5 }, { "oscillatorGain", -7 }, { "unisonVoices", 4 }, { "detuneCents", 30 },
            { "stereoSpread", 100 }, { "noiseGain", -26 }, { "noiseExtension", 8 }, { "filterCutoffHz", 2600 },
            { "filterResonance", 20 }, { "attackMs", 1500 }, { "decayMs", 2000 }, { "sustainPercent", 90 },
            { "releaseMs", 4000 }, { "lfo1RateHz", 0.07f }, { "mod1Source", 1 }, { "mod1Destination", 1 },
            { "mod1Amount", 70 }, { "fxDelayEnabled", 1 }, { "fxDelayMix", 25 }, { "fxReverbEnabled", 1 },
            { "fxReverbMix", 40 }, { "fxReverbSize", 85 }, { "masterGain", 5.75f } } },
        { signature, "Formant Radio", "FX", "Ring-modulated vowels stepping at 3 Hz through a band-pass, like a detuned radio.",
          "Lo-Fi", "fx,vowel,ring", 55, 80, 35, { 7, 5, -1, -1 },
          { { "wavetablePosition", 50 }, { "oscillatorGain", -5 }, { "osc2WavetablePosition", 40 },
            { "osc2CoarseSemitones", 7 }, { "osc2Gain", -12 }, { "ringAmount", 40 }, { "filterMode", 2 },
            { "filterCutoffHz", 1800 }, { "filterResonance", 30 }, { "lfo1Wave", 3 }, { "lfo1RateHz", 3 },
            { "mod1Source", 1 }, { "mod1Destination", 1 }, { "mod1Amount", 50 }, { "fxDelayEnabled", 1 },
            { "fxDelayMix", 30 }, { "masterGain", 5.85f } } },
    };
}

// The part of a performance preset that its three levels share. It is never written out by itself:
// starterPresets() combines each scene with each level.
struct Scene
{
    // Comes first in the preset's name, before the level's suffix, and so reaches the file name
    // and the preset id. Two scenes with the same name would collide in both.
    const char* name;
    const char* category;
    // A full sentence without a trailing space, as the level's description follows it directly and
    // brings its own.
    const char* description;
    const char* character;
    const char* tags;
    int brightness, motion;
    // Lists the table for the third oscillator as well, at index 2; the levels that don't play
    // that oscillator replace the entry with -1.
    std::array<int, 4> tables;
    // Applied at every level, before the other lists. A value that should differ between levels
    // belongs in the level's settings instead, which come later and win.
    std::vector<Setting> base;
    std::vector<Setting> rich; // the third oscillator, which only Rich plays
    // Indexed by the position in levels(), so the two orders must agree. Adding or moving a level
    // means changing this array in every scene; the compiler won't notice a wrong order.
    std::array<float, 3> masterGain; // Lite, Rich, Standard: each level balanced on its own
};

// Builds a new list on each call, and starterPresets() calls it once per level.
std::vector<Scene> scenes()
{
    // Within a level the presets follow this order. The last three entries of a scene are its base
    // list, the Rich additions and the gains: for Neon Arcade the gains are 0.95 for Lite, 6 for
    // Rich and 3.05 for Standard. Low Orbit uses modulation route 2 and leaves route 1 at its init
    // state.
    return {
        { "Neon Arcade", "Lead", "Pulse and prism lead for arpeggios and hooks.", "Bright", "scene,lead,arp", 70, 45,
          { 5, 0, 0, -1 },
          { { "wavetablePosition", 40 }, { "oscillatorGain", -6 }, { "osc2WavetablePosition", 60 },
            { "osc2FineCents", 7 }, { "osc2Gain", -12 }, { "filterCutoffHz", 4200 }, { "filterResonance", 16 },
            { "attackMs", 3 }, { "decayMs", 300 }, { "sustainPercent", 60 }, { "releaseMs", 200 },
            { "lfo1RateHz", 0.4f }, { "mod1Source", 1 }, { "mod1Destination", 1 }, { "mod1Amount", 18 } },
          { { "osc3WavetablePosition", 80 }, { "osc3CoarseSemitones", 12 }, { "osc3Gain", -20 } },
          { 0.95f, 6, 3.05f } },
        { "Midnight Keys", "Keys", "Soft organ-and-wood electric piano for late chords.", "Mellow", "scene,keys,chords", 40, 25,
          { 6, 2, 3, -1 },
          { { "wavetablePosition", 30 }, { "oscillatorGain", -5 }, { "osc2WavetablePosition", 35 },
            { "osc2Gain", -10 }, { "filterCutoffHz", 3200 }, { "filterKeyTracking", 40 }, { "attackMs", 2 },
            { "decayMs", 1400 }, { "sustainPercent", 35 }, { "releaseMs", 500 } },
          { { "osc3WavetablePosition", 15 }, { "osc3CoarseSemitones", 12 }, { "osc3Gain", -22 } },
          { -1.15f, 6, 2.55f } },
        { "Glass Cathedral", "Pad", "Glass and bell pad under a high vaulted room.", "Ethereal", "scene,pad,glass", 65, 55,
          { 1, 3, 7, -1 },
          { { "wavetablePosition", 40 }, { "oscillatorGain", -7 }, { "osc2WavetablePosition", 10 },
            { "osc2CoarseSemitones", 12 }, { "osc2Gain", -17 }, { "filterCutoffHz", 5000 }, { "attackMs", 600 },
            { "decayMs", 1500 }, { "sustainPercent", 85 }, { "releaseMs", 2400 }, { "lfo1RateHz", 0.15f },
            { "mod1Source", 1 }, { "mod1Destination", 1 }, { "mod1Amount", 30 } },
          { { "osc3WavetablePosition", 30 }, { "osc3CoarseSemitones", -12 }, { "osc3Gain", -20 } },
          { -0.45f, 5.65f, 1.45f } },
        { "Low Orbit", "Bass", "Deep prism bass with a folded edge for club lines.", "Deep", "scene,bass,club", 35, 30,
          { 0, 4, 0, -1 },
          { { "wavetablePosition", 20 }, { "oscillatorGain", -5 }, { "osc2WavetablePosition", 25 },
            { "osc2Gain", -14 }, { "subGain", -10 }, { "filter1Model", 1 }, { "filterCutoffHz", 600 },
            { "filterResonance", 20 }, { "filterDriveDb", 4 }, { "attackMs", 2 }, { "decayMs", 250 },
            { "sustainPercent", 85 }, { "releaseMs", 150 }, { "env2DecayMs", 220 }, { "mod2Source", 3 },
            { "mod2Destination", 3 }, { "mod2Amount", 30 } },
          { { "osc3WavetablePosition", 60 }, { "osc3FineCents", -9 }, { "osc3Gain", -18 } },
          { -0.25f, 6, 1.75f } },
    };
}

// What turns a scene into one of its versions: where it is filed, what is added to its texts, its
// CPU figure and the settings laid over the base.
struct Level
{
    // May contain a slash, which makes nested folders both on disk and in the ZIP.
    const char* folder;
    // More than a name ending: starterPresets() compares it with "Rich" to decide whether the
    // third oscillator is added. Rewording that suffix without changing the comparison would drop
    // the oscillator from all four Rich presets.
    const char* suffix;
    const char* description;
    // Replaces a per-scene figure, so all scenes of one level report the same CPU value.
    int cpu;
    std::vector<Setting> settings;
};

// The position of a level selects the master gain in each scene and also sets the order of the ZIP
// entries.
std::vector<Level> levels()
{
    // The order is Lite, Rich, Standard, not lightest to heaviest. Each description starts with a
    // space because it is appended straight to the scene's sentence. Standard sets no quality mode
    // and no stereo spread, so those two stay as the init preset has them.
    return {
        { "Performance Scenes/Lite", "Lite", " Lite: one voice per note, no effects, for big sessions.", 15,
          { { "qualityMode", 0 }, { "unisonVoices", 1 } } },
        { "Performance Scenes/Rich", "Rich", " Rich: three oscillators, wide unison, chorus and reverb.", 80,
          { { "qualityMode", 2 }, { "unisonVoices", 6 }, { "detuneCents", 14 }, { "stereoSpread", 95 },
            { "fxChorusEnabled", 1 }, { "fxChorusMix", 25 }, { "fxReverbEnabled", 1 }, { "fxReverbMix", 24 } } },
        { "Performance Scenes/Standard", "Standard", " Standard: light unison and a room.", 45,
          { { "unisonVoices", 3 }, { "detuneCents", 10 }, { "fxReverbEnabled", 1 }, { "fxReverbMix", 16 } } },
    };
}
} // namespace

// Returns the signature presets followed by the scenes, level by level: 12 + 3 x 4 = 24. The
// builder uses the same list for writing the files, for the entry paths and for the count in the
// manifest.
const std::vector<StarterPreset>& starterPresets()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid and later calls cost nothing. C++ makes this initialisation run once even if several
    // threads arrive together.
    static const std::vector<StarterPreset> all = [] {
        auto list = signaturePresets();
        const auto detailLevels = levels();
        // Levels form the outer loop so that presets sharing a folder stay together, and the index
        // is needed to pick the gain.
        for (size_t l = 0; l < detailLevels.size(); ++l)
        {
            const auto& level = detailLevels[l];
            // The temporary list lives until the loop over it ends, so the reference to the scene
            // holds for the whole body.
            for (const auto& scene : scenes())
            {
                StarterPreset p;
                p.folder = level.folder;
                // Neon Arcade with the Lite level becomes "Neon Arcade Lite", filed as
                // "Presets/Performance Scenes/Lite/Neon Arcade Lite" plus the extension.
                p.name = std::string (scene.name) + " " + level.suffix;
                p.category = scene.category;
                p.description = std::string (scene.description) + level.description;
                p.character = scene.character;
                p.tags = scene.tags;
                p.brightness = scene.brightness;
                p.motion = scene.motion;
                p.cpu = level.cpu;
                // Copied whole, then cut back for two levels: Glass Cathedral keeps { 1, 3, 7, -1
                // } in Rich and becomes { 1, 3, -1, -1 } in Lite and Standard.
                p.tables = scene.tables;
                // Settings build up from general to specific: base, Rich additions, level, gain.
                // Because they are applied in this order, the level has the last word over the
                // scene.
                p.settings = scene.base;
                // Only Rich plays the third oscillator.
                if (std::string (level.suffix) == "Rich")
                    p.settings.insert (p.settings.end(), scene.rich.begin(), scene.rich.end());
                else
                    p.tables[2] = -1;
                // Neon Arcade has 15 base settings. Lite adds 2 here and the gain for 18; Rich
                // adds 3 for the third oscillator, 8 here and the gain for 27.
                p.settings.insert (p.settings.end(), level.settings.begin(), level.settings.end());
                // Goes in last so that no earlier list can override the balance. For Glass
                // Cathedral, l = 1 is Rich and picks 5.65.
                p.settings.push_back ({ "masterGain", scene.masterGain[l] });
                list.push_back (std::move (p));
            }
        }
        // The finished list becomes the static vector above and can't be changed afterwards, as
        // that is const.
        return list;
    }();
    return all;
}
} // namespace kvane::starterpack
