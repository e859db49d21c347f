/*
 * Checks a table of 16 effect descriptors, numbered as kinds 14 to 29, and the lookup that turns a
 * kind into one of its entries. The first test passes kinds outside that range, the second walks
 * the whole table against a list of expected names and counts, and the third compares chosen
 * parameter rows in full. The expected values are written out here, so a change to one of them in
 * the table fails until this file is changed too. The tests share no state and can run in any
 * order.
 */
#include "effects/ExtendedFxDescriptors.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>

using kvane::extendedFxDescriptors;
using kvane::getExtendedFxDescriptor;

TEST (ExtendedFxDescriptors, KindsOutsideTheTableClampToItsEnds)
{
    // 13 and 30 are the nearest kinds outside the table. The extreme ints matter because
    // subtracting 14 from the smallest one before clamping would overflow.
    EXPECT_STREQ (getExtendedFxDescriptor (13).id, "Space");
    EXPECT_STREQ (getExtendedFxDescriptor (-5).id, "Space");
    EXPECT_STREQ (getExtendedFxDescriptor (std::numeric_limits<int>::min()).id, "Space");
    EXPECT_STREQ (getExtendedFxDescriptor (30).id, "LimitV2");
    EXPECT_STREQ (getExtendedFxDescriptor (1000).id, "LimitV2");
    EXPECT_STREQ (getExtendedFxDescriptor (std::numeric_limits<int>::max()).id, "LimitV2");
}

