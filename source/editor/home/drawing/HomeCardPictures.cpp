/*
 * Paints each card into an image once and copies that image on later frames until something it was
 * drawn from changes. A caller gathers those inputs into a key of 64-bit words, and draw repaints
 * when the key, background, scale or pixel rectangle differs from the stored one. Separately, a
 * short history per slot records whether a moving part's inputs changed on recent calls.
 */
#include "editor/home/drawing/HomeCardPictures.h"

#include "ui/InterfaceLanguage.h"
#include "ui/PictureCopy.h"
#include "ui/TextSizePreference.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kvane::home
{
namespace
{
// Pictures kept at once: HOME has eleven cards, a few of which change their
// rectangle with the cards beside them open or closed.
constexpr size_t maxPictures = 24;

std::uint64_t bitsOf (double value) noexcept
{
    std::uint64_t bits = 0;
    std::memcpy (&bits, &value, sizeof bits);
    return bits;
}
} // namespace

// Words carry no type, so an integer 0 and a float 0.0 add the same word. Keys compare reliably
// only when inputs are added in a fixed order.
CardPictureKey& CardPictureKey::add (std::int64_t value)
{
    words.push_back ((std::uint64_t) value);
    return *this;
}

CardPictureKey& CardPictureKey::add (float value) { return add ((double) value); }

CardPictureKey& CardPictureKey::add (double value)
{
    words.push_back (bitsOf (value));
    return *this;
}

CardPictureKey& CardPictureKey::add (const juce::String& text)
{
    // Only the hash and length are kept, so the key owns no text.
    words.push_back ((std::uint64_t) text.hashCode64());
    words.push_back ((std::uint64_t) text.length());
    return *this;
}

CardPictureKey& CardPictureKey::add (juce::Rectangle<int> area)
{
    // The inner cast to 32 bits stops a negative y from sign-extending over x: (-1, 2) packs as
    // 0xFFFFFFFF00000002.
    words.push_back (((std::uint64_t) (std::uint32_t) area.getX() << 32) | (std::uint32_t) area.getY());
    words.push_back (((std::uint64_t) (std::uint32_t) area.getWidth() << 32) | (std::uint32_t) area.getHeight());
    return *this;
}

CardPictureKey cardPictureKey (const kvane::ui::ThemePalette& palette)
{
    CardPictureKey key;
    // The pictures hold texts: the language and the text size are inputs too.
    key.add (palette.id).add (palette.windowBackground).add (palette.surface).add (kvane::ui::languageRevision())
        .add (kvane::ui::textSizeIndex());
    return key;
}

// True when none of the last heldCalls calls, this one included, brought changed inputs. With
// heldCalls 3 the window is binary 111: a move sets bit 0, two unchanged calls shift it to 100,
// and the third pushes it out and returns true.
bool HomeCardPictures::keepsStill (int slot, const CardPictureKey& inputs, int heldCalls)
{
    const auto part = std::find_if (movingParts.begin(), movingParts.end(), [slot] (const MovingPart& p) { return p.slot == slot; });
    if (part == movingParts.end())
    {
        movingParts.push_back ({ slot, inputs, 0 });
        return true; // the first frame: nothing has moved yet
    }
    const bool moved = part->inputs != inputs;
    if (moved)
        part->inputs = inputs;
    part->moves = (part->moves << 1) | (moved ? 1u : 0u);
    const int held = juce::jlimit (1, 32, heldCalls);
    // Shifting a 32-bit value by 32 is undefined, so the full window is its own case.
    const auto window = held == 32 ? ~0u : (1u << held) - 1u;
    return (part->moves & window) == 0;
}

// Forgets past moves but keeps the stored inputs, so an unchanged next call reports still at once.
void HomeCardPictures::holdStill (int slot) noexcept
{
    for (auto& part : movingParts)
        if (part.slot == slot)
            part.moves = 0;
}

// Counts the moves among the last eight calls, 0 for an unknown slot.
int HomeCardPictures::recentMoves (int slot) const noexcept
{
    for (const auto& part : movingParts)
        if (part.slot == slot)
            return juce::countNumberOfBits (part.moves & 0xffu);
    return 0;
}

CardPictureKey& CardPictureKey::add (const CardPictureKey& other)
{
    words.insert (words.end(), other.words.begin(), other.words.end());
    return *this;
}

void HomeCardPictures::draw (juce::Graphics& g, juce::Rectangle<int> card, juce::Colour pageBackground, const CardPictureKey& key,
                             const std::function<void (juce::Graphics&)>& paintLayer)
{
    if (card.isEmpty())
        return;
    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto area = card.withHeight (card.getHeight() + shadowRows);
    // Whole screen pixels around the area, so the picture copies without resampling.
    const juce::Rectangle<int> device = juce::Rectangle<float> ((float) area.getX() * scale, (float) area.getY() * scale,
                                                                (float) area.getWidth() * scale, (float) area.getHeight() * scale)
                                            .getSmallestIntegerContainer();
    if (! enabled || ! (scale > 0.0f) || device.getWidth() > 8192 || device.getHeight() > 8192)
    {
        // No picture: draw as it is, over the page background the picture would hold.
        g.setColour (pageBackground);
        g.fillRect (area);
        paintLayer (g);
        return;
    }

    // The rectangle alone identifies a picture; a card that changes size gets a new entry, and the
    // old one stays until it is the least recently used.
    auto found = std::find_if (pictures.begin(), pictures.end(), [&] (const Picture& p) { return p.card == card; });
    if (found == pictures.end())
    {
        if (pictures.size() >= maxPictures)
            pictures.erase (std::min_element (pictures.begin(), pictures.end(),
                                              [] (const Picture& a, const Picture& b) { return a.lastUse < b.lastUse; }));
        pictures.push_back ({});
        found = std::prev (pictures.end());
        found->card = card;
    }
    auto& picture = *found;
    picture.lastUse = ++clock;

    if (! picture.image.isValid() || picture.key != key || picture.background != pageBackground.getARGB() || picture.scale != scale
        || picture.device != device)
    {
        if (! picture.image.isValid() || picture.image.getWidth() != device.getWidth() || picture.image.getHeight() != device.getHeight())
            picture.image = juce::Image (juce::Image::RGB, device.getWidth(), device.getHeight(), false, juce::SoftwareImageType());
        {
            juce::Graphics pg (picture.image);
            pg.fillAll (pageBackground);
            // Keeps the card's sub-pixel offset: at scale 1.5, x = 11 falls on 16.5, the picture
            // starts at pixel 16, and the edge is drawn at 0.5 inside it.
            pg.addTransform (juce::AffineTransform::scale (scale).translated ((float) -device.getX(), (float) -device.getY()));
            paintLayer (pg);
        }
        picture.key = key;
        picture.background = pageBackground.getARGB();
        picture.scale = scale;
        picture.device = device;
        ++paints;
    }

    kvane::ui::copyPictureWithinClip (g, picture.image, device.getPosition(), scale);
}
} // namespace kvane::home
