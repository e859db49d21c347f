#pragma once

#include "processor/KorvaneAudioProcessor.h"

namespace kvane::editor::fx
{
// A slot's position among the active slots (what the rows, MOVE and drops
// count), -1 when it holds no effect.
inline int activeFxPosition (const KorvaneAudioProcessor& processor, int slot)
{
    const int active = processor.getActiveFxSlotCount();
    for (int p = 0; p < active; ++p)
        if (processor.getActiveFxSlot (p) == slot)
            return p;
    return -1;
}
} // namespace kvane::editor::fx
