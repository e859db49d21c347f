#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>
#include <vector>

// The painted backdrop of a sound page: backdrop, heading band and the framed
// sections the page's controls sit in. It only paints and never takes clicks.
class KorvanePageBackground : public juce::Component
{
public:
    struct SectionFrame
    {
        juce::Rectangle<int> bounds;
        juce::String title;
        juce::String caption;
        int accentKind = 0; // 1-7 accents 1-7, anything else accent 0
        bool highlighted = false;
        // Width kept free at the end of the header row for a control placed
        // there, so the title (mirrored in a right-to-left language) stays clear of it.
        int headerEndInset = 0;
    };

    // A radial glow laid over the heading band, centred at (centreX x width,
    // centreY) and fading to nothing at (edgeX x width, edgeY).
    struct Glow
    {
        float centreX = 0.5f, centreY = 0.0f, edgeX = 1.0f, edgeY = 0.0f;
        int accentIndex = 0; // 0-7
        float alpha = 0.0f;
    };

    KorvanePageBackground();

    void setHeading (const juce::String& newTitle, const juce::String& newSubtitle);
    void setSections (std::vector<SectionFrame> frames);
    const std::vector<SectionFrame>& getSections() const noexcept { return sections; }
    // The accent of the backdrop's glow: a palette accent 0-7, or -1 for the
    // one the title gives (pageAccentColour). A page whose accent follows what
    // it edits sets it.
    void setAccentIndex (int index);
    void setGlow (std::optional<Glow> newGlow);
    // Under a look-and-feel of another class the backdrop is painted in the
    // default theme when this is on, else not at all.
    void setPaintsWithoutProductLookAndFeel (bool shouldPaint);
    void paint (juce::Graphics& g) override;
    void visibilityChanged() override;

private:
    void paintBackdrop (juce::Graphics& g);

    juce::String title, subtitle;
    std::vector<SectionFrame> sections;
    int accentIndex = -1;
    std::optional<Glow> glow;
    bool paintsWithoutProductLookAndFeel = false;

    // The backdrop is gradients over the whole page, the most expensive part
    // of a page's paint, and changes only with size, scale, theme, language,
    // text size, heading, accent, glow and sections: it is drawn once into this image and
    // blitted. A hidden page gives its image up.
    juce::Image cached;
    juce::String cachedKey;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KorvanePageBackground)
};

// The backdrop of every drawer: shadowed, rounded body with a faint accent glow.
class KorvaneDrawerBackground : public juce::Component
{
public:
    KorvaneDrawerBackground();
    void paint (juce::Graphics& g) override;
};

// Five cells ATTACK ... RELEASE; the envelope's current stage is lit and shows
// its progress. The editor's refresh writes the fields.
class KorvaneEnvelopeActivity : public juce::Component
{
public:
    float level = 0.0f;
    float progress = 0.0f;
    int stage = 0; // 1 attack, 2 hold, 3 decay, 4 sustain, 5 release, else none
    bool active = false;

    void paint (juce::Graphics& g) override;
};
