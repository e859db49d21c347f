// Paints HOME with notes playing into build/tests/editor-gallery, for people to
// look at: the oscillator traces moving, the ZUZAR IRU strip following the
// output, VECTOR CORE's SURFACE (mesh, live source and live output), SCOPE and
// VIZER views and the scene pad's live dot, in three themes at 100 % and the
// default theme at 75 % and 150 %; and the ZIDIRO ZOVIR game over VECTOR CORE
// in its states (start, playing, paused, game over).

#include "GallerySupport.h"
#include "editor/KorvaneAudioProcessorEditor.h"
#include "editor/home/game/KorvaneVectorBreakPanel.h"
#include "editor/panels/PanelTestSupport.h"
#include "processor/KorvaneAudioProcessor.h"

#include "TestHelpers.h"

using kvane::test::galleryName;
using kvane::test::writeGalleryPicture;

namespace
{
// The open editor on HOME over a processor playing a held chord. Each picture
// plays a few more blocks and lets HOME's refresh take the new snapshot, as
// the open editor's timer does, so the copy is live and the glow has risen.
struct PlayingHome
{
    PlayingHome()
    {
        processor.setUiVisualQuality (2);
        processor.prepareToPlay (48000.0, 512);
        processor.getEngine().setUiSnapshotEnabled (true);
        kvane::test::setLivelySound (processor);
        editor.reset (dynamic_cast<KorvaneAudioProcessorEditor*> (processor.createEditorIfNeeded()));
        if (editor != nullptr)
        {
            editor->setVisible (true); // on no window: HOME's refresh runs while it is visible
            editor->showPage (0);
        }
        kvane::test::playNotes (processor, { 36, 48, 55, 60, 67, 76 }, 24);
    }

    ~PlayingHome()
    {
        if (editor != nullptr)
            processor.editorBeingDeleted (editor.get());
        editor.reset();
    }

    KorvaneDashboard& home() { return *editor->getDashboard(); }

    void playOn()
    {
        for (int tick = 0; tick < 4; ++tick)
        {
            kvane::test::playNotes (processor, {}, 2);
            now += 33.0;
            home().refreshTick (now);
            if (home().getLiveSurface().isVisible())
                home().getLiveSurface().tick();
        }
    }

    void picture (const juce::String& what, int theme, float scale)
    {
        playOn();
        ASSERT_TRUE (home().getRefreshState().live) << what;
        writeGalleryPicture (*editor, galleryName (what, theme, scale));
    }

    KorvaneAudioProcessor processor;
    std::unique_ptr<KorvaneAudioProcessorEditor> editor;
    double now = 1000.0;
};

constexpr int surfaceView = 0, scopeView = 4, vizerView = 5;
} // namespace

TEST (HomePlayingGallery, NotesPlayingInThreeThemesAndAtTwoScales)
{
    PlayingHome playing;
    ASSERT_NE (playing.editor, nullptr);
    auto& editor = *playing.editor;
    auto& home = playing.home();

    const struct
    {
        int theme;
        float scale;
    } looks[] { { 0, 1.0f }, { 3, 1.0f }, { 2, 1.0f }, { 0, 0.75f }, { 0, 1.5f } };
    for (const auto& look : looks)
    {
        editor.applyTheme (look.theme);
        editor.applyUiScale (look.scale);
        home.selectView (surfaceView);
        playing.picture ("home-playing", look.theme, look.scale);
        // SURFACE's live views: the source waves, then the output's history.
        home.cycleSurfaceMode();
        playing.picture ("home-playing-surface-source", look.theme, look.scale);
        home.cycleSurfaceMode();
        for (int fill = 0; fill < 6; ++fill)
            playing.playOn();
        playing.picture ("home-playing-surface-output", look.theme, look.scale);
        home.cycleSurfaceMode();
        home.selectView (scopeView);
        playing.picture ("home-playing-scope", look.theme, look.scale);
        home.selectView (vizerView);
        playing.picture ("home-playing-vizer", look.theme, look.scale);
        home.selectView (surfaceView);

        // The scene pad with the live position over the moving base.
        home.setScenesOpen (true);
        home.refreshSceneControls();
        playing.picture ("home-playing-scenes", look.theme, look.scale);
        home.setScenesOpen (false);
        home.refreshSceneControls();
    }
}

TEST (HomePlayingGallery, TheGameOverVectorCoreInItsStates)
{
    PlayingHome playing;
    ASSERT_NE (playing.editor, nullptr);
    auto& editor = *playing.editor;
    auto& home = playing.home();
    auto& game = home.getVectorBreak();
    double clock = 5000.0;
    game.setClock ([&clock] { return clock; });
    const auto frames = [&] (int count, int arrows) {
        for (int f = 0; f < count; ++f)
        {
            clock += 1000.0 / 60.0;
            game.tick (clock, arrows);
        }
    };

    for (const int theme : kvane::test::galleryThemes)
    {
        editor.applyTheme (theme);
        editor.applyUiScale (1.0f);
        home.openVectorBreak();
        ASSERT_TRUE (game.isVisible());
        game.getStateForTesting() = {};
        EXPECT_TRUE (game.isPaused());
        playing.picture ("home-game-start", theme, 1.0f);

        // A served ball in flight, the bat steered left, some bricks gone.
        game.setBat (0.5f);
        game.togglePlay();
        for (int i = 1; i < 45; i += 5)
            game.getStateForTesting().bricks[(size_t) i] = false;
        game.getStateForTesting().score = 260;
        frames (24, -1);
        ASSERT_TRUE (game.getState().running);
        ASSERT_FALSE (game.isPaused());
        playing.picture ("home-game-playing", theme, 1.0f);

        game.togglePlay();
        ASSERT_TRUE (game.isPaused());
        playing.picture ("home-game-paused", theme, 1.0f);

        // The last ball lost: the game waits, over.
        game.togglePlay();
        auto& s = game.getStateForTesting();
        s.lives = 1;
        s.ballY = 1.03f;
        s.velocityY = 0.6f;
        frames (6, 0);
        ASSERT_TRUE (game.getState().gameOver);
        ASSERT_TRUE (game.isPaused());
        playing.picture ("home-game-over", theme, 1.0f);

        game.close();
        ASSERT_FALSE (game.isVisible());
    }
}
