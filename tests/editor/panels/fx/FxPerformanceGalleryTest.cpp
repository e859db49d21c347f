// Pictures of the FX performance pad for people to look at: the pad on a
// Space, EQ, Pitch, Echo and Buffer slot, and every Space visual mode with
// the classic space, in the default theme and two contrasting ones.

#include "GallerySupport.h"
#include "editor/panels/fx/FxPerformancePanel.h"
#include "editor/panels/fx/SpaceVisual.h"
#include "processor/KorvaneAudioProcessor.h"
#include "ui/DrawingHelpers.h"
#include "ui/KorvaneLookAndFeel.h"

using kvane::test::galleryName;

namespace
{
struct PadBoard : public kvane::test::GalleryBoard
{
    KorvaneLookAndFeel lookAndFeel;
    explicit PadBoard (int theme)
    {
        lookAndFeel.setTheme (theme);
        setLookAndFeel (&lookAndFeel);
    }
    ~PadBoard() override
    {
        // Same order as in any board that owns its look: detach it, then drop the items, both
        // before the lookAndFeel member is destroyed ahead of the base class.
        setLookAndFeel (nullptr);
        items.clear();
    }
    void paint (juce::Graphics& g) override { g.fillAll (lookAndFeel.getPalette().windowBackground); }
};

// Paints every Space mode and the classic space into one sheet.
struct SpaceSheet : public juce::Component
{
    // Borrowed from the board, so a sheet must be gone before the board it was made from.
    const KorvaneLookAndFeel& lookAndFeel;
    explicit SpaceSheet (const KorvaneLookAndFeel& lf) : lookAndFeel (lf) {}
    void paint (juce::Graphics& g) override
    {
        const auto& palette = lookAndFeel.getPalette();
        g.fillAll (palette.windowBackground);
        // Runs one step past the last mode, and that extra cell draws the classic space. Its mode
        // number is out of the normal range, so the classic flag set below is what marks it.
        for (int i = 0; i <= kvane::ui::numSpaceModes; ++i)
        {
            // Cells fill two columns, 530 px apart across and 175 px down. Cell 3 therefore lies
            // at x 540, y 185.
            const juce::Rectangle<float> area ((float) (i % 2) * 530.0f + 10.0f, (float) (i / 2) * 175.0f + 10.0f, 520.0f, 165.0f);
            kvane::ui::drawPanelSurface (g, area, palette, palette.accent1, false, false);
            kvane::ui::SpaceVisualState s;
            s.mode = i;
            s.classic = i == kvane::ui::numSpaceModes;
            s.freeze = i == 6;
            // Decay and size grow with the index so that neighbouring cells differ: cell 4 gets a
            // decay of 5.1 and a size of 0.55.
            s.decay = 1.5f + (float) i * 0.9f;
            s.size = 0.35f + 0.05f * (float) i;
            s.damping = 0.4f;
            s.dampingHz = 5200.0f;
            s.diffusion = s.classic ? 0.7f : 0.55f;
            s.width = 0.8f;
            s.preDelayMs = 24.0f;
            s.lowCutHz = 120.0f;
            s.duck = 0.45f;
            s.mix = 0.32f;
            // The last argument depends only on the cell, not on a clock, so repeated runs ask for
            // the same drawing.
            kvane::ui::drawSpaceVisual (g, area, palette, s, 11.0f + (float) i);
        }
    }
};
} // namespace

TEST (FxPerformanceGallery, PadKindsAndSpaceModesInThreeThemes)
{
    KorvaneAudioProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    // One processor carries all five effects, and addFxEffect returns the slot that each pad is
    // later pointed at.
    const int space = processor.addFxEffect (14), eq = processor.addFxEffect (26), pitch = processor.addFxEffect (16),
              echo = processor.addFxEffect (15), buffer = processor.addFxEffect (21);
    const auto set = [&processor] (int slot, const char* name, float v) {
        // Slots count from 0 but parameter names count from 1, so slot 0 writes to names that
        // begin with fxSlot1.
        processor.setParameterValue ("fxSlot" + juce::String (slot + 1) + name, v);
    };
    set (space, "SpaceMode", 1.0f);
    set (space, "SpaceP1", 4.2f);
    const float gains[] { 5.0f, -8.0f, 3.5f, -4.0f };
    // Each band has three parameters in a row and the gain is the second, so the four gains go to
    // P2, P5, P8 and P11.
    for (int b = 0; b < 4; ++b)
        set (eq, ("ParamEQP" + juce::String (3 * b + 2)).toRawUTF8(), gains[b]);
    set (pitch, "PitchP1", 7.0f);
    set (echo, "EchoP1", 330.0f);
    set (echo, "EchoP2", 62.0f);
    set (buffer, "BufferMode", 1.0f);
    set (buffer, "HoldCc", 65.0f);

    for (const int theme : kvane::test::galleryThemes)
    {
        PadBoard board (theme);
        board.setSize (1067, 840);
        const int slots[] { space, eq, pitch, echo, buffer };
        int y = 10;
        for (const int slot : slots)
        {
            const int h = slot == space ? 198 : 156;
            auto& pad = board.add<FxPerformancePanel> ({ 10, y, 1047, h }, processor);
            pad.setSlot (slot);
            y += h + 4;
        }
        // Sent after the last pad is added, so that every pad on the board picks up the board's
        // look before it is painted.
        board.sendLookAndFeelChange();
        kvane::test::writeGalleryPng (kvane::test::paintToImage (board), galleryName ("panel-fx-performance", theme));

        // Declared after the board and so destroyed before it, which keeps the borrowed
        // look-and-feel valid.
        SpaceSheet sheet (board.lookAndFeel);
        // Seven rows of two hold 14 cells, enough for 13 modes and the classic space. More modes
        // than that need another row here.
        sheet.setSize (1070, 7 * 175 + 10);
        kvane::test::writeGalleryPng (kvane::test::paintToImage (sheet), galleryName ("panel-fx-space-modes", theme));
    }
}
