#pragma once
// Helpers for the tests that press Finish with the real shell services: stand-in
// programs (a file manager first on PATH that notes the folders it is asked to
// open, an assembler that notes its command line and can be held running), and
// the source that the generation core writes for a finished run.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "platform/cp1251.h"
#include "project/source/source_writer.h"
#include "tests/support/file_bytes.h"
#include "tests/support/intel_hex_text.h"
#include "tests/support/temp_dir.h"

namespace finish_support {

namespace fs = std::filesystem;
using test_support::ReadWholeFile;
using test_support::ShellQuoted;

// Polls until the condition holds or the time is up: started programs run on
// their own, so what they leave behind appears a little later.
inline bool WaitFor(const std::function<bool()>& condition, int milliseconds = 10000)
{
    for (int waited = 0; !condition() && waited < milliseconds; waited += 50)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return condition();
}

inline void WriteScript(const fs::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
    fs::permissions(path, fs::perms::owner_all, fs::perm_options::add);
}

class StandInPrograms {
public:
    StandInPrograms()
    {
        const char* path = std::getenv("PATH");
        m_oldPath = path ? path : "/usr/bin:/bin";
        WriteScript(m_dir / "xdg-open",
                    "#!/bin/sh\nprintf '%s\\n' \"$1\" >> " + ShellQuoted(m_dir / "opened.log") + "\n");
        ::setenv("PATH", (m_dir.path().string() + ":" + m_oldPath).c_str(), 1);
    }
    ~StandInPrograms() { ::setenv("PATH", m_oldPath.c_str(), 1); }
    StandInPrograms(const StandInPrograms&) = delete;
    StandInPrograms& operator=(const StandInPrograms&) = delete;

    // One line per folder the file manager was asked to open.
    std::string FoldersOpened() const { return ReadWholeFile(m_dir / "opened.log"); }

    // An MPASM.EXE in `folder` that notes its command line and leaves the
    // debugger file and the image in the project folder it was given, as the
    // assembler does. When it is held, it notes its command line at once but
    // does its work only once released (or after twenty seconds).
    void PutRecordingAssembler(const fs::path& folder, bool held = false) const
    {
        WriteScript(folder / "MPASM.EXE",
                    "#!/bin/sh\n"
                    "printf '%s\\n' \"$*\" >> " +
                        ShellQuoted(m_dir / "assembler.log") + "\n" +
                        (held ? "i=0; while [ ! -e " + ShellQuoted(m_dir / "release") +
                                    " ] && [ $i -lt 400 ]; do "
                                    "sleep 0.05; i=$((i+1)); done\n"
                              : "") +
                        "project=$(printf '%s' \"$4\" | tr '\\\\' '/')\n"
                        ": > \"${project%/*}/IGNITION.COD\"\n"
                        "image=" +
                        ShellQuoted(m_dir / "image0.hex") + "\n" + "grep -q 'p=16f628' \"${project%/*}/IGNITION.ASM\" && image=" +
                        ShellQuoted(m_dir / "image1.hex") + "\n" + "cp \"$image\" \"${project%/*}/IGNITION.HEX\"\n");
        // An image of the controller that the source names.
        for (const std::int32_t mcu : {0, 1})
            std::ofstream(m_dir / ("image" + std::to_string(mcu) + ".hex"), std::ios::binary)
                << test_support::IntelHexText(test_support::WizardImageWords(mcu));
    }
    void ReleaseAssembler() const { std::ofstream(m_dir / "release") << ""; }
    std::string AssemblerCommandLines() const { return ReadWholeFile(m_dir / "assembler.log"); }

private:
    TempDir m_dir;
    std::string m_oldPath;
};

// The bytes the generation core writes for these settings and curves, at the
// moment stamped in the header of `written` (a finished run reads the clock
// itself). Empty when `written` has no such stamp.
inline std::string ExpectedSource(const std::string& written, const project::WizardSettings& settings,
                                  const project::WizardCurves& curves)
{
    const std::string label = platform::Utf8ToCp1251("; Дата: ").bytes;
    const std::size_t at = written.find(label);
    std::tm when{};
    if (at == std::string::npos ||
        std::sscanf(written.c_str() + at + label.size(), "%d.%d.%d, %d:%d:%d", &when.tm_mday, &when.tm_mon,
                    &when.tm_year, &when.tm_hour, &when.tm_min, &when.tm_sec) != 6)
        return {};
    when.tm_mon -= 1;
    when.tm_year -= 1900;
    return platform::Utf8ToCp1251(project::BuildIgnitionSource(settings, curves, when).text).bytes;
}

}  // namespace finish_support
