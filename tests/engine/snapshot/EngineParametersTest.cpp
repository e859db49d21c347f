/*
 * Checks a parameter record from four sides: the values a new record holds, the reading of a
 * modulation destination by its integer code, the conversions from division index to beats and
 * from decibels to gain, and the clearing of hold switches. The tests that need a record build
 * their own, write the fields they care about and read the result back, so none depends on another
 * or on their order. The conversions are free functions and are tested without a record.
 */
#include "engine/snapshot/EngineParameters.h"

#include "effects/FxKinds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace
{
using kvane::EngineParameters;

// The caller owns the record, which is freed when its test ends, so values written by one test
// never reach the next.
std::unique_ptr<EngineParameters> makeRecord()
{
    return std::make_unique<EngineParameters>();
}

TEST (EngineParameters, EverySlotStartsWithTheDescriptorDefaultsOfEveryExtendedKind)
{
    const auto p = makeRecord();
    for (const auto& slot : p->fxSlots)
    {
        EXPECT_EQ (slot.kind, 0);
        EXPECT_TRUE (slot.enabled);
        EXPECT_EQ (slot.mix, 1.0f);
        // Both ends are inclusive, so the last extended kind is checked too.
        for (int k = kvane::firstExtendedFxKind; k <= kvane::lastExtendedFxKind; ++k)
        {
            const auto& descriptor = kvane::getExtendedFxDescriptor (k);
            const auto& settings = slot.extendedFor (k);
            // Runs to maxParameters rather than the kind's own parameterCount: entries past the
            // count must be 0.
            for (int i = 0; i < kvane::ExtendedFxDescriptor::maxParameters; ++i)
                EXPECT_EQ (settings.params[(size_t) i],
                           i < descriptor.parameterCount ? descriptor.parameters[(size_t) i].defaultValue : 0.0f)
                    << descriptor.id << " P" << i + 1;
            EXPECT_EQ (settings.mode, 0);
            EXPECT_EQ (settings.division, 6);
            EXPECT_EQ (settings.tempoBpm, 120.0);
            EXPECT_FALSE (settings.highQuality);
        }
    }
    // A new record's order is the identity: position i holds slot i.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ (p->fxSlotOrder[(size_t) i], i);

    // A few defaults of other sections that have per-member values.
    EXPECT_EQ (p->fmOperators[2].level, 0.45f);
    EXPECT_EQ (p->lfos[2].rateHz, 0.18f);
    EXPECT_EQ (p->modEnvelopes[1].sustain, 0.5f);
    EXPECT_EQ (p->msegs[1].points[1], 1.0f);
    EXPECT_EQ (p->sceneAnchors[3][1].x, 1.0f);
    EXPECT_EQ (p->sceneTonePoints[1].value2, 8000.0f);
    EXPECT_EQ (p->sceneFxPoints[3].value4, 0.55f);
    EXPECT_EQ (p->chordIntervals[3], 12);
}

TEST (EngineParameters, ValueForDestinationReadsTheRowInItsDisplayUnit)
{
    auto p = makeRecord();
    // Nearly every field gets a value of its own, so a code that reads the wrong row gives a
    // visibly wrong number.
    p->osc1WavetablePosition = 0.25f;
    p->osc1Gain = 0.5f;
    p->filter1Drive = 1.0f;
    p->filter2Drive = 0.0f;
    p->ampAttackSeconds = 0.02f;
    p->osc2WavetablePosition = 0.4f;
    p->osc4Gain = 1.0f;
    p->fxSlots[0].mix = 0.3f;
    // Slots 0 and 15 pin both ends of the mix rows: codes 43 to 58 are 43 + slot, so 43 + 15 = 58.
    p->fxSlots[15].mix = 0.7f;
    p->nebulaSizeMs = 120.0f;

    // About -6.02 dB.
    const float halfGainDb = 20.0f * std::log10 (0.5f);
    const std::pair<int, float> cases[] {
        { 0, 0.0f },       { 1, 0.0f },            // "Off" and "All OSC Pitch"
        { 2, 0.25f },      { 27, 0.25f },          // all-oscillator rows read oscillator 1
        { 5, halfGainDb }, { 30, halfGainDb },
        { 12, 0.0f },                              // drive 1 is 0 dB
        { 16, -100.0f },                           // drive 0 stops at the 0.00001 floor
        { 21, 20.0f },                             // attack in ms
        { 24, 120.0f },    { 31, 0.4f },  { 42, 0.0f },
        { 43, 0.3f },      { 58, 0.7f },
        { 59, 0.0f },      { -1, 0.0f },           // outside the table
    };
    for (const auto& [code, expected] : cases)
        EXPECT_NEAR (p->valueForDestination (code), expected, 1.0e-4f) << "code " << code;
}

TEST (EngineParameters, SyncDivisionsAreStraightDottedAndTriplet)
{
    // Three indices share each base length, which doubles from group to group: index 10 is group
    // 3, dotted, so 0.0625 * 8 * 1.5 = 0.75. Indices outside 0 to 32 take the nearest end.
    const std::pair<int, float> sync[] {
        { -5, 0.0625f }, { 0, 0.0625f }, { 1, 0.09375f }, { 2, 0.0625f * 2.0f / 3.0f },
        { 10, 0.75f },   { 12, 1.0f },   { 32, 64.0f * 2.0f / 3.0f }, { 99, 64.0f * 2.0f / 3.0f },
    };
    for (const auto& [index, beats] : sync)
        EXPECT_FLOAT_EQ (kvane::syncDivisionBeats (index), beats) << index;

    // The same pattern from a base of 0.03125, but ending at index 9, a straight 0.25 with no
    // dotted or triplet after it; 40 therefore gives 0.25 as well.
    const std::pair<int, float> preDelay[] {
        { -1, 0.03125f }, { 0, 0.03125f }, { 1, 0.046875f }, { 8, 0.125f * 2.0f / 3.0f }, { 9, 0.25f }, { 40, 0.25f },
    };
    for (const auto& [index, beats] : preDelay)
        EXPECT_FLOAT_EQ (kvane::preDelayDivisionBeats (index), beats) << index;
}

TEST (EngineParameters, DecibelsBecomeGainsWithSilenceAtMinus100)
{
    // The plain formula would give 0.00001 here, so exact equality with 0 proves a cut-off; -99.9
    // dB below must still be above 0.
    EXPECT_EQ (kvane::decibelsToGain (-100.0f), 0.0f);
    EXPECT_EQ (kvane::decibelsToGain (-150.0f), 0.0f);
    EXPECT_EQ (kvane::decibelsToGain (std::numeric_limits<float>::quiet_NaN()), 0.0f);
    EXPECT_EQ (kvane::decibelsToGain (0.0f), 1.0f);
    EXPECT_NEAR (kvane::decibelsToGain (6.0f), 1.99526f, 1.0e-5f);
    EXPECT_GT (kvane::decibelsToGain (-99.9f), 0.0f);
}

TEST (EngineParameters, ReleasingHoldsClearsOnlyTheThreeHoldSwitches)
{
    auto p = makeRecord();
    auto& slot = p->fxSlots[2];
    slot.extendedFor ((int) kvane::FxKind::Space).params[6] = 1.0f;
    slot.extendedFor ((int) kvane::FxKind::Buffer).params[5] = 1.0f;
    slot.extendedFor ((int) kvane::FxKind::Spectral).params[0] = 1.0f;
    // The control value: a parameter of the same kind that is no hold and must survive. Spectral's
    // hold has this same index 0, so clearing has to go by kind and index together.
    slot.extendedFor ((int) kvane::FxKind::Space).params[0] = 7.0f;

    p->releaseHolds();
    EXPECT_EQ (slot.extendedFor ((int) kvane::FxKind::Space).params[6], 0.0f);
    EXPECT_EQ (slot.extendedFor ((int) kvane::FxKind::Buffer).params[5], 0.0f);
    EXPECT_EQ (slot.extendedFor ((int) kvane::FxKind::Spectral).params[0], 0.0f);
    EXPECT_EQ (slot.extendedFor ((int) kvane::FxKind::Space).params[0], 7.0f);
}
} // namespace
