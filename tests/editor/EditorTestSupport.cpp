#include "EditorTestSupport.h"

#include <X11/Xlib.h>

#include <cstdlib>

bool kvane::test::showOnTestDisplay (juce::Component& component)
{
    if (std::getenv ("DISPLAY") == nullptr)
        return false;
    ignoreTestDisplayErrors();
    component.addToDesktop (0);
    component.setVisible (true);
    return component.isShowing();
}

void kvane::test::ignoreTestDisplayErrors()
{
    XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
}
