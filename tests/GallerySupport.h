#pragma once

// Pictures for people to look at, written next to the test binary: the
// editor's into "editor-gallery" as WHAT-THEME-SCALE.png (lower case, the
// theme by its id, the scale in percent), the controls' into "ui-gallery".

#include "ui/ThemePalette.h"
#include "ui/UiTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace kvane::test
{
// The default theme and two contrasting ones (a light and a dark one).
inline constexpr int galleryThemes[] { 0, 3, 2 };

inline juce::File galleryFolder (const char* name = "editor-gallery")
{
    return juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory().getChildFile (name);
}

// "WHAT-THEME-SCALE" for the editor's gallery.
inline juce::String galleryName (const juce::String& what, int theme, float scale = 1.0f)
{
    return what + "-" + kvane::ui::themePalette (theme).id + "-" + juce::String (juce::roundToInt (scale * 100.0f));
}

// A picture's board: it owns the sample components it shows, each placed where asked.
struct GalleryBoard : public juce::Component
{
    std::vector<std::unique_ptr<juce::Component>> items;

    template <typename T, typename... Args>
    T& add (juce::Rectangle<int> bounds, Args&&... args)
    {
        auto item = std::make_unique<T> (std::forward<Args> (args)...);
        auto& ref = *item;
        ref.setBounds (bounds);
        addAndMakeVisible (ref);
        items.push_back (std::move (item));
        return ref;
    }
};

// Writes the image as NAME.png into the gallery folder (made when missing),
// replacing an older picture of that name.
inline void writeGalleryPng (const juce::Image& image, const juce::String& name, const char* folder = "editor-gallery")
{
    const auto directory = galleryFolder (folder);
    ASSERT_TRUE (directory.createDirectory()) << directory.getFullPathName();
    const auto file = directory.getChildFile (name + ".png");
    file.deleteFile();
    juce::FileOutputStream out (file);
    ASSERT_TRUE (out.openedOk()) << file.getFullPathName();
    ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
}

// Paints the component as it stands and writes it.
inline void writeGalleryPicture (juce::Component& c, const juce::String& name)
{
    writeGalleryPng (paintToImage (c), name);
}
} // namespace kvane::test
