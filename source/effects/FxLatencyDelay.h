#pragma once

#include <cstdint>
#include <vector>

namespace kvane
{
// A stereo delay of whole samples that aligns signal paths: the dry path of a
// slot with its latent effect, and the two branches of a parallel rack. Until
// `delay` samples have been written after a restart it outputs silence, so
// stale contents from before the restart never leak out.
class FxLatencyDelay
{
public:
    void resize (int maxDelay);
    void restart() noexcept
    {
        writeIndex = 0;
        filled = 0;
    }
    void process (float& left, float& right, int delay) noexcept;
    // The same, written once and read at two delays, giving
    // from + t x (to - from): the crossfade from one alignment to another.
    void processBetween (float& left, float& right, int fromDelay, int toDelay, float t) noexcept;
    // Enough has been written since the restart to read `delay` back.
    bool holds (int delay) const noexcept { return filled >= clampDelay (delay); }

    int getLength() const noexcept { return static_cast<int> (leftLine.size()); }

private:
    int clampDelay (int delay) const noexcept
    {
        const int n = static_cast<int> (leftLine.size());
        return delay < 0 ? 0 : (delay > n - 1 ? (n > 0 ? n - 1 : 0) : delay);
    }
    // The pair written `delay` samples before the current one, or silence
    // while the line does not hold it yet.
    void readAt (int delay, float& left, float& right) const noexcept;
    void advance() noexcept; // after a write

    std::vector<float> leftLine, rightLine;
    std::int32_t writeIndex = 0;
    std::int32_t filled = 0;
};
} // namespace kvane
