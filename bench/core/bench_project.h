#pragma once
// A project folder as the wizard leaves it, read for the bench: the firmware
// image from IGNITION.HEX and, from IGNITION.ASM, the facts about the build.
// Every way a folder can be unusable ends in a message that names the file
// and what is wrong with it; nothing throws.
#include <filesystem>
#include <optional>
#include <string>

#include "bench/core/firmware_facts.h"
#include "simulator/intel_hex.h"

namespace bench {

constexpr const char* kHexName = "IGNITION.HEX";
constexpr const char* kSourceName = "IGNITION.ASM";

struct BenchProject {
    std::filesystem::path folder;
    FirmwareFacts facts;
    picsim::ProgramWords image;
};

struct ProjectLoad {
    std::optional<BenchProject> project;
    std::string message;  // why it could not be read, when project is empty
};

ProjectLoad LoadProject(const std::filesystem::path& folder);

// The IGN_nnnn folder with the highest number in a directory, if any.
std::optional<std::filesystem::path> NewestProjectFolder(const std::filesystem::path& directory);

} // namespace bench
