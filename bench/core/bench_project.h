#pragma once
// A project folder as the wizard leaves it, read for the bench: the firmware
// image from IGNITION.HEX and, from IGNITION.ASM, the facts about the build.
// Every way a folder can be unusable ends in a message that names the file
// and what is wrong with it; nothing throws.
#include <filesystem>
#include <optional>
#include <string>

#include "bench/core/curve_targets.h"
#include "bench/core/firmware_facts.h"
#include "platform/expected.h"
#include "project/curves/table_builder.h"
#include "project/project_folder.h"
#include "project/settings/wizard_settings.h"
#include "project/source/firmware_versions.h"
#include "project/source/source_writer.h"
#include "simulator/intel_hex.h"

namespace bench {

struct BenchProject {
    std::filesystem::path folder;
    FirmwareFacts facts;
    picsim::ProgramWords image;
    // The wizard's choices, read back from the summary at the top of the
    // source: each curve's option indexes (by curve role) and the functions.
    std::array<std::array<int, project::kSpeedPointCount>, 3> angleIndex{};
    std::array<project::FunctionCode, 2> functions{project::NONE, project::NONE};
    // The wizard's version that wrote the source, whose rules judge it.
    project::FirmwareVersion version = project::kCurrentFirmware;
};

// The targets of the project's curves, by role.
std::array<CurveTargets, 3> ProjectTargets(const BenchProject& project);
// The speeds the wizard named for the functions on FUNC1 and FUNC2.
std::array<int, 2> ChosenFunctionRpms(const BenchProject& project);
// The controller, the shutter, and both, as the reports name them.
const char* ChipName(const BenchProject& project);
const char* ShutterName(const BenchProject& project);
std::string BuildDescription(const BenchProject& project);
// The folder's own name however it was given ("IGN_0001" for "./IGN_0001/"
// or for "." inside it), as titles and comparisons name the project.
std::string ProjectName(const BenchProject& project);

// The folder's project, or why it cannot be used (naming the file).
platform::Expected<BenchProject> LoadProject(const std::filesystem::path& folder);

// The IGN_nnnn folder with the highest number in a directory, if any.
std::optional<std::filesystem::path> NewestProjectFolder(const std::filesystem::path& directory);

}  // namespace bench
