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

    int getLength() const noexcept { return static_cast<int> (leftLine.size()); }

private:
    std::vector<float> leftLine, rightLine;
    std::int32_t writeIndex = 0;
    std::int32_t filled = 0;
};
} // namespace kvane
