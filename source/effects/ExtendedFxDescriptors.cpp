/*
 * Builds the constant table that describes effect kinds 14 to 29 and answers lookups into it. Each
 * table entry is one call of describe, which turns lists of mode names, parameter rows and row
 * masks into fixed-size arrays, with reads packing the row numbers of a mode into a bit mask.
 * Entries are found by position alone, kind minus 14, so their order is part of the contract.
 * getExtendedFxDescriptor hands out a whole entry, and extendedFxModeReads tests one bit of an
 * entry's masks. Nothing here changes at run time, so lookups need no set-up call and no locking.
 */
#include "effects/ExtendedFxDescriptors.h"

#include "effects/InterfaceText.h"

#include <algorithm>
#include <initializer_list>

namespace kvane
{
namespace
{
using kvane::interface_text::translatable;

// The rows a mode reads, by their numbers as the editor shows them (P1 = 1).
constexpr std::uint16_t reads (std::initializer_list<int> rows)
{
    // Starts from no rows, so an empty list gives 0, a mode that reads nothing. The 16 bits match
    // maxParameters: each possible row has one bit, and a larger row limit would need a wider mask
    // type here, in modeReads and in the cast that builds the full mask in describe.
    std::uint16_t mask = 0;
    // Row numbers start at 1 but bits start at 0, hence the shift by row - 1. Rows must lie in 1
    // to 16: a 0 would shift by a negative amount, which a constant expression may not do, while a
    // 17 would set bit 16 and the cast would drop it without a word. The order of the list has no
    // effect, and naming a row twice is harmless because the bits are joined with OR.
    for (const int row : rows)
        mask = static_cast<std::uint16_t> (mask | (1u << (row - 1)));
    // For example, reads ({ 1, 4 }), the list of Pitch Shift, joins 1 and 8 into 9. Bits 0 and 3
    // are set, which stand for SHIFT / STEPS and WINDOW in the rows of that kind.
    return mask;
}

// Fills a descriptor from the modes and rows a kind uses; mode entries past the
// count stay null and unused rows hold the neutral row, so every consumer can
// read any of the 16 rows safely.
constexpr ExtendedFxDescriptor describe (const char* id,
                                         const char* title,
                                         const char* family,
                                         const char* description,
                                         std::initializer_list<const char*> modes,
                                         std::initializer_list<ExtendedFxParameterDescriptor> rows,
                                         bool tempoSync,
                                         std::initializer_list<std::uint16_t> modeReads = {})
{
    // Every member gets a value at once because the table is evaluated as a constant, where
    // reading a member that was never set is an error. The steps below then replace these zeros
    // and nulls, so a field added to the descriptor starts as zero or null until it is filled here
    // as well.
    ExtendedFxDescriptor d {};
    // The four texts are kept as pointers and not copied, so what is passed has to live as long as
    // the table; the string literals in the table do. The id also differs in kind from the other
    // three: it goes into slot parameter IDs, so changing one changes those IDs, whereas title,
    // family and description are text for display.
    d.id = id;
    d.title = title;
    d.family = family;
    d.description = description;

    for (auto& name : d.modeNames)
        name = nullptr;

    // Value-initialisation alone would leave null labels and a range from 0 to 0. This row has
    // empty texts that can be read as strings and a range of width 1 with its default at the
    // minimum, so code that divides by maximum - minimum gets a usable number even for a row the
    // kind lacks.
    for (auto& row : d.parameters)
        row = { "", "", 0.0f, 1.0f, 0.0f, 0.001f };

    // The count doubles as the write index: each name goes to the current count, which then rises
    // by one, so the loop ends with the count equal to the length of the list. Space fills all 12
    // places. A thirteenth name would index past the array, and since the table is a constant that
    // stops the build instead of corrupting memory.
    d.modeCount = 0;
    // The place of a name in the list becomes the mode number, counted from 0, and the same number
    // picks the mode's mask in modeReads. In Echo, Ducked is the sixth name and thus mode 5.
    // Moving or inserting a name therefore renumbers the modes after it, and the list of masks has
    // to be reordered in the same way.
    for (auto* mode : modes)
        d.modeNames[static_cast<std::size_t> (d.modeCount++)] = mode;

    // Counted like the modes, with room for 16 rows; ParamEQ uses all of them and LimitV2 only
    // three. The final count is also what the full mask below is made from, so the rows have to be
    // stored before the masks are worked out.
    d.parameterCount = 0;
    // The place in the list fixes the row number: the first row is P1 at index 0, the second P2 at
    // index 1. The numbers given to reads refer to these places and not to labels, so a row
    // inserted in the middle shifts the meaning of every later number in the masks of that kind.
    // Adding a row at the end leaves the existing masks correct.
    for (const auto& row : rows)
        d.parameters[static_cast<std::size_t> (d.parameterCount++)] = row;

    // The flag belongs to the kind as a whole, not to single modes. Echo, Motion, Buffer,
    // Ensemble, Sweep and Comb set it; the other ten kinds do not.
    d.tempoSync = tempoSync;

    // A kind given no list reads every row in every mode.
    const auto every = static_cast<std::uint16_t> ((1u << d.parameterCount) - 1u);
    // Clears all 12 masks, not just those in use. Masks from modeCount on stay 0 unless a list is
    // longer than the modes, and this is what lets extendedFxModeReads answer false for a mode the
    // kind does not have without looking at modeCount.
    for (auto& mask : d.modeReads)
        mask = 0;
    // The full mask has one set bit for each row in use. Seven rows give (1 << 7) - 1 = 127 and
    // the three rows of LimitV2 give 7. With 16 rows the shift reaches bit 16, which fits because
    // it is done in unsigned int, and the result 65535 just fills the 16-bit mask. Sweep, CompV2
    // and LimitV2 pass no list and keep these masks in all their modes.
    for (int m = 0; m < d.modeCount; ++m)
        d.modeReads[static_cast<std::size_t> (m)] = every;
    int m = 0;
    // Given masks replace the full ones by position, first mask to mode 0. A list shorter than the
    // modes would leave the last modes reading every row, and a longer one would give masks to
    // modes without a name, so each list in the table has exactly one entry per mode. The masks
    // are stored as they come, without a check against parameterCount: a number beyond the kind's
    // last row would be reported as read, so the lists must stay within the rows.
    for (const auto mask : modeReads)
        d.modeReads[static_cast<std::size_t> (m++)] = mask;
    // The finished descriptor is returned by value into the table. As the table is constexpr, this
    // whole function runs during compilation and the entries exist before any dynamic
    // initialisation starts, so constructors of other static objects may already use the lookups.
    return d;
}
} // namespace

// clang-format off
constexpr std::array<ExtendedFxDescriptor, numExtendedFxKinds> extendedFxDescriptors {
    // Kind 14
    describe ("Space", "Space Reverb", "Reverb",
              "Room, hall, diffused plate, dispersive spring and creative spaces. Freeze holds the late network.",
              { translatable ("Room"), translatable ("Hall"), translatable ("Plate"), translatable ("Spring"), translatable ("Cave"), translatable ("Cosmic"), translatable ("Shimmer"), translatable ("Reverse"), translatable ("Gated"), translatable ("Dual"), translatable ("Ducked"), translatable ("Distorted") },
              {
                  { "DECAY", " s", 0.1f, 30.0f, 3.0f, 0.001f },
                  { "SIZE", " %", 0.0f, 100.0f, 60.0f, 0.001f },
                  { "DAMPING", " Hz", 200.0f, 18000.0f, 7500.0f, 0.001f },
                  { "DIFFUSION", " %", 0.0f, 100.0f, 70.0f, 0.001f },
                  { "WIDTH", " %", 0.0f, 100.0f, 90.0f, 0.001f },
                  { "PREDELAY", " ms", 0.0f, 180.0f, 12.0f, 0.001f },
                  { "FREEZE", "", 0.0f, 1.0f, 0.0f, 1.0f },
                  { "LOW CUT", " Hz", 20.0f, 2000.0f, 80.0f, 0.001f },
                  { "DUCK", " %", 0.0f, 100.0f, 50.0f, 0.001f }
              },
              false,
              // Every mode but Ducked leaves DUCK unread.
              { reads ({ 1, 2, 3, 4, 5, 6, 7, 8 }), reads ({ 1, 2, 3, 4, 5, 6, 7, 8 }), reads ({ 1, 2, 3, 4, 5, 6, 7, 8 }),
                reads ({ 1, 2, 3, 4, 5, 6, 7, 8 }), reads ({ 1, 2, 3, 4, 5, 6, 7, 8 }), reads ({ 1, 2, 3, 4, 5, 6, 7, 8 }),
                reads ({ 1, 2, 3, 4, 5, 6, 7, 8 }), reads ({ 1, 2, 3, 4, 5, 6, 7, 8 }), reads ({ 1, 2, 3, 4, 5, 6, 7, 8 }),
                reads ({ 1, 2, 3, 4, 5, 6, 7, 8 }), reads ({ 1, 2, 3, 4, 5, 6, 7, 8, 9 }), reads ({ 1, 2, 3, 4, 5, 6, 7, 8 }) }),
    // Kind 15
    describe ("Echo", "Character Delay", "Delay",
              "Character changes the feedback path or playback, rather than renaming digital-delay presets.",
              { translatable ("Tape"), translatable ("BBD"), translatable ("Reverse"), translatable ("Multi-Tap"), translatable ("Modulated"), translatable ("Ducked"), translatable ("Band"), translatable ("Filter Pong") },
              {
                  { "TIME", " ms", 1.0f, 3000.0f, 375.0f, 0.001f },
                  { "FEEDBACK", " %", 0.0f, 94.0f, 35.0f, 0.001f },
                  { "TONE", " Hz", 250.0f, 20000.0f, 6500.0f, 0.001f },
                  { "CHARACTER", " %", 0.0f, 100.0f, 50.0f, 0.001f },
                  { "SPREAD", " %", -90.0f, 90.0f, 25.0f, 0.001f },
                  { "DUCK", " %", 0.0f, 100.0f, 50.0f, 0.001f },
                  { "TAPS", "", 2.0f, 8.0f, 4.0f, 1.0f }
              },
              true,
              // CHARACTER sweeps and drives the swept modes; DUCK and TAPS have a mode each.
              { reads ({ 1, 2, 3, 4, 5 }), reads ({ 1, 2, 3, 4, 5 }), reads ({ 1, 2, 3, 5 }), reads ({ 1, 2, 3, 5, 7 }),
                reads ({ 1, 2, 3, 4, 5 }), reads ({ 1, 2, 3, 5, 6 }), reads ({ 1, 2, 3, 5 }), reads ({ 1, 2, 3, 5 }) }),
    // Kind 16
    describe ("Pitch", "Pitch / Harmony", "Pitch",
              "Chromatic intervals, scale-degree harmony (monophonic tracking), octaves, detune, doubler and crystal echo.",
              { translatable ("Pitch Shift"), translatable ("Chromatic Harmony"), translatable ("Diatonic Harmony"), translatable ("Octaver"), translatable ("Micro Detune"), translatable ("Doubler"), translatable ("Crystal Echo") },
              {
                  { "SHIFT / STEPS", " st", -24.0f, 24.0f, 7.0f, 0.01f },
                  { "VOICES", "", 1.0f, 4.0f, 2.0f, 1.0f },
                  { "DETUNE", " ct", 0.0f, 50.0f, 9.0f, 0.001f },
                  { "WINDOW", " ms", 15.0f, 120.0f, 60.0f, 0.001f },
                  { "ROOT C=0", "", 0.0f, 11.0f, 0.0f, 1.0f },
                  { "SCALE", "", 0.0f, 5.0f, 0.0f, 1.0f },
                  { "FEEDBACK", " %", 0.0f, 85.0f, 25.0f, 0.001f }
              },
              false,
              // Pitch Shift is one voice; Octaver's intervals are fixed; detune
              // and the doubler spread by DETUNE alone; only Crystal Echo feeds back.
              { reads ({ 1, 4 }), reads ({ 1, 2, 4 }), reads ({ 1, 2, 4, 5, 6 }), reads ({ 2, 4 }),
                reads ({ 3, 4 }), reads ({ 3, 4 }), reads ({ 1, 2, 4, 7 }) }),
    // Kind 17
    describe ("Stereo", "Stereo Tools", "Stereo",
              "Width, Haas, modulated doubling, mono bass, M/S balance and channel polarity.",
              { translatable ("Width"), translatable ("Haas"), translatable ("Doubler"), translatable ("Mono Bass"), translatable ("Mid / Side"), translatable ("Polarity") },
              {
                  { "WIDTH", " %", 0.0f, 200.0f, 140.0f, 0.001f },
                  { "DELAY", " ms", 0.0f, 40.0f, 15.0f, 0.001f },
                  { "BALANCE", " %", -100.0f, 100.0f, 0.0f, 0.001f },
                  { "BASS", " Hz", 20.0f, 400.0f, 180.0f, 0.001f },
                  { "DETUNE", " ct", 0.0f, 30.0f, 8.0f, 0.001f },
                  { "ROTATION", " deg", -180.0f, 180.0f, 0.0f, 0.001f },
                  { "OUTPUT", " dB", -12.0f, 12.0f, 0.0f, 0.001f }
              },
              false,
              // WIDTH, BALANCE, ROTATION and OUTPUT act in every mode.
              { reads ({ 1, 3, 6, 7 }), reads ({ 1, 2, 3, 6, 7 }), reads ({ 1, 3, 5, 6, 7 }),
                reads ({ 1, 3, 4, 6, 7 }), reads ({ 1, 3, 6, 7 }), reads ({ 1, 3, 6, 7 }) }),
    // Kind 18
    describe ("Motion", "Motion / Ring", "Modulation",
              "Amplitude, pan, pitch, rotary crossover, envelope wah, ring modulation and quadrature frequency shifting.",
              { translatable ("Tremolo"), translatable ("Harmonic Tremolo"), translatable ("Auto Pan"), translatable ("Vibrato"), translatable ("Rotary"), translatable ("Auto Wah"), translatable ("Ring Mod"), translatable ("Frequency Shifter") },
              {
                  { "RATE", " Hz", 0.01f, 20.0f, 2.0f, 0.001f },
                  { "DEPTH", " %", 0.0f, 100.0f, 70.0f, 0.001f },
                  { "FREQUENCY", " Hz", 20.0f, 8000.0f, 800.0f, 0.001f },
                  { "FEEDBACK", " %", -90.0f, 90.0f, 15.0f, 0.001f },
                  { "SHAPE", "", 0.0f, 3.0f, 0.0f, 1.0f },
                  { "STEREO", " deg", 0.0f, 180.0f, 90.0f, 0.001f },
                  { "DRIVE / SHIFT", " %", 0.0f, 100.0f, 50.0f, 0.001f }
              },
              true,
              // No mode feeds back; the carrier modes run on FREQUENCY, not the LFO.
              { reads ({ 1, 2, 5, 6 }), reads ({ 1, 2, 3, 5, 6 }), reads ({ 1, 2, 5 }), reads ({ 1, 2, 5, 6 }),
                reads ({ 1, 2, 5, 6, 7 }), reads ({ 2, 3 }), reads ({ 2, 3, 6 }), reads ({ 2, 3, 7 }) }),
    // Kind 19
    describe ("Fuzz", "Fuzz / Drive", "Distortion",
              "Fuzz, hard clipping, rectification and independent multiband saturation, with envelope-driven supply sag.",
              { translatable ("Fuzz"), translatable ("Hard Clip"), translatable ("Rectifier"), translatable ("Multiband") },
              {
                  { "DRIVE", " dB", 0.0f, 36.0f, 18.0f, 0.001f },
                  { "TONE", " Hz", 200.0f, 20000.0f, 7500.0f, 0.001f },
                  { "BIAS", " %", -100.0f, 100.0f, 15.0f, 0.001f },
                  { "SAG", " %", 0.0f, 100.0f, 25.0f, 0.001f },
                  { "LOW GAIN", " dB", -12.0f, 12.0f, 0.0f, 0.001f },
                  { "HIGH GAIN", " dB", -12.0f, 12.0f, 0.0f, 0.001f },
                  { "CROSSOVER", " Hz", 100.0f, 8000.0f, 900.0f, 0.001f }
              },
              false,
              // Multiband shapes each band on its own, without the bias.
              { reads ({ 1, 2, 3, 4, 5, 6, 7 }), reads ({ 1, 2, 3, 4, 5, 6, 7 }), reads ({ 1, 2, 3, 4, 5, 6, 7 }),
                reads ({ 1, 2, 4, 5, 6, 7 }) }),
    // Kind 20
    describe ("LoFi", "Lo-Fi", "Lo-Fi",
              "Quantization, held samples, interpolated wow/flutter, noise, vinyl clicks and VHS dropouts.",
              { translatable ("Bitcrusher"), translatable ("Sample Reducer"), translatable ("Cassette"), translatable ("Vinyl"), translatable ("VHS") },
              {
                  { "BITS", "", 2.0f, 24.0f, 8.0f, 1.0f },
                  { "SAMPLE RATE", " Hz", 1000.0f, 48000.0f, 12000.0f, 0.001f },
                  { "WOW", " %", 0.0f, 100.0f, 40.0f, 0.001f },
                  { "NOISE", " %", 0.0f, 100.0f, 15.0f, 0.001f },
                  { "CRACKLE", " %", 0.0f, 100.0f, 15.0f, 0.001f },
                  { "TONE", " Hz", 200.0f, 20000.0f, 6500.0f, 0.001f },
                  { "DROPOUT", " %", 0.0f, 100.0f, 15.0f, 0.001f }
              },
              false,
              // The two quantizers against the three tape and disc paths.
              { reads ({ 1, 2, 4, 6 }), reads ({ 2, 4, 6 }), reads ({ 3, 4, 6 }), reads ({ 3, 4, 5, 6 }),
                reads ({ 3, 4, 6, 7 }) }),
    // Kind 21
    describe ("Buffer", "Granular / Glitch", "Granular",
              "Four windowed grains, captured beat repeats, retrigger, reversed slices, scan-rate stretching and held audio.",
              { translatable ("Granular Delay"), translatable ("Stutter"), translatable ("Retrigger"), translatable ("Reverse"), translatable ("Time Stretch"), translatable ("Buffer Freeze") },
              {
                  { "SIZE", " ms", 5.0f, 500.0f, 100.0f, 0.001f },
                  { "PITCH", " st", -24.0f, 24.0f, 0.0f, 0.001f },
                  { "DENSITY", " %", 0.0f, 100.0f, 70.0f, 0.001f },
                  { "SPRAY", " %", 0.0f, 100.0f, 30.0f, 0.001f },
                  { "SPEED", " x", -2.0f, 2.0f, 1.0f, 0.001f },
                  { "HOLD", "", 0.0f, 1.0f, 0.0f, 1.0f },
                  { "FEEDBACK", " %", 0.0f, 85.0f, 15.0f, 0.001f }
              },
              true,
              // Density and spray place grains, speed moves Time Stretch; the
              // loops repeat, and Buffer Freeze holds without HOLD.
              { reads ({ 1, 2, 3, 4, 6, 7 }), reads ({ 1, 2, 6, 7 }), reads ({ 1, 2, 6, 7 }), reads ({ 1, 2, 6, 7 }),
                reads ({ 1, 2, 3, 4, 5, 6, 7 }), reads ({ 1, 2, 7 }) }),
    // Kind 22
    describe ("Spectral", "Spectral / Formant", "Spectral",
              "1024-point phase-vocoder freeze and envelope warping. Formant mode changes the spectral envelope, preserving carriers.",
              { translatable ("Spectral Freeze"), translatable ("Formant Shift") },
              {
                  { "HOLD", "", 0.0f, 1.0f, 0.0f, 1.0f },
                  { "BLUR", " %", 0.0f, 100.0f, 0.0f, 0.001f },
                  { "TILT", " dB", -12.0f, 12.0f, 0.0f, 0.001f },
                  { "FORMANT", " st", -12.0f, 12.0f, 4.0f, 0.001f },
                  { "OUTPUT", " dB", -12.0f, 12.0f, 0.0f, 0.001f }
              },
              false,
              // Freeze holds and blurs; Formant moves the envelope.
              { reads ({ 1, 2, 3, 5 }), reads ({ 3, 4, 5 }) }),
    // Kind 23
    describe ("Ensemble", "Chorus / Ensemble", "Modulation",
              "Selectable 2-6 voices, tri-phase ensemble and dimension-style widening.",
              { translatable ("Multi Voice"), translatable ("Tri Chorus"), translatable ("Dimension I"), translatable ("Dimension II"), translatable ("Dimension III"), translatable ("Dimension IV") },
              {
                  { "RATE", " Hz", 0.01f, 8.0f, 0.35f, 0.001f },
                  { "DEPTH", " ms", 0.0f, 20.0f, 4.0f, 0.001f },
                  { "DELAY", " ms", 1.0f, 35.0f, 14.0f, 0.001f },
                  { "FEEDBACK", " %", -80.0f, 80.0f, 10.0f, 0.001f },
                  { "WIDTH", " %", 0.0f, 100.0f, 90.0f, 0.001f },
                  { "VOICES", "", 2.0f, 6.0f, 4.0f, 1.0f },
                  { "SHAPE", "", 0.0f, 3.0f, 0.0f, 1.0f }
              },
              true,
              // Only Multi Voice takes its voice count from VOICES.
              { reads ({ 1, 2, 3, 4, 5, 6, 7 }), reads ({ 1, 2, 3, 4, 5, 7 }), reads ({ 1, 2, 3, 4, 5, 7 }),
                reads ({ 1, 2, 3, 4, 5, 7 }), reads ({ 1, 2, 3, 4, 5, 7 }), reads ({ 1, 2, 3, 4, 5, 7 }) }),
    // Kind 24
    describe ("Sweep", "Phaser Extended", "Modulation",
              "Selectable all-pass stage count, center, sweep depth, stereo phase and synchronized LFO.",
              { translatable ("2 Stages"), translatable ("4 Stages"), translatable ("8 Stages"), translatable ("12 Stages"), translatable ("16 Stages") },
              {
                  { "RATE", " Hz", 0.01f, 8.0f, 0.25f, 0.001f },
                  { "DEPTH", " %", 0.0f, 100.0f, 70.0f, 0.001f },
                  { "CENTER", " Hz", 40.0f, 10000.0f, 900.0f, 0.001f },
                  { "FEEDBACK", " %", -90.0f, 90.0f, 30.0f, 0.001f },
                  { "STEREO", " deg", 0.0f, 180.0f, 90.0f, 0.001f },
                  { "SHAPE", "", 0.0f, 3.0f, 0.0f, 1.0f },
                  { "OUTPUT", " dB", -12.0f, 12.0f, 0.0f, 0.001f }
              },
              true),
    // Kind 25
    describe ("Comb", "Flanger Extended", "Modulation",
              "Conventional and through-zero sweep: delayed reference and swept delay cross in time.",
              { "Classic", translatable ("Through Zero"), translatable ("Negative") },
              {
                  { "RATE", " Hz", 0.01f, 8.0f, 0.2f, 0.001f },
                  { "DEPTH", " ms", 0.0f, 8.0f, 4.0f, 0.001f },
                  { "DELAY", " ms", 0.1f, 10.0f, 2.0f, 0.001f },
                  { "FEEDBACK", " %", -90.0f, 90.0f, 35.0f, 0.001f },
                  { "STEREO", " deg", 0.0f, 180.0f, 120.0f, 0.001f },
                  { "WIDTH", " %", 0.0f, 100.0f, 90.0f, 0.001f },
                  { "SHAPE", "", 0.0f, 3.0f, 0.0f, 1.0f }
              },
              true,
              // Through Zero sweeps around a fixed 10 ms reference, not DELAY.
              { reads ({ 1, 2, 3, 4, 5, 6, 7 }), reads ({ 1, 2, 4, 5, 6, 7 }), reads ({ 1, 2, 3, 4, 5, 6, 7 }) }),
    // Kind 26
    describe ("ParamEQ", "4-Band Parametric EQ", "EQ / Dynamics",
              "Four independent bell bands. Band modes bypass a band without changing the other bands.",
              { translatable ("All Bands"), translatable ("Bypass Band 1"), translatable ("Bypass Band 2"), translatable ("Bypass Band 3"), translatable ("Bypass Band 4") },
              {
                  { "B1 FREQ", " Hz", 20.0f, 20000.0f, 100.0f, 0.001f },
                  { "B1 GAIN", " dB", -18.0f, 18.0f, 0.0f, 0.001f },
                  { "B1 Q", "", 0.2f, 8.0f, 0.7f, 0.001f },
                  { "B2 FREQ", " Hz", 20.0f, 20000.0f, 450.0f, 0.001f },
                  { "B2 GAIN", " dB", -18.0f, 18.0f, 0.0f, 0.001f },
                  { "B2 Q", "", 0.2f, 8.0f, 0.9f, 0.001f },
                  { "B3 FREQ", " Hz", 20.0f, 20000.0f, 2000.0f, 0.001f },
                  { "B3 GAIN", " dB", -18.0f, 18.0f, 0.0f, 0.001f },
                  { "B3 Q", "", 0.2f, 8.0f, 0.9f, 0.001f },
                  { "B4 FREQ", " Hz", 20.0f, 20000.0f, 8000.0f, 0.001f },
                  { "B4 GAIN", " dB", -18.0f, 18.0f, 0.0f, 0.001f },
                  { "B4 Q", "", 0.2f, 8.0f, 0.7f, 0.001f },
                  { "B1 ON", "", 0.0f, 1.0f, 1.0f, 1.0f },
                  { "B2 ON", "", 0.0f, 1.0f, 1.0f, 1.0f },
                  { "B3 ON", "", 0.0f, 1.0f, 1.0f, 1.0f },
                  { "B4 ON", "", 0.0f, 1.0f, 1.0f, 1.0f }
              },
              false,
              // A bypassed band's rows stand aside.
              { reads ({ 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16 }),
                reads ({ 4, 5, 6, 7, 8, 9, 10, 11, 12, 14, 15, 16 }),
                reads ({ 1, 2, 3, 7, 8, 9, 10, 11, 12, 13, 15, 16 }),
                reads ({ 1, 2, 3, 4, 5, 6, 10, 11, 12, 13, 14, 16 }),
                reads ({ 1, 2, 3, 4, 5, 6, 7, 8, 9, 13, 14, 15 }) }),
    // Kind 27
    describe ("Dynamics", "Dynamics Tools", "EQ / Dynamics",
              "Gate, expander, three-band compression, dynamic band attenuation and transient shaping.",
              { translatable ("Gate"), translatable ("Expander"), translatable ("Multiband Compressor"), translatable ("Dynamic EQ"), translatable ("Transient Shaper") },
              {
                  { "THRESHOLD", " dB", -60.0f, 0.0f, -24.0f, 0.001f },
                  { "RATIO", " x", 1.0f, 20.0f, 4.0f, 0.001f },
                  { "ATTACK", " ms", 0.1f, 200.0f, 5.0f, 0.001f },
                  { "RELEASE", " ms", 10.0f, 2000.0f, 150.0f, 0.001f },
                  { "LOW SPLIT", " Hz", 40.0f, 2000.0f, 250.0f, 0.001f },
                  { "HIGH SPLIT", " Hz", 1000.0f, 12000.0f, 4000.0f, 0.001f },
                  { "MAKEUP", " dB", -12.0f, 24.0f, 0.0f, 0.001f }
              },
              false,
              // The splits only part bands where there are bands; the transient
              // shaper follows its own envelopes.
              { reads ({ 1, 3, 4, 7 }), reads ({ 1, 2, 3, 4, 7 }), reads ({ 1, 2, 3, 4, 5, 6, 7 }),
                reads ({ 1, 2, 3, 4, 5, 6, 7 }), reads ({ 2, 7 }) }),
    // Kind 28
    describe ("CompV2", "Compressor Extended", "EQ / Dynamics",
              "Stereo-linked peak/RMS detectors, optional adaptive release and high-pass filtering of the internal sidechain.",
              { translatable ("Peak"), translatable ("RMS"), translatable ("Peak Auto Release"), translatable ("RMS Auto Release") },
              {
                  { "THRESHOLD", " dB", -60.0f, 0.0f, -18.0f, 0.001f },
                  { "RATIO", " x", 1.0f, 20.0f, 4.0f, 0.001f },
                  { "ATTACK", " ms", 0.1f, 200.0f, 10.0f, 0.001f },
                  { "RELEASE", " ms", 10.0f, 2000.0f, 120.0f, 0.001f },
                  { "KNEE", " dB", 0.0f, 24.0f, 6.0f, 0.001f },
                  { "MAKEUP", " dB", -12.0f, 24.0f, 0.0f, 0.001f },
                  { "DETECTOR HP", " Hz", 20.0f, 2000.0f, 20.0f, 0.001f }
              },
              false),
    // Kind 29
    describe ("LimitV2", "Lookahead Limiter", "EQ / Dynamics",
              "Fixed 5 ms lookahead, stereo peak horizon and optional 4x cubic inter-sample peak detection. Latency is reported.",
              { translatable ("Sample Peak"), translatable ("Inter-sample Peak") },
              {
                  { "THRESHOLD", " dB", -36.0f, 0.0f, -3.0f, 0.001f },
                  { "CEILING", " dB", -12.0f, 0.0f, -0.3f, 0.001f },
                  { "RELEASE", " ms", 10.0f, 2000.0f, 80.0f, 0.001f }
              },
              false)
};
// clang-format on

const ExtendedFxDescriptor& getExtendedFxDescriptor (int kind) noexcept
{
    // Clamping comes before the subtraction, so even extreme values of kind cannot overflow and
    // the result is between 0 and 15. Kind 3 becomes 14 and gives row 0, kind 21 gives row 7,
    // which is Buffer, and kind 40 becomes 29 and gives row 15. The bounds 14 and 29 have to move
    // together with numExtendedFxKinds and the table when a kind is added.
    const auto row = std::clamp (kind, 14, 29) - 14;
    // The reference points into the constant table, so it stays valid for the life of the program
    // and callers may keep it without copying. Because out-of-range kinds are mapped to the
    // nearest end, a caller cannot tell from the result that its kind was not an extended one and
    // has to check that itself where it matters.
    return extendedFxDescriptors[static_cast<std::size_t> (row)];
}

// The parameter counts from 0 here, while the lists given to reads count from 1, so row P6 is
// asked for as 5. For kind 15, mode 5, which is Ducked in Echo, the mask is 1 + 2 + 4 + 16 + 32 =
// 55. Parameter 5, DUCK, tests 32 and gives true; parameter 3, CHARACTER, tests 8 and gives false.
bool extendedFxModeReads (int kind, int mode, int parameter) noexcept
{
    // The kind is checked here because the descriptor lookup clamps: without the test, kind 3
    // would be answered with the masks of Space. Mode and parameter are held only to the array
    // limits, 12 and 16, not to the counts of the kind; a mode or row beyond those counts passes
    // and then meets a zero mask or a clear bit. The parameter test also has to come before the
    // shift below, which is undefined for negative amounts.
    if (kind < 14 || kind > 29 || mode < 0 || mode >= ExtendedFxDescriptor::maxModes || parameter < 0
        || parameter >= ExtendedFxDescriptor::maxParameters)
        return false;
    // The kind is known to be in range by now, so the clamp inside the lookup changes nothing and
    // the masks are those of the kind asked for. The mode indexes the array directly, which the
    // test above made valid.
    const auto mask = getExtendedFxDescriptor (kind).modeReads[static_cast<std::size_t> (mode)];
    // Parameter k is bit k, the same layout that reads produces from row k + 1. For Formant Shift,
    // reads ({ 3, 4, 5 }) is 4 + 8 + 16 = 28, so parameters 2, 3 and 4 give true, and parameter 0,
    // HOLD, gives false.
    return (mask & (1u << parameter)) != 0;
}
} // namespace kvane
