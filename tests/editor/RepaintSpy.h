#pragma once

// A window on the test display that records where it is painted. A child that
// is not opaque has its parent painted under every area it repaints, so the
// areas this window paints are the areas its child asked to repaint.

#include "EditorTestSupport.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace kvane::test
{
struct RepaintSpy : juce::Component
{
    RepaintSpy (juce::Component& shown, juce::Rectangle<int> size) : child (shown)
    {
        setOpaque (true);
        setBounds (size);
        child.setBounds (getLocalBounds());
        addAndMakeVisible (child);
    }
    ~RepaintSpy() override
    {
        removeChildComponent (&child);
        if (isOnDesktop())
            removeFromDesktop();
    }

    // False without a display. Paints the first picture.
    bool show()
    {
        if (! showOnTestDisplay (*this))
            return false;
        flush();
        return true;
    }

    // Paints what is pending now; the union of the areas painted, empty when nothing was.
    juce::Rectangle<int> flush()
    {
        painted = {};
        if (auto* peer = getPeer())
            peer->performAnyPendingRepaintsNow();
        return painted;
    }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colours::black);
        painted = painted.isEmpty() ? g.getClipBounds() : painted.getUnion (g.getClipBounds());
    }

    juce::Component& child;
    juce::Rectangle<int> painted;
};

// Laid over a component as its last child: counts how often any of the
// component's area under it is painted.
struct PaintCounter : juce::Component
{
    explicit PaintCounter (juce::Component& over)
    {
        setInterceptsMouseClicks (false, false);
        setBounds (over.getLocalBounds());
        over.addAndMakeVisible (this);
    }
    void paint (juce::Graphics&) override { ++paints; }
    int paints = 0;
};
} // namespace kvane::test
