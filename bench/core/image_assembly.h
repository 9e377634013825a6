#pragma once
// A firmware image made from a source while the wizard runs, for its live
// figures: gputils' gpasm run on the source in a private temporary folder
// (never the user's current directory, which holds the projects), started
// with its arguments as a list and no shell between, and removed with the
// folder afterwards.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>

#include "platform/expected.h"
#include "simulator/intel_hex.h"

namespace bench {

// The assembler's program name, looked for on the search path.
inline constexpr const char* kAssemblerProgram = "gpasm";

// What the figures say when there is no assembler to make an image with.
inline constexpr const char* kNoAssemblerReason = "не найден ассемблер gpasm (установите пакет gputils)";
// What an assembly stopped from outside fails with; nobody is shown it.
inline constexpr const char* kAssemblyStoppedReason = "сборка прервана";

// How long an assembly may take before it is given up: gpasm needs a few
// milliseconds for the whole firmware.
inline constexpr int kAssemblyLimitMs = 20000;

// The first executable regular file named kAssemblerProgram in a search path
// (folders joined by ':', as in PATH; empty entries skipped); nothing when no
// folder holds one.
std::optional<std::filesystem::path> FindAssembler(std::string_view searchPath);
// The same on this process's PATH.
std::optional<std::filesystem::path> FindAssembler();

// Assembles a source (its bytes as the wizard writes them, cp1251) for the
// controller mcuType (McuType) and reads the image back, judged whole and
// fitting the controller (CheckImageIsWhole). Fails with why not, in Russian:
// the folder could not be made, the assembler could not be started, it failed
// (with its first error line), it ran past kAssemblyLimitMs, or the image is
// cut short or does not fit. `stop`, asked every few
// milliseconds while the assembler runs, ends it at once
// (kAssemblyStoppedReason).
platform::Expected<picsim::ProgramWords> AssembleImage(const std::filesystem::path& assembler,
                                                       std::string_view sourceBytes, std::int32_t mcuType,
                                                       const std::function<bool()>& stop = {});

}  // namespace bench
