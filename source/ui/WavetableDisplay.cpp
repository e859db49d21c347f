#include "ui/WavetableDisplay.h"

#include "engine/sources/WavetableBank.h"
#include "ui/CountTexts.h"
#include "ui/DrawingHelpers.h"
#include "ui/LanguageTypography.h"
#include "ui/ParameterBinding.h"
#include "engine/sources/TableSampling.h"
#include "ui/TextHelpers.h"
#include "ui/Translate.h"

#include <cmath>

namespace
{
// The ninth of a frame's eleven levels: smooth enough for a small picture.
constexpr int displayMipLevel = 8;

float sampleBank (const kvane::WavetableBank& bank, float position, double phase)
{
    return kvane::ui::sampleTableLinear (bank, displayMipLevel, phase, position);
}
} // namespace

WavetableDisplay::WavetableDisplay (juce::Slider* slider, BankSource source)
    : positionSlider (slider), bankSource (std::move (source))
{
    startTimerHz (30);
}

WavetableDisplay::~WavetableDisplay()
{
    stopTimer();
    shownBank.reset();
    referenceLabel = nullptr;
    referenceWave = nullptr;
    bankSource = nullptr;
}

void WavetableDisplay::visibilityChanged()
{
    if (! isVisible())
    {
        stopTimer();
        return;
    }
    lastPosition = lastPolled = -1.0;
    shownLabel.clear();
    startTimerHz (30);
}

double WavetableDisplay::currentPosition() const
{
    return positionSlider != nullptr ? kvane::ui::effectiveSliderValue (*positionSlider) : 0.0;
}

void WavetableDisplay::timerCallback()
{
    if (! isShowing())
        return;
    // A reference wave is drawn again only when its label or its samples
    // changed: an engine that stands still asks for nothing.
    if (auto label = referenceLabel ? referenceLabel() : juce::String(); label.isNotEmpty())
    {
        auto wave = referenceWave ? referenceWave() : std::array<float, 256> {};
        if (label != shownLabel || wave != shownWave)
        {
            shownLabel = std::move (label);
            shownWave = wave;
            repaint();
        }
        return;
    }
    if (shownLabel.isNotEmpty())
    {
        // Back from a reference wave: the table is drawn again whatever its position.
        shownLabel.clear();
        lastPosition = -1.0;
    }
    const double position = currentPosition();
    auto bank = bankSource ? bankSource() : nullptr;
    // A position that crept on by less than the picture shows (a vector that
    // drifts with no note moves it by a hundredth of a percent a tick) keeps
    // the picture of the position shown, which paint draws. Once it rests
    // (two polls alike), it is drawn where it stands, as a fresh display draws it.
    const bool resting = position == lastPolled;
    lastPolled = position;
    if (lastPosition < 0.0 || std::isnan (position) || std::isnan (lastPosition) || bank != shownBank
        || (position != lastPosition && (resting || showsDifferently (lastPosition, position))))
    {
        lastPosition = position;
        shownBank = std::move (bank);
        repaint();
    }
}

WavetableDisplay::Plot WavetableDisplay::plot() const
{
    const auto b = getLocalBounds().toFloat().reduced (8.0f).withSize (juce::jmax (0.0f, (float) getWidth() - 16.0f),
                                                                       juce::jmax (0.0f, (float) getHeight() - 16.0f));
    Plot p;
    p.box = b;
    p.x = b.getX() + 12.0f;
    p.top = b.getY() + 28.0f;
    p.width = juce::jmax (b.getWidth() - 24.0f, 0.0f);
    p.height = juce::jmax (juce::jmax (juce::jmax (b.getHeight() - 24.0f, 0.0f) - 16.0f, 0.0f) - 10.0f, 0.0f);
    return p;
}

bool WavetableDisplay::showsDifferently (double fromPercent, double toPercent) const
{
    // Half a device pixel, as for the knobs: what moves less is drawn within
    // the pixels the old picture lit.
    double scale = juce::Component::getApproximateScaleFactorForComponent (this);
    if (auto* peer = getPeer())
        scale *= peer->getPlatformScaleFactor();
    const double least = 0.5 / juce::jmax (scale, 1.0e-3);
    const auto p = plot();
    const float u0 = juce::jlimit (0.0f, 1.0f, (float) fromPercent / 100.0f);
    const float u1 = juce::jlimit (0.0f, 1.0f, (float) toPercent / 100.0f);
    if (u0 == u1)
        return false;
    // The position bar's end, and the slices' tint (0.12 of alpha over the whole travel).
    if (std::abs (u1 - u0) * p.width >= least || std::abs (u1 - u0) * 0.12f * 255.0f >= 1.0f)
        return true;
    // The current wave, point by point.
    const auto& bank = shownBank != nullptr ? *shownBank : kvane::WavetableBank::getFactoryBank();
    for (int m = 0; m < 384; ++m)
        if (std::abs (sampleBank (bank, u1, m / 383.0) - sampleBank (bank, u0, m / 383.0)) * p.height * 0.42f >= least)
            return true;
    return false;
}

