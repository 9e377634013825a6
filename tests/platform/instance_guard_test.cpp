#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include "platform/instance_guard.h"
#include "tests/support/temp_dir.h"

namespace {
// A lock folder of the test's own, so that tests never meet a real program.
struct RuntimeDir {
    TempDir dir;
    std::string saved;
    RuntimeDir()
    {
        const char* old = std::getenv("XDG_RUNTIME_DIR");
        saved = old ? old : "";
        ::setenv("XDG_RUNTIME_DIR", dir.path().c_str(), 1);
    }
    ~RuntimeDir() { ::setenv("XDG_RUNTIME_DIR", saved.c_str(), 1); }
};
}  // namespace

TEST(InstanceGuard, OneHolderAtATimeAndFreeAgainWhenItEnds)
{
    RuntimeDir runtime;
    {
        platform::InstanceGuard first("GuardTest");
        EXPECT_FALSE(first.AlreadyRunning());
        platform::InstanceGuard second("GuardTest");
        EXPECT_TRUE(second.AlreadyRunning());
        platform::InstanceGuard other("OtherProgram");
        EXPECT_FALSE(other.AlreadyRunning());
    }
    platform::InstanceGuard third("GuardTest");
    EXPECT_FALSE(third.AlreadyRunning());
    EXPECT_EQ(std::filesystem::status(platform::InstanceGuard::LockPath("GuardTest")).permissions() &
                  std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST(InstanceGuard, DoesNotFollowALinkPlantedAtTheLockName)
{
    RuntimeDir runtime;
    const std::string target = runtime.dir / "victim";
    std::filesystem::create_symlink(target, platform::InstanceGuard::LockPath("Linked"));
    platform::InstanceGuard guard("Linked");
    EXPECT_FALSE(guard.AlreadyRunning());
    EXPECT_FALSE(std::filesystem::exists(target));
}

TEST(InstanceGuard, WithoutARuntimeFolderTheLockIsPerUserInTmp)
{
    RuntimeDir runtime;
    ::unsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(platform::InstanceGuard::LockPath("Flintara"), "/tmp/Flintara-" + std::to_string(::getuid()) + ".lock");
}
