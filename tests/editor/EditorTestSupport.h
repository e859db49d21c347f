#pragma once

#include "ui/InterfaceLanguage.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace kvane::test
{
// Puts a component on the test display (xvfb), so that it is showing and its
// timers' refresh runs. Xvfb has no window manager, so some of the window
// properties JUCE asks for do not exist; such X errors are harmless here and
// must not end the process. False when there is no display.
bool showOnTestDisplay (juce::Component& component);

// Only the error handling of showOnTestDisplay, for tests whose pop-ups and
// tooltips reach the display while the editor itself stays off it.
void ignoreTestDisplayErrors();

// Every area a window is asked to draw again, in the window's coordinates
// (a child's request reaches its top-level component this way). Set it as
// the window's cached image; the window then draws nothing itself.
struct RepaintRecorder : juce::CachedComponentImage
{
    void paint (juce::Graphics&) override {}
    bool invalidateAll() override
    {
        all = true;
        return true;
    }
    bool invalidate (const juce::Rectangle<int>& area) override
    {
        areas.add (area);
        return true;
    }
    void releaseResources() override {}
    bool covers (juce::Rectangle<int> r) const { return all || areas.intersectsRectangle (r); }
    void clear()
    {
        all = false;
        areas.clear();
    }

    bool all = false;
    juce::RectangleList<int> areas;
};

// The interface in another language while it lives, English again after.
struct ScopedLanguage
{
    explicit ScopedLanguage (const char* code) { EXPECT_TRUE (kvane::ui::setInterfaceLanguage (code, false)); }
    ~ScopedLanguage() { kvane::ui::setInterfaceLanguage ("en", false); }
};
} // namespace kvane::test
