#include "platform/instance_guard.h"

#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

std::string InstanceGuard::LockPath(const std::string& programName)
{
    // The runtime directory is private to the user. Without one, a name in
    // /tmp that carries the user id keeps users apart.
    const char* runtimeDir = std::getenv("XDG_RUNTIME_DIR");
    if (runtimeDir && *runtimeDir == '/')
        return std::string(runtimeDir) + "/" + programName + ".lock";
    return "/tmp/" + programName + "-" + std::to_string(::getuid()) + ".lock";
}

InstanceGuard::InstanceGuard(const std::string& programName)
{
    // O_NOFOLLOW: a link planted under the lock's name must not make us open
    // (and create) some other file.
    m_fd = ::open(LockPath(programName).c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (m_fd < 0)
        return;  // no lock to be had: run unguarded rather than not at all
    struct stat st {};
    if (::fstat(m_fd, &st) != 0 || st.st_uid != ::getuid() || !S_ISREG(st.st_mode)) {
        ::close(m_fd);
        m_fd = -1;
        return;
    }
    if (::flock(m_fd, LOCK_EX | LOCK_NB) != 0)
        m_alreadyRunning = true;
}

InstanceGuard::~InstanceGuard()
{
    if (m_fd >= 0)
        ::close(m_fd);  // closing drops the lock
}

}  // namespace platform
