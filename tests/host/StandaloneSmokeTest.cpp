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

#include <string>
#include <vector>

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

// The process that made the window (JUCE sets _NET_WM_PID); 0 when unknown.
long windowProcess (Display* display, Window w)
{
    const Atom pidAtom = XInternAtom (display, "_NET_WM_PID", True);
    if (pidAtom == None)
        return 0;
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    long pid = 0;
    if (XGetWindowProperty (display, w, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after, &data) == Success
        && data != nullptr && format == 32 && items == 1)
        pid = static_cast<long> (*reinterpret_cast<unsigned long*> (data));
    if (data != nullptr)
        XFree (data);
    return pid;
}

// The first window of that name, made by the given process unless owner is 0.
Window findWindowNamed (Display* display, Window parent, const juce::String& wanted, pid_t owner = 0)
{
    if (windowName (display, parent) == wanted && (owner == 0 || windowProcess (display, parent) == owner))
        return parent;

    Window root = 0, parentOut = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree (display, parent, &root, &parentOut, &children, &count) == 0)
        return 0;

    Window found = 0;
    for (unsigned int i = 0; i < count && found == 0; ++i)
        found = findWindowNamed (display, children[i], wanted, owner);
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
    ChildProcess (const char* program, const juce::File& log, const std::vector<std::string>& extraEnvironment = {})
    {
        // Entries of extraEnvironment ("NAME=value") replace the inherited ones.
        std::vector<std::string> env;
        for (char** e = environ; *e != nullptr; ++e)
        {
            const std::string entry (*e);
            bool replaced = false;
            for (const auto& extra : extraEnvironment)
                replaced = replaced || entry.compare (0, extra.find ('=') + 1, extra, 0, extra.find ('=') + 1) == 0;
            if (! replaced)
                env.push_back (entry);
        }
        env.insert (env.end(), extraEnvironment.begin(), extraEnvironment.end());
        std::vector<char*> envp;
        for (auto& e : env)
            envp.push_back (e.data());
        envp.push_back (nullptr);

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
            ::execve (program, args, envp.data());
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
    pid_t processId() const noexcept { return pid; }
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

// Waits for the child's main window titled "Korvane"; 0 when none came.
Window waitForMainWindow (ChildProcess& child)
{
    Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return 0;
    Window window = 0;
    const auto deadline = juce::Time::getMillisecondCounter() + 30000;
    {
        const ScopedXErrorHandler errors;
        while (window == 0 && ! child.hasExited() && juce::Time::getMillisecondCounter() < deadline)
        {
            juce::Thread::sleep (100);
            window = findWindowNamed (display, DefaultRootWindow (display), "Korvane", child.processId());
        }
        XSync (display, False); // errors of the walk arrive while the handler is ours
    }
    XCloseDisplay (display);
    return window;
}

bool waitForExit (ChildProcess& child, int timeoutMs)
{
    const auto deadline = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (timeoutMs);
    while (! child.hasExited() && juce::Time::getMillisecondCounter() < deadline)
        juce::Thread::sleep (50);
    return child.hasExited();
}
} // namespace

TEST (StandaloneSmoke, OpensItsWindowAndClosesCleanly)
{
    if (std::getenv ("DISPLAY") == nullptr)
        GTEST_SKIP() << "needs an X display (run the tests under xvfb-run)";

    const juce::TemporaryFile log ("korvane-standalone.log");
    ChildProcess child (KORVANE_STANDALONE_EXE, log.getFile());
    ASSERT_TRUE (child.started());
    const auto childOutput = [&log] { return log.getFile().loadFileAsString().getLastCharacters (2000); };

    ASSERT_NE (waitForMainWindow (child), 0u) << "no window titled \"Korvane\" appeared\n" << childOutput();

    juce::Thread::sleep (500); // let it settle into its event loop

    // JUCE draws its own title bar here, so there is no window-manager close
    // protocol to speak; an interrupt makes the application quit through the
    // same orderly path as its close button.
    child.signal (SIGINT);

    ASSERT_TRUE (waitForExit (child, 20000)) << "the program did not quit\n" << childOutput();
    const int status = child.exitStatus();
    EXPECT_TRUE (WIFEXITED (status) && WEXITSTATUS (status) == 0) << "status " << status << "\n" << childOutput();
}

// A desktop logout sends SIGTERM, a terminal Ctrl-C SIGINT: either ends the
// program as its close button does, with the instance's state saved and the
// diagnostics run closed (no ".running" marker, no empty crash report).
TEST (StandaloneSmoke, QuitSignalsSaveTheStateAndCloseTheRun)
{
    if (std::getenv ("DISPLAY") == nullptr)
        GTEST_SKIP() << "needs an X display (run the tests under xvfb-run)";

    for (const int signalNumber : { SIGTERM, SIGINT })
    {
        const juce::String name = signalNumber == SIGTERM ? "SIGTERM" : "SIGINT";
        // A home of its own, so the files looked at are this run's only.
        const juce::TemporaryFile homeFolder ("korvane-standalone-home");
        const auto home = homeFolder.getFile();
        const auto config = home.getChildFile (".config");
        ASSERT_TRUE (config.createDirectory());

        const juce::TemporaryFile log ("korvane-standalone.log");
        ChildProcess child (KORVANE_STANDALONE_EXE, log.getFile(),
                            { "HOME=" + home.getFullPathName().toStdString(),
                              "XDG_CONFIG_HOME=" + config.getFullPathName().toStdString() });
        ASSERT_TRUE (child.started());
        const auto childOutput = [&log] { return log.getFile().loadFileAsString().getLastCharacters (2000); };

        ASSERT_NE (waitForMainWindow (child), 0u) << name << ": no window appeared\n" << childOutput();
        juce::Thread::sleep (500); // let it settle into its event loop

        const auto diagnostics = config.getChildFile ("Brindle Mill Audio/Korvane/Diagnostics");
        ASSERT_EQ (diagnostics.findChildFiles (juce::File::findFiles, false, "*.running").size(), 1) << name;

        child.signal (signalNumber);
        ASSERT_TRUE (waitForExit (child, 20000)) << name << ": the program did not quit\n" << childOutput();
        const int status = child.exitStatus();
        EXPECT_TRUE (WIFEXITED (status) && WEXITSTATUS (status) == 0) << name << ": status " << status << "\n"
                                                                       << childOutput();

        bool stateSaved = false;
        if (const auto settings = juce::parseXML (config.getChildFile ("Korvane.settings")))
            for (auto* value : settings->getChildIterator())
                stateSaved = stateSaved || (value->getStringAttribute ("name") == "filterState"
                                            && value->getStringAttribute ("val").length() > 100);
        EXPECT_TRUE (stateSaved) << name;
        EXPECT_EQ (diagnostics.findChildFiles (juce::File::findFiles, false, "*.running").size(), 0) << name;
        EXPECT_EQ (diagnostics.findChildFiles (juce::File::findFiles, false, "*.crash.txt").size(), 0) << name;
        EXPECT_EQ (diagnostics.findChildFiles (juce::File::findFiles, false, "*.log").size(), 1) << name;
        home.deleteRecursively();
    }
}
