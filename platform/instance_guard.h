#pragma once
// Guard against a second copy of a program: a per-user lock file held with
// flock. The kernel drops the lock when the holder dies, so a copy that crashed
// never blocks the next start.
#include <string>

namespace platform {

class InstanceGuard {
public:
    // Takes the lock named after the program. AlreadyRunning() tells whether
    // another live copy holds it.
    explicit InstanceGuard(const std::string& programName);
    ~InstanceGuard();
    InstanceGuard(const InstanceGuard&) = delete;
    InstanceGuard& operator=(const InstanceGuard&) = delete;

    bool AlreadyRunning() const { return m_alreadyRunning; }

    // Where the lock for this program name lives for the current user.
    static std::string LockPath(const std::string& programName);

private:
    int m_fd = -1;
    bool m_alreadyRunning = false;
};

}  // namespace platform
