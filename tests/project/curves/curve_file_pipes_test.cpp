// Saving and loading a curve never wait on a named pipe, whether it stands
// at the name from the start or is swapped in while the file is being
// opened. Every operation runs under a watchdog, so that one that waited
// fails the test instead of hanging the run.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "project/curves/angle_tables.h"
#include "project/curves/curve_file.h"
#include "project/curves/nearest_options.h"
#include "tests/support/temp_dir.h"
#include "tests/support/watchdog.h"

using namespace project;

namespace {

constexpr auto kLimit = std::chrono::seconds(20);
constexpr int kPreset = 1;
constexpr int kRounds = 2000;
constexpr auto kSwapTime = std::chrono::seconds(5);

// What an operation gave, in short: "прочитана" for the preset read back,
// "сохранена", or the refusal's message.
std::string LoadOutcome(const std::string& path)
{
    const platform::Expected<AskedCurve> asked = ReadCurveFile(path);
    if (!asked)
        return asked.error();
    return TakeNearestOptions(*asked).angleIndex == g_PresetAngleIndex[kPreset] ? "прочитана" : "другая кривая";
}

std::string SaveOutcome(const std::string& path)
{
    const platform::Expected<void> saved = WriteCurveFile(path, g_PresetAngleIndex[kPreset]);
    return saved ? "сохранена" : saved.error();
}

bool IsPipe(const std::string& path)
{
    return std::filesystem::is_fifo(std::filesystem::symlink_status(path));
}

// Runs `operation` again and again while another thread keeps swapping
// the entries at `path` and `other`, until each of `expected` has been seen
// in an outcome (after kRounds at least) or the time is up; gives back the
// parts seen, joined by '|', or the first outcome that is none of them.
std::string UnderSwaps(const std::string& path, const std::string& other, std::string (*operation)(const std::string&),
                       const std::vector<std::string>& expected)
{
    std::atomic<bool> done = false;
    std::atomic<int> swaps = 0;
    std::thread swapper([&] {
        while (!done) {
            if (!IsPipe(path) && !IsPipe(other)) {  // a save replaced the pipe: a new one
                ::unlink(other.c_str());
                ::mkfifo(other.c_str(), 0644);
            }
            if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, other.c_str(), RENAME_EXCHANGE) == 0)
                ++swaps;
        }
    });
    while (swaps == 0)
        std::this_thread::yield();
    std::vector<bool> seen(expected.size());
    std::string unexpected;
    const auto end = std::chrono::steady_clock::now() + kSwapTime;
    for (int round = 0; unexpected.empty() && std::chrono::steady_clock::now() < end; ++round) {
        if (round >= kRounds && std::ranges::find(seen, false) == seen.end())
            break;
        const std::string outcome = operation(path);
        const auto part = std::ranges::find_if(
            expected, [&outcome](const std::string& part) { return outcome.find(part) != std::string::npos; });
        if (part == expected.end())
            unexpected = outcome;
        else
            seen[part - expected.begin()] = true;
    }
    done = true;
    swapper.join();
    if (!unexpected.empty())
        return unexpected;
    std::string parts;
    for (std::size_t i = 0; i < expected.size(); ++i)
        if (seen[i])
            parts += (parts.empty() ? "" : "|") + expected[i];
    return parts;
}

}  // namespace

TEST(CurveFilePipes, APipeAtTheNameIsRefusedAndLeftAlone)
{
    const TempDir dir;
    const std::string pipe = dir / "кривая.csv";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
    const struct {
        const char* what;
        std::string (*operation)(const std::string&);
        std::string message;
    } cases[] = {
        {"load", LoadOutcome,
         "Не удалось загрузить кривую из «" + pipe + "»: это не обычный файл, а именованный канал."},
        {"save", SaveOutcome, "Не удалось сохранить кривую в «" + pipe + "»: «кривая.csv» в папке"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<std::string> outcome = test_support::RunWithin(kLimit, [&] { return c.operation(pipe); });
        ASSERT_TRUE(outcome) << "did not end: it waits on the pipe";
        EXPECT_EQ(outcome->rfind(c.message, 0), 0u) << *outcome;
        EXPECT_TRUE(IsPipe(pipe));
    }
}

// A save writes a new file of its own beside the name first; a pipe put at
// that name makes it fail, not wait.
TEST(CurveFilePipes, APipeWhereTheSaveWritesFirstIsNotWaitedOn)
{
    const TempDir dir;
    const std::string path = dir / "curve.csv";
    const std::optional<std::string> outcome = test_support::RunWithin(kLimit, [&] {
        const std::string partial = dir / (".curve.csv." + std::to_string(::getpid()) + ".part");
        if (::mkfifo(partial.c_str(), 0644) != 0)
            return std::string("no pipe");
        return SaveOutcome(path);
    });
    ASSERT_TRUE(outcome) << "did not end: it waits on the pipe";
    EXPECT_EQ(outcome->rfind("Не удалось сохранить кривую в «" + path + "»: не удалось записать", 0), 0u) << *outcome;
    EXPECT_FALSE(std::filesystem::exists(path));
}

// While a pipe and the curve's file keep swapping places at the name, each
// load reads the curve or refuses the pipe, and each save saves or refuses
// what stands at the name; none waits.
TEST(CurveFilePipes, APipeSwappedInUnderTheNameIsNeverWaitedOn)
{
    const TempDir dir;
    const std::string path = dir / "curve.csv", pipe = dir / "pipe.csv";
    ASSERT_TRUE(WriteCurveFile(path, g_PresetAngleIndex[kPreset]));
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
    ASSERT_EQ(::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, pipe.c_str(), RENAME_EXCHANGE), 0)
        << "the file system cannot swap two entries";
    ASSERT_TRUE(IsPipe(path));

    const std::optional<std::string> load = test_support::RunWithin(kLimit, [&] {
        return UnderSwaps(path, pipe, LoadOutcome, {"прочитана", "а именованный канал"});
    });
    ASSERT_TRUE(load) << "a load did not end: it waits on the pipe";
    EXPECT_EQ(*load, "прочитана|а именованный канал");

    const std::optional<std::string> save = test_support::RunWithin(kLimit, [&] {
        return UnderSwaps(path, pipe, SaveOutcome, {"сохранена", "не обычный файл"});
    });
    ASSERT_TRUE(save) << "a save did not end: it waits on the pipe";
    EXPECT_EQ(*save, "сохранена|не обычный файл");
}
