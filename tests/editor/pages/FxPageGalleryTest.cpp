// Pictures of the FX RACK page for people to look at: the empty rack and a
// full 16-slot rack in three themes, and one contact sheet with the EFFECT
// EDITOR of each of the 29 effect kinds.

#include "GallerySupport.h"
#include "editor/KorvaneAudioProcessorEditor.h"
#include "processor/KorvaneAudioProcessor.h"
#include "ui/FxTypeNames.h"

using kvane::test::galleryName;
using kvane::test::paintToImage;

namespace
{
struct FxGalleryEditor
{
    KorvaneAudioProcessor processor;
    std::unique_ptr<KorvaneAudioProcessorEditor> editor;

    FxGalleryEditor()
    {
        editor.reset (dynamic_cast<KorvaneAudioProcessorEditor*> (processor.createEditorIfNeeded()));
        editor->applyUiScale (1.0f);
        processor.setParameterValue ("fxRackMode", 1.0f);
        editor->showPage (KorvaneAudioProcessorEditor::fxPageIndex);
        editor->rebuildFxSlotEditor();
    }
    ~FxGalleryEditor()
    {
        processor.editorBeingDeleted (editor.get());
        editor.reset();
    }
    // The page's area in the editor's picture.
    juce::Rectangle<int> pageArea()
    {
        auto& page = *editor->getFxPage().status.getParentComponent();
        return editor->getLocalArea (&page, page.getLocalBounds());
    }
};
} // namespace

TEST (FxPageGallery, EmptyAndFullRackInThreeThemesAndEveryKindsEditor)
{
    FxGalleryEditor g;
    ASSERT_NE (g.editor, nullptr);

    for (const int theme : kvane::test::galleryThemes)
    {
        g.editor->applyTheme (theme);
        g.editor->rebuildFxSlotEditor();
        kvane::test::writeGalleryPng (paintToImage (*g.editor), galleryName ("fx-rack-empty", theme));
    }

    // A full rack: one of each family's kinds, then more.
    const int kinds[] { 14, 15, 1, 4, 5, 9, 26, 19, 23, 16, 17, 20, 21, 22, 12, 29 };
    for (const int kind : kinds)
        ASSERT_GE (g.processor.addFxEffect (kind), 0);
    g.processor.setFxSlotBranch (15, 2);
    g.editor->selectFxSlot (3);
    for (const int theme : kvane::test::galleryThemes)
    {
        g.editor->applyTheme (theme);
        g.editor->rebuildFxSlotEditor();
        kvane::test::writeGalleryPng (paintToImage (*g.editor), galleryName ("fx-rack-full", theme));
    }

    // The contact sheet: the EFFECT EDITOR column of each kind, 6 across.
    g.editor->applyTheme (0);
    g.processor.clearFxRack();
    const int slot = g.processor.addFxEffect (1);
    ASSERT_GE (slot, 0);
    const auto page = g.pageArea();
    const juce::Rectangle<int> column (page.getX() + 485, page.getY() + 64, 1095, 790);
    constexpr int across = 6, down = 5;
    constexpr float shrink = 0.4f;
    const int cellW = juce::roundToInt (column.getWidth() * shrink), cellH = juce::roundToInt (column.getHeight() * shrink);
    juce::Image sheet (juce::Image::RGB, cellW * across, cellH * down, true);
    {
        juce::Graphics sg (sheet);
        sg.fillAll (juce::Colours::black);
        for (int kind = 1; kind <= 29; ++kind)
        {
            g.processor.changeFxSlotKind (slot, kind);
            g.editor->selectFxSlot (slot);
            const auto shot = paintToImage (*g.editor).getClippedImage (column);
            const int i = kind - 1;
            sg.drawImage (shot, (i % across) * cellW, (i / across) * cellH, cellW, cellH, 0, 0, shot.getWidth(), shot.getHeight());
        }
    }
    kvane::test::writeGalleryPng (sheet, galleryName ("fx-rack-kinds", 0));
}
