// Header rows that hold a title and controls, in Arabic at the largest text
// size: the title, mirrored to its area's right edge, must land beside the
// row's controls, never under them. The box a title takes is measured the way
// the section marker draws it (language face, text-size scale, fitted into its
// caption area on the side its justification gives).

#include "GallerySupport.h"
#include "LocaleViews.h"
#include "editor/home/KorvaneDashboard.h"
#include "processor/SceneQueries.h"
#include "ui/DrawingHelpers.h"
#include "ui/KorvanePageBackground.h"
#include "ui/LanguageTypography.h"
#include "ui/ShapedText.h"
#include "ui/Translate.h"

namespace
{
class RtlHeaderRows : public kvane::test::KeepsLanguageAndTextSize
{
protected:
    void SetUp() override
    {
        KeepsLanguageAndTextSize::SetUp();
        ASSERT_TRUE (kvane::ui::setInterfaceLanguage ("ar", false));
        kvane::ui::setTextSizeIndex ((int) kvane::ui::textSizePercentages.size() - 1, false);
        opened.open();
        ASSERT_NE (editor, nullptr);
    }

    void TearDown() override
    {
        opened.close();
        KeepsLanguageAndTextSize::TearDown();
    }

    // Each HOME card's title, measured as drawn, against the controls in its header row.
    void expectHomeCardTitlesBesideTheirButtons (const char* state);

    kvane::test::OpenedEditor opened;
    std::unique_ptr<KorvaneAudioProcessorEditor>& editor = opened.editor;
};

// The box a fitted one-line text takes in its area: as wide as the text (at
// most the area), on the side its justification gives, as tall as the font.
juce::Rectangle<int> drawnBox (const juce::String& english, juce::Rectangle<int> area, float height, bool bold,
                               juce::Justification justification)
{
    const auto text = kvane::ui::translate (english); // catalogue: the caller's title
    const auto font = kvane::ui::fontForLanguage (height * kvane::ui::textSizeScale(), bold ? juce::Font::bold : juce::Font::plain);
    const int width = juce::jmin (area.getWidth(), juce::roundToInt (kvane::ui::textWidthAnyScript (text, font)));
    const auto j = kvane::ui::justificationForText (text, justification);
    const int x = j.testFlags (juce::Justification::right) ? area.getRight() - width : area.getX();
    const int h = juce::roundToInt (font.getHeight());
    return { x, area.getCentreY() - h / 2, width, h };
}

// The widgets a text may collide with, in `space`'s coordinates.
void collectWidgets (juce::Component& c, juce::Component& space, juce::Array<std::pair<juce::String, juce::Rectangle<int>>>& out)
{
    if (! c.isVisible())
        return;
    if (dynamic_cast<juce::Button*> (&c) != nullptr || dynamic_cast<juce::ComboBox*> (&c) != nullptr
        || dynamic_cast<juce::Slider*> (&c) != nullptr || dynamic_cast<juce::Label*> (&c) != nullptr)
    {
        const auto name = c.getComponentID().isNotEmpty() ? c.getComponentID() : c.getName();
        out.add ({ name + " \"" + (dynamic_cast<juce::Button*> (&c) != nullptr ? dynamic_cast<juce::Button*> (&c)->getButtonText()
                                   : dynamic_cast<juce::Label*> (&c) != nullptr ? dynamic_cast<juce::Label*> (&c)->getText()
                                                                                  : juce::String())
                       + "\"",
                   space.getLocalArea (&c, c.getLocalBounds()) });
        if (dynamic_cast<juce::Label*> (&c) == nullptr)
            return; // a control's own parts lie inside it
    }
    for (auto* child : c.getChildren())
        collectWidgets (*child, space, out);
}

void findBackgrounds (juce::Component& c, juce::Array<KorvanePageBackground*>& out)
{
    if (! c.isVisible())
        return;
    if (auto* background = dynamic_cast<KorvanePageBackground*> (&c))
        out.add (background);
    for (auto* child : c.getChildren())
        findBackgrounds (*child, out);
}
} // namespace

