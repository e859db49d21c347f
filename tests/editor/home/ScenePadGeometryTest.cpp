// The scene editor's left column: the scene pad, wherever its points are
// dragged, and the controls around it never overlap. A point's disc reaches
// 10 px around it, so the pad's field grown by 10 px is where discs can be;
// the backdrop lies inside that. Checked in the open editor at every UI scale
// and the largest text size, in each scene bank, and on a taller page.

#include "HomeTestSupport.h"

#include "editor/KorvaneAudioProcessorEditor.h"
#include "editor/home/HomeFieldGeometry.h"
#include "ui/TextSizePreference.h"

#include <gtest/gtest.h>

namespace
{
// Every rectangle clash on the open scene editor, as readable lines.
juce::StringArray scenePadClashes (KorvaneDashboard& home)
{
    juce::StringArray clashes;
    const auto& scenes = home.getSceneControls();
    const auto pad = kvane::ui::sceneField (home.getLayout().modulationCard()).bounds;
    const auto discs = pad.expanded (10.0f);
    // Every control on the page, the column's own included.
    for (int i = 0; i < home.getNumChildComponents(); ++i)
    {
        const auto* child = home.getChildComponent (i);
        if (child->isVisible() && discs.intersects (child->getBounds().toFloat()))
            clashes.add ("discs " + discs.toString() + " over " + child->getComponentID() + " " + child->getBounds().toString());
    }
    const juce::Component* column[] { &scenes.ownXyButton, &scenes.sceneNameLabel, &scenes.goToButton, &scenes.sceneOptionsButton, &scenes.resetPointsButton };
    for (size_t a = 0; a < std::size (column); ++a)
    {
        if (! column[a]->isVisible())
            clashes.add (column[a]->getComponentID() + " hidden");
        for (size_t b = a + 1; b < std::size (column); ++b)
            if (column[a]->getBounds().intersects (column[b]->getBounds()))
                clashes.add (column[a]->getComponentID() + " over " + column[b]->getComponentID());
    }
    return clashes;
}

void expectNoClashInEveryBank (KorvaneDashboard& home, const juce::String& where)
{
    home.setScenesOpen (true);
    for (int bank = 0; bank < 4; ++bank)
    {
        home.getModel().setSceneMode (bank, false);
        home.refreshSceneControls();
        EXPECT_EQ (home.getActiveSceneBank(), bank);
        EXPECT_EQ (scenePadClashes (home), juce::StringArray()) << where << ", bank " << bank;
    }
}
} // namespace

TEST (ScenePadGeometry, DiscsLabelsAndButtonsNeverOverlapAtAnyScaleOrTextSize)
{
    // The process-wide text size comes back whatever happens below.
    struct KeepTextSize
    {
        ~KeepTextSize() { kvane::ui::setTextSizeIndex (index, false); }
        int index = kvane::ui::textSizeIndex();
    } keepTextSize;
    const int largest = (int) kvane::ui::textSizePercentages.size() - 1;
    const struct
    {
        float scale;
        int textSize;
    } cases[] { { 0.75f, 0 }, { 1.0f, 0 }, { 1.5f, 0 }, { 1.0f, largest }, { 1.5f, largest } };
    for (const auto& c : cases)
    {
        kvane::ui::setTextSizeIndex (c.textSize, false);
        KorvaneAudioProcessor processor;
        std::unique_ptr<KorvaneAudioProcessorEditor> editor (
            dynamic_cast<KorvaneAudioProcessorEditor*> (processor.createEditorIfNeeded()));
        ASSERT_NE (editor, nullptr);
        editor->applyUiScale (c.scale);
        editor->showPage (0);
        auto& home = *editor->getDashboard();
        // The card the editor gives the scene editor: tall enough for the full pad.
        ASSERT_GE (home.getLayout().modulationCard().getHeight(), 249);
        expectNoClashInEveryBank (home, "scale " + juce::String (c.scale) + ", text size " + juce::String (c.textSize));
        processor.editorBeingDeleted (editor.get());
    }
    kvane::ui::setTextSizeIndex (keepTextSize.index, false);

    // A taller page grows the pad; it still clears SCENE OPTIONS.
    kvane::test::ShownHome tall;
    tall.dashboard.setSize (1600, 1200);
    expectNoClashInEveryBank (tall.dashboard, "page 1600 x 1200");
}

TEST (ScenePadGeometry, CustomLanesKeepToTheirOwnBackdrops)
{
    // The editor's page height and a taller one.
    for (const int pageHeight : { 915, 1200 })
    {
        kvane::test::ShownHome h;
        auto& home = h.dashboard;
        home.setSize (1600, pageHeight);
        home.setScenesOpen (true);
        home.getModel().applySceneStartingPoint (0);
        home.refreshSceneControls();
        ASSERT_EQ (home.getActiveSceneBank(), 3);
        auto& lanes = home.getSceneControls().lanes;
        const auto card = home.getLayout().modulationCard();

        // Each lane's backdrop as the scene editor paints it: from 5 px above
        // and left of its target selector, half the lane band tall.
        const auto backdrop = [&] (int k) {
            const auto t = lanes[(size_t) k].target.getBounds();
            return juce::Rectangle<int> (t.getX() - 5, t.getY() - 5, t.getWidth() + 10, (card.getHeight() - 124) / 2 - 5);
        };
        for (int k = 0; k < 8; ++k)
        {
            const auto& lane = lanes[(size_t) k];
            const juce::Component* controls[] { &lane.target, &lane.value, &lane.curve, &lane.readout, &lane.result };
            for (const auto* control : controls)
            {
                ASSERT_TRUE (control->isVisible()) << control->getComponentID();
                for (int other = 0; other < 8; ++other)
                    if (other != k)
                        EXPECT_FALSE (control->getBounds().intersects (backdrop (other)))
                            << "page " << pageHeight << ": lane " << k + 1 << " " << control->getComponentID() << " "
                            << control->getBounds().toString() << " over lane " << other + 1 << "'s backdrop " << backdrop (other).toString();
                EXPECT_TRUE (card.contains (control->getBounds())) << control->getComponentID();
            }
        }
    }
}