juce::String WavetableDisplay::headerText (int frames)
{
    return kvane::ui::translate ("WAVETABLE") + "  /  " + kvane::ui::translateCount (frames, "%1 FRAME", "%1 FRAMES");
}

void WavetableDisplay::paint (juce::Graphics& g)
{
    const auto background = findColour (juce::TextEditor::backgroundColourId);
    const auto line = findColour (juce::ComboBox::outlineColourId);
    const auto accent = findColour (juce::Slider::thumbColourId);

    const auto frame = plot();
    const auto b = frame.box;
    const float px = frame.x, top = frame.top, pw = frame.width, ph = frame.height;
    const float cy = top + ph / 2.0f;
    const auto header = juce::Rectangle<float> (px, b.getY() + 5.0f, pw,
                                                juce::jmin (juce::jmax (b.getHeight() - 10.0f, 0.0f), 16.0f))
                            .toNearestInt();

    g.setColour (background);
    g.fillRoundedRectangle (b, 8.0f);
    g.setColour (line);
    g.drawRoundedRectangle (b, 8.0f, 1.0f);

    g.setFont (kvane::ui::fontForLanguage (9.0f, juce::Font::bold));
    const auto drawHeader = [&] (const juce::String& translated) {
        g.setColour (accent.withAlpha (0.65f));
        kvane::ui::drawLocalisedText (g, kvane::ui::asShown (translated), header, juce::Justification::centredLeft);
    };

    const auto label = referenceLabel ? referenceLabel() : juce::String();
    if (referenceLabel && referenceWave && label.isNotEmpty())
    {
        drawHeader (kvane::ui::translateWithArgs ("%1 / REFERENCE WAVE", { label }));
        g.setColour (line.withAlpha (0.3f));
        for (int i = 1; i <= 3; ++i)
            g.drawHorizontalLine ((int) (top + ph * 0.25f * (float) i), px, px + pw);
        const auto samples = referenceWave();
        juce::Path wave;
        for (int i = 0; i < 256; ++i)
        {
            const juce::Point<float> pt (px + (float) i * pw / 255.0f, cy - ph * samples[(size_t) i] * 0.35f);
            i == 0 ? wave.startNewSubPath (pt) : wave.lineTo (pt);
        }
        kvane::ui::strokeGlowPath (g, wave, accent, 1.7f);
        return;
    }

    g.setColour (line.withAlpha (0.65f));
    g.drawHorizontalLine ((int) std::round (cy), px, px + pw);

    // The effective position as last polled (the wave the listener hears),
    // so that a part painted later draws what the rest of the picture shows;
    // a display that has not polled (not on screen) reads it now.
    const double polled = lastPosition >= 0.0 || std::isnan (lastPosition) ? lastPosition : currentPosition();
    const float u = juce::jlimit (0.0f, 1.0f, (float) polled / 100.0f);
    const auto& bank = shownBank != nullptr ? *shownBank : kvane::WavetableBank::getFactoryBank();
    drawHeader (headerText (bank.getNumFrames()));

    g.setColour (line.withAlpha (0.22f));
    for (int i = 1; i <= 7; ++i)
        g.drawVerticalLine ((int) (px + pw * 0.125f * (float) i), top, top + ph);

    for (int j = 6; j >= 0; --j)
    {
        const float t = (float) j / 6.0f;
        const float offset = (float) (j - 3) * 4.0f;
        juce::Path slice;
        for (int m = 0; m < 128; ++m)
        {
            const juce::Point<float> pt (px + (float) m * pw / 127.0f,
                                         cy + offset - sampleBank (bank, t, m / 127.0) * ph * 0.27f);
            m == 0 ? slice.startNewSubPath (pt) : slice.lineTo (pt);
        }
        g.setColour (accent.withAlpha (0.12f + 0.12f * (1.0f - std::abs (t - u))));
        g.strokePath (slice, juce::PathStrokeType (0.9f));
    }

    juce::Path wave;
    for (int m = 0; m < 384; ++m)
    {
        const juce::Point<float> pt (px + (float) m * pw / 383.0f, cy - sampleBank (bank, u, m / 383.0) * ph * 0.42f);
        m == 0 ? wave.startNewSubPath (pt) : wave.lineTo (pt);
    }
    auto area = wave;
    area.lineTo (px + pw, cy);
    area.lineTo (px, cy);
    area.closeSubPath();
    g.setGradientFill (juce::ColourGradient (accent.withAlpha (0.13f), 0.0f, top, accent.withAlpha (0.0f), 0.0f, cy, false));
    g.fillPath (area);
    kvane::ui::strokeGlowPath (g, wave, accent, 1.7f);

    const float e = juce::jmax (b.getHeight() - 14.0f, 0.0f);
    const float bh = juce::jmin (e, 2.0f);
    const float barTop = b.getY() + 7.0f + e - bh;
    g.setColour (accent.withAlpha (0.12f));
    g.fillRect (juce::Rectangle<float> (px, barTop, pw, bh));
    g.setColour (accent.withAlpha (0.7f));
    g.fillRect (juce::Rectangle<float> (px, barTop, juce::jmax (u * pw, 0.0f), bh));
}