TEST_F (RtlHeaderRows, HomeCardTitlesLandBesideTheirHeaderButtons)
{
    editor->showPage (KorvaneAudioProcessorEditor::homePage);
    editor->runRefreshTick();
    expectHomeCardTitlesBesideTheirButtons ("Init");

    // The TONE scene with depth shows FILTER 1's SCENE button in its header,
    // between the title and the ROUTING button.
    auto& tree = opened.processor.getParameterTree();
    for (const auto& [id, value] : { std::pair<const char*, float> { "homeSceneBank", 1.0f }, { "vectorAmount", 60.0f } })
        if (auto* parameter = tree.getParameter (id))
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    ASSERT_TRUE (kvane::ui::sceneDrivesFilterCutoff (tree, 0));
    opened.open(); // an editor opened on that sound
    editor->showPage (KorvaneAudioProcessorEditor::homePage);
    editor->runRefreshTick();
    ASSERT_TRUE (editor->getDashboard()->findChildWithID ("home.filter1.sceneCutoff") != nullptr);
    EXPECT_TRUE (editor->getDashboard()->findChildWithID ("home.filter1.sceneCutoff")->isVisible());
    expectHomeCardTitlesBesideTheirButtons ("the TONE scene");
    kvane::test::writeGalleryPicture (*editor, kvane::test::galleryName ("home-tone-scene-ar", 0));
}

void RtlHeaderRows::expectHomeCardTitlesBesideTheirButtons (const char* state)
{
    SCOPED_TRACE (state);
    auto& home = *editor->getDashboard();
    const auto& layout = home.getLayout();
    const struct
    {
        juce::Rectangle<int> card;
        const char* title;
    } cards[] { { layout.vectorCoreCard(), "VECTOR CORE" }, { layout.filter (0), "FILTER 1" }, { layout.filter (1), "FILTER 2" },
                { layout.modulationCard(), "MODULATION" } };

    juce::Array<std::pair<juce::String, juce::Rectangle<int>>> widgets;
    for (auto* child : home.getChildren())
        collectWidgets (*child, home, widgets);

    for (const auto& c : cards)
    {
        // The title is Arabic here, so it is mirrored: the test means something.
        ASSERT_TRUE (kvane::ui::justificationForText (kvane::ui::translate (c.title), juce::Justification::centredLeft)
                         .testFlags (juce::Justification::right))
            << c.title;
        const auto caption = kvane::ui::sectionMarkerLayout (home.cardTitleArea (c.card), false).caption;
        const auto box = drawnBox (c.title, caption, 13.0f, true, juce::Justification::centredLeft);
        int neighbours = 0;
        for (const auto& [name, bounds] : widgets)
        {
            if (! bounds.intersects (c.card.withHeight (32)))
                continue;
            ++neighbours;
            EXPECT_FALSE (box.intersects (bounds)) << c.title << " at " << box.toString() << " meets " << name << " " << bounds.toString();
        }
        EXPECT_GT (neighbours, 0) << c.title << ": its header shows buttons";
    }
}

// Every page's section headers: the title (and a detail beside it) stays off
// the controls whose boxes reach into the header band.
TEST_F (RtlHeaderRows, PageSectionTitlesStayOffTheControlsUnderTheirHeaders)
{
    for (const auto& view : kvane::test::localeViews())
    {
        if (view.name.startsWith ("drawer") || view.name.startsWith ("panel"))
            continue;
        view.show (*editor);
        juce::Array<KorvanePageBackground*> backgrounds;
        for (auto* child : editor->getChildren()) // the editor itself is on no screen
            findBackgrounds (*child, backgrounds);
        for (auto* background : backgrounds)
        {
            juce::Array<std::pair<juce::String, juce::Rectangle<int>>> widgets;
            for (auto* sibling : background->getParentComponent()->getChildren())
                if (sibling != background)
                    collectWidgets (*sibling, *background, widgets);
            for (const auto& section : background->getSections())
            {
                const auto area = section.bounds.toFloat().withTrimmedRight ((float) section.headerEndInset);
                const auto layout = kvane::ui::sectionMarkerLayout (area, section.caption.isNotEmpty());
                juce::Array<juce::Rectangle<int>> boxes { drawnBox (section.title, layout.caption, 13.0f, true,
                                                                    juce::Justification::centredLeft) };
                if (layout.detailBeside)
                    boxes.add (drawnBox (section.caption, layout.detail, 9.0f, true, juce::Justification::centredRight));
                for (const auto& box : boxes)
                    for (const auto& [name, bounds] : widgets)
                        EXPECT_FALSE (box.intersects (bounds))
                            << view.name << " " << section.title << " at " << box.toString() << " meets " << name << " " << bounds.toString();
            }
        }
    }
}

