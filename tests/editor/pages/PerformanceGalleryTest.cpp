// Pictures of the PERFORMANCE page with named, coloured and learned macros
// (play and edit mode) and of the ARP / SEQ page with a pattern, in the
// gallery's three themes: performance-macros-THEME-100.png,
// performance-edit-THEME-100.png and arp-seq-pattern-THEME-100.png.

#include "GallerySupport.h"
#include "PerformanceTestSupport.h"

using kvane::test::galleryName;
using kvane::test::writeGalleryPicture;

// Fills one editor with varied data once, then draws its pages in each theme. There are no
// expectations on the data itself; the pictures are the result.
TEST (PerformanceGallery, NamedColouredLearnedMacrosAndASequencerPatternInThreeThemes)
{
    kvane::test::PageEditor page;
    auto& processor = page.processor;
    const char* const names[] { "Filter Sweep", "Wobble Depth", "Space", "Drive", "Shimmer", "Pitch Dive", "Width", "Seq Mod" };
    const int colours[] { 0, 1, 2, 3, 4, 5, 6, 7 };
    const float values[] { 35, 62, 10, 80, 45, 0, 100, 55 };
    for (int m = 0; m < 8; ++m)
    {
        processor.setMacroName (m, names[m]);
        processor.setMacroColour (m, colours[m]);
        page.setPlain ("macro" + juce::String (m + 1), values[m]);
        // Leaves macros 3 and 6 without a controller, so both kinds of readout are in the picture.
        // The parameter is one above the controller number, so macro 1 gets 21 and shows CC 20.
        if (m % 3 != 2)
            page.setPlain ("macro" + juce::String (m + 1) + "CC", (float) (21 + m));
    }
    // Macro 1 drives three routes, one of them inverted and one bypassed.
    const std::tuple<int, int, float> routes[] { { 1, 3, 60.0f }, { 2, 4, 30.0f }, { 3, 33, -40.0f }, { 4, 13, 50.0f } };
    for (const auto& [n, destination, amount] : routes)
    {
        const auto stem = "mod" + juce::String (n);
        // Source 8 is macro 1 and 15 is macro 8, which takes the fourth route.
        page.setPlain (stem + "Source", n == 4 ? 15.0f : 8.0f);
        page.setPlain (stem + "Destination", (float) destination);
        page.setPlain (stem + "Amount", amount);
        page.setPlain (stem + "Enabled", n == 2 ? 0.0f : 1.0f);
    }
    // Route index 0 is mod1, so the first route has a range of 10 to 70 percent.
    processor.setMacroRouteRange (0, 0.1f, 0.7f, true);
    // Macro 5 is left waiting for a controller, so that its learn state is in the pictures.
    processor.armMacroMidiLearn (4);

    // A pattern: a rising line with accents, some ratchets and a MOD lane.
    page.setPlain ("seqLength", 12.0f);
    page.setPlain ("seqEnabled", 1.0f);
    page.setPlain ("arpEnabled", 1.0f);
    for (int s = 0; s < 32; ++s)
    {
        const auto n = juce::String (s + 1);
        // The remainder runs from 0 to 12, so pitches stay within -3 and 9: step 1 gets -3, step 2
        // gets 2 and step 4 gets -1.
        page.setPlain ("seq" + n + "Pitch", (float) ((s * 5) % 13 - 3));
        page.setPlain ("seq" + n + "Velocity", s % 4 == 0 ? 100.0f : 62.5f);
        page.setPlain ("seq" + n + "Gate", 40.0f + (float) ((s * 11) % 50));
        // Three repeats on steps 4, 11, 18, 25 and 32.
        page.setPlain ("seq" + n + "Ratchet", s % 7 == 3 ? 3.0f : 1.0f);
        page.setPlain ("seq" + n + "Mod", (float) ((s * 17) % 100));
    }
    // Stored after the steps are written, so the bank holds the finished pattern.
    processor.storeSequencerBank (0);

    auto& editor = *page.editor;
    auto& p = editor.getPerformanceControls();
    for (const int theme : kvane::test::galleryThemes)
    {
        editor.applyTheme (theme);
        editor.showPage (KorvaneAudioProcessorEditor::performancePageIndex);
        // The previous theme ended in edit mode, so play mode is set again before the first
        // picture.
        p.configure.setToggleState (false, juce::dontSendNotification);
        p.configure.onClick();
        p.selector.setSelectedId (1, juce::sendNotificationSync);
        editor.refreshPerformancePage();
        editor.refreshMacroAssignments (true);
        writeGalleryPicture (editor, galleryName ("performance-macros", theme));

        p.configure.setToggleState (true, juce::dontSendNotification);
        p.configure.onClick();
        editor.refreshPerformancePage();
        writeGalleryPicture (editor, galleryName ("performance-edit", theme));

        editor.showPage (KorvaneAudioProcessorEditor::arpSeqPageIndex);
        // Index 5 is the sixth step.
        editor.getArpSeqControls().stepButtons[5].onClick();
        editor.refreshArpSeqPage();
        writeGalleryPicture (editor, galleryName ("arp-seq-pattern", theme));
    }
}
