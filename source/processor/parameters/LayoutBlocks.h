#pragma once

#include <array>

namespace kvane
{
class ParameterLayoutBuilder;

/** One block of the host order. The blocks are the order in which the families were
    added over the synth's life; a host sees them in this order, so it never changes. */
struct LayoutBlock
{
    int number;         // 1-69
    const char* firstId;
    int count;          // parameters the block adds
    void (*build) (ParameterLayoutBuilder&);
};

inline constexpr int numLayoutBlocks = 69;

extern const std::array<LayoutBlock, numLayoutBlocks> layoutBlocks;
} // namespace kvane
