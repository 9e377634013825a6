#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

#include "tests/support/temp_dir.h"

extern char** environ;

namespace {

using namespace std::chrono_literals;

// Starts the real wizard offscreen, with its lock in a folder of the test's own.
pid_t StartWizard(const std::string& runtimeDir)
{
    std::vector<std::string> env{"QT_QPA_PLATFORM=offscreen", "XDG_RUNTIME_DIR=" + runtimeDir};
    for (char** var = environ; *var; ++var) {
        const std::string entry = *var;
        if (entry.rfind("QT_QPA_PLATFORM=", 0) != 0 && entry.rfind("XDG_RUNTIME_DIR=", 0) != 0)
            env.push_back(entry);
    }
    std::vector<char*> envp;
    for (std::string& entry : env)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    char program[] = FLINTARA_PATH;
    char* argv[] = {program, nullptr};
    pid_t pid = 0;
    EXPECT_EQ(::posix_spawn(&pid, program, nullptr, nullptr, argv, envp.data()), 0);
    return pid;
}

// The exit status if the process ends within the time, else -1.
int WaitForExit(pid_t pid, std::chrono::milliseconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        std::this_thread::sleep_for(20ms);
    }
    return -1;
}

void Kill(pid_t pid)
{
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

}  // namespace

TEST(SingleInstance, ASecondCopyEndsAtOnceAndACrashedCopyBlocksNothing)
{
    TempDir runtime;
    const pid_t first = StartWizard(runtime.path().string());
    ASSERT_EQ(WaitForExit(first, 1500ms), -1) << "the first copy runs its window";

    const auto start = std::chrono::steady_clock::now();
    const pid_t second = StartWizard(runtime.path().string());
    EXPECT_EQ(WaitForExit(second, 10s), 0) << "the second copy ends by itself, without error";
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);

    Kill(first);
    const pid_t third = StartWizard(runtime.path().string());
    EXPECT_EQ(WaitForExit(third, 1500ms), -1) << "after the first copy died, a new one runs normally";
    Kill(third);
}
