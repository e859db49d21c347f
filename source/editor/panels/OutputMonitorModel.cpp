#include "editor/panels/OutputMonitorModel.h"

#include "ui/Translate.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace kvane::editor::output
{
float barPosition (float db) noexcept { return std::clamp ((db + 60.0f) / 66.0f, 0.0f, 1.0f); }

juce::Rectangle<float> peakMarker (int channel, float db) noexcept
{
    return { 1052.0f + 492.0f * barPosition (db) - 1.0f, (float) (192 + 123 * channel), 2.0f, 30.0f };
}

juce::Rectangle<float> correlationMarker (float correlation) noexcept
{
    return { 1282.0f + 262.0f * std::clamp (correlation, -1.0f, 1.0f) - 3.0f, 502.0f, 6.0f, 21.0f };
}

namespace
{
// The pixels a mark drawn in the area touches, and one more on each side: an
// edge that falls on the repainted area's own edge is not antialiased the same
// as one within it.
juce::Rectangle<int> markerReach (juce::Rectangle<float> marks) noexcept { return marks.getSmallestIntegerContainer().expanded (1); }
} // namespace

juce::Rectangle<int> meterRowArea (int channel) noexcept
{
    const juce::Rectangle<int> readoutsAndBar { 1020, 157 + 123 * channel, 524, 66 };
    return readoutsAndBar.getUnion (markerReach (peakMarker (channel, -1000.0f).getUnion (peakMarker (channel, 1000.0f))));
}

juce::Rectangle<int> correlationRowArea() noexcept
{
    const juce::Rectangle<int> valueAndTrack { 1020, 463, 524, 62 };
    return valueAndTrack.getUnion (markerReach (correlationMarker (-1.0f).getUnion (correlationMarker (1.0f))));
}

bool peakVisible (const kvane::ui::MeterBallistics& m, int ch) noexcept
{
    const auto c = (size_t) ch;
    return m.peakDb[c] > -60.0f || (m.lastUpdate >= 0.0 && m.floorUntil[c] >= m.lastUpdate);
}

bool belowRange (const kvane::ui::MeterBallistics& m, int ch) noexcept
{
    return m.lastUpdate >= 0.0 && m.quietUntil[(size_t) ch] >= m.lastUpdate;
}

namespace
{
// A level with one decimal as it is read: a value that rounds to zero reads
// "0.0" from either side, never "-0.0" (a peak of exactly 0 dBFS leaves
// 0.0 dB of headroom).
juce::String oneDecimal (float value)
{
    const float rounded = std::round (value * 10.0f) / 10.0f;
    return juce::String (rounded == 0.0f ? 0.0f : rounded, 1);
}
} // namespace

bool hasSignal (const Analysis& a) noexcept { return std::max (a.rmsLeft, a.rmsRight) > 0.00001f; }

juce::String peakText (const kvane::ui::MeterBallistics& m, int ch, const juce::String& minusInfinity)
{
    if (peakVisible (m, ch))
        return oneDecimal (m.peakDb[(size_t) ch]);
    return belowRange (m, ch) ? juce::String ("< -60") : minusInfinity;
}

juce::String rmsText (float rms, const juce::String& minusInfinity)
{
    // The running mean of a silence decays for more than a minute before it
    // reaches zero: below the meter's range the figure would fall on, a tenth
    // of a decibel a refresh, with nothing left to hear. It reads as the peak
    // readout does there.
    if (rms >= 0.001f)
        return oneDecimal (20.0f * std::log10 (rms));
    return rms > 0.0f ? juce::String ("< -60") : minusInfinity;
}

HeadroomLine headroomLine (const kvane::ui::MeterBallistics& m)
{
    if (m.overload[0] || m.overload[1])
        return { kvane::ui::translatable ("OVERLOAD / CLICK CLEAR PEAKS"), true };
    if (peakVisible (m, 0) || peakVisible (m, 1))
    {
        float highest = -1000.0f;
        for (int ch = 0; ch < 2; ++ch)
            if (peakVisible (m, ch))
                highest = std::max (highest, m.peakDb[(size_t) ch]);
        return { kvane::ui::translate ("HEADROOM") + "   " + oneDecimal (-highest) + " dB", false };
    }
    if (belowRange (m, 0) || belowRange (m, 1))
        return { kvane::ui::translatable ("HEADROOM  -- / BELOW METER RANGE"), false };
    return { kvane::ui::translatable ("HEADROOM  -- / SILENCE"), false };
}

juce::String frequencyLabel (double hz)
{
    if (hz >= 1000.0)
        return juce::String (hz / 1000.0) + " kHz";
    return juce::String (hz) + " Hz";
}

int frequencyLabelX (double hz) noexcept
{
    return std::clamp (22 + (int) (884.0 * std::log10 (hz / 20.0) / 3.0), 52, 876);
}

juce::String gainCompensationText (bool finishOn, float gainMatchDb)
{
    return juce::String (finishOn ? gainMatchDb : 0.0f, 1) + " dB";
}

juce::Rectangle<int> finishStateArea() noexcept { return { 750, 118, 190, 24 }; }
juce::Rectangle<int> finishCurveCaption() noexcept { return { 52, 526, 884, 20 }; }
juce::Rectangle<int> frequencyLabelArea (double hz) noexcept { return { frequencyLabelX (hz), 707, 60, 22 }; }

juce::Rectangle<int> finishDialArea (int i) noexcept
{
    return { 50 + 220 * (i % 4), i < 4 ? 193 : 363, 184, 125 };
}

juce::Rectangle<int> finishRowCaption (int row) noexcept
{
    // Each caption ends 4 px above its row's dials, whose own captions fill
    // their top 16 px: a caption lower down runs into MONO BASS or WIDTH.
    return { 52, finishDialArea (row == 0 ? 0 : 4).getY() - 24, 840, 20 };
}

std::vector<juce::Rectangle<int>> finishTextAreas()
{
    const auto gain = gainCompensationRow();
    std::vector<juce::Rectangle<int>> areas { finishStateArea(), finishRowCaption (0), finishRowCaption (1), gain.caption, gain.value,
                                              finishCurveCaption() };
    for (const double hz : { 20.0, 180.0, 6000.0, 20000.0 })
        areas.push_back (frequencyLabelArea (hz));
    return areas;
}

std::vector<juce::Point<float>> finishCurve (float bodyDb, float airDb, double sampleRate, juce::Rectangle<float> r)
{
    const double sr = sampleRate > 0.0 ? sampleRate : 48000.0;
    const double twoPi = juce::MathConstants<double>::twoPi;
    const double aAir = 1.0 - std::exp (-twoPi * 6000.0 / sr);
    const double aBody = 1.0 - std::exp (-twoPi * 180.0 / sr);
    const double gBody = std::pow (10.0, bodyDb / 20.0), gAir = std::pow (10.0, airDb / 20.0);
    const float pxPerDb = r.getHeight() / 16.0f, centreY = r.getCentreY();

    std::vector<juce::Point<float>> points;
    points.reserve (240);
    for (int i = 0; i < 240; ++i)
    {
        const double f = 20.0 * std::pow (1000.0, (double) i / 239.0);
        const auto z = std::exp (std::complex<double> (0.0, -twoPi * f / sr));
        const auto lpAir = aAir / (1.0 - (1.0 - aAir) * z);
        const auto hpAir = 1.0 - lpAir;
        const auto lpBody = aBody / (1.0 - (1.0 - aBody) * z);
        const auto h = 1.0 + (gBody - 1.0) * lpBody + (gAir - 1.0) * hpAir;
        const float level = (float) (20.0 * std::log10 (std::max (std::abs (h), 0.001)));
        points.push_back ({ r.getX() + (float) i * r.getWidth() / 239.0f, centreY - level * pxPerDb });
    }
    return points;
}

bool typefaceDrawsCharacter (const juce::Font& font, juce::juce_wchar character)
{
    auto* face = font.getTypefacePtr().get();
    if (face == nullptr)
        return false;
    // An embedded face answers a character it lacks with its missing-glyph
    // box: the character is drawn only when its outline is another one.
    const auto outlineOf = [face] (juce::juce_wchar c)
    {
        juce::Array<int> glyphs;
        juce::Array<float> offsets;
        face->getGlyphPositions (juce::String::charToString (c), glyphs, offsets);
        juce::Path outline;
        if (glyphs.size() != 1 || ! face->getOutlineForGlyph (glyphs[0], outline))
            return juce::String();
        return outline.toString();
    };
    const auto drawn = outlineOf (character);
    return drawn.isNotEmpty() && drawn != outlineOf ((juce::juce_wchar) 0x10FFFD);
}

juce::String minusInfinityFor (const juce::Font& font)
{
    if (typefaceDrawsCharacter (font, (juce::juce_wchar) 0x2212) && typefaceDrawsCharacter (font, (juce::juce_wchar) 0x221E))
        return juce::String::fromUTF8 ("\xe2\x88\x92\xe2\x88\x9e");
    return "-inf";
}

CaptionValueRow gainCompensationRow() noexcept
{
    return { { 394, 122, 200, 22 }, { 600, 122, 140, 22 } };
}

CaptionValueRow stereoCorrelationRow() noexcept
{
    return { { 1020, 469, 390, 22 }, { 1420, 463, 124, 32 } };
}
} // namespace kvane::editor::output
