#pragma once
// Running the work-folder launcher as the menu would, with a fake Flintara
// beside it that only notes the folder it was started in.
#include <filesystem>
#include <map>
#include <string>

#include "tests/support/file_bytes.h"

namespace launcher_run {

namespace fs = std::filesystem;

// Writes the fake Flintara program to `file`.
void WriteFakeFlintara(const fs::path& file);

// The folder the fake Flintara was started in, canonical; empty when it did
// not run. `record` is the file given to RunLauncher.
std::string FakeFlintaraFolder(const fs::path& record);

struct Start {
    fs::path home;
    std::string path;             // PATH, where the launcher looks for the user-dirs tool
    fs::path record;              // where the fake Flintara notes its folder
    bool asOrdinaryUser = false;  // for root: run as nobody, whom permissions bind
    std::string program;          // the launcher's argument, if any
    std::string display;          // DISPLAY, when it is to name one
};

// Starts the launcher, without a display unless one is named, so that
// failures go to stderr only. A launcher still running after a minute is
// ended, with status 124.
test_support::CommandRun RunLauncher(const fs::path& launcher, const Start& start);

// Every file and folder below `folder` with the files' contents, to show that
// a failed start changed nothing.
std::map<std::string, std::string> Snapshot(const fs::path& folder);

}  // namespace launcher_run
