/*
 * Checks how an effect slot's kind is chosen from three stored parameters, and which texts belong
 * to a kind number. A table of parameter triples goes through resolveFxSlotKind, whose result
 * rests on the first parameter that counts as set, tried from TypeCode through TypeV2 to the
 * legacy Type. The second test pins the name table and the two lookups by kind number, including
 * numbers outside their range.
 */
#include "effects/FxKinds.h"

#include <gtest/gtest.h>

#include <limits>

using kvane::FxKind;
using kvane::resolveFxSlotKind;

TEST (FxKinds, SlotKindComesFromTheNewestParameterThatIsSet)
{
    struct Case
    {
        // The rows below fill these by position, so the order must stay newest to oldest.
        float typeCode, typeV2, legacyType;
        FxKind expected;
    };

    const auto nan = std::numeric_limits<float>::quiet_NaN();

    // clang-format off
    const Case cases[] = {
        // TypeCode = kind + 1 wins whenever it is set.
        { 1, 5, 3,        FxKind::Empty },
        { 12, 0, 0,       FxKind::VadevAzedaza },
        { 15, 8, 5,       FxKind::Space },
        { 30, 0, 0,       FxKind::LimitV2 },
        // Codes beyond the last kind are Empty, whatever the older parameters say.
        { 31, 7, 4,       FxKind::Empty },
        { 255, 3, 2,      FxKind::Empty },
        { 300, 3, 2,      FxKind::Empty },
        { 1.0e9f, 3, 2,   FxKind::Empty },
        // Taken to the nearest integer.
        { 14.6f, 0, 0,    FxKind::Space },
        { 0.4f, 0, 3,     FxKind::Phaser },
        // TypeCode 0 or below defers to TypeV2 = kind + 1 (kinds 0-7).
        { 0, 1, 4,        FxKind::Empty },
        { 0, 7, 0,        FxKind::Dimension },
        { 0, 8, 0,        FxKind::Flanger },
        { 0, 9, 0,        FxKind::Flanger },
        { 0, 9, 5,        FxKind::Flanger },
        { 0, 200, 0,      FxKind::Flanger },
        { -3, 3, 0,       FxKind::Chorus },
        // Both newer ones unset: the legacy Type, clamped to 0-5.
        { 0, 0, 0,        FxKind::Empty },
        { 0, 0, 3,        FxKind::Phaser },
        { 0, 0, 5,        FxKind::Reverb },
        { 0, 0, 9,        FxKind::Reverb },
        { 0, -2, -4,      FxKind::Empty },
        // Values that are not numbers count as unset.
        { nan, 3, 1,      FxKind::Chorus },
        { nan, nan, 2,    FxKind::Chorus },
        { nan, nan, nan,  FxKind::Empty },
    };
    // clang-format on

    for (const auto& c : cases)
        EXPECT_EQ (resolveFxSlotKind (c.typeCode, c.typeV2, c.legacyType), c.expected)
            << "TypeCode " << c.typeCode << ", TypeV2 " << c.typeV2 << ", Type " << c.legacyType;
}

TEST (FxKinds, NamesAndParameterStems)
{
    // Fatal on purpose: a shorter table would make the indexing below read past its end.
    ASSERT_EQ (kvane::fxKindNames.size(), 14u);
    EXPECT_STREQ (kvane::fxKindNames[0], "Empty");
    EXPECT_STREQ (kvane::fxKindNames[8], "3-Band EQ");
    EXPECT_STREQ (kvane::fxKindNames[11], "Vadev Azedaza");
    EXPECT_STREQ (kvane::fxKindNames[12], "FERRIX");
    EXPECT_STREQ (kvane::fxKindNames[13], "THERMION");

    // Display names reach beyond the 14 table entries and may differ from them in case, as kinds
    // 12 and 13 show. Numbers outside 0-29 give "Empty".
    EXPECT_STREQ (kvane::getFxKindDisplayName (11), "Vadev Azedaza");
    EXPECT_STREQ (kvane::getFxKindDisplayName (12), "Ferrix");
    EXPECT_STREQ (kvane::getFxKindDisplayName (13), "Thermion");
    EXPECT_STREQ (kvane::getFxKindDisplayName (15), "Character Delay");
    EXPECT_STREQ (kvane::getFxKindDisplayName (29), "Lookahead Limiter");
    EXPECT_STREQ (kvane::getFxKindDisplayName (30), "Empty");
    EXPECT_STREQ (kvane::getFxKindDisplayName (-1), "Empty");

    // Stems are separate from the names: kind 11 shows as "Vadev Azedaza" but has the stem
    // "Reactor". Empty and out-of-range kinds give an empty string, not a null pointer.
    EXPECT_STREQ (kvane::getFxKindParameterStem (1), "Dist");
    EXPECT_STREQ (kvane::getFxKindParameterStem (8), "Eq");
    EXPECT_STREQ (kvane::getFxKindParameterStem (11), "Reactor");
    EXPECT_STREQ (kvane::getFxKindParameterStem (26), "ParamEQ");
    EXPECT_STREQ (kvane::getFxKindParameterStem (0), "");
    EXPECT_STREQ (kvane::getFxKindParameterStem (30), "");
}