// The service panels read from the right as their texts do: their button rows
// and the title's close button swap ends.
TEST_F (RtlHeaderRows, ServicePanelButtonRowsTurnWithTheReadingDirection)
{
    for (const auto* language : { "en", "ar" })
    {
        ASSERT_TRUE (kvane::ui::setInterfaceLanguage (language, false));
        const bool rightToLeft = juce::String (language) == "ar";
        editor->showDiagnosticsPanel();
        auto& diagnostics = *editor->getDiagnosticsPanel();
        const int row[] { diagnostics.openFolderButton.getX(), diagnostics.exportButton.getX(), diagnostics.closeButton.getX() };
        EXPECT_EQ (row[0] < row[1], ! rightToLeft) << language;
        EXPECT_EQ (row[1] < row[2], ! rightToLeft) << language;
        // Mirrored, not moved: the row keeps its margins.
        EXPECT_EQ (rightToLeft ? diagnostics.getWidth() - diagnostics.openFolderButton.getRight() : row[0], 24) << language;

        editor->showUpdatesPanel();
        auto& updates = *editor->getUpdatesPanel();
        EXPECT_EQ (updates.checkButton.getX() < updates.skipButton.getX(), ! rightToLeft) << language;
        EXPECT_EQ (updates.title.getX() < updates.closeButton.getX(), ! rightToLeft) << language;
        for (auto* panel : { (juce::Component*) &diagnostics, (juce::Component*) &updates })
            for (auto* child : panel->getChildren())
                EXPECT_TRUE (panel->getLocalBounds().contains (child->getBounds())) << language << " " << child->getName();
    }
}

TEST (SectionMarkerAreaBefore, EndsBeforeTheFirstControlOfTheCaptionsRow)
{
    const juce::Rectangle<float> card { 100.0f, 50.0f, 400.0f, 200.0f };
    // The caption starts at x 131 and, in the whole card, ends 15 px before its right edge.
    const struct
    {
        std::vector<juce::Rectangle<int>> controls;
        float right;
    } cases[] {
        { {}, 500.0f },                                                   // nothing in the row: the whole card
        { { { 400, 56, 90, 22 } }, 409.0f },                             // a button at the row's end: 6 px gap, 15 px inset
        { { { 400, 56, 90, 22 }, { 300, 56, 60, 22 } }, 309.0f },        // the first of two
        { { { 300, 90, 60, 22 }, { 300, 20, 60, 22 } }, 500.0f },        // under and above the row: ignored
        { { { 110, 56, 15, 22 } }, 500.0f },                             // left of the caption's start: ignored
        { { { 300, 56, 0, 0 } }, 500.0f },                               // an empty box
    };
    for (const auto& c : cases)
    {
        juce::Array<juce::Rectangle<int>> controls;
        for (const auto& control : c.controls)
            controls.add (control);
        const auto area = kvane::ui::sectionMarkerAreaBefore (card, controls);
        EXPECT_FLOAT_EQ (area.getRight(), c.right) << c.controls.size();
        EXPECT_EQ (area.withRight (card.getRight()), card);
        for (const auto& control : c.controls)
            if (! control.isEmpty() && control.getY() < 82 && control.getBottom() > 51 && control.getX() >= 131)
                EXPECT_LE (kvane::ui::sectionMarkerLayout (area, false).caption.getRight(), control.getX() - 6);
    }
}
