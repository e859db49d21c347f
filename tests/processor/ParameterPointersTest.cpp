/*
 * Checks the table of raw value pointers that the processor builds from its parameter tree. One
 * test asks the table which IDs it failed to find; the other compares chosen pointers with those
 * the tree returns for the same IDs. Both go through a fully constructed processor.
 */
#include "processor/KorvaneAudioProcessor.h"

#include <gtest/gtest.h>

namespace
{
TEST (ParameterPointers, EveryIdTheAudioThreadReadsIsInTheLayout)
{
    // The missing IDs are joined into the failure message, so one run names them all.
    KorvaneAudioProcessor p;
    EXPECT_TRUE (p.getParameterPointers().missingIds.isEmpty())
        << p.getParameterPointers().missingIds.joinIntoString (", ").toStdString();
}

TEST (ParameterPointers, IrregularIdsLandInTheirFamilies)
{
    KorvaneAudioProcessor p;
    const auto& pp = p.getParameterPointers();
    auto& tree = p.getParameterTree();

    // Table indices count from 0 while most IDs count from 1, so osc4Gain belongs at
    // oscillators[3]. Scene banks already count from 0 in their IDs.
    const std::pair<const char*, const std::atomic<float>*> cases[] {
        { "oscillatorGain", pp.oscillators[0].gain },
        { "osc4Gain", pp.oscillators[3].gain },
        { "pan", pp.oscillators[0].pan },
        { "filterCutoffHz", pp.filters[0].cutoffHz },
        { "filter2CutoffHz", pp.filters[1].cutoffHz },
        { "filter1Mix", pp.filters[0].mix },
        { "attackMs", pp.envelopes[0].attackMs },
        { "velocityAmount", pp.envelopes[0].velocity },
        { "ampEnvHoldMs", pp.envelopes[0].holdMs },
        { "env4Velocity", pp.envelopes[3].velocity },
        { "scenePosition2Y", pp.sceneBanks[2].positionY },
        { "sceneAnchor31X", pp.sceneBanks[3].anchorX[1] },
        { "sceneCustom8D", pp.sceneCustom[7].points[3] },
        { "sceneFxC4", pp.scenePoints[2].fx[3] },
        { "fxSlot16LimitV2P3", pp.fxSlots[15].extended[15].params[2] },
        { "fxSlot9SpaceDivision", pp.fxSlots[8].extended[0].division },
        { "mseg2SegmentType31", pp.msegs[1].segmentTypes[30] },
        { "mod64FxTargetWide", pp.modRoutes[63].fxTargetWide },
        { "seq32Mod", pp.seqSteps[31].mod },
        { "macro8CC", pp.macroCc[7] },
    };
    // Addresses are compared, not values, since different parameters can hold equal values.
    for (const auto& [id, pointer] : cases)
        EXPECT_EQ (pointer, tree.getRawParameterValue (id)) << id;

    // Rows beyond an extended kind's parameter count have no parameter.
    EXPECT_EQ (pp.fxSlots[0].extended[15].params[3], nullptr);
}
} // namespace
