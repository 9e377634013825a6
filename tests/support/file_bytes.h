#pragma once
// Files and commands as tests see them: the whole content of a file, its
// lines, and a shell command's exit status with everything it printed.
#include <filesystem>
#include <string>
#include <vector>

namespace test_support {

// Byte for byte; empty when the file cannot be read.
std::string ReadWholeFile(const std::filesystem::path& path);

// The text's lines, without their '\n'.
std::vector<std::string> Lines(const std::string& text);

struct CommandRun {
    int status = -1;     // the exit status, -1 when it did not exit normally
    std::string output;  // stdout and stderr together
};

// One word for a /bin/sh command line, whatever characters it holds.
std::string ShellQuoted(const std::string& word);

// Runs a command line through /bin/sh, in `folder` when one is given.
CommandRun RunShellCommand(const std::string& command, const std::filesystem::path& folder = {});

}  // namespace test_support
