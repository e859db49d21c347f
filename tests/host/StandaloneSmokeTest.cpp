// Starts the stand-alone program on the test's X display, waits for its main
// window titled "Korvane" and asks it to quit.
//
// Under a parallel test run other programs' windows come and go while the
// window tree is walked, so X errors are caught instead of ending the test
// process; the child is killed on every way out of the test and dies with the
// test process; and it writes to a log file of its own, so it can never hold
// the test runner's output pipe open.

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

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

// A window that vanishes during the walk gives BadWindow; Xlib's default
// handler would end the whole test process. Errors only make the walk skip.
int ignoreXError (Display*, XErrorEvent*)
{
    return 0;
}

struct ScopedXErrorHandler
{
    ScopedXErrorHandler() : previous (XSetErrorHandler (ignoreXError)) {}
    ~ScopedXErrorHandler() { XSetErrorHandler (previous); }
    int (*previous) (Display*, XErrorEvent*);
};

// The stand-alone program as a child process: started with its own output
// file and killed, then reaped, when the guard goes, whatever way the test
// leaves. It also dies with the test process (parent-death signal).
class ChildProcess
{
public:
    ChildProcess (const char* program, const juce::File& log)
    {
        const int output = ::open (log.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        const int input = ::open ("/dev/null", O_RDONLY | O_CLOEXEC);
        const pid_t parent = ::getpid();
        char* const args[] = { const_cast<char*> (program), nullptr };

        pid = ::fork();
        if (pid == 0)
        {
            // Only async-signal-safe calls between fork and exec.
            ::prctl (PR_SET_PDEATHSIG, SIGKILL);
            if (::getppid() != parent)
                ::_exit (127);
            ::dup2 (input, STDIN_FILENO);
            ::dup2 (output, STDOUT_FILENO);
            ::dup2 (output, STDERR_FILENO);
            ::execve (program, args, environ);
            ::_exit (127);
        }
        if (output >= 0)
            ::close (output);
        if (input >= 0)
            ::close (input);
    }

    ~ChildProcess()
    {
        if (pid > 0 && ! finished)
        {
            ::kill (pid, SIGKILL);
            ::waitpid (pid, &status, 0);
        }
    }

    bool started() const noexcept { return pid > 0; }
    void signal (int number) const noexcept { ::kill (pid, number); }

    // Whether the child has ended (reaps it once).
    bool hasExited() noexcept
    {
        if (! finished && ::waitpid (pid, &status, WNOHANG) == pid)
            finished = true;
        return finished;
    }

    int exitStatus() const noexcept { return status; }

private:
    pid_t pid = -1;
    int status = 0;
    bool finished = false;
};

} // namespace

TEST (StandaloneSmoke, OpensItsWindowAndClosesCleanly)
{
    if (std::getenv ("DISPLAY") == nullptr)
        GTEST_SKIP() << "needs an X display (run the tests under xvfb-run)";

    Display* display = XOpenDisplay (nullptr);
    ASSERT_NE (display, nullptr);

    const juce::TemporaryFile log ("korvane-standalone.log");
    ChildProcess child (KORVANE_STANDALONE_EXE, log.getFile());
    ASSERT_TRUE (child.started());
    const auto childOutput = [&log] { return log.getFile().loadFileAsString().getLastCharacters (2000); };

    Window window = 0;
    const auto deadline = juce::Time::getMillisecondCounter() + 30000;
    {
        const ScopedXErrorHandler errors;
        while (window == 0 && ! child.hasExited() && juce::Time::getMillisecondCounter() < deadline)
        {
            juce::Thread::sleep (100);
            window = findWindowNamed (display, DefaultRootWindow (display), "Korvane");
        }
        XSync (display, False); // errors of the walk arrive while the handler is ours
    }
    XCloseDisplay (display);

    ASSERT_NE (window, 0u) << "no window titled \"Korvane\" appeared\n" << childOutput();

    juce::Thread::sleep (500); // let it settle into its event loop

    // JUCE draws its own title bar here, so there is no window-manager close
    // protocol to speak; an interrupt makes the application quit through the
    // same orderly path as its close button.
    child.signal (SIGINT);

    const auto quitDeadline = juce::Time::getMillisecondCounter() + 20000;
    while (! child.hasExited() && juce::Time::getMillisecondCounter() < quitDeadline)
        juce::Thread::sleep (50);

    ASSERT_TRUE (child.hasExited()) << "the program did not quit\n" << childOutput();
    const int status = child.exitStatus();
    EXPECT_TRUE (WIFEXITED (status) && WEXITSTATUS (status) == 0) << "status " << status << "\n" << childOutput();
}
