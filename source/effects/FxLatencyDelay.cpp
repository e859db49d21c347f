/*
 * Delays a stereo pair by whole samples through two ring buffers that share one write index and
 * one fill count. Each call stores the input, reads back from the same position and then advances,
 * so the line must be sized before use. The alignment line adds a wait and a crossfade by reading
 * that ring at two delays.
 */
#include "effects/FxLatencyDelay.h"

#include <algorithm>

namespace kvane
{
void FxLatencyDelay::resize (int maxDelay)
{
    // The extra slot holds the current sample: a maximum of 4 needs 5 slots, because delay 0 reads
    // what was just written.
    const auto n = static_cast<std::size_t> (std::max (0, maxDelay) + 1);
    leftLine.assign (n, 0.0f);
    rightLine.assign (n, 0.0f);
    restart();
}

void FxLatencyDelay::process (float& left, float& right, int delay) noexcept
{
    const int n = static_cast<int> (leftLine.size());
    if (n == 0)
        return;

    const int d = std::clamp (delay, 0, n - 1);
    leftLine[(std::size_t) writeIndex] = left;
    rightLine[(std::size_t) writeIndex] = right;
    // The current write is not counted yet, so with d = 3 the first three calls give silence and
    // the fourth returns the first sample.
    if (filled >= d)
    {
        int readIndex = writeIndex - d;
        if (readIndex < 0)
            readIndex += n;
        left = leftLine[(std::size_t) readIndex];
        right = rightLine[(std::size_t) readIndex];
    }
    else
    {
        left = right = 0.0f;
    }
    if (++writeIndex >= n)
        writeIndex = 0;
    filled = std::min (filled + 1, n);
}
} // namespace kvane

namespace kvane
{
void FxLatencyDelay::readAt (int delay, float& left, float& right) const noexcept
{
    const int n = static_cast<int> (leftLine.size());
    const int d = clampDelay (delay);
    if (filled < d)
    {
        left = right = 0.0f;
        return;
    }
    int readIndex = writeIndex - d;
    if (readIndex < 0)
        readIndex += n;
    left = leftLine[(std::size_t) readIndex];
    right = rightLine[(std::size_t) readIndex];
}

void FxLatencyDelay::advance() noexcept
{
    const int n = static_cast<int> (leftLine.size());
    if (++writeIndex >= n)
        writeIndex = 0;
    filled = std::min (filled + 1, n);
}

void FxLatencyDelay::processBetween (float& left, float& right, int fromDelay, int toDelay, float t) noexcept
{
    if (leftLine.empty())
        return;
    leftLine[(std::size_t) writeIndex] = left;
    rightLine[(std::size_t) writeIndex] = right;
    float fromL, fromR, toL, toR;
    readAt (fromDelay, fromL, fromR);
    readAt (toDelay, toL, toR);
    // At t = 1 exactly the new alignment, as process would give it.
    left = t >= 1.0f ? toL : fromL + t * (toL - fromL);
    right = t >= 1.0f ? toR : fromR + t * (toR - fromR);
    advance();
}

void FxAlignmentLine::moveTo (int delay, int waitSamples) noexcept
{
    if (delay == toDelay)
        return; // there already, or on its way
    // From where the signal is now: a crossfade not yet half way counts as
    // still on its old alignment, as a slot's dry path does it.
    const int from = fade < 0.5f ? fromDelay : toDelay;
    // Moving from 10 to 20 and called back to 10 at fade 0.3, the line drops the small blend and
    // rests at 10.
    if (delay == from)
    {
        settle (delay);
        return;
    }
    fromDelay = from;
    toDelay = delay;
    fade = 0.0f;
    wait = waitSamples > 0 ? waitSamples : 0;
}

void FxAlignmentLine::processMoving (float& left, float& right) noexcept
{
    // The fade stands still until the wait has run out and the line holds the new delay; otherwise
    // it would blend towards the silence readAt gives. The cap at exactly 1 ends the move.
    if (wait > 0)
        --wait;
    else if (line.holds (toDelay))
        fade = std::min (1.0f, fade + fadeStep);
    line.processBetween (left, right, fromDelay, toDelay, fade);
}
} // namespace kvane
