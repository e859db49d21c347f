// The editor's popup menus in the scripts that stress the text helpers most,
// at the largest text size: the OPTIONS menu and two of its submenus (ticks,
// every language in its own name), the effect type menu (a section header)
// and the FX presets menu, into build/tests/editor-gallery as
// menu-WHAT-LOCALE-THEME-SCALE.png, for people to look at for unshaped,
// missing, clipped or unmirrored text. Each menu is shown inside a board (as
// a child component, not a window), so no display is needed.

#include "GallerySupport.h"
#include "LocaleViews.h"
#include "editor/chrome/ToolsMenu.h"
#include "editor/pages/fx/FxPresetsMenu.h"
#include "ui/FxTypeNames.h"
#include "ui/InterfaceLanguage.h"
#include "ui/KorvaneLookAndFeel.h"
#include "ui/TextSizePreference.h"
#include "ui/Translate.h"

namespace
{
class PopupMenuGallery : public kvane::test::KeepsLanguageAndTextSize
{
};

juce::PopupMenu subMenuOf (const juce::PopupMenu& menu, const juce::String& text)
{
    for (juce::PopupMenu::MenuItemIterator items (menu); items.next();)
        if (items.getItem().text == text && items.getItem().subMenu != nullptr)
            return *items.getItem().subMenu;
    ADD_FAILURE() << "no submenu " << text;
    return {};
}

struct Board : juce::Component
{
    explicit Board (KorvaneLookAndFeel& laf) : palette (laf.getPalette())
    {
        setLookAndFeel (&laf);
        setSize (760, 900);
    }
    ~Board() override { setLookAndFeel (nullptr); }
    void paint (juce::Graphics& g) override { g.fillAll (palette.windowBackground); }
    const kvane::ui::ThemePalette& palette;
};

// The menu opened inside the board below its top-left corner, as it shows on
// screen; the picture is the menu with a margin of the board around it.
juce::Image paintMenu (KorvaneLookAndFeel& laf, juce::PopupMenu menu, int highlightedItem)
{
    Board board (laf);
    menu.showMenuAsync (juce::PopupMenu::Options()
                            .withParentComponent (&board)
                            .withTargetScreenArea ({ 16, 16, 1, 1 })
                            .withInitiallySelectedItem (highlightedItem));
    juce::Component* window = nullptr;
    for (auto* child : board.getChildren())
        window = child;
    EXPECT_NE (window, nullptr);
    const auto area = window != nullptr ? window->getBounds().expanded (12).getIntersection (board.getLocalBounds())
                                        : board.getLocalBounds();
    auto image = kvane::test::paintToImage (board).getClippedImage (area);
    juce::PopupMenu::dismissAllActiveMenus();
    if (window != nullptr)
        board.removeChildComponent (window);
    return image.createCopy();
}
} // namespace

TEST_F (PopupMenuGallery, MenusInSevenScriptsAtTheLargestTextSize)
{
    const int largest = (int) kvane::ui::textSizePercentages.size() - 1;
    // As in the editor, whose look-and-feel is the default while it is open.
    KorvaneLookAndFeel laf;
    laf.setTheme (0);
    const kvane::ui::DefaultLookAndFeelScope asDefault (laf);
    for (const auto* locale : kvane::test::galleryLocales)
    {
        ASSERT_TRUE (kvane::ui::setInterfaceLanguage (locale, false)) << locale;
        kvane::ui::setTextSizeIndex (largest, false);

        kvane::editor::ToolsMenuState state;
        state.canUndo = true;
        state.undoDescription = kvane::ui::translate ("Cutoff");
        state.languageCode = locale;
        state.languagePreference = locale;
        state.textSizeIndex = largest;
        state.visualQuality = 2;
        state.atmosphere = 5;
        // The OPTIONS menu is given the editor's look-and-feel, as the editor
        // gives it; its submenus inherit it. The effect menus are shown as
        // their buttons show them, with none of their own.
        auto tools = kvane::editor::buildToolsMenu (state);
        tools.setLookAndFeel (&laf);
        auto visualFeedback = subMenuOf (tools, "Visual feedback");
        visualFeedback.setLookAndFeel (&laf);
        auto languages = subMenuOf (tools, "Language");
        languages.setLookAndFeel (&laf);

        // Two of the effect menu's families (the kinds' names and the
        // extended kinds' sub-menus) and the modes of two extended kinds.
        const auto fxTypes = kvane::ui::buildFxTypeMenu (kvane::ui::translate ("ADD EFFECT"), 3, -1);

        const std::tuple<const char*, juce::PopupMenu, int> menus[] = {
            { "tools", tools, kvane::editor::toolsMenuIds::presetBrowser },
            { "visual-feedback", visualFeedback, 22 },
            { "language", languages, 0 },
            { "fx-type", fxTypes, 0 },
            { "fx-type-reverb", subMenuOf (fxTypes, "Reverb"), 0 },
            { "fx-type-eq-dynamics", subMenuOf (fxTypes, "EQ / Dynamics"), 0 },
            { "fx-type-delay-modes", subMenuOf (subMenuOf (fxTypes, "Delay"), "Character Delay"), 0 },
            { "fx-type-flanger-modes", subMenuOf (subMenuOf (fxTypes, "Modulation"), "Flanger Extended"), 0 },
            { "fx-presets", kvane::editor::fx::FxPresetsMenu::build(), kvane::editor::fx::FxPresetsMenu::loadEffect },
        };
        for (const auto& [what, menu, highlighted] : menus)
            kvane::test::writeGalleryPng (paintMenu (laf, menu, highlighted),
                                          kvane::test::galleryName (juce::String ("menu-") + what + "-"
                                                                        + juce::String (locale).toLowerCase(),
                                                                    0));
    }
}

