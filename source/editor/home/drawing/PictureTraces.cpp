/*
 * Compares a frame's trace points with the points last drawn and keeps the new ones once they
 * differ. The overload taking workOut first tries to skip the sampling, then hands its scratch
 * points to the plain overload, which alone updates the held points and the revision. Either way
 * one answer is shifted into moves.
 */
#include "editor/home/drawing/PictureTraces.h"

#include <cmath>

namespace kvane::home
{
namespace
{
bool apart (const std::vector<juce::Point<float>>& a, const std::vector<juce::Point<float>>& b, float step) noexcept
{
    if (a.size() != b.size())
        return true;
    for (size_t k = 0; k < a.size(); ++k)
    {
        // Written so that a point that is not a number counts as moved.
        if (! (std::abs (a[k].x - b[k].x) < step && std::abs (a[k].y - b[k].y) < step))
            return true;
    }
    return false;
}
} // namespace

bool PictureTraces::moved (const CardPictureKey& newKey, const std::vector<juce::Point<float>>& points, float step)
{
    // Testing holding makes the first call a move even when the key is a default one and there are
    // no points.
    const bool move = ! holding || key != newKey || apart (points, held, step);
    if (move)
    {
        key = newKey;
        held.assign (points.begin(), points.end());
        ++revisions;
        holding = true;
    }
    // With moves at binary 101, this call and the one two before it moved, so recentMoves gives 2.
    moves = (moves << 1) | (move ? 1u : 0u);
    return move;
}

bool PictureTraces::moved (const CardPictureKey& newKey, const CardPictureKey& inputs,
                           const std::function<void (std::vector<juce::Point<float>>&)>& workOut, float step)
{
    if (holding && key == newKey && lastInputs == inputs)
    {
        moves <<= 1;
        return false;
    }
    scratch.clear();
    workOut (scratch);
    lastInputs = inputs;
    return moved (newKey, scratch, step);
}

int PictureTraces::recentMoves() const noexcept { return juce::countNumberOfBits (moves & 0xffu); }
} // namespace kvane::home
