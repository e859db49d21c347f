// The creative drawer's compare line in other languages: the slots' states
// sit in the value place of "A: value", which the label never translates, so
// they must arrive there in the interface language.

#include "content/PresetTestSupport.h"
#include "editor/chrome/CreativePresetDrawer.h"
#include "ui/InterfaceLanguage.h"
#include "ui/Translate.h"

#include <gtest/gtest.h>

namespace
{
class CreativeDrawerLocale : public kvane::test::PresetLibraryFixture
{
protected:
    void SetUp() override
    {
        PresetLibraryFixture::SetUp();
        language = kvane::ui::languagePreference();
    }
    void TearDown() override
    {
        kvane::ui::setInterfaceLanguage (language, false);
        PresetLibraryFixture::TearDown();
    }
    juce::String language;
};
} // namespace

TEST_F (CreativeDrawerLocale, TheSlotsStatesAreShownInTheInterfaceLanguage)
{
    for (const auto* locale : { "de", "ru", "ar", "ja" })
    {
        ASSERT_TRUE (kvane::ui::setInterfaceLanguage (locale, false)) << locale;
        const auto empty = kvane::ui::translate ("EMPTY"), captured = kvane::ui::translate ("CAPTURED");
        ASSERT_NE (empty, "EMPTY") << locale;
        ASSERT_NE (captured, "CAPTURED") << locale;

        KorvaneCreativePresetDrawer drawer (library());
        drawer.getButton (KorvaneCreativePresetDrawer::captureB).onClick();
        // As the label draws it.
        const auto shown = kvane::ui::translate (drawer.getStatusLabel().getText());
        EXPECT_TRUE (shown.contains (": " + empty)) << locale << ": " << shown;
        EXPECT_TRUE (shown.contains (": " + captured)) << locale << ": " << shown;
        EXPECT_FALSE (shown.contains ("EMPTY") || shown.contains ("CAPTURED")) << locale << ": " << shown;
    }
}
