#include "EditorTestSupport.h"

#include "editor/chrome/ToolsMenu.h"
#include "ui/LanguageCatalogue.h"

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

int kvane::test::languageMenuId (const juce::String& code)
{
    const auto& locales = kvane::ui::languageCatalogue().locales;
    for (size_t n = 0; n < locales.size(); ++n)
        if (locales[n].code == code)
            return kvane::editor::toolsMenuIds::languageFirst + (int) n;
    return -1;
}
