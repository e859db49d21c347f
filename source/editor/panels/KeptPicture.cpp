/*
 * Caches a component's still artwork as an image in the component's properties and draws that
 * image on each call. The paint callback runs only when the cache is stale or the size rules out
 * caching.
 */
#include "editor/panels/KeptPicture.h"

#include "ui/PictureCopy.h"

namespace kvane::ui
{
namespace
{
struct Kept final : juce::ReferenceCountedObject
{
    juce::Image image;
    juce::String key;
};

const juce::Identifier keptPictureId ("kvaneKeptPicture");
} // namespace

void drawKeptPicture (juce::Graphics& g, juce::Component& owner, const juce::String& key,
                      const std::function<void (juce::Graphics&)>& paint)
{
    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const int width = juce::roundToInt ((float) owner.getWidth() * scale), height = juce::roundToInt ((float) owner.getHeight() * scale);
    // An empty or very large picture is painted directly; this also keeps the divisions by the
    // owner's size below away from zero.
    if (width <= 0 || height <= 0 || width > 4096 || height > 4096)
    {
        paint (g);
        return;
    }

    auto* kept = dynamic_cast<Kept*> (owner.getProperties()[keptPictureId].getObject());
    if (kept == nullptr)
    {
        kept = new Kept();
        // The var holds a counted reference, so the object lives as long as the property and the
        // raw pointer stays valid here.
        owner.getProperties().set (keptPictureId, juce::var (kept));
    }
    const auto fullKey = juce::String (width) + "x" + juce::String (height) + "@" + juce::String (scale) + "|" + key;
    if (! kept->image.isValid() || kept->key != fullKey)
    {
        kept->image = juce::Image (juce::Image::ARGB, width, height, true);
        juce::Graphics ig (kept->image);
        // Uses the rounded pixel size rather than scale, so the artwork fills the image exactly.
        ig.addTransform (juce::AffineTransform::scale ((float) width / (float) owner.getWidth(),
                                                       (float) height / (float) owner.getHeight()));
        paint (ig);
        kept->key = fullKey;
    }
    juce::Graphics::ScopedSaveState state (g);
    g.setOpacity (1.0f); // an image is drawn with the current colour's opacity
    g.addTransform (juce::AffineTransform::scale ((float) owner.getWidth() / (float) width, (float) owner.getHeight() / (float) height));
    kvane::ui::drawOpaqueImageAt (g, kept->image, 0, 0);
}
} // namespace kvane::ui
