#pragma once

#include "editor/home/drawing/HomeCardPictures.h"

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace kvane::home
{
// What a picture of moving traces was drawn from: its points and a key for
// the rest (colours, a level on its step). The traces move a little with
// every block (a table position creeping, a weight gliding), by far less
// than a pixel a frame; drawn again each time, the picture would cost more
// than stroking the traces directly. Held instead while every point lies
// within a visible step of the point it was drawn from, it is drawn again
// only once some point has moved that far: the creep is compared with the
// points drawn, never with the previous frame's, so it cannot add up unseen.
class PictureTraces
{
public:
    // Whether key or points (the traces one after another, in page
    // coordinates) would draw the picture apart from the held ones: the key
    // differs, the number of points does, or a point lies step or more from
    // its held place along x or y. When they would, they are held instead and
    // the revision moves on. The first call holds them. Each answer is kept
    // for recentMoves.
    bool moved (const CardPictureKey& key, const std::vector<juce::Point<float>>& points, float step);

    // The same, for traces worked out from inputs (a position, weights, a
    // pixel scale) by workOut, which fills the points it is given. Sampling
    // the traces costs more than the rest of the comparison: traces from the
    // same inputs as at the previous call are the points found then, which
    // moved too little or were held, and are not worked out again.
    bool moved (const CardPictureKey& key, const CardPictureKey& inputs,
                const std::function<void (std::vector<juce::Point<float>>&)>& workOut, float step);

    // The held points: the picture is painted from these, so it shows what
    // the next comparison measures against.
    const std::vector<juce::Point<float>>& points() const noexcept { return held; }

    // Moves on whenever the held traces change: a picture keyed on it is painted again.
    std::uint64_t revision() const noexcept { return revisions; }

    // How many of the last eight calls to moved found a move.
    int recentMoves() const noexcept;

private:
    CardPictureKey key, lastInputs;
    std::vector<juce::Point<float>> held, scratch;
    std::uint64_t revisions = 0;
    std::uint32_t moves = 0; // bit k: the call k calls ago found a move
    bool holding = false;
};
} // namespace kvane::home
