#pragma once

// Runs one test of this binary again in a child process (for faults that must
// end a process, and for work that must happen in a second process).

#include <juce_core/juce_core.h>

#include <fcntl.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace kvane::test
{
// Starts the child; extraEnvironment holds "NAME=value" entries. The child's
// standard output is discarded and it never leaves a core file.
inline pid_t startChildTest (const std::string& testName, const std::vector<std::string>& extraEnvironment)
{
    std::string exe = juce::File ("/proc/self/exe").getLinkedTarget().getFullPathName().toStdString();
    std::string filter = "--gtest_filter=" + testName;
    std::string alsoDisabled = "--gtest_also_run_disabled_tests";

    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e)
        env.emplace_back (*e);
    env.insert (env.end(), extraEnvironment.begin(), extraEnvironment.end());
    std::vector<char*> envp;
    for (auto& e : env)
        envp.push_back (e.data());
    envp.push_back (nullptr);
    char* argv[] = { exe.data(), filter.data(), alsoDisabled.data(), nullptr };

    const pid_t child = ::fork();
    if (child == 0)
    {
        // Only async-signal-safe calls until execve.
        const rlimit noCore { 0, 0 };
        ::setrlimit (RLIMIT_CORE, &noCore);
        const int quiet = ::open ("/dev/null", O_WRONLY);
        ::dup2 (quiet, 1);
        ::execve (exe.c_str(), argv, envp.data());
        ::_exit (127);
    }
    return child;
}

inline int waitForChild (pid_t child)
{
    int status = 0;
    ::waitpid (child, &status, 0);
    return status;
}
} // namespace kvane::test
