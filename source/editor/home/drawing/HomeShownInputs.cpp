// What the views of HOME that move with the sound are drawn from, in steps of
// what shows on the screen: the refresh repaints a view only when these moved
// (ShownInputs.h). A step is half a device pixel of the view's own geometry:
// a phase moves a trace across its width, a level lifts a dot across its
// plot. A colour's alpha shows in 255 steps.

#include "editor/home/KorvaneDashboard.h"

#include "editor/home/drawing/ModulationShapePoints.h"
#include "editor/home/drawing/VectorAtmosphere.h"
#include "ui/OscillatorCardTraces.h"

#include <cmath>

namespace
{
constexpr double alphaStep = 0.5 / 255.0;
}

float KorvaneDashboard::devicePixel() const
{
    double scale = juce::Component::getApproximateScaleFactorForComponent (this);
    if (auto* peer = getPeer())
        scale *= peer->getPlatformScaleFactor();
    return (float) (1.0 / std::max (scale, 0.25));
}

kvane::home::VisibleInputs KorvaneDashboard::previewInputs (int n) const
{
    n = juce::jlimit (0, 3, n);
    const auto engine = oscillatorEngineCache[(size_t) n];
    const auto values = previewValues (n, engine);
    const double width = std::max (1.0f, kvane::ui::oscillatorTraceArea (previewArea (n)).getWidth());
    const double half = 0.5 * devicePixel();
    kvane::home::VisibleInputs inputs;
    inputs.exactly (engine).exactly (values.paused).exactly (values.quality).exactly (refresh.banks[(size_t) n].get());
    // The phase is a cycle's fraction: the trace slides by phase x width.
    // Wrapped at 1, a phase just past it slides back to the start.
    inputs.within (values.phase, half / width).within (values.position, 1.0 / 2048.0).within (values.audibility, alphaStep)
        .within (values.level, alphaStep).within (values.cornerWeight, 1.0 / 1024.0);
    for (const float w : values.sculpt)
        inputs.within (w, 1.0 / 1024.0);
    return inputs;
}

kvane::home::VisibleInputs KorvaneDashboard::exactPreviewInputs (int n, const PreviewValues& values) const
{
    // In steps a sixteenth of the visible ones: what lies within one draws
    // the same pixels, and a value that creeps toward its rest (a level
    // falling away) ends in one step, not in a new value every tick.
    n = juce::jlimit (0, 3, n);
    const double width = std::max (1.0f, kvane::ui::oscillatorTraceArea (previewArea (n)).getWidth());
    const double fine = 1.0 / 16.0, half = 0.5 * devicePixel();
    kvane::home::VisibleInputs inputs;
    inputs.exactly (values.paused).exactly (values.quality).exactly (refresh.banks[(size_t) n].get());
    inputs.rounded (values.phase, fine * half / width).rounded (values.position, fine / 2048.0).rounded (values.audibility, fine * alphaStep)
        .rounded (values.level, fine * alphaStep).rounded (values.cornerWeight, fine / 1024.0);
    for (const float w : values.sculpt)
        inputs.rounded (w, fine / 1024.0);
    return inputs;
}

kvane::home::VisibleInputs KorvaneDashboard::graphInputs (int f) const
{
    const auto values = filterCurveValues (f);
    const auto& in = values.inputs;
    const auto& type = in.filterType;
    // The response spans the ten octaves from 20 Hz to 20 kHz across the plot.
    const double octaves = std::max (1.0, (double) graphArea (f).getWidth() - 12.0) / 10.0;
    const double octaveStep = 0.5 * devicePixel() / octaves;
    kvane::home::VisibleInputs inputs;
    inputs.exactly ((int) type.family).exactly (type.response).exactly (type.legacyModel).exactly (type.steepSlope).exactly (type.menuItemId)
        .exactly (in.vowelA).exactly (in.vowelB).exactly (values.paused).exactly (values.live);
    inputs.within (in.vowelMorph, 1.0 / 1024.0).within (in.formantShift, 1.0 / 64.0).within (in.resonance, 1.0 / 1024.0)
        .within (std::log2 (std::max (values.cutoffs.left, 1.0)), octaveStep)
        .within (std::log2 (std::max (values.cutoffs.right, 1.0)), octaveStep);
    return inputs;
}

kvane::home::VisibleInputs KorvaneDashboard::modulationStageInputs() const
{
    // Only the newest voice's stage moves over the card's picture: its line
    // along the outline, its dot at the level, and the level in whole percent.
    kvane::home::VisibleInputs inputs;
    inputs.exactly (selectedModulationSource).exactly (refresh.live);
    if (! refresh.live)
        return inputs;
    const auto stage = kvane::home::drawing::newestVoiceEnvelopeStage (selectedModulationSource, refresh.snapshot.envelopes);
    inputs.exactly (stage.has_value());
    if (! stage.has_value())
        return inputs;
    const auto m = layout.modulationCard();
    const double half = 0.5 * devicePixel();
    const float level = std::clamp (stage->level, 0.0f, 1.0f);
    inputs.exactly ((int) stage->stage).exactly (juce::roundToInt (level * 100.0f));
    inputs.within (stage->progress, half / std::max (1, m.getWidth() - 174)).within (level, half / std::max (1, m.getHeight() - 138));
    return inputs;
}

kvane::home::VisibleInputs KorvaneDashboard::soundDnaInputs() const
{
    const auto curve = soundDnaCurve();
    kvane::home::VisibleInputs inputs;
    inputs.exactly (curve.autoScale).exactly (paintVisualQuality());
    const double step = 0.5 * devicePixel() / soundDnaHeight;
    for (const float v : curve.values)
        inputs.rounded (v, step);
    return inputs;
}

kvane::home::VisibleInputs KorvaneDashboard::cornerInputs (juce::Point<float> corner) const
{
    // The halo's arcs turn with the animation clock about a ring of radius
    // 18 (22 in Durov Uver), drawn on its steps (haloClock); its glow follows
    // the voice level.
    kvane::home::VisibleInputs inputs;
    inputs.exactly (corner.x).exactly (corner.y).exactly (dreamWave).exactly (juce::roundToInt (255.0f * kvane::home::haloGlowAlpha (refresh.glow)));
    inputs.exactly (haloClock());
    return inputs;
}

double KorvaneDashboard::haloClock() const
{
    const double radius = (dreamWave ? 22.0 : 18.0) + 0.7;
    const double step = 0.5 * devicePixel() / radius;
    return step > 0.0 ? step * std::round (refresh.phase / step) : refresh.phase;
}
