// HOME's output views with notes playing: the VECTOR CORE card's scope and
// colour organ side by side, and the page with its FX tab and the ZUZAR IRU
// strip following the output, in the gallery themes.

#include "GallerySupport.h"
#include "editor/home/HomeTestSupport.h"
#include "editor/panels/PanelTestSupport.h"

using kvane::test::galleryName;

namespace
{
// Two refresh ticks over a fresh snapshot: the copy is live and the
// smoothed energies have risen.
void tickLive (KorvaneDashboard& home)
{
    home.refreshTick (1000.0);
    home.refreshTick (1200.0);
}

juce::Image paintOutputViews (KorvaneDashboard& home, juce::Colour background)
{
    juce::Image image (juce::Image::ARGB, 1180, 420, true);
    juce::Graphics g (image);
    g.fillAll (background);
    home.drawOutputScope (g, { 10, 10, 570, 400 });
    home.drawColourOrgan (g, { 600, 10, 570, 400 });
    return image;
}
} // namespace

TEST (HomeOutputGallery, ScopeOrganFxCardAndStripWithNotesPlaying)
{
    for (const int theme : kvane::test::galleryThemes)
    {
        kvane::test::ShownHome home;
        auto& processor = home.p.processor;
        processor.setUiVisualQuality (2);
        processor.prepareToPlay (48000.0, 512);
        processor.getEngine().setUiSnapshotEnabled (true); // as the open editor does
        kvane::test::setLivelySound (processor);
        kvane::test::playNotes (processor, { 36, 48, 55, 60, 67, 76 }, 24);
        home.dashboard.setTheme (theme);
        tickLive (home.dashboard);
        ASSERT_TRUE (home.dashboard.getRefreshState().live);
        const auto background = kvane::ui::themePalette (theme).windowBackground;
        kvane::test::writeGalleryPng (paintOutputViews (home.dashboard, background), galleryName ("home-output-views", theme));

        home.dashboard.setFxTabShown (true);
        kvane::test::writeGalleryPicture (home.dashboard, galleryName ("home-output-fx-playing", theme));

        // With visuals off the views say so and the organ's bands stay unlit.
        processor.setUiVisualQuality (0);
        tickLive (home.dashboard);
        kvane::test::writeGalleryPng (paintOutputViews (home.dashboard, background), galleryName ("home-output-views-off", theme));
    }
}
