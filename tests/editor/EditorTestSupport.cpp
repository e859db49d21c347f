#include "EditorTestSupport.h"

#include <X11/Xlib.h>

#include <cstdlib>

bool kvane::test::showOnTestDisplay (juce::Component& component)
{
    if (std::getenv ("DISPLAY") == nullptr)
        return false;
    XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
    component.addToDesktop (0);
    component.setVisible (true);
    return component.isShowing();
}
