/*
 * Lets tests drive JUCE windows, audio blocks and messages from their own thread. Showing a
 * component first replaces the X error handler, and timed playback drains the message queue after
 * each block. The menu lookup stands apart and reads the language catalogue.
 */
#include "EditorTestSupport.h"

#include "editor/chrome/ToolsMenu.h"
#include "ui/LanguageCatalogue.h"

#include <X11/Xlib.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace juce
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

bool kvane::test::showOnTestDisplay (juce::Component& component)
{
    if (std::getenv ("DISPLAY") == nullptr)
        return false;
    // Must come before addToDesktop, whose X requests can fail: Xlib's default handler would exit
    // the process.
    ignoreTestDisplayErrors();
    component.addToDesktop (0);
    component.setVisible (true);
    return component.isShowing();
}

void kvane::test::dispatchPendingMessages()
{
    // True makes an empty queue return false instead of waiting, which ends the loop.
    while (juce::dispatchNextMessageOnSystemQueue (true))
    {
    }
}

void kvane::test::playInRealTime (juce::AudioProcessor& processor, juce::AudioBuffer<float>& block, juce::MidiBuffer& midi, double seconds)
{
    const double end = juce::Time::getMillisecondCounterHiRes() + 1000.0 * seconds;
    while (juce::Time::getMillisecondCounterHiRes() < end)
    {
        block.clear();
        processor.processBlock (block, midi);
        midi.clear();
        dispatchPendingMessages();
        std::this_thread::sleep_for (std::chrono::milliseconds (4));
    }
}

void kvane::test::ignoreTestDisplayErrors()
{
    XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
}

int kvane::test::languageMenuId (const juce::String& code)
{
    const auto& locales = kvane::ui::languageCatalogue().locales;
    // The third locale gives languageFirst + 2, so menu ids must follow catalogue order.
    for (size_t n = 0; n < locales.size(); ++n)
        if (locales[n].code == code)
            return kvane::editor::toolsMenuIds::languageFirst + (int) n;
    return -1;
}
