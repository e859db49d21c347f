/*
 * Draws the look-and-feel's button background and then one icon over it, taking the shape from
 * isReplay and the colour from isLit(). The replay variant ends after its triangle; the toggle
 * goes on to a speaker, its waves or strike-through, and the AUTO caption. The toggle's icon is
 * placed at fixed distances from the left edge, while its vertical positions follow the button's
 * centre.
 */
#include "editor/pages/wavetable/KorvaneAuditionButton.h"

#include "ui/KorvaneLookAndFeel.h"
#include "ui/LanguageTypography.h"
#include "ui/TextHelpers.h"

void KorvaneAuditionButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    getLookAndFeel().drawButtonBackground (g, *this, juce::Colours::transparentBlack, highlighted, down);
    const auto* lf = dynamic_cast<const KorvaneLookAndFeel*> (&getLookAndFeel());
    if (lf == nullptr)
        return;

    const auto& palette = lf->getPalette();
    const bool lit = isLit();
    g.setColour (lit ? palette.accent0 : palette.textMuted);
    const float cx = (float) getWidth() / 2.0f, cy = (float) getHeight() / 2.0f;

    if (isReplay)
    {
        juce::Path triangle;
        triangle.addTriangle (cx - 4.0f, cy - 7.0f, cx + 7.0f, cy, cx - 4.0f, cy + 7.0f);
        g.fillPath (triangle);
        return;
    }

    juce::Path speaker;
    speaker.startNewSubPath (12.0f, cy - 4.0f);
    speaker.lineTo (17.0f, cy - 4.0f);
    speaker.lineTo (23.0f, cy - 9.0f);
    speaker.lineTo (23.0f, cy + 9.0f);
    speaker.lineTo (17.0f, cy + 4.0f);
    speaker.lineTo (12.0f, cy + 4.0f);
    speaker.closeSubPath();
    g.fillPath (speaker);

    juce::Path sound;
    if (lit)
    {
        // JUCE measures arc angles in radians clockwise from twelve o'clock, so 0.45 to 2.7 is
        // centred near pi/2 and the waves bulge to the right, away from the speaker.
        sound.addCentredArc (22.0f, cy, 7.0f, 7.0f, 0.0f, 0.45f, 2.7f, true);
        sound.addCentredArc (22.0f, cy, 12.0f, 12.0f, 0.0f, 0.5f, 2.65f, true);
    }
    else
    {
        sound.startNewSubPath (11.0f, cy + 11.0f);
        sound.lineTo (33.0f, cy - 11.0f);
    }
    g.strokePath (sound, juce::PathStrokeType (1.7f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    g.setFont (kvane::ui::fontForLanguage (10.0f, juce::Font::bold));
    kvane::ui::drawLocalisedText (g, "AUTO", { 40, 0, getWidth() - 45, getHeight() }, juce::Justification::centred);
}
