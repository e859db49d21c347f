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

// An alignment line whose delay the rack may change while audio runs (a slot
// of one branch taking a kind with another latency): instead of jumping to
// the new delay, which would cut the signal it carries, it stays on the old
// one for a wait (while the slot's own dry path does too) and then crossfades
// to the new one over the fade length. At rest it is FxLatencyDelay::process.
class FxAlignmentLine
{
public:
    void resize (int maxDelay, int fadeSamples)
    {
        line.resize (maxDelay);
        fadeStep = 1.0f / static_cast<float> (fadeSamples > 0 ? fadeSamples : 1);
    }
    void restart() noexcept { line.restart(); }
    // Jumps to the delay (nothing has played since a reset, or the whole
    // signal path changes and the output fades across it anyway).
    void settle (int delay) noexcept
    {
        toDelay = fromDelay = delay;
        fade = 1.0f;
        wait = 0;
    }
    // Moves to the delay: after `waitSamples`, and once the line holds it,
    // by a crossfade from the alignment it gives now.
    void moveTo (int delay, int waitSamples) noexcept;
    void process (float& left, float& right) noexcept
    {
        if (fade < 1.0f) [[unlikely]]
            processMoving (left, right);
        else
            line.process (left, right, toDelay);
    }
    int getDelay() const noexcept { return toDelay; }
    bool isMoving() const noexcept { return fade < 1.0f; }

private:
    void processMoving (float& left, float& right) noexcept;

    FxLatencyDelay line;
    std::int32_t toDelay = 0, fromDelay = 0, wait = 0;
    float fade = 1.0f, fadeStep = 1.0f;
};
} // namespace kvane
