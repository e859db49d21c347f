// The module visuals' cost per frame at 1.0: the editor's nineteen detail
// visuals at their page sizes with notes playing. "AllRepaint" paints every
// one (everything changed at once, the worst frame); "NotesPlayingFrame" is
// one refresh tick with the live vector position moving and the paint of
// what that tick asked to repaint; "UnchangedTick" is the refresh alone.

#include "editor/panels/KorvaneModuleVisual.h"
#include "processor/KorvaneAudioProcessor.h"
#include "ui/KorvaneLookAndFeel.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace
{
// Takes a plain value, such as 20 for detuneCents, and maps it to the 0 to 1 range the host
// notification expects. An id the tree doesn't have is skipped silently.
void setValue (KorvaneAudioProcessor& p, const juce::String& id, float value)
{
    if (auto* parameter = p.getParameterTree().getParameter (id))
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

struct Board : public juce::Component
{
    juce::ScopedJuceInitialiser_GUI gui;
    KorvaneAudioProcessor processor;
    KorvaneLookAndFeel lookAndFeel;
    // Owns the visuals; the component tree only refers to them. Declared after the processor and
    // look-and-feel, so they are destroyed before both.
    std::vector<std::unique_ptr<KorvaneModuleVisual>> visuals;
    // As large as the board, so each visual can be painted at its own position.
    juce::Image image { juce::Image::ARGB, 1500, 1100, true };

    Board()
    {
        setLookAndFeel (&lookAndFeel);
        setBounds (0, 0, 1500, 1100);
        setVisible (true);
        processor.prepareToPlay (48000.0, 512);
        for (const auto& [id, value] : { std::pair { "unisonVoices", 7.0f }, { "stereoSpread", 80.0f }, { "detuneCents", 20.0f },
                                         { "vectorMotionEnabled", 1.0f }, { "vectorMotionShape", 1.0f },
                                         { "vectorMotionDepthX", 50.0f }, { "osc1WarpMode", 2.0f }, { "osc1WarpAmount", 50.0f },
                                         { "lfo3WaveExtension", 2.0f }, { "filterRouting", 1.0f } })
            setValue (processor, id, value);

        // The nineteen of the detail pages, at the sizes they are shown at.
        add (0, 0, { 10, 10, 340, 260 });
        add (1, 0, { 360, 10, 340, 260 });
        add (2, 0, { 10, 280, 1480, 200 });
        for (int n = 0; n < 4; ++n)
            add (3, n, { 10 + 350 * n, 490, 340, 150 });
        add (4, 0, { 710, 10, 340, 180 });
        // Its bounds overlap several others; that does no harm, as paintVisual draws one visual at
        // a time.
        add (5, 0, { 0, 0, 1000, 540 });
        add (6, 0, { 1060, 10, 350, 260 });
        for (int n = 0; n < 4; ++n)
            add (7, n, { 10 + 350 * n, 830, 340, 110 });
        add (8, 0, { 10, 950, 640, 50 });
        for (int n = 0; n < 4; ++n)
            add (9, n, { 10 + 350 * n, 650, 340, 170 });

        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        for (const int note : { 48, 55, 60, 64 })
            midi.addEvent (juce::MidiMessage::noteOn (1, note, 0.9f), 0);
        // The one block processed here starts the four notes; the benchmarks process no more
        // audio.
        processor.processBlock (buffer, midi);
    }

    // Detaches the look-and-feel while it is still alive, since the member is destroyed before the
    // Component base.
    ~Board() override { setLookAndFeel (nullptr); }

    void add (int kind, int index, juce::Rectangle<int> bounds)
    {
        auto visual = std::make_unique<KorvaneModuleVisual> (processor, kind, index);
        visual->setBounds (bounds);
        addAndMakeVisible (*visual);
        visuals.push_back (std::move (visual));
    }

    void paintVisual (KorvaneModuleVisual& visual)
    {
        juce::Graphics g (image);
        // The origin moves first because the clip on the next line is given in the visual's own
        // coordinates.
        g.setOrigin (visual.getPosition());
        g.reduceClipRegion (visual.getLocalBounds());
        visual.paintEntireComponent (g, false);
    }
};

Board& board()
{
    static Board instance;
    return instance;
}
} // namespace

static void ModuleVisualsAllRepaint (benchmark::State& state)
{
    auto& b = board();
    for (auto _ : state)
        for (auto& visual : b.visuals)
            b.paintVisual (*visual);
}
BENCHMARK (ModuleVisualsAllRepaint)->Unit (benchmark::kMillisecond);

static void ModuleVisualsNotesPlayingFrame (benchmark::State& state)
{
    auto& b = board();
    kvane::SceneEvaluationState snapshot;
    snapshot.sequence = 1;
    int frame = 0;
    for (auto _ : state)
    {
        // Raised before each use, so the first refresh gets sequence 2 and no two frames share a
        // number.
        ++snapshot.sequence;
        ++frame;
        // Both coordinates stay within 0.2 to 0.8 and move at different rates; frame 1 gives about
        // 0.53 and 0.80.
        snapshot.displayVectorX = 0.5f + 0.3f * std::sin ((float) frame * 0.1f);
        snapshot.displayVectorY = 0.5f + 0.3f * std::cos ((float) frame * 0.13f);
        std::vector<int> before;
        // The request counts from before the refresh; a visual whose count differs afterwards
        // asked for a repaint, and only those are painted. This bookkeeping is part of the timed
        // frame.
        for (auto& visual : b.visuals)
            before.push_back (visual->getRepaintRequestCount());
        for (auto& visual : b.visuals)
            visual->refreshIfChanged (snapshot, true);
        for (size_t i = 0; i < b.visuals.size(); ++i)
            if (b.visuals[i]->getRepaintRequestCount() != before[i])
                b.paintVisual (*b.visuals[i]);
    }
}
BENCHMARK (ModuleVisualsNotesPlayingFrame)->Unit (benchmark::kMillisecond);

static void ModuleVisualsUnchangedTick (benchmark::State& state)
{
    auto& b = board();
    const kvane::SceneEvaluationState snapshot;
    // An untimed pass takes in the change from whatever snapshot an earlier benchmark left on the
    // shared board, so the timed passes repeat identical input.
    for (auto& visual : b.visuals)
        visual->refreshIfChanged (snapshot, false);
    for (auto _ : state)
        for (auto& visual : b.visuals)
            visual->refreshIfChanged (snapshot, false);
}
BENCHMARK (ModuleVisualsUnchangedTick)->Unit (benchmark::kMicrosecond);

// One visual of the nineteen (by its place in the list) painted alone.
static void ModuleVisualsOne (benchmark::State& state)
{
    auto& b = board();
    auto& visual = *b.visuals[(size_t) state.range (0)];
    for (auto _ : state)
        b.paintVisual (visual);
    // Labels the result with the visual's component ID, as the argument alone is just a list
    // position.
    state.SetLabel (visual.getComponentID().toStdString());
}
// The range includes both ends and must match the nineteen visuals the board adds, because the
// index is not checked.
BENCHMARK (ModuleVisualsOne)->DenseRange (0, 18)->Unit (benchmark::kMicrosecond);
