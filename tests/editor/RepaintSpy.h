#pragma once

// Records the areas a component asks to repaint, its children's requests
// included, in its own coordinates: a child's repaint reaches its parent's
// cached-image slot, where the recorder hears of it. Set on a window, it
// hears the whole editor. Nothing is painted and no display is needed. With
// passOn false the requests stop here and the window's peer never hears of
// them: a test then paints the asked areas itself, as the peer would.

#include <juce_gui_basics/juce_gui_basics.h>

namespace kvane::test
{
struct RepaintRecorder : juce::CachedComponentImage
{
    void paint (juce::Graphics&) override {}
    bool invalidateAll() override
    {
        all = true;
        return passOn;
    }
    bool invalidate (const juce::Rectangle<int>& area) override
    {
        areas.add (area);
        return passOn;
    }
    void releaseResources() override {}

    bool covers (juce::Rectangle<int> r) const { return all || areas.intersectsRectangle (r); }
    void clear()
    {
        all = false;
        areas.clear();
    }
    // The areas asked for since the last call (the whole component, when it
    // was asked for whole), and none after it.
    juce::RectangleList<int> take()
    {
        auto taken = areas;
        if (all && owner != nullptr)
            taken.add (owner->getLocalBounds());
        clear();
        return taken;
    }

    juce::Component* owner = nullptr;
    bool passOn = true;
    bool all = false;
    juce::RectangleList<int> areas;
};

// Installs a recorder on the component, which owns it; the component must be visible.
inline RepaintRecorder& recordRepaints (juce::Component& c)
{
    auto* recorder = new RepaintRecorder();
    recorder->owner = &c;
    c.setCachedComponentImage (recorder);
    recorder->clear(); // installing it repaints the component
    return *recorder;
}
} // namespace kvane::test
