/*
 * Lets tests drive and draw controls without a window. Events are built by hand to be passed
 * straight to a component's mouse methods, the fixture supplies real parameters for controls to
 * attach to, and two painted images can be compared to see whether a control's look changed. A
 * component must be given its size before it is painted, since the image takes its dimensions from
 * it.
 */
#pragma once

// Headless helpers for control tests: mouse events built by hand, a small
// parameter tree with an undo manager, and painting into images.

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "TestHelpers.h"

namespace kvane::test
{
// The target is both the event's component and its originator, so positions are in its own
// coordinates. The down position defaults to the origin, not to the position: an event at (30, 40)
// then reports a drag distance of 50. Pass it explicitly when the distance matters. Event and
// mouse-down share one time, so no time passes between them.
inline juce::MouseEvent mouseEvent (juce::Component& target, juce::Point<float> position,
                                    juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier,
                                    juce::Point<float> downPosition = {}, int clicks = 1, bool dragged = false)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &target, &target, now,
                             downPosition, now, clicks, dragged);
}

inline juce::ModifierKeys leftButton (bool shift = false)
{
    return juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier
                               | (shift ? juce::ModifierKeys::shiftModifier : 0));
}

// A processor with no audio that only carries a parameter tree.
struct TreeHost : public EmptyProcessor
{
    const juce::String getName() const override { return "TreeHost"; }
};

// Parameters shaped like the synth's: a gain in percent, an LFO rate, an
// envelope time, a bipolar amount and a choice.
struct ParameterTreeFixture
{
    TreeHost host;
    juce::UndoManager undo;
    // Declared last because it keeps references to the host and the undo manager: both must be
    // built before it and destroyed after it.
    juce::AudioProcessorValueTreeState tree { host, &undo, "T", makeLayout() };

    // Static because it runs while the fixture's members are still being initialised.
    static juce::AudioProcessorValueTreeState::ParameterLayout makeLayout()
    {
        juce::AudioProcessorValueTreeState::ParameterLayout layout;
        layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "gain", 1 }, "Gain",
                                                                 juce::NormalisableRange<float> (0.0f, 100.0f, 0.1f),
                                                                 50.0f));
        layout.add (std::make_unique<juce::AudioParameterFloat> (
            juce::ParameterID { "lfo1RateHz", 1 }, "Rate", juce::NormalisableRange<float> (0.01f, 20.0f, 0.01f),
            2.0f));
        layout.add (std::make_unique<juce::AudioParameterFloat> (
            juce::ParameterID { "attackMs", 1 }, "Attack", juce::NormalisableRange<float> (0.0f, 5000.0f, 1.0f),
            10.0f));
        layout.add (std::make_unique<juce::AudioParameterFloat> (
            juce::ParameterID { "amount", 1 }, "Amount", juce::NormalisableRange<float> (-1.0f, 1.0f, 0.01f), 0.0f));
        layout.add (std::make_unique<juce::AudioParameterChoice> (
            juce::ParameterID { "noiseType", 1 }, "Noise", juce::StringArray { "White", "Pink", "Brown" }, 0));
        layout.add (std::make_unique<juce::AudioParameterInt> (juce::ParameterID { "noiseExtension", 1 }, "Texture",
                                                               0, 12, 0));
        return layout;
    }

    // Returns the value in the parameter's own units: gain starts at 50, is held as 0.5 and comes
    // back as 50. The id must be one that makeLayout() adds.
    float plain (const juce::String& id)
    {
        auto* p = tree.getParameter (id);
        return p->convertFrom0to1 (p->getValue());
    }
};

inline juce::Image paintToImage (juce::Component& c, float scale = 1.0f)
{
    // Starts out cleared, so areas the component leaves unpainted stay transparent. Sizes are
    // rounded to whole pixels.
    juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) c.getWidth() * scale),
                       juce::roundToInt ((float) c.getHeight() * scale), true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    // Paints the children too; true ignores the component's own alpha level.
    c.paintEntireComponent (g, true);
    return image;
}

// Exact comparison, alpha included and with no tolerance. Sizes are compared first, so the loops
// read only pixels both images have, and the first difference ends the search.
inline bool sameImages (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return false;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}
} // namespace kvane::test
