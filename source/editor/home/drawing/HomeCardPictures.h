#pragma once

#include "ui/ThemePalette.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace kvane::home
{
// Everything one card's unchanging layer is drawn from (its size, colours,
// texts, language, shown values), packed into words and compared as a whole.
// Strings enter as their 64-bit hash and length.
class CardPictureKey
{
public:
    CardPictureKey& add (std::int64_t value);
    CardPictureKey& add (int value) { return add ((std::int64_t) value); }
    CardPictureKey& add (bool value) { return add ((std::int64_t) (value ? 1 : 0)); }
    CardPictureKey& add (float value);
    CardPictureKey& add (double value);
    CardPictureKey& add (juce::Colour colour) { return add ((std::int64_t) colour.getARGB()); }
    CardPictureKey& add (const juce::String& text);
    CardPictureKey& add (juce::Rectangle<int> area);
    CardPictureKey& add (const CardPictureKey& other);

    bool operator== (const CardPictureKey& other) const noexcept { return words == other.words; }
    bool operator!= (const CardPictureKey& other) const noexcept { return words != other.words; }

private:
    std::vector<std::uint64_t> words;
};

// A key starting with what every card's picture depends on: the theme and the
// interface language (titles and fonts follow it).
CardPictureKey cardPictureKey (const kvane::ui::ThemePalette& palette);

// HOME's cards drawn once and then copied. A card's unchanging layer (frame,
// title, insets, grids, labels, and curves whose inputs did not move) is
// painted into an opaque picture of the card, with the page background in the
// three rows under it that its shadow reaches, and copied to the screen while
// its key stays the same. Being opaque, the picture has no alpha channel:
// copied onto the screen, its pixels replace the ones below instead of being
// blended with them, a good part of every frame saved. The picture is made at
// the screen's pixel scale, so it copies pixel for pixel; what moves every
// frame is drawn over it.
class HomeCardPictures
{
public:
    // Draws the card's layer into g: from the picture when the card at this
    // rectangle has one made from this key, page background and pixel scale,
    // else painted again first. paintLayer draws in the page's coordinates.
    // Either way the card and its shadow rows are covered, page background
    // included, so the page need not fill its background under them.
    void draw (juce::Graphics& g, juce::Rectangle<int> card, juce::Colour pageBackground, const CardPictureKey& key,
               const std::function<void (juce::Graphics&)>& paintLayer);

    // Whether what a moving part of a card is drawn from (slot: the caller's
    // number for that part) is the same as at the previous heldCalls calls
    // (the first call finds it still). A part that keeps still joins its
    // card's picture; one that moves from frame to frame is drawn over the
    // picture, so the picture is not painted again each frame. A part whose
    // inputs move on some frames and not on others would take the picture
    // with it on every change and out again on the next: asked to be held a
    // few calls, it stays over the picture until it has settled.
    bool keepsStill (int slot, const CardPictureKey& inputs, int heldCalls = 1);

    // Takes the slot's part as still from now on: its next call to keepsStill
    // with the same inputs finds it still, whatever it did before. For a part
    // known to have come to rest, to join its picture at once.
    void holdStill (int slot) noexcept;

    // How many of the slot's last eight calls to keepsStill found it moved.
    int recentMoves (int slot) const noexcept;

    // Off: every layer is painted straight into the screen (tests compare the two).
    void setEnabled (bool shouldUsePictures) noexcept
    {
        enabled = shouldUsePictures;
        pictures.clear();
    }

    bool isEnabled() const noexcept { return enabled; }

    // Forgets every picture (the next draw of each card paints it again).
    void clear() noexcept { pictures.clear(); }

    // How many times a layer was painted into a picture: tests tell a reuse
    // (unchanged) from a new picture.
    int getPaintCount() const noexcept { return paints; }
    size_t size() const noexcept { return pictures.size(); }

    // Rows under a card its picture covers (the card's shadow lies 3 px lower).
    static constexpr int shadowRows = 3;

private:
    struct Picture
    {
        juce::Rectangle<int> card;
        CardPictureKey key;
        juce::uint32 background = 0;
        float scale = 0.0f;
        juce::Rectangle<int> device; // the picture's pixels on a screen of this scale
        juce::Image image;
        std::uint64_t lastUse = 0;
    };

    std::vector<Picture> pictures;
    struct MovingPart
    {
        int slot = 0;
        CardPictureKey inputs;
        std::uint32_t moves = 0; // bit k: the call k calls ago found the part moved
    };

    std::vector<MovingPart> movingParts;
    std::uint64_t clock = 0;
    int paints = 0;
    bool enabled = true;
};
} // namespace kvane::home
