/*
 * Draws two surfaces of stacked lines, the oscillators' wavetable source and a short history of
 * the measured output, and keeps them up to date with the engine. A timer drives tick(), which
 * reads one snapshot, compares it with the copies held in members and asks for a repaint when
 * something differs. paint() then works from those copies and does not read the engine's snapshot
 * again. A change to the source also sets sourceImageDirty, which makes drawCachedSource() render
 * its picture anew; a new output row does not, because the output surface is drawn directly at
 * each paint.
 */
#include "editor/home/live/SurfaceLiveTest.h"

#include "editor/EditorVisibility.h"
#include "engine/SynthEngine.h"
#include "engine/sources/TableSampling.h"
#include "engine/sources/WavetableBank.h"
#include "processor/KorvaneAudioProcessor.h"
#include "ui/KorvaneLookAndFeel.h"
#include "ui/PictureCopy.h"
#include "ui/TextHelpers.h"
#include "ui/Translate.h"

#include <cmath>

namespace kvane::ui
{
namespace
{
constexpr int intervalsMs[] { 125, 67, 33, 17, 8 }; // by visual quality 0-4
// This is longer than two ticks at the slowest pace of 125 ms, so one tick without a new frame
// does not end the live state.
constexpr double staleMs = 300.0;
const juce::Colour background (8, 17, 24);
const juce::Colour frameColour (0xff1e4254);
const juce::Colour legendColour (0xff9ab9c7);
// Indexed by the same oscillator number, 0 to 3, that tick() uses for the banks, positions and
// phases.
const char* const positionIds[] { "wavetablePosition", "osc2WavetablePosition", "osc3WavetablePosition", "osc4WavetablePosition" };

// Gives the value in the parameter's own units, or 0 when the tree has no parameter with that ID.
float plainValue (juce::AudioProcessorValueTreeState& tree, const char* id)
{
    auto* p = tree.getParameter (id);
    return p != nullptr ? p->convertFrom0to1 (p->getValue()) : 0.0f;
}

ThemePalette paletteOf (const juce::Component& c)
{
    const auto* lookAndFeel = dynamic_cast<const KorvaneLookAndFeel*> (&c.getLookAndFeel());
    return lookAndFeel != nullptr ? lookAndFeel->getPalette() : themePalette (0);
}
} // namespace

SurfaceLiveTest::SurfaceLiveTest (KorvaneAudioProcessor& p) : processor (p)
{
    // Held as a function so that the source of the snapshots can be replaced; tick() also copes
    // with an empty one.
    readSnapshot = [this] { return processor.getEngine().readUiSnapshot(); };
    setOpaque (true); // its paint fills every pixel: the page under it is not painted with it
    startTimer (intervalsMs[2]); // until the first tick on screen sets the pace of the visual quality
}

SurfaceLiveTest::~SurfaceLiveTest() { stopTimer(); }

std::unique_ptr<SurfaceLiveTest> createSurfaceLiveTest (KorvaneAudioProcessor& processor)
{
    auto view = std::make_unique<SurfaceLiveTest> (processor);
    view->setComponentID ("surface.liveTest.content");
    view->setSize (1040, 540);
    // Mode 2 shows both surfaces side by side under a heading. Mode 0 shows the source alone, and
    // other values the output alone.
    view->displayMode = 2;
    return view;
}

void SurfaceLiveTest::timerCallback()
{
    // The timer runs for the view's whole life and a tick does nothing while
    // the view or any parent is hidden. Stopping it there would need every
    // parent that shows again (a page switch, a host's tab) to restart it,
    // and a hidden parent tells its children nothing.
    if (kvane::editor::isVisibleInHierarchy (*this))
        tick();
}

// Returns whether a repaint was asked for. The order matters: the quality comes first because
// quality 0 rules out new frames, and the live state comes next because it decides whether the
// snapshot or the parameters supply the values compared after it.
bool SurfaceLiveTest::tick()
{
    bool changed = false;
    const int q = juce::jlimit (0, 4, processor.getUiVisualQuality());
    if (q != lastQuality)
    {
        sourceImageDirty = changed = true;
        lastQuality = q;
    }

    const auto snapshot = readSnapshot ? readSnapshot() : kvane::SceneEvaluationState {};
    const double now = clock ? clock() : juce::Time::getMillisecondCounterHiRes();
    // Sequence 0 counts as no frame, and an unchanged sequence is the frame already taken.
    const bool newFrame = q > 0 && snapshot.sequence != 0 && snapshot.sequence != lastSerial;
    // newFrame is tested on its own because lastFrameMs is updated further down. Without it, the
    // first frame after a long silence would still be judged by the old time and look stale.
    const bool nowLive = snapshot.sequence != 0 && snapshot.activeVoiceCount > 0 && q >= 1
                         && (newFrame || now - lastFrameMs <= staleMs);
    if (nowLive != live)
    {
        live = nowLive;
        sourceImageDirty = changed = true;
    }

    auto& tree = processor.getParameterTree();
    SculptWeights weights {};
    float x, y;
    if (live)
    {
        for (size_t i = 0; i < 4; ++i)
            weights[i] = snapshot.sculptWeights[i];
        x = snapshot.displayVectorX;
        y = snapshot.displayVectorY;
    }
    else
    {
        // With no live voice the picture comes from the parameters. Modes 1 to 4 each fill one
        // weight and any other mode leaves them all at 0: mode 2 with an amount of 40 gives 0,
        // 0.4, 0, 0.
        const int mode = juce::roundToInt (plainValue (tree, "vectorSculptMode"));
        if (mode >= 1 && mode <= 4)
            weights[(size_t) mode - 1] = juce::jlimit (0.0f, 1.0f, plainValue (tree, "vectorSculptAmount") / 100.0f);
        x = plainValue (tree, "vectorX") / 100.0f;
        y = plainValue (tree, "vectorY") / 100.0f;
    }
    x = juce::jlimit (0.0f, 1.0f, x);
    y = juce::jlimit (0.0f, 1.0f, y);
    // Bilinear weights, one per oscillator, which add up to 1; the clamp above keeps them from
    // going negative. x = 0.25 and y = 0.5 give 0.375, 0.125, 0.375 and 0.125.
    const std::array<float, 4> corners { (1.0f - x) * y, x * y, (1.0f - x) * (1.0f - y), x * (1.0f - y) };
    const int nowAtmosphere = processor.getUiVectorAtmosphere();
    if (weights != sculptWeights || corners != cornerWeights || nowAtmosphere != atmosphere)
    {
        sculptWeights = weights;
        cornerWeights = corners;
        atmosphere = nowAtmosphere;
        sourceImageDirty = changed = true;
    }

    for (int k = 0; k < 4; ++k)
    {
        auto bank = processor.getOscillatorWavetableBank (k);
        const float position = live ? snapshot.wavetablePositions[(size_t) k] : plainValue (tree, positionIds[k]) / 100.0f;
        // The phase is held at 0 without a live voice, so the static source stands still.
        const float phase = live ? snapshot.oscillatorPhases[(size_t) k] : 0.0f;
        if (position != positions[(size_t) k] || phase != phases[(size_t) k] || bank != banks[(size_t) k])
        {
            positions[(size_t) k] = position;
            phases[(size_t) k] = phase;
            banks[(size_t) k] = std::move (bank);
            sourceImageDirty = changed = true;
        }
    }

    // Starting the timer again restarts its countdown, so that happens only when the pace differs.
    // A stopped timer stays stopped when tick() is called directly.
    if (isTimerRunning() && getTimerInterval() != intervalsMs[q])
        startTimer (intervalsMs[q]);

    if (newFrame)
    {
        lastSerial = snapshot.sequence;
        lastFrameMs = now;
        // Rows move one place towards index 0, so row 0 is the oldest and the last row the newest.
        // This runs for new frames only; reading the same snapshot twice adds no row.
        for (int r = 0; r + 1 < rows; ++r)
            outputHistory[(size_t) r] = outputHistory[(size_t) r + 1];
        std::copy (snapshot.scope.begin(), snapshot.scope.end(), outputHistory[rows - 1].begin());
        outputPeak = snapshot.outputPeak;
        historyCleared = false;
        changed = true;
    }
    // The history empties 300 ms after the last new frame (or at once with visuals off).
    if (! historyCleared && (q == 0 || now - lastFrameMs > staleMs))
    {
        // historyCleared makes this happen once per silence, so an idle view does not ask for a
        // repaint at each tick.
        for (auto& row : outputHistory)
            row.fill (0.0f);
        outputPeak = 0.0f;
        historyCleared = changed = true;
    }
    if (changed)
        repaint();
    return changed;
}

// The gain that lifts the largest sample in the history to 0.9, capped at 8 so that near silence
// stays small. A largest sample of 0.5 gives 1.8; 0.05 would give 18 and is held at 8. The floor
// of 0.01 avoids a division by zero for an empty history.
float SurfaceLiveTest::outputScale() const noexcept
{
    float largest = 0.0f;
    for (const auto& row : outputHistory)
        for (const float v : row)
            largest = std::max (largest, std::abs (v));
    return std::min (0.9f / std::max (0.01f, largest), 8.0f);
}

// The height of the source surface at a along the row and u down the rows, both 0 to 1. A row
// spans three cycles, and the phase shifts by 0.035 of a cycle from the first row to the last. The
// oscillators are blended by place: 0 and 1 at the left and right of the first row, 2 and 3 at
// those of the last. The middle of the first row is thus half of each of the first two.
float SurfaceLiveTest::sourceSample (float a, float u) const
{
    const double phase = 3.0 * a + 0.035 * u;
    std::array<float, 4> s {};
    for (size_t k = 0; k < 4; ++k)
    {
        // An empty slot plays the factory bank, so it draws it too.
        const auto& bank = banks[k] != nullptr ? *banks[k] : kvane::WavetableBank::getFactoryBank();
        // The sum can run past one cycle, so only its fractional part is looked up: 2.6 + 0.7 =
        // 3.3 reads the table at 0.3.
        const double p = phase + phases[k];
        s[k] = applySculptPreview (sampleTableLinear (bank, 6, p - std::floor (p), positions[k]), sculptWeights, cornerWeights[k]);
    }
    return ((1.0f - a) * s[0] + a * s[1]) * (1.0f - u) + ((1.0f - a) * s[2] + a * s[3]) * u;
}

void SurfaceLiveTest::paint (juce::Graphics& g)
{
    g.fillAll (background);
    auto area = getLocalBounds();
    if (displayMode == 2)
    {
        area = area.reduced (18);
        g.setColour (juce::Colours::white);
        g.setFont (18.0f);
        drawLocalisedFittedText (g, "SURFACE LAB / LIVE SOURCE + OUTPUT", area.removeFromTop (std::min (area.getHeight(), 30)),
                                 juce::Justification::centredLeft, 1, 0.72f);
        g.setColour (legendColour);
        g.setFont (12.0f);
        const auto legend = area.removeFromTop (std::min (area.getHeight(), 25));
        if (lastQuality > 0)
            drawLocalisedFittedText (g, "Left: current WT position and oscillator phase. Right: measured output history after filters and FX.",
                                     legend, juce::Justification::centredLeft, 1, 0.72f);
        else
            drawLocalisedFittedText (g, "VISUALS OFF - enable a quality mode in Tools", legend, juce::Justification::centredLeft, 1, 0.72f);
        // Both halves are equal with a 16 px gap: a view 1040 px wide has 1004 px inside its
        // margins and gives each surface 494 px. In a very narrow view half turns negative, hence
        // the floor of 0 below.
        const int half = std::min ((area.getWidth() - 16) / 2, area.getWidth());
        const auto left = area.removeFromLeft (std::max (half, 0));
        drawCachedSource (g, left);
        area.removeFromLeft (std::min (16, area.getWidth()));
        drawWaveSurface (g, area, true);
        return;
    }
    g.setFont (12.0f);
    area = area.reduced (4);
    if (displayMode == 0)
        drawCachedSource (g, area);
    else
        drawWaveSurface (g, area, true);
}

void SurfaceLiveTest::drawCachedSource (juce::Graphics& g, juce::Rectangle<int> area)
{
    // Kept at the screen's pixel scale over the whole screen pixels the area
    // touches, and copied pixel for pixel: it shows what drawing it directly would.
    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto pixels = (area.toFloat() * scale).getSmallestIntegerContainer();
    // Written as a negated comparison so that a NaN scale is caught too. An empty area or one
    // beyond 8192 pixels on a side is drawn directly and leaves the kept picture alone.
    if (! (scale > 0.0f) || pixels.isEmpty() || pixels.getWidth() > 8192 || pixels.getHeight() > 8192)
    {
        drawWaveSurface (g, area, false);
        return;
    }
    // Position counts as well as size, because the picture is drawn for exactly these screen
    // pixels and a shift by a fraction of a pixel would change it.
    if (sourceImageDirty || ! sourceImage.isValid() || sourcePixels != pixels || sourceScale != scale)
    {
        sourceImage = juce::Image (juce::Image::ARGB, pixels.getWidth(), pixels.getHeight(), true);
        juce::Graphics ig (sourceImage);
        // Scales to screen pixels, then moves the area's corner to the image's origin: at scale 2
        // an area starting at x = 18 has its pixels start at 36, and they land in column 0.
        ig.addTransform (juce::AffineTransform::scale (scale).translated ((float) -pixels.getX(), (float) -pixels.getY()));
        ig.setFont (12.0f);
        drawWaveSurface (ig, area, false);
        sourceImageDirty = false;
        sourcePixels = pixels;
        sourceScale = scale;
        ++sourceRenders;
    }
    kvane::ui::copyPictureWithinClip (g, sourceImage, pixels.getPosition(), scale);
}

void SurfaceLiveTest::drawWaveSurface (juce::Graphics& g, juce::Rectangle<int> area, bool output)
{
    const auto palette = paletteOf (*this);
    g.setColour (frameColour);
    g.drawRoundedRectangle (area.toFloat(), 5.0f, 1.0f);

    auto inner = area;
    g.setColour (juce::Colours::white);
    g.setFont (12.0f);
    const auto titleArea = inner.removeFromTop (std::min (inner.getHeight(), 23));
    if (output)
        drawLocalisedFittedText (g, "LIVE OUTPUT", titleArea, juce::Justification::centred, 1, 0.72f);
    else
        drawLocalisedFittedText (g, "LIVE SOURCE", titleArea, juce::Justification::centred, 1, 0.72f);
    g.setColour (legendColour);
    const auto status = inner.removeFromBottom (std::min (inner.getHeight(), 20));
    if (output)
    {
        // A peak of 1 reads 0.0 dB and 0.5 reads -6.0 dB. Zero has no logarithm, so it shows the
        // -90 dB floor.
        const float dB = outputPeak > 0.0f ? std::max (20.0f * std::log10 (outputPeak), -90.0f) : -90.0f;
        const auto text = translate ("Post FX / peak") + " " + juce::String (dB, 1) + " dB";
        drawScaledFittedText (g, text, status, juce::Justification::centred, 1, 0.72f); // catalogue: the words are translated above
    }
    else if (live)
        drawLocalisedFittedText (g, "WT modulation + oscillator phase", status, juce::Justification::centred, 1, 0.72f);
    else
        drawLocalisedFittedText (g, "Static source / no active voice", status, juce::Justification::centred, 1, 0.72f);

    const auto plot = inner.reduced (8).toFloat();
    if (plot.isEmpty())
        return;
    // Limits the clip to this scope, so that a surface drawn afterwards with the same context is
    // not cut to this plot.
    juce::Graphics::ScopedSaveState clip (g);
    g.reduceClipRegion (plot.toNearestInt());
    // One gain serves the whole history, so its rows keep their heights relative to each other.
    // Source rows do not use it.
    const float scale = outputScale();
    const bool glow = lastQuality > 0 && (atmosphere & 1) != 0;
    for (int i = 0; i < rows; ++i)
    {
        const float u = (float) i / (float) (rows - 1);
        juce::Path row;
        for (int j = 0; j < points; ++j)
        {
            const float a = (float) j / (float) (points - 1);
            const float w = juce::jlimit (-1.0f, 1.0f, output ? scale * outputHistory[(size_t) i][(size_t) j] : sourceSample (a, u));
            // Each row takes 0.84 of the width, starting at 0.12 for the first row and 0.04 for
            // the last, so the stack leans to the left as it comes down. Baselines run from 0.23
            // to 0.81 of the height and a full-scale sample moves the line by 0.16, which keeps
            // the points between 0.07 and 0.97.
            const juce::Point<float> point (plot.getX() + plot.getWidth() * ((0.5f - u) * 0.08f + 0.08f + 0.84f * a),
                                            plot.getY() + plot.getHeight() * (0.23f + 0.58f * u - 0.16f * w));
            if (j == 0)
                row.startNewSubPath (point);
            else
                row.lineTo (point);
        }
        // Opacity rises with u from 0.4 to 0.9 at the ends of the gradient, so in the output
        // surface the newest row is the strongest.
        juce::ColourGradient gradient (palette.accent0.withAlpha (0.4f + 0.5f * u), plot.getX(), 0.0f,
                                       palette.accent2.withAlpha (0.4f + 0.5f * u), plot.getRight(), 0.0f, false);
        gradient.addColour (0.42, palette.accent4.withAlpha (0.5f + 0.4f * u));
        gradient.addColour (0.68, palette.accent1.withAlpha (0.5f + 0.4f * u));
        g.setGradientFill (gradient);
        if (glow)
        {
            g.setOpacity (0.08f);
            g.strokePath (row, juce::PathStrokeType (14.0f));
            g.setOpacity (0.12f);
            g.strokePath (row, juce::PathStrokeType (6.0f));
        }
        // The glow strokes lower the opacity of the same fill, so it must return to 1 before the
        // line itself is drawn.
        g.setOpacity (1.0f);
        g.strokePath (row, juce::PathStrokeType (1.2f));
    }
}
} // namespace kvane::ui