TEST (ExtendedFxDescriptors, TableHoldsEveryKindInOrder)
{
    // What is expected of one table entry. The last mode and last label tie the counts to the
    // contents: if a count is off by one, a different name sits at that place.
    struct Kind
    {
        const char* id;
        const char* title;
        const char* family;
        int modes, parameters;
        bool tempoSync;
        const char* lastMode;
        const char* lastLabel;
    };

    // clang-format off
    const Kind kinds[] = {
        { "Space",    "Space Reverb",         "Reverb",        12, 9,  false, "Distorted",         "DUCK" },
        { "Echo",     "Character Delay",      "Delay",         8,  7,  true,  "Filter Pong",       "TAPS" },
        { "Pitch",    "Pitch / Harmony",      "Pitch",         7,  7,  false, "Crystal Echo",      "FEEDBACK" },
        { "Stereo",   "Stereo Tools",         "Stereo",        6,  7,  false, "Polarity",          "OUTPUT" },
        { "Motion",   "Motion / Ring",        "Modulation",    8,  7,  true,  "Frequency Shifter", "DRIVE / SHIFT" },
        { "Fuzz",     "Fuzz / Drive",         "Distortion",    4,  7,  false, "Multiband",         "CROSSOVER" },
        { "LoFi",     "Lo-Fi",                "Lo-Fi",         5,  7,  false, "VHS",               "DROPOUT" },
        { "Buffer",   "Granular / Glitch",    "Granular",      6,  7,  true,  "Buffer Freeze",     "FEEDBACK" },
        { "Spectral", "Spectral / Formant",   "Spectral",      2,  5,  false, "Formant Shift",     "OUTPUT" },
        { "Ensemble", "Chorus / Ensemble",    "Modulation",    6,  7,  true,  "Dimension IV",      "SHAPE" },
        { "Sweep",    "Phaser Extended",      "Modulation",    5,  7,  true,  "16 Stages",         "OUTPUT" },
        { "Comb",     "Flanger Extended",     "Modulation",    3,  7,  true,  "Negative",          "SHAPE" },
        { "ParamEQ",  "4-Band Parametric EQ", "EQ / Dynamics", 5,  16, false, "Bypass Band 4",     "B4 ON" },
        { "Dynamics", "Dynamics Tools",       "EQ / Dynamics", 5,  7,  false, "Transient Shaper",  "MAKEUP" },
        { "CompV2",   "Compressor Extended",  "EQ / Dynamics", 4,  7,  false, "RMS Auto Release",  "DETECTOR HP" },
        { "LimitV2",  "Lookahead Limiter",    "EQ / Dynamics", 2,  3,  false, "Inter-sample Peak", "RELEASE" },
    };
    // clang-format on

    ASSERT_EQ (extendedFxDescriptors.size(), std::size (kinds));

    // Kind 14 + i belongs to entry i, so the order of the list above is part of the check. The
    // size assertion before the loop keeps the 16 steps inside both tables.
    for (int i = 0; i < 16; ++i)
    {
        const auto& d = getExtendedFxDescriptor (14 + i);
        const auto& k = kinds[i];
        SCOPED_TRACE (k.id);

        // Compares addresses: the lookup must return a reference to the table's own entry, not to
        // a copy with equal contents.
        EXPECT_EQ (&d, &extendedFxDescriptors[(std::size_t) i]);
        EXPECT_STREQ (d.id, k.id);
        EXPECT_STREQ (d.title, k.title);
        EXPECT_STREQ (d.family, k.family);
        EXPECT_GT (std::strlen (d.description), 20u);
        EXPECT_EQ (d.modeCount, k.modes);
        EXPECT_EQ (d.parameterCount, k.parameters);
        EXPECT_EQ (d.tempoSync, k.tempoSync);
        // Space has 12 modes, so index 11 must be "Distorted"; LimitV2 has 2, so index 1 must be
        // "Inter-sample Peak".
        EXPECT_STREQ (d.modeNames[(std::size_t) d.modeCount - 1], k.lastMode);
        EXPECT_STREQ (d.parameters[(std::size_t) d.parameterCount - 1].label, k.lastLabel);

        // Name slots past the mode count must be null. LimitV2 has ten of them, 2 to 11, while
        // Space fills all 12 and skips this loop.
        for (int m = d.modeCount; m < 12; ++m)
            EXPECT_EQ (d.modeNames[(std::size_t) m], nullptr);

        // All 16 rows are checked, used or not, so code that walks past parameterCount still finds
        // a valid range with its default inside.
        for (int r = 0; r < 16; ++r)
        {
            const auto& row = d.parameters[(std::size_t) r];
            // Strictly less, so a value can be scaled by maximum - minimum without dividing by
            // zero.
            EXPECT_LT (row.minimum, row.maximum) << r;
            EXPECT_GE (row.defaultValue, row.minimum) << r;
            EXPECT_LE (row.defaultValue, row.maximum) << r;

            if (r >= d.parameterCount)
            {
                // Unused rows hold empty strings rather than null: EXPECT_STREQ treats a null
                // pointer and "" as different. Their range is a plain 0 to 1 with default 0.
                // ParamEQ uses all 16 rows and never gets here.
                EXPECT_STREQ (row.label, "");
                EXPECT_STREQ (row.unit, "");
                EXPECT_EQ (row.minimum, 0.0f);
                EXPECT_EQ (row.maximum, 1.0f);
                EXPECT_EQ (row.defaultValue, 0.0f);
                EXPECT_EQ (row.step, 0.001f);
            }
            else
            {
                EXPECT_GT (std::strlen (row.label), 0u);
                // Switches, counts and indices step by 1 and have no unit.
                if (row.step == 1.0f)
                    EXPECT_STREQ (row.unit, "") << row.label;
            }
        }
    }
}

