// Pictures of the editor's panels for people to look at, written into
// build/tests/editor-gallery as WHAT-THEME-SCALE.png: every module visual kind
// with a lively sound, in the default theme and two contrasting ones.

#include "GallerySupport.h"
#include "editor/panels/KorvaneModuleVisual.h"
#include "editor/panels/KorvanePerformanceOptionsPanel.h"
#include "editor/panels/KorvaneOutputFinishPanel.h"
#include "editor/panels/KorvaneOscillatorLabPanel.h"
#include "editor/panels/KorvaneMidiXYPanel.h"
#include "editor/panels/PanelTestSupport.h"
#include "ui/KorvaneLookAndFeel.h"

using kvane::test::galleryName;

namespace
{
// A board under the product's look-and-feel, filled with the window background.
struct PanelBoard : public kvane::test::GalleryBoard
{
    // This member is destroyed before the GalleryBoard base, so whatever the base still holds at
    // that point would outlive the look it was drawn with. The destructor therefore detaches and
    // empties the board by hand.
    KorvaneLookAndFeel lookAndFeel;
    explicit PanelBoard (int theme)
    {
        lookAndFeel.setTheme (theme);
        setLookAndFeel (&lookAndFeel);
    }
    ~PanelBoard() override
    {
        // The look-and-feel is detached first, while it still exists, because a JUCE component
        // must not keep using one that is being destroyed. The inherited items are then cleared
        // here, as the base class would only get to them after lookAndFeel is gone.
        setLookAndFeel (nullptr);
        items.clear();
    }
    void paint (juce::Graphics& g) override { g.fillAll (lookAndFeel.getPalette().windowBackground); }
};

// Hands one engine snapshot to the visuals on a board. Only direct children are visited, and
// children of another type are passed over, so a visual nested inside another component would keep
// its old picture.
void refreshVisuals (juce::Component& board, const kvane::SceneEvaluationState& snapshot)
{
    for (auto* child : board.getChildren())
        if (auto* visual = dynamic_cast<KorvaneModuleVisual*> (child))
            visual->refreshIfChanged (snapshot, true);
}
} // namespace

TEST (PanelsGallery, EveryModuleVisualKindInThreeThemes)
{
    KorvaneAudioProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    kvane::test::setLivelySound (processor);
    kvane::test::playNotes (processor, { 48, 55, 60 }, 8);
    // Read once, after eight blocks (4096 samples, about 85 ms at 48 kHz), so that all three
    // themes picture the same moment and differ only in colour.
    const auto snapshot = processor.getEngine().readUiSnapshot();

    for (const int theme : kvane::test::galleryThemes)
    {
        PanelBoard board (theme);
        board.setSize (1500, 1010);
        using V = KorvaneModuleVisual;
        // Bounds are x, y, width and height. This strip runs from 10 to 1490 on a board 1500 wide,
        // which leaves the 10 px margin kept between neighbours as well.
        board.add<V> ({ 10, 10, 1480, 200 }, processor, (int) V::SignalFlow, 0);
        board.add<V> ({ 10, 220, 340, 260 }, processor, (int) V::VectorPosition, 0);
        board.add<V> ({ 360, 220, 340, 260 }, processor, (int) V::VectorMotion, 0);
        board.add<V> ({ 710, 220, 340, 180 }, processor, (int) V::UnisonSpread, 0);
        board.add<V> ({ 1060, 220, 350, 260 }, processor, (int) V::MacroLevels, 0);
        board.add<V> ({ 710, 410, 340, 70 }, processor, (int) V::FxFlow, 0);
        // n picks both the column and the visual's index. Columns are 340 wide and 350 apart, so n
        // = 3 starts at 1060 and ends at 1400; the rows end at 640, 820 and 940, each 10 px above
        // the next.
        for (int n = 0; n < 4; ++n)
        {
            board.add<V> ({ 10 + 350 * n, 490, 340, 150 }, processor, (int) V::PhaseShape, n);
            board.add<V> ({ 10 + 350 * n, 650, 340, 170 }, processor, (int) V::Envelope, n);
            board.add<V> ({ 10 + 350 * n, 830, 340, 110 }, processor, (int) V::LfoShape, n);
        }
        board.add<V> ({ 10, 950, 640, 50 }, processor, (int) V::SequencerSteps, 0);
        // Envelope 1 and LFO 2 appear a second time at 170 by 50, so the same shapes can be
        // compared with their larger versions above.
        board.add<V> ({ 660, 950, 170, 50 }, processor, (int) V::Envelope, 1);
        board.add<V> ({ 840, 950, 170, 50 }, processor, (int) V::LfoShape, 2);
        board.setVisible (true);
        // Has to follow the last add, since refreshVisuals reaches only the children the board has
        // at the time of the call.
        refreshVisuals (board, snapshot);
        kvane::test::writeGalleryPicture (board, galleryName ("panel-visuals", theme));

        PanelBoard wall (theme);
        wall.setSize (1000, 540);
        wall.add<V> ({ 0, 0, 1000, 540 }, processor, (int) V::MacroWall, 0);
        kvane::test::writeGalleryPicture (wall, galleryName ("panel-visuals-macro-wall", theme));
    }
}

