#pragma once

// Records the areas a component asks to repaint, its children's requests
// included, in its own coordinates: a child's repaint reaches its parent's
// cached-image slot, where the recorder hears of it. Nothing is painted and
// no display is needed.

#include <juce_gui_basics/juce_gui_basics.h>

namespace kvane::test
{
struct RepaintRecorder : juce::CachedComponentImage
{
    void paint (juce::Graphics&) override {}
    bool invalidateAll() override
    {
        areas.add (owner->getLocalBounds());
        return true;
    }
    bool invalidate (const juce::Rectangle<int>& area) override
    {
        areas.add (area);
        return true;
    }
    void releaseResources() override {}

    // The areas asked for since the last call, and none after it.
    juce::RectangleList<int> take()
    {
        auto taken = areas;
        areas.clear();
        return taken;
    }

    juce::Component* owner = nullptr;
    juce::RectangleList<int> areas;
};

// Installs a recorder on the component, which owns it; the component must be visible.
inline RepaintRecorder& recordRepaints (juce::Component& c)
{
    auto* recorder = new RepaintRecorder();
    recorder->owner = &c;
    c.setCachedComponentImage (recorder);
    recorder->areas.clear(); // installing it repaints the component
    return *recorder;
}
} // namespace kvane::test
