#include "editor/StandaloneWindowFit.h"

namespace kvane::editor
{
namespace
{
// JUCE's stand-alone window draws its own title bar, 26 pixels high, and a
// 1-pixel border around the title bar and the editor.
const juce::BorderSize<int> documentWindowFrame { 27, 1, 1, 1 };

juce::Component* windowOf (const juce::Component& editor)
{
    auto* top = editor.getTopLevelComponent();
    return top != &editor && top->isOnDesktop() ? top : nullptr;
}

// A frame the system draws around the window (none for a window with JUCE's
// own title bar).
juce::BorderSize<int> systemFrame (const juce::Component& window)
{
    if (auto* peer = window.getPeer())
        if (const auto frame = peer->getFrameSizeIfPresent())
            return *frame;
    return {};
}
} // namespace

kvane::ui::WindowFit fitStandaloneWindow (const juce::Component& editor, float chosenScale)
{
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    auto* window = windowOf (editor);
    if (window == nullptr)
    {
        const auto* screen = displays.getPrimaryDisplay();
        const auto area = screen != nullptr ? screen->userArea : juce::Rectangle<int> (0, 0, 1600, 1000);
        return kvane::ui::fitWindowToWorkArea (area, documentWindowFrame, chosenScale);
    }

    // The frame is whatever the window has around the editor: title bar,
    // borders, a notification band, the system's frame.
    const auto outer = systemFrame (*window).addedTo (window->getScreenBounds());
    const auto inner = editor.getScreenBounds();
    const juce::BorderSize<int> frame { inner.getY() - outer.getY(), inner.getX() - outer.getX(),
                                        outer.getBottom() - inner.getBottom(), outer.getRight() - inner.getRight() };
    const auto* screen = displays.getDisplayForRect (outer);
    return kvane::ui::fitWindowToWorkArea (screen != nullptr ? screen->userArea : outer, frame, chosenScale,
                                           outer.getPosition());
}

void placeStandaloneWindow (juce::Component& editor, juce::Rectangle<int> bounds)
{
    if (auto* window = windowOf (editor))
        window->setBounds (systemFrame (*window).subtractedFrom (bounds));
}
} // namespace kvane::editor