// Menus shown without a look-and-feel of their own (the effect menus, HOME's
// menus) are drawn by the open editor's, in its theme and language, not by
// JUCE's default one; with two editors open, closing the newer one hands the
// default back to the older one, and closing both hands it back to JUCE.
TEST_F (PopupMenuGallery, MenusWithoutALookAndFeelOfTheirOwnAreDrawnByTheEditors)
{
    ASSERT_TRUE (kvane::ui::setInterfaceLanguage ("ar", false));
    auto& juceDefault = juce::LookAndFeel::getDefaultLookAndFeel();

    KorvaneAudioProcessor firstProcessor, secondProcessor;
    std::unique_ptr<juce::AudioProcessorEditor> first (firstProcessor.createEditorIfNeeded());
    ASSERT_NE (first, nullptr);
    auto* laf = dynamic_cast<KorvaneLookAndFeel*> (&first->getLookAndFeel());
    ASSERT_NE (laf, nullptr);
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), laf);

    auto menu = kvane::ui::buildFxTypeMenu (kvane::ui::translate ("ADD EFFECT"), 3, -1);
    auto themed = menu;
    themed.setLookAndFeel (laf);
    EXPECT_TRUE (kvane::test::sameImages (paintMenu (*laf, menu, 0), paintMenu (*laf, themed, 0)));

    std::unique_ptr<juce::AudioProcessorEditor> second (secondProcessor.createEditorIfNeeded());
    ASSERT_NE (second, nullptr);
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &second->getLookAndFeel());
    secondProcessor.editorBeingDeleted (second.get());
    second.reset();
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), laf);
    firstProcessor.editorBeingDeleted (first.get());
    first.reset();
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &juceDefault);
}

namespace
{
// The columns of the picture that hold any ink.
juce::Range<int> inkColumns (const juce::Image& image, juce::Range<int> within)
{
    int first = -1, last = -1;
    for (int x = within.getStart(); x < within.getEnd(); ++x)
        for (int y = 0; y < image.getHeight(); ++y)
            if (image.getPixelAt (x, y).getAlpha() > 60)
            {
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
    return first < 0 ? juce::Range<int>() : juce::Range<int> (first, last + 1);
}
} // namespace

// In Arabic a menu reads from the right: the tick at the right edge, the
// submenu arrow at the left one, the section header right-aligned; in German
// the other way round.
TEST_F (PopupMenuGallery, ArabicMenusAreMirrored)
{
    KorvaneLookAndFeel laf;
    for (const auto* locale : { "ar", "de" })
    {
        ASSERT_TRUE (kvane::ui::setInterfaceLanguage (locale, false));
        const bool mirrored = juce::String (locale) == "ar";
        const int width = 240;

        // An item with a tick and a submenu and no text: nothing but the two marks.
        juce::Image item (juce::Image::ARGB, width, 26, true);
        {
            juce::Graphics g (item);
            laf.setColour (juce::PopupMenu::textColourId, juce::Colours::white);
            laf.drawPopupMenuItem (g, { 0, 0, width, 26 }, false, true, false, true, true, {}, {}, nullptr, nullptr);
        }
        const auto left = inkColumns (item, { 0, width / 3 });
        const auto right = inkColumns (item, { 2 * width / 3, width });
        EXPECT_TRUE (inkColumns (item, { width / 3, 2 * width / 3 }).isEmpty()) << locale;
        ASSERT_FALSE (left.isEmpty() || right.isEmpty()) << locale;
        // The arrow is the narrower mark, at the very edge.
        const auto& arrow = mirrored ? left : right;
        const auto& tick = mirrored ? right : left;
        EXPECT_LT (arrow.getLength(), tick.getLength()) << locale;
        EXPECT_LT (mirrored ? arrow.getStart() : width - arrow.getEnd(), 12) << locale;

        juce::Image header (juce::Image::ARGB, width, 24, true);
        {
            juce::Graphics g (header);
            laf.setColour (juce::PopupMenu::headerTextColourId, juce::Colours::white);
            laf.drawPopupMenuSectionHeader (g, { 0, 0, width, 24 }, "ADD EFFECT");
        }
        const auto text = inkColumns (header, { 0, width });
        ASSERT_FALSE (text.isEmpty()) << locale;
        EXPECT_LT (text.getLength(), width / 2) << locale;
        EXPECT_LT (mirrored ? width - text.getEnd() : text.getStart(), 16) << locale;
    }
}