TEST (PanelsGallery, PerformanceOptionsInThreeThemes)
{
    KorvaneAudioProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    // The notes play on the processor's initial sound, as setLivelySound is not called here. Six
    // blocks are 3072 samples, or 64 ms.
    kvane::test::playNotes (processor, { 48, 55, 60, 64 }, 6);
    // The overrides and locks are set on the processor before a panel exists, so each theme's new
    // panel meets the same state.
    processor.setPolyphonyOverride (32);
    processor.setEngineQualityOverride (2);
    processor.setLockFlag ("lockFx", true);
    processor.setLockFlag ("lockMaster", true);
    for (const int theme : kvane::test::galleryThemes)
    {
        PanelBoard board (theme);
        board.setSize (730, 475);
        auto& panel = board.add<KorvanePerformanceOptionsPanel> ({ 20, 20, 690, 435 }, processor);
        // Does more than write the DSP line: the PerformanceOptions tests rely on it to bring the
        // lock toggles up to date with the processor's flags.
        panel.updateDspText();
        kvane::test::writeGalleryPicture (board, galleryName ("panel-performance-options", theme));
    }
}

TEST (PanelsGallery, OutputWithNotesPlayingInThreeThemes)
{
    KorvaneAudioProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    kvane::test::setLivelySound (processor);
    processor.peakMeteringEnabled.store (true); // as an open editor asks
    kvane::test::setPanelParameter (processor, "finishEnabled", 1.0f);
    kvane::test::setPanelParameter (processor, "finishBody", 3.5f);
    kvane::test::setPanelParameter (processor, "finishAir", -2.0f);
    for (const int theme : kvane::test::galleryThemes)
    {
        PanelBoard board (theme);
        board.setSize (1600, 920);
        auto& panel = board.add<KorvaneOutputFinishPanel> ({ 0, 0, 1600, 920 }, processor);
        board.setVisible (true);
        panel.setVisible (true); // the page shows: analysis runs
        // Sends the note-ons once per theme. The calls in the loop below pass an empty list and no
        // note-off is ever sent, so the chord stays held while the meters run.
        kvane::test::playNotes (processor, { 48, 55, 60, 64 }, 1);
        // A clock driven by hand, so the meters do not depend on how fast the test runs. Twelve
        // ticks of 0.03 s reach 0.36 s, and three blocks per tick give 32 ms of audio, close to
        // the same pace.
        double now = 0.0;
        for (int tick = 0; tick < 12; ++tick)
        {
            kvane::test::playNotes (processor, {}, 3);
            // exchange reads a peak and resets it to zero in one step, so a tick does not show
            // again a level that the tick before has already taken.
            panel.refreshMeters ({ processor.outputPeaks[0].exchange (0.0f), processor.outputPeaks[1].exchange (0.0f) }, now += 0.03);
        }
        kvane::test::writeGalleryPicture (board, galleryName ("panel-output-playing", theme));
    }
}

TEST (PanelsGallery, OscillatorLabInEngineAndFmViewsInThreeThemes)
{
    KorvaneAudioProcessor processor;
    // Values are in the parameter's own units, and setPanelParameter scales them to 0..1. It skips
    // an id the tree does not know without failing, so a misspelt id would show up only as a wrong
    // picture.
    for (const auto& [id, value] : { std::pair { "osc1Engine", 1.0f }, { "osc2Engine", 2.0f }, { "osc3Engine", 3.0f }, { "osc4Engine", 4.0f },
                                     { "osc2SourceShape", 1.0f }, { "osc3Character", 70.0f }, { "fm4Algorithm", 2.0f },
                                     { "fm4Op2Attack", 300.0f }, { "fm4Op3Sustain", 20.0f }, { "fm4Op4Release", 2000.0f } })
        kvane::test::setPanelParameter (processor, id, value);
    for (const int theme : kvane::test::galleryThemes)
    {
        PanelBoard board (theme);
        board.setSize (1600, 830);
        auto& lab = board.add<KorvaneOscillatorLabPanel> ({ 20, 20, 1560, 790 }, processor);
        board.setVisible (true);
        // The same panel is switched between its two views, so the FM picture also shows that
        // setFmMode works on a panel already in use.
        for (const auto& [fm, name] : { std::pair { false, "character-lab-engines" }, { true, "character-lab-fm" } })
        {
            lab.setFmMode (fm);
            kvane::test::writeGalleryPicture (board, galleryName (name, theme));
        }
    }
}

TEST (PanelsGallery, MidiXyInLearnAndCalibrateStatesInThreeThemes)
{
    KorvaneAudioProcessor processor;
    for (const int theme : kvane::test::galleryThemes)
    {
        PanelBoard board (theme);
        board.setSize (680, 460);
        auto& panel = board.add<KorvaneMidiXYPanel> ({ 20, 20, 640, 420 }, processor);
        board.sendLookAndFeelChange(); // the panel was made before it had the board's look
        board.setVisible (true);
        kvane::test::pressButton (panel.getCommonButton());
        kvane::test::pressButton (panel.getAxis (1).learnButton);
        kvane::test::writeGalleryPicture (board, galleryName ("panel-midi-xy-learn", theme));

        kvane::test::pressButton (panel.getCalibrateButton());
        // Both controllers are moved while calibration is on: 16 covers 16 to 111 and 17 covers 40
        // to 96, so the two axes show different ranges.
        for (const int value : { 16, 70, 111 })
            processor.getHardwareXy().processMidi (kvane::HardwareXyController::controllerInput, 1, 16, value);
        for (const int value : { 40, 96 })
            processor.getHardwareXy().processMidi (kvane::HardwareXyController::controllerInput, 1, 17, value);
        // The values went to the processor's controller and not through the panel, so the panel
        // has to read them back before it is pictured.
        panel.refreshControls();
        kvane::test::writeGalleryPicture (board, galleryName ("panel-midi-xy-calibrate", theme));
        // The processor outlives this panel and serves the next theme, whose first picture must
        // show learning and not a calibration still under way.
        kvane::test::pressButton (panel.getCancelButton());
    }
    // The file's location comes from a static function and does not belong to this one processor,
    // so a mapping left there could reach later tests.
    KorvaneAudioProcessor::getMidiXyFile().deleteFile();
}
