#include "processor/WavetableAuditionBuffer.h"

namespace
{
constexpr std::int32_t newPreviewBit = 4;
}

void WavetableAuditionBuffer::acquireLatest() noexcept
{
    if ((sharedIndex.load() & newPreviewBit) == 0)
        return;

    // Swap our slot for the waiting one; the bit is cleared by the exchange.
    const auto previous = sharedIndex.exchange (readerIndex);
    readerIndex = previous & 3;

    const auto& slot = slots[(size_t) readerIndex];
    playLength = slot.length;
    playGeneration = slot.generation;
    playPosition = 0.0;
    fadeCounter = 0;
}

void WavetableAuditionBuffer::silence() noexcept
{
    playLength = 0;
    fadeCounter = 0;
    playPosition = 0.0;
}
