// Starts the stand-alone program on the test's X display, waits for its main
// window titled "Korvane" and asks it to quit.

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>
#include <csignal>
#include <cstring>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>

extern char** environ;

namespace
{
juce::String windowName (Display* display, Window w)
{
    // The title may be stored as UTF8_STRING, which XFetchName does not decode.
    XTextProperty property;
    juce::String result;
    if (XGetWMName (display, w, &property) != 0 && property.value != nullptr)
    {
        char** list = nullptr;
        int count = 0;
        if (Xutf8TextPropertyToTextList (display, &property, &list, &count) >= Success && count > 0 && list != nullptr)
        {
            result = juce::String::fromUTF8 (list[0]);
            XFreeStringList (list);
        }
        XFree (property.value);
    }
    return result;
}

Window findWindowNamed (Display* display, Window parent, const juce::String& wanted)
{
    if (windowName (display, parent) == wanted)
        return parent;

    Window root = 0, parentOut = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree (display, parent, &root, &parentOut, &children, &count) == 0)
        return 0;

    Window found = 0;
    for (unsigned int i = 0; i < count && found == 0; ++i)
        found = findWindowNamed (display, children[i], wanted);
    if (children != nullptr)
        XFree (children);
    return found;
}

} // namespace

TEST (StandaloneSmoke, OpensItsWindowAndClosesCleanly)
{
    if (std::getenv ("DISPLAY") == nullptr)
        GTEST_SKIP() << "needs an X display (run the tests under xvfb-run)";

    Display* display = XOpenDisplay (nullptr);
    ASSERT_NE (display, nullptr);

    pid_t pid = 0;
    char* const args[] = { const_cast<char*> (KORVANE_STANDALONE_EXE), nullptr };
    ASSERT_EQ (posix_spawn (&pid, KORVANE_STANDALONE_EXE, nullptr, nullptr, args, environ), 0);

    const auto exited = [pid] (int& status) { return waitpid (pid, &status, WNOHANG) == pid; };
    int status = 0;
    bool finished = false;

    Window window = 0;
    const auto deadline = juce::Time::getMillisecondCounter() + 30000;
    while (window == 0 && ! finished && juce::Time::getMillisecondCounter() < deadline)
    {
        juce::Thread::sleep (100);
        finished = exited (status);
        window = findWindowNamed (display, DefaultRootWindow (display), "Korvane");
    }
    XCloseDisplay (display);

    if (window == 0)
    {
        if (! finished)
        {
            ::kill (pid, SIGKILL);
            waitpid (pid, &status, 0);
        }
        FAIL() << "no window titled \"Korvane\" appeared";
    }

    juce::Thread::sleep (500); // let it settle into its event loop

    // JUCE draws its own title bar here, so there is no window-manager close
    // protocol to speak; an interrupt makes the application quit through the
    // same orderly path as its close button.
    ::kill (pid, SIGINT);

    const auto quitDeadline = juce::Time::getMillisecondCounter() + 20000;
    while (! finished && juce::Time::getMillisecondCounter() < quitDeadline)
    {
        juce::Thread::sleep (50);
        finished = exited (status);
    }
    if (! finished)
    {
        ::kill (pid, SIGKILL);
        waitpid (pid, &status, 0);
    }
    EXPECT_TRUE (finished) << "the program did not quit";
    EXPECT_TRUE (WIFEXITED (status) && WEXITSTATUS (status) == 0) << "status " << status;
}