TEST (ExtendedFxDescriptors, RowsCarryTheirUnitsRangesAndDefaults)
{
    // One parameter row written out in full. The samples cover each kind from 14 to 29 at least
    // once, with signed ranges, switches, counts and fractional limits among them.
    struct Row
    {
        // kind is the number given to the lookup, and p counts parameters from 1, as in the P7 of
        // a failure trace.
        int kind, p;
        const char* label;
        const char* unit;
        float minimum, maximum, def, step;
    };

    // clang-format off
    const Row rows[] = {
        { 14, 1,  "DECAY",         " s",   0.1f, 30,    3,     0.001f },
        { 14, 3,  "DAMPING",       " Hz",  200,  18000, 7500,  0.001f },
        { 14, 7,  "FREEZE",        "",     0,    1,     0,     1 },
        { 15, 1,  "TIME",          " ms",  1,    3000,  375,   0.001f },
        { 15, 5,  "SPREAD",        " %",   -90,  90,    25,    0.001f },
        { 16, 1,  "SHIFT / STEPS", " st",  -24,  24,    7,     0.01f },
        { 16, 3,  "DETUNE",        " ct",  0,    50,    9,     0.001f },
        { 16, 5,  "ROOT C=0",      "",     0,    11,    0,     1 },
        { 17, 6,  "ROTATION",      " deg", -180, 180,   0,     0.001f },
        { 18, 1,  "RATE",          " Hz",  0.01f, 20,   2,     0.001f },
        { 19, 1,  "DRIVE",         " dB",  0,    36,    18,    0.001f },
        { 20, 2,  "SAMPLE RATE",   " Hz",  1000, 48000, 12000, 0.001f },
        { 21, 5,  "SPEED",         " x",   -2,   2,     1,     0.001f },
        { 21, 6,  "HOLD",          "",     0,    1,     0,     1 },
        { 22, 1,  "HOLD",          "",     0,    1,     0,     1 },
        { 22, 4,  "FORMANT",       " st",  -12,  12,    4,     0.001f },
        { 23, 1,  "RATE",          " Hz",  0.01f, 8,    0.35f, 0.001f },
        { 23, 6,  "VOICES",        "",     2,    6,     4,     1 },
        { 24, 3,  "CENTER",        " Hz",  40,   10000, 900,   0.001f },
        { 25, 3,  "DELAY",         " ms",  0.1f, 10,    2,     0.001f },
        { 26, 3,  "B1 Q",          "",     0.2f, 8,     0.7f,  0.001f },
        { 26, 10, "B4 FREQ",       " Hz",  20,   20000, 8000,  0.001f },
        { 26, 13, "B1 ON",         "",     0,    1,     1,     1 },
        { 27, 6,  "HIGH SPLIT",    " Hz",  1000, 12000, 4000,  0.001f },
        { 28, 7,  "DETECTOR HP",   " Hz",  20,   2000,  20,    0.001f },
        { 29, 2,  "CEILING",       " dB",  -12,  0,     -0.3f, 0.001f },
    };
    // clang-format on

    for (const auto& r : rows)
    {
        // Turns the 1-based p into an array index: { 28, 7 } reads parameters[6], the DETECTOR HP
        // row.
        const auto& row = getExtendedFxDescriptor (r.kind).parameters[(std::size_t) r.p - 1];
        SCOPED_TRACE (std::to_string (r.kind) + " P" + std::to_string (r.p));
        EXPECT_STREQ (row.label, r.label);
        EXPECT_STREQ (row.unit, r.unit);
        // Floats are compared exactly, which works because both sides are stored constants and not
        // computed results. Limits such as 0.1f need the suffix here, as the double 0.1 is a
        // different number.
        EXPECT_EQ (row.minimum, r.minimum);
        EXPECT_EQ (row.maximum, r.maximum);
        EXPECT_EQ (row.defaultValue, r.def);
        EXPECT_EQ (row.step, r.step);
    }

    // Mode indices count from 0, unlike p above, so Shimmer is the seventh mode of Space.
    EXPECT_STREQ (getExtendedFxDescriptor (14).modeNames[6], "Shimmer");
    EXPECT_STREQ (getExtendedFxDescriptor (16).modeNames[2], "Diatonic Harmony");
    EXPECT_STREQ (getExtendedFxDescriptor (23).modeNames[2], "Dimension I");
    // The two literals join into one string, so the whole description must match, including the
    // space between the sentences.
    EXPECT_STREQ (getExtendedFxDescriptor (29).description,
                  "Fixed 5 ms lookahead, stereo peak horizon and optional 4x cubic inter-sample peak detection. "
                  "Latency is reported.");
}
