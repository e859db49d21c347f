// What each of the ten modulation source numbers is: HOME's source menu
// order puts ENV 4 after the MSEGs and LFOs 3-4 at the end, so a source's
// number is neither its envelope's nor its LFO's number.

#include "ui/ModulationSources.h"

#include <gtest/gtest.h>

TEST (ModulationSources, EverySourceMapsToItsOwnEnvelopeOrLfo)
{
    using kvane::ui::noEnvelope;
    const struct
    {
        int source;
        const char* menuText;
        int envelopeIndex; // 0 amplitude, 1-3 ENV 2-4
        int lfoNumber;     // 1-4, 0 for none
    } cases[] = {
        { 0, "ENV 1", 0, 0 },           { 1, "ENV 2", 1, 0 },  { 2, "ENV 3", 2, 0 },
        { 3, "LFO 1", noEnvelope, 1 },  { 4, "LFO 2", noEnvelope, 2 },
        { 5, "MSEG 1", noEnvelope, 0 }, { 6, "MSEG 2", noEnvelope, 0 },
        { 7, "ENV 4", 3, 0 },           { 8, "LFO 3", noEnvelope, 3 }, { 9, "LFO 4", noEnvelope, 4 },
        // Numbers outside the menu are nothing at all.
        { -1, "(none)", noEnvelope, 0 }, { 10, "(none)", noEnvelope, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.menuText);
        EXPECT_EQ (kvane::ui::envelopeIndexOfSource (c.source), c.envelopeIndex);
        EXPECT_EQ (kvane::ui::isEnvelopeSource (c.source), c.envelopeIndex != noEnvelope);
        EXPECT_EQ (kvane::ui::isLfoSource (c.source), c.lfoNumber != 0);
        if (c.lfoNumber != 0)
            EXPECT_EQ (kvane::ui::lfoNumberOfSource (c.source), c.lfoNumber);
    }
}
