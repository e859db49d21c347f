// HOME's eight macro dials play the same macros as the PERFORMANCE page: a
// rename made anywhere (the name field, undo, a preset load) reaches their
// captions, the knobs' accessible titles and the read-outs' titles at the
// editor's next slow refresh, as it reaches the PERFORMANCE captions.

#include "../pages/PerformanceTestSupport.h"

#include <gtest/gtest.h>

TEST (HomeMacroNames, ARenameReachesHomesDialAtTheNextSlowRefresh)
{
    kvane::test::PageEditor page;
    auto* home = page.editor->getDashboard();
    ASSERT_NE (home, nullptr);
    auto& dials = home->getPerformanceControls().macroDials;
    auto& captions = page.editor->getPerformanceControls().macroCaptions;

    // The stored default name is shown as each page shows it.
    EXPECT_EQ (dials[0].getCaption(), captions[0].getText());

    struct Case
    {
        int macro;
        juce::String name;
    };
    const Case cases[] { { 2, "Lead Sweep" }, { 7, juce::String::fromUTF8 ("Ф\xc3\xa9ltro") }, { 2, "Macro 3" } };
    for (const auto& c : cases)
    {
        page.processor.setMacroName (c.macro, c.name); // as undo or a preset load leaves it
        page.editor->refreshPerformancePage();
        auto& dial = dials[(size_t) c.macro];
        EXPECT_EQ (dial.getCaption(), captions[(size_t) c.macro].getText()) << c.name;
        EXPECT_EQ (dial.getCaption(), c.name);
        EXPECT_EQ (dial.getSlider().getTitle(), c.name);
        EXPECT_EQ (dial.getValueEditor().getTitle(), c.name + " (%)");
        EXPECT_TRUE (dial.getSlider().getTooltip().startsWith (c.name + ": ")) << dial.getSlider().getTooltip();
    }
    // The other dials keep their own names.
    EXPECT_EQ (dials[4].getCaption(), captions[4].getText());
    EXPECT_NE (dials[4].getCaption(), dials[2].getCaption());
}
